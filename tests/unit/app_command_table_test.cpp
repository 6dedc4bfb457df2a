#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/command_table.h"
#include "fake/program_fixture.h"
#include "model/memo_set.h"
#include "placement/placement.h"

namespace kamiba {
namespace {

using enum MenuItem;

// Commands of the menu tree whose features are not built yet. Each feature, when it lands, moves its
// commands from here into the command table.
const std::set<MenuItem> kNotBuiltYet = {};

bool InPopupMenu(MenuItem item) {
    for (MenuItem i = item; i != ROOT; i = MenuEntryOf(i).parent) {
        if (i == M_FILE) return true;
    }
    return false;
}

TEST(CommandTable, EveryCommandOfTheMenuTreeHasOneRowOrIsNotBuiltYet) {
    std::set<MenuItem> rows;
    for (const CommandRow& row : CommandTable()) {
        EXPECT_TRUE(rows.insert(row.item).second) << "two rows for " << MenuEntryOf(row.item).name;
        EXPECT_EQ(MenuEntryOf(row.item).kind, MenuKind::Command) << MenuEntryOf(row.item).name;
        EXPECT_NE(row.handler, nullptr) << MenuEntryOf(row.item).name;
    }
    for (const MenuEntry& e : MenuTable()) {
        const bool hasRow = rows.count(e.item) == 1;
        const bool notBuilt = kNotBuiltYet.count(e.item) == 1;
        if (e.kind == MenuKind::Command) {
            EXPECT_NE(hasRow, notBuilt) << e.name
                                        << (hasRow ? " has a row and is listed as not built"
                                                   : " has no row and is not listed as not built");
        } else {
            EXPECT_FALSE(notBuilt) << e.name << " is no command";
        }
    }
}

TEST(CommandTable, EveryPopupCommandEndsTheDragButPutBackAndQuit) {
    for (const CommandRow& row : CommandTable()) {
        if (!InPopupMenu(row.item)) continue;
        const bool keeps = row.item == M_FILE_MODOSU || row.item == M_FILE_END;
        EXPECT_EQ(row.endsDrag, !keeps) << MenuEntryOf(row.item).name;
    }
}

class CommandDispatch : public ProgramFixture {};

TEST_F(CommandDispatch, EachPopupCommandLeavesDragStateAsItsRowSays) {
    for (const CommandRow& row : CommandTable()) {
        if (!InPopupMenu(row.item)) continue;
        FakePlatform fresh;
        Program p(fresh);
        fresh.WriteSettingsBytes(EncodeCp932(Record("a") + Record("b", 5000)).bytes);
        ASSERT_TRUE(StartUp(p, ""));
        p.CurrentMemo = 0;
        PushUndoCopy(p);
        p.DragState = 2;
        OnMenuCommand(p, row.item);
        EXPECT_EQ(p.DragState, row.endsDrag ? 0 : 2) << MenuEntryOf(row.item).name;
    }
}

TEST_F(CommandDispatch, ADisabledCommandIsRefusedAndActsOnceEnabled) {
    ASSERT_TRUE(Start());
    ASSERT_EQ(CountMemos(*program), 0);
    platform.Editor().SetText("new memo");

    program->Menus.SetEnabled(M_FILE_HARITUKE, false);
    OnMenuCommand(*program, M_FILE_HARITUKE);
    EXPECT_EQ(CountMemos(*program), 0);
    EXPECT_FALSE(platform.SettingsBytes());

    program->Menus.SetEnabled(M_FILE_HARITUKE, true);
    OnMenuCommand(*program, M_FILE_HARITUKE);
    EXPECT_EQ(CountMemos(*program), 1);
    EXPECT_TRUE(platform.SettingsBytes());
}

}  // namespace
}  // namespace kamiba
