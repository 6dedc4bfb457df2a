#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/date_time.h"

namespace kamiba {

// A date and time written by a pattern. Codes: yyyy (four-digit year), yy (two-digit year), mm (two-digit
// month, or the minute when the nearest code before it is hh or h), m (the same without a leading zero),
// dd, d (day), ddd (Sun … Sat), dddd (Sunday … Saturday), hh, h (hour 0-23), nn (two-digit minute),
// ss, s (seconds), ggg (era name), ee (two-digit era year), e (era year), aaa (日 … 土), aaaa (日曜日 …).
// Codes are matched longest first and in lower case only; every other character is copied. An empty
// pattern writes "yyyy/mm/dd hh:mm:ss"; a pattern with "@" is filled with that text.
std::string FormatValue(const DateTime& value, std::string_view pattern);

// A whole number written by a number pattern: "0" places a digit or a zero, "#" a digit or nothing, the
// digits fill from the right and extra ones go in front of the first placeholder; other characters,
// digits included, are copied ("000": 7 -> "007"; "200000": 5 -> "200005", 123456 -> "2123456"). With
// sections "positive;negative" the negative one writes the magnitude ("200000;100000": -300 ->
// "100300"); a third section serves 0; with no negative section a negative value gets "-" in front.
// An "@" pattern is filled with the decimal text; an empty pattern, or one without placeholders, gives
// the plain decimal text.
std::string FormatValue(std::int64_t value, std::string_view pattern);

// A text: filled into an "@" pattern from the right (free "@" become spaces, "  @@": "5" -> "   5");
// otherwise formatted as a date and time when ReadDateTime reads the whole text as one; otherwise, and
// for an empty pattern, returned unchanged.
std::string FormatValue(std::string_view value, std::string_view pattern);

}  // namespace kamiba
