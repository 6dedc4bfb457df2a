// Prints the keys that choose an item of a memo's pop-up menu, given its captions from the pop-up
// down ("整　列" "画面右" "画面右－並べる" gives "Down Down Down Down Down Right Right Return"), counted
// from the program's own menu tree, so that a test walks the menu as it is built. A caption that is
// not in its menu, or is there twice, is an error naming the menu's items.
//
// The pop-up opens with no item active: the first Down takes its first item, the first Up its last.
// A submenu opens on its first item. Separators are passed over; so is an item while it is disabled,
// which is why a path never counts across the one pop-up item the program switches off and on.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "design/menu_tree.h"

namespace kamiba {
namespace {

// もどす is off until there is something to put back.
bool MayBeDisabled(MenuItem item) {
    return item == MenuItem::M_FILE_MODOSU;
}

std::vector<const MenuEntry*> ItemsOf(MenuItem menu) {
    std::vector<const MenuEntry*> items;
    for (const MenuEntry& entry : MenuTable()) {
        if (entry.parent == menu && entry.kind != MenuKind::Separator) items.push_back(&entry);
    }
    return items;
}

std::string CaptionsOf(const std::vector<const MenuEntry*>& items) {
    std::string out;
    for (const MenuEntry* entry : items) {
        if (!out.empty()) out += ", ";
        out += '"';
        out += entry->caption;
        out += '"';
    }
    return out;
}

void Repeat(std::string& keys, const char* key, std::size_t times) {
    for (std::size_t i = 0; i < times; ++i) {
        keys += key;
        keys += ' ';
    }
}

int Run(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s caption... (from the memo pop-up menu down)\n", argv[0]);
        return 2;
    }
    std::string keys;
    MenuItem menu = MenuItem::M_FILE;
    std::string_view menuCaption = MenuEntryOf(menu).caption;
    for (int level = 1; level < argc; ++level) {
        const std::string_view wanted = argv[level];
        if (level > 1) keys += "Right ";
        const std::vector<const MenuEntry*> items = ItemsOf(menu);
        std::size_t found = items.size();
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (items[i]->caption != wanted) continue;
            if (found != items.size()) {
                std::fprintf(stderr, "\"%s\" is in the menu \"%.*s\" twice; its items: %s\n", argv[level],
                             static_cast<int>(menuCaption.size()), menuCaption.data(),
                             CaptionsOf(items).c_str());
                return 1;
            }
            found = i;
        }
        if (found == items.size()) {
            std::fprintf(stderr, "no \"%s\" in the menu \"%.*s\"; its items: %s\n", argv[level],
                         static_cast<int>(menuCaption.size()), menuCaption.data(), CaptionsOf(items).c_str());
            return 1;
        }
        bool before = false, after = false;
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (!MayBeDisabled(items[i]->item)) continue;
            if (i < found) before = true;
            if (i > found) after = true;
        }
        if (before && after) {
            std::fprintf(stderr, "\"%s\" lies between items that may be disabled\n", argv[level]);
            return 1;
        }
        // Down from before the pop-up's first item, or from on a submenu's first; the first Up takes
        // the last item either way.
        if (!before)
            Repeat(keys, "Down", level == 1 ? found + 1 : found);
        else
            Repeat(keys, "Up", items.size() - found);
        const MenuEntry& entry = *items[found];
        menu = entry.item;
        menuCaption = entry.caption;
        if (entry.kind != MenuKind::Submenu && level + 1 < argc) {
            std::fprintf(stderr, "\"%s\" opens no submenu\n", argv[level]);
            return 1;
        }
    }
    if (MenuEntryOf(menu).kind == MenuKind::Submenu)
        keys += "Right";
    else
        keys += "Return";
    std::printf("%s\n", keys.c_str());
    return 0;
}

}  // namespace
}  // namespace kamiba

int main(int argc, char** argv) {
    return kamiba::Run(argc, argv);
}
