#pragma once

#include <chrono>
#include <optional>
#include <string_view>

#include "common/date_time.h"

namespace kamiba {

// The date in a text "yyyy/m/d" (one- or two-digit month and day), optionally followed by a space and
// "h:mm" or "hh:mm:ss"; nothing for a text that holds no valid date (February 30 is not a date).
std::optional<std::chrono::year_month_day> ReadDate(std::string_view text);

// The time of day in such a text, or in a text that is only "h:mm" / "hh:mm:ss"; nothing when none.
std::optional<TimeOfDay> ReadTime(std::string_view text);

// The date and, when present, the time (00:00:00 otherwise) of such a text.
std::optional<DateTime> ReadDateTime(std::string_view text);

}  // namespace kamiba
