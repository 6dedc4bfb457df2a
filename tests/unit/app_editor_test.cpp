#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "app/editor.h"
#include "app/handlers.h"
#include "app/reach.h"
#include "common/title.h"
#include "fake/program_fixture.h"
#include "model/memo_set.h"

namespace kamiba {
namespace {

// Memos of 3000 x 1500 twips at 1500/1500, 1500/3000 and 4500/1500 (slots 0, 1, 2): on whole pixels, so
// that a press and release on the text moves nothing, and where no start-up arrangement moves them.
class EditorTest : public ProgramFixture {
protected:
    static constexpr int kLefts[] = {1500, 1500, 4500};
    static constexpr int kTops[] = {1500, 3000, 1500};

    void StartWith(int count) {
        std::string file;
        for (int i = 0; i < count; ++i) file += Rec(i);
        WriteSettings(file);
        ASSERT_TRUE(Start());
    }

    // The record of slot i as it was loaded, or with another text.
    static std::string Rec(int i, const std::string& text = "memo") {
        return Record(text == "memo" ? "memo" + std::to_string(i) : text, kLefts[i], kTops[i], 3000, 1500);
    }

    // The record of a memo made by 貼り付け from the editor opened over slot i.
    static std::string Pasted(int i, const std::string& text) {
        return Record(text, kLefts[i] + 15 + 213, kTops[i] + 160, 3000, 1500);
    }

    // The pop-up menu of a memo, answered with one command.
    void Popup(int slot, MenuItem choice, int shift = 0) {
        platform.popupAnswers.push_back(choice);
        OnLabelMouseDown(*program, slot, MouseButton::Right, shift, 100, 100);
    }

    void Type(const std::string& text) { platform.editor.text = text; }
    void Command(MenuItem item) { OnMenuCommand(*program, item); }
};

TEST_F(EditorTest, DoubleClickOpensTheEditorOverTheMemoWithItsTextFontAndColours) {
    WriteSettings(
        "\"0000000000\",1000,1000,3000,1500,2910,1410,\"hello\",\"IPAMincho\",14,0,-1,255,65280,"
        "\"/p.bmp\"\r\n");
    ASSERT_TRUE(Start());
    OnLabelDoubleClick(*program, 0);

    const FakeEditor& e = platform.editor;
    EXPECT_TRUE(e.visible);
    EXPECT_EQ(e.text, "hello");
    EXPECT_FALSE(e.allSelected) << "the caret stands at the end of the memo's text";
    EXPECT_EQ(e.font, (MemoFont{"IPAMincho", 14, false, true, false, false}));
    EXPECT_EQ(e.backColor, 255);
    EXPECT_EQ(e.foreColor, 65280);
    EXPECT_EQ(program->Editor.picturePath, "");  // the picture did not load, so the path was cleared
    // Over the memo: left, top and width of the memo; the height adds the frame less the band.
    EXPECT_EQ(e.geometry, (TwipRect{1000, 1000, 3000, 1500 + 615 + 15}));
    EXPECT_EQ(e.textBoxRect, (TwipRect{0, 0, 2880, 1410}));
    EXPECT_EQ(e.textBoxRect.height, MemoAt(0).label1.height) << "the edit box covers the text area";
    EXPECT_TRUE(platform.MenuOf(MenuItem::M_FILE_HARITUKE).enabled);
    EXPECT_TRUE(platform.MenuOf(MenuItem::M_FILE_HARIKAE).enabled);
    EXPECT_FALSE(platform.MenuOf(MenuItem::M_FILE).visible);
    EXPECT_EQ(program->DragState, DragStage::Idle);
}

TEST_F(EditorTest, PasteTakesTheLowestFreeSlotWithoutGrowing) {
    StartWith(3);
    Memo& freed = MemoAt(1);
    freed.tag.clear();
    freed.window.reset();

    OnLabelDoubleClick(*program, 0);
    Type("new");
    Command(MenuItem::M_FILE_HARITUKE);

    EXPECT_EQ(program->CurrentMemo, 1);
    EXPECT_EQ(program->LastMemoIndex, 2);
    EXPECT_EQ(MemoAt(1).tag, "1");
    ASSERT_NE(Window(1), nullptr);
    EXPECT_TRUE(Window(1)->visible);
    EXPECT_EQ(Window(1)->text, "new");
    EXPECT_EQ(Settings(), Rec(0) + Pasted(0, "new") + Rec(2));
}

TEST_F(EditorTest, PasteWithEverySlotInUseGrowsTheSet) {
    StartWith(2);
    OnLabelDoubleClick(*program, 1);
    Type("third");
    Command(MenuItem::M_FILE_HARITUKE);

    EXPECT_EQ(program->LastMemoIndex, 2);
    EXPECT_EQ(program->CurrentMemo, 2);
    EXPECT_EQ(CountMemos(*program), 3);
    EXPECT_EQ(platform.createdSlots.back(), 2);
    // Placed at the editor's left + margin + one step, the editor's top + one step, editor width.
    EXPECT_EQ(Window(2)->geometry, (TwipRect{1500 + 15 + 213, 3000 + 160, 3000, 1500}));
    EXPECT_EQ(Settings(), Rec(0) + Rec(1) + Pasted(1, "third"));
    EXPECT_FALSE(platform.editor.visible);
    EXPECT_EQ(Window(1)->text, "memo1") << "the double-clicked memo is unchanged";
}

TEST_F(EditorTest, TheEditorMeasuresItsFrameAtAWholeNumberOfPixels) {
    // A window comes in whole pixels: a fraction in the measuring height would end up in the
    // margins and take a pixel off the memo at 貼り替え.
    StartWith(1);
    platform.editor.placements.clear();
    OnLabelDoubleClick(*program, 0);
    ASSERT_EQ(platform.editor.placements.size(), 2u);
    EXPECT_EQ(platform.editor.placements[0], (TwipRect{kLefts[0], kTops[0], 3000, 1995}));
}

TEST_F(EditorTest, FirstMemoFromTheStartUpEditor) {
    ASSERT_TRUE(Start());
    ASSERT_TRUE(platform.editor.visible);
    EXPECT_FALSE(platform.MenuOf(MenuItem::M_FILE_HARIKAE).enabled);

    Command(MenuItem::M_FILE_HARIKAE);  // disabled: nothing happens
    EXPECT_EQ(program->LastMemoIndex, -1);

    Type("first");
    Command(MenuItem::M_FILE_HARITUKE);
    ASSERT_EQ(CountMemos(*program), 1);
    // The design editor is 1020/2160, 3735 x 1110.
    EXPECT_EQ(Window(0)->geometry, (TwipRect{1020 + 15 + 213, 2160 + 160, 3735, 1110 - 630}));
    // Font and colours of the start-up editor: the default font, pale yellow, black.
    EXPECT_EQ(Settings(), Record("first", 1248, 2320, 3735, 480));
    // The next opening of the editor makes replacing possible.
    OnLabelDoubleClick(*program, 0);
    EXPECT_TRUE(platform.MenuOf(MenuItem::M_FILE_HARIKAE).enabled);
    EXPECT_TRUE(platform.MenuOf(MenuItem::M_FILE_YAME).enabled);
}

TEST_F(EditorTest, OnlyCtrlAloneAtTheDoubleClickOpensTheEditorEmpty) {
    struct Row {
        const char* name;
        int shift;
        const char* editorText;
    };
    StartWith(1);
    for (const Row& row :
         {Row{"none", 0, "memo0"}, Row{"Ctrl", kCtrlMask, ""},
          Row{"Shift+Ctrl", kCtrlMask | kShiftMask, "memo0"}, Row{"Shift", kShiftMask, "memo0"}}) {
        // A double-click arrives as press, release, double-click: the press brings the keyboard state.
        OnLabelMouseDown(*program, 0, MouseButton::Left, row.shift, 100, 100);
        OnLabelMouseUp(*program, 0, MouseButton::Left, row.shift, 100, 100);
        OnLabelDoubleClick(*program, 0);
        EXPECT_EQ(platform.editor.text, row.editorText) << row.name;
        Command(MenuItem::M_FILE_YAME);
    }
    // Replacing from the emptied editor empties the memo.
    OnLabelMouseDown(*program, 0, MouseButton::Left, kCtrlMask, 100, 100);
    OnLabelDoubleClick(*program, 0);
    Command(MenuItem::M_FILE_HARIKAE);
    EXPECT_EQ(Window(0)->text, "");
    EXPECT_EQ(Settings(), Rec(0, ""));
}

TEST_F(EditorTest, CtrlRightClickThenEditOpensEmpty) {
    StartWith(1);
    Popup(0, MenuItem::MEMO_EDIT, kCtrlMask);
    EXPECT_TRUE(platform.editor.visible);
    EXPECT_EQ(platform.editor.text, "");
    EXPECT_FALSE(platform.MenuOf(MenuItem::M_FILE_HARITUKE).enabled);
    EXPECT_TRUE(platform.MenuOf(MenuItem::M_FILE_HARIKAE).enabled);
    EXPECT_FALSE(platform.MenuOf(MenuItem::M_FILE).visible);
}

TEST_F(EditorTest, CancelChangesNothingInMemoryOrOnDisk) {
    StartWith(2);
    const auto before = platform.SettingsBytes();
    OnLabelDoubleClick(*program, 1);
    Type("changed");
    platform.editor.font.bold = true;
    Command(MenuItem::M_FILE_YAME);

    EXPECT_FALSE(platform.editor.visible);
    EXPECT_EQ(Window(1)->text, "memo1");
    EXPECT_EQ(MemoAt(1).label1.caption, "memo1");
    EXPECT_EQ(platform.SettingsBytes(), before);
    EXPECT_EQ(program->DragState, DragStage::Idle);
}

TEST_F(EditorTest, ReplaceMovesTheMemoToTheEditorAndKeepsAnUndoCopy) {
    StartWith(2);
    OnLabelDoubleClick(*program, 0);
    platform.editor.geometry.left = 2000;  // the user moved the editor
    platform.editor.geometry.width = 4000;
    Type("replaced");
    Command(MenuItem::M_FILE_HARIKAE);

    EXPECT_EQ(Window(0)->geometry, (TwipRect{2000, 1500, 4000, 1500}));
    EXPECT_EQ(Window(0)->contentRect, (TwipRect{45, 45, 3910, 1410}));
    EXPECT_EQ(Settings(), Record("replaced", 2000, 1500, 4000, 1500) + Rec(1));
    ASSERT_EQ(program->UndoStack.size(), 1u);
    EXPECT_EQ(program->UndoStack[0].label1.caption, "memo0");
    EXPECT_TRUE(platform.MenuOf(MenuItem::M_FILE_MODOSU).enabled);
}

// A window manager that puts the editor elsewhere (a tiling one fills the screen with it): the memo
// keeps its place and size through 貼り替え and follows only what the user did to the editor since.
TEST_F(EditorTest, ReplaceFollowsTheUserNotTheWindowManager) {
    struct Row {
        const char* name;
        std::optional<TwipRect> firstShown;  // where the window manager showed the editor
        TwipRect now;                        // where the editor is at 貼り替え
        TwipRect memo;
    };
    const TwipRect tiled{30, 375, 19140, 15000};
    const Row rows[] = {
        {"tiled, left alone", tiled, tiled, {1500, 1500, 3000, 1500}},
        {"tiled, then moved and grown by the user",
         tiled,
         {330, 525, 19740, 15000},
         {1800, 1650, 3600, 1500}},
        {"the window system does not say", std::nullopt, {2000, 1500, 4000, 2130}, {2000, 1500, 4000, 1500}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        StartWith(2);
        OnLabelDoubleClick(*program, 0);
        ASSERT_EQ(platform.editor.geometry, (TwipRect{1500, 1500, 3000, 2130}));
        platform.editor.firstShown = r.firstShown;
        platform.editor.geometry = r.now;
        Type("replaced");
        Command(MenuItem::M_FILE_HARIKAE);
        EXPECT_EQ(Window(0)->geometry, r.memo);
        EXPECT_EQ(Settings(),
                  Record("replaced", r.memo.left, r.memo.top, r.memo.width, r.memo.height) + Rec(1));
    }
}

TEST_F(EditorTest, DoubleQuotesBecomeApostrophesOnPasteAndReplace) {
    StartWith(1);
    OnLabelDoubleClick(*program, 0);
    Type("say \"hi\"\r\n\"");
    Command(MenuItem::M_FILE_HARIKAE);
    EXPECT_EQ(Window(0)->text, "say 'hi'\r\n'");

    OnLabelDoubleClick(*program, 0);
    Type("\"x\"");
    Command(MenuItem::M_FILE_HARITUKE);
    EXPECT_EQ(Window(1)->text, "'x'");
    EXPECT_EQ(Settings(), Rec(0, "say 'hi'\r\n'") + Pasted(0, "'x'"));
}

TEST(ReplaceDoubleQuotes, ReplacesEveryOne) {
    EXPECT_EQ(ReplaceDoubleQuotes(""), "");
    EXPECT_EQ(ReplaceDoubleQuotes("\"\"\""), "'''");
    EXPECT_EQ(ReplaceDoubleQuotes("日本\"語"), "日本'語");
    EXPECT_EQ(ReplaceDoubleQuotes("＂full width＂"), "＂full width＂");
}

TEST_F(EditorTest, NewMemoFromAMemoWithAPictureTakesItsLookButNotItsSettings) {
    platform.pictures["/pics/cat.bmp"] = {1500, 900};
    WriteSettings(
        "\"1100001010\",1000,1000,3000,1500,2910,1410,\"cal\",\"IPAMincho\",11,-1,0,255,65280,"
        "\"/pics/cat.bmp\"\r\n");
    ASSERT_TRUE(Start());

    Popup(0, MenuItem::MEMO_NEW);
    EXPECT_TRUE(platform.editor.visible);
    EXPECT_EQ(platform.editor.text, "");
    EXPECT_FALSE(platform.MenuOf(MenuItem::M_FILE_HARIKAE).enabled);
    EXPECT_TRUE(platform.MenuOf(MenuItem::M_FILE_HARITUKE).enabled);
    EXPECT_FALSE(platform.MenuOf(MenuItem::M_FILE).visible);

    Type("second");
    Command(MenuItem::M_FILE_HARITUKE);
    ASSERT_NE(Window(1), nullptr);
    EXPECT_EQ(Window(1)->picture, "/pics/cat.bmp");
    EXPECT_EQ(Window(1)->font, (MemoFont{"IPAMincho", 11, true, false, false, false}));
    EXPECT_EQ(Window(1)->backColor, 255);
    EXPECT_EQ(MemoAt(1).label1.tag, "0000000000");
    EXPECT_EQ(Window(1)->alignment, Alignment::Left);
    const std::string second =
        "\"0000000000\",1160,1228,3000,1500,2910,1410,\"second\",\"IPAMincho\",11,-1,0,255,65280,\"/pics/"
        "cat.bmp\"\r\n";
    EXPECT_EQ(Settings().substr(Settings().size() - second.size()), second);
}

TEST_F(EditorTest, ApplyingToAMacroMemoChangesItsSourceOnly) {
    WriteSettings(Record("$(source)$", 1000, 1000, 3000, 1500, "0010000000"));
    ASSERT_TRUE(Start());
    MemoAt(0).label1.caption = "expanded";  // what the macro refresh would show
    OnLabelDoubleClick(*program, 0);
    EXPECT_EQ(platform.editor.text, "$(source)$");

    Type("$(日時,yyyy)$ new");
    Command(MenuItem::M_FILE_HARIKAE);
    EXPECT_EQ(MemoAt(0).label2.caption, "$(日時,yyyy)$ new");
    // The macro refresh that follows the edit shows the new expansion at once.
    EXPECT_EQ(MemoAt(0).label1.caption, "2000 new");
    EXPECT_EQ(Window(0)->text, "2000 new");
    EXPECT_EQ(Settings(), Record("$(日時,yyyy)$ new", 1000, 1000, 3000, 1500, "0010000000"));
}

TEST_F(EditorTest, PictureThatFailsWhenApplyingIsForgotten) {
    platform.pictures["/pics/cat.bmp"] = {1500, 900};
    StartWith(1);
    OnLabelDoubleClick(*program, 0);
    program->Editor.picturePath = "/pics/cat.bmp";
    Command(MenuItem::M_FILE_HARIKAE);
    EXPECT_EQ(Window(0)->picture, "/pics/cat.bmp");

    platform.pictures.clear();
    OnLabelDoubleClick(*program, 0);
    Command(MenuItem::M_FILE_HARIKAE);
    // The name is forgotten; the picture shown stays until the memo is shown from the saved state.
    EXPECT_EQ(Window(0)->picture, "/pics/cat.bmp");
    EXPECT_EQ(MemoAt(0).image1.tag, "");
    EXPECT_EQ(Settings(), Rec(0));
}

TEST_F(EditorTest, FailedSaveReportsAndKeepsTheChangeInMemory) {
    StartWith(1);
    program->Settings.SetPath(platform.tempDir + "/missing/KAMIBA.INI");
    OnLabelDoubleClick(*program, 0);
    Type("kept");
    Command(MenuItem::M_FILE_HARIKAE);

    ASSERT_EQ(platform.messages.size(), 1u);
    // The first line says what failed, the second why.
    const std::string& text = platform.messages[0].text;
    EXPECT_EQ(text.substr(0, text.find('\n')), "データの書き込みに失敗しました。");
    EXPECT_NE(text.find('\n' + platform.tempDir + "/missing/KAMIBA.INI: "), std::string::npos) << text;
    EXPECT_EQ(platform.messages[0].title, std::string(kProgramTitle));
    // Why goes to the error output beside it: the file and the system's reason.
    ASSERT_EQ(platform.errorLines.size(), 1u);
    EXPECT_NE(platform.errorLines[0].find(platform.tempDir + "/missing/KAMIBA.INI: "), std::string::npos)
        << platform.errorLines[0];
    EXPECT_NE(platform.errorLines[0].find(std::strerror(ENOENT)), std::string::npos)
        << platform.errorLines[0];
    EXPECT_EQ(Window(0)->text, "kept");
    EXPECT_EQ(Settings(), Rec(0));
}

TEST_F(EditorTest, ReplaceAfterTheMemoWentKeepsTheEdit) {
    StartWith(2);
    OnLabelDoubleClick(*program, 1);
    MemoAt(1).tag.clear();  // peeled off while the editor was open
    MemoAt(1).window.reset();
    Type("not lost");
    Command(MenuItem::M_FILE_HARIKAE);
    EXPECT_TRUE(platform.editor.visible);
    EXPECT_EQ(platform.editor.text, "not lost");
    EXPECT_EQ(Window(1), nullptr);
}

TEST_F(EditorTest, EditorEvents) {
    StartWith(1);
    Popup(0, MenuItem::MEMO_EDIT);
    platform.timerEnabled = true;
    program->Menus.SetVisible(MenuItem::M_FILE, true);
    OnEditorActivated(*program);
    EXPECT_FALSE(platform.MenuOf(MenuItem::M_FILE).visible);
    EXPECT_FALSE(platform.timerEnabled);

    platform.editor.geometry = {0, 0, 5000, 3000};
    OnEditorResized(*program);
    EXPECT_EQ(platform.editor.textBoxRect, (TwipRect{0, 0, 4880, 2280}));
}

TEST_F(EditorTest, ClosingTheEditorDropsTheEditAndTheSessionEndEndsTheProgram) {
    StartWith(1);
    Popup(0, MenuItem::MEMO_EDIT);
    Type("dropped");
    const auto before = platform.SettingsBytes();
    OnEditorClosed(*program, false);
    EXPECT_FALSE(program->Ended);
    EXPECT_EQ(platform.quitCalls, 0);
    EXPECT_FALSE(platform.editor.visible);
    EXPECT_NE(MemoAt(0).label1.caption, "dropped");
    EXPECT_EQ(platform.SettingsBytes(), before);

    Popup(0, MenuItem::MEMO_EDIT);
    OnEditorClosed(*program, true);
    EXPECT_TRUE(program->Ended);
    EXPECT_EQ(platform.quitCalls, 1);
    EXPECT_EQ(platform.SettingsBytes(), before);
}

// The events that open or close the editor without a menu command end the pop-up's state as the
// dispatcher does after a command.
TEST_F(EditorTest, OpeningOrClosingTheEditorOutsideTheMenusEndsTheDrag) {
    struct Row {
        const char* name;
        void (*event)(Program&);
    };
    const Row rows[] = {
        {"DoubleClick", [](Program& p) { OnLabelDoubleClick(p, 0); }},
        {"EditorClosed", [](Program& p) { OnEditorClosed(p, false); }},
        {"NewMemoFromOutside", ShowEditorForNewMemo},
    };
    StartWith(1);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        program->DragState = DragStage::PopupOpened;
        row.event(*program);
        EXPECT_EQ(program->DragState, DragStage::Idle);
    }
}

// A double-click on a memo opens the editor however the editor was last closed (by its keys, which
// reach the commands of its menu bar, or by its window), also when the release of the press before
// went to another window and the memo's drag never ended.
TEST_F(EditorTest, ADoubleClickOpensTheEditorHoweverItWasClosed) {
    struct Row {
        const char* name;
        void (*close)(Program&);
        bool releaseLost;
    };
    const Row rows[] = {
        {"Esc", [](Program& p) { OnMenuCommand(p, MenuItem::M_FILE_YAME); }, false},
        {"Ctrl+Enter", [](Program& p) { OnMenuCommand(p, MenuItem::M_FILE_HARIKAE); }, false},
        {"Paste", [](Program& p) { OnMenuCommand(p, MenuItem::M_FILE_HARITUKE); }, false},
        {"WindowClosed", [](Program& p) { OnEditorClosed(p, false); }, false},
        {"EscAfterALostRelease", [](Program& p) { OnMenuCommand(p, MenuItem::M_FILE_YAME); }, true},
    };
    StartWith(2);
    // What the window system sends for a double-click on slot 0's text: press, release, the second
    // press as the double-click, release.
    const auto doubleClick = [this](bool releaseLost) {
        OnLabelMouseDown(*program, 0, MouseButton::Left, 0, 100, 100);
        OnLabelMouseUp(*program, 0, MouseButton::Left, 0, 100, 100);
        OnLabelDoubleClick(*program, 0);
        if (!releaseLost) OnLabelMouseUp(*program, 0, MouseButton::Left, 0, 100, 100);
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        doubleClick(row.releaseLost);
        ASSERT_TRUE(platform.editor.visible);
        Type("edited");
        row.close(*program);
        ASSERT_FALSE(platform.editor.visible);
        if (row.releaseLost) OnLabelMouseDown(*program, 1, MouseButton::Left, 0, 100, 100);

        doubleClick(false);
        EXPECT_TRUE(platform.editor.visible);
        EXPECT_EQ(program->CurrentMemo, 0);
        EXPECT_EQ(program->DragState, DragStage::Idle);
        EXPECT_FALSE(platform.outline.has_value());
        OnMenuCommand(*program, MenuItem::M_FILE_YAME);
    }
}

TEST_F(EditorTest, ClosingTheEditorWithNoMemoLeftEndsTheProgram) {
    StartWith(0);
    ASSERT_TRUE(platform.editor.visible);
    OnEditorClosed(*program, false);
    EXPECT_TRUE(program->Ended);
    EXPECT_EQ(platform.quitCalls, 1);
}

TEST_F(EditorTest, BothQuitItemsEndTheProgramWithoutSaving) {
    for (MenuItem item : {MenuItem::M_FILE_END, MenuItem::M_FILE_END_1}) {
        FakePlatform fresh;
        Program p(fresh);
        fresh.WriteSettingsBytes(Record("a"));
        ASSERT_TRUE(StartUp(p, ""));
        OnMenuCommand(p, item);
        EXPECT_TRUE(p.Ended) << MenuEntryOf(item).name;
        EXPECT_EQ(fresh.quitCalls, 1);
        EXPECT_EQ(fresh.SettingsBytes(), Record("a"));
    }
}

}  // namespace
}  // namespace kamiba
