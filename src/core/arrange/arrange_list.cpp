// The sorted list of an arrangement: one key text per memo that takes part, kept in the order a
// sorted list box keeps its items.
#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>

#include "arrange/arrange.h"
#include "common/cp932.h"
#include "common/format_value.h"
#include "common/text.h"
#include "model/memo_set.h"
#include "store/option_string.h"

namespace kamiba {

namespace {

constexpr std::size_t kTextKeyLength = 20;
constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kBeyondCp932 = 0x10000;

// The code point of the character of `size` bytes at s[offset] (a well-formed sequence, as CharSize
// measured it); U+FFFD for a byte that begins none.
char32_t DecodeAt(std::string_view s, std::size_t offset, std::size_t size) {
    const auto b0 = static_cast<unsigned char>(s[offset]);
    if (size == 1) return b0 < 0x80 ? char32_t{b0} : kReplacement;
    char32_t cp = b0 & (0xFFu >> (size + 1));
    for (std::size_t k = 1; k < size; ++k)
        cp = (cp << 6) | (static_cast<unsigned char>(s[offset + k]) & 0x3Fu);
    return cp;
}

// Upper-case letters to lower case, for the alphabets a memo text is likely to hold.
char32_t FoldCase(char32_t c) {
    if (c >= U'A' && c <= U'Z') return c + 0x20;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;     // Latin-1 letters
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 0x20;  // Greek
    if (c >= 0x410 && c <= 0x42F) return c + 0x20;                // Cyrillic
    if (c >= 0x400 && c <= 0x40F) return c + 0x50;                // Cyrillic Ё and the others
    if (c >= 0xFF21 && c <= 0xFF3A) return c + 0x20;              // full-width Latin
    return c;
}

// UTF-8 of one code point.
std::string EncodeUtf8(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

// Turns texts into what the list order compares, asking the code page converter once per
// character, since the keys of one list repeat their characters.
class OrderKeyMaker {
public:
    std::u32string Key(std::string_view text) {
        std::u32string key;
        key.reserve(text.size());
        for (std::size_t off = 0; off < text.size();) {
            const std::size_t size = CharSize(text, off);
            key += Value(FoldCase(DecodeAt(text, off, size)));
            off += size;
        }
        return key;
    }

private:
    // The place of one folded character in the order.
    char32_t Value(char32_t c) {
        if (c < 0x80) return c;
        if (auto it = known_.find(c); it != known_.end()) return it->second;
        char32_t value = kBeyondCp932 + c;
        const Cp932Encoding enc = EncodeCp932(EncodeUtf8(c));
        if (enc.complete && enc.bytes.size() == 1) {
            value = static_cast<unsigned char>(enc.bytes[0]);
        } else if (enc.complete && enc.bytes.size() == 2) {
            value = (char32_t{static_cast<unsigned char>(enc.bytes[0])} << 8) |
                    static_cast<unsigned char>(enc.bytes[1]);
        }
        known_.emplace(c, value);
        return value;
    }

    std::unordered_map<char32_t, char32_t> known_;
};

// "2" and at least five digits for 0 and above, "1" and the magnitude for negatives.
std::string PositionField(std::int64_t value) {
    return FormatValue(value, "200000;100000");
}

}  // namespace

std::size_t SlotFieldWidth(int lastIndex) {
    return std::max<std::size_t>(3, std::to_string(std::max(lastIndex, 0)).size());
}

std::u32string ListOrderKey(std::string_view text) {
    return OrderKeyMaker().Key(text);
}

bool ListOrderLess(std::string_view a, std::string_view b) {
    return ListOrderKey(a) < ListOrderKey(b);
}

ArrangeList BuildArrangeList(const Program& p, std::string_view side, std::string_view order) {
    ArrangeList list;
    list.slotWidth = SlotFieldWidth(p.LastMemoIndex);
    const std::string slotPattern(list.slotWidth, '0');
    // Positions count from the edges of the whole primary screen, wherever panels are: a memo under a
    // panel keeps its place in the order.
    const TwipRect screen = p.platform.PrimaryScreenRect();

    OrderKeyMaker sortKeys;
    std::vector<std::pair<std::u32string, std::string>> keyed;
    ForEachMemoInUse(p, [&](int slot, const Memo& m) {
        if (!OptionIs(m.label1.tag, opt::kExcluded, "0")) return;
        std::string key;
        if (order == kOrderText) {
            key = CharLeft(m.label1.caption, kTextKeyLength);
        } else if (order == kOrderColour) {
            key = std::to_string(m.backColor);
        } else if (order == kOrderWidth) {
            key = std::to_string(m.width);
        } else {
            const std::int64_t across = side == kSideRight ? std::int64_t{screen.left} + screen.width -
                                                                 (std::int64_t{m.left} + m.width)
                                                           : std::int64_t{m.left} - screen.left;
            key = PositionField(across) + PositionField(std::int64_t{m.top} - screen.top);
        }
        key += FormatValue(std::int64_t{slot}, slotPattern);
        keyed.emplace_back(sortKeys.Key(key), std::move(key));
    });
    // Keys differ at least in their slot fields, so the order is total and the sort need not be stable.
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    list.items.reserve(keyed.size());
    for (auto& [orderKey, text] : keyed) list.items.push_back(std::move(text));
    return list;
}

}  // namespace kamiba
