#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

#include "common/cp932.h"
#include "common/text.h"

namespace kamiba {
namespace {

const std::string kFffd = "\xEF\xBF\xBD";

// Characters where CP932 differs from plain Shift_JIS, NEC and IBM extensions, half-width katakana,
// the user-defined area and the ASCII bytes that Shift_JIS would read as ¥ and ‾.
TEST(CommonCp932, RoundTripsTheCodePageSpecialCharacters) {
    struct Case {
        const char* name;
        std::string utf8;
        std::string bytes;
    } cases[] = {
        {"fullwidth tilde", "～", "\x81\x60"},
        {"fullwidth hyphen-minus", "－", "\x81\x7C"},
        {"parallel to", "∥", "\x81\x61"},
        {"fullwidth not sign", "￢", "\x81\xCA"},
        {"NEC circled one", "①", "\x87\x40"},
        {"NEC roman numeral one", "Ⅰ", "\x87\x54"},
        {"IBM extension", "髙", "\xFB\xFC"},
        {"half-width katakana", "ｱｲｳﾞ", "\xB1\xB2\xB3\xDE"},
        {"user-defined area", "\xEE\x80\x80", "\xF0\x40"},
        {"ideographic space", "　", "\x81\x40"},
        {"backslash and tilde", "\\~", "\x5C\x7E"},
        {"text", "かみば　Ver 1.10", "\x82\xA9\x82\xDD\x82\xCE\x81\x40Ver 1.10"},
        {"line break", "a\r\nb", "a\r\nb"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        const Cp932Encoding enc = EncodeCp932(c.utf8);
        EXPECT_TRUE(enc.complete) << c.name;
        EXPECT_EQ(enc.bytes, c.bytes) << c.name;
        EXPECT_EQ(DecodeCp932(c.bytes), c.utf8) << c.name;
        EXPECT_TRUE(FitsCp932(c.utf8)) << c.name;
    }
}

TEST(CommonCp932, NecSelectedIbmBytesDecodeToo) {
    // 0xED40 and 0xFA5C are the same kanji; writing always picks one form, reading accepts both.
    EXPECT_EQ(DecodeCp932("\xED\x40"), "纊");
    EXPECT_EQ(DecodeCp932("\xFA\x5C"), "纊");
    EXPECT_TRUE(EncodeCp932("纊").complete);
}

// A lead byte without a valid second byte is kept as U+F700 + byte, so that nothing is lost.
std::string Lone(unsigned char lead) {
    const unsigned cp = 0xF700u + lead;
    return {static_cast<char>(0xE0 | (cp >> 12)), static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
            static_cast<char>(0x80 | (cp & 0x3F))};
}

TEST(CommonCp932, DecodingNeverFailsAndKeepsEveryByte) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string utf8;
        bool exact;
    } cases[] = {
        {"0x80 as Windows reads it", "a\x80z", "a\u0080z", true},
        {"0xA0 as Windows reads it", "\xA0", "\uF8F0", true},
        {"0xFD to 0xFF as Windows reads them", "\xFD\xFE\xFF", "\uF8F1\uF8F2\uF8F3", true},
        {"lone lead byte at the end", "ab\x82", "ab" + Lone(0x82), false},
        {"lead byte before ASCII",
         "\x82"
         "A",
         Lone(0x82) + "A", false},
        {"lead byte before a line break", "\x82\r\n", Lone(0x82) + "\r\n", false},
        {"unassigned pair",
         "\x85\x40"
         "x",
         Lone(0x85) + "@x", false},
        {"lead byte before a lead byte", "\x85\x81\x40", Lone(0x85) + "　", false},
        {"stray byte then a good pair", "\xFF\x82\xA0", "\uF8F3あ", true},
        {"only a lead byte", "\x81", Lone(0x81), false},
    };
    for (const Case& c : cases) {
        const Cp932Decoding d = DecodeCp932Checked(c.bytes);
        EXPECT_EQ(d.text, c.utf8) << c.name;
        EXPECT_EQ(d.exact, c.exact) << c.name;
        const Cp932Encoding back = EncodeCp932(d.text);
        EXPECT_TRUE(back.complete) << c.name;
        EXPECT_EQ(back.bytes, c.bytes) << c.name;
    }
}

// The lead bytes callers split text by are the bytes the decoder's tables pair: alone, each reads as
// a lone lead byte, and every other byte reads as a character of its own.
TEST(CommonCp932, LeadBytesAreTheBytesThatPair) {
    for (unsigned b = 0; b < 0x100; ++b) {
        const std::string alone(1, static_cast<char>(b));
        EXPECT_EQ(IsCp932LeadByte(static_cast<unsigned char>(b)), !DecodeCp932Checked(alone).exact)
            << "byte " << b;
    }
}

// Characters Linux input methods type, written as the code that Windows reads as their look-alike.
TEST(CommonCp932, LookAlikesTypedOnLinuxAreWrittenAsTheirWindowsForm) {
    struct Case {
        const char* name;
        std::string typed;
        std::string bytes;
        std::string readBack;
    } cases[] = {
        {"wave dash", "〜", "\x81\x60", "～"}, {"minus sign", "−", "\x81\x7C", "－"},
        {"em dash", "—", "\x81\x5C", "―"},     {"double vertical line", "‖", "\x81\x61", "∥"},
        {"cent sign", "¢", "\x81\x91", "￠"},  {"pound sign", "£", "\x81\x92", "￡"},
        {"not sign", "¬", "\x81\xCA", "￢"},
    };
    for (const Case& c : cases) {
        const Cp932Encoding enc = EncodeCp932(c.typed);
        EXPECT_TRUE(enc.complete) << c.name;
        EXPECT_EQ(enc.bytes, c.bytes) << c.name;
        EXPECT_EQ(DecodeCp932(enc.bytes), c.readBack) << c.name;
    }
}

// The tables agree with iconv over every one- and two-byte input and every BMP code point, except
// where the codec deliberately keeps what iconv refuses.
TEST(CommonCp932, TablesAgreeWithIconvEverywhere) {
    iconv_t dec = iconv_open("UTF-8", "CP932");
    iconv_t enc = iconv_open("CP932", "UTF-8");
    ASSERT_NE(dec, reinterpret_cast<iconv_t>(-1));
    ASSERT_NE(enc, reinterpret_cast<iconv_t>(-1));
    auto convert = [](iconv_t cd, const std::string& in, std::string& out) {
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        char buf[32];
        char* src = const_cast<char*>(in.data());
        std::size_t srcLeft = in.size();
        char* dst = buf;
        std::size_t dstLeft = sizeof buf;
        const bool ok =
            iconv(cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<std::size_t>(-1) && srcLeft == 0;
        out.assign(buf, sizeof buf - dstLeft);
        return ok;
    };
    std::string out;
    int checked = 0;
    for (unsigned a = 0; a < 256; ++a) {
        for (unsigned b = 0; b < 257; ++b) {
            std::string in(1, static_cast<char>(a));
            if (b < 256) in += static_cast<char>(b);
            if (!convert(dec, in, out) || CharLength(out) != 1) continue;
            ASSERT_EQ(DecodeCp932(in), out) << a << " " << b;
            ++checked;
        }
    }
    EXPECT_GT(checked, 7000);
    for (unsigned cp = 0x80; cp < 0x10000; ++cp) {
        if (cp >= 0xD800 && cp < 0xE000) continue;
        std::string utf8;
        if (cp < 0x800) {
            utf8 = {static_cast<char>(0xC0 | (cp >> 6)), static_cast<char>(0x80 | (cp & 0x3F))};
        } else {
            utf8 = {static_cast<char>(0xE0 | (cp >> 12)), static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
                    static_cast<char>(0x80 | (cp & 0x3F))};
        }
        std::string back;
        const bool exact = convert(enc, utf8, out) && convert(dec, out, back) && back == utf8;
        const Cp932Encoding mine = EncodeCp932(utf8);
        if (exact) {
            ASSERT_TRUE(mine.complete) << cp;
            ASSERT_EQ(mine.bytes, out) << cp;
        } else if (mine.complete) {
            // Only the kept single bytes, the lone lead bytes and the look-alikes have a form of their own.
            const bool kept = cp == 0x80 || (cp >= 0xF8F0 && cp <= 0xF8F3) ||
                              (cp >= 0xF780 && cp <= 0xF7FF) || cp == 0x301C || cp == 0x2212 ||
                              cp == 0x2014 || cp == 0x2016 || cp == 0xA2 || cp == 0xA3 || cp == 0xAC;
            ASSERT_TRUE(kept) << cp;
        }
    }
    iconv_close(dec);
    iconv_close(enc);
}

TEST(CommonCp932, DecodesBinaryGarbageIntoValidText) {
    std::string garbage;
    for (int i = 0; i < 256 * 8; ++i) garbage.push_back(static_cast<char>((i * 37 + i / 256) & 0xFF));
    const std::string text = DecodeCp932(garbage);
    EXPECT_GE(CharLength(text), garbage.size() / 2);
    // Well-formed UTF-8: every byte at or above 0x80 belongs to a multi-byte character.
    for (std::size_t off = 0; off < text.size(); off += CharSize(text, off)) {
        ASSERT_TRUE(static_cast<unsigned char>(text[off]) < 0x80 || CharSize(text, off) > 1) << off;
    }
}

TEST(CommonCp932, EncodingReportsCharactersWithoutAnExactForm) {
    struct Case {
        const char* name;
        std::string utf8;
        std::string bytes;  // what remains
    } cases[] = {
        {"accented letter", "caf\xC3\xA9", "caf"},
        {"euro sign", "1\xE2\x82\xAC", "1"},
        {"emoji",
         "a\xF0\x9F\x98\x80"
         "b",
         "ab"},
        // One-way look-alikes of iconv's table would come back as other characters.
        {"yen sign",
         "\xC2\xA5"
         "100",
         "100"},
        {"overline", "\xE2\x80\xBE", ""},
        {"invalid UTF-8",
         "a\xFF"
         "b",
         "ab"},
        {"replacement character", kFffd, ""},
    };
    for (const Case& c : cases) {
        const Cp932Encoding enc = EncodeCp932(c.utf8);
        EXPECT_FALSE(enc.complete) << c.name;
        EXPECT_EQ(enc.bytes, c.bytes) << c.name;
        EXPECT_FALSE(FitsCp932(c.utf8)) << c.name;
    }
}

TEST(CommonCp932, LongTextsConvertBeyondOneBuffer) {
    std::string utf8;
    std::string bytes;
    for (int i = 0; i < 5000; ++i) {
        utf8 += "あ～①ｱ\r\n";
        bytes += "\x82\xA0\x81\x60\x87\x40\xB1\r\n";
    }
    const Cp932Encoding enc = EncodeCp932(utf8);
    EXPECT_TRUE(enc.complete);
    EXPECT_EQ(enc.bytes, bytes);
    EXPECT_EQ(DecodeCp932(bytes), utf8);
    EXPECT_EQ(DecodeCp932(bytes + "\x80"), utf8 + "\u0080");

    // One character without a form in the middle of a long text leaves out that character only.
    const std::size_t half = utf8.size() / 2;
    const Cp932Encoding stray = EncodeCp932(utf8.substr(0, half) + "\xC2\xA5" + utf8.substr(half));
    EXPECT_FALSE(stray.complete);
    EXPECT_EQ(stray.bytes, bytes);
    EXPECT_FALSE(FitsCp932(utf8 + "\xC2\xA5"));
}

}  // namespace
}  // namespace kamiba
