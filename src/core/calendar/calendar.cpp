// Calendars in memos: the one-shot commands, the automatic modes and their refreshes.
#include "calendar/calendar.h"

#include <optional>
#include <string>

#include "calendar/clock.h"
#include "calendar/text_calendar.h"
#include "common/format_value.h"
#include "common/text.h"
#include "design/calendar_modes.h"
#include "model/memo_set.h"
#include "model/timer.h"
#include "placement/placement.h"
#include "store/option_string.h"

namespace kamiba {

namespace {

void ShowText(Memo& m, const std::string& text) {
    m.label1.caption = text;
    ShowMemoParts(m, MemoPart::Text);
}

std::string ThisMonthCalendar(const Program& p) {
    return BuildTextCalendar(FormatValue(p.platform.Now(), "yyyy/mm"));
}

// The answer to the year-month prompt; nothing when it is empty or cancelled.
std::optional<std::string> AskYearMonth(Program& p) {
    const std::optional<std::string> answer = p.platform.InputPrompt(
        "年月（YYYY/MM）を指定してください。", "", FormatValue(p.platform.Now(), "yyyy/mm"));
    if (!answer || answer->empty()) return std::nullopt;
    return answer;
}

// A one-shot calendar replaces the memo's text and ends its automatic mode or clock.
void PutCalendarIntoMemo(Program& p, const std::string& calendar) {
    Memo* m = CurrentMemoInUse(p);
    if (!m) return;
    PushUndoCopy(p);
    ShowText(*m, calendar);
    ClearCalendarMode(p);
    SaveAllMemos(p);
    UpdateTimerState(p);
}

}  // namespace

void SetModeChecks(Program& p, std::string_view mode) {
    for (const CalendarModeRow& row : kCalendarModes) p.Menus.SetChecked(row.item, row.mode == mode);
}

void ClearCalendarMode(Program& p) {
    if (Memo* m = CurrentMemoInUse(p)) SetOption(m->label1.tag, opt::kCalendarMode, "0");
    SetModeChecks(p, "0");
}

void RefreshTextCalendars(Program& p) {
    const DateTime now = p.platform.Now();
    ForEachMemoInUse(p, [&](int slot, Memo& m) {
        const CalendarModeRow* row = CalendarModeOf(OptionAt(m.label1.tag, opt::kCalendarMode));
        if (!row || row->kind != CalendarModeKind::Text) return;
        MarkMemoChanged(p, slot);
        std::string cal = BuildTextCalendar(YearMonthText(now.date, row->month));
        if (row->month == 0) {
            const auto today = static_cast<std::int64_t>(static_cast<unsigned>(now.date.day()));
            // From character 50 on the search lies past the title, in the end of the weekday header.
            const std::size_t at = CharFind(cal, FormatValue(today, "  @@"), 50);
            if (at != 0) cal = ReplaceCharAt(cal, at + 1, "*");
        }
        ShowText(m, cal);
    });
}

void RedrawPictureCalendar(Program& p, int slot) {
    const Memo* m = MemoInUse(p, slot);
    if (!m) return;
    const CalendarModeRow* row = CalendarModeOf(OptionAt(m->label1.tag, opt::kCalendarMode));
    if (row && row->kind == CalendarModeKind::Picture) DrawPictureCalendar(p, slot, row->month);
}

void RefreshPictureCalendars(Program& p) {
    ForEachMemoInUse(p, [&](int slot, Memo&) { RedrawPictureCalendar(p, slot); });
}

void ToggleCalendarMode(Program& p, std::string_view mode) {
    const CalendarModeRow* row = CalendarModeOf(mode);
    Memo* m = CurrentMemoInUse(p);
    if (!row || !m) return;
    // The text the calendar or the clock replaces can be brought back with もどす; a picture
    // calendar leaves the text alone.
    if (row->kind != CalendarModeKind::Picture) PushUndoCopy(p);
    const bool off = OptionIs(m->label1.tag, opt::kCalendarMode, mode);
    SetOption(m->label1.tag, opt::kCalendarMode, off ? "0" : mode);
    SetModeChecks(p, off ? std::string_view("0") : mode);
    // Refreshed before the save, so that the file holds the text shown and a window grown for its
    // picture.
    switch (row->kind) {
        case CalendarModeKind::Text:
            RefreshTextCalendars(p);
            break;
        case CalendarModeKind::Picture:
            RefreshPictureCalendars(p);
            break;
        case CalendarModeKind::Clock:
            RefreshClocks(p);
            break;
    }
    SaveAllMemos(p);
    UpdateTimerState(p);
}

void CalendarThisMonthCommand(Program& p) {
    PutCalendarIntoMemo(p, ThisMonthCalendar(p));
}

void CalendarYearMonthCommand(Program& p) {
    if (!CurrentMemoInUse(p)) return;
    if (const auto ym = AskYearMonth(p)) PutCalendarIntoMemo(p, BuildTextCalendar(*ym));
}

void EditorCalendarThisMonthCommand(Program& p) {
    p.platform.Editor().SetText(ThisMonthCalendar(p));
}

void EditorCalendarYearMonthCommand(Program& p) {
    if (const auto ym = AskYearMonth(p)) p.platform.Editor().SetText(BuildTextCalendar(*ym));
}

}  // namespace kamiba
