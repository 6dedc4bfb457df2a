#pragma once

#include <chrono>
#include <optional>
#include <string_view>

#include "common/date_time.h"

namespace kamiba {

// The date in a text "yyyy/m/d" (a four-digit year, one- or two-digit month and day), optionally followed
// by spaces and "h:mm" or "hh:mm:ss"; spaces around the whole text are ignored. Nothing for any other
// text, or for a day that does not exist (February 30, April 31, February 29 of a common year).
std::optional<std::chrono::year_month_day> ReadDate(std::string_view text);

// The time of day in such a text, or in a text that is only "h:mm" / "hh:mm:ss" (hours 0-23); a date
// without a time is its midnight, 00:00:00. Nothing for a text that is neither.
std::optional<TimeOfDay> ReadTime(std::string_view text);

// The date and, when present, the time (00:00:00 otherwise) of such a text.
std::optional<DateTime> ReadDateTime(std::string_view text);

}  // namespace kamiba
