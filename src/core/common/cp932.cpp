#include "common/cp932.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "common/iconv_converter.h"
#include "common/text.h"

namespace kamiba {

namespace {

constexpr std::uint16_t kLead = 0xFFFF;         // in the single-byte table: the byte starts a pair
constexpr std::uint32_t kLonePrivate = 0xF700;  // a lead byte without a valid second byte: U+F700 + byte

// The single bytes the code page leaves undefined, as Windows reads them.
constexpr std::array<std::pair<unsigned char, std::uint16_t>, 5> kWindowsSingles = {{
    {0x80, 0x0080},
    {0xA0, 0xF8F0},
    {0xFD, 0xF8F1},
    {0xFE, 0xF8F2},
    {0xFF, 0xF8F3},
}};

// Characters typed on Linux that the code page has only as a look-alike, and the code written for them.
constexpr std::array<std::pair<std::uint16_t, std::uint16_t>, 7> kLookAlikes = {{
    {0x301C, 0x8160},  // 〜 wave dash, read back as ～
    {0x2212, 0x817C},  // − minus sign, read back as －
    {0x2014, 0x815C},  // — em dash, read back as ―
    {0x2016, 0x8161},  // ‖ double vertical line, read back as ∥
    {0x00A2, 0x8191},  // ¢, read back as ￠
    {0x00A3, 0x8192},  // £, read back as ￡
    {0x00AC, 0x81CA},  // ¬, read back as ￢
}};

struct Tables {
    std::array<std::uint16_t, 256> single{};  // code point of a byte, or kLead
    std::vector<std::uint16_t> pair;          // [(lead - 0x80) * 256 + trail]: code point, 0 = invalid
    std::vector<std::uint16_t> encode;        // [code point]: 0 none, below 0x100 one byte, else a pair
    // The other codes of characters that have several (the NEC and IBM duplicates), by code point.
    std::vector<std::pair<std::uint16_t, std::uint16_t>> alternates;

    std::uint16_t Pair(unsigned char lead, unsigned char trail) const {
        return pair[static_cast<std::size_t>(lead - 0x80) * 256 + trail];
    }
};

// The one code point of a UTF-8 sequence, 0 when it holds none or more than one.
std::uint32_t SingleCodePoint(const char* s, std::size_t n) {
    if (n == 0) return 0;
    const std::size_t size = CharSize(std::string_view(s, n), 0);
    if (size != n) return 0;
    const auto b0 = static_cast<unsigned char>(s[0]);
    if (n == 1) return b0;
    std::uint32_t cp = b0 & (0x7Fu >> n);
    for (std::size_t i = 1; i < n; ++i) cp = (cp << 6) | (static_cast<unsigned char>(s[i]) & 0x3Fu);
    return cp;
}

void SetEncoding(Tables& t, IconvConverter& enc, std::uint32_t cp, std::uint16_t code) {
    std::uint16_t& slot = t.encode[cp];
    if (slot == 0) {
        slot = code;
        return;
    }
    // Two codes read as this character (the NEC and IBM duplicates): the one iconv writes wins.
    char utf8[4];
    std::size_t n = 0;
    if (cp < 0x800) {
        utf8[n++] = static_cast<char>(0xC0 | (cp >> 6));
    } else {
        utf8[n++] = static_cast<char>(0xE0 | (cp >> 12));
        utf8[n++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    }
    utf8[n++] = static_cast<char>(0x80 | (cp & 0x3F));
    const std::string bytes = enc.ok() ? enc.ConvertShort(std::string_view(utf8, n)) : std::string();
    std::uint16_t chosen = 0;
    if (bytes.size() == 1) chosen = static_cast<unsigned char>(bytes[0]);
    if (bytes.size() == 2) {
        chosen = static_cast<std::uint16_t>((static_cast<unsigned char>(bytes[0]) << 8) |
                                            static_cast<unsigned char>(bytes[1]));
    }
    if (chosen == code) slot = code;
}

Tables BuildTables() {
    Tables t;
    t.pair.assign(128 * 256, 0);
    t.encode.assign(0x10000, 0);
    IconvConverter dec("UTF-8", "CP932");
    IconvConverter enc("CP932", "UTF-8");

    for (unsigned b = 0; b < 0x80; ++b) t.single[b] = static_cast<std::uint16_t>(b);
    for (unsigned b = 0x80; b < 0x100; ++b) {
        const char byte = static_cast<char>(b);
        const std::string out = dec.ok() ? dec.ConvertShort(std::string_view(&byte, 1)) : std::string();
        const std::uint32_t cp = SingleCodePoint(out.data(), out.size());
        t.single[b] = cp != 0 && cp < 0x10000 ? static_cast<std::uint16_t>(cp) : kLead;
    }
    if (dec.ok()) {
        for (const auto& [byte, cp] : kWindowsSingles) t.single[byte] = cp;
    }
    for (unsigned b = 0x80; b < 0x100; ++b) {
        if (t.single[b] != kLead) SetEncoding(t, enc, t.single[b], static_cast<std::uint16_t>(b));
    }

    if (dec.ok()) {
        // Some 15,000 pairs: CP932 has no shift states, so they are read without a reset each.
        char out[IconvConverter::kShortResult];
        for (unsigned lead = 0x80; lead < 0x100; ++lead) {
            if (t.single[lead] != kLead) continue;
            for (unsigned trail = 0; trail < 0x100; ++trail) {
                const char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
                const std::size_t n = dec.ConvertShortStateless(std::string_view(in, 2), out);
                const std::uint32_t cp = n == 0 ? 0 : SingleCodePoint(out, n);
                if (cp < 0x80 || cp >= 0x10000) continue;
                t.pair[(lead - 0x80) * 256 + trail] = static_cast<std::uint16_t>(cp);
            }
        }
        for (unsigned lead = 0x80; lead < 0x100; ++lead) {
            for (unsigned trail = 0; trail < 0x100; ++trail) {
                const std::uint16_t cp = t.pair[(lead - 0x80) * 256 + trail];
                if (cp != 0) SetEncoding(t, enc, cp, static_cast<std::uint16_t>((lead << 8) | trail));
            }
        }
        for (unsigned lead = 0x80; lead < 0x100; ++lead) {
            for (unsigned trail = 0; trail < 0x100; ++trail) {
                const std::uint16_t cp = t.pair[(lead - 0x80) * 256 + trail];
                const auto code = static_cast<std::uint16_t>((lead << 8) | trail);
                if (cp != 0 && t.encode[cp] != code) t.alternates.emplace_back(cp, code);
            }
        }
        std::sort(t.alternates.begin(), t.alternates.end());
        for (const auto& [cp, code] : kLookAlikes) {
            if (t.encode[cp] == 0 &&
                t.Pair(static_cast<unsigned char>(code >> 8), static_cast<unsigned char>(code & 0xFF)) != 0) {
                t.encode[cp] = code;
            }
        }
    }
    for (unsigned b = 0x80; b < 0x100; ++b) {
        if (t.single[b] == kLead && t.encode[kLonePrivate + b] == 0) {
            t.encode[kLonePrivate + b] = static_cast<std::uint16_t>(b);
        }
    }
    return t;
}

const Tables& Table() {
    static const Tables tables = BuildTables();
    return tables;
}

// The code to write for cp right after the lone lead byte lead (-1 for none): a code whose first byte
// would pair with that lead would read back as another character, so another form of the character
// is taken, or none (0) when it has no other.
std::uint16_t CodeAfter(const Tables& t, std::uint32_t cp, std::uint16_t code, int lead) {
    auto pairs = [&](std::uint16_t c) {
        const auto first = static_cast<unsigned char>(c >= 0x100 ? c >> 8 : c);
        return t.Pair(static_cast<unsigned char>(lead), first) != 0;
    };
    if (lead < 0 || !pairs(code)) return code;
    auto it = std::lower_bound(t.alternates.begin(), t.alternates.end(),
                               std::make_pair(static_cast<std::uint16_t>(cp), std::uint16_t{0}));
    for (; it != t.alternates.end() && it->first == cp; ++it) {
        if (!pairs(it->second)) return it->second;
    }
    return 0;
}

// The lead byte that cp stands for when it is a lone lead byte kept as a private-use character, else -1.
int LoneLeadOf(const Tables& t, std::uint32_t cp) {
    if (cp < kLonePrivate + 0x80 || cp > kLonePrivate + 0xFF) return -1;
    const auto b = static_cast<unsigned char>(cp - kLonePrivate);
    return t.single[b] == kLead ? b : -1;
}

// The code point of the well-formed UTF-8 sequence at s[i], its length in size; false when the bytes
// there are no well-formed sequence.
bool NextCodePoint(std::string_view s, std::size_t i, std::uint32_t& cp, std::size_t& size) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        cp = b0;
        size = 1;
        return true;
    }
    size = CharSize(s, i);
    if (size < 2) return false;
    cp = b0 & (0x7Fu >> size);
    for (std::size_t k = 1; k < size; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3Fu);
    return true;
}

// The CP932 bytes of one code point; false when it has none. lead is the lone lead byte written just
// before (-1 for none); it becomes the one this code point stands for.
bool AppendCode(const Tables& t, std::uint32_t cp, std::string& out, int& lead) {
    if (cp >= 0x10000) return false;
    std::uint16_t code = cp < 0x80 ? static_cast<std::uint16_t>(cp) : t.encode[cp];
    if (code == 0 && cp != 0) return false;
    code = CodeAfter(t, cp, code, lead);
    if (code == 0 && cp != 0) return false;
    if (code >= 0x100) out += static_cast<char>(code >> 8);
    out += static_cast<char>(code & 0xFF);
    lead = LoneLeadOf(t, cp);
    return true;
}

}  // namespace

Cp932Decoding DecodeCp932Checked(std::string_view bytes) {
    const Tables& t = Table();
    Cp932Decoding result;
    std::string& out = result.text;
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    // Written through a pointer into room made chunk by chunk: no character takes more than three bytes.
    constexpr std::size_t kChunk = 1 << 16;
    std::size_t used = 0;
    for (std::size_t i = 0; i < n;) {
        const std::size_t end = std::min(n, i + kChunk);
        out.resize(used + 3 * (end - i) + 3);
        char* dst = out.data() + used;
        while (i < end) {
            const unsigned char c = in[i];
            if (c < 0x80) {
                *dst++ = static_cast<char>(c);
                ++i;
                continue;
            }
            std::uint32_t cp = t.single[c];
            if (cp != kLead) {
                ++i;
            } else if (i + 1 < n && (cp = t.Pair(c, in[i + 1])) != 0) {
                i += 2;
            } else {
                cp = kLonePrivate + c;
                result.exact = false;
                ++i;
            }
            if (cp < 0x800) {
                *dst++ = static_cast<char>(0xC0 | (cp >> 6));
            } else {
                *dst++ = static_cast<char>(0xE0 | (cp >> 12));
                *dst++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            }
            *dst++ = static_cast<char>(0x80 | (cp & 0x3F));
        }
        used = static_cast<std::size_t>(dst - out.data());
    }
    out.resize(used);
    return result;
}

std::string DecodeCp932(std::string_view bytes) {
    return DecodeCp932Checked(bytes).text;
}

bool AppendCp932(std::string_view utf8, std::string& out) {
    const Tables& t = Table();
    // CP932 never takes more bytes than UTF-8, so the room is made once and written through a pointer.
    const std::size_t start = out.size();
    out.resize(start + utf8.size());
    char* dst = out.data() + start;
    const auto* in = reinterpret_cast<const unsigned char*>(utf8.data());
    const std::size_t n = utf8.size();
    bool ok = true;
    int lead = -1;  // the lone lead byte just written
    for (std::size_t i = 0; i < n;) {
        const unsigned char b0 = in[i];
        if (b0 < 0x80 && lead < 0) {
            *dst++ = static_cast<char>(b0);
            ++i;
            continue;
        }
        std::uint32_t cp = 0;
        // Two- and three-byte sequences inline (all the code page has); anything else takes the
        // general check, which also rejects overlong forms and surrogates.
        if (b0 >= 0xC2 && b0 <= 0xDF && i + 1 < n && (in[i + 1] & 0xC0) == 0x80) {
            cp = ((b0 & 0x1Fu) << 6) | (in[i + 1] & 0x3Fu);
            i += 2;
        } else if (b0 >= 0xE1 && b0 <= 0xEF && b0 != 0xED && i + 2 < n && (in[i + 1] & 0xC0) == 0x80 &&
                   (in[i + 2] & 0xC0) == 0x80) {
            cp = ((b0 & 0x0Fu) << 12) | ((in[i + 1] & 0x3Fu) << 6) | (in[i + 2] & 0x3Fu);
            i += 3;
        } else {
            std::size_t size = 0;
            if (!NextCodePoint(utf8, i, cp, size) || cp >= 0x10000) {
                ok = false;
                break;
            }
            i += size;
        }
        std::uint16_t code = cp < 0x80 ? static_cast<std::uint16_t>(cp) : t.encode[cp];
        if (lead >= 0) code = CodeAfter(t, cp, code, lead);
        if (code == 0 && cp != 0) {
            ok = false;
            break;
        }
        if (code >= 0x100) *dst++ = static_cast<char>(code >> 8);
        *dst++ = static_cast<char>(code & 0xFF);
        lead = cp >= kLonePrivate ? LoneLeadOf(t, cp) : -1;
    }
    out.resize(static_cast<std::size_t>(dst - out.data()));
    return ok;
}

Cp932Encoding EncodeCp932(std::string_view utf8) {
    const Tables& t = Table();
    Cp932Encoding result;
    result.bytes.reserve(utf8.size());
    int lead = -1;
    for (std::size_t i = 0; i < utf8.size();) {
        std::uint32_t cp = 0;
        std::size_t size = 0;
        if (!NextCodePoint(utf8, i, cp, size)) {
            result.complete = false;
            ++i;
            continue;
        }
        if (!AppendCode(t, cp, result.bytes, lead)) result.complete = false;
        i += size;
    }
    return result;
}

bool FitsCp932(std::string_view utf8) {
    std::string bytes;
    return AppendCp932(utf8, bytes);
}

bool IsValidUtf8(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        if (static_cast<unsigned char>(bytes[i]) < 0x80) {
            ++i;
            continue;
        }
        const std::size_t size = CharSize(bytes, i);
        if (size < 2) return false;
        i += size;
    }
    return true;
}

void PrepareCp932Tables() {
    (void)Table();
}

}  // namespace kamiba
