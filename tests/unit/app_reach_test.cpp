// Memos reached from outside the memo windows: text checks, new memos, the list, export and search.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/editor.h"
#include "app/reach.h"
#include "fake/memo_fixture.h"
#include "model/memo_set.h"
#include "model/sync.h"

namespace kamiba {
namespace {

// These tests call the functions that make, list, export, search and hide memos directly on the
// program, then compare the results with the fake platform's windows and messages, the memos in
// memory and the settings file. A text is checked and normalised first, and AddMemoFromText then
// stores it in a slot, saves, reports through an optional callback and shows the window. Most
// tests load their memos with StartWith, whose records take slots from 0 in order. The editor's
// place, font and colours are shared state that a new memo reads, so tests set or close the editor
// before adding.
class ReachTest : public MemoFixture {};

TEST(CheckIncomingTextTest, RefusesBadTextAndNormalisesGoodText) {
    struct Row {
        const char* name;
        std::string in;
        TextRefusal refusal;
        std::string out;
    };
    // An accepted row with an empty expected text checks the refusal only. The NUL row gives its
    // length of 3 because a plain literal would end at the NUL and arrive as "a".
    const std::vector<Row> rows = {
        {"plain", "abc", TextRefusal::None, "abc"},
        {"empty", "", TextRefusal::None, ""},
        {"line breaks of every kind", "a\nb\rc\r\nd", TextRefusal::None, "a\r\nb\r\nc\r\nd"},
        {"double quotes", "say \"hi\"", TextRefusal::None, "say 'hi'"},
        {"longest", std::string(kMaxIncomingTextChars, 'x'), TextRefusal::None,
         std::string(kMaxIncomingTextChars, 'x')},
        {"longest in kanji",
         [] {
             // Each of these characters takes three bytes in UTF-8, so this string has three times
             // as many bytes as the limit. It must still be accepted, which shows that the limit
             // counts characters.
             std::string s;
             for (std::size_t i = 0; i < kMaxIncomingTextChars; ++i) s += "字";
             return s;
         }(),
         TextRefusal::None, ""},
        {"one character too long", std::string(kMaxIncomingTextChars + 1, 'x'), TextRefusal::TooLong, ""},
        {"far too long", std::string(kMaxIncomingTextChars * 5, 'x'), TextRefusal::TooLong, ""},
        {"stray byte", "ab\xff", TextRefusal::InvalidUtf8, ""},
        {"cut sequence", "\xe5\xad", TextRefusal::InvalidUtf8, ""},
        {"overlong slash", "\xc0\xaf", TextRefusal::InvalidUtf8, ""},
        {"surrogate", "\xed\xa0\x80", TextRefusal::InvalidUtf8, ""},
        {"NUL", std::string("a\0b", 3), TextRefusal::NulCharacter, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const CheckedText c = CheckIncomingText(row.in);
        EXPECT_EQ(c.refusal, row.refusal);
        if (row.refusal == TextRefusal::None && !row.out.empty()) {
            EXPECT_EQ(c.text, row.out);
        }
        // A refusal has a message exactly when it is not None, so a caller can show the message
        // without a special case for a missing one.
        EXPECT_EQ(RefusalMessage(c.refusal).empty(), row.refusal == TextRefusal::None);
    }
}

TEST_F(ReachTest, NewMemoTakesThePlaceAndLookThatPasteGives) {
    StartWith({Record("first")});
    platform.editor.geometry = TwipRect{2000, 1500, 4000, 1800};
    program->Editor.backColor = MakeRgb(1, 2, 3);
    program->Editor.foreColor = MakeRgb(4, 5, 6);
    EditorFont(*program).name = "Serif";
    // Set so that the empty picture tag checked further down means something: without a path here
    // the tag would be empty even if the add copied the editor's picture.
    program->Editor.picturePath = "/somewhere/picture.bmp";
    // Clears the record of earlier writes, so that SettingsWritten below can only answer for the
    // add.
    ForgetSettings();

    const int slot = AddMemoFromText(*program, "from a script");
    EXPECT_EQ(slot, 1);
    EXPECT_TRUE(SettingsWritten());
    EXPECT_TRUE(Window(slot)->visible);
    EXPECT_EQ(Window(slot)->text, "from a script");
    EXPECT_FALSE(platform.editor.visible);  // the editor is not opened or moved

    platform.editor.text = "from the editor";
    // The paste runs after the add and reads the same editor, so equal geometry also shows that
    // the add did not shift the place the paste starts from.
    OnMenuCommand(*program, MenuItem::M_FILE_HARITUKE);
    const Memo& viaPaste = MemoAt(2);
    const Memo& added = MemoAt(slot);
    EXPECT_EQ(Geometry(slot), Geometry(2));
    EXPECT_EQ(added.backColor, viaPaste.backColor);
    EXPECT_EQ(added.label1.foreColor, viaPaste.label1.foreColor);
    EXPECT_EQ(added.label1.font.name, viaPaste.label1.font.name);
    EXPECT_EQ(added.label1.tag, "0000000000");
    // A text from outside never names a picture to open.
    EXPECT_EQ(added.image1.tag, "");
    EXPECT_NE(Settings().find("from a script"), std::string::npos);
}

TEST_F(ReachTest, NewMemoLeavesAnOpenEditorAlone) {
    StartWith({Record("first")});
    OnLabelDoubleClick(*program, 0);
    ASSERT_TRUE(platform.editor.visible);
    platform.editor.text = "half written";
    // The state is read rather than assumed: the test asks only that the add leaves this menu item
    // as the opened editor had it.
    const bool harikae = program->Menus.Enabled(MenuItem::M_FILE_HARIKAE);
    const int slot = AddMemoFromText(*program, "x");
    EXPECT_TRUE(platform.editor.visible);
    EXPECT_EQ(platform.editor.text, "half written");
    EXPECT_EQ(program->Menus.Enabled(MenuItem::M_FILE_HARIKAE), harikae);
    EXPECT_EQ(MemoAt(slot).label1.caption, "x");
}

TEST_F(ReachTest, ALeadingByteOrderMarkIsPartOfTheText) {
    ASSERT_TRUE(Start());
    // The literal is split because a hex escape takes every hex digit that follows: written as one
    // piece, the "b" of "bom" would be read as part of \xBF.
    const CheckedText checked = CheckIncomingText(
        "\xEF\xBB\xBF"
        "bom");
    ASSERT_EQ(checked.refusal, TextRefusal::None);
    const int slot = AddMemoFromText(*program, checked.text);
    EXPECT_EQ(MemoAt(slot).label1.caption,
              "\xEF\xBB\xBF"
              "bom");
    EXPECT_EQ(ListMemos(*program).back().text,
              "\xEF\xBB\xBF"
              "bom");
    // And so it stays when the file is read again.
    ReloadSettingsFile(*program);
    EXPECT_EQ(MemoAt(slot).label1.caption,
              "\xEF\xBB\xBF"
              "bom");
}

TEST_F(ReachTest, FirstMemoFromOutsideMakesThePopUpMenuAvailable) {
    // With no memo in the file the start leaves M_FILE hidden, so the add itself has to make it
    // visible.
    ASSERT_TRUE(Start());
    platform.editor.visible = false;
    AddMemoFromText(*program, "x");
    EXPECT_TRUE(program->Menus.Visible(MenuItem::M_FILE));
    EXPECT_EQ(CountMemos(*program), 1);
}

TEST_F(ReachTest, ListAndExportKeepEveryTextWhole) {
    StartWith({Record("one\r\ntwo", 100, 200, 3000, 1500), Record("tab\there back\\slash", 5000, 300),
               Record("$(日時,yyyy)$ year", 1000, 4000, 3000, 1500, "0010000000"),
               Record("code ```` fence")});
    // Taking memo 1 off leaves slots 0, 2 and 3 in use. The listing skips the gap without
    // renumbering, so list[1] below is slot 2.
    Choose(1, MenuItem::M_FILE_HAGASU);
    const std::vector<MemoListing> list = ListMemos(*program);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(ListingLine(list[0]), "0\t100\t200\t3000\t1500\tone\\ntwo");
    // The macro memo lists what it shows, as the tray does; the export has its source too.
    EXPECT_EQ(ListingLine(list[1]), "2\t1000\t4000\t3000\t1500\t2000 year");
    EXPECT_EQ(list[1].source, "$(日時,yyyy)$ year");
    EXPECT_EQ(list[0].source, "");
    // The fence must be longer than the longest run of backticks in the text: four in the last
    // memo give a fence of five, while the others keep three. The macro section appears only for a
    // memo with a source, and CR LF becomes a plain LF.
    EXPECT_EQ(ExportMarkdown(list),
              "## メモ 0\n\n```\none\ntwo\n```\n"
              "\n## メモ 2\n\n```\n2000 year\n```\n\nマクロ:\n\n```\n$(日時,yyyy)$ year\n```\n"
              "\n## メモ 3\n\n`````\ncode ```` fence\n`````\n");
    // A backslash in the text is doubled, so a written "\t" stays distinct from an escaped tab,
    // and the tabs between the fields remain the only real ones in the line.
    EXPECT_EQ(ListingLine(MemoListing{7, {1, 2, 3, 4}, "a\tb\\c\nd", {}}), "7\t1\t2\t3\t4\ta\\tb\\\\c\\nd");
}

TEST_F(ReachTest, FindMatchesEveryWordInShownOrSourceText) {
    StartWith({Record("Buy milk\r\nand bread"), Record("milk tea", 5000), Record("パン　牛乳", 1000, 4000),
               Record("$(日時,yyyy)$ budget", 6000, 4000, 3000, 1500, "0010000000")});
    struct Row {
        const char* name;
        std::string query;
        std::vector<int> slots;
    };
    // All words of a query must occur, in any order: "milk bread" finds slot 0 but not slot 1,
    // which has only "milk". A query of nothing but blanks, the ideographic space included, finds
    // no memo rather than every memo.
    const std::vector<Row> rows = {
        {"one word in two memos", "milk", {0, 1}},
        {"words across lines", "milk bread", {0}},
        {"ASCII in either case", "MILK Bread", {0}},
        {"ideographic space between words", "牛乳　パン", {2}},
        {"shown text of a macro memo", "2000", {3}},
        {"source text of a macro memo", "日時", {3}},
        {"no match", "cheese", {}},
        {"blank query", " 　\t", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(FindMemos(*program, row.query), row.slots);
    }
}

TEST(FirstLineCaptionTest, CutsToTheFirstLine) {
    EXPECT_EQ(FirstLineCaption("first\r\nsecond", 30), "first");
    // The limit counts characters, and the ellipsis comes on top of it: six characters cut at 4
    // give four and the mark. A text of exactly 4 stays unmarked.
    EXPECT_EQ(FirstLineCaption("一二三四五六", 4), "一二三四…");
    EXPECT_EQ(FirstLineCaption("一二三四", 4), "一二三四");
    // Only the first line counts, so a text that begins with a line break gets the same
    // placeholder as an empty one, although more text follows.
    EXPECT_EQ(FirstLineCaption("\r\nsecond", 30), "（空）");
    EXPECT_EQ(FirstLineCaption("", 30), "（空）");
}

}  // namespace
}  // namespace kamiba

namespace kamiba {
namespace {

TEST_F(ReachTest, SearchPromptsAndSaysWhenNothingMatches) {
    StartWith({Record("milk"), Record("bread", 5000)});
    // Each search takes the next queued answer, so the order here matches the three calls below.
    // The nullopt stands for a cancelled prompt.
    platform.inputAnswers.push_back(std::string("bread"));
    platform.inputAnswers.push_back(std::string("cheese"));
    platform.inputAnswers.push_back(std::nullopt);
    EXPECT_EQ(SearchMemosCommand(*program), std::vector<int>{1});
    EXPECT_TRUE(platform.messages.empty());
    EXPECT_EQ(SearchMemosCommand(*program), std::vector<int>{});
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].text, "「cheese」を含むメモはありません。");
    EXPECT_EQ(SearchMemosCommand(*program), std::vector<int>{});  // cancelled: no message
    EXPECT_EQ(platform.messages.size(), 1u);
}

TEST_F(ReachTest, NewMemoEditorOpensEmptyOverAMemoInUse) {
    StartWith({Record("zero"), Record("one", 5000)});
    Choose(0, MenuItem::M_FILE_HAGASU);
    // Points the current memo at the slot just emptied, so that opening the editor has to move on
    // to slot 1, the one still in use.
    program->CurrentMemo = 0;
    ShowEditorForNewMemo(*program);
    EXPECT_TRUE(platform.editor.visible);
    EXPECT_EQ(platform.editor.text, "");
    EXPECT_EQ(program->CurrentMemo, 1);
    EXPECT_FALSE(program->Menus.Enabled(MenuItem::M_FILE_HARIKAE));
    EXPECT_TRUE(program->Menus.Enabled(MenuItem::M_FILE_HARITUKE));
}

}  // namespace
}  // namespace kamiba

namespace kamiba {
namespace {

TEST_F(ReachTest, StartWithAMemoClosesTheEmptyEditor) {
    ASSERT_TRUE(Start());
    ASSERT_TRUE(platform.editor.visible);
    // Unlike AddMemoFromText, which leaves an open editor alone, this call also closes the editor
    // that a start without memos opens.
    EXPECT_EQ(AddMemoAtStart(*program, "hello"), 0);
    EXPECT_FALSE(platform.editor.visible);
    EXPECT_TRUE(Window(0)->visible);
    EXPECT_NE(Settings().find("hello"), std::string::npos);
}

}  // namespace
}  // namespace kamiba

namespace kamiba {
namespace {

TEST_F(ReachTest, TheAnswerComesAfterTheSaveAndBeforeTheWindowShows) {
    StartWith({Record("first")});
    struct Seen {
        // The first four defaults are the opposite of what the first add must report, so a
        // callback that never runs fails the checks.
        int slot = -1;
        bool saved = false;
        bool fileHadIt = false;
        bool windowShown = true;
        std::string why;
        std::size_t messagesBefore = 0;
    };
    Seen seen;
    // Runs inside AddMemoFromText and copies the state at that moment, since the file, the window
    // and the messages may all have changed once the call returns. The window may not exist yet,
    // hence the null check.
    auto record = [&](int slot, const FileResult& saved) {
        seen = {slot,
                saved.Ok(),
                Settings().find("second") != std::string::npos,
                Window(slot) != nullptr && Window(slot)->visible,
                saved.Ok() ? std::string() : saved.Error().Describe(),
                platform.messages.size()};
    };
    AddMemoFromText(*program, "second", record);
    EXPECT_EQ(seen.slot, 1);
    EXPECT_TRUE(seen.saved);
    EXPECT_TRUE(seen.fileHadIt);
    EXPECT_FALSE(seen.windowShown);
    EXPECT_TRUE(Window(1)->visible);

    // A failed save is told with its reason before the message shows, the message names the reason
    // on its second line and does not hold the program up, and the memo stays on the screen as after
    // a menu command.
    program->Settings.SetPath(platform.tempDir + "/missing/KAMIBA.INI");
    AddMemoFromText(*program, "third", record);
    EXPECT_FALSE(seen.saved);
    EXPECT_NE(seen.why.find(platform.tempDir + "/missing/KAMIBA.INI"), std::string::npos) << seen.why;
    // No message at the time of the callback and one after the call together prove the order: the
    // answer first, then the message.
    EXPECT_EQ(seen.messagesBefore, 0u);
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].text, "データの書き込みに失敗しました。\n" + seen.why);
    EXPECT_FALSE(platform.messages[0].waited);
    EXPECT_TRUE(Window(2)->visible);
}

}  // namespace
}  // namespace kamiba

namespace kamiba {
namespace {

// True when the two rectangles share some area, whichever is given first. The comparisons are
// strict, so touching edges do not count: with a from 0 to 100 and b starting at 100, 100 < 100
// fails.
bool Covers(const TwipRect& a, const TwipRect& b) {
    return a.left < b.left + b.width && b.left < a.left + a.width && a.top < b.top + b.height &&
           b.top < a.top + a.height;
}

TEST_F(ReachTest, MemosFromOutsideTakeFreePlacesOfACascade) {
    StartWith({Record("first", 6000, 5000)});
    platform.editor.visible = false;
    platform.editor.geometry = TwipRect{1000, 1000, 3000, 1800};
    // Read before any memo is added, because the first add occupies this place and the expected
    // places below are counted from it.
    const TwipRect first = NewMemoPlace(*program);
    const int stepX = program->NewMemoOffsetX;
    const int stepY = program->NewMemoOffsetY;
    // A memo someone left exactly on the third place of the cascade.
    const int planted = AddMemoFromText(*program, "planted");
    // The planted memo was made on the first place, so moving it two steps on frees that place and
    // blocks the third.
    SetMemoGeometry(SlotMemo(*program, planted),
                    TwipRect{first.left + 2 * stepX, first.top + 2 * stepY, first.width, first.height});

    struct Row {
        const char* name;
        int steps;  // the cascade place it takes, counted from the first
    };
    // The rows build on each other and their order matters, as each memo stays where it was put.
    // With step 2 blocked, the four adds take steps 0, 1, 3 and 4.
    const std::vector<Row> rows = {
        {"the first place is free again once the planted memo moved", 0},
        {"the first place taken: the next step", 1},
        {"the planted memo's place is skipped", 3},
        {"the one after", 4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const int slot = AddMemoFromText(*program, row.name);
        EXPECT_EQ(Geometry(slot), (TwipRect{first.left + row.steps * stepX, first.top + row.steps * stepY,
                                            first.width, first.height}));
    }
    // No two memos share a corner.
    ForEachMemoInUse(*program, [&](int a, const Memo& ma) {
        // Comparing only a < b looks at each pair once and keeps a memo from being compared with
        // itself.
        ForEachMemoInUse(*program, [&](int b, const Memo& mb) {
            if (a < b) {
                EXPECT_FALSE(ma.left == mb.left && ma.top == mb.top) << a << " " << b;
            }
        });
    });
}

TEST_F(ReachTest, TheCascadeStartsAgainAtTheTopPastTheBottomOfTheFreeArea) {
    StartWith({Record("first", 100, 100)});
    platform.availableRect = TwipRect{0, 0, 9600, 2800};
    platform.editor.visible = false;
    // The editor ends at 1000 + 1800 = 2800, exactly the bottom of the area, so there is little
    // room to step down and twelve memos are enough to force the return to the top.
    platform.editor.geometry = TwipRect{1000, 1000, 3000, 1800};
    std::vector<TwipRect> places;
    for (int i = 0; i < 12; ++i) places.push_back(Geometry(AddMemoFromText(*program, "m")));
    for (const TwipRect& r : places) {
        EXPECT_GE(r.top, 0);
        EXPECT_LE(r.top + r.height, 2800);
        EXPECT_LE(r.left + r.width, 9600);
    }
    // The cascade went back up to the top of the area.
    EXPECT_TRUE(std::any_of(places.begin(), places.end(),
                            [&](const TwipRect& r) { return r.top < places.front().top; }));
}

TEST_F(ReachTest, AMemoFromOutsideLeavesTheOpenEditorUncoveredAndTheEditAsItWas) {
    StartWith(
        {Record("edited", 1000, 1000, 3000, 1500), Record("topmost", 7000, 5000, 1500, 1000, "0000001000")});
    // Opening the editor also takes the topmost state from memo 1, as asserted below. The add must
    // not give it back while the edit goes on.
    OnLabelDoubleClick(*program, 0);
    ASSERT_TRUE(platform.editor.visible);
    ASSERT_FALSE(Window(1)->topmost);
    const TwipRect editor = platform.editor.geometry;
    const int marginX = program->EditorMarginX;
    const int marginY = program->EditorMarginY;
    // The fake's editor would measure other margins now: the opening's must stay.
    platform.editor.frameHeight += 300;
    const int slot = AddMemoFromText(*program, "from a script");
    EXPECT_FALSE(Covers(Geometry(slot), editor));
    EXPECT_FALSE(Window(1)->topmost) << "a topmost memo came back above the editor";
    EXPECT_EQ(program->EditorMarginX, marginX);
    EXPECT_EQ(program->EditorMarginY, marginY);
    OnMenuCommand(*program, MenuItem::M_FILE_HARIKAE);
    // Memo 0 gets its recorded height back only if the margins are those measured at the opening;
    // margins taken from the taller frame would give another height.
    EXPECT_EQ(Geometry(0).height, 1500);
    EXPECT_TRUE(Window(1)->topmost);
}

}  // namespace
}  // namespace kamiba

namespace kamiba {
namespace {

TEST_F(ReachTest, ANewMemoFromTheClipboardTakesItsCheckedText) {
    StartWith({Record("first")});
    platform.editor.visible = false;
    struct Row {
        const char* name;
        std::string clipboard;
        bool made;
        // Holds the new memo's caption when one is made, and otherwise the message shown.
        std::string textOrMessage;
    };
    const std::vector<Row> rows = {
        {"text with quotes and line breaks", "say \"hi\"\nthere", true, "say 'hi'\r\nthere"},
        {"empty clipboard", "", false, "クリップボードに文字がありません。"},
        {"a NUL", std::string("a\0b", 3), false, "クリップボードの文字はメモにできません。"},
        {"too long", std::string(kMaxIncomingTextChars + 1, 'x'), false,
         "クリップボードの文字が長すぎて、メモにできません。"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        platform.messages.clear();
        platform.clipboard = row.clipboard;
        // Memos made by earlier rows stay, so each row compares with the count just before it
        // instead of a fixed number.
        const int before = CountMemos(*program);
        const int slot = NewMemoFromClipboard(*program);
        EXPECT_EQ(CountMemos(*program), before + (row.made ? 1 : 0));
        if (row.made) {
            EXPECT_EQ(MemoAt(slot).label1.caption, row.textOrMessage);
            EXPECT_NE(Settings().find("say 'hi'"), std::string::npos);
            EXPECT_TRUE(platform.messages.empty());
        } else {
            EXPECT_EQ(slot, -1);
            ASSERT_EQ(platform.messages.size(), 1u);
            EXPECT_EQ(platform.messages[0].text, row.textOrMessage);
        }
    }
}

TEST_F(ReachTest, HidingAllMemosTakesThemOffTheScreenWithoutTouchingTheFile) {
    StartWith({Record("one"), Record("topmost", 5000, 1000, 3000, 1500, "0000001000")});
    platform.editor.visible = false;
    ForgetSettings();
    HideAllMemos(*program);
    EXPECT_FALSE(Window(0)->visible);
    EXPECT_FALSE(Window(1)->visible);
    EXPECT_TRUE(program->MemosHidden);
    EXPECT_FALSE(SettingsWritten());
    // A memo made meanwhile is shown; the others stay hidden.
    const int made = AddMemoFromText(*program, "new");
    EXPECT_TRUE(Window(made)->visible);
    EXPECT_FALSE(Window(0)->visible);
    // The add above saved the file, so the record of writes is cleared again before checking that
    // showing the memos writes nothing.
    ForgetSettings();
    ShowAllMemos(*program);
    EXPECT_TRUE(Window(0)->visible);
    EXPECT_TRUE(Window(1)->visible);
    EXPECT_TRUE(Window(1)->topmost);
    EXPECT_FALSE(program->MemosHidden);
    EXPECT_FALSE(SettingsWritten());

    // Shown again while the editor is open: nothing stays above it.
    OnLabelDoubleClick(*program, 0);
    HideAllMemos(*program);
    // Puts the editor on the screen whatever the hiding did to it, so that ShowAllMemos runs with
    // an open editor and must leave memo 1 below it, unlike the first time.
    platform.editor.visible = true;
    ShowAllMemos(*program);
    EXPECT_TRUE(Window(1)->visible);
    EXPECT_FALSE(Window(1)->topmost);
    EXPECT_TRUE(platform.editor.visible);
}

}  // namespace
}  // namespace kamiba
