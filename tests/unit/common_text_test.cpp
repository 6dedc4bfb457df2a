/*
 * Checks string functions that count UTF-8 characters instead of bytes. Positions start at 1, a
 * result of 0 from CharFind means not found, and positions outside the text give an empty, clamped
 * or unchanged result rather than an error. A shared text mixes characters of one, three and four
 * bytes, so that counting bytes would give a wrong answer.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/text.h"

namespace kamiba {
namespace {

// "aあ😀b": 1 + 3 + 4 + 1 bytes, four characters.
const std::string kMixed =
    "a\xE3\x81\x82\xF0\x9F\x98\x80"
    "b";

TEST(CommonText, CountsCodePointsNotBytes) {
    EXPECT_EQ(CharLength(""), 0u);
    EXPECT_EQ(CharLength(kMixed), 4u);
    EXPECT_EQ(CharLength("かみば　Ver"), 7u);
    EXPECT_EQ(CharLength("a\r\nb"), 4u);  // CR LF is two characters
}

// After an invalid byte the scan resumes at the very next byte. So "\xE3\x81" followed by "a" is
// three characters: the broken sequence must not swallow the letter.
TEST(CommonText, InvalidBytesCountAsOneCharacterEach) {
    struct Case {
        std::string text;
        std::size_t length;
    } cases[] = {
        {"\xFF", 1},              // never a UTF-8 byte
        {"\x80\x80", 2},          // stray continuation bytes
        {"\xE3\x81", 2},          // truncated three-byte sequence
        {"\xC0\xAF", 2},          // overlong '/'
        {"\xED\xA0\x80", 3},      // a surrogate
        {"\xF4\x90\x80\x80", 4},  // above U+10FFFF
        {"\xE3\x81"
         "a",
         3},                       // truncated, then ASCII resumes
        {"x\xE3\x81\x82\xE3", 3},  // lone lead byte at the end
    };
    for (const Case& c : cases) EXPECT_EQ(CharLength(c.text), c.length) << testing::PrintToString(c.text);
}

TEST(CommonText, MidLeftRightAndAtUseOneBasedCharacterPositions) {
    EXPECT_EQ(CharMid(kMixed, 2, 2), "\xE3\x81\x82\xF0\x9F\x98\x80");
    EXPECT_EQ(CharMid(kMixed, 3),
              "\xF0\x9F\x98\x80"
              "b");
    // Start 0 acts as 1 here, while CharAt below gives nothing for 0.
    EXPECT_EQ(CharMid(kMixed, 0, 1), "a");
    EXPECT_EQ(CharMid(kMixed, 4, 10), "b");
    EXPECT_EQ(CharMid(kMixed, 5), "");
    EXPECT_EQ(CharMid(kMixed, 99, 3), "");
    EXPECT_EQ(CharLeft(kMixed, 2), "a\xE3\x81\x82");
    EXPECT_EQ(CharLeft(kMixed, 0), "");
    EXPECT_EQ(CharLeft(kMixed, 10), kMixed);
    EXPECT_EQ(CharRight(kMixed, 2),
              "\xF0\x9F\x98\x80"
              "b");
    EXPECT_EQ(CharRight(kMixed, 0), "");
    EXPECT_EQ(CharRight(kMixed, 10), kMixed);
    EXPECT_EQ(CharAt(kMixed, 2), "\xE3\x81\x82");
    EXPECT_EQ(CharAt(kMixed, 4), "b");
    EXPECT_EQ(CharAt(kMixed, 0), "");
    EXPECT_EQ(CharAt(kMixed, 5), "");
    EXPECT_EQ(ByteOffsetOfChar(kMixed, 1), 0u);
    // The third character starts after 1 + 3 bytes. Positions past the end give the size in bytes.
    EXPECT_EQ(ByteOffsetOfChar(kMixed, 3), 4u);
    EXPECT_EQ(ByteOffsetOfChar(kMixed, 5), kMixed.size());
    EXPECT_EQ(ByteOffsetOfChar(kMixed, 50), kMixed.size());
}

TEST(CommonText, FindCountsCharactersFromStart) {
    const std::string cal = "あいうあいう";
    EXPECT_EQ(CharFind(cal, "い"), 2u);
    EXPECT_EQ(CharFind(cal, "い", 2), 2u);
    EXPECT_EQ(CharFind(cal, "い", 3), 5u);
    EXPECT_EQ(CharFind(cal, "い", 6), 0u);
    EXPECT_EQ(CharFind(cal, "え"), 0u);
    EXPECT_EQ(CharFind(cal, "あ", 0), 1u);
    EXPECT_EQ(CharFind(cal, "うあ"), 3u);
    // An empty needle is found at the start position itself, up to one past the last of the six
    // characters; 8 is beyond that and gives 0.
    EXPECT_EQ(CharFind(cal, "", 3), 3u);
    EXPECT_EQ(CharFind(cal, "", 7), 7u);
    EXPECT_EQ(CharFind(cal, "", 8), 0u);
    EXPECT_EQ(CharFind("", "a"), 0u);
    // The trailing byte of あ (0x82) must not be found inside the character.
    EXPECT_EQ(CharFind("\xE3\x81\x82\x82", "\x82"), 2u);
}

// The length kept is that in characters: "abc" with ん in the middle grows from three bytes to
// five. Positions 0 and 11 of ten, and an empty replacement, change nothing.
TEST(CommonText, ReplaceCharAtKeepsTheLength) {
    EXPECT_EQ(ReplaceCharAt("0000000000", 3, "1"), "0010000000");
    EXPECT_EQ(ReplaceCharAt("0000000000", 10, "9"), "0000000009");
    EXPECT_EQ(ReplaceCharAt("0000000000", 11, "1"), "0000000000");
    EXPECT_EQ(ReplaceCharAt("0000000000", 0, "1"), "0000000000");
    EXPECT_EQ(ReplaceCharAt("0000000000", 1, ""), "0000000000");
    // Only the first character of the replacement is used, or the positions after it would shift.
    EXPECT_EQ(ReplaceCharAt("0000000000", 1, "12"), "1000000000");
    EXPECT_EQ(ReplaceCharAt("あいう", 2, "*"), "あ*う");
    EXPECT_EQ(ReplaceCharAt("  15", 2, "*"), " *15");
    EXPECT_EQ(ReplaceCharAt("abc", 2, "ん"), "aんc");
}

TEST(CommonText, ReplaceAllScansLeftToRight) {
    EXPECT_EQ(ReplaceAll("say \"hi\"", "\"", "'"), "say 'hi'");
    EXPECT_EQ(ReplaceAll("a\nb\nc", "\n", "\r\n"), "a\r\nb\r\nc");
    EXPECT_EQ(ReplaceAll("aaa", "aa", "b"), "ba");
    EXPECT_EQ(ReplaceAll("abc", "", "x"), "abc");
    EXPECT_EQ(ReplaceAll("", "a", "x"), "");
    // Inserted text is not searched again; otherwise this replacement would never end.
    EXPECT_EQ(ReplaceAll("aa", "a", "aa"), "aaaa");
}

}  // namespace
}  // namespace kamiba
