#pragma once

#include <chrono>
#include <string>
#include <string_view>

// The month calendar as text: a title, an empty line, a weekday header and the days in seven cells
// of four characters, weeks starting on Sunday, lines separated by CR LF and no line break at the end.
// The picture calendar and the today mark find cells by character position in this text.
namespace kamiba {

// 1 for "Sun", 2 for "Mon" … 7 for "Sat", 0 for any other text.
int WeekdayNumber(std::string_view name);

// The calendar of a month written "yyyy/mm" (used as it stands: a text that is no month gives a
// calendar whose title is the text with "/1" after it, the header and no days).
std::string BuildTextCalendar(std::string_view yearMonth);

// The month offset months away from the month of date, written "yyyy/mm" (month 13 is January of the
// next year, month 0 December of the year before).
std::string YearMonthText(std::chrono::year_month_day date, int offset);

}  // namespace kamiba
