// The paint step, always on top, the 3D look and the memo lock.
#include <gtest/gtest.h>

#include <string>

#include "fake/memo_fixture.h"
#include "placement/placement.h"

namespace kamiba {
namespace {

// Checks what the option characters in a memo's label1.tag do to its look and its window. The
// first character locks the memo, the seventh keeps it on top and the eighth governs the border.
// The paint tests compare the operations a FakePainter recorded; the command tests go through
// Choose, which opens the pop-up on a memo and picks an entry, and then compare tag, window, menu
// tick and saved records. A command that changes a tag has to save as well and leave DragState at
// Idle.
class PlacementStyleTest : public MemoFixture {
protected:
    std::string OptionsOf(int slot) { return MemoAt(slot).label1.tag; }
};

TEST_F(PlacementStyleTest, PaintDrawsTheBorderAndTheLockMark) {
    using Op = FakePainter::Op;
    const Rgb grey = MakeRgb(128, 128, 128);
    const Rgb white = MakeRgb(255, 255, 255);
    // Order counts, since the operations are compared one by one: right and bottom in grey, then
    // top and left in white, each at the very edge of 3000 x 1500.
    const std::vector<Op> frame = {
        {FakePainter::Kind::Line, 3000, 0, 3000, 1500, grey, 8, {}, {}},
        {FakePainter::Kind::Line, 0, 1500, 3000, 1500, grey, 8, {}, {}},
        {FakePainter::Kind::Line, 0, 0, 3000, 0, white, 8, {}, {}},
        {FakePainter::Kind::Line, 0, 0, 0, 1500, white, 8, {}, {}},
    };
    // The 45-twip box grown by half the 8-px pen: 7 px square in the corner.
    const Op mark{FakePainter::Kind::Box, 2895, 0, 3000, 105, MakeRgb(255, 0, 0), 0, {}, {}};
    struct Row {
        const char* options;
        bool border;
        bool lockMark;
    };
    // Of the values tried, only 0 in the eighth place draws the border, so both 1 and 2 suppress
    // it; only 1 in the first place draws the mark, so 2 leaves the memo unmarked.
    const Row rows[] = {
        {"0000000000", true, false}, {"0000000100", false, false}, {"0000000200", false, false},
        {"1000000000", true, true},  {"1000000100", false, true},  {"2000000000", true, false},
    };
    StartWith({Record("a")});
    for (const Row& r : rows) {
        SCOPED_TRACE(r.options);
        MemoAt(0).label1.tag = r.options;
        FakePainter painter;
        OnMemoPaint(*program, 0, painter);
        std::vector<Op> expected;
        if (r.border) expected = frame;
        // The mark comes after the lines, so it covers them in the corner.
        if (r.lockMark) expected.push_back(mark);
        ASSERT_EQ(painter.ops.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const Op& a = painter.ops[i];
            const Op& e = expected[i];
            EXPECT_EQ(a.kind, e.kind) << i;
            EXPECT_EQ((std::vector<int>{a.x1, a.y1, a.x2, a.y2}), (std::vector<int>{e.x1, e.y1, e.x2, e.y2}))
                << i;
            EXPECT_EQ(a.colour, e.colour) << i;
            if (e.kind == FakePainter::Kind::Line) {
                EXPECT_EQ(a.penPixels, 8) << i;
            }
        }
    }
}

// The box of 45 twips grows by the 4 px of the pen's inner half, whatever a pixel measures.
TEST_F(PlacementStyleTest, TheLockMarkGrowsByHalfThePen) {
    // The side is 45 twips plus 4 pixels: 45 + 4 * 15 = 105, 45 + 4 * 7.5 = 75 and 45 + 4 * 10 =
    // 85. In pixels that is 7, 10 and, from 8.5 rounded down, 8.
    struct Row {
        const char* name;
        TwipsPerPixel tpp;
        int side;    // twips
        int pixels;  // what shows
    } rows[] = {{"At96Dpi", {15, 1}, 105, 7},
                {"At192DpiUnscaled", {15, 2}, 75, 10},
                {"At144DpiUnscaled", {10, 1}, 85, 8}};
    StartWith({Record("a", 1000, 1000, 3000, 1500, "1000000000")});
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        platform.twipsPerPixelX = platform.twipsPerPixelY = r.tpp;
        FakePainter painter;
        OnMemoPaint(*program, 0, painter);
        const auto boxes = painter.OpsOf(FakePainter::Kind::Box);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ((std::vector<int>{boxes[0].x1, boxes[0].y1, boxes[0].x2, boxes[0].y2}),
                  (std::vector<int>{3000 - r.side, 0, 3000, r.side}));
        EXPECT_EQ(r.tpp.ToPixels(r.side), r.pixels);
    }
}

TEST_F(PlacementStyleTest, AlwaysOnTopCommand) {
    StartWith({Record("a"), Record("b", 5000, 1000, 3000, 1500, "0000001000")});
    EXPECT_TRUE(Window(1)->topmost);  // applied at the end of start-up
    // Takes the flag away behind the program's back, so that only a fresh application can restore
    // it.
    Window(1)->topmost = false;
    Choose(1, std::nullopt);
    EXPECT_TRUE(Window(1)->topmost);  // and again before the pop-up opens
    EXPECT_FALSE(Window(0)->topmost);

    // The command toggles the seventh character, and the window follows without waiting for the
    // next pop-up.
    Choose(0, MenuItem::MENU_TOP);
    EXPECT_TRUE(Window(0)->topmost);
    EXPECT_EQ(OptionsOf(0), "0000001000");
    EXPECT_EQ(program->DragState, DragStage::Idle);
    EXPECT_EQ(Settings(), Record("a", 1000, 1000, 3000, 1500, "0000001000") +
                              Record("b", 5000, 1000, 3000, 1500, "0000001000"));

    // Switched off at once; the flags applied afterwards never take it away again.
    Choose(0, MenuItem::MENU_TOP);
    EXPECT_FALSE(Window(0)->topmost);
    EXPECT_TRUE(Window(1)->topmost);
    EXPECT_EQ(OptionsOf(0), "0000000000");
    EXPECT_EQ(Settings(), Record("a") + Record("b", 5000, 1000, 3000, 1500, "0000001000"));
}

TEST_F(PlacementStyleTest, NoMemoIsTopmostWhileTheEditorIsOpen) {
    StartWith({Record("a", 1000, 1000, 3000, 1500, "0000001000"), Record("b", 5000, 1000)});
    Choose(0, std::nullopt);
    ASSERT_TRUE(Window(0)->topmost);
    Choose(0, MenuItem::MEMO_EDIT);
    EXPECT_FALSE(Window(0)->topmost);
    OnMenuCommand(*program, MenuItem::M_FILE_YAME);
    EXPECT_TRUE(Window(0)->topmost);

    // Second round: the editor is opened by a double click and left by replacing the text, and
    // both must treat the flag as the menu entry and M_FILE_YAME did.
    OnLabelDoubleClick(*program, 0);
    EXPECT_FALSE(Window(0)->topmost);
    platform.editor.text = "changed";
    OnMenuCommand(*program, MenuItem::M_FILE_HARIKAE);
    EXPECT_TRUE(Window(0)->topmost);
    EXPECT_FALSE(Window(1)->topmost);
}

TEST_F(PlacementStyleTest, ThreeDCommand) {
    struct Row {
        const char* before;
        const char* after;
    };
    // Not a plain swap: 1 becomes 0, while 0 and 2 both become 1.
    const Row rows[] = {
        {"0000000000", "0000000100"}, {"0000000100", "0000000000"}, {"0000000200", "0000000100"}};
    StartWith({Record("a")});
    for (const Row& r : rows) {
        SCOPED_TRACE(r.before);
        MemoAt(0).label1.tag = r.before;
        // The counter runs on across the rows, so each row compares with its own starting value.
        const int repaints = Window(0)->repaints;
        Choose(0, MenuItem::M_STY3D);
        EXPECT_EQ(OptionsOf(0), r.after);
        EXPECT_GT(Window(0)->repaints, repaints);
        EXPECT_EQ(program->DragState, DragStage::Idle);
        EXPECT_EQ(Settings(), Record("a", 1000, 1000, 3000, 1500, r.after));
    }
}

TEST_F(PlacementStyleTest, LockOneTwiceWritesTwiceAndEndsUnlocked) {
    StartWith({Record("a")});
    ForgetSettings();
    Choose(0, MenuItem::OPTION_LOCK);
    EXPECT_EQ(OptionsOf(0), "1000000000");
    EXPECT_TRUE(platform.MenuOf(MenuItem::OPTION_LOCK).checked);
    EXPECT_EQ(Settings(), Record("a", 1000, 1000, 3000, 1500, "1000000000"));
    // Forgetting again makes the second command prove its own save, apart from the one the first
    // command made.
    ForgetSettings();
    const int repaints = Window(0)->repaints;
    Choose(0, MenuItem::OPTION_LOCK);
    EXPECT_EQ(OptionsOf(0), "0000000000");
    EXPECT_FALSE(platform.MenuOf(MenuItem::OPTION_LOCK).checked);
    EXPECT_GT(Window(0)->repaints, repaints);
    EXPECT_EQ(Settings(), Record("a"));
    EXPECT_EQ(program->DragState, DragStage::Idle);
}

TEST_F(PlacementStyleTest, LockAllThenUnlockOne) {
    StartWith({Record("a", 100), Record("b", 4000, 100, 3000, 1500, "0000000100"), Record("c", 8000)});
    Choose(1, MenuItem::M_FILE_HAGASU);  // a free slot in the middle is skipped
    Choose(0, MenuItem::OPTION_LOCK_ASET);
    EXPECT_TRUE(platform.MenuOf(MenuItem::OPTION_LOCK).checked);
    EXPECT_EQ(Settings(), Record("a", 100, 1000, 3000, 1500, "1000000000") +
                              Record("c", 8000, 1000, 3000, 1500, "1000000000"));
    // Peeling reset b's 0000000100, and the lock passed over the free slot instead of marking it.
    EXPECT_EQ(OptionsOf(1), "0000000000");

    // c keeps slot 2 although slot 1 is free, as slots do not move up.
    Choose(2, MenuItem::OPTION_LOCK);
    EXPECT_EQ(OptionsOf(0), "1000000000");
    EXPECT_EQ(OptionsOf(2), "0000000000");
    Choose(2, std::nullopt);
    EXPECT_FALSE(platform.MenuOf(MenuItem::OPTION_LOCK).checked);  // the pop-up mirrors memo c

    Choose(0, MenuItem::OPTION_LOCK_ACAN);
    EXPECT_FALSE(platform.MenuOf(MenuItem::OPTION_LOCK).checked);
    EXPECT_EQ(Settings(), Record("a", 100) + Record("c", 8000));
    EXPECT_EQ(program->DragState, DragStage::Idle);
}

TEST_F(PlacementStyleTest, LockedMemoStillOpensItsPopup) {
    StartWith({Record("a", 1000, 1000, 3000, 1500, "1000000000")});
    // The lock bars moving and peeling but not the pop-up, which holds the entry that unlocks the
    // memo.
    Choose(0, std::nullopt);
    EXPECT_EQ(platform.popups.size(), 1u);
    EXPECT_TRUE(platform.MenuOf(MenuItem::OPTION_LOCK).checked);
}

}  // namespace
}  // namespace kamiba
