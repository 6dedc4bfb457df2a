/*
 * Checks how FormatValue writes a date, a number or a text by a pattern, each through its own
 * overload. The tables pair a value and a pattern with the exact text expected. Era names are
 * checked through the date overload and by asking JapaneseEra directly. The last test counts the
 * days of a month by the way the text overload returns an impossible date unchanged.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "common/era.h"
#include "common/format_value.h"

namespace kamiba {
namespace {

using namespace std::chrono;

// The time defaults to midnight, so a row that passes only a date has the time 00:00:00.
DateTime At(year_month_day date, int h = 0, int m = 0, int s = 0) {
    return DateTime{date, h, m, s};
}

// 1995-03-15 was a Wednesday.
const DateTime kMoment = At(1995y / 3 / 15, 14, 7, 5);

// In "ddddd" the first four letters give Wednesday and the last one the day 15. In "hh:mm mm" the
// first "mm" follows the hour and gives 07, the second follows a minute and gives the month 03.
// With an empty pattern the full date and time is written, 19 characters, and the long run of "@"
// pads the same text on the left.
TEST(CommonFormatValue, WritesDatesByPattern) {
    struct Case {
        DateTime value;
        std::string pattern;
        std::string expected;
    } cases[] = {
        {kMoment, "yyyy/mm/dd hh:mm (ddd)", "1995/03/15 14:07 (Wed)"},
        {kMoment, "gggee年mm月dd日 hh時mm分 (aaa)", "平成07年03月15日 14時07分 (水)"},
        {kMoment, "ggg ee年 mm月 dd日 hh時 mm分 (aaa)", "平成 07年 03月 15日 14時 07分 (水)"},
        {kMoment, "yyyy/mm/dd hh:mm:ss", "1995/03/15 14:07:05"},
        {kMoment, "        yyyy 年 mm 月", "        1995 年 03 月"},
        {kMoment, "yyyy/mm", "1995/03"},
        {kMoment, " yyyy", " 1995"},
        {kMoment, "yyyy/mm/dd", "1995/03/15"},
        {kMoment, "  d", "  15"},
        {At(1995y / 3 / 5), "  d", "  5"},
        {At(1995y / 3 / 5, 9, 5), "yyyy/mm/dd hh:mm", "1995/03/05 09:05"},
        {At(1995y / 3 / 5, 0, 0), "hh:mm:ss", "00:00:00"},
        // "mm" is the minute only right after an hour code, whatever literals stand between.
        {kMoment, "hh ddd mm", "14 Wed 03"},
        {kMoment, "hh:mm mm", "14:07 03"},
        {kMoment, "mm hh", "03 14"},
        {kMoment, "h:m", "14:7"},
        {kMoment, "nn", "07"},
        // Further codes.
        {kMoment, "yy", "95"},
        {At(2005y / 1 / 2), "yy/m/d", "05/1/2"},
        {kMoment, "dddd", "Wednesday"},
        {kMoment, "aaaa", "水曜日"},
        {kMoment, "ggge年", "平成7年"},
        {kMoment, "s", "5"},
        {At(2024y / 2 / 29), "ddd aaa", "Thu 木"},
        {At(2024y / 3 / 3), "ddd aaa", "Sun 日"},
        {At(2024y / 3 / 9), "ddd aaa", "Sat 土"},
        {At(year{800} / 1 / 1), "yyyy", "0800"},
        // Longest code first; upper case and other characters are copied.
        {kMoment, "ddddd", "Wednesday15"},
        {kMoment, "YYYY MM DD", "YYYY MM DD"},
        {kMoment, "[年月日時分/:()]", "[年月日時分/:()]"},
        {kMoment, "", "1995/03/15 14:07:05"},
        {kMoment, "@@@@@@@@@@@@@@@@@@@@@", "  1995/03/15 14:07:05"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatValue(c.value, c.pattern), c.expected) << c.pattern;
}

// The first year of an era is 1, so 1989/1/7 is year 1989 - 1926 + 1 = 64 of 昭和 and the next day
// starts 平成01. Before 1868/10/23 "ggg" writes nothing and "ee" the western year. "ee" pads to two
// digits but does not cut: 2118 - 2019 + 1 = 100.
TEST(CommonFormatValue, EraNamesAndYearsOnBothSidesOfEveryBoundary) {
    struct Case {
        year_month_day date;
        std::string expected;  // "gggee"
    } cases[] = {
        {1868y / 10 / 22, "1868"},  {1868y / 10 / 23, "明治01"}, {1912y / 7 / 29, "明治45"},
        {1912y / 7 / 30, "大正01"}, {1926y / 12 / 24, "大正15"}, {1926y / 12 / 25, "昭和01"},
        {1989y / 1 / 7, "昭和64"},  {1989y / 1 / 8, "平成01"},   {2019y / 4 / 30, "平成31"},
        {2019y / 5 / 1, "令和01"},  {2024y / 1 / 1, "令和06"},   {2117y / 12 / 31, "令和99"},
        {2118y / 1 / 1, "令和100"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatValue(At(c.date), "gggee"), c.expected) << c.expected;
    }
    EXPECT_EQ(JapaneseEra(1989y / 1 / 7).name, "昭和");
    EXPECT_EQ(JapaneseEra(1989y / 1 / 7).year, 64);
    EXPECT_EQ(JapaneseEra(1868y / 1 / 1).name, "");
}

// Sections split at ";" serve positive, negative and zero values; without a third, zero uses the
// first. A negative section gets the magnitude without a sign: -15 by "100000" keeps the literal 1
// and fills five zeros, giving 100015. Surplus digits go before the first placeholder, so 123456
// by "200000" gives 2123456. An empty negative section, as in "000;", falls back to the first with
// a minus.
TEST(CommonFormatValue, WritesNumbersByPattern) {
    // The magnitude of this value is one more than the largest int64, so negating it as int64
    // would overflow; "0;0" has to print 9223372036854775808 without a sign.
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    struct Case {
        std::int64_t value;
        std::string pattern;
        std::string expected;
    } cases[] = {
        {7, "000", "007"},
        {1234, "000", "1234"},
        {0, "000", "000"},
        {-7, "000", "-007"},
        {7, "000;", "007"},
        {-7, "000;", "-007"},
        // The arrangement's position field.
        {5, "200000;100000", "200005"},
        {0, "200000;100000", "200000"},
        {99999, "200000;100000", "299999"},
        {123456, "200000;100000", "2123456"},
        {-300, "200000;100000", "100300"},
        {-15, "200000;100000", "100015"},
        {-123456, "200000;100000", "1123456"},
        // Slot fields.
        {7, "000", "007"},
        {1000, "000", "1000"},
        // Literals between and around placeholders, "#" and a zero section.
        {12, "00-00", "00-12"},
        {12345, "00-00", "123-45"},
        {5, "第0号", "第5号"},
        {0, "#", ""},
        {0, "#0", "0"},
        {42, "###", "42"},
        {0, "0;(0);ゼロ", "ゼロ"},
        {-4, "0;(0);ゼロ", "(4)"},
        {4, "0;(0);ゼロ", "4"},
        {-4, "0;負", "負"},
        {kMin, "0", "-9223372036854775808"},
        {kMin, "0;0", "9223372036854775808"},
        // Other patterns.
        {5, "  @@", "   5"},
        {15, "  @@", "  15"},
        {123, "@@", "123"},
        {-5, "@@@", " -5"},
        {42, "", "42"},
        {-42, "", "-42"},
        {42, "ddd", "42"},
        {42, ";000", "42"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatValue(c.value, c.pattern), c.expected) << c.value << " " << c.pattern;
    }
}

// A pattern with "@" treats the value as characters, even when it reads as a date. Characters left
// over go before the first "@": "abcd" by "@-@" puts d last and abc in front, giving abc-d.
TEST(CommonFormatValue, WritesTexts) {
    struct Case {
        std::string value;
        std::string pattern;
        std::string expected;
    } cases[] = {
        // A text that reads as a date is that date.
        {"1995/3/1", "ddd", "Wed"},
        {"1995/3/1", "        yyyy 年 mm 月", "        1995 年 03 月"},
        {"1995/3/5 9:05", "yyyy/mm/dd hh:mm", "1995/03/05 09:05"},
        {"1995/3/5", "hh:mm", "00:00"},
        {" 1995/03/15 14:07:05 ", "gggee年mm月dd日 hh時mm分", "平成07年03月15日 14時07分"},
        // Any other text comes back unchanged, however long the pattern.
        {"1995/2/29", "ddd", "1995/2/29"},
        {"1995/4/31", "ddd", "1995/4/31"},
        {"abc/1", "        yyyy 年 mm 月", "abc/1"},
        {"9:05", "hh:mm", "9:05"},
        {"12", "000", "12"},
        {"", "yyyy", ""},
        // An empty pattern changes nothing.
        {"1995/3/5", "", "1995/3/5"},
        {"abc", "", "abc"},
        // "@" fills characters from the right.
        {"5", "  @@", "   5"},
        {"15", "  @@", "  15"},
        {"あいう", "@@@@@", "  あいう"},
        {"あいう", "@", "あいう"},
        {"ab", "[@@@]", "[ ab]"},
        {"abcd", "@-@", "abc-d"},
        {"", "@@", "  "},
        {"1995/3/5", "@@@@@@@@@@", "  1995/3/5"},
    };
    for (const Case& c : cases) {
        // The view picks the text overload, so "12" by "000" stays 12, although the number 12
        // would become 012.
        EXPECT_EQ(FormatValue(std::string_view(c.value), c.pattern), c.expected)
            << c.value << " " << c.pattern;
    }
}

// A weekday by "ddd" is three bytes, while a date that does not exist comes back as typed:
// "1995/04/31" has ten. Size 3 is therefore the test for a real day.
TEST(CommonFormatValue, EveryDayOfAMonthHasAWeekdayAndNoDayBeyond) {
    // The text calendar asks for "ddd" of days 1 to 31 and stops at the first text longer than three.
    struct Case {
        std::string ym;
        int days;
    } cases[] = {{"1995/02", 28}, {"1996/02", 29}, {"2000/02", 29},
                 {"1900/02", 28}, {"1995/04", 30}, {"1995/12", 31}};
    for (const Case& c : cases) {
        int days = 0;
        // Probes the day after the last one found. For 1995/04 the probe of day 31 fails with 30
        // counted; for 1995/12 the bound of 31 ends the loop, not the text.
        while (days < 31 &&
               FormatValue(std::string_view(c.ym + "/" + std::to_string(days + 1)), "ddd").size() == 3) {
            ++days;
        }
        EXPECT_EQ(days, c.days) << c.ym;
    }
}

}  // namespace
}  // namespace kamiba
