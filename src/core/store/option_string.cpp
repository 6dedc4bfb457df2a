#include "store/option_string.h"

#include "common/text.h"

namespace kamiba {

std::string OptionAt(std::string_view options, int pos) {
    if (pos < 1) return {};
    return CharAt(options, static_cast<std::size_t>(pos));
}

bool OptionIs(std::string_view options, int pos, std::string_view ch) {
    return OptionAt(options, pos) == ch;
}

void SetOption(std::string& options, int pos, std::string_view ch) {
    // Only the first character of ch counts, and an empty ch changes nothing, so the string keeps its
    // length whatever the caller passes.
    if (pos < 1 || ch.empty()) return;
    std::string first = CharLeft(ch, 1);
    options = ReplaceCharAt(options, static_cast<std::size_t>(pos), first);
}

std::string NormalizeOptions(std::string_view options) {
    if (CharLength(options) == kOptionLength) return std::string(options);
    return std::string(kDefaultOptions);
}

}  // namespace kamiba
