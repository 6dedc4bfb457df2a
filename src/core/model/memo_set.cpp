// The memo set: slots, their windows, the settings file and the menus that depend on the memo count.
#include "model/memo_set.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "common/title.h"
#include "design/window_design.h"
#include "model/picture.h"
#include "model/sync.h"
#include "store/option_string.h"
#include "store/record_identity.h"
#include "store/sync_state.h"

namespace kamiba {

namespace {

using design::kBand;

// A fresh record and window (or none yet, without withWindow) for a slot that is about to be used.
void ResetSlot(Program& p, int slot, bool withWindow = true) {
    Memo& m = SlotMemo(p, slot);
    // The record the freed slot had in the file is gone here; a later apply must not bring it back.
    if (m.synced) p.RemovedSinceSync.push_back(m.syncedHash);
    m.synced = false;
    ++m.uses;
    m.window.reset();
    m.windowDue = false;
    m.deadlineRefusedFor.reset();
    static_cast<MemoFields&>(m) = FreshMemo(p);
    if (withWindow) EnsureMemoWindow(p, slot);
}

}  // namespace

MemoFields FreshMemo(const Program& p) {
    MemoFields m;
    m.label1.font = p.platform.DefaultFont();
    return m;
}

MemoFields FreshRecord() {
    return MemoFields{};
}

int CountMemos(const Program& p) {
    int n = 0;
    ForEachMemoInUse(p, [&n](int, const Memo&) { ++n; });
    return n;
}

int FindFreeMemoSlot(Program& p, int from) {
    for (int i = std::max(from, 0); i <= p.LastMemoIndex; ++i) {
        if (!SlotMemo(p, i).InUse()) {
            ResetSlot(p, i);
            return i;
        }
    }
    p.Memos.emplace_back();
    p.LastMemoIndex = static_cast<int>(p.Memos.size()) - 1;
    ResetSlot(p, p.LastMemoIndex);
    return p.LastMemoIndex;
}

int FindFreeSlotWindowLater(Program& p, int from) {
    for (int i = std::max(from, 0); i <= p.LastMemoIndex; ++i) {
        const Memo& m = SlotMemo(p, i);
        if (!m.InUse() && !m.window) {
            ResetSlot(p, i, false);
            return i;
        }
    }
    p.Memos.emplace_back();
    p.LastMemoIndex = static_cast<int>(p.Memos.size()) - 1;
    ResetSlot(p, p.LastMemoIndex, false);
    return p.LastMemoIndex;
}

bool SlotInUse(const Program& p, int slot) {
    return SlotExists(p, slot) && SlotMemo(p, slot).InUse();
}

Memo* MemoInUse(Program& p, int slot) {
    return SlotInUse(p, slot) ? &SlotMemo(p, slot) : nullptr;
}

const Memo* MemoInUse(const Program& p, int slot) {
    return SlotInUse(p, slot) ? &SlotMemo(p, slot) : nullptr;
}

Memo* CurrentMemoInUse(Program& p) {
    return MemoInUse(p, p.CurrentMemo);
}

Rgb OwnTextColour(const Memo& m) {
    return MacroOn(m) ? m.label2.foreColor : m.label1.foreColor;
}

Rgb OwnBackColour(const Memo& m) {
    return MacroOn(m) ? m.label2.backColor : m.backColor;
}

void SetOwnColours(Memo& m, std::optional<Rgb> text, std::optional<Rgb> back) {
    constexpr Rgb kAllBits = 0xFFFFFF;
    Rgb phase = 0;
    if (MacroOn(m)) {
        // A blink inverts both colours at once, so the background tells the phase.
        phase = m.backColor == (m.label2.backColor ^ kAllBits) ? kAllBits : 0;
        if (text) m.label2.foreColor = *text;
        if (back) m.label2.backColor = *back;
    }
    if (text) m.label1.foreColor = *text ^ phase;
    if (back) m.backColor = *back ^ phase;
}

std::string& IncomingText(Memo& m) {
    return OwnText(m);
}

void OnMemoWindowLoad(Program& p, int slot) {
    if (!p.AcceptDroppedFiles) return;
    Memo& m = SlotMemo(p, slot);
    if (m.window) m.window->SetAcceptDrops(true);
}

MemoWindow& EnsureMemoWindow(Program& p, int slot) {
    Memo& m = SlotMemo(p, slot);
    if (!m.window) {
        m.window = p.platform.CreateMemoWindow(slot);
        OnMemoWindowLoad(p, slot);
    }
    return *m.window;
}

void SetMemoGeometry(MemoFields& m, const TwipRect& rect) {
    m.left = rect.left;
    m.top = rect.top;
    m.width = rect.width;
    m.height = rect.height;
    const TwipRect content = design::MemoContentRect(rect.width, rect.height);
    m.label1.width = content.width;
    m.label1.height = content.height;
}

TwipRect ContentRectOf(const MemoFields& m) {
    return TwipRect{kBand, kBand, m.label1.width, m.label1.height};
}

void ApplyMemoGeometry(Memo& m, const TwipRect& rect) {
    SetMemoGeometry(m, rect);
    ShowMemoParts(m, kMemoGeometry);
}

void SyncMemoWindow(Program& p, int slot) {
    EnsureMemoWindow(p, slot);
    ShowMemoParts(SlotMemo(p, slot), kAllMemoParts);
}

void MarkMemoChanged(Program& p, int slot) {
    if (slot >= 0) p.Settings.MarkChanged(static_cast<std::size_t>(slot));
}

namespace {

bool StartSaveNow(Program& p, bool onlyMarked, std::vector<SaveDone> done);

}  // namespace

// Starts the save asked for while the last one was written (or the file was read).
void StartDueSave(Program& p) {
    if (!p.Saves.due || p.Saves.writing || p.Saves.reading) return;
    const bool all = p.Saves.dueAll;
    std::vector<SaveDone> next = std::move(p.Saves.dueDone);
    p.Saves.due = false;
    p.Saves.dueAll = false;
    p.Saves.dueDone.clear();
    StartSaveNow(p, !all, std::move(next));
}

namespace {

FileResult EndSave(Program& p, SettingsFile::PreparedSave& save, const WrittenVersion& version,
                   std::vector<SaveDone>& done) {
    const FileResult saved = p.Settings.Finish(save);
    p.Saves.writing = false;
    if (saved) MarkVersionWritten(p, version);
    // Whoever waits for this save hears first (a caller from outside is answered at once).
    for (const SaveDone& d : done) {
        if (d) d(saved);
    }
    if (saved) {
        const SettingsFile::BackupNote& note = p.Settings.LastBackupNote();
        const std::string usual = p.Settings.Path() + ".bak";
        if (!note.keptAt.empty()) {
            p.platform.ShowNotice(
                usual + " に書き込めないため、前のデータを " + note.keptAt + " に残しました。",
                std::string(kProgramTitle));
        } else if (note.failed) {
            p.platform.ShowNotice("前のデータを " + usual + " に残せませんでした。",
                                  std::string(kProgramTitle));
        }
    } else {
        // Why goes to the error output and under the message, which does not hold the program up.
        const std::string why = saved.Error().Describe();
        p.platform.ReportError("the memos were not saved: " + why);
        p.platform.ShowNotice("データの書き込みに失敗しました。\n" + why, std::string(kProgramTitle));
    }
    StartDueSave(p);
    return saved;
}

// Folds a save asked for while one is written into the next one.
void SaveLater(Program& p, bool onlyMarked, std::vector<SaveDone> done) {
    p.Saves.due = true;
    p.Saves.dueAll = p.Saves.dueAll || !onlyMarked;
    for (SaveDone& d : done) p.Saves.dueDone.push_back(std::move(d));
}

// Takes the bytes and writes them, off the event thread where the platform can; false when the
// save has already failed.
bool StartSaveNow(Program& p, bool onlyMarked, std::vector<SaveDone> done) {
    // Never over a version not seen: another computer's file goes in first (the save after it looks
    // at every memo, since the file was read again).
    if (!p.ApplyingFile && p.Settings.ChangedOnDisk()) ReloadSettingsFile(p);
    // Applying it may have saved already: this save follows that one.
    if (p.Saves.writing) {
        SaveLater(p, onlyMarked, std::move(done));
        return true;
    }
    // Every slot, free ones too (they write nothing), so that a slot is a record's position.
    std::vector<MemoFields*> memos;
    const std::size_t count =
        std::min(static_cast<std::size_t>(std::max(p.LastMemoIndex + 1, 0)), p.Memos.size());
    memos.reserve(count);
    for (std::size_t i = 0; i < count; ++i) memos.push_back(&p.Memos[i]);
    // What the save writes of each memo, taken with its bytes (before Prepare clears the marks): a save
    // of the marked memos writes their records alone, and only they are what the file then holds.
    const bool all = !onlyMarked || p.Settings.FullSaveDue();
    auto version = std::make_shared<WrittenVersion>(
        TakeWrittenVersion(p, all, all ? std::vector<std::size_t>() : p.Settings.Marked()));
    auto save = std::make_shared<SettingsFile::PreparedSave>(p.Settings.Prepare(memos, onlyMarked));
    version->counts = save->needed || WrittenVersionChangesSync(p, *version);
    // What this computer knows of the versions is stored with the bytes, once they are written.
    std::shared_ptr<const SyncState> state;
    if (version->counts && !p.SyncStateFile.empty())
        state = std::make_shared<const SyncState>(SyncAfter(p, *version));
    auto work = [save, state, stateFile = p.SyncStateFile, path = p.Settings.Path()] {
        SettingsFile::Write(*save);
        if (state && save->result) SaveSyncState(stateFile, path, *state);
    };
    p.Saves.writing = true;
    if (save->needed && !p.Saves.now) {
        auto waiting = std::make_shared<std::vector<SaveDone>>(std::move(done));
        const bool started = p.platform.RunInBackground(
            work, [&p, save, version, waiting] { EndSave(p, *save, *version, *waiting); });
        if (started) return true;
        done = std::move(*waiting);
    }
    work();
    return EndSave(p, *save, *version, done).Ok();
}

bool SaveMemos(Program& p, bool onlyMarked, SaveDone done) {
    std::vector<SaveDone> waiting;
    if (done) waiting.push_back(std::move(done));
    // While the file is read, its records come in first: the save follows them.
    if (p.Saves.writing || p.Saves.reading) {
        SaveLater(p, onlyMarked, std::move(waiting));
        return true;
    }
    return StartSaveNow(p, onlyMarked, std::move(waiting));
}

}  // namespace

bool SaveAllMemos(Program& p, SaveDone done) {
    return SaveMemos(p, false, std::move(done));
}

bool SaveMarkedMemos(Program& p, SaveDone done) {
    return SaveMemos(p, true, std::move(done));
}

bool SaveInProgress(const Program& p) {
    return p.Saves.writing;
}

void FinishSaves(Program& p) {
    // From here on every save is written at once, on this thread.
    p.Saves.now = true;
    if (p.Saves.writing || p.Saves.reading) p.platform.FinishBackgroundWork();
    StartDueSave(p);
}

void LoadMemoRecords(Program& p) {
    ParsedSettings parsed = p.Settings.Load(FreshRecord());
    for (std::size_t k = 0; k < parsed.memos.size(); ++k) {
        const int slot = static_cast<int>(k);
        if (p.Memos.size() <= k) p.Memos.resize(k + 1);
        Memo& m = SlotMemo(p, slot);
        m.window.reset();
        static_cast<MemoFields&>(m) = std::move(parsed.memos[k]);
        m.tag = std::to_string(slot);
        m.synced = true;
        m.syncedHash = RecordHash(m);
        p.LastMemoIndex = std::max(p.LastMemoIndex, slot);
    }
}

int ShowLoadedMemos(Program& p, int from, int count) {
    int slot = std::max(from, 0);
    for (int shown = 0; slot <= p.LastMemoIndex && shown < count; ++slot) {
        Memo& m = SlotMemo(p, slot);
        // A memo made or removed meanwhile is left as it is.
        if (!m.InUse() || m.window) continue;
        // The picture's record first: the window then hears of it once, after its text area.
        if (!m.image1.tag.empty()) ReadMemoPicture(p, slot);
        SyncMemoWindow(p, slot);
        m.window->Show();
        ++shown;
    }
    return slot;
}

void LoadAllMemos(Program& p) {
    LoadMemoRecords(p);
    ShowLoadedMemos(p, 0, p.LastMemoIndex + 1);
}

void UpdateMemoMenus(Program& p) {
    const bool any = CountMemos(p) != 0;
    // With no memo left the editor is the only way to make one, so 貼り付け must be available even
    // when the last edit had disabled it.
    if (!any) p.Menus.SetEnabled(MenuItem::M_FILE_HARITUKE, true);
    p.Menus.SetEnabled(MenuItem::M_FILE_HARIKAE, any);
    p.Menus.SetEnabled(MenuItem::M_FILE_YAME, any);
    p.Menus.SetVisible(MenuItem::M_FILE, any);
}

std::string ReplaceDoubleQuotes(std::string text) {
    std::replace(text.begin(), text.end(), '"', '\'');
    return text;
}

void QuitProgram(Program& p) {
    FinishSaves(p);
    p.Ended = true;
    p.platform.Quit();
}

void ShowInformation(Program& p, const std::string& text) {
    p.platform.MessageBox(text, std::string(kProgramTitle));
}

}  // namespace kamiba
