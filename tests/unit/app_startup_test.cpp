#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "app/handlers.h"
#include "app/reach.h"
#include "app/startup.h"
#include "appearance/appearance.h"
#include "common/title.h"
#include "fake/program_fixture.h"
#include "model/memo_set.h"
#include "unit/file_bytes.h"

namespace kamiba {
namespace {

const std::string kTitle(kProgramTitle);

// Two memos: A (slot 0) at 1000/1000, 3000 x 1500; B (slot 1) at 5000/2000, 2000 x 1000.
// The right-edge arrangement puts B first (nearer the right edge): B at 7600/0, A at 6600/1015.
// The left-edge arrangement puts A first: A at 0/0, B at 0/1515.
const std::string kTwoMemos =
    ProgramFixture::Record("A", 1000, 1000, 3000, 1500) + ProgramFixture::Record("B", 5000, 2000, 2000, 1000);

enum class Arranged { None, Right, Left };

// memos chooses between kTwoMemos and no settings at all, and arranged matters only with memos.
// name also ends the test's name in GoogleTest, so it must be unique and free of spaces.
struct StartRow {
    const char* name;
    const char* commandLine;
    bool memos;
    bool editorShown;
    Arranged arranged;
    bool ended;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of StartRow; without it a failing row would be printed as raw bytes.
void PrintTo(const StartRow& row, std::ostream* os) {
    *os << row.name << " (command line \"" << row.commandLine << "\", "
        << (row.memos ? "two memos" : "no memo") << ")";
}

class StartUpTable : public ProgramFixture, public ::testing::WithParamInterface<StartRow> {};

TEST_P(StartUpTable, EditorArrangementAndEnd) {
    const StartRow& row = GetParam();
    if (row.memos) WriteSettings(kTwoMemos);
    const auto before = platform.SettingsBytes();

    EXPECT_EQ(Start(row.commandLine), !row.ended);
    EXPECT_EQ(program->Ended, row.ended);
    EXPECT_EQ(platform.quitCalls, row.ended ? 1 : 0);
    EXPECT_EQ(platform.editor.visible, row.editorShown);
    // An arrangement the program made by itself is told once, with where the old one is kept.
    if (row.arranged == Arranged::None) {
        EXPECT_TRUE(platform.messages.empty());
    } else {
        ASSERT_EQ(platform.messages.size(), 1u);
        const std::string& text = platform.messages[0].text;
        EXPECT_NE(text.find(row.arranged == Arranged::Right ? "右端" : "左端"), std::string::npos) << text;
        EXPECT_NE(text.find(platform.settingsPath + ".bak"), std::string::npos) << text;
        EXPECT_NE(text.find("元に戻すには"), std::string::npos) << text;
    }

    if (!row.memos) {
        EXPECT_EQ(program->LastMemoIndex, -1);
        EXPECT_TRUE(platform.Windows().empty());
        return;
    }
    ASSERT_EQ(program->LastMemoIndex, 1);
    const TwipRect a = Window(0)->geometry;
    const TwipRect b = Window(1)->geometry;
    switch (row.arranged) {
        case Arranged::None:
            EXPECT_EQ(a, (TwipRect{1000, 1000, 3000, 1500}));
            EXPECT_EQ(b, (TwipRect{5000, 2000, 2000, 1000}));
            EXPECT_EQ(platform.SettingsBytes(), before) << "nothing to save without an arrangement";
            break;
        case Arranged::Right:
            EXPECT_EQ(a, (TwipRect{6600, 1015, 3000, 1500}));
            EXPECT_EQ(b, (TwipRect{7600, 0, 2000, 1000}));
            EXPECT_EQ(Settings(), Record("A", 6600, 1015, 3000, 1500) + Record("B", 7600, 0, 2000, 1000));
            break;
        case Arranged::Left:
            EXPECT_EQ(a, (TwipRect{0, 0, 3000, 1500}));
            EXPECT_EQ(b, (TwipRect{0, 1515, 2000, 1000}));
            EXPECT_EQ(Settings(), Record("A", 0, 0, 3000, 1500) + Record("B", 0, 1515, 2000, 1000));
            break;
    }
    EXPECT_TRUE(Window(0)->visible);
    EXPECT_TRUE(Window(1)->visible);
}

// /exit ends the program only when there is no memo; with memos it changes nothing. With both
// arrangement switches present right wins, even when left comes first. Mixed case is not
// recognised, and a switch inside a longer word still counts.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, StartUpTable,
    ::testing::Values(StartRow{"NoneEmpty", "", false, true, Arranged::None, false},
                      StartRow{"NoneExit", "/exit", false, false, Arranged::None, true},
                      StartRow{"NoneExitUpper", "kamiba /EXIT", false, false, Arranged::None, true},
                      StartRow{"NoneExitMixed", "/Exit", false, true, Arranged::None, false},
                      StartRow{"NoneRight", "/right", false, true, Arranged::None, false},
                      StartRow{"SomeEmpty", "", true, false, Arranged::None, false},
                      StartRow{"SomeExit", "/exit", true, false, Arranged::None, false},
                      StartRow{"SomeRight", "/right", true, false, Arranged::Right, false},
                      StartRow{"SomeRightInsideWord", "x/righty", true, false, Arranged::Right, false},
                      StartRow{"SomeUpperRightLowerLeft", "/left /RIGHT", true, false, Arranged::Right,
                               false},
                      StartRow{"SomeLeft", "/left", true, false, Arranged::Left, false},
                      StartRow{"SomeLeftUpper", "/LEFT", true, false, Arranged::Left, false},
                      StartRow{"SomeMixedRight", "/Right", true, false, Arranged::None, false},
                      StartRow{"SomeMixedLeft", "/lEFT", true, false, Arranged::None, false}),
    [](const auto& row) { return std::string(row.param.name); });

// The switch is looked for as a plain substring, in its lower-case and its upper-case form. No
// word boundary is needed, so "/dropped" holds "/drop", but the slash is.
TEST(HasSwitch, MatchesOnlyAllLowerOrAllUpperAnywhere) {
    EXPECT_TRUE(HasSwitch("/drop", "/drop"));
    EXPECT_TRUE(HasSwitch("a b /DROP c", "/drop"));
    EXPECT_TRUE(HasSwitch("/dropped", "/drop"));
    EXPECT_FALSE(HasSwitch("/Drop", "/drop"));
    EXPECT_FALSE(HasSwitch("drop", "/drop"));
    EXPECT_FALSE(HasSwitch("", "/drop"));
}

using StartUpTest = ProgramFixture;

TEST_F(StartUpTest, PreparesTheEditorMenusAndSharedValues) {
    ASSERT_TRUE(Start());
    EXPECT_EQ(platform.editor.caption, kTitle);
    EXPECT_EQ(platform.editor.text, kTitle);
    EXPECT_TRUE(platform.editor.allSelected) << "typing must replace the title";
    EXPECT_EQ(program->CurrentMemo, 0);
    // The arrangement moves by the same step for a new column: in the five-memo test below, the
    // second column starts at 8600 - 213 = 8387 and 160 down.
    EXPECT_EQ(program->NewMemoOffsetX, 213);
    EXPECT_EQ(program->NewMemoOffsetY, 160);
    // The edit box fills the client area: the margins are half the frame less the band, and the
    // frame height less the band and that.
    EXPECT_EQ(program->EditorMarginX, 15);
    EXPECT_EQ(program->EditorMarginY, 615);
    for (MenuItem item : {MenuItem::SETTEI_MODOSU, MenuItem::M_FILE_MODOSU, MenuItem::M_FILE_HARIKAE,
                          MenuItem::M_FILE_YAME}) {
        EXPECT_FALSE(platform.MenuOf(item).enabled) << MenuEntryOf(item).name;
    }
    EXPECT_TRUE(platform.MenuOf(MenuItem::M_FILE_HARITUKE).enabled);
    EXPECT_FALSE(platform.MenuOf(MenuItem::M_FILE).visible);
    EXPECT_FALSE(program->AcceptDroppedFiles);
}

// Many memos come in batches from the event loop: the first batch answers at once (a drag saves
// every memo, shown or not), and the arrangement switch, the menus and the timer follow the last.
TEST_F(StartUpTest, ManyMemosAreShownInBatchesAndTheRestOfTheStartUpFollowsTheLast) {
    // The first batch, one more batch, and one memo in the last.
    const int count = kFirstStartUpBatch + kStartUpBatch + 1;
    std::string file;
    for (int i = 0; i < count - 1; ++i) {
        file += Record("m" + std::to_string(i), 10 * i, 100, 1500, 750, "0000000000");
    }
    // One clock memo at the end, so that the timer is needed once every memo is there.
    file += Record("clock", 0, 3000, 1500, 750, "0200000000");
    WriteSettings(file);
    platform.batchStartUp = true;
    ASSERT_TRUE(Start("/right"));
    ASSERT_EQ(platform.batchRequests, 1);
    EXPECT_TRUE(Window(0)->visible);
    EXPECT_TRUE(Window(kFirstStartUpBatch - 1)->visible);
    EXPECT_EQ(Window(kFirstStartUpBatch), nullptr) << "a memo of a later batch was shown at once";
    EXPECT_FALSE(platform.timerEnabled);
    // Slot 5 is not the memo dragged below, so a new place for it at the end can come only from
    // the /right arrangement.
    const TwipRect before{MemoAt(5).left, MemoAt(5).top, MemoAt(5).width, MemoAt(5).height};

    // Press, move and release drag slot 1 by 150 twips each way while later batches are still
    // waiting. The save that follows must include the memos not yet shown, or they would be lost
    // from the file.
    OnLabelMouseDown(*program, 1, MouseButton::Left, 0, 0, 0);
    OnLabelMouseMove(*program, 1, 1, 0, 150, 150);
    OnLabelMouseUp(*program, 1, MouseButton::Left, 0, 150, 150);
    const std::string saved = Settings();
    // No text here has a line break, so each record is one line and the newline count equals the
    // memo count.
    EXPECT_EQ(std::count(saved.begin(), saved.end(), '\n'), count) << "the drag lost memos not shown";

    while (program->StartUpNext >= 0) {
        const int asked = platform.batchRequests;
        OnStartUpBatch(*program);
        if (platform.batchRequests == asked) break;
    }
    EXPECT_EQ(program->StartUpNext, -1);
    // One request comes from Start and one from the full middle batch; the last batch, with its
    // single memo, asks for none.
    EXPECT_EQ(platform.batchRequests, 2);
    for (int slot : {kFirstStartUpBatch, count - 1}) {
        ASSERT_NE(Window(slot), nullptr) << slot;
        EXPECT_TRUE(Window(slot)->visible) << slot;
    }
    EXPECT_TRUE(platform.timerEnabled);
    EXPECT_NE((TwipRect{MemoAt(5).left, MemoAt(5).top, MemoAt(5).width, MemoAt(5).height}), before)
        << "/right did not arrange the memos after the last batch";
}

// A memo of a later batch that another computer changed meanwhile (its file read in by a save during
// the batches) keeps no window until its batch, which shows it with the record as it now is.
TEST_F(StartUpTest, AMemoChangedElsewhereBeforeItsBatchIsShownByItWithItsNewText) {
    const int count = kFirstStartUpBatch + 20;
    const int late = kFirstStartUpBatch + 5;
    const auto file = [&](const std::string& lateText) {
        std::string text;
        for (int i = 0; i < count; ++i)
            text +=
                Record(i == late ? lateText : "m" + std::to_string(i), 10 * i, 100, 1500, 750, "0000000000");
        return text;
    };
    WriteSettings(file("m" + std::to_string(late)));
    platform.batchStartUp = true;
    ASSERT_TRUE(Start(""));
    ASSERT_EQ(Window(late), nullptr);

    platform.ReplaceSettingsBehind(EncodeCp932(file("changed there")).bytes);
    // A drag of a memo shown already saves, and a save reads the changed file in first.
    OnLabelMouseDown(*program, 1, MouseButton::Left, 0, 0, 0);
    OnLabelMouseMove(*program, 1, 1, 0, 150, 150);
    OnLabelMouseUp(*program, 1, MouseButton::Left, 0, 150, 150);
    EXPECT_EQ(MemoAt(late).label1.caption, "changed there");
    EXPECT_EQ(Window(late), nullptr) << "the memo got a window before its batch";

    while (program->StartUpNext >= 0) {
        const int asked = platform.batchRequests;
        OnStartUpBatch(*program);
        if (platform.batchRequests == asked) break;
    }
    ASSERT_NE(Window(late), nullptr);
    EXPECT_TRUE(Window(late)->visible) << "the memo changed elsewhere never came on the screen";
    EXPECT_EQ(Window(late)->text, "changed there");
}

// A batch whose windows come slowly ends before its count, so that the memos shown answer between
// batches; the memos after it come in the next.
TEST_F(StartUpTest, ASlowBatchEndsEarlyAndTheNextGoesOn) {
    const int count = kFirstStartUpBatch + 10;
    std::string file;
    for (int i = 0; i < count; ++i)
        file += Record("m" + std::to_string(i), 10 * i, 100, 1500, 750, "0000000000");
    WriteSettings(file);
    platform.batchStartUp = true;
    // clockStep is set after this call and not before, so the first batch is not slowed and shows
    // its full number.
    ASSERT_TRUE(Start(""));
    // Every memo shown takes a quarter of the time a batch may run (rounded up): a batch shows four.
    platform.clockStep = (kStartUpBatchMs + 3) / 4;
    // Rounding the step up lets the fourth one reach the limit: a limit of 10, for example, would
    // give steps of 3, so 9 after three memos and 12 after four.
    OnStartUpBatch(*program);
    EXPECT_EQ(platform.batchRequests, 2);
    ASSERT_NE(Window(kFirstStartUpBatch + 3), nullptr);
    EXPECT_EQ(Window(kFirstStartUpBatch + 4), nullptr) << "the batch ran past its time";
    // count bounds the loop: with at least one memo shown per call, that many calls are enough,
    // and a batch that makes no progress cannot hang the test.
    for (int asked = 0; program->StartUpNext >= 0 && asked < count; ++asked) OnStartUpBatch(*program);
    EXPECT_EQ(program->StartUpNext, -1);
    ASSERT_NE(Window(count - 1), nullptr);
    EXPECT_TRUE(Window(count - 1)->visible);
}

// The first batch shows every memo at once when they all fit in it, however slowly their windows
// come; with more, it ends by its time as the later batches do, so that the first memos answer soon.
TEST_F(StartUpTest, TheFirstBatchEndsByItsTimeOnlyWhenMoreMemosComeThanItHolds) {
    struct Row {
        const char* name;
        int count;
        int shownAtOnce;
        int batchRequests;
    };
    for (const Row& row : {Row{"all fit", kFirstStartUpBatch, kFirstStartUpBatch, 0},
                           Row{"one more", kFirstStartUpBatch + 1, 4, 1}}) {
        // Each row needs a start of its own, so it gets a new platform and program. WriteSettings
        // works on the fixture's platform, hence the direct write of encoded bytes to this one.
        FakePlatform fresh;
        Program p(fresh);
        std::string file;
        for (int i = 0; i < row.count; ++i)
            file += Record("m" + std::to_string(i), 10 * i, 100, 1500, 750, "0000000000");
        fresh.WriteSettingsBytes(EncodeCp932(file).bytes);
        fresh.batchStartUp = true;
        // Every memo shown takes a quarter of the time a batch may run (rounded up).
        fresh.clockStep = (kStartUpBatchMs + 3) / 4;
        // The clock is slowed before the start here, unlike in the test above, because the first
        // batch itself is measured. When all memos fit, it ignores the time and asks for no other
        // batch; with one more memo it stops after four.
        ASSERT_TRUE(StartUp(p, "")) << row.name;
        EXPECT_EQ(fresh.batchRequests, row.batchRequests) << row.name;
        EXPECT_NE(fresh.WindowOf(row.shownAtOnce - 1), nullptr) << row.name;
        EXPECT_EQ(fresh.WindowOf(row.shownAtOnce), nullptr) << row.name;
    }
}

// A click while the first batch is being shown ends it at once, so that the event loop answers it;
// the memos after it come in the next batch, and all of the first thousand are painted together once
// they are shown.
TEST_F(StartUpTest, AClickEndsTheFirstBatchAtOnceAndTheRestFollows) {
    struct Row {
        const char* name;
        int count;
        int clickAfter;  // the memo shown before the click (0: none)
        int shownAtOnce;
        int batchRequests;
    };
    for (const Row& row : {Row{"no click", 200, 0, 200, 0}, Row{"click among a few hundred", 200, 10, 10, 1},
                           Row{"click among a thousand", kFirstStartUpBatch, 10, 10, 1},
                           Row{"click on the last", 200, 200, 200, 0},
                           Row{"click among few, which come up at once", kStartUpWithoutClicks, 10,
                               kStartUpWithoutClicks, 0}}) {
        FakePlatform fresh;
        Program p(fresh);
        std::string file;
        for (int i = 0; i < row.count; ++i)
            file += Record("m" + std::to_string(i), 10 * i, 100, 1500, 750, "0000000000");
        fresh.WriteSettingsBytes(EncodeCp932(file).bytes);
        fresh.batchStartUp = true;
        fresh.clickAfter = row.clickAfter;
        ASSERT_TRUE(StartUp(p, "")) << row.name;
        EXPECT_EQ(fresh.batchRequests, row.batchRequests) << row.name;
        EXPECT_NE(fresh.WindowOf(row.shownAtOnce - 1), nullptr) << row.name;
        EXPECT_EQ(fresh.WindowOf(row.shownAtOnce), nullptr) << row.name;
        EXPECT_EQ(fresh.memoPaintsHeld, row.shownAtOnce < row.count) << row.name;
        for (int asked = 0; p.StartUpNext >= 0 && asked < row.count; ++asked) OnStartUpBatch(p);
        EXPECT_EQ(p.StartUpNext, -1) << row.name;
        EXPECT_NE(fresh.WindowOf(row.count - 1), nullptr) << row.name;
        EXPECT_FALSE(fresh.memoPaintsHeld) << row.name << ": the memos were never painted";
    }
}

TEST_F(StartUpTest, OnlyTheDropSwitchInOneCaseMakesMemoWindowsAcceptFiles) {
    struct Row {
        const char* commandLine;
        bool accepts;
    };
    for (const Row& row : {Row{"/DROP", true}, Row{"x /drop y", true}, Row{"/Drop", false}, Row{"", false}}) {
        FakePlatform fresh;
        Program p(fresh);
        fresh.WriteSettingsBytes(EncodeCp932(kTwoMemos).bytes);
        ASSERT_TRUE(StartUp(p, row.commandLine));
        EXPECT_EQ(p.AcceptDroppedFiles, row.accepts) << row.commandLine;
        EXPECT_EQ(fresh.WindowOf(0)->acceptDrops, row.accepts) << row.commandLine;
        EXPECT_EQ(fresh.WindowOf(1)->acceptDrops, row.accepts) << row.commandLine;
    }
}

TEST_F(StartUpTest, SecondInstanceShowsTheMessageAndEndsBeforeTouchingAnything) {
    WriteSettings(kTwoMemos);
    const auto before = platform.SettingsBytes();
    platform.anotherInstanceRunning = true;

    // /right would move both memos and save them, so the unchanged bytes at the end show that the
    // start stopped before the arrangement.
    EXPECT_FALSE(Start("/right"));
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].text, kTitle + "\r\n既に動作中です。");
    EXPECT_EQ(platform.messages[0].title, kTitle);
    EXPECT_TRUE(program->Ended);
    EXPECT_EQ(platform.quitCalls, 1);
    EXPECT_TRUE(platform.createdSlots.empty());
    EXPECT_FALSE(platform.editor.visible);
    EXPECT_EQ(platform.editor.caption, "かみば");
    EXPECT_EQ(platform.SettingsBytes(), before);
}

TEST_F(StartUpTest, LoadedMemoShowsItsStoredProperties) {
    WriteSettings(
        "\"0001100000\",300,1500,3000,1200,2910,1110,\"一行目\r\n二行目\",\"IPAMincho\",12,-1,0,255,"
        "16711680,\"\"\r\n");
    ASSERT_TRUE(Start());
    const FakeMemoWindow* w = Window(0);
    ASSERT_NE(w, nullptr);
    // The file stores top before left: 300 then 1500 becomes left 1500, top 300.
    EXPECT_EQ(w->geometry, (TwipRect{1500, 300, 3000, 1200}));
    // The label is centred in the window: (3000 - 2910) / 2 = 45 across and (1200 - 1110) / 2 = 45
    // down.
    EXPECT_EQ(w->contentRect, (TwipRect{45, 45, 2910, 1110}));
    EXPECT_EQ(w->text, "一行目\r\n二行目");
    EXPECT_EQ(w->font, (MemoFont{"IPAMincho", 12, true, false, true, false}));
    EXPECT_EQ(w->alignment, Alignment::Right);
    EXPECT_EQ(w->backColor, 255);
    EXPECT_EQ(w->textColor, 16711680);
    EXPECT_EQ(w->picture, "");
    EXPECT_TRUE(w->visible);
    EXPECT_FALSE(platform.editor.visible);
    EXPECT_TRUE(platform.MenuOf(MenuItem::M_FILE_HARIKAE).enabled);
    EXPECT_TRUE(platform.MenuOf(MenuItem::M_FILE).visible);
}

// Finding the default family takes the platform a look at the font configuration: a start with
// memos never asks for it, and the editor's font is the default once something needs it.
TEST_F(StartUpTest, TheDefaultFontIsAskedForOnlyWhenTheEditorsFontIsNeeded) {
    WriteSettings("\"0000000000\",300,1500,3000,1200,2910,1110,\"text\",\"IPAMincho\",12,0,0,255,0,\"\"\r\n");
    ASSERT_TRUE(Start());
    EXPECT_EQ(Window(0)->font.name, "IPAMincho");
    EXPECT_EQ(platform.defaultFontAsked, 0);

    const int slot = AddMemoFromText(*program, "from a script");
    EXPECT_EQ(MemoAt(slot).label1.font, platform.defaultFont);
    EditorFontCommand(*program);
    ASSERT_FALSE(platform.fontDialogs.empty());
    EXPECT_EQ(platform.fontDialogs.back().first, platform.defaultFont);
}

TEST_F(StartUpTest, PictureThatLoadsIsShownAndOneThatDoesNotIsForgotten) {
    // The fake loads only pictures registered here, with their size; gone.bmp is not registered,
    // so its load fails.
    platform.pictures["/pics/cat.bmp"] = {1500, 900};
    WriteSettings(Record("a", 1000, 1000, 3000, 1500, "0000000000", "/pics/cat.bmp") +
                  Record("b", 1000, 3000, 3000, 1500, "0000000000", "/pics/gone.bmp"));
    ASSERT_TRUE(Start());
    EXPECT_EQ(Window(0)->picture, "/pics/cat.bmp");
    EXPECT_EQ(MemoAt(0).image1.width, 1500);
    EXPECT_EQ(Window(1)->picture, "");
    EXPECT_EQ(MemoAt(1).image1.tag, "");
    // A start that arranges nothing does not write the file, so the save is made by hand. It shows
    // that the path of the picture that failed to load is gone from the file too.
    ASSERT_TRUE(SaveAllMemos(*program));
    EXPECT_EQ(Settings(), Record("a", 1000, 1000, 3000, 1500, "0000000000", "/pics/cat.bmp") +
                              Record("b", 1000, 3000, 3000, 1500));
}

struct ScreenRow {
    const char* name;
    std::vector<TwipRect> screens;  // empty: the primary screen alone
    int left;
    int top;
    int width;
    bool arranged;
};

void PrintTo(const ScreenRow& row, std::ostream* os) {
    *os << row.name << " (B at " << row.left << "/" << row.top << ", " << row.width << " wide, "
        << (row.screens.empty() ? std::string("the primary screen")
                                : std::to_string(row.screens.size()) + " screens")
        << ")";
}

class OnScreenTable : public ProgramFixture, public ::testing::WithParamInterface<ScreenRow> {};

// Memo A stays at 1000/1000; memo B is placed by the row. Only an arrangement moves A.
TEST_P(OnScreenTable, OffScreenMemoRearrangesAll) {
    const ScreenRow& row = GetParam();
    // The start checks the memos against the screens, so they must be set before Start. An empty
    // list leaves the primary screen alone.
    platform.screens = row.screens;
    WriteSettings(Record("A", 1000, 1000, 3000, 1500) + Record("B", row.left, row.top, row.width, 1000));
    ASSERT_TRUE(Start());
    // A's left is the sign of an arrangement: it stays 1000 unless all memos are lined up at the
    // primary screen's right edge, which gives 9600 - 3000 = 6600 on a screen that begins at 0.
    EXPECT_EQ(Window(0)->geometry.left != 1000, row.arranged);
    if (row.arranged) {
        const TwipRect primary = platform.PrimaryScreenRect();
        EXPECT_EQ(Window(0)->geometry.left + Window(0)->geometry.width, primary.left + primary.width)
            << "right edge";
    }
}

// A start at another density sees the memos off the screen and lines them up; the file as it was
// stays in the backup (beside a folder planted at its name, under the next free one, said so).
TEST_F(StartUpTest, AnArrangementAtStartUpKeepsTheOldFileFirst) {
    struct Case {
        const char* name;
        const char* commandLine;
        bool blocked;
        const char* keptAt;
    } cases[] = {
        {"OffScreenCheck", "", false, "KAMIBA.INI.bak"},
        {"RightSwitch", "/right", false, "KAMIBA.INI.bak"},
        {"LeftSwitch", "/left", false, "KAMIBA.INI.bak"},
        {"OffScreenBesideAPlantedFolder", "", true, "KAMIBA.INI.bak.1"},
    };
    const std::string layout = Record("A", 1000, 1000, 3000, 1500) + Record("B", 12000, 2000, 2000, 1000);
    const std::filesystem::path folder = std::filesystem::path(platform.settingsPath).parent_path();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(folder / "KAMIBA.INI.bak");
        std::filesystem::remove_all(folder / "KAMIBA.INI.bak.1");
        if (c.blocked) std::filesystem::create_directory(folder / "KAMIBA.INI.bak");
        WriteSettings(layout);
        const std::string before = *platform.SettingsBytes();
        platform.messages.clear();
        ASSERT_TRUE(Start(c.commandLine));
        EXPECT_NE(*platform.SettingsBytes(), before);
        EXPECT_EQ(ReadBytes(folder / c.keptAt), before);
        // The user is told where the old arrangement is (a blocked name is said by the save too).
        ASSERT_EQ(platform.messages.size(), c.blocked ? 2u : 1u);
        for (const auto& message : platform.messages) {
            EXPECT_NE(message.text.find((folder / c.keptAt).string()), std::string::npos) << message.text;
        }
    }
}

TEST_F(StartUpTest, TheArrangementIsToldOnlyWhenItMovedMemos) {
    WriteSettings(kTwoMemos);
    ASSERT_TRUE(Start("/right"));
    EXPECT_EQ(platform.messages.size(), 1u);
    // The next start with the same switch finds the memos lined up already: no word.
    platform.messages.clear();
    ASSERT_TRUE(Start("/right"));
    EXPECT_TRUE(platform.messages.empty());
}

TEST_F(StartUpTest, AStartThatArrangesNothingKeepsNoBackup) {
    WriteSettings(kTwoMemos);
    ASSERT_TRUE(Start());
    EXPECT_FALSE(std::filesystem::exists(platform.settingsPath + ".bak"));
}

const std::vector<TwipRect> kTwoSideBySide = {{0, 0, 9600, 7200}, {9600, 0, 9600, 7200}};

// B is off screen when its left or top reaches the right or bottom bound: on 9600 twips, 9600 is
// out and 9599 is in. A place to the left does not count, so -5000 stays although B, 2000 wide,
// ends at -3000. With two screens, a left of 12000 is inside when they stand side by side but
// outside when they are stacked, since both then end at 9600.
INSTANTIATE_TEST_SUITE_P(
    Screens, OnScreenTable,
    ::testing::Values(
        ScreenRow{"Inside", {}, 5000, 2000, 2000, false},
        ScreenRow{"LeftEdgeAtScreenWidth", {}, 9600, 2000, 2000, true},
        ScreenRow{"LeftEdgeOneTwipInside", {}, 9599, 2000, 2000, false},
        ScreenRow{"TopEdgeAtScreenHeight", {}, 1000, 7200, 2000, true},
        ScreenRow{"HalfVisibleAtRight", {}, 8000, 2000, 3000, false},
        ScreenRow{"FarLeftStaysAlone", {}, -5000, 2000, 2000, false},
        ScreenRow{"OneScreenAwayFromTheOrigin", {{9600, 0, 9600, 7200}}, 12000, 2000, 2000, false},
        ScreenRow{"BeyondOneScreenAwayFromTheOrigin", {{9600, 0, 9600, 7200}}, 19200, 2000, 2000, true},
        ScreenRow{"OnSecondScreenToTheRight", kTwoSideBySide, 12000, 2000, 2000, false},
        ScreenRow{"BeyondSecondScreen", kTwoSideBySide, 19200, 2000, 2000, true},
        ScreenRow{"BelowBothScreens", kTwoSideBySide, 12000, 7200, 2000, true},
        ScreenRow{
            "SecondScreenBelowOnly", {{0, 0, 9600, 7200}, {0, 7200, 9600, 7200}}, 12000, 9000, 2000, true}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(StartUpTest, ArrangementStartsANewColumnOneStepInAndLower) {
    // Five memos 2000 high: three fit in a 7200-twip column (0, 2015, 4030; the next would end at
    // 8045), the fourth starts the second column at 160, 213 twips further left.
    std::string file;
    for (int i = 0; i < 5; ++i) file += Record("m" + std::to_string(i), 1000, 100 + 10 * i, 1000, 2000);
    WriteSettings(file);
    ASSERT_TRUE(Start("/right"));
    // The first column's left is 9600 - 1000 = 8600. Each memo in a column adds its height of 2000
    // plus a gap of 15, so the fifth stands at 160 + 2015 = 2175.
    const std::vector<TwipRect> expected = {{8600, 0, 1000, 2000},
                                            {8600, 2015, 1000, 2000},
                                            {8600, 4030, 1000, 2000},
                                            {8387, 160, 1000, 2000},
                                            {8387, 2175, 1000, 2000}};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Window(i)->geometry, expected[static_cast<std::size_t>(i)]) << i;
}

TEST_F(StartUpTest, ExcludedMemoKeepsItsPlace) {
    // The 1 in A's tag keeps it out of the arrangement. B takes the corner at 0/0, so an excluded
    // memo reserves no room in the column.
    WriteSettings(Record("A", 1000, 1000, 3000, 1500, "0000000010") + Record("B", 5000, 2000, 2000, 1000));
    ASSERT_TRUE(Start("/left"));
    EXPECT_EQ(Window(0)->geometry, (TwipRect{1000, 1000, 3000, 1500}));
    EXPECT_EQ(Window(1)->geometry, (TwipRect{0, 0, 2000, 1000}));
}

TEST_F(StartUpTest, LeftArrangementOrdersNegativePositionsFirstBySmallerMagnitude) {
    WriteSettings(Record("a", 0, 500, 1000, 1000) + Record("b", -300, 500, 1000, 1000) +
                  Record("c", -15, 500, 1000, 1000));
    ASSERT_TRUE(Start("/left"));
    // c at -15 comes before b at -300, where plain numeric order would put b first; a at 0 comes
    // after both. Each step down is the height of 1000 plus a gap of 15.
    EXPECT_EQ(Window(2)->geometry.top, 0);
    EXPECT_EQ(Window(1)->geometry.top, 1015);
    EXPECT_EQ(Window(0)->geometry.top, 2030);
}

}  // namespace
}  // namespace kamiba
