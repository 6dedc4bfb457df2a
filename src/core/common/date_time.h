#pragma once

#include <chrono>

namespace kamiba {

// A local calendar date and time of day, as the clock gives it and the macros and calendars use it.
struct DateTime {
    std::chrono::year_month_day date{std::chrono::year{2000}, std::chrono::month{1}, std::chrono::day{1}};
    int hour = 0;
    int minute = 0;
    int second = 0;

    friend bool operator==(const DateTime&, const DateTime&) = default;
};

struct TimeOfDay {
    int hour = 0;
    int minute = 0;
    int second = 0;

    friend bool operator==(const TimeOfDay&, const TimeOfDay&) = default;
};

}  // namespace kamiba
