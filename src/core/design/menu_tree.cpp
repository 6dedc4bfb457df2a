/*
 * Expands the rows of KAMIBA_MENU_ITEMS into one constant array shared by every caller, and finds
 * an entry in it by its item's number.
 */
#include "design/menu_tree.h"

namespace kamiba {

const std::array<MenuEntry, kMenuItemCount>& MenuTable() {
    static const std::array<MenuEntry, kMenuItemCount> table = {{
#define KAMIBA_MENU_ROW(item, parent, kind, caption) \
    {MenuItem::item, MenuItem::parent, MenuKind::kind, #item, caption},
        KAMIBA_MENU_ITEMS(KAMIBA_MENU_ROW)
#undef KAMIBA_MENU_ROW
    }};
    return table;
}

// item must not be ROOT, which has no row; the access is unchecked.
const MenuEntry& MenuEntryOf(MenuItem item) {
    return MenuTable()[MenuIndex(item)];
}

}  // namespace kamiba
