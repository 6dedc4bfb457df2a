/*
 * Checks how memos become the bytes of a settings file and how those bytes become memos again. The
 * format tests work on strings in memory, while the save tests run Load and Save on real files in
 * a temporary folder made for each test. Both kinds lean on one golden file and on GoldenMemos,
 * the same memos built by hand, so a change to either must be matched in the other. In the backup
 * tests Load comes before Save, because what Load finds in the file decides whether Save must
 * first keep a copy of it.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "common/text.h"
#include "store/settings_file.h"
#include "store/value_syntax.h"
#include "unit/file_bytes.h"

namespace kamiba {
namespace {

namespace fs = std::filesystem;

std::string Golden() {
    // KAMIBA_TEST_DATA is a macro the build has to define as the test data folder. The file is
    // read again at each call, so a caller may change its copy freely.
    return ReadBytes(fs::path(KAMIBA_TEST_DATA) / "store_golden.ini");
}

// The memos the golden file holds, with a free slot between the second and the third.
std::vector<MemoFields> GoldenMemos() {
    std::vector<MemoFields> m(4);
    // Only a few fields are set here. The rest of this memo's record comes from the defaults of
    // MemoFields, so changing a default there also changes the bytes expected from the golden
    // file.
    m[0].tag = "0";
    m[0].label1.caption = "会議は３時～";
    m[0].label1.font = {"ＭＳ ゴシック", 9, false, false, false, false};
    m[0].backColor = 8454143;

    m[1].tag = "1";
    m[1].top = -45;
    m[1].left = -1200;
    m[1].width = 4000;
    m[1].height = 1500;
    m[1].label1.width = 3850;
    m[1].label1.height = 1410;
    m[1].label1.caption = "一行目\r\n二行目";
    // Characters 5 and 6 are stale here; the save takes them from the font.
    m[1].label1.tag = "0002010000";
    // Agrees with the "2" at character 4 of the option string; a "1" there means Right. The parser
    // derives the alignment from that character, so the two must be kept in step for the
    // comparison after reading.
    m[1].label1.alignment = Alignment::Center;
    m[1].label1.font = {"ＭＳ 明朝", 10.5, true, false, true, false};
    m[1].backColor = 12632319;
    m[1].label1.foreColor = 8388608;

    m[2].tag = "";  // free slot: not written
    m[2].label1.caption = "free";

    m[3].tag = "3";
    m[3].top = 600;
    m[3].left = 7000;
    m[3].width = 2400;
    m[3].height = 900;
    m[3].label1.width = 2250;
    m[3].label1.height = 810;
    // The "1" at character 3 marks a macro memo. For such a memo the stored text is label2.caption
    // and the stored colours are those of label2.
    m[3].label1.tag = "0010000001";
    m[3].label1.caption = "金曜日 予定";  // the expanded text is not stored
    m[3].label2.caption = "$(ddd)$ 予定";
    m[3].label1.font = {"Sans", 12, false, true, false, false};
    // Shown inverted by a blink; the file keeps the colours recorded when execution was switched on.
    m[3].backColor = 16777215 ^ 0xFFFFFF;
    // The inverted colours come to 0 and 16776960, against 16777215 and 255 recorded in label2.
    // The pairs differ on purpose: a save that took the shown colours would not give the golden
    // bytes.
    m[3].label1.foreColor = 255 ^ 0xFFFFFF;
    m[3].label2.backColor = 16777215;
    m[3].label2.foreColor = 255;
    m[3].image1.tag = "/home/user/写真/猫.bmp";
    return m;
}

// The result points into the caller's vector and owns nothing. It is valid only until that vector
// grows, shrinks or goes away. Free slots are passed on too, since leaving them out is the job of
// the save.
std::vector<MemoFields*> Pointers(std::vector<MemoFields>& memos) {
    std::vector<MemoFields*> out;
    for (MemoFields& m : memos) out.push_back(&m);
    return out;
}

std::vector<const MemoFields*> ConstPointers(const std::vector<MemoFields>& memos) {
    std::vector<const MemoFields*> out;
    for (const MemoFields& m : memos) out.push_back(&m);
    return out;
}

// Everything the file keeps, compared field by field.
void ExpectSameStored(const MemoFields& got, const MemoFields& want, const std::string& what) {
    // Names the memo in each failure message, as the callers run this in a loop. The memo's own
    // tag is not compared, because reading numbers the memos afresh.
    SCOPED_TRACE(what);
    EXPECT_EQ(got.label1.tag, want.label1.tag);
    EXPECT_EQ(got.top, want.top);
    EXPECT_EQ(got.left, want.left);
    EXPECT_EQ(got.width, want.width);
    EXPECT_EQ(got.height, want.height);
    EXPECT_EQ(got.label1.width, want.label1.width);
    EXPECT_EQ(got.label1.height, want.label1.height);
    // Index 2 is character 3 of the options, the macro mark. The size test keeps the index in
    // range for short strings. The index counts bytes, which is harmless for a tag that opens with
    // Japanese text: the third byte of a three-byte UTF-8 character is never an ASCII "1".
    if (want.label1.tag.size() >= 3 && want.label1.tag[2] == '1') {
        EXPECT_EQ(got.label2.caption, want.label2.caption);
    } else {
        EXPECT_EQ(got.label1.caption, want.label1.caption);
    }
    EXPECT_EQ(got.label1.font, want.label1.font);
    EXPECT_EQ(got.label1.alignment, want.label1.alignment);
    if (want.label1.tag.size() >= 3 && want.label1.tag[2] == '1') {
        // A macro memo comes back showing its recorded colours, and has them recorded again.
        EXPECT_EQ(got.label2.backColor, want.label2.backColor);
        EXPECT_EQ(got.label2.foreColor, want.label2.foreColor);
        EXPECT_EQ(got.backColor, want.label2.backColor);
        EXPECT_EQ(got.label1.foreColor, want.label2.foreColor);
    } else {
        EXPECT_EQ(got.backColor, want.backColor);
        EXPECT_EQ(got.label1.foreColor, want.label1.foreColor);
    }
    EXPECT_EQ(got.image1.tag, want.image1.tag);
}

// Gives each test an empty folder of its own and the path of a settings file in it. The file
// itself is not created, so a test that needs one writes it first.
class TempFolder : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "kamiba_store_XXXXXX").string();
        // mkdtemp replaces the six X characters in the buffer itself, so the string has to be
        // writable and dir_ may be taken from it only after the call.
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        ini_ = dir_ / "KAMIBA.INI";
    }
    void TearDown() override {
        // The overloads taking an error code are used so that cleaning up cannot throw over a
        // filesystem error. The owner's rights are added back first, because a folder without them
        // could not be emptied.
        std::error_code ec;
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir_, ec);
    }
    // Names in the folder other than the settings file and its backup: leftover temporary files.
    std::vector<std::string> Strays() const {
        // Looks at the top level only, and also lists folders and numbered backups such as
        // KAMIBA.INI.bak.1. It is therefore useful just in tests that expect none of these.
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir_)) {
            const std::string name = e.path().filename().string();
            if (name != "KAMIBA.INI" && name != "KAMIBA.INI.bak") out.push_back(name);
        }
        return out;
    }
    fs::path dir_;
    fs::path ini_;
};

using SettingsSave = TempFolder;

TEST(SettingsFormat, NumbersTakeTheirShortestForm) {
    // The form has no exponent, so 1e21 is written out with all its zeros. Negative zero loses its
    // sign, and values that are not finite become "0", which keeps the field readable as a number.
    const std::pair<double, const char*> cases[] = {
        {1440, "1440"},
        {-1, "-1"},
        {0, "0"},
        {-0.0, "0"},
        {10.5, "10.5"},
        {9.75, "9.75"},
        {0.1, "0.1"},
        {-2147483648.0, "-2147483648"},
        {1e21, "1000000000000000000000"},
        {std::numeric_limits<double>::quiet_NaN(), "0"},
        {std::numeric_limits<double>::infinity(), "0"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(FormatNumber(value), text) << value;
}

TEST_F(SettingsSave, WritesTheGoldenBytesWithStrikeAndUnderlineFromTheFont) {
    std::vector<MemoFields> memos = GoldenMemos();
    SettingsFile file(ini_.string());
    ASSERT_TRUE(file.Save(Pointers(memos)));
    EXPECT_EQ(ReadBytes(ini_), Golden());
    // The record takes them from the font; the memo itself is left as it was.
    EXPECT_EQ(memos[1].label1.tag, "0002010000");
    EXPECT_TRUE(Strays().empty());

    // Loading the file and saving it again gives the same bytes.
    ParsedSettings loaded = file.Load(MemoFields{});
    // The macro memo gives the same bytes again only because loading has recorded its colours in
    // label2, where the save looks for them.
    ASSERT_TRUE(file.Save(Pointers(loaded.memos)));
    EXPECT_EQ(ReadBytes(ini_), Golden());
}

TEST(SettingsParse, ReadsTheGoldenFileBack) {
    MemoFields fresh;
    // A marker in the base memo: any field the parser does not set keeps the value it has here,
    // which shows below that the macro memo's label1.caption was left alone.
    fresh.label1.caption = "fresh";
    const ParsedSettings parsed = ParseSettings(Golden(), fresh);
    EXPECT_FALSE(parsed.stoppedAtError);
    ASSERT_EQ(parsed.memos.size(), 3u);

    std::vector<MemoFields> want = GoldenMemos();
    // The golden memo carries "0002010000", but its font is struck through and not underlined. The
    // save therefore writes "1" and "0" at characters 5 and 6, and that is what reading must
    // return.
    want[1].label1.tag = "0002100000";
    // The free slot is not in the file, so it is taken out to line up the indexes. The memo saved
    // with tag "3" is then compared at index 2 and comes back with tag "2", since tags follow the
    // position in the file.
    want.erase(want.begin() + 2);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(parsed.memos[i].tag, std::to_string(i));
        ExpectSameStored(parsed.memos[i], want[i], "memo " + std::to_string(i));
    }
    // The macro memo's source goes to Label2; its shown text waits for the macro refresh.
    EXPECT_EQ(parsed.memos[2].label1.caption, "fresh");
    EXPECT_EQ(parsed.memos[1].label1.caption, "一行目\r\n二行目");
}

TEST(SettingsParse, WhatTheWriterWritesReadsBackExactly) {
    std::vector<MemoFields> memos(1);
    // Appends a memo of default fields with one change. Its tag is the index it is about to get;
    // it must not be empty, as a memo with an empty tag is a free slot and would be missing from
    // the file.
    auto add = [&](const std::function<void(MemoFields&)>& change) {
        MemoFields m;
        m.tag = std::to_string(memos.size());
        change(m);
        memos.push_back(m);
    };
    memos[0].tag = "0";
    add([](MemoFields& m) { m.label1.caption = ""; });
    add([](MemoFields& m) { m.label1.caption = "  leading, inner, and trailing  "; });
    add([](MemoFields& m) { m.label1.caption = "\r\n\r\nends with a blank line\r\n\r\n"; });
    add([](MemoFields& m) { m.label1.caption = "lone\nLF and lone\rCR"; });
    add([](MemoFields& m) {
        // The outermost 32-bit positions, a zero width and an empty font name are all legal
        // values, which must come back as they are and not be replaced by defaults.
        m.top = std::numeric_limits<std::int32_t>::min();
        m.left = std::numeric_limits<std::int32_t>::max();
        m.width = 0;
        m.label1.font.size = 9.75;
        m.label1.font.name = "";
    });
    add([](MemoFields& m) {
        // Character 3 is "8", so this is not a macro memo although the string is full of other
        // marks. Characters 5 and 6 are "1" and the font is set to match, otherwise the save would
        // rewrite them and the comparison would fail.
        m.label1.tag = "1981111119";
        m.label1.alignment = Alignment::Right;  // from "1" at character 4
        m.label1.font.strike = m.label1.font.under = true;
        m.label1.caption = ",,,,,,,,,,,,,,";
    });
    add([](MemoFields& m) {
        m.label1.tag = "0010000000";
        m.label2.caption = "$(yyyy/mm/dd)$\r\n残り";
        m.image1.tag = "/tmp/a b,c.png";
    });
    // Characters 5 and 6 are the font's (neither struck through nor underlined).
    add([](MemoFields& m) { m.label1.tag = "あいうえ00きくけこ"; });

    // Taken only after the last add, because each push_back may move the memos and leave earlier
    // pointers dangling.
    std::vector<MemoFields*> ptrs = Pointers(memos);
    std::vector<const MemoFields*> cptrs(ptrs.begin(), ptrs.end());
    const EncodedFile file = EncodeSettings(cptrs);
    EXPECT_FALSE(file.utf8);
    const ParsedSettings parsed = ParseSettings(file.bytes, MemoFields{});
    EXPECT_FALSE(parsed.stoppedAtError);
    ASSERT_EQ(parsed.memos.size(), memos.size());
    for (std::size_t i = 0; i < memos.size(); ++i) {
        ExpectSameStored(parsed.memos[i], memos[i], "memo " + std::to_string(i));
    }
}

TEST(SettingsParse, ADoubleQuoteInAStringFieldCannotShiftTheRecords) {
    std::vector<MemoFields> memos(2);
    memos[0].tag = "0";
    memos[0].image1.tag = "/home/u/say \"hi\".png";
    memos[0].label1.caption = "a \"quoted\" word";
    memos[1].tag = "1";
    memos[1].top = 42;
    // A double quote ends a string field, so the writer turns it into a single quote. This is the
    // one change of text accepted here. The top of the second memo shows that its record still
    // begins where it should.
    const ParsedSettings parsed = ParseSettings(EncodeSettings(ConstPointers(memos)).bytes, MemoFields{});
    EXPECT_FALSE(parsed.stoppedAtError);
    ASSERT_EQ(parsed.memos.size(), 2u);
    EXPECT_EQ(parsed.memos[0].image1.tag, "/home/u/say 'hi'.png");
    EXPECT_EQ(parsed.memos[0].label1.caption, "a 'quoted' word");
    EXPECT_EQ(parsed.memos[1].top, 42);
}

TEST(SettingsParse, TextWithoutACp932FormMakesTheFileUtf8WithAMark) {
    std::vector<MemoFields> memos(2);
    memos[0].tag = "0";
    memos[0].label1.caption = "会議";
    memos[1].tag = "1";
    memos[1].label1.caption = "한국어 😀 ½";
    const EncodedFile file = EncodeSettings(ConstPointers(memos));
    ASSERT_TRUE(file.utf8);
    EXPECT_EQ(file.bytes.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_NE(file.bytes.find("한국어 😀 ½"), std::string::npos);
    // None of the captions contains a question mark, so finding one would mean that a character
    // had been replaced for want of a CP932 form. One such character switches the whole file to
    // UTF-8, the first memo included.
    EXPECT_EQ(file.bytes.find('?'), std::string::npos);
    const ParsedSettings parsed = ParseSettings(file.bytes, MemoFields{});
    ASSERT_EQ(parsed.memos.size(), 2u);
    EXPECT_EQ(parsed.memos[0].label1.caption, "会議");
    EXPECT_EQ(parsed.memos[1].label1.caption, "한국어 😀 ½");
}

// A record of 15 fields whose text is the given bytes (already in the file's encoding).
std::string Record(std::string_view options, std::string_view text, int top = 100) {
    // The values are the options, top, left, width, height, the width and height of label1, the
    // text, font name, font size, bold, italic, back colour, fore colour and image path. The text
    // goes in unescaped, so a double quote in it would end the field. The layout must stay
    // identical to the writer's, as some save tests compare whole files with this string.
    return "\"" + std::string(options) + "\"," + std::to_string(top) + ",200,3000,1000,2800,900,\"" +
           std::string(text) + "\",\"Sans\",9,0,0,255,0,\"\"\r\n";
}

TEST(SettingsParse, BadFilesLoadWhatCameBeforeTheDamage) {
    const std::string one = Record("0000000000", "first");
    const std::string two = Record("0000000000", "second", 300);
    std::string garbage;
    std::uint32_t seed = 12345;
    for (int i = 0; i < 8192; ++i) {
        // A fixed seed gives the same garbage on every run, so a failure can be repeated. The
        // arithmetic wraps at 32 bits, which is defined for unsigned types, and the top byte is
        // used because the low bits of such a generator repeat quickly.
        seed = seed * 1103515245u + 12345u;
        garbage.push_back(static_cast<char>(seed >> 24));
    }
    struct Case {
        const char* name;
        std::string bytes;
        std::size_t memos;
        bool stopped;
        std::function<void(const ParsedSettings&)> check;
    };
    const MemoFields fresh;
    // A record that ends before its 15 values are complete is dropped as a whole and sets
    // stoppedAtError, while the records before it are kept. Blank lines after the last record are
    // not damage, and neither is a missing final line end.
    const Case cases[] = {
        {"empty", "", 0, false, nullptr},
        {"blank lines and spaces only", "\r\n  \r\n\n", 0, false, nullptr},
        {"blank lines after the last record", one + "\r\n\r\n", 1, false, nullptr},
        {"no line end after the last record", one.substr(0, one.size() - 2), 1, false, nullptr},
        {"LF line ends", "\"0000000000\",1,2,3,4,5,6,\"x\",\"Sans\",9,0,0,255,0,\"\"\n" + one, 2, false,
         [](const ParsedSettings& p) { EXPECT_EQ(p.memos[1].label1.caption, "first"); }},
        {"truncated mid-record", one + two.substr(0, 40), 1, true, nullptr},
        {"last record of 10 values", one + "\"0000000000\",1,2,3,4,5,6,\"x\",\"Sans\",9\r\n", 1, true,
         nullptr},
        {"a comma at the very end", one + "\"0000000000\",1,2,3,4,5,6,\"x\",\"Sans\",9,0,0,255,0,", 1, true,
         nullptr},
        {"unterminated quote", one + "\"0000000000\",1,2,3,4,5,6,\"never closed\r\nmore, and more\r\n", 1,
         true, nullptr},
        {"a blank line between records shifts the values", one + "\r\n" + two, 2, true,
         [&](const ParsedSettings& p) {
             // The blank line counts as one empty value, so the 16 values after the first record
             // are read one place late. The option string lands in top and 900 in the caption. The
             // second record is full after 15 values, and the one left over is what stops the
             // reader.
             EXPECT_EQ(p.memos[1].label1.tag, kDefaultOptions);  // the empty value
             EXPECT_EQ(p.memos[1].top, 0);                       // the option string, read as a number
             EXPECT_EQ(p.memos[1].label1.caption, "900");
         }},
        {"wrong-kind numbers leave the defaults",
         "\"0000000000\",abc,+20, 30 ,-5,1e3,9x,\"t\",\"Sans\",big,yes,7,16777216,-1,\"\"\r\n" + one, 2,
         false,
         [&](const ParsedSettings& p) {
             const MemoFields& m = p.memos[0];
             // Each bad value costs only its own field. Here "9x" is refused for its tail, -5 as a
             // height, and 16777216 and -1 for lying outside the colours 0 to 16777215. A plus
             // sign, surrounding spaces and an exponent are accepted, and 7 counts as true.
             EXPECT_EQ(m.top, fresh.top);
             EXPECT_EQ(m.left, 20);
             EXPECT_EQ(m.width, 30);
             EXPECT_EQ(m.height, fresh.height);
             EXPECT_EQ(m.label1.width, 1000);
             EXPECT_EQ(m.label1.height, fresh.label1.height);
             EXPECT_EQ(m.label1.font.size, fresh.label1.font.size);
             EXPECT_EQ(m.label1.font.bold, fresh.label1.font.bold);
             EXPECT_TRUE(m.label1.font.italic);
             EXPECT_EQ(m.backColor, fresh.backColor);
             EXPECT_EQ(m.label1.foreColor, fresh.label1.foreColor);
             EXPECT_EQ(p.memos[1].label1.caption, "first");
         }},
        {"invalid CP932 bytes", Record("0000000000", "a\x80\xA0z\x81") + one, 2, false,
         [](const ParsedSettings& p) {
             // Each odd byte gets a character of its own instead of being dropped. The final lead
             // byte stands right before the closing quote and must not swallow it, or the record
             // after it would be lost.
             EXPECT_EQ(p.memos[0].label1.caption, "a\u0080\uF8F0z\uF781");
             EXPECT_TRUE(p.inexact);  // the lone lead byte
         }},
        {"5-character option string", Record("00100", "shown"), 1, false,
         [](const ParsedSettings& p) {
             // A string of the wrong length is replaced as a whole, so the "1" at its character 3
             // does not make this a macro memo.
             EXPECT_EQ(p.memos[0].label1.tag, kDefaultOptions);
             EXPECT_EQ(p.memos[0].label1.caption, "shown");  // not taken as macro source
         }},
        {"junk after a closing quote and spaces before values",
         "  \"0001100000\"junk, 7,2,3,4,5,6,\"t\"  ,\"Sans\",9,0,0,255,0,\"p\"\r\n", 1, false,
         [](const ParsedSettings& p) {
             // Whatever stands between a closing quote and the next comma is skipped, as are
             // spaces before a value, so the fields after them keep their places.
             EXPECT_EQ(p.memos[0].top, 7);
             EXPECT_EQ(p.memos[0].label1.alignment, Alignment::Right);
             EXPECT_TRUE(p.memos[0].label1.font.strike);
             EXPECT_EQ(p.memos[0].image1.tag, "p");
         }},
        {"UTF-8 after a byte-order mark", "\xEF\xBB\xBF" + Record("0000000000", "ünï"), 1, false,
         [](const ParsedSettings& p) { EXPECT_EQ(p.memos[0].label1.caption, "ünï"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ParsedSettings p = ParseSettings(c.bytes, fresh);
        EXPECT_EQ(p.memos.size(), c.memos);
        EXPECT_EQ(p.stoppedAtError, c.stopped);
        for (std::size_t i = 0; i < p.memos.size(); ++i) EXPECT_EQ(p.memos[i].tag, std::to_string(i));
        // The checks index into memos, so they run only when the expected number was loaded; a
        // wrong count has already been reported above.
        if (c.check && p.memos.size() == c.memos) c.check(p);
    }

    // Garbage never crashes, and whatever loads is still well-formed.
    const ParsedSettings p = ParseSettings(garbage, fresh);
    for (std::size_t i = 0; i < p.memos.size(); ++i) {
        EXPECT_EQ(p.memos[i].tag, std::to_string(i));
        // Counted in characters, not bytes, since garbage may decode to characters that take
        // several bytes in UTF-8.
        EXPECT_EQ(CharLength(p.memos[i].label1.tag), 10u);
    }
}

TEST_F(SettingsSave, ADamagedFileIsKeptBesideItBeforeTheFirstSave) {
    const std::string damaged = Record("0000000000", "kept") + "\"0000000000\",1,2,3,4,5,6,\"lost";
    WriteBytes(ini_, damaged);
    SettingsFile file(ini_.string());
    ParsedSettings loaded = file.Load(MemoFields{});
    ASSERT_EQ(loaded.memos.size(), 1u);
    EXPECT_TRUE(loaded.stoppedAtError);
    EXPECT_TRUE(file.BackupPending());
    EXPECT_EQ(ReadBytes(ini_), damaged);  // loading never writes

    // The save first puts the damaged bytes aside and then writes only what was loaded. The
    // unfinished second record survives in the backup alone.
    ASSERT_TRUE(file.Save(Pointers(loaded.memos)));
    EXPECT_EQ(ReadBytes(dir_ / "KAMIBA.INI.bak"), damaged);
    EXPECT_EQ(ReadBytes(ini_), Record("0000000000", "kept"));
    EXPECT_FALSE(file.BackupPending());

    // Only the first save keeps the old file.
    fs::remove(dir_ / "KAMIBA.INI.bak");
    ASSERT_TRUE(file.Save(Pointers(loaded.memos)));
    EXPECT_FALSE(fs::exists(dir_ / "KAMIBA.INI.bak"));
    EXPECT_TRUE(Strays().empty());
}

TEST_F(SettingsSave, ASoundFileGetsNoBackup) {
    // The empty string has to stay last, because the check after the loop expects the file that
    // this pass leaves behind. Saving no memos writes an empty file.
    for (const std::string& bytes : {Golden(), Golden() + "\r\n\r\n", std::string()}) {
        WriteBytes(ini_, bytes);
        SettingsFile file(ini_.string());
        ParsedSettings loaded = file.Load(MemoFields{});
        EXPECT_FALSE(file.BackupPending());
        ASSERT_TRUE(file.Save(Pointers(loaded.memos)));
        EXPECT_FALSE(fs::exists(dir_ / "KAMIBA.INI.bak"));
    }
    EXPECT_EQ(ReadBytes(ini_), "");
    SettingsFile missing((dir_ / "NONE.INI").string());
    EXPECT_TRUE(missing.Load(MemoFields{}).memos.empty());
    EXPECT_FALSE(missing.BackupPending());
}

// Folders at the backup name and at the first numbered names.
void BlockBackupNames(const fs::path& dir, int numbered) {
    // A folder at a name keeps a backup file from being put there. With numbered at 0 only the
    // plain backup name is blocked.
    fs::create_directory(dir / "KAMIBA.INI.bak");
    for (int n = 1; n <= numbered; ++n) fs::create_directory(dir / ("KAMIBA.INI.bak." + std::to_string(n)));
}

TEST_F(SettingsSave, ABlockedBackupNameMovesTheBackupToTheNextFreeName) {
    const std::string damaged = Record("0000000000", "kept") + "\"0000000000\",1,2";
    struct Case {
        const char* name;
        int blocked;       // numbered names that are folders too
        bool plantedFile;  // KAMIBA.INI.bak.1 is an older file, never replaced
        const char* keptAt;
    } cases[] = {
        {"FolderAtTheBackupName", 0, false, "KAMIBA.INI.bak.1"},
        {"OlderNumberedBackupStays", 0, true, "KAMIBA.INI.bak.2"},
        {"SeveralFolders", 3, false, "KAMIBA.INI.bak.4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one folder, so each begins by clearing what the last one left; an old
        // numbered backup would shift the name expected next.
        for (const auto& e : fs::directory_iterator(dir_)) fs::remove_all(e.path());
        WriteBytes(ini_, damaged);
        BlockBackupNames(dir_, c.blocked);
        if (c.plantedFile) WriteBytes(dir_ / "KAMIBA.INI.bak.1", "older");
        SettingsFile file(ini_.string());
        ParsedSettings loaded = file.Load(MemoFields{});
        ASSERT_TRUE(file.Save(Pointers(loaded.memos)));
        EXPECT_EQ(ReadBytes(ini_), Record("0000000000", "kept"));
        EXPECT_EQ(ReadBytes(dir_ / c.keptAt), damaged);
        EXPECT_EQ(file.LastBackupNote().keptAt, (dir_ / c.keptAt).string());
        EXPECT_FALSE(file.LastBackupNote().failed);
        if (c.plantedFile) {
            EXPECT_EQ(ReadBytes(dir_ / "KAMIBA.INI.bak.1"), "older");
        }
        EXPECT_TRUE(fs::is_directory(dir_ / "KAMIBA.INI.bak"));
        EXPECT_FALSE(file.BackupPending());
        // The next save has no backup to make and says nothing of one.
        ASSERT_TRUE(file.Save(Pointers(loaded.memos)));
        EXPECT_TRUE(file.LastBackupNote().keptAt.empty());
    }
}

TEST_F(SettingsSave, ADamagedFileWithNoFreeBackupNameStays) {
    const std::string damaged = Record("0000000000", "kept") + "\"0000000000\",1,2";
    WriteBytes(ini_, damaged);
    BlockBackupNames(dir_, SettingsFile::kBackupAlternatives);
    SettingsFile file(ini_.string());
    ParsedSettings loaded = file.Load(MemoFields{});
    // The damaged bytes exist nowhere else, so the save gives up rather than overwrite them. The
    // backup stays pending afterwards.
    EXPECT_FALSE(file.Save(Pointers(loaded.memos)));
    EXPECT_EQ(ReadBytes(ini_), damaged);
    EXPECT_TRUE(file.BackupPending());
}

TEST_F(SettingsSave, AWantedBackupKeepsTheSoundFileAndNeverStopsTheSave) {
    // With -1 no name is blocked. Zero would not do for that, as BlockBackupNames always puts a
    // folder at the plain name.
    for (const int blocked : {-1, SettingsFile::kBackupAlternatives}) {
        SCOPED_TRACE(blocked);
        for (const auto& e : fs::directory_iterator(dir_)) fs::remove_all(e.path());
        WriteBytes(ini_, Golden());
        if (blocked >= 0) BlockBackupNames(dir_, blocked);
        SettingsFile file(ini_.string());
        ParsedSettings loaded = file.Load(MemoFields{});
        file.KeepBackupAtNextSave();
        // Even the very bytes loaded are written again, so that the backup is there.
        ASSERT_TRUE(file.Save(Pointers(loaded.memos)));
        // Unlike the backup of a damaged file, this one may fail without failing the save; the
        // failure is only reported in the note.
        EXPECT_EQ(file.LastBackupNote().failed, blocked >= 0);
        if (blocked < 0) {
            EXPECT_EQ(ReadBytes(dir_ / "KAMIBA.INI.bak"), Golden());
        }
        // Only the one save keeps it.
        loaded.memos[0].left += 15;
        if (blocked < 0) fs::remove(dir_ / "KAMIBA.INI.bak");
        ASSERT_TRUE(file.Save(Pointers(loaded.memos)));
        EXPECT_FALSE(file.LastBackupNote().failed);
        if (blocked < 0) {
            EXPECT_FALSE(fs::exists(dir_ / "KAMIBA.INI.bak"));
        }
    }
}

TEST_F(SettingsSave, AFolderInPlaceOfTheFileLoadsNothingAndCannotBeSaved) {
    fs::create_directory(ini_);
    SettingsFile file(ini_.string());
    EXPECT_TRUE(file.Load(MemoFields{}).memos.empty());
    std::vector<MemoFields> memos = GoldenMemos();
    EXPECT_FALSE(file.Save(Pointers(memos)));
    EXPECT_TRUE(fs::is_directory(ini_));
}

TEST_F(SettingsSave, ModesAreKeptOrPrivate) {
    // With the umask cleared, a mode of 0600 on the new file can only come from the save itself
    // and not from the settings of whoever runs the test.
    const mode_t old = ::umask(0);
    std::vector<MemoFields> memos = GoldenMemos();
    SettingsFile file(ini_.string());
    ASSERT_TRUE(file.Save(Pointers(memos)));
    struct stat st {};
    ASSERT_EQ(::stat(ini_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);

    ASSERT_EQ(::chmod(ini_.c_str(), 0644), 0);
    ASSERT_TRUE(file.Save(Pointers(memos)));
    ASSERT_EQ(::stat(ini_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    ::umask(old);
}

TEST_F(SettingsSave, AFailedWriteLeavesTheOldFileWhole) {
    WriteBytes(ini_, Golden());
    // Enough records to pass the 4096-byte limit below: the 10 option characters and 14 commas of
    // each already make 200 * 24 = 4800 bytes. The tags only have to be non-empty for the memos to
    // be written.
    std::vector<MemoFields> memos(200, GoldenMemos()[0]);
    for (MemoFields& m : memos) m.tag = "0";

    // A file-size limit makes the write itself fail, whoever runs the test.
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Going over the limit raises SIGXFSZ, which by default ends the process. While it is ignored,
    // the write returns an error that the save can handle.
    auto* oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Only the soft limit is lowered, because a process without privileges could not raise the
    // hard limit again.
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    SettingsFile file(ini_.string());
    // The result is stored and checked only after the limit is lifted, since a failure message
    // written to a log file would itself run into the limit.
    const bool saved_ok = file.Save(Pointers(memos)).Ok();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(saved_ok);
    EXPECT_EQ(ReadBytes(ini_), Golden());
    EXPECT_TRUE(Strays().empty());

    // The parent folders do not exist, and the save is expected to fail rather than create them.
    SettingsFile nowhere((dir_ / "no" / "such" / "KAMIBA.INI").string());
    EXPECT_FALSE(nowhere.Save(Pointers(memos)));
}

TEST_F(SettingsSave, ALinkedFileIsRewrittenWhereTheLinkPoints) {
    fs::create_directory(dir_ / "real");
    const fs::path real = dir_ / "real" / "memo.ini";
    WriteBytes(real, "old");
    fs::create_symlink(real, ini_);
    std::vector<MemoFields> memos = GoldenMemos();
    SettingsFile file(ini_.string());
    ASSERT_TRUE(file.Save(Pointers(memos)));
    // Replacing the link with a plain file would leave the real file at its old content, so both
    // the link and the target are checked.
    EXPECT_TRUE(fs::is_symlink(ini_));
    EXPECT_EQ(ReadBytes(real), Golden());
}

}  // namespace
}  // namespace kamiba
