#include "store/option_string.h"

#include "common/text.h"

namespace kamiba {

namespace {

// Whether the first pos bytes are ASCII, so that character pos is the byte at pos - 1.
bool AsciiUpTo(std::string_view options, int pos) {
    const auto n = static_cast<std::size_t>(pos);
    if (pos < 1 || n > options.size()) return false;
    for (std::size_t i = 0; i < n; ++i) {
        if (static_cast<unsigned char>(options[i]) >= 0x80) return false;
    }
    return true;
}

}  // namespace

std::string OptionAt(std::string_view options, int pos) {
    if (pos < 1) return {};
    return CharAt(options, static_cast<std::size_t>(pos));
}

bool OptionIs(std::string_view options, int pos, std::string_view ch) {
    if (AsciiUpTo(options, pos)) return ch.size() == 1 && options[static_cast<std::size_t>(pos - 1)] == ch[0];
    return OptionAt(options, pos) == ch;
}

void SetOption(std::string& options, int pos, std::string_view ch) {
    // Only the first character of ch counts, and an empty ch changes nothing, so the string keeps its
    // length whatever the caller passes.
    if (pos < 1 || ch.empty()) return;
    if (AsciiUpTo(options, pos) && static_cast<unsigned char>(ch[0]) < 0x80) {
        options[static_cast<std::size_t>(pos - 1)] = ch[0];
        return;
    }
    std::string first = CharLeft(ch, 1);
    options = ReplaceCharAt(options, static_cast<std::size_t>(pos), first);
}

std::string NormalizeOptions(std::string_view options) {
    if (CharLength(options) == kOptionLength) return std::string(options);
    return std::string(kDefaultOptions);
}

}  // namespace kamiba
