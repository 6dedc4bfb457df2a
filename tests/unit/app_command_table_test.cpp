/*
 * Holds the command table to the menu tree, then the dispatcher to the table. Two tests read only
 * the static tables: rows and Command entries must pair one to one, and endsDrag must fit the
 * item's place in the tree. The CommandDispatch tests send items through OnMenuCommand and look at
 * the drag state, memo count and settings, so a correct row that is not obeyed also fails.
 */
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

// Climbs the parent links, so M_FILE itself counts as inside; a chain that reaches ROOT first does
// not.
bool InPopupMenu(MenuItem item) {
    for (MenuItem i = item; i != ROOT; i = MenuEntryOf(i).parent) {
        if (i == M_FILE) return true;
    }
    return false;
}

TEST(CommandTable, EveryCommandOfTheMenuTreeHasOneRow) {
    std::set<MenuItem> rows;
    for (const CommandRow& row : CommandTable()) {
        EXPECT_TRUE(rows.insert(row.item).second) << "two rows for " << MenuEntryOf(row.item).name;
        EXPECT_EQ(MenuEntryOf(row.item).kind, MenuKind::Command) << MenuEntryOf(row.item).name;
        EXPECT_NE(row.handler, nullptr) << MenuEntryOf(row.item).name;
    }
    // The reverse direction: a set count is at most 1, so this finds missing rows, while the
    // insert above finds duplicates.
    for (const MenuEntry& e : MenuTable()) {
        if (e.kind == MenuKind::Command) {
            EXPECT_EQ(rows.count(e.item), 1u) << e.name << " has no row";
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
        // A new program for each command, as one may quit or remove memos and spoil the next
        // round.
        FakePlatform fresh;
        Program p(fresh);
        fresh.WriteSettingsBytes(EncodeCp932(Record("a") + Record("b", 5000)).bytes);
        ASSERT_TRUE(StartUp(p, ""));
        p.CurrentMemo = 0;
        // Gives the put-back command a copy to work on.
        PushUndoCopy(p);
        p.DragState = DragStage::PopupOpened;
        OnMenuCommand(p, row.item);
        EXPECT_EQ(p.DragState, row.endsDrag ? DragStage::Idle : DragStage::PopupOpened)
            << MenuEntryOf(row.item).name;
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
