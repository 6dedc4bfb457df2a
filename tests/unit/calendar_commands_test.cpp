// The calendar commands, the automatic calendar and clock modes, their check marks and refreshes.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "app/editor.h"
#include "calendar/calendar.h"
#include "calendar/text_calendar.h"
#include "common/text.h"
#include "fake/memo_fixture.h"
#include "model/memo_set.h"

namespace kamiba {
namespace {

using namespace std::chrono;

// Checked() looks at these items alone and returns them in this order. A mode item missing here
// would keep a wrong check mark unnoticed.
const MenuItem kModeItems[] = {MenuItem::CALENDAR_AUTO_IMG_KON, MenuItem::CALENDAR_AUTO_IMG_RAI,
                               MenuItem::CALENDAR_AUTO_IMG_SEN, MenuItem::CALENDAR_AUTO_KON,
                               MenuItem::CALENDAR_AUTO_RAI,     MenuItem::CALENDAR_AUTO_SEN,
                               MenuItem::TIMER_SEIREKI,         MenuItem::TIMER_NENGOU};

// Made by the same function the commands use, so comparing with it shows which month was chosen.
// The layout itself is pinned by the tests that spell out whole lines.
const std::string kMarch1995 = BuildTextCalendar("1995/03");

// Fixes the date and time before a program is started, so that clock lines and month names can be
// written out as constants. A test moves time by changing the platform's clock and then calls a
// tick or a refresh itself.
class CalendarCommandTest : public MemoFixture {
protected:
    CalendarCommandTest() { platform.now = DateTime{1995y / March / 15d, 14, 7, 0}; }

    // Options are counted from 1, so "0400000000" is mode 4. The mode is a character, with "0" for
    // no automatic text or picture.
    std::string Mode(int slot) { return OptionAt(MemoAt(slot).label1.tag, 2); }
    const std::string& Text(int slot) { return MemoAt(slot).label1.caption; }

    // The 自動更新 items that carry a check mark, as the platform shows them.
    std::vector<MenuItem> Checked() {
        std::vector<MenuItem> out;
        for (MenuItem item : kModeItems) {
            // The program keeps its own record of the check marks besides the one shown by the
            // platform; the two must agree for each item, checked or not.
            EXPECT_EQ(platform.MenuOf(item).checked, program->Menus.Checked(item));
            if (platform.MenuOf(item).checked) out.push_back(item);
        }
        return out;
    }

    // The line of a calendar text (0 is the title).
    static std::string Line(const std::string& cal, std::size_t n) {
        std::size_t start = 0;
        for (std::size_t i = 0; i < n; ++i) start = cal.find("\r\n", start) + 2;
        return cal.substr(start, cal.find("\r\n", start) - start);
    }
};

TEST_F(CalendarCommandTest, ThisMonthPutsTheUnmarkedCalendarIntoTheMemoAndEndsItsMode) {
    for (const char* options : {"0000000000", "0200000000", "0400000000", "0100000000"}) {
        SCOPED_TRACE(options);
        // A new platform and program for each mode, so the undo copies, the timer and the check
        // marks start from nothing and can be counted exactly.
        FakePlatform fresh;
        fresh.now = platform.now;
        Program p(fresh);
        fresh.WriteSettingsBytes(EncodeCp932(Record("old", 1000, 1000, 3000, 1500, options)).bytes);
        ASSERT_TRUE(StartUp(p, ""));
        OnLabelMouseDown(p, 0, MouseButton::Right, 0, 10, 10);  // the pop-up menu is dismissed
        // Read after the start instead of assuming "old", because a memo in clock mode has already
        // had its text replaced by the time.
        const std::string before = p.Memos[0].label1.caption;
        OnMenuCommand(p, MenuItem::CALENDAR_SET);
        const Memo& m = p.Memos[0];
        EXPECT_EQ(m.label1.caption, kMarch1995);
        EXPECT_EQ(fresh.WindowOf(0)->text, kMarch1995);
        EXPECT_EQ(m.label1.tag, "0000000000");
        // The memo was the last one that could need the timer, so ending its mode must stop it.
        EXPECT_FALSE(fresh.timerEnabled);
        ASSERT_EQ(p.UndoStack.size(), 1u);
        EXPECT_EQ(p.UndoStack[0].label1.caption, before);
        EXPECT_NE(DecodeCp932(*fresh.SettingsBytes()).find("\"" + kMarch1995 + "\""), std::string::npos);
        for (MenuItem item : kModeItems) EXPECT_FALSE(fresh.MenuOf(item).checked);
    }
}

// A text answer replaces the memo's text, ends its mode, adds one undo copy and writes the file;
// an empty or cancelled answer does none of this. Month 13 is not refused: it gives a title and
// the weekday line without days.
TEST_F(CalendarCommandTest, YearMonthPromptAndItsAnswers) {
    struct Row {
        const char* name;
        std::optional<std::string> answer;
        std::string text;  // "" = nothing changes
    };
    const Row rows[] = {
        {"the default answer", "1995/03", kMarch1995},
        {"December", "1995/12", BuildTextCalendar("1995/12")},
        {"month 13", "1995/13", "1995/13/1\r\n\r\n Sun Mon Tue Wed Thu Fri Sat\r\n"},
        {"empty", "", ""},
        {"cancelled", std::nullopt, ""},
    };
    StartWith({Record("old", 1000, 1000, 3000, 1500, "0300000000")});
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Earlier rows may have changed the text, the mode, the file and the list of prompts. They
        // are put back here, so the checks below see the effect of this answer alone.
        MemoAt(0).label1.caption = "old";
        SetOption(MemoAt(0).label1.tag, 2, "3");
        const std::size_t undo = program->UndoStack.size();
        ForgetSettings();
        platform.prompts.clear();
        platform.inputAnswers = {r.answer};
        OnMenuCommand(*program, MenuItem::CALENDAR_SET_YM);
        ASSERT_EQ(platform.prompts.size(), 1u);
        EXPECT_EQ(platform.prompts[0].message, "年月（YYYY/MM）を指定してください。");
        EXPECT_EQ(platform.prompts[0].title, "");
        EXPECT_EQ(platform.prompts[0].defaultText, "1995/03");
        if (r.text.empty()) {
            EXPECT_EQ(Text(0), "old");
            EXPECT_EQ(Mode(0), "3");
            EXPECT_EQ(program->UndoStack.size(), undo);
            EXPECT_FALSE(SettingsWritten());
        } else {
            EXPECT_EQ(Text(0), r.text);
            EXPECT_EQ(Mode(0), "0");
            EXPECT_EQ(program->UndoStack.size(), undo + 1);
            EXPECT_TRUE(SettingsWritten());
        }
    }
}

// The edit box is a draft: filling it with a calendar must leave the memo's text, its mode, the
// undo copies and the file alone. The memo still reads "old" in mode 1 because the start does not
// build text calendars.
TEST_F(CalendarCommandTest, EditorCommandsReplaceTheEditBoxOnly) {
    StartWith({Record("old", 1000, 1000, 3000, 1500, "0100000000")});
    ForgetSettings();
    platform.editor.text = "typed";
    OnMenuCommand(*program, MenuItem::SETTEI_CAL_SET);
    EXPECT_EQ(platform.editor.text, kMarch1995);

    // An empty answer keeps what the box holds, here the calendar put in by the command before.
    platform.inputAnswers = {std::string("")};
    OnMenuCommand(*program, MenuItem::SETTEI_CAL_SET_YM);
    EXPECT_EQ(platform.editor.text, kMarch1995);
    platform.inputAnswers = {std::string("2000/02")};
    OnMenuCommand(*program, MenuItem::SETTEI_CAL_SET_YM);
    EXPECT_EQ(platform.editor.text, BuildTextCalendar("2000/02"));
    // The suggestion comes from today's date, not from the calendar in the box or the month given
    // last.
    EXPECT_EQ(platform.prompts.back().defaultText, "1995/03");

    EXPECT_EQ(Text(0), "old");
    EXPECT_EQ(Mode(0), "1");
    EXPECT_TRUE(program->UndoStack.empty());
    EXPECT_FALSE(SettingsWritten());
}

TEST_F(CalendarCommandTest, EachModeItemTogglesItsModeCheckMarkAndTimer) {
    struct Row {
        MenuItem item;
        const char* mode;
        // False for the three picture modes: they draw on the window and leave the text alone, so
        // there is nothing to put back.
        bool undo;         // the text it replaces can be put back
        std::string text;  // the memo's text while the mode is on
    };
    const Row rows[] = {
        {MenuItem::CALENDAR_AUTO_IMG_KON, "4", false, "old"},
        {MenuItem::CALENDAR_AUTO_IMG_RAI, "6", false, "old"},
        {MenuItem::CALENDAR_AUTO_IMG_SEN, "8", false, "old"},
        {MenuItem::CALENDAR_AUTO_KON, "1", true,
         ReplaceCharAt(kMarch1995, CharFind(kMarch1995, "  15") + 1, "*")},
        {MenuItem::CALENDAR_AUTO_RAI, "5", true, BuildTextCalendar("1995/04")},
        {MenuItem::CALENDAR_AUTO_SEN, "7", true, BuildTextCalendar("1995/02")},
        {MenuItem::TIMER_SEIREKI, "2", true, "1995/03/15 14:07 (Wed)"},
        {MenuItem::TIMER_NENGOU, "3", true, "平成07年03月15日 14時07分 (水)"},
    };
    StartWith({Record("old")});
    EXPECT_FALSE(platform.timerEnabled);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.mode);
        // The row before leaves its calendar or clock line in the memo. Without this reset the
        // picture modes would not find "old", nor would the undo copy hold it.
        MemoAt(0).label1.caption = "old";
        const std::size_t undo = program->UndoStack.size();
        Choose(0, r.item);
        EXPECT_EQ(Mode(0), r.mode);
        EXPECT_EQ(Checked(), std::vector<MenuItem>{r.item});
        EXPECT_TRUE(platform.timerEnabled);
        EXPECT_EQ(Text(0), r.text);
        EXPECT_EQ(Window(0)->text, r.text);
        EXPECT_EQ(program->UndoStack.size(), undo + (r.undo ? 1 : 0));
        // The mode is the second of ten option characters, so mode 4 is looked for as "0400000000"
        // within its quotes.
        EXPECT_NE(Settings().find("\"0" + std::string(r.mode) + "00000000\""), std::string::npos);
        if (r.undo) {
            EXPECT_EQ(program->UndoStack.back().label1.caption, "old");
        }

        // Choosing the checked item again switches the mode off and leaves the text.
        Choose(0, r.item);
        EXPECT_EQ(Mode(0), "0");
        EXPECT_TRUE(Checked().empty());
        EXPECT_FALSE(platform.timerEnabled);
        EXPECT_EQ(Text(0), r.text);
        // Switching a text mode off takes another copy, so on and off together add two. For a
        // picture mode the count stays where it was.
        EXPECT_EQ(program->UndoStack.size(), undo + (r.undo ? 2 : 0));
        EXPECT_NE(Settings().find("\"0000000000\""), std::string::npos);
    }
}

// A memo has one mode, so choosing another item replaces the mode without switching the old one
// off first, and its check mark moves along.
TEST_F(CalendarCommandTest, ChoosingAnotherModeMovesTheCheckMark) {
    StartWith({Record("a"), Record("b", 5000, 1000, 3000, 1500, "0500000000")});
    Choose(0, MenuItem::TIMER_SEIREKI);
    Choose(0, MenuItem::TIMER_NENGOU);
    EXPECT_EQ(Mode(0), "3");
    EXPECT_EQ(Checked(), std::vector<MenuItem>{MenuItem::TIMER_NENGOU});
    EXPECT_EQ(Text(0), "平成07年03月15日 14時07分 (水)");

    // A picture calendar under a text calendar stays until the window's drawing is cleared.
    Choose(0, MenuItem::CALENDAR_AUTO_IMG_KON);
    const int clears = Window(0)->canvasClears;
    // Counted before the change to a text calendar. If both counts are the same afterwards, the
    // drawing was neither cleared nor added to.
    const std::size_t ops = Window(0)->canvas.ops.size();
    ASSERT_GT(ops, 0u);
    Choose(0, MenuItem::CALENDAR_AUTO_RAI);
    EXPECT_EQ(Mode(0), "5");
    EXPECT_EQ(Text(0), BuildTextCalendar("1995/04"));
    EXPECT_EQ(Window(0)->canvasClears, clears);
    EXPECT_EQ(Window(0)->canvas.ops.size(), ops);

    // The right-click on another memo shows that memo's mode.
    Choose(1, std::nullopt);
    // Without an item, Choose just opens the menu on the memo. Both memos are in mode 5 by now, so
    // the mark is the same for either.
    EXPECT_EQ(Checked(), std::vector<MenuItem>{MenuItem::CALENDAR_AUTO_RAI});
    Choose(0, std::nullopt);
    EXPECT_EQ(Checked(), std::vector<MenuItem>{MenuItem::CALENDAR_AUTO_RAI});
    // Every memo in text mode "5" was refreshed by the command.
    EXPECT_EQ(Text(1), BuildTextCalendar("1995/04"));
}

// A day takes four characters with the number at the right, and the star replaces the blank before
// the two places of the number: "  15" becomes " *15" and "   5" becomes " * 5". The dates cover
// the first day, the start of a line, the middle and the last day.
TEST_F(CalendarCommandTest, TodayIsMarkedInTheThisMonthCalendar) {
    struct Row {
        const char* name;
        year_month_day date;
        std::size_t line;
        const char* marked;
    };
    const Row rows[] = {
        {"the 1st", 1995y / March / 1d, 3, "             * 1   2   3   4"},
        {"the 15th", 1995y / March / 15d, 5, "  12  13  14 *15  16  17  18"},
        {"the 5th", 1995y / March / 5d, 4, " * 5   6   7   8   9  10  11"},
        {"the 31st", 1995y / March / 31d, 7, "  26  27  28  29  30 *31"},
    };
    StartWith({Record("a", 1000, 1000, 3000, 1500, "0100000000")});
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        platform.now.date = r.date;
        RefreshTextCalendars(*program);
        EXPECT_EQ(Line(Text(0), r.line), r.marked);
        // The star takes the place of a blank, so the length is that of the unmarked calendar.
        // Equal first and last positions mean a single star: the mark of the previous date is gone
        // because the text is built anew.
        EXPECT_EQ(CharLength(Text(0)), CharLength(kMarch1995));
        EXPECT_EQ(Text(0).find('*'), Text(0).rfind('*'));
    }
}

// Modes 5 and 7 show the month after and before today's. December must lead to January of the next
// year and January back to December of the last; the 31st must still give November, which has 30
// days. Mode 9 is not a calendar mode, so memo c keeps its text.
TEST_F(CalendarCommandTest, NextAndLastMonthRollOverTheYear) {
    platform.now = DateTime{1995y / December / 31d, 23, 0, 0};
    StartWith({Record("a", 1000, 1000, 3000, 1500, "0500000000"),
               Record("b", 5000, 1000, 3000, 1500, "0700000000"),
               Record("c", 1000, 4000, 3000, 1500, "0900000000")});
    RefreshTextCalendars(*program);
    EXPECT_EQ(Text(0), BuildTextCalendar("1996/01"));
    EXPECT_EQ(Text(1), BuildTextCalendar("1995/11"));
    EXPECT_EQ(Text(2), "c");
    platform.now.date = 1996y / January / 1d;
    RefreshTextCalendars(*program);
    EXPECT_EQ(Text(0), BuildTextCalendar("1996/02"));
    EXPECT_EQ(Text(1), BuildTextCalendar("1995/12"));
}

TEST_F(CalendarCommandTest, TicksRebuildCalendarsOncePerDateAndClocksEveryTime) {
    platform.now = DateTime{1995y / March / 14d, 23, 59, 58};
    StartWith({Record("text", 1000, 1000, 3000, 1500, "0100000000"),
               Record("clock", 5000, 1000, 3000, 1500, "0200000000"),
               Record("picture", 1000, 4000, 3000, 1500, "0400000000")});
    // The start-up draws the picture and the clock, not the text calendar.
    EXPECT_EQ(Text(0), "text");
    EXPECT_EQ(Text(1), "1995/03/14 23:59 (Tue)");
    EXPECT_EQ(Window(2)->canvasClears, 1);
    EXPECT_TRUE(platform.timerEnabled);
    const int clockTexts = Window(1)->textSets;

    // The first tick builds the calendars although the date is still that of the start, which is
    // how the text calendar gets its first content. It also draws the picture a second time.
    OnTick(*program);
    EXPECT_NE(Text(0).find(" *14"), std::string::npos);
    EXPECT_EQ(Window(2)->canvasClears, 2);
    EXPECT_EQ(Window(1)->textSets, clockTexts) << "an unchanged clock line is not sent again";
    // Changed behind the program's back to reveal a rebuild: on the same date the next tick must
    // leave this text and the picture as they are.
    MemoAt(0).label1.caption = "edited";
    OnTick(*program);
    EXPECT_EQ(Text(0), "edited");
    EXPECT_EQ(Window(2)->canvasClears, 2);

    // Three seconds later the date is a new one, so the text calendar and the picture are made
    // again. The clock line differs as well and is sent to the window once.
    platform.now = DateTime{1995y / March / 15d, 0, 0, 1};
    OnTick(*program);
    EXPECT_EQ(Line(Text(0), 5), "  12  13  14 *15  16  17  18");
    EXPECT_EQ(Text(1), "1995/03/15 00:00 (Wed)");
    EXPECT_EQ(Window(1)->text, Text(1));
    EXPECT_EQ(Window(1)->textSets, clockTexts + 1);
    EXPECT_EQ(Window(2)->canvasClears, 3);
}

// Memo b is the one replaced, yet the picture on memo a must be drawn again: one clearing comes
// from the start and the second from the command. The editor is opened for b first, as the command
// works on the memo being edited.
TEST_F(CalendarCommandTest, ReplacingAMemoRedrawsThePictureCalendars) {
    StartWith({Record("a", 1000, 1000, 6000, 3000, "0400000000"), Record("b", 8000, 1000)});
    EXPECT_EQ(Window(0)->canvasClears, 1);
    program->CurrentMemo = 1;
    OpenEditorForMemo(*program);
    OnMenuCommand(*program, MenuItem::M_FILE_HARIKAE);
    EXPECT_EQ(Window(0)->canvasClears, 2);
}

TEST_F(CalendarCommandTest, PutBackAfterAClockBringsTheTextBack) {
    StartWith({Record("before the clock")});
    Choose(0, MenuItem::TIMER_SEIREKI);
    EXPECT_EQ(Text(0), "1995/03/15 14:07 (Wed)");
    platform.now.minute = 8;
    OnTick(*program);
    EXPECT_EQ(Text(0), "1995/03/15 14:08 (Wed)");
    // Switches the clock off. The tick at 14:09 then has to leave the line of 14:08 in place.
    Choose(0, MenuItem::TIMER_SEIREKI);
    platform.now.minute = 9;
    OnTick(*program);
    EXPECT_EQ(Text(0), "1995/03/15 14:08 (Wed)");

    // Switching the clock off took a copy of its last line too.
    Choose(0, MenuItem::M_FILE_MODOSU);
    ASSERT_EQ(CountMemos(*program), 2);
    EXPECT_EQ(Text(1), "1995/03/15 14:08 (Wed)");
    // Copies come back last in, first out, and as additional memos: the clock line in slot 1, then
    // the original text in slot 2. That copy was taken before the clock was switched on, so it
    // returns with mode 0 and the next tick has no reason to overwrite it.
    Choose(0, MenuItem::M_FILE_MODOSU);
    ASSERT_EQ(CountMemos(*program), 3);
    EXPECT_EQ(Text(2), "before the clock");
    EXPECT_EQ(Mode(2), "0");
}

}  // namespace
}  // namespace kamiba
