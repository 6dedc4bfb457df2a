#pragma once

#include <string>
#include <string_view>

// A memo keeps its switches and modes in a 10-character option string, one setting per position
// (1 lock, 2 calendar/clock mode, 3 macro execution, 4 alignment, 5 strikethrough, 6 underline,
// 7 always on top, 8 flat look, 9 excluded from arrangement, 10 unused). Comparisons are exact.
namespace kamiba {

inline constexpr std::string_view kDefaultOptions = "0000000000";
inline constexpr std::size_t kOptionLength = 10;

namespace opt {
inline constexpr int kLock = 1;
inline constexpr int kCalendarMode = 2;
inline constexpr int kMacro = 3;
inline constexpr int kAlignment = 4;
inline constexpr int kStrike = 5;
inline constexpr int kUnderline = 6;
inline constexpr int kTopmost = 7;
inline constexpr int kFlat = 8;
inline constexpr int kExcluded = 9;
}  // namespace opt

// The character at position pos (1 to 10), "" when out of range.
std::string OptionAt(std::string_view options, int pos);

// Whether the character at pos is exactly ch.
bool OptionIs(std::string_view options, int pos, std::string_view ch);

// Replaces the character at pos by ch (one character); the length never changes.
void SetOption(std::string& options, int pos, std::string_view ch);

// The string itself when it is exactly 10 characters long, else the default.
std::string NormalizeOptions(std::string_view options);

}  // namespace kamiba
