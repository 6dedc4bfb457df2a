// Fonts, text and background colours and alignment of memos and of the edit box.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "fake/memo_fixture.h"
#include "model/memo_set.h"
#include "placement/placement.h"

namespace kamiba {
namespace {

using enum MenuItem;

// What a command changes, and the dialog it opens.
enum class Changes {
    Font,
    TextColour,
    BackColour,
    Alignment,
    EditorFont,
    EditorTextColour,
    EditorBackColour
};

// One menu command and its expected effects. The three sets apply only when the dialog is
// confirmed; after a cancel they all count as empty. A memo in none of them must come out exactly
// as it went in.
struct CommandRow {
    const char* name;
    MenuItem item;
    int current;              // the memo right-clicked (editor commands: the memo last current)
    std::set<int> changed;    // the memos that take the choice
    std::set<int> framed;     // the memos whose raised frame is drawn again
    std::set<int> calendars;  // the memos whose picture calendar is drawn again
    Changes changes;
    Alignment alignment = Alignment::Left;  // alignment rows: the one chosen
};

// GoogleTest finds this by overload and prints the row's name in a failure instead of its raw
// bytes.
void PrintTo(const CommandRow& row, std::ostream* os) {
    *os << row.name;
}

// Three memos: 0 with the 3D look, 1 flat, 2 with the 3D look and last month's picture calendar
// (the clock stands at 2000-01-01).
// Each has a font and colours of its own, so that a dialog started from a merge would show.
const std::vector<std::string> kOptions = {"0000000000", "0000000100", "0800000000"};
// The three fonts differ in name, size and flags, so a value taken from the wrong memo cannot pass
// for the right one.
const MemoFont kFonts[] = {
    {"IPAGothic", 9, false, false, false, false},
    {"IPAMincho", 12, true, false, true, false},
    {"IPAPGothic", 14, false, true, false, true},
};
// Text colours use only the red channel and backgrounds only the blue, so a mix-up of the two
// shows as well as one between memos.
const Rgb kFore[] = {MakeRgb(1, 0, 0), MakeRgb(2, 0, 0), MakeRgb(3, 0, 0)};
const Rgb kBack[] = {MakeRgb(0, 0, 1), MakeRgb(0, 0, 2), MakeRgb(0, 0, 3)};

// All four flags are on and the size is not a whole number, so a lost flag or a rounded size fails
// the comparison.
const FontChoice kChosenFont{{"IPAPMincho", 10.5, true, true, true, true}, MakeRgb(0x12, 0x34, 0x56)};
const Rgb kChosenColour = MakeRgb(0xAB, 0xCD, 0xEF);

bool IsEditorCommand(Changes c) {
    return c == Changes::EditorFont || c == Changes::EditorTextColour || c == Changes::EditorBackColour;
}
bool OpensFontDialog(Changes c) {
    return c == Changes::Font || c == Changes::EditorFont;
}
// This is what is left after the alignment and font cases, so a new value of Changes counts as a
// colour dialog unless it is excluded here.
bool OpensColourDialog(Changes c) {
    return c != Changes::Alignment && !OpensFontDialog(c);
}

// Runs each command row twice where a dialog opens, once confirmed and once cancelled; the bool of
// the parameter says which. SetUp gives every memo and the edit box known values, Run sends the
// command the way its kind needs, and the test compares all three memos, not just the one clicked.
class AppearanceCommand : public MemoFixture,
                          public ::testing::WithParamInterface<std::tuple<CommandRow, bool>> {
protected:
    void SetUp() override {
        StartWith({Record("a", 1000, 1000, 3000, 1500, kOptions[0]),
                   Record("b", 5000, 1000, 3000, 1500, kOptions[1]),
                   Record("c", 1000, 4000, 3000, 1500, kOptions[2])});
        // The values are set after the start, which fills the memos from the records.
        // SyncMemoWindow then carries them to the windows; without it the checks of unchanged
        // windows would meet the values of the records.
        for (int i = 0; i < 3; ++i) {
            Memo& m = MemoAt(i);
            m.label1.font = kFonts[i];
            m.label1.foreColor = kFore[i];
            m.backColor = kBack[i];
            SyncMemoWindow(*program, i);
        }
        // The edit box gets the values of memo 2 while the editor rows have memo 0 current. A
        // dialog that started from the current memo would then show the wrong font or colour.
        program->Editor.font = kFonts[2];
        program->Editor.foreColor = kFore[2];
        program->Editor.backColor = kBack[2];
    }

    // Memo commands go through Choose, which opens the memo's menu first. Editor commands concern
    // no memo, so they are sent straight to OnMenuCommand.
    void Run(const CommandRow& row) {
        if (IsEditorCommand(row.changes)) {
            program->CurrentMemo = row.current;
            // Set by hand so that the last check can see that an editor command leaves this state
            // as it is.
            program->DragState = DragStage::PopupOpened;
            OnMenuCommand(*program, row.item);
        } else {
            Choose(row.current, row.item);
        }
    }
};

TEST_P(AppearanceCommand, ChangesSavesAndRedrawsWhatItShould) {
    const auto& [row, ok] = GetParam();
    // Answers are queued before the command runs, and an empty optional stands for Cancel.
    // Alignment rows queue nothing, as they open no dialog.
    if (OpensFontDialog(row.changes))
        platform.fontAnswers.push_back(ok ? std::optional(kChosenFont) : std::nullopt);
    if (OpensColourDialog(row.changes))
        platform.colorAnswers.push_back(ok ? std::optional(kChosenColour) : std::nullopt);
    // Starting and syncing may already have painted the windows, so the test compares differences
    // from these counts.
    std::map<int, int> repaintsBefore, clearsBefore;
    for (int i = 0; i < 3; ++i) {
        repaintsBefore[i] = Window(i)->repaints;
        clearsBefore[i] = Window(i)->canvasClears;
    }
    ForgetSettings();

    Run(row);

    // The dialog starts from the values of the current memo, or of the edit box, never a merge.
    const int c = row.current;
    // These checks hold after OK and Cancel alike, since the starting values are fixed before the
    // user answers. For the commands on all memos, memo 1 is current and its values must be the
    // ones shown.
    switch (row.changes) {
        case Changes::Font:
            ASSERT_EQ(platform.fontDialogs.size(), 1u);
            EXPECT_EQ(platform.fontDialogs[0].first, kFonts[c]);
            EXPECT_EQ(platform.fontDialogs[0].second, kFore[c]);
            break;
        case Changes::EditorFont:
            ASSERT_EQ(platform.fontDialogs.size(), 1u);
            EXPECT_EQ(platform.fontDialogs[0].first, kFonts[2]);
            EXPECT_EQ(platform.fontDialogs[0].second, kFore[2]);
            break;
        case Changes::TextColour:
            // Comparing the whole list checks two things at once: exactly one dialog opened, and
            // it started from this colour.
            EXPECT_EQ(platform.colorDialogs, std::vector<Rgb>{kFore[c]});
            break;
        case Changes::BackColour:
            EXPECT_EQ(platform.colorDialogs, std::vector<Rgb>{kBack[c]});
            break;
        case Changes::EditorTextColour:
            EXPECT_EQ(platform.colorDialogs, std::vector<Rgb>{kFore[2]});
            break;
        case Changes::EditorBackColour:
            EXPECT_EQ(platform.colorDialogs, std::vector<Rgb>{kBack[2]});
            break;
        case Changes::Alignment:
            EXPECT_TRUE(platform.fontDialogs.empty());
            EXPECT_TRUE(platform.colorDialogs.empty());
            break;
    }

    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE("memo " + std::to_string(i));
        const Memo& m = MemoAt(i);
        const FakeMemoWindow& w = *Window(i);
        // A memo takes the choice only if the dialog was confirmed and the row lists it. Otherwise
        // every expected value below falls back to what SetUp gave.
        const bool takes = ok && row.changed.count(i) == 1;
        const MemoFont font = takes && row.changes == Changes::Font ? kChosenFont.font : kFonts[i];
        Rgb fore = kFore[i];
        // The font dialog also returns a colour, so a font command changes the text colour too.
        if (takes && row.changes == Changes::Font) fore = kChosenFont.colour;
        if (takes && row.changes == Changes::TextColour) fore = kChosenColour;
        const Rgb back = takes && row.changes == Changes::BackColour ? kChosenColour : kBack[i];
        const Alignment alignment =
            takes && row.changes == Changes::Alignment ? row.alignment : Alignment::Left;
        EXPECT_EQ(m.label1.font, font);
        EXPECT_EQ(w.font, font);
        EXPECT_EQ(m.label1.foreColor, fore);
        EXPECT_EQ(w.textColor, fore);
        EXPECT_EQ(m.backColor, back);
        EXPECT_EQ(w.backColor, back);
        // The memo and its window are compared value by value, because a command has to update
        // both: the memo is what gets saved, the window is what is seen.
        EXPECT_EQ(m.label1.alignment, alignment);
        EXPECT_EQ(w.alignment, alignment);
        const bool framed = ok && row.framed.count(i) == 1;
        // A new background means a new raised frame, but only on memos with the 3D look, and once:
        // a second repaint fails as well as a missing one.
        EXPECT_EQ(w.repaints - repaintsBefore[i], framed ? 1 : 0);
        // Drawn again in the memo's font now, last month for mode "8".
        const bool redrawn = ok && row.calendars.count(i) == 1;
        // The rows expect a redraw after a new font or background, and none after a new text
        // colour.
        EXPECT_EQ(w.canvasClears - clearsBefore[i], redrawn ? 1 : 0);
        if (redrawn) {
            const auto texts = w.canvas.OpsOf(FakePainter::Kind::Text);
            ASSERT_FALSE(texts.empty());
            // January 2000 less one month crosses the year, so a month number lowered without the
            // year would fail here.
            EXPECT_NE(texts.front().text.find("1999 年 12 月"), std::string::npos) << texts.front().text;
            // The calendar must be drawn after the memo has its new font; drawn before, the
            // picture would still carry the old one.
            EXPECT_EQ(texts.front().font.name, font.name);
            EXPECT_EQ(texts.front().font.size, font.size);
        }
    }

    // The expected values of the edit box are built like those of the memos. After a memo command
    // they stay at index 2, which shows that memo commands leave the edit box alone.
    const bool editorTakes = ok && IsEditorCommand(row.changes);
    const MemoFont editorFont =
        editorTakes && row.changes == Changes::EditorFont ? kChosenFont.font : kFonts[2];
    Rgb editorFore = kFore[2];
    if (editorTakes && row.changes == Changes::EditorFont) editorFore = kChosenFont.colour;
    if (editorTakes && row.changes == Changes::EditorTextColour) editorFore = kChosenColour;
    const Rgb editorBack = editorTakes && row.changes == Changes::EditorBackColour ? kChosenColour : kBack[2];
    EXPECT_EQ(program->Editor.font, editorFont);
    EXPECT_EQ(program->Editor.foreColor, editorFore);
    EXPECT_EQ(program->Editor.backColor, editorBack);
    // SetUp writes only to program->Editor, so the platform's edit box is known to match only
    // after a confirmed command has passed the values on.
    if (editorTakes) {
        // The font is compared only after the font command; both colours are compared after each
        // of the three.
        if (row.changes == Changes::EditorFont) {
            EXPECT_EQ(platform.editor.font, editorFont);
        }
        EXPECT_EQ(platform.editor.foreColor, editorFore);
        EXPECT_EQ(platform.editor.backColor, editorBack);
    }

    // An editor command does not write the settings at once, and a cancelled memo command writes
    // nothing either.
    EXPECT_EQ(SettingsWritten(), ok && !IsEditorCommand(row.changes));
    EXPECT_EQ(program->DragState, IsEditorCommand(row.changes) ? DragStage::PopupOpened : DragStage::Idle);
}

// The clicked memo is chosen to tell the cases apart: memo 1 is flat, memo 0 has the frame, memo 2
// has frame and calendar. A background for all memos therefore changes 0, 1 and 2, repaints the
// frames of 0 and 2 and redraws the calendar of 2.
const CommandRow kCommandRows[] = {
    {"FontOfOneMemo", M_FILE_FONT_SEL, 1, {1}, {}, {}, Changes::Font},
    {"FontOfTheCalendarMemo", M_FILE_FONT_SEL, 2, {2}, {}, {2}, Changes::Font},
    {"FontOfAllMemos", M_FILE_FONT_ALL, 1, {0, 1, 2}, {}, {2}, Changes::Font},
    {"TextColourOfOneMemo", M_FILE_COLOR_F_SEL, 2, {2}, {}, {}, Changes::TextColour},
    {"TextColourOfAllMemos", M_FILE_COLOR_F_ALL, 1, {0, 1, 2}, {}, {}, Changes::TextColour},
    {"BackColourOfAFlatMemo", M_FILE_COLOR_B_SEL, 1, {1}, {}, {}, Changes::BackColour},
    {"BackColourOfA3DMemo", M_FILE_COLOR_B_SEL, 0, {0}, {0}, {}, Changes::BackColour},
    {"BackColourOfTheCalendarMemo", M_FILE_COLOR_B_SEL, 2, {2}, {2}, {2}, Changes::BackColour},
    {"BackColourOfAllMemos", M_FILE_COLOR_B_ALL, 1, {0, 1, 2}, {0, 2}, {2}, Changes::BackColour},
    {"AlignLeft", M_CHR_ALIGN_L, 1, {1}, {}, {}, Changes::Alignment, Alignment::Left},
    {"AlignCentre", M_CHR_ALIGN_M, 1, {1}, {}, {}, Changes::Alignment, Alignment::Center},
    {"AlignRight", M_CHR_ALIGN_R, 1, {1}, {}, {}, Changes::Alignment, Alignment::Right},
    {"EditorFont", SETTEI_FONT, 0, {}, {}, {}, Changes::EditorFont},
    {"EditorTextColour", SETTEI_MOJICOL, 0, {}, {}, {}, Changes::EditorTextColour},
    {"EditorBackColour", SETTEI_BACKCOL, 0, {}, {}, {}, Changes::EditorBackColour},
};

// The alignment commands open no dialog: they have no Cancel.
std::vector<std::tuple<CommandRow, bool>> CommandCases() {
    // Twelve of the fifteen rows open a dialog and give two cases each, the three alignment rows
    // one: 24 + 3 = 27 cases.
    std::vector<std::tuple<CommandRow, bool>> cases;
    for (const CommandRow& row : kCommandRows) {
        cases.emplace_back(row, true);
        if (row.changes != Changes::Alignment) cases.emplace_back(row, false);
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(TwelveCommands, AppearanceCommand, ::testing::ValuesIn(CommandCases()),
                         [](const ::testing::TestParamInfo<std::tuple<CommandRow, bool>>& row) {
                             // The suffix keeps the two cases of a row apart, as in
                             // "FontOfOneMemo_Ok" and "FontOfOneMemo_Cancel"; GoogleTest refuses
                             // names that repeat.
                             return std::string(std::get<0>(row.param).name) +
                                    (std::get<1>(row.param) ? "_Ok" : "_Cancel");
                         });

class AppearanceTest : public MemoFixture {};

TEST_F(AppearanceTest, StrikethroughAndUnderlineReachTheOptionStringAtTheSave) {
    StartWith({Record("a")});
    platform.fontAnswers.push_back(
        FontChoice{{"IPAMincho", 10.5, true, false, true, true}, MakeRgb(255, 0, 0)});
    Choose(0, M_FILE_FONT_SEL);
    const std::string saved = Settings();
    // Twelve characters are the ten option digits and their two quotes. The fifth and sixth digits
    // carry the last two font flags, both on here.
    EXPECT_EQ(saved.substr(0, 12), "\"0000110000\"");
    // After the name come the size, bold as -1, italic as 0, the background 8454143 (&H80FFFF) and
    // the text colour 255, which is pure red.
    EXPECT_NE(saved.find(",\"IPAMincho\",10.5,-1,0,8454143,255,"), std::string::npos) << saved;

    // Read back, the font is the same.
    Program again(platform);
    // The second program starts on the same platform and so reads the file the first one has just
    // saved.
    ASSERT_TRUE(StartUp(again, ""));
    EXPECT_EQ(again.Memos.at(0).label1.font, (MemoFont{"IPAMincho", 10.5, true, false, true, true}));

    platform.fontAnswers.push_back(FontChoice{{"IPAMincho", 9, false, false, false, true}, 0});
    Choose(0, M_FILE_FONT_SEL);
    // Only the last flag is still on, so the fifth digit must go back to 0: the digits follow the
    // present font instead of only ever being switched on.
    EXPECT_EQ(Settings().substr(0, 12), "\"0000010000\"");
}

TEST_F(AppearanceTest, AlignmentChecksAreExclusiveAndFollowTheMemo) {
    StartWith({Record("a"), Record("b", 5000, 1000, 3000, 1500, "0002000000")});
    const MenuItem items[] = {M_CHR_ALIGN_L, M_CHR_ALIGN_M, M_CHR_ALIGN_R};
    // Gathers every checked item, so a comparison with a list of one fails both when none is
    // checked and when two are.
    const auto checked = [&] {
        std::vector<MenuItem> out;
        for (MenuItem i : items) {
            if (platform.MenuOf(i).checked) out.push_back(i);
        }
        return out;
    };
    struct Step {
        MenuItem item;
        const char* options;
    };
    // In the option string the fourth digit is 1 for right, 2 for centre and 0 for left. Left is
    // chosen twice at the end to show that picking the checked item does not uncheck it.
    for (const Step& s : {Step{M_CHR_ALIGN_R, "0001000000"}, Step{M_CHR_ALIGN_M, "0002000000"},
                          Step{M_CHR_ALIGN_L, "0000000000"}, Step{M_CHR_ALIGN_L, "0000000000"}}) {
        SCOPED_TRACE(MenuEntryOf(s.item).name);
        Choose(0, s.item);
        EXPECT_EQ(MemoAt(0).label1.tag, s.options);
        EXPECT_EQ(checked(), std::vector<MenuItem>{s.item});
    }
    // The other memo's own alignment is checked when its menu opens.
    Choose(1, std::nullopt);
    // The menu of memo 1 was opened without picking anything. Memo 0 was last set to left, so the
    // check has to come from memo 1's own "0002000000".
    EXPECT_EQ(checked(), std::vector<MenuItem>{M_CHR_ALIGN_M});
    EXPECT_EQ(MemoAt(1).label1.alignment, Alignment::Center);
}

// A colour given to a macro memo is its own: recorded in the hidden label (the file keeps those), so
// it stays when macro execution goes off.
TEST_F(AppearanceTest, MacroMemosRecordTheColoursTheyAreGiven) {
    // The record's colours (background &H80FFFF, text 0) are the ones recorded for the macro memo.
    StartWith({Record("a"), Record("$(日時,yyyy)$", 5000, 1000, 3000, 1500, "0010000000")});
    // This reference is used to the end of the test, which holds as long as no memo is added or
    // removed in between.
    Memo& macro = MemoAt(1);
    ASSERT_TRUE(MacroOn(macro));
    ASSERT_EQ(macro.label2.backColor, 8454143);
    ASSERT_EQ(macro.label2.foreColor, 0);

    // The answers are used in this order: 1 and 2 by the two commands on memo 1, then 3 and 4 by
    // the two commands on all memos.
    platform.colorAnswers = {MakeRgb(1, 1, 1), MakeRgb(2, 2, 2), MakeRgb(3, 3, 3), MakeRgb(4, 4, 4)};
    Choose(1, M_FILE_COLOR_B_SEL);
    Choose(1, M_FILE_COLOR_F_SEL);
    EXPECT_EQ(macro.backColor, MakeRgb(1, 1, 1));
    EXPECT_EQ(macro.label1.foreColor, MakeRgb(2, 2, 2));
    // The colour must be in both places: the memo's own fields are what is shown, and label2 is
    // what the file keeps for a macro memo.
    EXPECT_EQ(macro.label2.backColor, MakeRgb(1, 1, 1));
    EXPECT_EQ(macro.label2.foreColor, MakeRgb(2, 2, 2));
    // Given on memo 0, these reach the macro memo as one of all, and its hidden label has to
    // follow there too.
    Choose(0, M_FILE_COLOR_B_ALL);
    Choose(0, M_FILE_COLOR_F_ALL);
    EXPECT_EQ(macro.backColor, MakeRgb(3, 3, 3));
    EXPECT_EQ(macro.label1.foreColor, MakeRgb(4, 4, 4));
    EXPECT_EQ(Window(1)->backColor, MakeRgb(3, 3, 3));
    platform.fontAnswers.push_back(FontChoice{{"IPAMincho", 12}, MakeRgb(5, 5, 5)});
    Choose(0, M_FILE_FONT_ALL);
    EXPECT_EQ(macro.label1.foreColor, MakeRgb(5, 5, 5));
    // The font brought only a text colour, so the recorded background stays at 3 while the
    // recorded text colour becomes 5.
    EXPECT_EQ(macro.label2.backColor, MakeRgb(3, 3, 3));
    EXPECT_EQ(macro.label2.foreColor, MakeRgb(5, 5, 5));
    // Recording colours in the hidden label must not touch the macro source it also holds.
    EXPECT_EQ(macro.label2.caption, "$(日時,yyyy)$");

    // Switched off, the memo keeps them, and the font.
    Choose(1, RUN_MACRO);
    ASSERT_FALSE(MacroOn(macro));
    // The recorded colours equal the ones shown, so switching macros off changes nothing to the
    // eye. Had they not been recorded, the colours the memo started with would come back.
    EXPECT_EQ(macro.backColor, MakeRgb(3, 3, 3));
    EXPECT_EQ(macro.label1.foreColor, MakeRgb(5, 5, 5));
    EXPECT_EQ(Window(1)->backColor, MakeRgb(3, 3, 3));
    EXPECT_EQ(Window(1)->textColor, MakeRgb(5, 5, 5));
    EXPECT_EQ(macro.label1.font.name, "IPAMincho");
    EXPECT_EQ(MemoAt(0).backColor, MakeRgb(3, 3, 3));
}

TEST_F(AppearanceTest, ACommandOnAMemoThatIsGoneOpensNoDialog) {
    StartWith({Record("a"), Record("b", 5000)});
    // PeelOffMemo works on the current memo, so slot 1 is made current before it is removed.
    program->CurrentMemo = 1;
    PeelOffMemo(*program);
    // Called after the peeling, which saves the file itself; the last check is then about the
    // commands alone.
    ForgetSettings();
    program->DragState = DragStage::PopupOpened;
    // The list mixes commands for one memo and for all. Those for all are refused too, although
    // memo 0 is still there, because their dialog would start from the memo that is gone.
    for (MenuItem item : {M_FILE_FONT_SEL, M_FILE_FONT_ALL, M_FILE_COLOR_B_ALL, M_CHR_ALIGN_R}) {
        OnMenuCommand(*program, item);
        // A refused command still closes the menu's state.
        EXPECT_EQ(program->DragState, DragStage::Idle);
    }
    EXPECT_TRUE(platform.fontDialogs.empty());
    EXPECT_TRUE(platform.colorDialogs.empty());
    EXPECT_FALSE(SettingsWritten());
}

}  // namespace
}  // namespace kamiba
