#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/date_time.h"

// The macro language of memo texts. A macro runs from "$(" to the first ")$" that begins at least two
// characters after it («$()$» is the shortest); between them stand a keyword and its arguments,
// separated by "," and taken exactly as written (no trimming, no escapes). Every value depends only on
// the macro and the clock; what a keyword does to its memo comes back as an effect for the caller.
//
// The delimiters are ASCII, and in UTF-8 an ASCII byte is always a whole character, so the scanner
// searches bytes: a byte position found is a character position found.
namespace kamiba {

// Entries of the parts table: index 0 stays empty, part k goes to index k, an empty terminator follows
// the last part.
inline constexpr std::size_t kMacroPartsTableSize = 21;
// The parts kept of one macro (the keyword and 18 arguments). A macro of 20 or more parts keeps its
// first 19; the rest is dropped, which changes no value, since no keyword reads past its first argument.
inline constexpr int kMaxMacroParts = static_cast<int>(kMacroPartsTableSize) - 2;

using MacroParts = std::array<std::string, kMacroPartsTableSize>;

// Shown in place of a macro whose date, time or number cannot be read.
inline constexpr std::string_view kMacroFormatError = "書式エラー";

// What a macro does to its memo besides giving its value.
enum class MacroEffect {
    None,
    InvertColours,  // 点滅 at every evaluation, 通知色 once its time is past
    Beep,           // 通知音 once its time is past
    Remove,         // 期限 once its time is past: the memo is peeled off
};

struct MacroValue {
    std::string text;
    MacroEffect effect = MacroEffect::None;

    friend bool operator==(const MacroValue&, const MacroValue&) = default;
};

// Fills parts from one whole macro, delimiters included, and returns the number of parts (1 to 19).
int SplitMacroParts(std::string_view macro, MacroParts& parts);

// The value and effect of one whole macro at the time now. The keywords 日時, 期限, 年齢, 点滅, 何日,
// 通知音, 通知色 are compared in that order, exactly; any other keyword gives the macro text itself. A
// date or time that cannot be read gives 書式エラー and no effect.
MacroValue EvaluateMacro(std::string_view macro, const DateTime& now);

// Called for every effect, left to right, while the text is expanded; false ends the expansion (the
// memo is gone).
using MacroEffectHandler = std::function<bool(MacroEffect)>;

// The text with every macro replaced by its value, scanning left to right; an inserted value is never
// scanned again, and a "$(" without a later ")$" leaves the rest of the text as written. Nothing when
// onEffect ended the expansion. Without a handler the effects are ignored.
std::optional<std::string> ExpandMacros(std::string_view text, const DateTime& now,
                                        const MacroEffectHandler& onEffect = {});

// The deadline text of 期限, 通知音 and 通知色: "yyyy/mm/dd hh:mm" of the date and time in arg, or nothing
// when arg holds no date.
std::optional<std::string> MacroDeadline(std::string_view arg);

// Whether the deadline text is past at now: the two texts "yyyy/mm/dd hh:mm:ss" compared, so the
// deadline first is past one second after its minute.
bool MacroDeadlinePast(std::string_view deadline, const DateTime& now);

}  // namespace kamiba
