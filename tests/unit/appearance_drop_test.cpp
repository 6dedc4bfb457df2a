// Files dropped onto memos: pictures become the memo's picture, other files its text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/handlers.h"
#include "appearance/dropped_files.h"
#include "common/cp932.h"
#include "fake/memo_fixture.h"
#include "model/memo_set.h"

namespace kamiba {
namespace {

class DropTest : public MemoFixture {
protected:
    // The program started with the drop switch, which lets files be dropped on memos.
    void StartDropping(const std::vector<std::string>& records) { StartWith(records, "/drop"); }
    // Calls the handler directly, so the window's acceptDrops flag is not consulted here; a drop
    // that does nothing was turned down by the handler itself. Slot is the memo's index, and the
    // paths are handled as one drop.
    void Drop(int slot, const std::vector<std::string>& paths) { OnFilesDropped(*program, slot, paths); }
};

TEST_F(DropTest, PictureNamesAreFoundAnywhereInAnyCase) {
    struct Row {
        const char* name;
        bool picture;
    };
    // The dot and the extension must appear together, at any place in the name: "photo.bmp.txt"
    // counts because of ".bmp" in its middle, while "bmp" and "abmp.txt" lack the dot before it.
    const Row rows[] = {{"photo.bmp.txt", true}, {"chart.Wmf", true}, {"ICON.ICO", true},  {"a.rle", true},
                        {"x.png", true},         {"x.JPG", true},     {"x.jpeg", true},    {"x.gif", true},
                        {"notes.txt", false},    {"bmp", false},      {"abmp.txt", false}, {"", false}};
    for (const Row& r : rows) EXPECT_EQ(IsPictureFileName(r.name), r.picture) << r.name;
}

TEST_F(DropTest, APictureBecomesThePictureOfTheMemoItWasDroppedOn) {
    platform.pictures["/d/photo.bmp.txt"] = {600, 300};
    StartDropping({Record("a"), Record("b", 5000)});
    // Starts with the other memo current, so that finding 1 afterwards shows the drop itself made
    // its target current.
    program->CurrentMemo = 0;
    Drop(1, {"/d/photo.bmp.txt"});
    EXPECT_EQ(Window(1)->picture, "/d/photo.bmp.txt");
    EXPECT_EQ(program->CurrentMemo, 1);
    // The drop saves at once, and only the picture field of b's record differs from the start.
    EXPECT_EQ(Settings(),
              Record("a") + Record("b", 5000, 1000, 3000, 1500, "0000000000", "/d/photo.bmp.txt"));
    // Replacing a picture keeps no put-back copy; only replaced text does.
    EXPECT_TRUE(program->UndoStack.empty());
}

TEST_F(DropTest, ThreeFilesOnOneMemoLeaveTheLastPictureAndTheLastText) {
    platform.pictures["/d/1.bmp"] = {600, 300};
    platform.pictures["/d/2.Wmf"] = {900, 300};
    platform.files["/d/first.txt"] = "first";
    platform.files["/d/second.txt"] = "second";
    StartDropping({Record("a")});
    // Pictures and texts alternate, so each kind must replace only its own: 2.Wmf follows a text
    // file and still replaces 1.bmp, and second.txt leaves that picture in place.
    Drop(0, {"/d/1.bmp", "/d/first.txt", "/d/2.Wmf", "/d/second.txt"});
    EXPECT_EQ(Window(0)->picture, "/d/2.Wmf");
    EXPECT_EQ(Window(0)->text, "second");
    // Each text file first keeps a put-back copy of what it replaces.
    ASSERT_EQ(program->UndoStack.size(), 2u);
    // Oldest first: "a" was pushed when first.txt replaced it, then "first" when second.txt did.
    EXPECT_EQ(program->UndoStack[0].label1.caption, "a");
    EXPECT_EQ(program->UndoStack[1].label1.caption, "first");
    EXPECT_EQ(Settings(), Record("second", 1000, 1000, 3000, 1500, "0000000000", "/d/2.Wmf"));
}

TEST_F(DropTest, TextFilesGiveTheirFirstBytesDecodedAndWithoutDoubleQuotes) {
    struct Row {
        const char* name;
        std::string bytes;
        std::string text;
    };
    // Three different letters show which part is kept: 2048 bytes are all the a's, all the b's and
    // 48 c's.
    const std::string ascii3000 = std::string(1000, 'a') + std::string(1000, 'b') + std::string(1000, 'c');
    const std::string kana = "あいう";                         // 3 bytes each in UTF-8
    const std::string sjisKana = EncodeCp932("あいう").bytes;  // 2 bytes each in CP932
    const std::vector<Row> rows = {
        {"First2048Bytes", ascii3000, ascii3000.substr(0, 2048)},
        {"QuotesBecomeApostrophes", "say \"hi\"", "say 'hi'"},
        {"Utf8", "日本語テキスト", "日本語テキスト"},
        {"Utf8WithMark", "\xEF\xBB\xBFmark", "mark"},
        {"Cp932", EncodeCp932("日本語テキスト").bytes, "日本語テキスト"},
        {"LineEndsBecomeCrLf", "a\nb\r\nc\rd", "a\r\nb\r\nc\r\nd"},
        // 2047 bytes of ASCII and the first byte of a three-byte character.
        {"Utf8CharacterCutAtTheLimit", std::string(2047, 'x') + kana, std::string(2047, 'x')},
        // 2045 bytes put a three-byte character exactly at the end: it is whole.
        {"Utf8CharacterEndingAtTheLimit", std::string(2045, 'x') + kana, std::string(2045, 'x') + "あ"},
        // 2047 bytes of ASCII and the lead byte of a two-byte character.
        {"Cp932CharacterCutAtTheLimit", std::string(2047, 'x') + sjisKana, std::string(2047, 'x')},
        {"Cp932CharacterEndingAtTheLimit", std::string(2046, 'x') + sjisKana, std::string(2046, 'x') + "あ"},
        {"Empty", "", ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Each row gets its own platform and program, so no text or undo copy carries over. The
        // program is declared second and therefore destroyed first, while its platform still
        // exists.
        FakePlatform fresh;
        Program p(fresh);
        fresh.WriteSettingsBytes(EncodeCp932(Record("a")).bytes);
        ASSERT_TRUE(StartUp(p, "/drop"));
        fresh.files["/d/t.txt"] = r.bytes;
        OnFilesDropped(p, 0, {"/d/t.txt"});
        EXPECT_EQ(p.Memos[0].label1.caption, r.text);
        EXPECT_EQ(fresh.WindowOf(0)->text, r.text);
    }
}

TEST_F(DropTest, TextGoesIntoTheSourceOfAMacroMemo) {
    platform.files["/d/t.txt"] = "$(date)$";
    // In a macro memo label2 holds the source and label1 the text shown, so the drop must change
    // label2 and leave label1 as start-up left it.
    StartDropping({Record("shown", 1000, 1000, 3000, 1500, "0010000000")});
    const std::string shownBefore = MemoAt(0).label1.caption;
    Drop(0, {"/d/t.txt"});
    EXPECT_EQ(MemoAt(0).label2.caption, "$(date)$");
    EXPECT_EQ(MemoAt(0).label1.caption, shownBefore);
}

TEST_F(DropTest, ALongNameIsUsedWhole) {
    // The folder part is 284 bytes, which makes the picture's path 295 and the text's 292; the
    // assertion below guards the length if these names change.
    const std::string dir = "/d/" + std::string(280, 'n') + "/";
    const std::string picture = dir + "picture.bmp";
    const std::string text = dir + "text.txt";
    ASSERT_GT(picture.size(), 290u);
    platform.pictures[picture] = {600, 300};
    platform.files[text] = "long";
    StartDropping({Record("a")});
    Drop(0, {picture, text});
    EXPECT_EQ(MemoAt(0).image1.tag, picture);
    EXPECT_EQ(MemoAt(0).label1.caption, "long");
}

TEST_F(DropTest, AFolderOrUnreadableFileChangesNothingButTheOthersOfTheDropApply) {
    platform.pictures["/d/old.bmp"] = {600, 300};
    platform.files["/d/good.txt"] = "good";
    StartDropping({Record("a", 1000, 1000, 3000, 1500, "0000000000", "/d/old.bmp")});
    // Failures stand before and after the good file: the handler must go on past the first two,
    // and the last must not clear the text just set. bad.bmp has a picture name but no entry in
    // platform.pictures, so the old picture stays.
    Drop(0, {"/nonexistent/folder", "/d/bad.bmp", "/d/good.txt", "/nonexistent/gone.txt"});
    EXPECT_EQ(MemoAt(0).image1.tag, "/d/old.bmp");
    EXPECT_EQ(Window(0)->picture, "/d/old.bmp");
    EXPECT_EQ(MemoAt(0).label1.caption, "good");
    // The one copy is from good.txt; a file that cannot be read pushes none.
    EXPECT_EQ(program->UndoStack.size(), 1u);
    EXPECT_EQ(Settings(), Record("good", 1000, 1000, 3000, 1500, "0000000000", "/d/old.bmp"));
}

TEST_F(DropTest, WithoutTheDropSwitchADropDoesNothing) {
    platform.files["/d/t.txt"] = "dropped";
    StartWith({Record("a")});
    // Comes after start-up, so that SettingsWritten below tells of the drop alone.
    ForgetSettings();
    Drop(0, {"/d/t.txt"});
    EXPECT_EQ(MemoAt(0).label1.caption, "a");
    EXPECT_FALSE(SettingsWritten());
    EXPECT_FALSE(Window(0)->acceptDrops);
}

}  // namespace
}  // namespace kamiba
