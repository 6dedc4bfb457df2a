// The editor window's load: the whole start-up of the program.
#include "app/startup.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/editor.h"
#include "app/handlers.h"
#include "arrange/arrange.h"
#include "calendar/calendar.h"
#include "calendar/clock.h"
#include "common/text.h"
#include "common/title.h"
#include "macro/macro.h"
#include "model/memo_set.h"
#include "model/sync.h"
#include "model/timer.h"
#include "placement/placement.h"

namespace kamiba {

namespace {

constexpr int kOffsetSteps = 45;
// What follows the last batch of memos: the arrangement switches, the editor, menus, refreshes, the
// timer and the topmost flags. False when the program ended.
bool FinishStartUp(Program& p);

// Shows the next batch of memos from p.StartUpNext on and moves p.StartUpNext past them. The first
// kFirstStartUpBatch memos come in one batch, which ends by its time only when more memos follow;
// every later batch holds up to kStartUpBatch and ends by its time. Any batch ends at once when the
// user clicks, so that the memos shown answer.
void ShowStartUpBatch(Program& p) {
    const bool first = p.StartUpNext < kFirstStartUpBatch;
    const int count = first ? kFirstStartUpBatch - p.StartUpNext : kStartUpBatch;
    const bool byTime = !first || p.LastMemoIndex >= kFirstStartUpBatch;
    const std::int64_t begun = p.platform.SteadyMilliseconds();
    for (int shown = 0; shown < count && p.StartUpNext <= p.LastMemoIndex; ++shown) {
        p.StartUpNext = ShowLoadedMemos(p, p.StartUpNext, 1);
        if (p.platform.InputWaiting()) break;
        if (byTime && p.platform.SteadyMilliseconds() - begun >= kStartUpBatchMs) break;
    }
    // The first memos are painted together once they are all shown.
    if (p.StartUpNext >= kFirstStartUpBatch || p.StartUpNext > p.LastMemoIndex)
        p.platform.HoldMemoPaints(false);
}

// Whether a memo lies wholly beyond the screens: no screen reaches past its left edge and below its
// top edge. With the one screen at 0, 0 that is its left edge at or beyond the screen's width or its
// top edge at or beyond its height; a memo on a monitor to the right of the primary one stays.
bool OffScreen(const Memo& m, const std::vector<TwipRect>& screens) {
    return std::none_of(screens.begin(), screens.end(), [&m](const TwipRect& s) {
        return s.left + s.width > m.left && s.top + s.height > m.top;
    });
}

// An arrangement the program makes by itself: the file as it was is kept, and a drag begun on a memo
// already shown ends, as after the arrangement commands. When it moved memos the user is told once,
// with why, where the old arrangement is kept and how to get it back.
void ArrangeAtStartUp(Program& p, void (*arrange)(Program&), const std::string& why) {
    p.Settings.KeepBackupAtNextSave();
    std::vector<TwipRect> before;
    ForEachMemoInUse(p, [&](int, const Memo& m) {
        before.push_back(TwipRect{m.left, m.top, m.width, m.height});
    });
    arrange(p);
    p.DragState = DragStage::Idle;
    std::size_t i = 0;
    const bool moved = AnyMemoInUse(p, [&](const Memo& m) {
        return i >= before.size() || before[i++] != TwipRect{m.left, m.top, m.width, m.height};
    });
    // Nothing moved (the memos stood so already), or the save failed and said so itself.
    if (!moved || p.Settings.LastBackupNote().failed) return;
    const std::string& keptAt = p.Settings.LastBackupNote().keptAt;
    const std::string backup = keptAt.empty() ? p.Settings.Path() + ".bak" : keptAt;
    ShowInformation(p, why + "\r\n\r\n前の並びは " + backup +
                           " に残してあります。元に戻すには、かみばを終了してから、このファイルを " +
                           p.Settings.Path() + " に上書きコピーして、かみばを起動してください。");
}

}  // namespace

bool HasSwitch(std::string_view commandLine, std::string_view lowerCaseSwitch) {
    return commandLine.find(lowerCaseSwitch) != std::string_view::npos ||
           commandLine.find(UpperAscii(lowerCaseSwitch)) != std::string_view::npos;
}

void CheckMemosOnScreen(Program& p) {
    std::vector<TwipRect> screens = p.platform.ScreenRects();
    if (screens.empty()) screens.push_back(p.platform.PrimaryScreenRect());
    bool anyOff = false;
    ForEachMemoInUse(p, [&](int, const Memo& m) { anyOff = anyOff || OffScreen(m, screens); });
    if (!anyOff) return;
    // The memos only look off the screen at another density or without the other monitor: the file as
    // it was lets the user go back.
    ArrangeAtStartUp(p, ArrangeCascadeRightCommand,
                     "画面の外に出ていたメモがあったので、すべてのメモを画面の右端に並べました。");
}

bool StartUp(Program& p, const std::string& commandLine) {
    p.CommandLine = commandLine;
    EditorWindow& editor = p.platform.Editor();
    const std::string title(kProgramTitle);

    if (!p.platform.AcquireInstanceLock()) {
        ShowInformation(p, title + "\r\n既に動作中です。");
        QuitProgram(p);
        return false;
    }

    p.Settings.SetPath(p.platform.SettingsPath());
    // Only the instance holding the lock may tidy up after saves that were cut short.
    p.Settings.RemoveStaleTemporaries();
    p.Menus.MirrorAll();
    editor.SetCaption(title);
    p.CurrentMemo = 0;
    p.LastMemoIndex = -1;
    p.Memos.clear();
    p.Menus.SetEnabled(MenuItem::SETTEI_MODOSU, false);
    p.Menus.SetEnabled(MenuItem::M_FILE_MODOSU, false);

    // The edit box is fitted to the client area first, so that the margins measured here agree with
    // those measured whenever the editor opens over a memo.
    MeasureEditorMargins(p);

    const TwipSize screen = p.platform.ScreenSize();
    p.NewMemoOffsetY = screen.height / kOffsetSteps;
    p.NewMemoOffsetX = screen.width / kOffsetSteps;

    // The title stands in the empty editor selected, so that the first key typed replaces it.
    editor.SetText(title);
    editor.SelectAllText();
    // The editor's font stays its default until it is needed (EditorFont).
    editor.SetColors(p.Editor.backColor, p.Editor.foreColor);

    p.AcceptDroppedFiles = HasSwitch(commandLine, "/drop");
    p.AfterFileApplied = AfterSettingsFileApplied;
    LoadMemoRecords(p);
    LoadSyncStateFor(p);
    // Many memos are shown in batches from the event loop, so that those shown answer clicks while
    // the others come; the rest of the start-up follows the last batch. Memos that fit one batch come
    // up at once unless the user clicks (with more than kStartUpWithoutClicks); with more than a batch,
    // the first batch ends by its time as the others do.
    p.StartUpNext = 0;
    if (p.LastMemoIndex >= kStartUpWithoutClicks) p.platform.HoldMemoPaints(true);
    ShowStartUpBatch(p);
    if (p.StartUpNext <= p.LastMemoIndex && p.platform.RequestStartUpBatch()) {
        // The pop-up menu of a memo shown already offers what it will after the start-up.
        UpdateMemoMenus(p);
        return true;
    }
    ShowLoadedMemos(p, p.StartUpNext, p.LastMemoIndex + 1);
    return FinishStartUp(p);
}

void OnStartUpBatch(Program& p) {
    if (p.Ended || p.StartUpNext < 0) return;
    ShowStartUpBatch(p);
    if (p.StartUpNext <= p.LastMemoIndex && p.platform.RequestStartUpBatch()) return;
    ShowLoadedMemos(p, p.StartUpNext, p.LastMemoIndex + 1);
    FinishStartUp(p);
}

namespace {

bool FinishStartUp(Program& p) {
    p.StartUpNext = -1;
    p.platform.HoldMemoPaints(false);
    MergeConflictCopies(p);
    const std::string& commandLine = p.CommandLine;
    EditorWindow& editor = p.platform.Editor();
    if (CountMemos(p) != 0) {
        if (HasSwitch(commandLine, "/right")) {
            ArrangeAtStartUp(p, ArrangeCascadeRightCommand,
                             "/right の指定により、すべてのメモを画面の右端に並べました。");
        } else if (HasSwitch(commandLine, "/left")) {
            ArrangeAtStartUp(p, ArrangeCascadeLeftCommand,
                             "/left の指定により、すべてのメモを画面の左端に並べました。");
        } else {
            CheckMemosOnScreen(p);
        }
        editor.Hide();
    } else if (HasSwitch(commandLine, "/exit")) {
        QuitProgram(p);
        return false;
    } else {
        editor.Show();
    }

    UpdateMemoMenus(p);
    RefreshPictureCalendars(p);
    RefreshClocks(p);
    RefreshMacroMemos(p);
    UpdateTimerState(p);
    ApplyTopmostFlags(p);
    p.platform.WatchSettingsFile();
    return true;
}

}  // namespace

}  // namespace kamiba
