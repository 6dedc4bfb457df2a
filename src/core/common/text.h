#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Every position and length the program speaks of counts characters (code points) of UTF-8 text,
// never bytes. Positions are 1-based, as the memo commands count them ("character 3").
namespace kamiba {

// The byte-order mark that begins UTF-8 files which say their encoding.
inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// Bytes of the character that starts at byte offset in s: 1 to 4, 1 for a byte that does not begin a
// well-formed UTF-8 sequence, 0 at or past the end.
std::size_t CharSize(std::string_view s, std::size_t offset);

// Number of code points in s; an invalid byte counts as one character.
std::size_t CharLength(std::string_view s);

// Up to count characters of s starting at character start (1-based, 0 counts as 1); "" when start is
// past the end.
std::string CharMid(std::string_view s, std::size_t start, std::size_t count = std::string_view::npos);

// The first count characters of s.
std::string CharLeft(std::string_view s, std::size_t count);

// The last count characters of s.
std::string CharRight(std::string_view s, std::size_t count);

// Character position (1-based) of the first needle at or after character start (0 counts as 1), 0 when
// none. An empty needle is found at start itself while start is at most one past the end.
std::size_t CharFind(std::string_view s, std::string_view needle, std::size_t start = 1);

// The single character at position pos (1-based), "" when pos is out of range.
std::string CharAt(std::string_view s, std::size_t pos);

// s with the character at pos (1-based) replaced by the first character of ch; unchanged when pos is out
// of range or ch is empty.
std::string ReplaceCharAt(std::string_view s, std::size_t pos, std::string_view ch);

// Byte offset of character pos (1-based) in s; s.size() when pos is past the end.
std::size_t ByteOffsetOfChar(std::string_view s, std::size_t pos);

// Every occurrence of from replaced by to, scanning left to right; s unchanged when from is empty.
std::string ReplaceAll(std::string_view s, std::string_view from, std::string_view to);

// s with the ASCII letters a to z in upper case; every other byte as it was.
std::string UpperAscii(std::string_view s);

}  // namespace kamiba
