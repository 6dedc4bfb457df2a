// The macro expander on any text at any time: it must never crash, never read out of bounds, and keep
// what it promises: a text without "$(" comes back unchanged, every macro splits into 1 to 19 parts,
// an effect handler that ends the expansion gives no text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "macro/macro_language.h"

namespace {

using namespace kamiba;

void Check(bool ok) {
    if (!ok) std::abort();
}

// The clock from the first bytes: any year of four digits, days past the month's end included.
DateTime ClockFrom(const std::uint8_t* data, std::size_t size) {
    auto at = [&](std::size_t i) { return i < size ? data[i] : std::uint8_t{0}; };
    DateTime now;
    now.date =
        std::chrono::year_month_day{std::chrono::year{1 + (at(0) | at(1) << 8) % 9999},
                                    std::chrono::month{1u + at(2) % 12u}, std::chrono::day{1u + at(3) % 31u}};
    now.hour = at(4) % 24;
    now.minute = at(5) % 60;
    now.second = at(6) % 60;
    return now;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr std::size_t kClockBytes = 8;
    const DateTime now = ClockFrom(data, size);
    const std::string_view text =
        size > kClockBytes
            ? std::string_view(reinterpret_cast<const char*>(data) + kClockBytes, size - kClockBytes)
            : std::string_view();
    const std::uint8_t stopAt = size > 7 ? data[7] : 0;

    int effects = 0;
    bool stopped = false;
    const auto shown = ExpandMacros(text, now, [&](MacroEffect) {
        stopped = ++effects == stopAt;
        return !stopped;
    });
    Check(shown.has_value() != stopped);
    if (text.find("$(") == std::string_view::npos) Check(shown == text);

    // Every macro of the text on its own.
    for (std::size_t open = text.find("$("); open != std::string_view::npos;
         open = text.find("$(", open + 1)) {
        const std::size_t close = text.find(")$", open + 2);
        if (close == std::string_view::npos) break;
        const std::string_view macro = text.substr(open, close + 2 - open);
        MacroParts parts;
        const int n = SplitMacroParts(macro, parts);
        Check(n >= 1 && n <= kMaxMacroParts);
        Check(parts[0].empty() && parts[static_cast<std::size_t>(n) + 1].empty());
        EvaluateMacro(macro, now);
    }
    return 0;
}
