// The picture calendar as the drawing it leaves on the memo's canvas, for a font whose every
// character is 180 twips wide and 240 high.
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>
#include <vector>

#include "calendar/calendar.h"
#include "fake/memo_fixture.h"

namespace kamiba {
namespace {

using namespace std::chrono;
using Kind = FakePainter::Kind;

// A cell is four characters wide, 4 * 180 = 720 twips, so column 3 starts at x = 2160. Every
// expected position in these tests depends on this width and on the line height below.
constexpr int kCell = 4 * 180;
constexpr int kLine = 240;
// The title at y = 100, then the empty line, the header and the week rows one line each.
constexpr int kHeaderY = 100 + 2 * kLine;
// Weeks count from 1, because week 0 would fall on the header line. The header stands at 100 + 480
// = 580, so WeekY(1) is 820 and WeekY(5) is 1780.
constexpr int WeekY(int week) {
    return kHeaderY + week * kLine;
}

const Rgb kBlack = MakeRgb(0, 0, 0);
const Rgb kRed = MakeRgb(255, 0, 0);
const Rgb kBlue = MakeRgb(0, 0, 255);
const Rgb kWhite = MakeRgb(255, 255, 255);

class PictureCalendarTest : public MemoFixture {
protected:
    // 1 March 1995 is a Wednesday, so the first week row begins in column 3. Tests that build
    // their own FakePlatform don't get this clock and must set one themselves.
    PictureCalendarTest() { platform.now = DateTime{1995y / March / 15d, 14, 7, 0}; }

    // A memo large enough for the calendar, drawn with offset.
    const FakePainter& Draw(int offset, const std::string& options = "0000000000") {
        // With the default options the start-up draws nothing, so the canvas holds just the
        // drawing made by the next line.
        StartWith({Record("a", 1000, 1000, 9000, 4000, options)});
        DrawPictureCalendar(*program, 0, offset);
        return Window(0)->canvas;
    }

    // The text written at a position, with its colour.
    static const FakePainter::Op* TextAt(const FakePainter& c, int x, int y) {
        // The position must match exactly, and the first match wins. A cell of blanks still counts
        // as text and is found; null means nothing was written there. The pointer refers into
        // c.ops, so it must not be used after the canvas is drawn again.
        for (const auto& op : c.ops) {
            if (op.kind == Kind::Text && op.x1 == x && op.y1 == y) return &op;
        }
        return nullptr;
    }
};

TEST_F(PictureCalendarTest, TitleHeaderAndCellsStandWhereTheTextPutsThem) {
    const FakePainter& c = Draw(0);
    ASSERT_FALSE(c.ops.empty());
    // The title is the first operation. Its x of 50 is no multiple of 720, so a lookup by cell
    // position can't hit it by accident.
    const auto& title = c.ops.front();
    EXPECT_EQ(title.kind, Kind::Text);
    EXPECT_EQ(title.text, "        1995 年 03 月");
    EXPECT_EQ((std::pair{title.x1, title.y1}), (std::pair{50, 100}));
    EXPECT_EQ(title.colour, kBlack);

    struct Cell {
        const char* name;
        int column;  // 0 = Sunday
        int y;
        const char* text;
        Rgb colour;
    };
    // Day d lies at index 3 + d - 1, counted from the Sunday of the first row. The 4th gives 6,
    // which is column 6 of week 1; the 31st gives 33 = 4 * 7 + 5, which is column 5 of week 5. The
    // empty Sunday shows that leading blank cells are written too, in their column's colour.
    const Cell cells[] = {
        {"Sun", 0, kHeaderY, " Sun", kRed},   {"Mon", 1, kHeaderY, " Mon", kBlack},
        {"Sat", 6, kHeaderY, " Sat", kBlue},  {"empty Sunday", 0, WeekY(1), "    ", kRed},
        {"1st", 3, WeekY(1), "   1", kBlack}, {"4th", 6, WeekY(1), "   4", kBlue},
        {"5th", 0, WeekY(2), "   5", kRed},   {"31st", 5, WeekY(5), "  31", kBlack},
    };
    for (const Cell& e : cells) {
        SCOPED_TRACE(e.name);
        const auto* op = TextAt(c, e.column * kCell, e.y);
        ASSERT_TRUE(op);
        EXPECT_EQ(op->text, e.text);
        EXPECT_EQ(op->colour, e.colour);
    }
    // Nothing past the 31st: the rest of the last row and the seventh row write nothing.
    EXPECT_FALSE(TextAt(c, 6 * kCell, WeekY(5)));
    // This covers boxes as well as texts, so nothing at all may start below y = 1780.
    for (const auto& op : c.ops) EXPECT_LE(op.y1, WeekY(5)) << op.text;
}

TEST_F(PictureCalendarTest, ColoursFollowTheColumnNotTheTextColour) {
    StartWith(
        {"\"0000000000\",1000,1000,9000,4000,8910,3910,\"a\",\"IPAGothic\",9,0,0,8454143,65280,\"\"\r\n"});
    // Offset 1 draws April, where no day is today. Otherwise the white number of today would enter
    // the set of colours.
    DrawPictureCalendar(*program, 0, 1);
    std::set<Rgb> colours;
    for (const auto& op : Window(0)->canvas.ops) {
        if (op.kind != Kind::Text) continue;
        colours.insert(op.colour);
        const int column = op.x1 / kCell;
        // Only texts that start on a cell boundary at or below the header are tied to a column.
        // The title is skipped here, but its colour is already in the set checked at the end.
        if (op.y1 < kHeaderY || op.x1 % kCell != 0) continue;
        EXPECT_EQ(op.colour, column == 0 ? kRed : column == 6 ? kBlue : kBlack) << op.text;
    }
    EXPECT_EQ(colours, (std::set<Rgb>{kBlack, kRed, kBlue}));
}

TEST_F(PictureCalendarTest, TodayIsBoxedInItsColumnsColourOnlyThisMonth) {
    struct Row {
        const char* name;
        day today;
        int offset;
        int column;
        int week;
        const char* cell;
        Rgb box;
    };
    // The 15th has index 3 + 14 = 17 = 2 * 7 + 3, hence column 3 of week 3. Column -1 marks the
    // rows that expect no box; their remaining fields are unused. Those months also contain the
    // same day number, so the month has to match as well as the day.
    const Row rows[] = {
        {"the 15th", 15d, 0, 3, 3, "  15", kBlack},
        {"the 5th, a Sunday", 5d, 0, 0, 2, "   5", kRed},
        {"the 4th, a Saturday", 4d, 0, 6, 1, "   4", kBlue},
        {"next month", 15d, 1, -1, 0, "", 0},
        {"last month", 5d, -1, -1, 0, "", 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Each row needs its own date, so it gets its own platform and program. The settings must
        // be written before StartUp, which creates the memo from them.
        FakePlatform fresh;
        fresh.now = DateTime{1995y / March / r.today, 9, 0, 0};
        Program p(fresh);
        fresh.WriteSettingsBytes(EncodeCp932(Record("a", 1000, 1000, 9000, 4000)).bytes);
        ASSERT_TRUE(StartUp(p, ""));
        DrawPictureCalendar(p, 0, r.offset);
        const FakePainter& c = fresh.WindowOf(0)->canvas;
        const auto boxes = c.OpsOf(Kind::Box);
        std::vector<std::string> white;
        for (const auto& op : c.OpsOf(Kind::Text)) {
            if (op.colour == kWhite) white.push_back(op.text);
        }
        if (r.column < 0) {
            EXPECT_TRUE(boxes.empty());
            EXPECT_TRUE(white.empty());
            continue;
        }
        ASSERT_EQ(boxes.size(), 1u);
        const int x0 = r.column * kCell;
        const int y0 = WeekY(r.week);
        // The two right-hand characters of the cell: from x0 + w2, w2 wide, one line high.
        EXPECT_EQ((std::vector<int>{boxes[0].x1, boxes[0].y1, boxes[0].x2, boxes[0].y2}),
                  (std::vector<int>{x0 + 360, y0, x0 + 720, y0 + kLine}));
        EXPECT_EQ(boxes[0].colour, r.box);
        // Exactly one text is white, so neither the title nor another day may take the colour of
        // today.
        EXPECT_EQ(white, std::vector<std::string>{r.cell});
        const auto* op = TextAt(c, x0, y0);
        ASSERT_TRUE(op);
        EXPECT_EQ(op->colour, kWhite);
        // The box lies under the number: it is drawn first.
        std::size_t boxAt = 0, textAt = 0;
        // Comparing addresses works because op points into c.ops itself. The box must come
        // directly before its number, or it would cover the digits.
        for (std::size_t i = 0; i < c.ops.size(); ++i) {
            if (c.ops[i].kind == Kind::Box) boxAt = i;
            if (&c.ops[i] == op) textAt = i;
        }
        EXPECT_EQ(textAt, boxAt + 1);
    }
}

// 1 February 2015 is a Sunday and the month has 28 days, so it fills exactly four rows.
TEST_F(PictureCalendarTest, AFourRowFebruaryLeavesRowsSixAndSevenEmpty) {
    platform.now = DateTime{2015y / February / 10d, 9, 0, 0};
    const FakePainter& c = Draw(0);
    int lastY = 0;
    std::size_t texts = 0;
    for (const auto& op : c.OpsOf(Kind::Text)) {
        lastY = std::max(lastY, op.y1);
        ++texts;
    }
    EXPECT_EQ(lastY, WeekY(4));
    // One title, seven weekday names and 28 days make 36 texts. The empty line writes none, and
    // today's number is written once, not a second time over its box.
    EXPECT_EQ(texts, 1u + 7u + 4u * 7u);
    const auto* last = TextAt(c, 6 * kCell, WeekY(4));
    ASSERT_TRUE(last);
    EXPECT_EQ(last->text, "  28");
}

TEST_F(PictureCalendarTest, TheLabelsFontWithoutStrikethroughAndUnderline) {
    StartWith(
        {"\"0000110000\",1000,1000,9000,4000,8910,3910,\"a\",\"IPAMincho\",14,-1,-1,8454143,0,\"\"\r\n"});
    // The label itself must be struck through, or the check below would prove nothing about
    // dropping it.
    ASSERT_TRUE(MemoAt(0).label1.font.strike);
    DrawPictureCalendar(*program, 0, 0);
    const MemoFont expected{"IPAMincho", 14, true, true, false, false};
    for (const auto& op : Window(0)->canvas.OpsOf(Kind::Text)) EXPECT_EQ(op.font, expected) << op.text;
}

TEST_F(PictureCalendarTest, EveryDrawingStartsOnACleanCanvas) {
    Draw(0);
    const std::size_t once = Window(0)->canvas.ops.size();
    EXPECT_EQ(Window(0)->canvasClears, 1);
    DrawPictureCalendar(*program, 0, 0);
    EXPECT_EQ(Window(0)->canvasClears, 2);
    // An equal count means the second drawing replaced the first instead of adding to it.
    EXPECT_EQ(Window(0)->canvas.ops.size(), once);
}

TEST_F(PictureCalendarTest, ASmallWindowGrowsAndALargeOneKeepsItsSize) {
    // 29 "0" are 5220 twips wide; 11 lines of "0" are 2640 high.
    struct Row {
        const char* name;
        int width, height;
        int grownWidth, grownHeight;
    };
    // Width and height grow independently: 3000 by 5000 becomes 5220 by 5000. A size equal to the
    // minimum stays as it is.
    const Row rows[] = {
        {"too small", 3000, 1500, 5220, 2640}, {"too narrow", 3000, 5000, 5220, 5000},
        {"too low", 8000, 1000, 8000, 2640},   {"exactly", 5220, 2640, 5220, 2640},
        {"larger", 9000, 4000, 9000, 4000},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        FakePlatform fresh;
        fresh.now = platform.now;
        Program p(fresh);
        fresh.WriteSettingsBytes(EncodeCp932(Record("a", 1000, 2000, r.width, r.height)).bytes);
        ASSERT_TRUE(StartUp(p, ""));
        // OnMenuCommand takes no memo index, so the current memo has to be set first.
        p.CurrentMemo = 0;
        OnMenuCommand(p, MenuItem::CALENDAR_AUTO_IMG_KON);
        const Memo& m = p.Memos[0];
        EXPECT_EQ((TwipRect{m.left, m.top, m.width, m.height}),
                  (TwipRect{1000, 2000, r.grownWidth, r.grownHeight}));
        EXPECT_EQ(fresh.WindowOf(0)->geometry, (TwipRect{1000, 2000, r.grownWidth, r.grownHeight}));
        EXPECT_EQ(fresh.WindowOf(0)->contentRect, (TwipRect{45, 45, r.grownWidth - 90, r.grownHeight - 90}));
        // The grown size is in the file.
        EXPECT_EQ(DecodeCp932(*fresh.SettingsBytes()),
                  Record("a", 1000, 2000, r.grownWidth, r.grownHeight, "0400000000"));
    }
}

TEST_F(PictureCalendarTest, TheMinimumHeightHoldsNineLinesBelowTheTopForAnyReadableFont) {
    // Nine lines are the title, the empty line, the header and six weeks. With a minimum of eleven
    // lines, a line height of 75 gives a window 825 high: the text ends at 100 + 675 = 775, just
    // above 825 - 45 = 780.
    for (int lineHeight : {75, 120, 180, 240, 400}) {
        SCOPED_TRACE(lineHeight);
        FakePlatform fresh;
        fresh.now = DateTime{1995y / July / 1d, 9, 0, 0};  // six week rows
        Program p(fresh);
        fresh.WriteSettingsBytes(EncodeCp932(Record("a", 1000, 2000, 100, 100)).bytes);
        ASSERT_TRUE(StartUp(p, ""));
        // The line height must be set before the drawing, which measures it to find the minimum
        // size.
        fresh.WindowOf(0)->canvas.lineHeight = lineHeight;
        DrawPictureCalendar(p, 0, 0);
        int bottom = 0;
        for (const auto& op : fresh.WindowOf(0)->canvas.OpsOf(Kind::Text)) bottom = std::max(bottom, op.y1);
        bottom += lineHeight;
        EXPECT_EQ(bottom, 100 + 9 * lineHeight);
        // The last line ends above the band along the bottom edge.
        EXPECT_LE(bottom, p.Memos[0].height - 45);
    }
}

TEST_F(PictureCalendarTest, ModesRedrawWithTheirOffsets) {
    struct Row {
        const char* options;
        const char* title;  // "" = nothing drawn
    };
    // The second option digit selects the calendar: 4 draws this month, 6 the next and 8 the last,
    // while 0, 1 and 2 leave the canvas alone.
    const Row rows[] = {
        {"0400000000", "        1995 年 03 月"},
        {"0600000000", "        1995 年 04 月"},
        {"0800000000", "        1995 年 02 月"},
        {"0100000000", ""},
        {"0200000000", ""},
        {"0000000000", ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.options);
        FakePlatform fresh;
        fresh.now = platform.now;
        Program p(fresh);
        fresh.WriteSettingsBytes(EncodeCp932(Record("a", 1000, 1000, 9000, 4000, r.options)).bytes);
        ASSERT_TRUE(StartUp(p, ""));
        FakeMemoWindow& w = *fresh.WindowOf(0);
        // The start-up drew it once; the single redraw for font and colour changes draws it again.
        for (int round = 1; round <= 2; ++round) {
            if (std::string(r.title).empty()) {
                // Without a picture mode the canvas isn't even cleared, neither at start-up nor by
                // the redraw.
                EXPECT_EQ(w.canvasClears, 0);
                EXPECT_TRUE(w.canvas.ops.empty());
            } else {
                EXPECT_EQ(w.canvasClears, round);
                ASSERT_FALSE(w.canvas.ops.empty());
                EXPECT_EQ(w.canvas.ops.front().text, r.title);
            }
            RedrawPictureCalendar(p, 0);
        }
    }
}

}  // namespace
}  // namespace kamiba
