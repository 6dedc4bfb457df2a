/*
 * Turns the current memo's option string into menu check marks; nothing is written back to the
 * memo.
 */
#include "model/menu_sync.h"

#include <string>

#include "design/calendar_modes.h"
#include "model/memo_set.h"
#include "store/option_string.h"

namespace kamiba {

void SyncMenuChecks(Program& p) {
    // A slot that is not in use has no settings of its own; its menus show the defaults.
    std::string s(kDefaultOptions);
    if (const Memo* m = MemoInUse(p, p.CurrentMemo)) s = m->label1.tag;
    MenuModel& menus = p.Menus;

    // UpdateMemoMenus disables 貼り替え when no memo is left, and this call enables it again, so the
    // order of the two matters.
    menus.SetEnabled(MenuItem::M_FILE_HARITUKE, true);
    menus.SetEnabled(MenuItem::M_FILE_HARIKAE, true);
    menus.SetChecked(MenuItem::OPTION_LOCK, OptionIs(s, opt::kLock, "1"));
    for (const CalendarModeRow& row : kCalendarModes)
        menus.SetChecked(row.item, OptionIs(s, opt::kCalendarMode, row.mode));
    menus.SetChecked(MenuItem::RUN_MACRO, OptionIs(s, opt::kMacro, "1"));
    // The three marks compare one option with different values, so at most one is set.
    menus.SetChecked(MenuItem::M_CHR_ALIGN_L, OptionIs(s, opt::kAlignment, "0"));
    menus.SetChecked(MenuItem::M_CHR_ALIGN_R, OptionIs(s, opt::kAlignment, "1"));
    menus.SetChecked(MenuItem::M_CHR_ALIGN_M, OptionIs(s, opt::kAlignment, "2"));
    menus.SetChecked(MenuItem::MENU_TOP, OptionIs(s, opt::kTopmost, "1"));
    // The mark is the reverse of the option: any value but "1" sets it.
    menus.SetChecked(MenuItem::M_STY3D, !OptionIs(s, opt::kFlat, "1"));
    menus.SetChecked(MenuItem::M_FILE_NARABI_TGF, OptionIs(s, opt::kExcluded, "1"));
}

}  // namespace kamiba
