/*
 * Checks the ten-character option string: characters are read and replaced by a position that
 * starts at 1, and a string of another length turns into the default. Positions outside the string
 * read as empty and write nothing.
 */
#include <gtest/gtest.h>

#include <string>

#include "store/option_string.h"

namespace kamiba {
namespace {

TEST(OptionString, ReadsOneCharacterByPosition) {
    const std::string s = "1234567890";
    EXPECT_EQ(OptionAt(s, 1), "1");
    EXPECT_EQ(OptionAt(s, 10), "0");
    EXPECT_EQ(OptionAt(s, 0), "");
    EXPECT_EQ(OptionAt(s, 11), "");
    EXPECT_EQ(OptionAt(s, -3), "");
    EXPECT_TRUE(OptionIs(s, opt::kMacro, "3"));
    // The whole argument is compared with the single character, so a longer string that merely
    // ends in it doesn't match.
    EXPECT_FALSE(OptionIs(s, opt::kMacro, "03"));
    // Positions count characters, not bytes.
    EXPECT_EQ(OptionAt("あいうえおかきくけこ", 3), "う");
}

TEST(OptionString, ReplacingKeepsTheLength) {
    struct Case {
        const char* name;
        int pos;
        const char* ch;
        const char* expected;
    };
    const Case cases[] = {
        {"first", 1, "1", "1000000000"},
        {"last", 10, "7", "0000000007"},
        {"only the first character counts", 3, "12", "0010000000"},
        {"empty changes nothing", 3, "", "0000000000"},
        {"before the start", 0, "1", "0000000000"},
        {"past the end", 11, "1", "0000000000"},
        {"a multi-byte character", 2, "あ", "0あ00000000"},
    };
    for (const Case& c : cases) {
        std::string s(kDefaultOptions);
        SetOption(s, c.pos, c.ch);
        EXPECT_EQ(s, c.expected) << c.name;
    }
    std::string wide = "あいうえおかきくけこ";
    // Puts a one-byte character in place of a three-byte one: the string loses two bytes while the
    // count stays at ten.
    SetOption(wide, 2, "1");
    EXPECT_EQ(wide, "あ1うえおかきくけこ");
}

TEST(OptionString, OnlyTenCharactersAreKept) {
    EXPECT_EQ(NormalizeOptions("0120100019"), "0120100019");
    EXPECT_EQ(NormalizeOptions("あいうえおかきくけこ"), "あいうえおかきくけこ");
    EXPECT_EQ(NormalizeOptions("00100"), kDefaultOptions);
    EXPECT_EQ(NormalizeOptions("00000000001"), kDefaultOptions);
    EXPECT_EQ(NormalizeOptions(""), kDefaultOptions);
}

}  // namespace
}  // namespace kamiba
