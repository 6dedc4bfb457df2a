#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/date_time.h"

namespace kamiba {

// A date and time written by a pattern: yyyy, mm (the minute when the nearest code before it is hh),
// dd, d, hh, ss, ddd (Sun … Sat), ggg (era name), ee (two-digit era year), aaa (日 … 土); every other
// character is copied.
std::string FormatValue(const DateTime& value, std::string_view pattern);

// A whole number written by a "0" pattern (at least as many digits as zeros) or a two-section
// pattern "positive;negative" (the negative section writes the magnitude, other digits copied),
// or by an "@" pattern.
std::string FormatValue(std::int64_t value, std::string_view pattern);

// A text: formatted as a date when ReadDate reads one in it; filled into an "@" pattern from the
// right; otherwise returned unchanged.
std::string FormatValue(std::string_view value, std::string_view pattern);

}  // namespace kamiba
