// Peeling memos off, the undo stack and putting memos back.
#include <gtest/gtest.h>

#include <string>

#include "common/title.h"
#include "fake/memo_fixture.h"
#include "model/memo_set.h"
#include "placement/placement.h"

namespace kamiba {
namespace {

// Follows memos from the peel command onto program->UndoStack and back. Peeling puts a copy on the
// stack, frees the slot and saves; putting back takes the newest copy, gives it a free slot,
// centres it on the screen, makes it CurrentMemo and saves. Replacing a memo's text also leaves
// the old version on the stack. The put-back entries in both menus are enabled while the stack
// holds something, and a locked memo is refused. The expected positions come from a screen of 9600
// x 7200 twips.
class PlacementUndoTest : public MemoFixture {
protected:
    // Reads the entry in both menus and reports a failure if they differ, so a caller tests the
    // two with one call.
    bool PutBackEnabled() {
        const bool popup = platform.MenuOf(MenuItem::M_FILE_MODOSU).enabled;
        EXPECT_EQ(popup, platform.MenuOf(MenuItem::SETTEI_MODOSU).enabled);
        return popup;
    }
};

// Bold and italic, its own colours and a picture, so that every field of a copy shows.
std::string RichRecord(const std::string& text, int left, int top, int width, int height,
                       const std::string& options = "0000000000") {
    // The record stores top before left, then the size, then the text area, 90 twips smaller each
    // way. After the font size come bold and italic, with -1 for true, then back colour 255 and
    // text colour 16711680.
    return "\"" + options + "\"," + std::to_string(top) + "," + std::to_string(left) + "," +
           std::to_string(width) + "," + std::to_string(height) + "," + std::to_string(width - 90) + "," +
           std::to_string(height - 90) + ",\"" + text +
           "\",\"IPAMincho\",12,-1,-1,255,16711680,\"/pic/a.bmp\"\r\n";
}

TEST_F(PlacementUndoTest, PeelThreeThenPutBackThreeInReverseOrder) {
    platform.pictures["/pic/a.bmp"] = TwipSize{600, 600};
    StartWith({RichRecord("one", 100, 100, 3000, 1500),
               RichRecord("two", 200, 2000, 2001, 1001, "0000001000"),
               Record("three", 300, 4000, 4500, 999, "0000000100")});
    EXPECT_FALSE(PutBackEnabled());

    Choose(0, MenuItem::M_FILE_HAGASU);
    EXPECT_TRUE(PutBackEnabled());
    EXPECT_EQ(Settings(), RichRecord("two", 200, 2000, 2001, 1001, "0000001000") +
                              Record("three", 300, 4000, 4500, 999, "0000000100"));
    EXPECT_FALSE(Window(0));
    Choose(1, MenuItem::M_FILE_HAGASU);
    EXPECT_EQ(Settings(), Record("three", 300, 4000, 4500, 999, "0000000100"));
    Choose(2, MenuItem::M_FILE_HAGASU);
    EXPECT_EQ(Settings(), "");
    EXPECT_EQ(program->UndoStack.size(), 3u);

    // With no memo left the editor is the way back.
    ASSERT_TRUE(platform.editor.visible);
    OnMenuCommand(*program, MenuItem::SETTEI_MODOSU);
    EXPECT_FALSE(platform.editor.visible);
    EXPECT_TRUE(PutBackEnabled());
    // Centred: 9600 \ 2 - 4500 \ 2 = 2550, 7200 \ 2 - 999 \ 2 = 3101.
    const std::string three = Record("three", 2550, 3101, 4500, 999, "0000000100");
    // Each half is cut to a whole twip before the subtraction: halving the difference 7200 - 999
    // at once would give 3100, not 3101.
    EXPECT_EQ(Settings(), three);
    // With every slot free the memo takes slot 0, not the slot 2 it was peeled from.
    EXPECT_EQ(program->CurrentMemo, 0);

    Choose(0, MenuItem::M_FILE_MODOSU);
    // 4800 - 1000 = 3800, 3600 - 500 = 3100.
    const std::string two = RichRecord("two", 3800, 3100, 2001, 1001, "0000001000");
    EXPECT_EQ(Settings(), three + two);
    EXPECT_EQ(program->CurrentMemo, 1);
    EXPECT_TRUE(PutBackEnabled());
    EXPECT_FALSE(Window(1)->topmost);  // applied at the next ApplyTopmostFlags, not here

    Choose(1, MenuItem::M_FILE_MODOSU);
    // 4800 - 1500 = 3300 and 3600 - 750 = 2850, the place the tests below also expect for a memo
    // of 3000 x 1500.
    const std::string one = RichRecord("one", 3300, 2850, 3000, 1500);
    EXPECT_EQ(Settings(), three + two + one);
    EXPECT_FALSE(PutBackEnabled());
    EXPECT_TRUE(program->UndoStack.empty());

    FakeMemoWindow* w = Window(2);
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->visible);
    EXPECT_EQ(w->geometry, (TwipRect{3300, 2850, 3000, 1500}));
    EXPECT_EQ(w->text, "one");
    EXPECT_EQ(w->backColor, 255);
    EXPECT_EQ(w->textColor, 16711680);
    EXPECT_EQ(w->font, (MemoFont{"IPAMincho", 12, true, true, false, false}));
    EXPECT_EQ(w->picture, "/pic/a.bmp");

    // Nothing left to bring back: the command does nothing.
    ForgetSettings();
    OnMenuCommand(*program, MenuItem::M_FILE_MODOSU);
    EXPECT_EQ(CountMemos(*program), 3);
    EXPECT_FALSE(SettingsWritten());
}

TEST_F(PlacementUndoTest, PeelingTheLastMemoShowsTheEditorWithTheTitle) {
    StartWith({Record("only")});
    Choose(0, MenuItem::M_FILE_HAGASU);
    EXPECT_EQ(CountMemos(*program), 0);
    EXPECT_TRUE(platform.editor.visible);
    EXPECT_EQ(platform.editor.text, std::string(kProgramTitle));
    EXPECT_TRUE(platform.editor.allSelected);
    // The editor has no memo behind it, so neither replacing one nor going back to one is on
    // offer.
    EXPECT_FALSE(platform.MenuOf(MenuItem::M_FILE_HARIKAE).enabled);
    EXPECT_FALSE(platform.MenuOf(MenuItem::M_FILE_YAME).enabled);
    EXPECT_EQ(platform.SettingsBytes(), std::string());
    EXPECT_EQ(program->DragState, DragStage::Idle);
    EXPECT_TRUE(platform.Windows().empty());
}

TEST_F(PlacementUndoTest, LockedMemoRefusesToBePeeled) {
    StartWith({Record("a", 1000, 1000, 3000, 1500, "1000000000"), Record("b")});
    const auto before = platform.SettingsBytes();
    Choose(0, MenuItem::M_FILE_HAGASU);
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].text, "ロックされています。");
    EXPECT_EQ(platform.messages[0].title, std::string(kProgramTitle));
    EXPECT_EQ(CountMemos(*program), 2);
    ASSERT_TRUE(Window(0));
    EXPECT_TRUE(Window(0)->visible);
    EXPECT_TRUE(program->UndoStack.empty());
    EXPECT_FALSE(PutBackEnabled());
    EXPECT_EQ(platform.SettingsBytes(), before);
}

TEST_F(PlacementUndoTest, MacroMemoComesBackAsItsSource) {
    StartWith({Record("$(src)$", 1000, 1000, 3000, 1500, "0010000000")});
    // Stands for a macro that has been expanded for display; the copy must hold the source
    // instead.
    MemoAt(0).label1.caption = "expanded";
    Choose(0, MenuItem::M_FILE_HAGASU);
    ASSERT_EQ(program->UndoStack.size(), 1u);
    EXPECT_EQ(program->UndoStack[0].label1.caption, "$(src)$");
    // The third character, which marks a macro, is cleared in the copy, so the source comes back
    // as plain text and is saved that way.
    EXPECT_EQ(program->UndoStack[0].label1.tag, "0000000000");
    OnMenuCommand(*program, MenuItem::SETTEI_MODOSU);
    EXPECT_EQ(MemoAt(0).label1.caption, "$(src)$");
    EXPECT_EQ(Window(0)->text, "$(src)$");
    EXPECT_EQ(Settings(), Record("$(src)$", 3300, 2850, 3000, 1500, "0000000000"));
}

TEST_F(PlacementUndoTest, PutBackTakesAFreshWindowsAlignmentAndLosesAGonePicture) {
    // Right-aligned, struck through and underlined; the picture file does not exist.
    StartWith({Record("a", 1000, 1000, 3000, 1500, "1001111110", "/gone.bmp")});
    MemoAt(0).image1.tag = "/gone.bmp";  // as if it had loaded before the file went
    // A locked memo refuses to be peeled, so the lock goes first; that is why the first character
    // is 0 in the copy.
    LockAllCommand(*program, false);
    Choose(0, MenuItem::M_FILE_HAGASU);
    EXPECT_EQ(program->UndoStack[0].label1.tag, "0001111110");
    EXPECT_EQ(program->UndoStack[0].image1.tag, "/gone.bmp");
    OnMenuCommand(*program, MenuItem::SETTEI_MODOSU);
    EXPECT_EQ(MemoAt(0).label1.alignment, Alignment::Left);
    EXPECT_FALSE(MemoAt(0).label1.font.strike);
    EXPECT_FALSE(MemoAt(0).label1.font.under);
    // Characters 5 and 6 follow the fresh font at the save; 4 keeps the copied alignment.
    EXPECT_EQ(Settings(), Record("a", 3300, 2850, 3000, 1500, "0001001110"));
}

TEST_F(PlacementUndoTest, ReplaceThenPutBackShowsBothVersions) {
    StartWith({Record("old", 100, 100, 3000, 1500)});
    OnLabelDoubleClick(*program, 0);
    ASSERT_TRUE(platform.editor.visible);
    platform.editor.text = "new";
    OnMenuCommand(*program, MenuItem::M_FILE_HARIKAE);
    EXPECT_EQ(MemoAt(0).label1.caption, "new");
    EXPECT_TRUE(PutBackEnabled());
    const Memo& changed = MemoAt(0);
    // Built as text before the put-back, from whatever size and place the replacement gave the
    // memo.
    const std::string changedRecord = Record("new", changed.left, changed.top, changed.width, changed.height);
    EXPECT_EQ(Settings(), changedRecord);

    // Replacing had pushed the old version, so it returns as a second memo beside the changed one,
    // in slot 1.
    Choose(0, MenuItem::M_FILE_MODOSU);
    EXPECT_EQ(CountMemos(*program), 2);
    EXPECT_EQ(program->CurrentMemo, 1);
    EXPECT_EQ(Settings(), changedRecord + Record("old", 3300, 2850, 3000, 1500));
    EXPECT_FALSE(PutBackEnabled());
    // もどす leaves DragState as the pop-up set it.
    EXPECT_EQ(program->DragState, DragStage::PopupOpened);
}

TEST_F(PlacementUndoTest, PeeledSlotIsReusedByThePutBack) {
    StartWith({Record("a"), Record("b"), Record("c")});
    Choose(1, MenuItem::M_FILE_HAGASU);
    // Slots are not closed up: the free one stays between a and c, with its options at their
    // defaults, and LastMemoIndex still points at c.
    EXPECT_EQ(program->LastMemoIndex, 2);
    EXPECT_EQ(MemoAt(1).label1.tag, "0000000000");
    Choose(0, MenuItem::M_FILE_MODOSU);
    EXPECT_EQ(program->CurrentMemo, 1);
    EXPECT_EQ(program->LastMemoIndex, 2);
    EXPECT_EQ(MemoAt(1).tag, "1");
}

TEST_F(PlacementUndoTest, StackKeepsTheNewestThousandCopies) {
    StartWith({Record("a")});
    for (int i = 0; i < 1005; ++i) {
        MemoAt(0).label1.caption = std::to_string(i);
        PushUndoCopy(*program);
    }
    ASSERT_EQ(program->UndoStack.size(), 1000u);
    // Captions 0 to 1004 make 1005 copies; the five oldest, 0 to 4, fall off the front, and the
    // back holds the newest.
    EXPECT_EQ(program->UndoStack.front().label1.caption, "5");
    EXPECT_EQ(program->UndoStack.back().label1.caption, "1004");
}

}  // namespace
}  // namespace kamiba
