#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/program.h"

// Ways in from outside the memo windows: the tray icon's menu, the command line and the session
// bus. Each entry point runs as one event handler, like a menu command, and saves what it changes.
namespace kamiba {

// The longest text a memo takes from outside, in characters: what the editor's edit box holds.
inline constexpr std::size_t kMaxIncomingTextChars = 32767;

// Why a text from outside was refused.
enum class TextRefusal { None, InvalidUtf8, NulCharacter, TooLong };

// A text from outside checked and brought into the memo form: valid UTF-8 of at most
// kMaxIncomingTextChars characters, every line break (LF, CR or CR LF) as CR LF and every double
// quote as an apostrophe. Checking stops at the first fault, so it costs at most one pass.
struct CheckedText {
    TextRefusal refusal = TextRefusal::None;
    std::string text;
};
CheckedText CheckIncomingText(std::string_view bytes);

// The message for a refusal, in the program's language.
std::string RefusalMessage(TextRefusal refusal);

// Where a memo from outside goes: the place a new memo takes below the editor (as 貼り付け puts
// one), or else the first free place of a cascade from there, one new-memo offset right and down at
// each step and again from the top of the screen's free area, a step further right, past its bottom or
// right edge. A place is free when it lies on that area, no memo's top-left corner stands within a
// step of it and, while the editor is open, the memo would not cover the editor. With no free place
// in reach it is the first place.
TwipRect PlaceFromOutside(Program& p);

// A new memo with this text (already checked), made as 貼り付け makes one, at PlaceFromOutside,
// with the editor's font and colours, no picture and default options. The editor is left as it is
// (its text, place, margins and menus) and no memo is made topmost above it. Saves the new record
// alone (the others are as last saved), and calls saved(slot, how the save ended) when given, once
// the file is written (before a failure is shown, so that a caller waiting for the answer waits for
// no message box); returns the new memo's slot.
int AddMemoFromText(Program& p, const std::string& text,
                    const std::function<void(int slot, const FileResult& saved)>& saved = {});

// A start made by `--new` when no program ran: the memo is added after the start-up; the empty
// editor that a start without memos shows is closed again, since the new memo is there now.
int AddMemoAtStart(Program& p, const std::string& text,
                   const std::function<void(int slot, const FileResult& saved)>& saved = {});

// One memo as the command line and the bus list it.
struct MemoListing {
    int slot = 0;
    TwipRect rect;
    std::string text;    // the text as the memo shows it (a macro memo's expanded text)
    std::string source;  // a macro memo's macro source; empty for every other memo
};
std::vector<MemoListing> ListMemos(const Program& p);

// One line of `--list`: slot, left, top, width, height and the text, tab-separated, with the text's
// line breaks as \n, tabs as \t and backslashes as \\ so that every memo stays on one line.
std::string ListingLine(const MemoListing& memo);

// Every memo as Markdown: a heading per memo and its shown text in a fence longer than any run of
// backticks in it, so that the text comes back as it was; a macro memo's source follows after a
// line "マクロ:" in a fence of its own.
std::string ExportMarkdown(const std::vector<MemoListing>& memos);

// The first line of a text, cut to maxChars characters with "…" when longer; "（空）" when empty.
std::string FirstLineCaption(std::string_view text, std::size_t maxChars);

// The slots of the memos whose shown or own text holds every word of query (words separated by
// spaces, ideographic spaces or tabs; ASCII letters match in either case). An empty query finds none.
std::vector<int> FindMemos(const Program& p, std::string_view query);

// 新しいメモ: the editor opens empty, as メモ-新規 opens it over the current memo (the first memo
// when the current slot is free); with no memo the editor is shown as it stands.
void ShowEditorForNewMemo(Program& p);

// クリップボードから新しいメモ: a new memo from outside with the clipboard's text, checked as any text
// from outside; says so when the clipboard holds no text or one no memo can take. The slot, or -1.
int NewMemoFromClipboard(Program& p);

// すべて隠す: every memo leaves the screen (the file is not changed) until ShowAllMemos. Memos made
// meanwhile are shown.
void HideAllMemos(Program& p);

// すべて表示: every memo is on the screen again, the topmost ones on top; an open editor is raised above
// them (the topmost memos come back once it closes).
void ShowAllMemos(Program& p);

// 探す…: asks for the words and returns the memos that hold them; says so when none does, and
// returns nothing when the prompt is cancelled.
std::vector<int> SearchMemosCommand(Program& p);

}  // namespace kamiba
