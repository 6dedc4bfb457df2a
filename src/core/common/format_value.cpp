/*
 * Lays out a date and time, a whole number or a text by a pattern. A pattern with "@" is handled
 * ahead of the other kinds: it receives the value's ordinary text character by character, and its
 * other codes are plain text. Otherwise a number pattern is cut at ";" into sections that take the
 * digits, while a date pattern is read from left to right and its codes replaced. A text goes the
 * date way when it reads as a date. "@" and digit placeholders share one filling routine, and
 * nothing is kept between calls.
 */
#include "common/format_value.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <vector>

#include "common/era.h"
#include "common/read_date.h"
#include "common/text.h"

namespace kamiba {

namespace {

// FormatValue calls itself with this pattern to get the text for an "@" pattern, so it must hold
// no "@", or the calls would not end.
constexpr std::string_view kGeneralDatePattern = "yyyy/mm/dd hh:mm:ss";

// The three weekday tables share one index, 0 for Sunday to 6 for Saturday, as
// weekday::c_encoding() gives it.
constexpr std::array<std::string_view, 7> kWeekdayShort = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::array<std::string_view, 7> kWeekdayLong = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                          "Thursday", "Friday", "Saturday"};
constexpr std::array<std::string_view, 7> kWeekdayKanji = {"日", "月", "火", "水", "木", "金", "土"};

// The date codes, longest first so that "dddd" is not read as "ddd" and "d".
enum class Code {
    Year4,
    Year2,
    Month2,
    Month1,
    Weekday4,
    Weekday3,
    Day2,
    Day1,
    Hour2,
    Hour1,
    Minute2,
    Second2,
    Second1,
    EraName,
    EraYear2,
    EraYear1,
    Kanji4,
    Kanji3
};

struct CodeName {
    std::string_view text;
    Code code;
};

// The search takes the first entry that matches, so a code must stand before its own prefixes.
// "yyy" is read as "yy" and a plain "y": 2024 gives "24y".
constexpr CodeName kCodes[] = {
    {"yyyy", Code::Year4},    {"yy", Code::Year2},     {"mm", Code::Month2},   {"m", Code::Month1},
    {"dddd", Code::Weekday4}, {"ddd", Code::Weekday3}, {"dd", Code::Day2},     {"d", Code::Day1},
    {"hh", Code::Hour2},      {"h", Code::Hour1},      {"nn", Code::Minute2},  {"ss", Code::Second2},
    {"s", Code::Second1},     {"ggg", Code::EraName},  {"ee", Code::EraYear2}, {"e", Code::EraYear1},
    {"aaaa", Code::Kanji4},   {"aaa", Code::Kanji3},
};

// The width is a minimum that counts a minus sign too: 7 at width 2 gives "07", -5 at width 4
// gives "-005", and a longer value is written whole.
std::string Padded(long long value, int width) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%0*lld", width, value);
    return buf;
}

// Characters of value fill the placeholder positions of pattern from the right; characters beyond the
// number of placeholders all go to the first one, so nothing of the value is lost. A free placeholder
// writes free_text(its character).
template <typename IsPlaceholder, typename FreeText>
std::string FillPlaceholders(const std::vector<std::string_view>& value, std::string_view pattern,
                             IsPlaceholder is_placeholder, FreeText free_text) {
    std::size_t places = 0;
    for (char c : pattern) places += is_placeholder(c) ? std::size_t{1} : std::size_t{0};
    // Above 0 this counts surplus characters, below 0 the leading placeholders that stay free.
    // "12345" in "000" gives 2: the first placeholder takes "123", the next two "4" and "5". "5"
    // in "@-@@" gives -2, so the result is " - 5".
    const auto offset = static_cast<long long>(value.size()) - static_cast<long long>(places);
    std::string out;
    out.reserve(pattern.size() + value.size() * 3);
    long long i = 0;
    // Placeholders are ASCII, so walking bytes copies every other character, multi-byte ones too, whole.
    for (char c : pattern) {
        if (!is_placeholder(c)) {
            out.push_back(c);
            continue;
        }
        const long long k = i + offset;
        if (i == 0 && offset > 0) {
            for (long long j = 0; j <= offset; ++j) out.append(value[static_cast<std::size_t>(j)]);
        } else if (k >= 0) {
            out.append(value[static_cast<std::size_t>(k)]);
        } else {
            out.append(free_text(c));
        }
        ++i;
    }
    return out;
}

// The views point into s, which must outlive them. CharSize gives at least 1 before the end, so
// malformed bytes become entries of one byte and the loop ends.
std::vector<std::string_view> SplitChars(std::string_view s) {
    std::vector<std::string_view> chars;
    for (std::size_t off = 0; off < s.size();) {
        const std::size_t n = CharSize(s, off);
        chars.push_back(s.substr(off, n));
        off += n;
    }
    return chars;
}

std::string FillAtPattern(std::string_view value, std::string_view pattern) {
    return FillPlaceholders(
        SplitChars(value), pattern, [](char c) { return c == '@'; },
        [](char) { return std::string_view(" "); });
}

// The magnitude by one section of a number pattern: "0" writes a digit or a zero, "#" a digit or nothing,
// every other character, digits included, stands as written.
std::string FormatMagnitude(std::uint64_t magnitude, std::string_view section) {
    // Zero has no digits here, so the placeholders decide: "#" gives an empty text and "##0" gives
    // "0".
    const std::string digits = magnitude == 0 ? std::string() : std::to_string(magnitude);
    return FillPlaceholders(
        SplitChars(digits), section, [](char c) { return c == '0' || c == '#'; },
        [](char c) { return c == '0' ? std::string_view("0") : std::string_view(); });
}

// Gives at least one section, so the caller may read sections[0] unchecked. "0;;x" gives "0", an
// empty section and "x".
std::vector<std::string_view> SplitSections(std::string_view pattern) {
    std::vector<std::string_view> sections;
    std::size_t start = 0;
    for (std::size_t semi = pattern.find(';'); semi != std::string_view::npos;
         semi = pattern.find(';', start)) {
        sections.push_back(pattern.substr(start, semi - start));
        start = semi + 1;
    }
    sections.push_back(pattern.substr(start));
    return sections;
}

std::string FormatNumber(std::int64_t value, std::string_view pattern) {
    const std::vector<std::string_view> sections = SplitSections(pattern);
    // Tests the first section alone: ";0" writes -5 as "-5", although a negative section is there.
    if (sections[0].empty()) return std::to_string(value);
    // Negated as unsigned, because the lowest int64 value has no positive counterpart; it yields
    // 9223372036854775808 without overflow.
    const std::uint64_t magnitude =
        value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    if (value < 0) {
        if (sections.size() >= 2 && !sections[1].empty()) return FormatMagnitude(magnitude, sections[1]);
        // A missing or empty negative section falls back to the first: -7 by "000" becomes "-" and
        // "007".
        std::string out = "-";
        out += FormatMagnitude(magnitude, sections[0]);
        return out;
    }
    if (value == 0 && sections.size() >= 3 && !sections[2].empty()) return FormatMagnitude(0, sections[2]);
    return FormatMagnitude(magnitude, sections[0]);
}

bool IsNumberPattern(std::string_view pattern) {
    return pattern.find_first_of("0#") != std::string_view::npos;
}

bool IsAtPattern(std::string_view pattern) {
    return pattern.find('@') != std::string_view::npos;
}

}  // namespace

std::string FormatValue(const DateTime& value, std::string_view pattern) {
    if (pattern.empty()) pattern = kGeneralDatePattern;
    if (IsAtPattern(pattern)) return FillAtPattern(FormatValue(value, kGeneralDatePattern), pattern);

    const auto& date = value.date;
    const int y = static_cast<int>(date.year());
    const auto mon = static_cast<int>(static_cast<unsigned>(date.month()));
    const auto day = static_cast<int>(static_cast<unsigned>(date.day()));
    // A date that does not exist has no weekday; its weekday codes write nothing.
    const int wd =
        date.ok() ? static_cast<int>(std::chrono::weekday{std::chrono::sys_days{date}}.c_encoding()) : -1;

    std::string out;
    out.reserve(pattern.size() * 2);
    bool after_hour = false;  // "m" and "mm" mean the minute when the nearest code before them is an hour
    std::size_t pos = 0;
    while (pos < pattern.size()) {
        const CodeName* found = nullptr;
        for (const CodeName& c : kCodes) {
            if (pattern.substr(pos).starts_with(c.text)) {
                found = &c;
                break;
            }
        }
        if (!found) {
            // Copying byte by byte keeps multi-byte characters whole, as the codes are ASCII.
            // after_hour stays as it is, so the ":" in "hh:mm" does not turn the minute into a
            // month.
            out.push_back(pattern[pos++]);
            continue;
        }
        pos += found->text.size();
        switch (found->code) {
            case Code::Year4:
                out += Padded(y, 4);
                break;
            case Code::Year2:
                out += Padded((y < 0 ? -y : y) % 100, 2);
                break;
            case Code::Month2:
                out += Padded(after_hour ? value.minute : mon, 2);
                break;
            case Code::Month1:
                out += std::to_string(after_hour ? value.minute : mon);
                break;
            case Code::Weekday4:
                if (wd >= 0) out += kWeekdayLong[static_cast<std::size_t>(wd)];
                break;
            case Code::Weekday3:
                if (wd >= 0) out += kWeekdayShort[static_cast<std::size_t>(wd)];
                break;
            case Code::Day2:
                out += Padded(day, 2);
                break;
            case Code::Day1:
                out += std::to_string(day);
                break;
            case Code::Hour2:
                out += Padded(value.hour, 2);
                break;
            case Code::Hour1:
                out += std::to_string(value.hour);
                break;
            case Code::Minute2:
                out += Padded(value.minute, 2);
                break;
            case Code::Second2:
                out += Padded(value.second, 2);
                break;
            case Code::Second1:
                out += std::to_string(value.second);
                break;
            case Code::EraName:
                // The era changes on its first day, not at New Year: 2019-04-30 gives 平成 with year
                // 31, 2019-05-01 gives 令和 with year 1.
                out += JapaneseEra(date).name;
                break;
            case Code::EraYear2:
                out += Padded(JapaneseEra(date).year, 2);
                break;
            case Code::EraYear1:
                out += std::to_string(JapaneseEra(date).year);
                break;
            case Code::Kanji4:
                if (wd >= 0) out += std::string(kWeekdayKanji[static_cast<std::size_t>(wd)]) + "曜日";
                break;
            case Code::Kanji3:
                if (wd >= 0) out += kWeekdayKanji[static_cast<std::size_t>(wd)];
                break;
        }
        // A code other than an hour clears the flag: in "hh:mm:ss mm" the first "mm" is the minute
        // and the second, after "ss", the month.
        after_hour = found->code == Code::Hour2 || found->code == Code::Hour1;
    }
    return out;
}

std::string FormatValue(std::int64_t value, std::string_view pattern) {
    // Tested before the digit placeholders, so "0" beside "@" is plain text: 12 by "00@" gives
    // "0012".
    if (IsAtPattern(pattern)) return FillAtPattern(std::to_string(value), pattern);
    if (IsNumberPattern(pattern)) return FormatNumber(value, pattern);
    return std::to_string(value);
}

std::string FormatValue(std::string_view value, std::string_view pattern) {
    if (pattern.empty()) return std::string(value);
    if (IsAtPattern(pattern)) return FillAtPattern(value, pattern);
    // "2024/1/5" by "mm-dd" gives "01-05". Number patterns do not apply to text: "7" by "000"
    // reads as no date and comes back as "7", and so does a time alone such as "12:30".
    if (const auto dt = ReadDateTime(value)) return FormatValue(*dt, pattern);
    return std::string(value);
}

}  // namespace kamiba
