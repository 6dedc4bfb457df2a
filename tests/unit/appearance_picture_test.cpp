// The イメージ commands: choosing, clearing and fitting a memo's picture.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "appearance/picture_commands.h"
#include "fake/memo_fixture.h"
#include "model/memo_set.h"

namespace kamiba {
namespace {

using enum MenuItem;

// Runs the picture commands of a memo's menu against a fake platform that knows each picture by
// path and size. A test registers pictures, starts with records that name them, queues an answer
// if a file dialog will open, and picks the command with Choose. It then compares three places
// that can differ: the picture the window shows, the name kept in image1.tag, and the saved
// record. Several tests turn on that difference, because a file that fails to load is forgotten by
// name while the window goes on showing the old picture.
class PictureCommandTest : public MemoFixture {
protected:
    // Position and options are fixed, so a test that compares saved records varies only the text,
    // the size and the picture's name.
    std::string WithPicture(const std::string& text, int width, int height, const std::string& picture) {
        return Record(text, 1000, 1000, width, height, "0000000000", picture);
    }
};

TEST_F(PictureCommandTest, TheFilterHasEveryFormatFirstThenTheModernOnesThenEachOldOne) {
    // The string is a run of label|patterns| pairs. The first label names four patterns, but its
    // pattern list has eight, so the modern formats are also found under the first entry. The
    // half-width katakana are written as escapes, which keeps them from being mistaken for
    // full-width ones.
    EXPECT_EQ(
        kPictureFileFilter,
        "すべてのグラフィック(*.bmp;*.rle;*.ico;*.wmf)|*.bmp;*.rle;*.ico;*.wmf;*.png;*.jpg;*.jpeg;*.gif|"
        "その他のグラフィック(*.png;*.jpg;*.jpeg;*.gif)|*.png;*.jpg;*.jpeg;*.gif|"
        "Windows \uFF8B\uFF9E\uFF6F\uFF84\uFF8F\uFF6F\uFF8C\uFF9F(*.bmp)|*.bmp|"
        "Windows \uFF92\uFF80\uFF8C\uFF67\uFF72\uFF99(*.wmf)|*.wmf|"
        "Windows RLE(*.rle)|*.rle|"
        "Windows \uFF71\uFF72\uFF7A\uFF9D\uFF9F(*.ico)|*.ico|");
}

TEST_F(PictureCommandTest, ChoosingAPictureShowsItAndSavesItsName) {
    platform.pictures["/p/old.bmp"] = {600, 600};
    platform.pictures["/p/new.wmf"] = {1500, 900};
    StartWith({WithPicture("a", 3000, 1500, "/p/old.bmp")});
    // The answer has to be queued before Choose, because the dialog opens and is answered inside
    // that call.
    platform.fileAnswers.push_back("/p/new.wmf");
    Choose(0, M_FILE_IMAGE_SET);
    ASSERT_EQ(platform.fileDialogs.size(), 1u);
    EXPECT_EQ(platform.fileDialogs[0].filter, kPictureFileFilter);
    // The dialog starts at the picture the memo has now.
    EXPECT_EQ(platform.fileDialogs[0].startFile, "/p/old.bmp");
    EXPECT_EQ(Window(0)->picture, "/p/new.wmf");
    // The new picture is 1500 x 900 and the memo stays 3000 x 1500: only the size commands fit a
    // memo to its picture.
    EXPECT_EQ(Settings(), WithPicture("a", 3000, 1500, "/p/new.wmf"));
    EXPECT_EQ(program->DragState, DragStage::Idle);
}

TEST_F(PictureCommandTest, CancellingTheDialogChangesNothing) {
    platform.pictures["/p/old.bmp"] = {600, 600};
    StartWith({WithPicture("a", 3000, 1500, "/p/old.bmp")});
    ForgetSettings();
    // No answer is queued, and the fake dialog then behaves as cancelled.
    Choose(0, M_FILE_IMAGE_SET);
    ASSERT_EQ(platform.fileDialogs.size(), 1u);
    EXPECT_EQ(Window(0)->picture, "/p/old.bmp");
    EXPECT_EQ(MemoAt(0).image1.tag, "/p/old.bmp");
    EXPECT_FALSE(SettingsWritten());
}

TEST_F(PictureCommandTest, AFileThatDoesNotLoadIsForgottenButThePictureShownStays) {
    platform.pictures["/p/old.bmp"] = {600, 600};
    StartWith({WithPicture("a", 3000, 1500, "/p/old.bmp")});
    // This path is not registered as a picture, so loading it fails after the dialog was
    // confirmed.
    platform.fileAnswers.push_back("/p/notapicture.bmp");
    Choose(0, M_FILE_IMAGE_SET);
    EXPECT_EQ(Window(0)->picture, "/p/old.bmp");
    // The name is emptied although the old picture is still on the window, so the saved record
    // names no picture and the next start would show none.
    EXPECT_EQ(MemoAt(0).image1.tag, "");
    EXPECT_EQ(Settings(), WithPicture("a", 3000, 1500, ""));
}

TEST_F(PictureCommandTest, ClearTakesThePictureOffAndForgetsIt) {
    platform.pictures["/p/old.bmp"] = {600, 600};
    StartWith({WithPicture("a", 3000, 1500, "/p/old.bmp")});
    Choose(0, M_FILE_IMAGE_CLEAR);
    EXPECT_EQ(Window(0)->picture, "");
    EXPECT_EQ(Settings(), WithPicture("a", 3000, 1500, ""));
}

// One size command with the memo and picture it starts from and the memo size it must give. All
// sizes are in twips.
struct FitRow {
    const char* name;
    MenuItem item;
    int width, height;  // the memo before
    TwipSize picture;   // the picture's own size
    int wantWidth, wantHeight;
};

class PictureFitTest : public PictureCommandTest, public ::testing::WithParamInterface<FitRow> {};

// OwnSize adds the border of 45 on each side: 1500 + 90 = 1590 and 900 + 90 = 990. The other two
// commands keep one outer side and scale the other by the picture's ratio, with no border in the
// sum: a width of 3000 with a 1000 x 500 picture gives 3000 x 500 / 1000 = 1500.
TEST_P(PictureFitTest, TheMemoTakesTheSizeOfItsPicture) {
    const FitRow& row = GetParam();
    platform.pictures["/p/x.bmp"] = row.picture;
    StartWith({WithPicture("a", row.width, row.height, "/p/x.bmp")});
    Choose(0, row.item);
    EXPECT_EQ(Geometry(0), (TwipRect{1000, 1000, row.wantWidth, row.wantHeight}));
    EXPECT_EQ(Window(0)->geometry, Geometry(0));
    // The content area lies 45 twips inside each edge, so it must follow the new size; 1590 x 990
    // leaves exactly the picture's 1500 x 900.
    EXPECT_EQ(Window(0)->contentRect, (TwipRect{45, 45, row.wantWidth - 90, row.wantHeight - 90}));
    EXPECT_EQ(Settings(), WithPicture("a", row.wantWidth, row.wantHeight, "/p/x.bmp"));
}

// The row names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Rows, PictureFitTest,
    ::testing::Values(FitRow{"OwnSize", M_IMAGE_SIZE, 3000, 1500, {1500, 900}, 1590, 990},
                      FitRow{"WidthTwoToOne", M_IMAGE_WIDTH, 3000, 2000, {1000, 500}, 3000, 1500},
                      FitRow{"HeightTwoToOne", M_IMAG_HEIGHT, 3000, 1200, {1000, 500}, 2400, 1200},
                      // 2000 x 7 / 3 = 4666.67 and 1000 x 3 / 7 = 428.57: whole twips, rounded.
                      FitRow{"WidthRounded", M_IMAGE_WIDTH, 2000, 900, {300, 700}, 2000, 4667},
                      FitRow{"HeightRounded", M_IMAG_HEIGHT, 3000, 1000, {300, 700}, 429, 1000}),
    [](const ::testing::TestParamInfo<FitRow>& row) { return std::string(row.param.name); });

TEST_F(PictureCommandTest, SizeCommandsOnAMemoWithoutPictureChangeAndSaveNothing) {
    StartWith({Record("a", 1000, 1000, 3000, 1500)});
    ForgetSettings();
    for (MenuItem item : {M_IMAGE_SIZE, M_IMAGE_WIDTH, M_IMAG_HEIGHT}) {
        Choose(0, item);
        EXPECT_EQ(Geometry(0), (TwipRect{1000, 1000, 3000, 1500})) << MenuEntryOf(item).name;
        // A command that finds nothing to do still has to end the menu's drag state, or the memo
        // would be left as if its menu were open.
        EXPECT_EQ(program->DragState, DragStage::Idle) << MenuEntryOf(item).name;
    }
    EXPECT_FALSE(SettingsWritten());
    // Without a picture name the commands stop before they try to load a file.
    EXPECT_TRUE(platform.pictureLoads.empty());
}

TEST_F(PictureCommandTest, ASizeCommandOnAPictureWhoseFileWentForgetsItAndKeepsTheSize) {
    platform.pictures["/p/x.bmp"] = {1500, 900};
    StartWith({WithPicture("a", 3000, 1500, "/p/x.bmp")});
    // The file goes after the start, so the window has the picture loaded while the size command,
    // which loads the file again, finds nothing.
    platform.pictures.erase("/p/x.bmp");
    Choose(0, M_IMAGE_WIDTH);
    // Without a picture size there is nothing to scale by, so the memo keeps its own; the name is
    // forgotten as after a failed choice.
    EXPECT_EQ(Geometry(0), (TwipRect{1000, 1000, 3000, 1500}));
    EXPECT_EQ(Window(0)->picture, "/p/x.bmp");
    EXPECT_EQ(Settings(), WithPicture("a", 3000, 1500, ""));
}

TEST_F(PictureCommandTest, AMissingFileIsForgottenAtTheNextSave) {
    StartWith({WithPicture("a", 3000, 1500, "/p/gone.bmp"), Record("b", 5000)});
    EXPECT_EQ(Window(0)->picture, "");
    // Memo 1 has no picture to clear, but the command saves all the same. A save writes every
    // record, and this is how the missing name of memo 0 leaves the file.
    Choose(1, M_FILE_IMAGE_CLEAR);
    EXPECT_EQ(Settings(), WithPicture("a", 3000, 1500, "") + Record("b", 5000));
}

}  // namespace
}  // namespace kamiba
