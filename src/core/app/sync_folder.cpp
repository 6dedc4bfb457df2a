// The settings file changed on disk: another computer's memos come in.
#include <string>

#include "app/handlers.h"
#include "app/startup.h"
#include "calendar/calendar.h"
#include "calendar/clock.h"
#include "common/title.h"
#include "macro/macro.h"
#include "model/memo_set.h"
#include "model/menu_sync.h"
#include "model/sync.h"
#include "model/timer.h"
#include "placement/placement.h"

namespace kamiba {

void AfterSettingsFileApplied(Program& p) {
    UpdateMemoMenus(p);
    if (CountMemos(p) == 0 && !p.platform.Editor().IsVisible()) {
        // As when the last memo is peeled off: the editor is the way to make one.
        p.platform.Editor().SetText(std::string(kProgramTitle));
        p.platform.Editor().SelectAllText();
        p.platform.Editor().Show();
    }
    RefreshPictureCalendars(p);
    RefreshClocks(p);
    RefreshMacroMemos(p);
    UpdateTimerState(p);
    ApplyTopmostFlags(p);
    SyncMenuChecks(p);
}

void OnFileBatch(Program& p) {
    if (p.Ended || !p.FileBatchAsked) return;
    p.FileBatchAsked = false;
    if (FileWindowsBatch(p)) {
        p.FileBatchAsked = p.platform.RequestFileBatch();
        if (p.FileBatchAsked) return;
        while (FileWindowsBatch(p)) {
        }
    }
    if (p.AfterFileApplied) p.AfterFileApplied(p);
}

bool OnSettingsFileChanged(Program& p) {
    if (p.Ended) return true;
    // The memo under the mouse keeps still until it is let go.
    if (p.DragState == DragStage::MouseDrag) return false;
    // A save being written would be taken for another computer's file: the file is looked at after it.
    if (SaveInProgress(p)) return false;
    // A large file is read off the event thread and applied when it has been read; the watcher's
    // next look (the copies beside it) comes after that.
    if (p.Saves.reading || ReadSettingsFileInBackground(p)) return false;
    ReloadSettingsFile(p);
    // Memos made or changed here that the file from elsewhere had not seen yet go back into it.
    if (p.FileBehindMemos) SaveAllMemos(p);
    const CopyMerge merged = MergeConflictCopies(p);
    if (merged.added > 0) AfterSettingsFileApplied(p);
    // A copy still settling is looked at again soon.
    return !merged.waiting;
}

}  // namespace kamiba
