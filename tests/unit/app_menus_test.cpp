/*
 * Drives menu state from option strings, memo counts and mouse events, and reads the result back
 * from the fake platform's menus. A right press on a memo selects it, syncs the check marks, opens
 * the pop-up and passes a chosen item to the command dispatcher; the tests look at each stage of
 * that path. DragState ties the stages together: it is PopupOpened while the pop-up is up and goes
 * back to Idle once a command has run. The last tests send items straight to OnMenuCommand,
 * without a pop-up.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "about/about.h"
#include "common/title.h"
#include "fake/program_fixture.h"
#include "model/memo_set.h"
#include "model/menu_sync.h"

namespace kamiba {
namespace {

using enum MenuItem;

// Every item whose check mark follows the option string.
const std::vector<MenuItem> kSyncedItems = {OPTION_LOCK,
                                            CALENDAR_AUTO_KON,
                                            TIMER_SEIREKI,
                                            TIMER_NENGOU,
                                            CALENDAR_AUTO_IMG_KON,
                                            CALENDAR_AUTO_RAI,
                                            CALENDAR_AUTO_IMG_RAI,
                                            CALENDAR_AUTO_SEN,
                                            CALENDAR_AUTO_IMG_SEN,
                                            RUN_MACRO,
                                            M_CHR_ALIGN_L,
                                            M_CHR_ALIGN_R,
                                            M_CHR_ALIGN_M,
                                            MENU_TOP,
                                            M_STY3D,
                                            M_FILE_NARABI_TGF};

// One option string with the full set of items it must check; a synced item that is not in the set
// must come out unchecked.
struct SyncRow {
    const char* options;
    std::set<MenuItem> checked;
};

// GoogleTest finds this by argument-dependent lookup and uses it to print the parameter of a
// failed case, so it has to stay in the namespace of SyncRow.
void PrintTo(const SyncRow& row, std::ostream* os) {
    *os << "options " << row.options;
}

class SyncMenuChecksTable : public ProgramFixture, public ::testing::WithParamInterface<SyncRow> {};

TEST_P(SyncMenuChecksTable, ChecksFollowTheOptionString) {
    const SyncRow& row = GetParam();
    // The options under test go to the second memo, so the sync has to follow CurrentMemo and not
    // simply take slot 0.
    WriteSettings(Record("a") + Record("b", 1000, 3000, 3000, 1500, row.options));
    ASSERT_TRUE(Start());
    // Start from the opposite of every expectation, so that both setting and clearing are seen.
    for (MenuItem item : kSyncedItems) program->Menus.SetChecked(item, !row.checked.count(item));
    // Disabled beforehand so that the last two expectations show the sync itself enabling them.
    program->Menus.SetEnabled(M_FILE_HARITUKE, false);
    program->Menus.SetEnabled(M_FILE_HARIKAE, false);

    // SyncMenuChecks is given no slot, so the current memo must be set before the call.
    program->CurrentMemo = 1;
    SyncMenuChecks(*program);
    for (MenuItem item : kSyncedItems) {
        EXPECT_EQ(platform.MenuOf(item).checked, row.checked.count(item) == 1)
            << row.options << " " << MenuEntryOf(item).name;
    }
    EXPECT_TRUE(platform.MenuOf(M_FILE_HARITUKE).enabled);
    EXPECT_TRUE(platform.MenuOf(M_FILE_HARIKAE).enabled);
}

// Each digit acts by its position. The second picks one item for 1 to 8 and none for 9; the fourth
// picks the alignment, where 0 is left and 3 checks nothing. The eighth works the other way round:
// 1 clears M_STY3D, while 0 and 2 leave it checked. The fifth and sixth check nothing. In
// 1512001111 this gives the lock, CALENDAR_AUTO_RAI, the macro, M_CHR_ALIGN_M, MENU_TOP and
// M_FILE_NARABI_TGF, without M_STY3D. The lambda builds the case names, which GoogleTest requires
// to be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    OptionStrings, SyncMenuChecksTable,
    ::testing::Values(
        SyncRow{"0000000000", {M_CHR_ALIGN_L, M_STY3D}},
        SyncRow{"1000000000", {OPTION_LOCK, M_CHR_ALIGN_L, M_STY3D}},
        SyncRow{"0100000000", {CALENDAR_AUTO_KON, M_CHR_ALIGN_L, M_STY3D}},
        SyncRow{"0200000000", {TIMER_SEIREKI, M_CHR_ALIGN_L, M_STY3D}},
        SyncRow{"0300000000", {TIMER_NENGOU, M_CHR_ALIGN_L, M_STY3D}},
        SyncRow{"0400000000", {CALENDAR_AUTO_IMG_KON, M_CHR_ALIGN_L, M_STY3D}},
        SyncRow{"0500000000", {CALENDAR_AUTO_RAI, M_CHR_ALIGN_L, M_STY3D}},
        SyncRow{"0600000000", {CALENDAR_AUTO_IMG_RAI, M_CHR_ALIGN_L, M_STY3D}},
        SyncRow{"0700000000", {CALENDAR_AUTO_SEN, M_CHR_ALIGN_L, M_STY3D}},
        SyncRow{"0800000000", {CALENDAR_AUTO_IMG_SEN, M_CHR_ALIGN_L, M_STY3D}},
        SyncRow{"0900000000", {M_CHR_ALIGN_L, M_STY3D}},
        SyncRow{"0010000000", {RUN_MACRO, M_CHR_ALIGN_L, M_STY3D}},
        SyncRow{"0001000000", {M_CHR_ALIGN_R, M_STY3D}}, SyncRow{"0002000000", {M_CHR_ALIGN_M, M_STY3D}},
        SyncRow{"0003000000", {M_STY3D}}, SyncRow{"0000110000", {M_CHR_ALIGN_L, M_STY3D}},
        SyncRow{"0000001000", {MENU_TOP, M_CHR_ALIGN_L, M_STY3D}}, SyncRow{"0000000100", {M_CHR_ALIGN_L}},
        SyncRow{"0000000200", {M_CHR_ALIGN_L, M_STY3D}},
        SyncRow{"0000000010", {M_CHR_ALIGN_L, M_STY3D, M_FILE_NARABI_TGF}},
        SyncRow{"0000000020", {M_CHR_ALIGN_L, M_STY3D}},
        SyncRow{"1512001111",
                {OPTION_LOCK, CALENDAR_AUTO_RAI, RUN_MACRO, M_CHR_ALIGN_M, MENU_TOP, M_FILE_NARABI_TGF}}),
    [](const auto& row) { return std::string("Options") + row.param.options; });

class MenuTest : public ProgramFixture {};

TEST_F(MenuTest, UpdateMemoMenusFollowsTheMemoCount) {
    WriteSettings(Record("a"));
    ASSERT_TRUE(Start());
    EXPECT_TRUE(platform.MenuOf(M_FILE_HARIKAE).enabled);
    EXPECT_TRUE(platform.MenuOf(M_FILE_YAME).enabled);
    EXPECT_TRUE(platform.MenuOf(M_FILE).visible);

    program->Menus.SetEnabled(M_FILE_HARITUKE, false);  // as メモ-編集 leaves it
    // Clearing the tag is enough to make the slot count as free; the window is left in place. With
    // no memo there is nothing to replace or go back to, so those items and the pop-up menu go.
    MemoAt(0).tag.clear();
    UpdateMemoMenus(*program);
    EXPECT_FALSE(platform.MenuOf(M_FILE_HARIKAE).enabled);
    EXPECT_FALSE(platform.MenuOf(M_FILE_YAME).enabled);
    EXPECT_FALSE(platform.MenuOf(M_FILE).visible);
    EXPECT_TRUE(platform.MenuOf(M_FILE_HARITUKE).enabled) << "a memo can still be made";

    // The same tag back makes the slot count again, so the menus must recover as well as shut
    // down.
    MemoAt(0).tag = "0";
    UpdateMemoMenus(*program);
    EXPECT_TRUE(platform.MenuOf(M_FILE_HARIKAE).enabled);
    EXPECT_TRUE(platform.MenuOf(M_FILE_YAME).enabled);
    EXPECT_TRUE(platform.MenuOf(M_FILE).visible);
}

TEST_F(MenuTest, RightPressOpensThePopUpAtTheMouseForThatMemo) {
    WriteSettings(Record("a") + Record("b", 1500, 300, 3000, 1500, "0500000000"));
    ASSERT_TRUE(Start());
    platform.editor.visible = true;  // an edit in progress is dropped
    platform.editor.text = "typed";
    // Hidden first, so the check inside the callback proves that the press makes the menu visible.
    program->Menus.SetVisible(M_FILE, false);

    std::set<MenuItem> checkedAtPopup;
    // Runs inside OnLabelMouseDown while the pop-up is open, the only moment at which the checks
    // and state the user would see can be caught. Returning nullopt stands for a dismissed pop-up.
    platform.onPopup = [&](int, int) -> std::optional<MenuItem> {
        for (MenuItem item : kSyncedItems) {
            if (platform.MenuOf(item).checked) checkedAtPopup.insert(item);
        }
        EXPECT_TRUE(platform.MenuOf(M_FILE).visible);
        EXPECT_EQ(program->DragState, DragStage::PopupOpened);
        return std::nullopt;
    };
    OnLabelMouseDown(*program, 1, MouseButton::Right, kShiftMask, 150, 75);

    ASSERT_EQ(platform.popups.size(), 1u);
    // (window left + press x) \ 15, without the 45-twip band.
    EXPECT_EQ(platform.popups[0].x, 110);
    // Here (300 + 75) / 15 = 25, and for x (1500 + 150) / 15 = 110. Adding the band would give 28
    // and 113.
    EXPECT_EQ(platform.popups[0].y, 25);
    EXPECT_EQ(program->CurrentMemo, 1);
    EXPECT_EQ(program->LastMouseShift, kShiftMask);
    EXPECT_EQ(program->DragState, DragStage::PopupOpened) << "a dismissed pop-up leaves the state";
    EXPECT_FALSE(platform.editor.visible);
    EXPECT_EQ(Window(1)->text, "b");
    EXPECT_EQ(checkedAtPopup, (std::set<MenuItem>{CALENDAR_AUTO_RAI, M_CHR_ALIGN_L, M_STY3D}));
}

TEST_F(MenuTest, RightPressMakesTopmostMemosTopmostBeforeThePopUp) {
    WriteSettings(Record("a", 1000, 1000, 3000, 1500, "0000001000") + Record("b", 1000, 3000));
    ASSERT_TRUE(Start());
    // Takes the flag off the window only; the memo's options still ask for it. The press is on the
    // other memo, so the handler must restore topmost windows beyond the clicked one.
    Window(0)->topmost = false;
    OnLabelMouseDown(*program, 1, MouseButton::Right, 0, 10, 10);
    EXPECT_TRUE(Window(0)->topmost);
    EXPECT_FALSE(Window(1)->topmost);
}

TEST_F(MenuTest, OtherButtonsOnlyRememberTheKeyboardState) {
    WriteSettings(Record("a"));
    ASSERT_TRUE(Start());
    const auto before = platform.SettingsBytes();
    // The shift state is stored for any button because a later double-click brings none of its own
    // and relies on the last press.
    OnLabelMouseDown(*program, 0, MouseButton::Middle, kAltMask, 10, 10);
    EXPECT_EQ(program->LastMouseShift, kAltMask);
    EXPECT_TRUE(platform.popups.empty());
    EXPECT_EQ(program->DragState, DragStage::Idle);
    EXPECT_EQ(platform.SettingsBytes(), before);
}

TEST_F(MenuTest, ChosenCommandRunsForTheClickedMemo) {
    WriteSettings(Record("a") + Record("b", 1000, 3000));
    ASSERT_TRUE(Start());
    // Queues the answer the fake pop-up gives, so the command runs within the mouse-down call and
    // its message and the Idle state can be checked straight after it.
    platform.popupAnswers.push_back(M_FILE_Kamiba);
    OnLabelMouseDown(*program, 1, MouseButton::Right, 0, 10, 10);
    EXPECT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(program->DragState, DragStage::Idle);
}

TEST_F(MenuTest, DoubleClickSyncsChecksAndHidesThePopUpMenu) {
    // The first digit sets the lock and the eighth turns M_STY3D off, so the double-click is seen
    // both to set a check and to leave one clear.
    WriteSettings(Record("a", 1000, 1000, 3000, 1500, "1000000100"));
    ASSERT_TRUE(Start());
    OnLabelDoubleClick(*program, 0);
    EXPECT_TRUE(platform.MenuOf(OPTION_LOCK).checked);
    EXPECT_FALSE(platform.MenuOf(M_STY3D).checked);
    EXPECT_FALSE(platform.MenuOf(M_FILE).visible);
    EXPECT_TRUE(platform.editor.visible);
}

TEST_F(MenuTest, EventsOnAFreeSlotAreIgnored) {
    WriteSettings(Record("a"));
    ASSERT_TRUE(Start());
    // Slot 5 lies past the only memo and -1 below the range, so the handlers must test the index
    // before using it.
    OnLabelMouseDown(*program, 5, MouseButton::Right, 0, 10, 10);
    OnLabelDoubleClick(*program, -1);
    EXPECT_TRUE(platform.popups.empty());
    EXPECT_FALSE(platform.editor.visible);
}

TEST(AboutText, IsSevenLinesJoinedByCrLf) {
    const std::string title(kProgramTitle);
    // The escaped bytes are the UTF-8 form of the full-width space, which would be hard to tell
    // from an ordinary one in the source.
    EXPECT_EQ(title, "かみば\xE3\x80\x80Ver 1.10 For Windows");
    // Empty lines are still joined: seven lines take six CR LF pairs, and none follows the last
    // line, as the filled-in case below shows.
    EXPECT_EQ(AboutText(), title + "\r\n画面にメモが貼れます。\r\n\r\n\r\n\r\n\r\n");
    EXPECT_EQ(AboutText({"a", "b", "c", "d"}), title + "\r\n画面にメモが貼れます。\r\n\r\na\r\nb\r\nc\r\nd");
}

TEST_F(MenuTest, BothAboutItemsShowTheSameMessage) {
    WriteSettings(Record("a"));
    ASSERT_TRUE(Start());
    // Set by hand, since no press comes before the command; the Idle check after the first item
    // then proves that it ended the drag.
    program->DragState = DragStage::PopupOpened;
    OnMenuCommand(*program, M_FILE_Kamiba);
    EXPECT_EQ(program->DragState, DragStage::Idle);
    OnMenuCommand(*program, M_FILE_Kamiba_1);
    ASSERT_EQ(platform.messages.size(), 2u);
    for (const auto& m : platform.messages) {
        EXPECT_EQ(m.text, AboutText());
        EXPECT_EQ(m.title, std::string(kProgramTitle));
    }
}

TEST_F(MenuTest, HeadingsAndCommandsOfLaterFeaturesDoNothing) {
    WriteSettings(Record("a"));
    ASSERT_TRUE(Start());
    const auto before = platform.SettingsBytes();
    program->DragState = DragStage::PopupOpened;
    for (MenuItem item : {CALENDAR_AUTO_IMG, CALENDAR_AUTO, SEP001, AUTO, M_FILE})
        OnMenuCommand(*program, item);
    // An item that ran as a pop-up command would have put this back to Idle, so the unchanged
    // state shows that the dispatcher did nothing for these items.
    EXPECT_EQ(program->DragState, DragStage::PopupOpened);
    EXPECT_EQ(platform.SettingsBytes(), before);
    EXPECT_TRUE(platform.messages.empty());
    EXPECT_FALSE(program->Ended);
}

TEST_F(MenuTest, ArrangementItemsRunTheOverlappingArrangement) {
    WriteSettings(Record("a", 1000, 1000, 3000, 1500));
    ASSERT_TRUE(Start());
    OnMenuCommand(*program, M_FILE_NARABI_R);
    // The right edge lands on 6600 + 3000 = 9600 twips; top and size do not depend on the side
    // chosen.
    EXPECT_EQ(Window(0)->geometry, (TwipRect{6600, 0, 3000, 1500}));
    OnMenuCommand(*program, M_FILE_NARABI_L);
    EXPECT_EQ(Window(0)->geometry, (TwipRect{0, 0, 3000, 1500}));
    // The arrangement saves the new position itself, with no further command.
    EXPECT_EQ(Settings(), Record("a", 0, 0, 3000, 1500));
}

}  // namespace
}  // namespace kamiba
