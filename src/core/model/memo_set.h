#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "model/memo_view.h"
#include "model/program.h"

namespace kamiba {

// What a memo window holds when it is first created: the design values and the platform's font.
MemoFields FreshMemo(const Program& p);
// What a record of the settings file is read into: a fresh memo but for its font's family, which
// every record sets, so that reading the file does not ask the platform for its default family.
MemoFields FreshRecord();

// Number of slots in use.
int CountMemos(const Program& p);

// The lowest free slot; when every slot is in use, one new slot at the end (LastMemoIndex grows).
// from: every slot below it is known to be in use (a caller adding many memos in a row passes the
// slot after the last one it got, so that the search does not start again at 0 each time).
int FindFreeMemoSlot(Program& p, int from = 0);
// As FindFreeMemoSlot for a memo whose window follows later (Memo::windowDue): the slot gets no
// window yet, and a free slot whose old window still waits to be taken down is passed over.
int FindFreeSlotWindowLater(Program& p, int from);

// Whether slot is within 0 to LastMemoIndex and in use.
bool SlotInUse(const Program& p, int slot);

// Whether slot is within 0 to LastMemoIndex, in use or free.
inline bool SlotExists(const Program& p, int slot) {
    return slot >= 0 && slot <= p.LastMemoIndex;
}

// The record of a slot that exists (SlotExists), in use or free.
inline Memo& SlotMemo(Program& p, int slot) {
    return p.Memos[static_cast<std::size_t>(slot)];
}
inline const Memo& SlotMemo(const Program& p, int slot) {
    return p.Memos[static_cast<std::size_t>(slot)];
}

// The memo of a slot in use, or none.
Memo* MemoInUse(Program& p, int slot);
const Memo* MemoInUse(const Program& p, int slot);

// Memo CurrentMemo when it is in use, or none.
Memo* CurrentMemoInUse(Program& p);

// Calls f(slot, memo) for every slot in use, from 0 to LastMemoIndex. f may free the slot it is
// given; slots added during the walk are not visited.
template <typename F>
void ForEachMemoInUse(Program& p, F&& f) {
    const int last = p.LastMemoIndex;
    for (int i = 0; i <= last && i <= p.LastMemoIndex; ++i) {
        Memo& m = p.Memos[static_cast<std::size_t>(i)];
        if (m.InUse()) f(i, m);
    }
}
template <typename F>
void ForEachMemoInUse(const Program& p, F&& f) {
    for (int i = 0; i <= p.LastMemoIndex; ++i) {
        const Memo& m = p.Memos[static_cast<std::size_t>(i)];
        if (m.InUse()) f(i, m);
    }
}

// Whether pred(memo) holds for a slot in use; the walk stops at the first that does.
template <typename Pred>
bool AnyMemoInUse(const Program& p, Pred&& pred) {
    for (int i = 0; i <= p.LastMemoIndex; ++i) {
        const Memo& m = p.Memos[static_cast<std::size_t>(i)];
        if (m.InUse() && pred(m)) return true;
    }
    return false;
}

// Calls f(slot, memo) for every slot from 0 to LastMemoIndex, free ones too.
template <typename F>
void ForEachSlot(Program& p, F&& f) {
    for (int i = 0; i <= p.LastMemoIndex; ++i) f(i, p.Memos[static_cast<std::size_t>(i)]);
}
template <typename F>
void ForEachSlot(const Program& p, F&& f) {
    for (int i = 0; i <= p.LastMemoIndex; ++i) f(i, p.Memos[static_cast<std::size_t>(i)]);
}

// The load step of a new memo window: it accepts dropped files when the program was started with /drop.
void OnMemoWindowLoad(Program& p, int slot);

// A memo's own colours: for a macro memo those recorded in the hidden label, never the inverted ones a
// blink may be showing. Dialogs start from these, and commands copy only these to other memos.
Rgb OwnTextColour(const Memo& m);
Rgb OwnBackColour(const Memo& m);

// Gives a memo new own colours (nothing keeps one) and shows them; a macro memo records them and shows
// them in the blink's present phase, inverted while its shown colours are inverted. The window is
// not told.
void SetOwnColours(Memo& m, std::optional<Rgb> text, std::optional<Rgb> back);

// The text that text from outside (editor, clipboard, dropped file) goes into: the source text in
// the hidden label while macro execution is on, the shown text otherwise.
std::string& IncomingText(Memo& m);

// Creates the slot's window when it has none.
MemoWindow& EnsureMemoWindow(Program& p, int slot);

// Sets a memo's outer geometry and lays its text area and picture out inside the band
// (design::MemoContentRect).
void SetMemoGeometry(MemoFields& m, const TwipRect& rect);

// The text area inside the memo's window, from its label's size (as SetMemoGeometry laid it out, or
// as the file gave it).
TwipRect ContentRectOf(const MemoFields& m);

// New outer geometry for a memo and, when it has one, its window (kMemoGeometry), with the text area
// laid out inside the band.
void ApplyMemoGeometry(Memo& m, const TwipRect& rect);

// Creates the slot's window when it has none and tells it every part of the record (ShowMemoParts with
// kAllMemoParts): for a window made or a record taken whole (start-up, undo, the editor, a file).
void SyncMemoWindow(Program& p, int slot);

// Told how a save ended: after the write, on the event thread, before a failure is shown.
using SaveDone = std::function<void(const FileResult&)>;

// Rewrites the settings file from the memo set, comparing every memo with what was last saved;
// tells of a failure (the error output, then a message box that does not wait). When the file on
// disk is no longer the one last read or written (another computer changed it), it is applied first
// and the memo set's own changes go on top. The bytes are taken at once and written off the event
// thread where the platform can; while a save is being written, the saves asked for meanwhile become
// the one next save, which takes the memos as they are when it starts. False only for a save known
// to have failed by the time it returns; done (when given) is told once the save has ended.
bool SaveAllMemos(Program& p, SaveDone done = {});

// The same after a change of the memos marked since the last save alone: only they are looked at.
// For a command that knows what it changed (a drag moves one memo); any other saves all.
bool SaveMarkedMemos(Program& p, SaveDone done = {});

// Whether a save is being written now.
bool SaveInProgress(const Program& p);

// Starts the save asked for while a save was written or the file was read, if any (and the
// background slot is free).
void StartDueSave(Program& p);

// Waits for the save being written and writes the one due after it, here and now: for the end of
// the program, so that no change is lost.
void FinishSaves(Program& p);

// Marks the memo in this slot as changed since the last save. Everything that changes a stored value
// of a memo without saving at once marks it (the clocks, the macros), so that SaveMarkedMemos writes
// it too.
void MarkMemoChanged(Program& p, int slot);

// Reads the settings file and creates and shows one memo window per record.
void LoadAllMemos(Program& p);

// The two halves of LoadAllMemos: reads the records into their slots without windows, then makes and
// shows the windows of up to count memos from slot from on that have none; gives the slot after the
// last one looked at.
void LoadMemoRecords(Program& p);
int ShowLoadedMemos(Program& p, int from, int count);

// Sets the availability of the editor commands and of the pop-up menu by the number of memos.
void UpdateMemoMenus(Program& p);

// Every double-quote character replaced by an apostrophe.
std::string ReplaceDoubleQuotes(std::string text);

// The two quit items and the closing of the editor: the program ends once the saves asked for are
// written; nothing more is saved.
void QuitProgram(Program& p);

// Shows a message box with the information icon and the program title text as its title.
void ShowInformation(Program& p, const std::string& text);

}  // namespace kamiba
