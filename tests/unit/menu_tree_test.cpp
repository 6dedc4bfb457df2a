#include <gtest/gtest.h>

#include <set>

#include "appearance/menu_tree.h"

namespace kamiba {
namespace {

TEST(MenuTree, ParentsComeBeforeTheirChildren) {
    std::set<MenuItem> seen;
    for (const MenuEntry& e : MenuTable()) {
        if (e.parent != MenuItem::ROOT) {
            EXPECT_TRUE(seen.count(e.parent)) << e.name;
            EXPECT_EQ(MenuEntryOf(e.parent).kind, MenuKind::Submenu) << e.name;
        }
        seen.insert(e.item);
    }
}

}  // namespace
}  // namespace kamiba
