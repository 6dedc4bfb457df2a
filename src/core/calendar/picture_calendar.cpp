// The picture calendar: the text calendar drawn cell by cell on the memo window's canvas, Sundays
// in red, Saturdays in blue, today's number in white on a box of its column's colour.
#include <algorithm>
#include <string>

#include "calendar/calendar.h"
#include "calendar/text_calendar.h"
#include "common/format_value.h"
#include "common/text.h"
#include "model/memo_set.h"

namespace kamiba {

namespace {

constexpr Rgb kBlack = StandardColour(0);
constexpr Rgb kSundayRed = StandardColour(12);
constexpr Rgb kSaturdayBlue = StandardColour(9);
constexpr Rgb kWhite = StandardColour(15);

// Writes text at a drawing position that moves on by the width of what was written; a line break
// moves it to the left edge, one line lower.
class CanvasWriter {
public:
    CanvasWriter(MemoPainter& canvas, const MemoFont& font, int x, int y)
        : canvas_(canvas), font_(font), x_(x), y_(y), lineHeight_(canvas.TextSize("0", font).height) {}

    void Write(std::string_view text, Rgb colour) {
        while (!text.empty()) {
            const std::size_t brk = text.find_first_of("\r\n");
            const std::string_view part = text.substr(0, brk);
            if (!part.empty()) {
                const std::string s(part);
                canvas_.Text(x_, y_, s, font_, colour);
                x_ += canvas_.TextSize(s, font_).width;
            }
            if (brk == std::string_view::npos) return;
            const bool crlf = text.substr(brk, 2) == "\r\n";
            text.remove_prefix(brk + (crlf ? 2 : 1));
            x_ = 0;
            y_ += lineHeight_;
        }
    }

    int X() const { return x_; }
    int Y() const { return y_; }
    void MoveTo(int x, int y) {
        x_ = x;
        y_ = y;
    }

private:
    MemoPainter& canvas_;
    const MemoFont& font_;
    int x_;
    int y_;
    int lineHeight_;
};

// Grows the memo to hold the calendar in this font; a larger memo keeps its size.
void FitMemoToCalendar(Memo& m, MemoPainter& canvas, const MemoFont& font) {
    const int minWidth = canvas.TextSize(std::string(kPictureCalendarMinZeros, '0'), font).width;
    const int minHeight = kPictureCalendarMinLines * canvas.TextSize("0", font).height;
    TwipRect rect{m.left, m.top, m.width, m.height};
    if (rect.width < minWidth) rect.width = minWidth;
    if (rect.height < minHeight) rect.height = minHeight;
    if (rect == TwipRect{m.left, m.top, m.width, m.height}) return;
    ApplyMemoGeometry(m, rect);
}

}  // namespace

void DrawPictureCalendar(Program& p, int slot, int monthOffset) {
    Memo* m = MemoInUse(p, slot);
    if (!m || !m->window) return;
    MemoWindow& window = *m->window;
    window.ClearCanvas();
    MemoPainter& canvas = window.Canvas();

    const DateTime now = p.platform.Now();
    const std::string cal = BuildTextCalendar(YearMonthText(now.date, monthOffset));
    // The calendar takes the text's font, without strikethrough and underline.
    MemoFont font = m->label1.font;
    font.strike = false;
    font.under = false;
    FitMemoToCalendar(*m, canvas, font);

    std::string today = FormatValue(now, "  d");
    if (CharLength(today) == 3) today = " " + today;
    const int w2 = canvas.TextSize("  ", font).width;
    const int h1 = canvas.TextSize(" ", font).height;

    CanvasWriter writer(canvas, font, 50, 100);
    std::size_t pos = CharFind(cal, "Sun") - 1;  // where the weekday header line begins
    writer.Write(CharLeft(cal, pos - 1), kBlack);
    for (int row = 1; row <= 7; ++row) {
        for (int column = 1; column <= 7; ++column) {
            Rgb colour = kBlack;
            if (column == 1) colour = kSundayRed;
            if (column == 7) colour = kSaturdayBlue;
            const std::string cell = CharMid(cal, pos, 4);
            if (monthOffset == 0 && cell == today) {
                const int x0 = writer.X();
                const int y0 = writer.Y();
                canvas.FillBox(x0 + w2, y0, x0 + 2 * w2, y0 + h1, colour);
                colour = kWhite;
                writer.MoveTo(x0, y0);
            }
            writer.Write(cell, colour);
            pos += 4;
        }
        writer.Write(CharMid(cal, pos, 2), kBlack);
        pos += 2;
    }
}

}  // namespace kamiba
