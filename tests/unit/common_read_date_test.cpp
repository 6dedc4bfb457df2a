/*
 * Checks that ReadDate, ReadTime and ReadDateTime take a text only as a whole and refuse dates
 * that are not in the calendar. One table drives the three functions, so they are held to the same
 * answer for each text. A second test walks the ends of the months with limits taken from
 * std::chrono.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "common/read_date.h"

namespace kamiba {
namespace {

using namespace std::chrono;

// An empty date or time means that the function has to refuse the text. Each row with a date has a
// time too, which the test below relies on when it dereferences it.
struct DateCase {
    std::string text;
    std::optional<year_month_day> date;
    std::optional<TimeOfDay> time;  // what ReadTime gives
};

// The year takes four digits, month and day one or two, and spaces may stand around the text. A
// date without a time is at midnight. An impossible date spoils the time too: "1995/2/30 9:05"
// gives neither, while "9:05" alone gives a time.
const DateCase kCases[] = {
    {"1995/03/15", 1995y / 3 / 15, TimeOfDay{0, 0, 0}},
    {"1995/3/5", 1995y / 3 / 5, TimeOfDay{0, 0, 0}},
    {"1995/3/5 9:05", 1995y / 3 / 5, TimeOfDay{9, 5, 0}},
    {"1995/03/05 09:05:30", 1995y / 3 / 5, TimeOfDay{9, 5, 30}},
    {"2024/12/31 23:59:59", 2024y / 12 / 31, TimeOfDay{23, 59, 59}},
    {"1995/3/5  0:00", 1995y / 3 / 5, TimeOfDay{0, 0, 0}},
    {"  1995/3/5  ", 1995y / 3 / 5, TimeOfDay{0, 0, 0}},
    {"1995/3/5 9:5", 1995y / 3 / 5, TimeOfDay{9, 5, 0}},
    {"9999/12/31", 9999y / 12 / 31, TimeOfDay{0, 0, 0}},
    // Leap years by the Gregorian rule.
    {"1996/2/29", 1996y / 2 / 29, TimeOfDay{0, 0, 0}},
    {"2000/2/29", 2000y / 2 / 29, TimeOfDay{0, 0, 0}},
    {"1995/2/29", std::nullopt, std::nullopt},
    {"1900/2/29", std::nullopt, std::nullopt},
    // Days that do not exist are not dates: the text calendar finds the end of a month by this.
    {"1995/2/30", std::nullopt, std::nullopt},
    {"1995/4/31", std::nullopt, std::nullopt},
    {"1995/2/30 9:05", std::nullopt, std::nullopt},
    {"1995/13/1", std::nullopt, std::nullopt},
    {"1995/0/1", std::nullopt, std::nullopt},
    {"1995/1/0", std::nullopt, std::nullopt},
    {"1995/1/32", std::nullopt, std::nullopt},
    // Other forms.
    {"", std::nullopt, std::nullopt},
    {"abc", std::nullopt, std::nullopt},
    {"abc/1", std::nullopt, std::nullopt},
    {"1995/03", std::nullopt, std::nullopt},
    {"95/3/5", std::nullopt, std::nullopt},
    {"0000/1/1", std::nullopt, std::nullopt},
    {"19950/3/5", std::nullopt, std::nullopt},
    {"1995/003/5", std::nullopt, std::nullopt},
    {"1995-03-05", std::nullopt, std::nullopt},
    {"1995/3/5x", std::nullopt, std::nullopt},
    {"1995/3/5 (Sun)", std::nullopt, std::nullopt},
    {"1995/3/59:05", std::nullopt, std::nullopt},
    {"1995/3/5 24:00", std::nullopt, std::nullopt},
    {"1995/3/5 9:60", std::nullopt, std::nullopt},
    {"1995/3/5 9:05:60", std::nullopt, std::nullopt},
    {"1995/3/5 9:05:", std::nullopt, std::nullopt},
    {"1995/3/5 9", std::nullopt, std::nullopt},
    {"\xEF\xBC\x91\xEF\xBC\x99\xEF\xBC\x99\xEF\xBC\x95/3/5", std::nullopt,
     std::nullopt},  // full-width digits
    // A time alone is a time but no date.
    {"9:05", std::nullopt, TimeOfDay{9, 5, 0}},
    {" 23:59:59 ", std::nullopt, TimeOfDay{23, 59, 59}},
    {"24:00", std::nullopt, std::nullopt},
    {"9:05 1995/3/5", std::nullopt, std::nullopt},
};

TEST(CommonReadDate, ReadsDatesAndTimesOfTheWholeText) {
    for (const DateCase& c : kCases) {
        EXPECT_EQ(ReadDate(c.text), c.date) << c.text;
        EXPECT_EQ(ReadTime(c.text), c.time) << c.text;
        const std::optional<DateTime> dt = ReadDateTime(c.text);
        // Ends the test on a mismatch, because *c.date below may only be read when the row has a
        // date.
        ASSERT_EQ(dt.has_value(), c.date.has_value()) << c.text;
        if (dt) {
            EXPECT_EQ(dt->date, *c.date) << c.text;
            // The outer parentheses keep the commas inside the braces from splitting the macro's
            // arguments.
            EXPECT_EQ((TimeOfDay{dt->hour, dt->minute, dt->second}), *c.time) << c.text;
        }
    }
}

TEST(CommonReadDate, FindsTheLastDayOfEveryMonth) {
    // Day 29 to 31 of each month of a common and a leap year: exactly the days of the month read.
    for (int y : {1995, 1996}) {
        for (unsigned m = 1; m <= 12; ++m) {
            // The chrono calendar gives the last day on its own, so the expected limit does not
            // come from the reader under test: 28 for February 1995, 29 for February 1996.
            const auto last_day = static_cast<unsigned>((year{y} / month{m} / std::chrono::last).day());
            for (unsigned d = 28; d <= 31; ++d) {
                const std::string text =
                    std::to_string(y) + "/" + std::to_string(m) + "/" + std::to_string(d);
                EXPECT_EQ(ReadDate(text).has_value(), d <= last_day) << text;
            }
        }
    }
}

}  // namespace
}  // namespace kamiba
