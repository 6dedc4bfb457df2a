// Menu commands: every click on the editor's menu bar and every choice in the memo pop-up menu
// arrives here and goes to its handler.
#include "about/about.h"
#include "app/editor.h"
#include "app/handlers.h"
#include "arrange/arrange.h"
#include "model/memo_set.h"
#include "placement/placement.h"

namespace kamiba {

void OnMenuCommand(Program& p, MenuItem item) {
    if (item == MenuItem::ROOT) return;
    // The platform shows a disabled item greyed out; one that arrives anyway is refused here.
    if (!p.Menus.Enabled(item)) return;
    switch (item) {
        case MenuItem::M_FILE_HARITUKE:
            PasteMemoCommand(p);
            break;
        case MenuItem::M_FILE_HARIKAE:
            ReplaceMemoCommand(p);
            break;
        case MenuItem::M_FILE_YAME:
            CancelEditCommand(p);
            break;
        case MenuItem::MEMO_NEW:
            NewMemoCommand(p);
            break;
        case MenuItem::MEMO_EDIT:
            EditMemoCommand(p);
            break;
        case MenuItem::M_FILE_Kamiba:
        case MenuItem::M_FILE_Kamiba_1:
            ShowAboutMessage(p);
            break;
        case MenuItem::M_FILE_END:
        case MenuItem::M_FILE_END_1:
            QuitProgram(p);
            break;
        case MenuItem::M_FILE_HAGASU:
            p.DragState = 0;
            PeelOffMemo(p);
            break;
        case MenuItem::M_FILE_MODOSU:
            PutBackUndoCopy(p);
            break;
        case MenuItem::SETTEI_MODOSU:
            PutBackUndoCopy(p);
            p.platform.Editor().Hide();
            break;
        case MenuItem::MENU_TOP:
            ToggleTopmostCommand(p);
            break;
        case MenuItem::M_STY3D:
            Toggle3DCommand(p);
            break;
        case MenuItem::OPTION_LOCK:
            ToggleLockCommand(p);
            break;
        case MenuItem::OPTION_LOCK_ASET:
            LockAllCommand(p, true);
            break;
        case MenuItem::OPTION_LOCK_ACAN:
            LockAllCommand(p, false);
            break;
        case MenuItem::M_FILE_NARABI_R:
            ArrangeOverlapping(p, true);
            break;
        case MenuItem::M_FILE_NARABI_L:
            ArrangeOverlapping(p, false);
            break;
        default:
            // Headings, submenus and separators have no action; the commands of features still to
            // come do nothing yet.
            break;
    }
}

}  // namespace kamiba
