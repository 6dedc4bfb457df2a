// Moving memos by their text and resizing them by their band.
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>

#include "calendar/clock.h"
#include "fake/memo_fixture.h"
#include "model/memo_set.h"
#include "placement/placement.h"

namespace kamiba {
namespace {

// Checks how mouse events on a memo's text and on its band change the record, the window and the
// settings file. A press, moves and a release go through the handlers, which keep the drag in the
// program's shared DragState and Drag and show an outline on the fake platform. A text drag moves
// only the outline until the release places the window in whole pixels, while a band drag resizes
// in twips down to a minimum of 300. The later tests repeat this with a window shown elsewhere
// than its record says, where the two places must be kept apart.
class PlacementMoveTest : public MemoFixture {};

// The band is 45 twips wide on each side. On a 3000 x 1500 memo, x 44 is still the left band and
// 45 is not, while the right band begins at 3000 - 45 = 2955 and the bottom one at 1500 - 45 =
// 1455.
TEST_F(PlacementMoveTest, BandZonesAndPointers) {
    // Left 1000, Top 1000, 3000 x 1500.
    StartWith({Record("a")});
    // A zone is -1 at the left or top, 1 at the right or bottom and 0 between them. A corner has
    // both zones set, and their signs choose the diagonal: equal signs give SizeNWSE, opposite
    // ones SizeNESW.
    struct Row {
        int x, y, zoneX, zoneY;
        PointerShape pointer;
    };
    // The last three rows stand right at the limits. (2954, 1454) is one twip inside both, so no
    // zone is set, yet the pointer is still SizeWE.
    const Row rows[] = {
        {30, 30, -1, -1, PointerShape::SizeNWSE},  {2990, 1490, 1, 1, PointerShape::SizeNWSE},
        {2990, 10, 1, -1, PointerShape::SizeNESW}, {10, 1490, -1, 1, PointerShape::SizeNESW},
        {500, 10, 0, -1, PointerShape::SizeNS},    {500, 1470, 0, 1, PointerShape::SizeNS},
        {10, 700, -1, 0, PointerShape::SizeWE},    {2955, 100, 1, 0, PointerShape::SizeWE},
        {44, 44, -1, -1, PointerShape::SizeNWSE},  {2954, 1454, 0, 0, PointerShape::SizeWE},
        {45, 1455, 0, 1, PointerShape::SizeNS},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "x " << r.x << " y " << r.y);
        // Put back before each row, since neighbouring rows can expect the same shape and a
        // pointer left by the row before would pass for a new one.
        Window(0)->pointer = PointerShape::Default;
        OnBandMouseMove(*program, 0, 0, 0, r.x, r.y);
        EXPECT_EQ(program->Drag.ResizeZoneX, r.zoneX);
        EXPECT_EQ(program->Drag.ResizeZoneY, r.zoneY);
        EXPECT_EQ(Window(0)->pointer, r.pointer);
        // Moving over the band without a button already notes the far edges, 1000 + 3000 and 1000
        // + 1500. They do not depend on the zone, so they are the same for each row.
        EXPECT_EQ(program->Drag.ResizeRightEdge, 4000);
        EXPECT_EQ(program->Drag.ResizeBottomEdge, 2500);
    }
    // Over the text the resize pointer goes away.
    OnLabelMouseMove(*program, 0, 0, 0, 100, 100);
    EXPECT_EQ(Window(0)->pointer, PointerShape::Default);
}

// One band drag. Press and moves are in twips from the window's own top left corner, so once a
// left or top drag has moved that corner, the same numbers mean another place on the screen.
struct ResizeRow {
    const char* name;
    std::pair<int, int> press;
    std::vector<std::pair<int, int>> moves;
    TwipRect expected;  // from Left 4000, Top 1000, 2000 x 1500
};

// GoogleTest finds this by argument type and prints the row's name in a failure instead of the raw
// bytes of the struct.
void PrintTo(const ResizeRow& row, std::ostream* os) {
    *os << row.name;
}

class PlacementResizeTest : public MemoFixture, public testing::WithParamInterface<ResizeRow> {};

// The record, the window and the file must agree after the release. The content keeps the 45 twip
// band free on each side, hence 90 less in width and height.
TEST_P(PlacementResizeTest, DragsTheBand) {
    const ResizeRow& r = GetParam();
    StartWith({Record("a", 4000, 1000, 2000, 1500)});
    ForgetSettings();
    DragBand(0, r.press.first, r.press.second, r.moves);
    EXPECT_EQ(Geometry(0), r.expected);
    EXPECT_EQ(Window(0)->geometry, r.expected);
    EXPECT_EQ(Window(0)->contentRect, (TwipRect{45, 45, r.expected.width - 90, r.expected.height - 90}));
    EXPECT_EQ(program->DragState, DragStage::Idle);
    const TwipRect& e = r.expected;
    EXPECT_EQ(Settings(), Record("a", e.left, e.top, e.width, e.height));
}

// The size changes by the distance from the press: 10 to 510 on the left band moves the left edge
// by 500. At the minimum the opposite edge holds: +1800 would leave 200, so the width becomes 300
// and the left edge 6000 - 300 = 5700. After the first step the 10 twips between press and edge no
// longer count, so the second right band step gives 2390, not 2400.
const ResizeRow kResizeRows[] = {
    {"left band +1800 stops at the minimum, right edge kept",
     {10, 700},
     {{1810, 700}},
     {5700, 1000, 300, 1500}},
    {"left band +500", {10, 700}, {{510, 700}}, {4500, 1000, 1500, 1500}},
    // After the first step the left edge sits at the pointer: X then counts from the new edge.
    {"left band twice", {10, 700}, {{-190, 700}, {-100, 700}}, {3700, 1000, 2300, 1500}},
    {"right band grows", {1990, 700}, {{2290, 700}}, {4000, 1000, 2300, 1500}},
    // After the first step the right edge sits at the pointer measured from the window's left.
    {"right band twice", {1990, 700}, {{2290, 700}, {2390, 700}}, {4000, 1000, 2390, 1500}},
    {"right band below the minimum keeps the left", {1990, 700}, {{100, 700}}, {4000, 1000, 300, 1500}},
    {"bottom band: the top stays", {1000, 1490}, {{1000, 1990}}, {4000, 1000, 2000, 2000}},
    {"top band below the minimum keeps the bottom", {1000, 10}, {{1000, 1400}}, {4000, 2200, 2000, 300}},
    {"top-left corner", {10, 10}, {{110, 210}}, {4100, 1200, 1900, 1300}},
    {"bottom-right corner", {1990, 1490}, {{1890, 1590}}, {4000, 1000, 1900, 1600}},
    {"a side band ignores the other direction", {10, 700}, {{10, 200}}, {4000, 1000, 2000, 1500}},
};

INSTANTIATE_TEST_SUITE_P(Cases, PlacementResizeTest, testing::ValuesIn(kResizeRows),
                         [](const testing::TestParamInfo<ResizeRow>& row) {
                             std::string n;
                             // GoogleTest takes only letters, digits and underscores in these
                             // names, so "left band +500" becomes "left_band__500". Names must
                             // still differ after that. The cast is needed because isalnum is
                             // undefined for negative char values.
                             for (char c : std::string(row.param.name))
                                 n += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return n;
                         });

// No moves at all: the press and release alone must write the file, with the record as it was.
TEST_F(PlacementMoveTest, BandReleaseSavesAlsoWithoutChange) {
    StartWith({Record("a")});
    ForgetSettings();
    DragBand(0, 10, 700, {});
    EXPECT_EQ(Settings(), Record("a"));
}

TEST_F(PlacementMoveTest, TextDragMovesOutlineThenWindow) {
    // Left 1500, Top 300, 3000 x 1500: pixel (100, 20), 200 x 100 pixels.
    StartWith({Record("a", 1500, 300, 3000, 1500)});
    ForgetSettings();
    // At 15 twips per pixel the move from (400, 200) to (550, 275) is 150 and 75 twips, so the
    // outline shifts by 10 and 5 pixels.
    OnLabelMouseDown(*program, 0, MouseButton::Left, 0, 400, 200);
    EXPECT_EQ(program->DragState, DragStage::MouseDrag);
    EXPECT_EQ(platform.outline, (PixelRect{100, 20, 300, 120}));
    OnLabelMouseMove(*program, 0, 1, 0, 550, 275);
    EXPECT_EQ(platform.outline, (PixelRect{110, 25, 310, 125}));
    // The window stays where it was until the release.
    EXPECT_EQ(Geometry(0), (TwipRect{1500, 300, 3000, 1500}));
    EXPECT_FALSE(SettingsWritten());
    OnLabelMouseUp(*program, 0, MouseButton::Left, 0, 550, 275);

    // The press shows the outline, the move takes it away before showing it at the new place, and
    // the release takes it away for good. An empty entry is a removal.
    const std::vector<std::optional<PixelRect>> log = {PixelRect{100, 20, 300, 120}, std::nullopt,
                                                       PixelRect{110, 25, 310, 125}, std::nullopt};
    EXPECT_EQ(platform.outlineLog, log);
    EXPECT_FALSE(platform.outline);
    EXPECT_EQ(Window(0)->pixelGeometry, (PixelRect{110, 25, 310, 125}));
    // The record is worked back from the pixels the window landed on: 110 * 15 = 1650 and 25 * 15
    // = 375.
    EXPECT_EQ(Geometry(0), (TwipRect{1650, 375, 3000, 1500}));
    EXPECT_GT(Window(0)->repaints, 0);
    EXPECT_EQ(program->DragState, DragStage::Idle);
    EXPECT_EQ(Settings(), Record("a", 1650, 375, 3000, 1500));
}

// A drag saves only the dragged memo's record anew, yet a clock that moved on since the last save is
// written too: the file holds what every memo shows, as after any other save.
TEST_F(PlacementMoveTest, ADragWritesTheMovedMemoAndAClockThatMovedOn) {
    // Memo 0 is the clock and memo 1 the one dragged. Each drag adds 150 and 75 twips, so after
    // two of them memo 1 is at 1500 + 300 and 3000 + 150.
    StartWith({Record("clock", 0, 0, 3000, 1500, "0200000000"), Record("b", 1500, 3000, 3000, 1500)});
    const auto drag = [this] {
        OnLabelMouseDown(*program, 1, MouseButton::Left, 0, 400, 200);
        OnLabelMouseMove(*program, 1, 1, 0, 550, 275);
        OnLabelMouseUp(*program, 1, MouseButton::Left, 0, 550, 275);
    };
    // The first drag saves while the clock still shows the old minute, so the file's clock record
    // is out of date when the second drag begins.
    drag();
    const std::string clockBefore = MemoAt(0).label1.caption;
    platform.now.minute += 1;
    RefreshClocks(*program);
    // If the caption had stayed the same, the file would match at the end whether or not the clock
    // was written again.
    ASSERT_NE(MemoAt(0).label1.caption, clockBefore);
    drag();
    EXPECT_EQ(Settings(), Record(MemoAt(0).label1.caption, 0, 0, 3000, 1500, "0200000000") +
                              Record("b", 1800, 3150, 3000, 1500));
}

TEST_F(PlacementMoveTest, TextDragLandsOnWholePixelsAndSavesEvenInPlace) {
    struct Row {
        const char* name;
        int left;
        int dx;
        int dy;
        // Left, top, right and bottom in pixels, unlike the geometry below, which is left, top,
        // width and height in twips. Hence 101 = -99 + 200 and 74 = -26 + 100.
        PixelRect pixels;
        TwipRect geometry;
    };
    // (1507 - 3000) \ 15 = -99 (towards zero), (300 - 700) \ 15 = -26: a memo may leave the screen.
    for (const Row& row :
         {Row{"off the screen", 1507, -3000, -700, {-99, -26, 101, 74}, {-1485, -390, 3000, 1500}},
          Row{"a click without move", 1500, 0, 0, {100, 20, 300, 120}, {1500, 300, 3000, 1500}}}) {
        StartWith({Record("a", row.left, 300, 3000, 1500)});
        ForgetSettings();
        if (row.dx == 0 && row.dy == 0) {
            DragLabel(0, 100, 100, {});
        } else {
            DragLabel(0, 0, 0, {{row.dx, row.dy}});
            EXPECT_EQ(Window(0)->pixelGeometry, row.pixels) << row.name;
        }
        // The record takes the pixel's twips, not the exact sum: -99 * 15 = -1485 rather than 1507
        // - 3000 = -1493.
        EXPECT_EQ(Geometry(0), row.geometry) << row.name;
        EXPECT_EQ(Settings(), Record("a", row.geometry.left, row.geometry.top, 3000, 1500)) << row.name;
    }
}

TEST_F(PlacementMoveTest, WherePixelsAreHalfTwipsADragLandsWhereItShowedAndStaysThere) {
    // 192 DPI without Qt's scaling: 7.5 twips per pixel, which 7 or 8 would have turned into a move.
    platform.twipsPerPixelX = platform.twipsPerPixelY = TwipsPerPixel{15, 2};
    StartWith({Record("a", 1500, 300, 3000, 1500)});
    DragLabel(0, 0, 0, {{757, 383}});
    // (1500 + 757) / 7.5 = 300.9 and (300 + 383) / 7.5 = 91.07, 3000 x 1500 twips are 400 x 200 pixels.
    EXPECT_EQ(Window(0)->pixelGeometry, (PixelRect{300, 91, 700, 291}));
    // Pixel 91 starts at twip 682.5: the memo keeps the first whole twip on it, which maps back to 91.
    EXPECT_EQ(Geometry(0), (TwipRect{2250, 683, 3000, 1500}));
    EXPECT_EQ(platform.twipsPerPixelY.ToPixels(683), 91);

    // The pop-up opens at the pressed pixel, not one of a rounded ratio.
    platform.popupAnswers.push_back(std::nullopt);
    // The press opens the pop-up before it returns, so the answer has to be queued first. An empty
    // answer dismisses it. With the ratio rounded to 8, x would come out as 2325 / 8 = 290 instead
    // of 310.
    OnLabelMouseDown(*program, 0, MouseButton::Right, 0, 75, 150);
    ASSERT_EQ(platform.popups.size(), 1u);
    EXPECT_EQ(platform.popups[0].x, 310);  // (2250 + 75) / 7.5
    EXPECT_EQ(platform.popups[0].y, 111);  // (683 + 150) / 7.5 = 111.07
}

// The leading 1 in the options locks the memo. A press on its text then starts no drag, so there
// is no outline and no save, but the band still works: 2990 to 3490 widens 3000 to 3500.
TEST_F(PlacementMoveTest, LockedMemoDoesNotMoveButResizes) {
    StartWith({Record("a", 1000, 1000, 3000, 1500, "1000000000")});
    ForgetSettings();
    DragLabel(0, 100, 100, {{900, 900}});
    EXPECT_EQ(program->DragState, DragStage::Idle);
    EXPECT_TRUE(platform.outlineLog.empty());
    EXPECT_EQ(Geometry(0), (TwipRect{1000, 1000, 3000, 1500}));
    EXPECT_FALSE(SettingsWritten());

    DragBand(0, 2990, 700, {{3490, 700}});
    EXPECT_EQ(Geometry(0), (TwipRect{1000, 1000, 3500, 1500}));
    EXPECT_EQ(Settings(), Record("a", 1000, 1000, 3500, 1500, "1000000000"));
}

// After the pop-up is dismissed the stage stays at PopupOpened. While it does, moves over text or
// band and a left release must neither draw, move nor save, nor put the stage back to Idle.
TEST_F(PlacementMoveTest, ReleaseAfterDismissedPopupChangesNothing) {
    StartWith({Record("a")});
    ForgetSettings();
    Choose(0, std::nullopt);
    EXPECT_EQ(program->DragState, DragStage::PopupOpened);
    OnLabelMouseMove(*program, 0, 1, 0, 900, 900);
    OnBandMouseMove(*program, 0, 0, 0, 10, 10);
    OnLabelMouseUp(*program, 0, MouseButton::Left, 0, 900, 900);
    EXPECT_EQ(program->DragState, DragStage::PopupOpened);
    EXPECT_TRUE(platform.outlineLog.empty());
    EXPECT_FALSE(Window(0)->pixelGeometry);
    EXPECT_EQ(Geometry(0), (TwipRect{1000, 1000, 3000, 1500}));
    EXPECT_FALSE(SettingsWritten());
}

TEST_F(PlacementMoveTest, OutlineOfAnUnfinishedDragIsRemovedAtTheNextPress) {
    StartWith({Record("a", 1500, 300), Record("b", 6000, 300)});
    OnLabelMouseDown(*program, 0, MouseButton::Left, 0, 0, 0);
    // The release went elsewhere; the next drag starts on another memo.
    OnLabelMouseDown(*program, 1, MouseButton::Left, 0, 0, 0);
    // The second memo's own place, 6000 / 15 = 400 and 300 / 15 = 20, and not the first memo's at
    // pixel 100.
    EXPECT_EQ(platform.outline, (PixelRect{400, 20, 600, 120}));
    OnLabelMouseUp(*program, 1, MouseButton::Left, 0, 0, 0);
    EXPECT_FALSE(platform.outline);
}

TEST_F(PlacementMoveTest, RightPressDuringADragTakesTheOutlineAway) {
    StartWith({Record("a", 1500, 300)});
    OnLabelMouseDown(*program, 0, MouseButton::Left, 0, 0, 0);
    OnLabelMouseMove(*program, 0, 1, 0, 300, 150);
    ASSERT_TRUE(platform.outline);
    // Runs while the pop-up is opening, the only moment at which the order can be seen: afterwards
    // the outline is gone either way.
    platform.onPopup = [this](int, int) -> std::optional<MenuItem> {
        EXPECT_FALSE(platform.outline) << "the outline must go before the pop-up";
        return std::nullopt;
    };
    Choose(0, std::nullopt);
    // The right press ended the drag, so this release must not drop the memo at the place the
    // outline had reached.
    OnLabelMouseUp(*program, 0, MouseButton::Left, 0, 300, 150);
    EXPECT_FALSE(platform.outline);
    EXPECT_EQ(Geometry(0), (TwipRect{1500, 300, 3000, 1500}));
}

// Drawing the same frame again removes it, so calls must come in pairs with equal corners.
// outlineShown tells which half of the pair is due.
TEST_F(PlacementMoveTest, DrawMoveFrameTwiceErases) {
    StartWith({Record("a")});
    DrawMoveFrame(*program, 1, 2, 3, 4);
    EXPECT_EQ(platform.outline, (PixelRect{1, 2, 3, 4}));
    DrawMoveFrame(*program, 1, 2, 3, 4);
    EXPECT_FALSE(platform.outline);
    EXPECT_FALSE(program->Drag.outlineShown);
}

// A window manager that places every window itself (centres it) or refuses moves shows a memo
// elsewhere than its record: the pop-up, the outline and a dragged edge start where the window is,
// and only what the user does changes the record.
class ShownElsewhereTest : public MemoFixture {
protected:
    // The record says pixel (400, 300); the window is shown at (243, 128).
    void SetUp() override {
        // The override replaces the fixture's own set-up, so that has to run first. The window
        // exists only after StartWith, and the settings are forgotten last so that only the test's
        // own saves are seen.
        MemoFixture::SetUp();
        StartWith({Record("a", 6000, 4500, 3000, 1500)});
        Window(0)->shownAt = PixelPoint{243, 128};
        ForgetSettings();
    }
};

TEST_F(ShownElsewhereTest, ThePopUpOpensAtThePointer) {
    // The press is 150 and 75 twips into the window, 10 and 5 pixels from where it is shown: (253,
    // 133). Counted from the record it would be (410, 305).
    OnLabelMouseDown(*program, 0, MouseButton::Right, 0, 150, 75);
    ASSERT_EQ(platform.popups.size(), 1u);
    EXPECT_EQ(platform.popups[0].x, 253);
    EXPECT_EQ(platform.popups[0].y, 133);
    EXPECT_EQ(Geometry(0), (TwipRect{6000, 4500, 3000, 1500}));
}

// The outline appears around the window as shown, but without a move the release must not copy
// that place into the record. The file is still written, with the record's own place.
TEST_F(ShownElsewhereTest, AClickKeepsTheMemosPlace) {
    OnLabelMouseDown(*program, 0, MouseButton::Left, 0, 400, 200);
    EXPECT_EQ(platform.outline, (PixelRect{243, 128, 443, 228}));
    OnLabelMouseUp(*program, 0, MouseButton::Left, 0, 400, 200);
    EXPECT_FALSE(platform.outline);
    EXPECT_FALSE(Window(0)->pixelGeometry);
    EXPECT_EQ(Geometry(0), (TwipRect{6000, 4500, 3000, 1500}));
    EXPECT_EQ(Settings(), Record("a", 6000, 4500, 3000, 1500));
}

TEST_F(ShownElsewhereTest, ADragMovesFromWhereTheWindowIs) {
    OnLabelMouseDown(*program, 0, MouseButton::Left, 0, 400, 200);
    OnLabelMouseMove(*program, 0, 1, 0, 550, 275);
    EXPECT_EQ(platform.outline, (PixelRect{253, 133, 453, 233}));
    OnLabelMouseUp(*program, 0, MouseButton::Left, 0, 550, 275);
    EXPECT_EQ(Window(0)->pixelGeometry, (PixelRect{253, 133, 453, 233}));
    EXPECT_EQ(Geometry(0), (TwipRect{253 * 15, 133 * 15, 3000, 1500}));
    EXPECT_EQ(Settings(), Record("a", 253 * 15, 133 * 15, 3000, 1500));
}

// A window that tells whether it went where a drag dropped it: the record and the file take the
// dropped place only once it did.
TEST_F(ShownElsewhereTest, ADropIsSavedOnlyWhereTheWindowWent) {
    struct Row {
        const char* name;
        std::optional<bool> answer;  // the window system's answer; none yet
        TwipRect record;
    };
    const TwipRect own{6000, 4500, 3000, 1500};
    const Row rows[] = {
        {"the window manager moved it", true, {253 * 15, 133 * 15, 3000, 1500}},
        {"the window manager refused", false, own},
        {"no answer yet", std::nullopt, own},
    };
    // From here on a release only asks for the new place, and the record waits for
    // OnMemoMoveAnswered.
    Window(0)->answersMoves = true;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Puts the record back after a row that moved it. The settings are forgotten after this,
        // so an empty file means that the drop itself wrote nothing.
        ApplyMemoGeometry(*MemoInUse(*program, 0), own);
        ForgetSettings();
        OnLabelMouseDown(*program, 0, MouseButton::Left, 0, 400, 200);
        OnLabelMouseMove(*program, 0, 1, 0, 550, 275);
        OnLabelMouseUp(*program, 0, MouseButton::Left, 0, 550, 275);
        EXPECT_FALSE(platform.outline);
        EXPECT_EQ(Window(0)->askedGeometry, (PixelRect{253, 133, 453, 233}));
        // Holds in the accepted case too: until the answer comes, the record keeps its old place.
        EXPECT_EQ(Geometry(0), own);
        if (r.answer) OnMemoMoveAnswered(*program, 0, PixelPoint{253, 133}, *r.answer);
        EXPECT_EQ(Geometry(0), r.record);
        // Saved only when the window went there; otherwise nothing is written.
        EXPECT_EQ(Settings(), r.record == own ? "" : Record("a", r.record.left, r.record.top, 3000, 1500));
    }
}

// Record and window are expected apart. The dragged edge takes its place from the shown window in
// both, while the other direction keeps the record's value in the record and the shown one in the
// window. A left drag of 500 thus gives left 3645 + 500 in both, but top 4500 in the record and
// 1920 in the window.
TEST_F(ShownElsewhereTest, ADraggedEdgeMovesFromWhereTheWindowIsAnotherStays) {
    struct Row {
        const char* name;
        std::pair<int, int> press;
        std::pair<int, int> move;
        TwipRect record;
        TwipRect window;
    };
    constexpr int kShownLeft = 243 * 15;
    constexpr int kShownTop = 128 * 15;
    const Row rows[] = {
        {"left band",
         {10, 700},
         {510, 700},
         {kShownLeft + 500, 4500, 2500, 1500},
         {kShownLeft + 500, kShownTop, 2500, 1500}},
        {"top band",
         {1000, 10},
         {1000, 310},
         {6000, kShownTop + 300, 3000, 1200},
         {kShownLeft, kShownTop + 300, 3000, 1200}},
        {"right band",
         {2990, 700},
         {3290, 700},
         {6000, 4500, 3300, 1500},
         {kShownLeft, kShownTop, 3300, 1500}},
        {"left band past the minimum keeps the shown right edge",
         {10, 700},
         {2910, 700},
         {kShownLeft + 2700, 4500, 300, 1500},
         {kShownLeft + 2700, kShownTop, 300, 1500}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Each row starts from the full size again. In the last one 2900 twips would leave a width
        // of 100, so it stops at 300 and the left edge at 3645 + 3000 - 300, which is kShownLeft +
        // 2700.
        ApplyMemoGeometry(*MemoInUse(*program, 0), TwipRect{6000, 4500, 3000, 1500});
        DragBand(0, r.press.first, r.press.second, {r.move});
        EXPECT_EQ(Geometry(0), r.record);
        EXPECT_EQ(Window(0)->geometry, r.window);
        EXPECT_EQ(Window(0)->contentRect, (TwipRect{45, 45, r.record.width - 90, r.record.height - 90}));
    }
    EXPECT_EQ(Settings(), Record("a", kShownLeft + 2700, 4500, 300, 1500));
}

}  // namespace
}  // namespace kamiba
