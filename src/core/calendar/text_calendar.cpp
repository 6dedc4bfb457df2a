/*
 * Lays out a month as text by asking FormatValue for the weekday name of each day's date text;
 * WeekdayNumber turns that name into the column that sets the indent, the line breaks and the end
 * of the month.
 */
#include "calendar/text_calendar.h"

#include <array>
#include <cstdint>

#include "common/date_time.h"
#include "common/format_value.h"

namespace kamiba {

namespace {

constexpr std::array<std::string_view, 7> kWeekdays = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::string_view kLineBreak = "\r\n";
constexpr std::string_view kEmptyCell = "    ";

}  // namespace

int WeekdayNumber(std::string_view name) {
    for (std::size_t i = 0; i < kWeekdays.size(); ++i) {
        if (name == kWeekdays[i]) return static_cast<int>(i) + 1;
    }
    return 0;
}

std::string BuildTextCalendar(std::string_view yearMonth) {
    const std::string ym(yearMonth);
    const std::string firstDay = ym + "/1";
    const int w = WeekdayNumber(FormatValue(std::string_view(firstDay), "ddd"));

    std::string cal = FormatValue(std::string_view(firstDay), "        yyyy 年 mm 月");
    cal += kLineBreak;
    cal += kLineBreak;
    // The leading space makes every name a four-character cell, and DrawPictureCalendar starts its
    // cells at that space.
    cal += " Sun Mon Tue Wed Thu Fri Sat";
    cal += kLineBreak;
    // A month starting on Wednesday has w = 4 and gets three empty cells; w = 0 adds none.
    for (int k = 1; k < w; ++k) cal += kEmptyCell;

    // The end of the month is the first day that is not read as a date: its text comes back
    // unchanged instead of as a weekday name.
    for (int i = 1; i <= 31; ++i) {
        const std::string day = ym + "/" + std::to_string(i);
        const std::string d = FormatValue(std::string_view(day), "ddd");
        const int weekday = WeekdayNumber(d);
        if (weekday == 0) break;
        // Day 1 is left out because the header's line break already started its line.
        if (weekday == 1 && i != 1) cal += kLineBreak;
        cal += FormatValue(std::int64_t{i}, "  @@");
    }
    return cal;
}

std::string YearMonthText(std::chrono::year_month_day date, int offset) {
    // Without the day, January 31 plus one month is simply February.
    const std::chrono::year_month ym =
        std::chrono::year_month{date.year(), date.month()} + std::chrono::months{offset};
    DateTime first;
    first.date = ym / std::chrono::day{1};
    return FormatValue(first, "yyyy/mm");
}

}  // namespace kamiba
