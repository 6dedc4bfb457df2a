// Copying memo text to the clipboard and pasting clipboard text into memos.
#include <gtest/gtest.h>

#include <string>

#include "fake/memo_fixture.h"
#include "macro/macro.h"
#include "model/memo_set.h"

namespace kamiba {
namespace {

using enum MenuItem;

class ClipboardTest : public MemoFixture {};

TEST_F(ClipboardTest, CopyThenAppendCopiesJoinWithoutSeparator) {
    StartWith({Record("X"), Record("A", 5000), Record("B\r\nb", 1000, 4000)});
    // The old content must be gone after the first command, which replaces, while the later ones
    // append.
    platform.clipboard = "old";
    // Forgetting the start-up's settings makes the check below speak for the copy command alone.
    ForgetSettings();
    Choose(0, CLIP_COPY_TEXT_NEW);
    EXPECT_EQ(platform.clipboard, "X");
    EXPECT_TRUE(SettingsWritten());
    EXPECT_EQ(program->DragState, DragStage::Idle);
    Choose(1, CLIP_COPY_TEXT_ADD);
    Choose(2, CLIP_COPY_TEXT_ADD);
    // The line break in the result belongs to the third memo; none is added between the pieces.
    EXPECT_EQ(platform.clipboard, "XAB\r\nb");
    // Copying changes no memo.
    EXPECT_EQ(Settings(), Record("X") + Record("A", 5000) + Record("B\r\nb", 1000, 4000));
}

TEST_F(ClipboardTest, CopiesOfAMacroMemoTakeTheShownText) {
    // The start-up already expands the macro: label1 holds the shown text, label2 its source.
    StartWith({Record("$(日時,yyyy)$ year", 1000, 1000, 3000, 1500, "0010000000")});
    ASSERT_EQ(MemoAt(0).label1.caption, "2000 year");  // the clock stands at 2000-01-01
    Choose(0, CLIP_COPY_TEXT_NEW);
    EXPECT_EQ(platform.clipboard, "2000 year");
    Choose(0, CLIP_COPY_TEXT_ADD);
    EXPECT_EQ(platform.clipboard, "2000 year2000 year");
}

TEST_F(ClipboardTest, PasteReplacesTheShownTextWithQuotesAsApostrophes) {
    StartWith({Record("before"), Record("other", 5000)});
    platform.clipboard = "say \"hi\"\r\n二行目";
    ForgetSettings();
    Choose(0, CLIP_PASTE_TEXT_NEW);
    EXPECT_EQ(MemoAt(0).label1.caption, "say 'hi'\r\n二行目");
    EXPECT_EQ(Window(0)->text, "say 'hi'\r\n二行目");
    EXPECT_EQ(platform.clipboard, "say \"hi\"\r\n二行目");  // the clipboard keeps its text
    EXPECT_EQ(Settings(), Record("say 'hi'\r\n二行目") + Record("other", 5000));
    EXPECT_EQ(program->DragState, DragStage::Idle);

    // The clipboard still holds the double quotes, so the append has to convert them again.
    Choose(0, CLIP_PASTE_TEXT_ADD);
    EXPECT_EQ(MemoAt(0).label1.caption, "say 'hi'\r\n二行目say 'hi'\r\n二行目");
    EXPECT_EQ(Window(0)->text, MemoAt(0).label1.caption);
    EXPECT_EQ(Settings(), Record("say 'hi'\r\n二行目say 'hi'\r\n二行目") + Record("other", 5000));
}

TEST_F(ClipboardTest, PastesIntoAMacroMemoGoToItsSource) {
    StartWith({Record("$(日時,yyyy)$", 1000, 1000, 3000, 1500, "0010000000")});
    Memo& m = MemoAt(0);
    ASSERT_EQ(m.label1.caption, "2000");
    platform.clipboard = "$(日時,mm)$";
    Choose(0, CLIP_PASTE_TEXT_NEW);
    EXPECT_EQ(m.label2.caption, "$(日時,mm)$");
    // The shown text follows at the next macro refresh.
    EXPECT_EQ(m.label1.caption, "2000");
    // The window must keep the old text as well, so that it agrees with label1 until the refresh.
    EXPECT_EQ(Window(0)->text, "2000");
    RefreshMacroMemos(*program);
    EXPECT_EQ(m.label1.caption, "01");
    EXPECT_EQ(Window(0)->text, "01");

    // Quotes are also converted in a macro source.
    platform.clipboard = " \"月\"";
    Choose(0, CLIP_PASTE_TEXT_ADD);
    EXPECT_EQ(m.label2.caption, "$(日時,mm)$ '月'");
    // The settings store the source, not the expanded text, so the macro survives a restart.
    EXPECT_EQ(Settings(), Record("$(日時,mm)$ '月'", 1000, 1000, 3000, 1500, "0010000000"));
    // もどす brings the source back as plain text.
    Choose(0, M_FILE_MODOSU);
    // The copy dates from before the replacing paste, so it holds the first source. It comes back
    // as a second memo, behind the changed one.
    EXPECT_EQ(MemoAt(1).label1.caption, "$(日時,yyyy)$");
}

TEST_F(ClipboardTest, AnEmptyClipboardIsTheEmptyText) {
    StartWith({Record("keep")});
    platform.clipboard.clear();
    // Appending the empty text changes nothing, while the replacing paste further down empties the
    // memo.
    Choose(0, CLIP_PASTE_TEXT_ADD);
    EXPECT_EQ(MemoAt(0).label1.caption, "keep");
    Choose(0, CLIP_PASTE_TEXT_NEW);
    EXPECT_EQ(MemoAt(0).label1.caption, "");
    EXPECT_EQ(Window(0)->text, "");
    Choose(0, CLIP_COPY_TEXT_ADD);
    EXPECT_EQ(platform.clipboard, "");
}

TEST_F(ClipboardTest, ALockedMemoAcceptsBothPastes) {
    StartWith({Record("locked", 1000, 1000, 3000, 1500, "1000000000")});
    platform.clipboard = "new";
    Choose(0, CLIP_PASTE_TEXT_NEW);
    Choose(0, CLIP_PASTE_TEXT_ADD);
    // The lock stops neither paste and no message appears: the first replaces "locked", the second
    // appends.
    EXPECT_EQ(MemoAt(0).label1.caption, "newnew");
    EXPECT_TRUE(platform.messages.empty());
}

TEST_F(ClipboardTest, PutBackAfterAPasteBringsTheOldTextButAnAppendPasteMakesNoCopy) {
    StartWith({Record("old")});
    platform.clipboard = "new";
    // An append loses no text, so it leaves the undo stack empty and the menu item disabled.
    Choose(0, CLIP_PASTE_TEXT_ADD);
    EXPECT_TRUE(program->UndoStack.empty());
    EXPECT_FALSE(platform.MenuOf(M_FILE_MODOSU).enabled);

    Choose(0, CLIP_PASTE_TEXT_NEW);
    ASSERT_EQ(program->UndoStack.size(), 1u);
    // The copy holds the text just before the replacement, including what the append added.
    EXPECT_EQ(program->UndoStack.back().label1.caption, "oldnew");
    EXPECT_TRUE(platform.MenuOf(M_FILE_MODOSU).enabled);
    Choose(0, M_FILE_MODOSU);
    // Putting back adds a memo and doesn't undo the paste in place, so "new" stays in memo 0.
    ASSERT_EQ(CountMemos(*program), 2);
    EXPECT_EQ(MemoAt(0).label1.caption, "new");
    EXPECT_EQ(MemoAt(1).label1.caption, "oldnew");
}

}  // namespace
}  // namespace kamiba
