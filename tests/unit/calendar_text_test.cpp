// The month calendar as text, and the clock lines.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "calendar/clock.h"
#include "calendar/text_calendar.h"

namespace kamiba {
namespace {

using namespace std::chrono;

// Each name fills four characters, like the day numbers below it, so the columns line up.
constexpr const char* kHeader = " Sun Mon Tue Wed Thu Fri Sat";

// The calendar of a month computed from the calendar types alone: title, empty line, header, the
// first row indented by the weekday of the 1st, a new row at every Sunday after the 1st.
std::string ExpectedCalendar(int y, unsigned m) {
    // The month is padded to two digits, so the title has the same length for every month.
    char title[64];
    std::snprintf(title, sizeof title, "        %04d 年 %02u 月", y, m);
    std::string out = std::string(title) + "\r\n\r\n" + kHeader + "\r\n";
    const year_month ym{year{y}, month{m}};
    // c_encoding counts from 0 for Sunday to 6 for Saturday, which is the number of empty cells
    // before the 1st. March 1995 starts on a Wednesday, so it gets 3 * 4 = 12 blanks.
    const unsigned first = weekday{sys_days{ym / 1}}.c_encoding();
    out += std::string(4 * first, ' ');
    const unsigned lastDay = static_cast<unsigned>((ym / std::chrono::last).day());
    for (unsigned d = 1; d <= lastDay; ++d) {
        // The break comes before a Sunday, not after a Saturday, so a month ending on a Saturday
        // has no trailing break. The 1st is excluded because the header has already ended its
        // line.
        if (d > 1 && weekday{sys_days{ym / day{d}}} == Sunday) out += "\r\n";
        char cell[8];
        std::snprintf(cell, sizeof cell, "%4u", d);
        out += cell;
    }
    return out;
}

std::string YearMonth(int y, unsigned m) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d/%02u", y, m);
    return buf;
}

// The literal doesn't go through ExpectedCalendar, so a mistake in that helper can't hide here.
TEST(TextCalendar, March1995ByteForByte) {
    EXPECT_EQ(BuildTextCalendar("1995/03"),
              "        1995 年 03 月\r\n"
              "\r\n"
              " Sun Mon Tue Wed Thu Fri Sat\r\n"
              "               1   2   3   4\r\n"
              "   5   6   7   8   9  10  11\r\n"
              "  12  13  14  15  16  17  18\r\n"
              "  19  20  21  22  23  24  25\r\n"
              "  26  27  28  29  30  31");
}

TEST(TextCalendar, EveryMonthFrom1900To2100AgreesWithTheCalendarTypes) {
    for (int y = 1900; y <= 2100; ++y) {
        for (unsigned m = 1; m <= 12; ++m) {
            // The range includes 1900 and 2100, which are no leap years, and 2000, which is one.
            // ASSERT stops at the first wrong month instead of reporting up to 2412 of them.
            ASSERT_EQ(BuildTextCalendar(YearMonth(y, m)), ExpectedCalendar(y, m)) << YearMonth(y, m);
        }
    }
}

// The last line of a calendar and the number of its week rows.
struct Shape {
    std::size_t rows = 0;
    std::string firstRow;
    std::string lastRow;
};

Shape ShapeOf(const std::string& cal) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // The search resumes behind the last break found, so two breaks in a row yield an empty line,
    // as between title and header.
    for (std::size_t at = cal.find("\r\n"); at != std::string::npos; at = cal.find("\r\n", start)) {
        lines.push_back(cal.substr(start, at - start));
        start = at + 2;
    }
    lines.push_back(cal.substr(start));
    // The title, the empty line and the header are not week rows, hence the 3. The text must
    // contain at least three line breaks, or lines[3] would not exist.
    return Shape{lines.size() - 3, lines[3], lines.back()};
}

TEST(TextCalendar, EdgeMonths) {
    struct Row {
        const char* name;
        const char* ym;
        std::size_t rows;
        const char* firstRow;
        const char* lastRow;
    };
    // The row count is the weekday of the 1st plus the days of the month, divided by 7 and rounded
    // up. July 1995 gives 6 + 31 = 37 and so six rows; February 2015 gives 0 + 28 and so four.
    const Row rows[] = {
        // 1995/01/01 is a Sunday: no empty cells before it.
        {"starts on Sunday", "1995/01", 5, "   1   2   3   4   5   6   7", "  29  30  31"},
        {"February 1995", "1995/02", 5, "               1   2   3   4", "  26  27  28"},
        // 1995/09/30 is a Saturday: the text ends with its cell, no line break.
        {"ends on Saturday", "1995/09", 5, "                       1   2", "  24  25  26  27  28  29  30"},
        // 1995/07/01 is a Saturday and July has 31 days.
        {"six rows", "1995/07", 6, "                           1", "  30  31"},
        {"four rows", "2015/02", 4, "   1   2   3   4   5   6   7", "  22  23  24  25  26  27  28"},
        {"leap day", "2000/02", 5, "           1   2   3   4   5", "  27  28  29"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const std::string cal = BuildTextCalendar(r.ym);
        const Shape s = ShapeOf(cal);
        EXPECT_EQ(s.rows, r.rows);
        EXPECT_EQ(s.firstRow, r.firstRow);
        EXPECT_EQ(s.lastRow, r.lastRow);
        EXPECT_NE(cal.substr(cal.size() - 2), "\r\n");
    }
    // Only the title is compared here; the rows of December are covered by the test over all
    // months.
    EXPECT_EQ(BuildTextCalendar("1995/12").substr(0, std::string("        1995 年 12 月").size()),
              "        1995 年 12 月");
}

TEST(TextCalendar, TextsThatAreNoMonthGiveTheDegenerateCalendar) {
    const std::string tail = std::string("\r\n\r\n") + kHeader + "\r\n";
    struct Row {
        const char* name;
        const char* ym;
        const char* title;
    };
    // The title is the given text with "/1" appended, and no day rows follow the header. The text
    // is taken over unchanged, even where it is a complete date such as 1995/03/15.
    const Row rows[] = {
        {"letters", "abc", "abc/1"},
        {"month 13", "1995/13", "1995/13/1"},
        {"month 0", "1995/00", "1995/00/1"},
        {"one digit", "1", "1/1"},
        {"two-digit year", "95/03", "95/03/1"},
        {"a whole date", "1995/03/15", "1995/03/15/1"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(BuildTextCalendar(r.ym), r.title + tail);
    }
    // A month without leading zero is still a month.
    EXPECT_EQ(BuildTextCalendar("1995/3"), BuildTextCalendar("1995/03"));
}

TEST(TextCalendar, WeekdayNumbers) {
    const char* names[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    // The numbers run from 1 to 7, one higher than c_encoding, which leaves 0 free for a text that
    // is no weekday.
    for (int i = 0; i < 7; ++i) EXPECT_EQ(WeekdayNumber(names[i]), i + 1) << names[i];
    // The name must match exactly: case, length and language all count. The last entry is the same
    // text that the degenerate calendar shows as its title for month 13.
    for (const char* other : {"", "sun", "SUN", "Sunday", "Su", "日", "1995/13/1"})
        EXPECT_EQ(WeekdayNumber(other), 0) << other;
}

TEST(TextCalendar, MonthOffsetsRollOverTheYear) {
    struct Row {
        const char* name;
        year_month_day date;
        int offset;
        const char* ym;
    };
    // Only the month moves, and the day plays no part. One month before 31 March is February,
    // although it has no 31st; the date must not spill over into March.
    const Row rows[] = {
        {"this month", 1995y / March / 15d, 0, "1995/03"},
        {"next month", 1995y / March / 31d, 1, "1995/04"},
        {"December, next", 1995y / December / 31d, 1, "1996/01"},
        {"January, last", 1995y / January / 1d, -1, "1994/12"},
        {"March 31st, last", 1995y / March / 31d, -1, "1995/02"},
    };
    for (const Row& r : rows) EXPECT_EQ(YearMonthText(r.date, r.offset), r.ym) << r.name;
}

TEST(ClockLines, WesternAndEraOnEraBoundaryDays) {
    struct Row {
        const char* name;
        DateTime now;
        const char* western;
        const char* era;
    };
    // The era year counts from 1 in the year the era begins, so 1995 is 1995 - 1988 = 07 in 平成.
    // The change falls on a day, not on New Year: 1989 is 64 on 7 January and 01 on the 8th.
    // Seconds are cut off, not rounded, so 23:59:59 still reads 23:59.
    const Row rows[] = {
        {"example",
         {1995y / March / 15d, 14, 7, 0},
         "1995/03/15 14:07 (Wed)",
         "平成07年03月15日 14時07分 (水)"},
        {"last day of 昭和",
         {1989y / January / 7d, 23, 59, 59},
         "1989/01/07 23:59 (Sat)",
         "昭和64年01月07日 23時59分 (土)"},
        {"first day of 平成",
         {1989y / January / 8d, 0, 0, 0},
         "1989/01/08 00:00 (Sun)",
         "平成01年01月08日 00時00分 (日)"},
        {"last day of 平成",
         {2019y / April / 30d, 9, 5, 0},
         "2019/04/30 09:05 (Tue)",
         "平成31年04月30日 09時05分 (火)"},
        {"first day of 令和",
         {2019y / May / 1d, 12, 30, 0},
         "2019/05/01 12:30 (Wed)",
         "令和01年05月01日 12時30分 (水)"},
        {"a recent day",
         {2026y / December / 20d, 8, 41, 3},
         "2026/12/20 08:41 (Sun)",
         "令和08年12月20日 08時41分 (日)"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(WesternClockLine(r.now), r.western);
        EXPECT_EQ(EraClockLine(r.now), r.era);
    }
}

}  // namespace
}  // namespace kamiba
