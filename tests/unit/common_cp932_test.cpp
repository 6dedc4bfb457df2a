#include <gtest/gtest.h>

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

TEST(CommonCp932, DecodingNeverFails) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string utf8;
    } cases[] = {
        {"undefined single byte",
         "a\x80"
         "b",
         "a" + kFffd + "b"},
        {"0xA0", "\xA0", kFffd},
        {"0xFD to 0xFF", "\xFD\xFE\xFF", kFffd + kFffd + kFffd},
        {"lone lead byte at the end", "ab\x82", "ab" + kFffd},
        {"lead byte before ASCII",
         "\x82"
         "A",
         kFffd + "A"},
        {"lead byte before a line break", "\x82\r\n", kFffd + "\r\n"},
        {"unassigned pair",
         "\x85\x40"
         "x",
         kFffd + "@x"},
        {"bad byte then a good pair", "\xFF\x82\xA0", kFffd + "あ"},
        {"only a lead byte", "\x81", kFffd},
    };
    for (const Case& c : cases) EXPECT_EQ(DecodeCp932(c.bytes), c.utf8) << c.name;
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
        {"wave dash", "\xE3\x80\x9C", ""},
        {"minus sign",
         "\xE2\x88\x92"
         "5",
         "5"},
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
    EXPECT_EQ(DecodeCp932(bytes + "\x80"), utf8 + kFffd);

    // One character without a form in the middle of a long text leaves out that character only.
    const std::size_t half = utf8.size() / 2;
    const Cp932Encoding stray = EncodeCp932(utf8.substr(0, half) + "\xC2\xA5" + utf8.substr(half));
    EXPECT_FALSE(stray.complete);
    EXPECT_EQ(stray.bytes, bytes);
    EXPECT_FALSE(FitsCp932(utf8 + "\xE3\x80\x9C"));
}

}  // namespace
}  // namespace kamiba
