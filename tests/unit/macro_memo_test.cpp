// Memos running macros: the switch, the templates, the refresh at start-up, edits and ticks, and a
// simulated day of ticks with blinking, beeps and deadlines.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "common/format_value.h"
#include "fake/memo_fixture.h"
#include "macro/macro.h"
#include "model/memo_set.h"

namespace kamiba {
namespace {

using std::chrono::day;
using std::chrono::month;
using std::chrono::year;

// In decimal this is 8454143, the number ColouredRecord searches for. Colours stand in a record as
// decimal text, so a test that looks for one in the settings goes through std::to_string.
constexpr Rgb kPaleYellow = 0x80FFFF;  // the colour Record writes
// Inverting is an XOR with 0xFFFFFF: 0x80FFFF ^ 0xFFFFFF = 0x7F0000.
constexpr Rgb kInvertedPaleYellow = 0x7F0000;
// Serves twice: as the inverse of the black text (0) that Record writes, and as the XOR mask where
// a test uses other colours.
constexpr Rgb kWhite = 0xFFFFFF;

// The date is not checked here: year_month_day accepts a day such as 31 February without
// complaint, so callers must pass a real one.
DateTime At(int y, unsigned mo, unsigned d, int h, int mi, int s = 0) {
    return DateTime{std::chrono::year_month_day{year{y}, month{mo}, day{d}}, h, mi, s};
}

// A record with its own background and text colours.
std::string ColouredRecord(const std::string& text, const std::string& options, Rgb back, Rgb fore,
                           int left = 1000) {
    // Record has no colour parameters, so the colours are patched into its finished text.
    std::string r = ProgramFixture::Record(text, left, 1000, 3000, 1500, options);
    const std::string colours = ",8454143,0,";
    // If Record stops writing this pair, find returns npos and replace throws std::out_of_range,
    // so the test fails at once instead of running on with the default colours.
    r.replace(r.find(colours), colours.size(), "," + std::to_string(back) + "," + std::to_string(fore) + ",");
    return r;
}

// Every test here starts from the same fixed clock. Expectations such as "3 days" until
// 1995/03/18, or a 14:00 deadline being past, depend on it.
class MacroMemoTest : public MemoFixture {
protected:
    // Set in the constructor so that the clock is in place before StartWith, whose start-up
    // refresh already expands macros.
    MacroMemoTest() { platform.now = At(1995, 3, 15, 14, 7); }

    // Runs one timer pass directly, whatever timerEnabled says, and leaves the clock alone. A test
    // that needs time to pass sets platform.now first.
    void Tick() { OnTick(*program); }
};

// While a macro runs, label2 holds the source and label1 the expansion; the settings keep the
// source. In the ten-character tag the first character is the lock and the third is macro
// execution, so the two must change independently: 0010000000, then 1010000000, then 1000000000.
TEST_F(MacroMemoTest, SwitchingOnShowsTheExpansionAndOffBringsBackSourceAndColours) {
    const std::string source = "$(日時,yyyy/mm/dd)$ $(点滅)$Meeting";
    StartWith({Record(source)});
    EXPECT_FALSE(platform.timerEnabled);

    Choose(0, MenuItem::RUN_MACRO);
    // The reference is kept across the later commands, so the checks on m after switching off read
    // the same memo object and not a copy.
    const Memo& m = MemoAt(0);
    EXPECT_EQ(m.label1.tag, "0010000000");
    EXPECT_TRUE(platform.MenuOf(MenuItem::RUN_MACRO).checked);
    EXPECT_EQ(m.label2.caption, source);
    EXPECT_EQ(m.label1.caption, "1995/03/15 Meeting");
    EXPECT_EQ(Window(0)->text, "1995/03/15 Meeting");
    // The first blink shows at once.
    EXPECT_EQ(Window(0)->backColor, kInvertedPaleYellow);
    EXPECT_EQ(Window(0)->textColor, kWhite);
    EXPECT_TRUE(platform.timerEnabled);
    // Record writes the pale yellow and black pair, so this equality also proves that neither the
    // expansion nor the inverted colours reached the file.
    EXPECT_EQ(Settings(), Record(source, 1000, 1000, 3000, 1500, "0010000000"));

    // A save while the memo shows its inverted colours keeps the recorded ones.
    Choose(0, MenuItem::OPTION_LOCK);
    EXPECT_EQ(Settings(), Record(source, 1000, 1000, 3000, 1500, "1010000000"));

    // The same item is a toggle. It is chosen here in the inverted phase, so the memo's own
    // colours have to be brought back and not just left as they are.
    Choose(0, MenuItem::RUN_MACRO);
    EXPECT_EQ(m.label1.tag, "1000000000");
    EXPECT_FALSE(platform.MenuOf(MenuItem::RUN_MACRO).checked);
    EXPECT_EQ(Window(0)->text, source);
    EXPECT_EQ(Window(0)->backColor, kPaleYellow);
    EXPECT_EQ(Window(0)->textColor, 0);
    EXPECT_FALSE(platform.timerEnabled);
    EXPECT_EQ(Settings(), Record(source, 1000, 1000, 3000, 1500, "1000000000"));
}

// Memo 0 blinks and shows its inverted colours (the start-up refresh is the first blink); memo 1 is
// plain. No command started on the blinking memo spreads the inverted colours; a colour it is given
// shows in the present phase, so both phases stay readable.
TEST_F(MacroMemoTest, ABlinksInvertedColoursNeverSpread) {
    const std::string blink = ColouredRecord("$(点滅)$x", "0010000000", kPaleYellow, 0);
    // Green and red differ from both inverted colours. In decimal the file starts with 65280 and
    // 255 here, so a later 8323072 or 16777215 can only have come from the blinking memo.
    const std::string plain = ColouredRecord("y", "0000000000", 0x00FF00, 0x0000FF, 5000);
    struct Case {
        const char* name;
        MenuItem item;
        // Empty for the font cases. Each case queues exactly one answer, for the one dialog it
        // opens.
        std::optional<Rgb> colourAnswer;
        bool fontAnswer;  // the dialog's colour given back unchanged, only the size changed
        Rgb dialogStart;  // what the dialog is opened with
    } cases[] = {
        {"FontOfAllMemos", MenuItem::M_FILE_FONT_ALL, std::nullopt, true, 0},
        {"FontOfThisMemo", MenuItem::M_FILE_FONT_SEL, std::nullopt, true, 0},
        {"TextColourOfAllMemos", MenuItem::M_FILE_COLOR_F_ALL, Rgb{0}, false, 0},
        {"BackColourOfAllMemos", MenuItem::M_FILE_COLOR_B_ALL, kPaleYellow, false, kPaleYellow},
        {"BackColourOfThisMemo", MenuItem::M_FILE_COLOR_B_SEL, kPaleYellow, false, kPaleYellow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case restarts from the same two records, so a colour changed by one command can't
        // hide a failure in the next.
        StartWith({blink, plain});
        ASSERT_EQ(Window(0)->backColor, kInvertedPaleYellow);
        ASSERT_EQ(Window(0)->textColor, kWhite);
        // The dialog logs are emptied after start-up so that the size checks below count this
        // case's dialog alone.
        platform.fontDialogs.clear();
        platform.colorDialogs.clear();
        if (c.fontAnswer) platform.fontAnswers.push_back(FontChoice{{"IPAGothic", 14}, c.dialogStart});
        if (c.colourAnswer) platform.colorAnswers.push_back(*c.colourAnswer);
        Choose(0, c.item);
        if (c.fontAnswer) {
            ASSERT_EQ(platform.fontDialogs.size(), 1u);
            // The second member of a logged font dialog is its starting colour. It must be the
            // memo's own black, not the white on show, because the answer hands that colour back
            // as the memo's new one.
            EXPECT_EQ(platform.fontDialogs[0].second, c.dialogStart);
        } else {
            ASSERT_EQ(platform.colorDialogs.size(), 1u);
            EXPECT_EQ(platform.colorDialogs[0], c.dialogStart);
        }
        // The file keeps the blinking memo's own colours and gives the plain one none of the inverted.
        const std::string file = Settings();
        // Searching the whole text for the decimal form covers both memos and both colour fields
        // in one check.
        EXPECT_EQ(file.find(std::to_string(kWhite)), std::string::npos) << file;
        EXPECT_EQ(file.find(std::to_string(kInvertedPaleYellow)), std::string::npos) << file;
        // Readable in both phases: the shown colours are the own ones, or both inverted.
        for (int phase = 0; phase < 2; ++phase) {
            // Background and text are judged as a pair. A command that set just one of them in the
            // wrong phase could leave, say, white text on pale yellow.
            const Rgb back = Window(0)->backColor, text = Window(0)->textColor;
            EXPECT_TRUE((back == kPaleYellow && text == 0) || (back == kInvertedPaleYellow && text == kWhite))
                << "phase " << phase << ": " << back << " " << text;
            // Flips the phase, so the second pass sees the colours the command left for the other
            // half of the blink.
            Tick();
        }
    }
}

// Both commands are given while the window shows inverted colours, so a copy taken from the window
// instead of from the memo's own colours would fail here.
TEST_F(MacroMemoTest, ABlinkingMemosCopiesGetItsOwnColours) {
    StartWith({ColouredRecord("$(点滅)$x", "0010000000", kPaleYellow, 0)});
    ASSERT_EQ(Window(0)->backColor, kInvertedPaleYellow);
    // メモ-新規 over the blinking memo: the editor and the new memo take its own colours.
    Choose(0, MenuItem::MEMO_NEW);
    EXPECT_EQ(program->Editor.backColor, kPaleYellow);
    EXPECT_EQ(program->Editor.foreColor, 0);
    // はがす and もどす: the copy comes back in the memo's own colours.
    Choose(0, MenuItem::M_FILE_HAGASU);
    // An assertion, because calling back() on an empty stack is undefined behaviour.
    ASSERT_FALSE(program->UndoStack.empty());
    EXPECT_EQ(program->UndoStack.back().backColor, kPaleYellow);
    EXPECT_EQ(program->UndoStack.back().label1.foreColor, 0);
}

// The colours are not the defaults, so a switch-off that fell back to pale yellow and black would
// be caught.
TEST_F(MacroMemoTest, AfterARestartSwitchingOffRestoresTheColoursOfTheFile) {
    StartWith({ColouredRecord("$(点滅)$x", "0010000000", 0x112233, 0x445566)});
    // Expanded at start-up; the start-up refresh is the first blink.
    EXPECT_EQ(Window(0)->text, "x");
    // 0x112233 ^ 0xFFFFFF = 0xEEDDCC.
    EXPECT_EQ(Window(0)->backColor, 0x112233 ^ kWhite);
    EXPECT_TRUE(platform.timerEnabled);
    Tick();
    EXPECT_EQ(Window(0)->backColor, 0x112233);
    // Start-up inverts, the first tick restores and this one inverts again. Switching off
    // therefore starts from the inverted phase, where there is something to undo.
    Tick();

    Choose(0, MenuItem::RUN_MACRO);
    EXPECT_EQ(Window(0)->text, "$(点滅)$x");
    EXPECT_EQ(Window(0)->backColor, 0x112233);
    EXPECT_EQ(Window(0)->textColor, 0x445566);
}

TEST_F(MacroMemoTest, EditingAMacroMemoWorksOnTheSourceAndTheRefreshShowsIt) {
    StartWith({Record("$(日時,yyyy)$", 1000, 1000, 3000, 1500, "0010000000")});
    EXPECT_EQ(MemoAt(0).label2.caption, "$(日時,yyyy)$");
    EXPECT_EQ(Window(0)->text, "1995");

    Choose(0, MenuItem::MEMO_EDIT);
    // The editor must receive the source. Given the expansion "1995", pasting back would replace
    // the macro by plain text.
    EXPECT_EQ(platform.editor.text, "$(日時,yyyy)$");
    platform.editor.text = "$(何日,1995/03/18)$ days";
    OnMenuCommand(*program, MenuItem::M_FILE_HARIKAE);
    // No tick is needed: replacing the text refreshes the memo itself. From 15 to 18 March is 3
    // days.
    EXPECT_EQ(Window(0)->text, "3 days");
    EXPECT_EQ(Settings(), Record("$(何日,1995/03/18)$ days", 1000, 1000, 3000, 1500, "0010000000"));

    // Its undo copy holds the old source with execution off.
    ASSERT_EQ(program->UndoStack.size(), 1u);
    // The source sits in label1 here, not in label2, which is where a memo with execution off
    // keeps its text.
    EXPECT_EQ(program->UndoStack.back().label1.caption, "$(日時,yyyy)$");
    EXPECT_EQ(program->UndoStack.back().label1.tag, "0000000000");
}

// One macro template with the two menu items that insert it, one for the editor and one for a
// memo.
struct TemplateRow {
    const char* name;
    MenuItem editorItem;
    MenuItem memoItem;
    // The last half hour of the year makes a template for tomorrow roll over day, month and year
    // together, to 2000/01/01 23:30.
    std::string text;  // at 1999/12/31 23:30
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TemplateRow. Without it a failure prints the raw bytes of the row.
void PrintTo(const TemplateRow& row, std::ostream* os) {
    *os << row.name;
}

class MacroTemplateTest : public MacroMemoTest, public ::testing::WithParamInterface<TemplateRow> {};

// The editor goes first and the memo second, and after each step the other target is checked for
// being untouched. Both insertions append at the end and add a line break.
TEST_P(MacroTemplateTest, EditorItemAppendsToTheEditorAndMemoItemToTheMemo) {
    const TemplateRow& row = GetParam();
    // Replaces the fixture's 1995 clock, since the expected texts are written for this moment.
    platform.now = At(1999, 12, 31, 23, 30);
    StartWith({Record("memo")});

    platform.editor.text = "edit";
    OnMenuCommand(*program, row.editorItem);
    EXPECT_EQ(platform.editor.text, "edit" + row.text + "\r\n");
    EXPECT_EQ(MemoAt(0).label1.caption, "memo");

    Choose(0, row.memoItem);
    EXPECT_EQ(platform.editor.text, "edit" + row.text + "\r\n");
    // With execution off the memo shows the macro as written, at once.
    EXPECT_EQ(Window(0)->text, "memo" + row.text + "\r\n");
    EXPECT_EQ(Settings(), Record("memo" + row.text + "\r\n"));
    // The memo item is reached through a press on the memo; inserting must not leave a drag under
    // way.
    EXPECT_EQ(program->DragState, DragStage::Idle);
}

// The age and days templates take today's date, while sound, colour and deadline take tomorrow's
// at the same time. The last argument turns the row names into test names, so they must be unique
// and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    BothMenus, MacroTemplateTest,
    ::testing::Values(
        TemplateRow{"era", MenuItem::M_MACRO_DAY2, MenuItem::MACRO_DAY2,
                    "$(日時,ggg ee年 mm月 dd日 hh時 mm分 (aaa))$"},
        TemplateRow{"western", MenuItem::M_MACRO_DAY, MenuItem::MACRO_DAY, "$(日時,yyyy/mm/dd hh:mm (ddd))$"},
        TemplateRow{"age", MenuItem::M_MACRO_OLD, MenuItem::MACRO_OLD, "$(年齢,1999/12/31)$"},
        TemplateRow{"days", MenuItem::M_MACRO_NDAY, MenuItem::MACRO_NDAY, "$(何日,1999/12/31)$"},
        TemplateRow{"sound", MenuItem::M_MACRO_BEEP, MenuItem::MACRO_BEEP, "$(通知音,2000/01/01 23:30)$"},
        TemplateRow{"colour", MenuItem::M_MACRO_COLOR, MenuItem::MACRO_COLOR, "$(通知色,2000/01/01 23:30)$"},
        TemplateRow{"blink", MenuItem::M_MACRO_BLINK, MenuItem::MACRO_BLINK, "$(点滅)$"},
        TemplateRow{"deadline", MenuItem::M_MACRO_DEL, MenuItem::MACRO_DEL, "$(期限,2000/01/01 23:30)$"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(MacroTemplates, TomorrowIsTheSameClockTimeOnTheNextDay) {
    EXPECT_EQ(MacroTemplateOf(MenuItem::MACRO_BEEP, At(1995, 3, 15, 14, 7)), "$(通知音,1995/03/16 14:07)$");
    // 2023 is not a leap year, so 28 February leads to 1 March; the hour and minute are padded to
    // two digits.
    EXPECT_EQ(MacroTemplateOf(MenuItem::MACRO_DEL, At(2023, 2, 28, 9, 5)), "$(期限,2023/03/01 09:05)$");
    // In the leap year 2024 the same day leads to 29 February. This is an editor item, so both
    // menus' items are accepted.
    EXPECT_EQ(MacroTemplateOf(MenuItem::M_MACRO_COLOR, At(2024, 2, 28, 0, 0)), "$(通知色,2024/02/29 00:00)$");
    EXPECT_EQ(MacroTemplateOf(MenuItem::MACRO_DEL, At(2019, 4, 30, 12, 0)), "$(期限,2019/05/01 12:00)$");
    // An item that inserts no template gives nullopt, not an empty string.
    EXPECT_EQ(MacroTemplateOf(MenuItem::RUN_MACRO, At(2019, 4, 30, 12, 0)), std::nullopt);
}

// The template has to be added to label2. Added to the expansion in label1, it would be lost at
// the next refresh.
TEST_F(MacroMemoTest, ATemplateGoesIntoTheSourceWhileExecutionIsOn) {
    StartWith({Record("$(日時,yyyy)$", 1000, 1000, 3000, 1500, "0010000000")});
    Choose(0, MenuItem::MACRO_BLINK);
    EXPECT_EQ(MemoAt(0).label2.caption, "$(日時,yyyy)$$(点滅)$\r\n");
    // Nothing shows until the next refresh, which then blinks.
    EXPECT_EQ(Window(0)->text, "1995");
    EXPECT_EQ(Window(0)->backColor, kPaleYellow);
    Tick();
    // The blink macro expands to nothing, but the line break added with the template stays in the
    // shown text.
    EXPECT_EQ(Window(0)->text, "1995\r\n");
    EXPECT_EQ(Window(0)->backColor, kInvertedPaleYellow);
    EXPECT_EQ(Settings(), Record("$(日時,yyyy)$$(点滅)$\r\n", 1000, 1000, 3000, 1500, "0010000000"));
}

// Both memos are recomputed at each tick, and what is tested is that equal results don't reach the
// window. Each blink inverts once, so two in one memo go from 0x80FFFF to 0x7F0000 and back within
// a pass.
TEST_F(MacroMemoTest, AnUnchangedMemoIsNotSentToItsWindowAgain) {
    StartWith({Record("$(日時,yyyy)$ $(点滅)$$(点滅)$", 1000, 1000, 3000, 1500, "0010000000"),
               Record("$(日時,hh:mm)$", 5000, 1000, 3000, 1500, "0010000000")});
    // Read after start-up, so the settings made by the first refresh don't count.
    const int texts0 = Window(0)->textSets;
    const int colours0 = Window(0)->colourSets;
    const int texts1 = Window(1)->textSets;
    Tick();
    Tick();
    EXPECT_EQ(Window(0)->textSets, texts0);
    EXPECT_EQ(Window(0)->colourSets, colours0) << "two blinks cancel out";
    EXPECT_EQ(Window(1)->textSets, texts1);
    // Moves the clock from 14:07 to 14:08, which changes the second memo's text and leaves the
    // year in the first as it was.
    platform.now.minute = 8;
    Tick();
    EXPECT_EQ(Window(1)->textSets, texts1 + 1);
    EXPECT_EQ(Window(1)->text, "14:08");
}

// The memo disappears in the middle of the pass that runs its own macro. The pass has to cope with
// the freed slot and still reach memo 2.
TEST_F(MacroMemoTest, AMemoRemovedByItsDeadlineIsSkippedAndThePassGoesOn) {
    StartWith({Record("keep current"),
               Record("$(期限,1995/03/15 14:00)$", 2000, 1000, 3000, 1500, "0000000000"),
               Record("$(日時,yyyy)$", 3000, 1000, 3000, 1500, "0010000000")});
    // Switched on from the pop-up of memo 1: the refresh it runs removes memo 1 at once.
    Choose(1, MenuItem::RUN_MACRO);
    // Slots don't move up after a removal: slot 1 is now free and the third memo is still found at
    // 2.
    EXPECT_FALSE(SlotInUse(*program, 1));
    EXPECT_FALSE(Window(1));
    EXPECT_EQ(Window(2)->text, "1995");
    ASSERT_EQ(program->UndoStack.size(), 1u);
    EXPECT_EQ(program->UndoStack.back().label1.caption, "$(期限,1995/03/15 14:00)$");
    // The copy has execution off. With it on, the deadline, still past, would remove the memo
    // again soon after it was restored.
    EXPECT_EQ(program->UndoStack.back().label1.tag, "0000000000");
    EXPECT_EQ(Settings(),
              Record("keep current") + Record("$(日時,yyyy)$", 3000, 1000, 3000, 1500, "0010000000"));

    // もどす brings it back showing its source, execution off.
    Choose(0, MenuItem::M_FILE_MODOSU);
    ASSERT_TRUE(SlotInUse(*program, 1));
    EXPECT_EQ(Window(1)->text, "$(期限,1995/03/15 14:00)$");
    EXPECT_EQ(MemoAt(1).label1.tag, "0000000000");
}

// The refusal at each refresh concerns memo 0 while memo 1 is being edited. CurrentMemo decides
// where the editor's text goes, so a refresh that left it at 0 would send the edit to the wrong
// memo.
TEST_F(MacroMemoTest, ALockedExpiredMemoDoesNotTakeTheEditOfTheMemoBeingEdited) {
    StartWith(
        {Record("$(期限,1995/03/15 14:00)$", 1000, 1000, 3000, 1500, "1010000000"), Record("edited", 5000)});
    ASSERT_EQ(platform.messages.size(), 1u) << "the start-up refresh tries once";
    // The order matters: editing selects memo 1, activating the editor stops the timer and leaving
    // it starts the timer, so a tick can come before the text is pasted back.
    Choose(1, MenuItem::MEMO_EDIT);
    OnEditorActivated(*program);
    EXPECT_FALSE(platform.timerEnabled);
    OnEditorDeactivated(*program);
    EXPECT_TRUE(platform.timerEnabled);

    Tick();
    EXPECT_TRUE(SlotInUse(*program, 0));
    EXPECT_EQ(program->CurrentMemo, 1);
    platform.editor.text = "new text";
    OnMenuCommand(*program, MenuItem::M_FILE_HARIKAE);
    EXPECT_EQ(MemoAt(1).label1.caption, "new text");
    EXPECT_EQ(MemoAt(0).label2.caption, "$(期限,1995/03/15 14:00)$");
}

// The refusal is remembered per memo and forgotten when its source or lock is set. The expected
// message count goes 1, 2, 3 and stays at 3 when the memo is finally removed.
TEST_F(MacroMemoTest, ALockedExpiredMemoSaysSoOnceUntilItsSourceOrLockChanges) {
    const std::string source = "$(期限,1995/03/15 14:00)$";
    StartWith({Record(source, 1000, 1000, 3000, 1500, "1010000000"), Record("other", 5000)});
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages.back().text, "ロックされています。");
    Tick();
    Tick();
    EXPECT_EQ(platform.messages.size(), 1u) << "the ticks after the refusal stay silent";
    EXPECT_TRUE(SlotInUse(*program, 0));

    // A new source is refused once more.
    Choose(0, MenuItem::MEMO_EDIT);
    // The deadline stays in the new source, so the memo is still due and only the change of text
    // can bring the second message.
    platform.editor.text = source + "\r\nmore";
    OnMenuCommand(*program, MenuItem::M_FILE_HARIKAE);
    OnEditorDeactivated(*program);
    Tick();
    Tick();
    EXPECT_EQ(platform.messages.size(), 2u);

    // みんなでロック on a memo already locked is a lock change too.
    Choose(1, MenuItem::OPTION_LOCK_ASET);
    Tick();
    EXPECT_EQ(platform.messages.size(), 3u);
    Tick();
    EXPECT_EQ(platform.messages.size(), 3u);

    // Unlocked, the deadline that stayed due removes the memo at the next tick.
    Choose(0, MenuItem::OPTION_LOCK_ACAN);
    Tick();
    EXPECT_EQ(platform.messages.size(), 3u);
    EXPECT_FALSE(SlotInUse(*program, 0));
}

// Two conditions decide: some memo needs ticks, and the editor is not active.
TEST_F(MacroMemoTest, TheTimerRunsForMacrosAndCalendarModesAndStopsWhileTheEditorIsActive) {
    StartWith({Record("a"), Record("b", 5000)});
    EXPECT_FALSE(platform.timerEnabled);
    Choose(1, MenuItem::RUN_MACRO);
    EXPECT_TRUE(platform.timerEnabled);
    OnEditorActivated(*program);
    EXPECT_FALSE(platform.timerEnabled);
    OnEditorDeactivated(*program);
    EXPECT_TRUE(platform.timerEnabled);
    Choose(1, MenuItem::RUN_MACRO);
    EXPECT_FALSE(platform.timerEnabled);
    // Leaving the editor does not start the timer by itself; with no macro running it stays off.
    OnEditorDeactivated(*program);
    EXPECT_FALSE(platform.timerEnabled);
}

// The options differ in the second or third character, and a 2 in the third place counts as well
// as a 1.
TEST_F(MacroMemoTest, AnyCalendarModeOrMacroFlagAtStartUpStartsTheTimer) {
    for (const char* options : {"0900000000", "0020000000", "0010000000"}) {
        // A new platform and program for each string, so a timer started by one can't make the
        // next pass. The platform is declared first because the program is built on it and must be
        // destroyed before it.
        FakePlatform fresh;
        Program p(fresh);
        // Written before StartUp, which reads the options from this file, and encoded as CP932
        // like the real one.
        fresh.WriteSettingsBytes(EncodeCp932(Record("x", 1000, 1000, 3000, 1500, options)).bytes);
        ASSERT_TRUE(StartUp(p, ""));
        EXPECT_TRUE(fresh.timerEnabled) << options;
    }
}

// The date is compared for being different, not for being later, so both midnight and a clock set
// back count as a change.
TEST_F(MacroMemoTest, TheFirstTickAndEachDateChangeRebuildTheCalendarDate) {
    platform.now = At(1995, 3, 15, 23, 59, 59);
    StartWith({Record("x", 1000, 1000, 3000, 1500, "0010000000")});
    // The start-up refresh does not set the date, which is why the first tick counts as a change.
    EXPECT_EQ(program->LastTickDate, "");
    Tick();
    EXPECT_EQ(program->LastTickDate, "19950315");
    platform.now = At(1995, 3, 16, 0, 0, 2);
    Tick();
    EXPECT_EQ(program->LastTickDate, "19950316");
    platform.now = At(1995, 3, 14, 12, 0, 0);
    Tick();
    EXPECT_EQ(program->LastTickDate, "19950314") << "a clock set back is a date change too";
}

// A day of ticks every 2.5 seconds from 10:00 to 10:00 the next day.
TEST_F(MacroMemoTest, ADayOfTicks) {
    platform.now = At(1995, 3, 15, 10, 0, 0);
    StartWith({Record("$(点滅)$blink", 1000, 1000, 3000, 1500, "0010000000"),
               Record("$(期限,1995/03/15 18:00)$", 2000, 1000, 3000, 1500, "0010000000"),
               Record("$(期限,1995/03/15 12:00)$", 3000, 1000, 3000, 1500, "1010000000"),
               Record("$(通知音,1995/03/15 20:00)$", 4000, 1000, 3000, 1500, "0010000000")});
    ASSERT_TRUE(platform.timerEnabled);
    EXPECT_EQ(Window(0)->backColor, kInvertedPaleYellow) << "the start-up refresh";
    EXPECT_EQ(Window(1)->text, "表示期限[1995/03/15 18:00]");
    EXPECT_EQ(Window(3)->text, "通知音[1995/03/15 20:00]");

    // The 10 hours repeat the clock time set above; the two must be changed together.
    const auto start = std::chrono::sys_days{platform.now.date} + std::chrono::hours{10};
    int saves = 0;
    int removedAtTick = -1;
    std::size_t lockMessages = 0;
    int beeps = 0;
    // With the file gone, finding one after a tick means that this tick saved.
    std::filesystem::remove(platform.settingsPath);
    // 86400 seconds at 2.5 seconds each make 34560 ticks. The step is written as 2/5 with the
    // multiplication first, to stay in whole numbers.
    for (int tick = 1; tick <= 24 * 60 * 60 * 2 / 5; ++tick) {
        const auto t = start + std::chrono::milliseconds{2500LL * tick};
        const auto d = std::chrono::floor<std::chrono::days>(t);
        // Half seconds are rounded down, so tick 1 is seen as 10:00:02.
        const std::chrono::hh_mm_ss hms{std::chrono::floor<std::chrono::seconds>(t - d)};
        platform.now =
            DateTime{std::chrono::year_month_day{d}, static_cast<int>(hms.hours().count()),
                     static_cast<int>(hms.minutes().count()), static_cast<int>(hms.seconds().count())};
        // Fixed width with the largest unit first, so comparing these strings as text compares the
        // times.
        const std::string timestamp = FormatValue(platform.now, "yyyy/mm/dd hh:mm:ss");
        Tick();

        // The blink: inverted after every odd number of refreshes (the start-up one counted).
        ASSERT_EQ(Window(0)->backColor, tick % 2 == 0 ? kInvertedPaleYellow : kPaleYellow) << timestamp;
        if (platform.SettingsBytes()) {
            ++saves;
            std::filesystem::remove(platform.settingsPath);
        }
        if (removedAtTick < 0 && !SlotInUse(*program, 1)) removedAtTick = tick;
        // The locked memo past its deadline says so once, not at every tick.
        if (timestamp > "1995/03/15 12:00:00") lockMessages = 1;
        // The sound repeats at each tick after 20:00:00, from tick 14401 on, which makes 20160
        // beeps by the end.
        if (timestamp > "1995/03/15 20:00:00") ++beeps;
        ASSERT_EQ(platform.messages.size(), lockMessages) << timestamp;
        ASSERT_EQ(platform.beeps, beeps) << timestamp;
    }
    // 18:00:02.5 is the first tick past 18:00:00 (tick 11521 lands on 18:00:02).
    EXPECT_EQ(removedAtTick, 8 * 60 * 60 * 2 / 5 + 1);
    // The removal is the one event that writes the file. Blinks, beeps, the lock refusal and the
    // change of date must not, or a day would bring thousands of saves.
    EXPECT_EQ(saves, 1);
    ASSERT_EQ(program->UndoStack.size(), 1u);
    EXPECT_EQ(program->UndoStack.back().label1.caption, "$(期限,1995/03/15 18:00)$");
    EXPECT_TRUE(SlotInUse(*program, 2)) << "the locked memo stays";
    EXPECT_EQ(program->LastTickDate, "19950316");
    EXPECT_TRUE(platform.timerEnabled);
}

}  // namespace
}  // namespace kamiba
