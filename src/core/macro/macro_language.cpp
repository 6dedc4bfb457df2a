/*
 * Expands memo text in one left-to-right pass. ExpandMacros cuts out each delimited macro,
 * EvaluateMacro splits it into parts and picks a branch by the keyword in parts[1], and the value
 * replaces the macro in the output. An argument that cannot be read gives the error text for that
 * macro alone, and the expansion goes on. Effects are not carried out here: they travel back with
 * the value and are passed to the handler, which can stop the pass.
 */
#include "macro/macro_language.h"

#include <chrono>
#include <cstdint>

#include "common/format_value.h"
#include "common/read_date.h"

namespace kamiba {

namespace {

constexpr std::string_view kOpen = "$(";
constexpr std::string_view kClose = ")$";
constexpr std::string_view kTimestampPattern = "yyyy/mm/dd hh:mm:ss";

enum class Keyword { DateTime, Deadline, Age, Blink, Days, Sound, Colour };

struct KeywordName {
    std::string_view text;
    Keyword keyword;
};

// In the order they are compared.
constexpr KeywordName kKeywords[] = {
    {"日時", Keyword::DateTime}, {"期限", Keyword::Deadline}, {"年齢", Keyword::Age},
    {"点滅", Keyword::Blink},    {"何日", Keyword::Days},     {"通知音", Keyword::Sound},
    {"通知色", Keyword::Colour},
};

MacroValue Failed() {
    return {std::string(kMacroFormatError), MacroEffect::None};
}

MacroValue Age(std::string_view arg, const DateTime& now) {
    const auto born = ReadDate(arg);
    if (!born) return Failed();
    const int years = static_cast<int>(now.date.year()) - static_cast<int>(born->year());
    // Month and day decide whether this year's birthday has come: born 2000/05/10, the age on
    // 2024/05/09 is 24 - 1 = 23, and 24 from the next day. Someone born on 02/29 turns a year
    // older on 03/01 in a common year.
    const bool birthdayReached = std::chrono::month_day{now.date.month(), now.date.day()} >=
                                 std::chrono::month_day{born->month(), born->day()};
    return {std::to_string(birthdayReached ? years : years - 1), MacroEffect::None};
}

MacroValue Days(std::string_view arg, const DateTime& now) {
    const auto target = ReadDate(arg);
    if (!target) return Failed();
    // Both dates become day counts, so month lengths and leap days are taken into account:
    // 2024/02/28 to 2024/03/01 gives 2. Today gives 0 and a past date a negative number.
    const std::int64_t days = (std::chrono::sys_days{*target} - std::chrono::sys_days{now.date}).count();
    return {std::to_string(days), MacroEffect::None};
}

// 期限, 通知音 and 通知色: a bracketed deadline, and the effect once it is past.
MacroValue Timed(std::string_view prefix, std::string_view arg, const DateTime& now, MacroEffect effect) {
    const auto deadline = MacroDeadline(arg);
    if (!deadline) return Failed();
    std::string text(prefix);
    text += '[';
    text += *deadline;
    text += ']';
    return {std::move(text), MacroDeadlinePast(*deadline, now) ? effect : MacroEffect::None};
}

}  // namespace

int SplitMacroParts(std::string_view macro, MacroParts& parts) {
    for (std::string& entry : parts) entry.clear();
    int n = 1;
    std::size_t q = kOpen.size();
    for (;;) {
        // For $(年齢,2000/05/10)$ the one comma puts 年齢 in parts[1] and moves q past it; the text up
        // to the closing delimiter then becomes parts[2], and the result is 2.
        const std::size_t comma = macro.find(',', q);
        if (comma == std::string_view::npos) break;
        parts[static_cast<std::size_t>(n)] = std::string(macro.substr(q, comma - q));
        q = comma + 1;
        ++n;
        // The table is full: later parts are dropped (no keyword reads them) and the last kept entry
        // ends at its comma.
        if (n > kMaxMacroParts) return kMaxMacroParts;
    }
    const std::size_t end = macro.find(kClose, q);
    if (end != std::string_view::npos) {
        parts[static_cast<std::size_t>(n)] = std::string(macro.substr(q, end - q));
        ++n;
    }
    // The loop leaves n at 19 at most and the closing part adds one, so this index is at most 20,
    // the last in the table.
    parts[static_cast<std::size_t>(n)].clear();
    return n - 1;
}

std::optional<std::string> MacroDeadline(std::string_view arg) {
    const auto date = ReadDate(arg);
    const auto time = ReadTime(arg);
    if (!date || !time) return std::nullopt;
    // Seconds read from arg are dropped, so the deadline shown is also the one compared.
    return FormatValue(DateTime{*date, 0, 0, 0}, "yyyy/mm/dd") + " " +
           FormatValue(DateTime{*date, time->hour, time->minute, time->second}, "hh:mm");
}

bool MacroDeadlinePast(std::string_view deadline, const DateTime& now) {
    const auto due = ReadDateTime(deadline);
    if (!due) return false;
    // Text order matches time order only while the pattern runs from year down to second with
    // fixed-width fields. At 10:00:00 a 10:00 deadline compares equal, so it is not yet past.
    return FormatValue(now, kTimestampPattern) > FormatValue(*due, kTimestampPattern);
}

MacroValue EvaluateMacro(std::string_view macro, const DateTime& now) {
    MacroParts parts;
    SplitMacroParts(macro, parts);
    const std::string& keyword = parts[1];
    // A macro of one part reads the terminator, the empty text, as its argument.
    const std::string& arg = parts[2];
    for (const KeywordName& k : kKeywords) {
        if (keyword != k.text) continue;
        switch (k.keyword) {
            case Keyword::DateTime:
                return {FormatValue(now, arg), MacroEffect::None};
            case Keyword::Deadline:
                return Timed("表示期限", arg, now, MacroEffect::Remove);
            case Keyword::Age:
                return Age(arg, now);
            case Keyword::Blink:
                return {std::string(), MacroEffect::InvertColours};
            case Keyword::Days:
                return Days(arg, now);
            case Keyword::Sound:
                return Timed("通知音", arg, now, MacroEffect::Beep);
            case Keyword::Colour:
                return Timed("通知色", arg, now, MacroEffect::InvertColours);
        }
    }
    return {std::string(macro), MacroEffect::None};
}

std::optional<std::string> ExpandMacros(std::string_view text, const DateTime& now,
                                        const MacroEffectHandler& onEffect) {
    std::string out;
    out.reserve(text.size());
    std::size_t p = 0;
    for (;;) {
        const std::size_t open = text.find(kOpen, p);
        if (open == std::string_view::npos) break;
        // Macros do not nest: a second "$(" before the closing delimiter is just part of the first
        // macro's text.
        const std::size_t close = text.find(kClose, open + kOpen.size());
        if (close == std::string_view::npos) break;
        const std::size_t after = close + kClose.size();
        MacroValue value = EvaluateMacro(text.substr(open, after - open), now);
        out.append(text.substr(p, open - p));
        out += value.text;
        // On false the text built so far is dropped and the later macros are not evaluated.
        if (value.effect != MacroEffect::None && onEffect && !onEffect(value.effect)) return std::nullopt;
        // The value went into the output, not back into the text: it is never scanned again.
        p = after;
    }
    out.append(text.substr(p));
    return out;
}

}  // namespace kamiba
