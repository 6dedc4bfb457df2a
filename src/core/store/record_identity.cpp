#include "store/record_identity.h"

#include <cstring>
#include <string>

#include "store/option_string.h"

namespace kamiba {

namespace {

constexpr std::uint64_t kPrime = 1099511628211ULL;

// Mixes one 64-bit word into the hash.
std::uint64_t Mix(std::uint64_t h, std::uint64_t word) {
    h = (h ^ word) * kPrime;
    return h ^ (h >> 29);
}

// A string field as the file holds it: a double quote is written as an apostrophe. Its length goes
// in too, so that moving a character from one field to the next changes the number.
std::uint64_t HashField(std::uint64_t h, std::string_view s) {
    if (s.find('"') != std::string_view::npos) {
        std::string written(s);
        for (char& c : written) {
            if (c == '"') c = '\'';
        }
        return Mix(HashBytes(written, h), written.size());
    }
    return Mix(HashBytes(s, h), s.size());
}

template <typename T>
std::uint64_t HashValue(std::uint64_t h, T value) {
    std::uint64_t word = 0;
    static_assert(sizeof(T) <= sizeof word);
    std::memcpy(&word, &value, sizeof(T));
    return Mix(h, word);
}

}  // namespace

std::uint64_t HashBytes(std::string_view bytes, std::uint64_t seed) {
    std::uint64_t h = seed;
    std::size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes.data() + i, 8);
        h = Mix(h, word);
    }
    std::uint64_t tail = 0;
    // An empty view may have no data at all.
    if (bytes.size() > i) std::memcpy(&tail, bytes.data() + i, bytes.size() - i);
    return Mix(h, tail ^ (static_cast<std::uint64_t>(bytes.size() - i) << 56));
}

std::uint64_t RecordHash(const MemoFields& memo) {
    const MemoLabel1& l1 = memo.label1;
    std::string options = l1.tag;
    SetOption(options, opt::kStrike, l1.font.strike ? "1" : "0");
    SetOption(options, opt::kUnderline, l1.font.under ? "1" : "0");
    const bool macro = MacroOn(memo);
    std::uint64_t h = HashField(kHashSeed, options);
    for (std::int32_t n : {memo.top, memo.left, memo.width, memo.height, l1.width, l1.height}) {
        h = HashValue(h, n);
    }
    h = HashField(h, OwnText(memo));
    h = HashField(h, l1.font.name);
    // Zero and negative zero are both written as 0.
    h = HashValue(h, l1.font.size == 0 ? 0.0 : l1.font.size);
    h = HashValue(h, static_cast<unsigned char>((l1.font.bold ? 1 : 0) | (l1.font.italic ? 2 : 0)));
    h = HashValue(h, macro ? memo.label2.backColor : memo.backColor);
    h = HashValue(h, macro ? memo.label2.foreColor : l1.foreColor);
    return HashField(h, memo.image1.tag);
}

}  // namespace kamiba
