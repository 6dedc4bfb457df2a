// Calendars in memos: the one-shot commands, the automatic modes and their refreshes.
#include "calendar/calendar.h"

#include <array>
#include <optional>
#include <string>

#include "calendar/clock.h"
#include "calendar/text_calendar.h"
#include "common/format_value.h"
#include "common/text.h"
#include "model/memo_set.h"
#include "model/timer.h"
#include "placement/placement.h"
#include "store/option_string.h"

namespace kamiba {

namespace {

enum class ModeKind { Text, Picture, Clock };

struct ModeRow {
    std::string_view mode;
    MenuItem item;
    ModeKind kind;
};

// The eight items of 自動更新 that carry a mode, and the kind of memo each mode makes.
constexpr std::array<ModeRow, 8> kModes = {{
    {"4", MenuItem::CALENDAR_AUTO_IMG_KON, ModeKind::Picture},
    {"6", MenuItem::CALENDAR_AUTO_IMG_RAI, ModeKind::Picture},
    {"8", MenuItem::CALENDAR_AUTO_IMG_SEN, ModeKind::Picture},
    {"1", MenuItem::CALENDAR_AUTO_KON, ModeKind::Text},
    {"5", MenuItem::CALENDAR_AUTO_RAI, ModeKind::Text},
    {"7", MenuItem::CALENDAR_AUTO_SEN, ModeKind::Text},
    {"2", MenuItem::TIMER_SEIREKI, ModeKind::Clock},
    {"3", MenuItem::TIMER_NENGOU, ModeKind::Clock},
}};

const ModeRow* ModeRowOf(std::string_view mode) {
    for (const ModeRow& row : kModes) {
        if (row.mode == mode) return &row;
    }
    return nullptr;
}

void ShowText(Memo& m, const std::string& text) {
    m.label1.caption = text;
    if (m.window) m.window->SetText(text);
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
    for (const ModeRow& row : kModes) p.Menus.SetChecked(row.item, row.mode == mode);
}

void ClearCalendarMode(Program& p) {
    if (Memo* m = CurrentMemoInUse(p)) SetOption(m->label1.tag, opt::kCalendarMode, "0");
    SetModeChecks(p, "0");
}

void RefreshTextCalendars(Program& p) {
    const DateTime now = p.platform.Now();
    ForEachMemoInUse(p, [&](int slot, Memo& m) {
        const std::string mode = OptionAt(m.label1.tag, opt::kCalendarMode);
        if (mode == "1" || mode == "5" || mode == "7") MarkMemoChanged(p, slot);
        if (mode == "1") {
            std::string cal = BuildTextCalendar(YearMonthText(now.date, 0));
            const auto today = static_cast<std::int64_t>(static_cast<unsigned>(now.date.day()));
            // From character 50 on the search lies past the title, in the end of the weekday header.
            const std::size_t at = CharFind(cal, FormatValue(today, "  @@"), 50);
            if (at != 0) cal = ReplaceCharAt(cal, at + 1, "*");
            ShowText(m, cal);
        } else if (mode == "5") {
            ShowText(m, BuildTextCalendar(YearMonthText(now.date, 1)));
        } else if (mode == "7") {
            ShowText(m, BuildTextCalendar(YearMonthText(now.date, -1)));
        }
    });
}

void RedrawPictureCalendar(Program& p, int slot) {
    const Memo* m = MemoInUse(p, slot);
    if (!m) return;
    const std::string mode = OptionAt(m->label1.tag, opt::kCalendarMode);
    if (mode == "4") DrawPictureCalendar(p, slot, 0);
    if (mode == "6") DrawPictureCalendar(p, slot, 1);
    if (mode == "8") DrawPictureCalendar(p, slot, -1);
}

void RefreshPictureCalendars(Program& p) {
    ForEachMemoInUse(p, [&](int slot, Memo&) { RedrawPictureCalendar(p, slot); });
}

void ToggleCalendarMode(Program& p, std::string_view mode) {
    const ModeRow* row = ModeRowOf(mode);
    Memo* m = CurrentMemoInUse(p);
    if (!row || !m) return;
    // The text the calendar or the clock replaces can be brought back with もどす; a picture
    // calendar leaves the text alone.
    if (row->kind != ModeKind::Picture) PushUndoCopy(p);
    const bool off = OptionIs(m->label1.tag, opt::kCalendarMode, mode);
    SetOption(m->label1.tag, opt::kCalendarMode, off ? "0" : mode);
    SetModeChecks(p, off ? std::string_view("0") : mode);
    // Refreshed before the save, so that the file holds the text shown and a window grown for its
    // picture.
    switch (row->kind) {
        case ModeKind::Text:
            RefreshTextCalendars(p);
            break;
        case ModeKind::Picture:
            RefreshPictureCalendars(p);
            break;
        case ModeKind::Clock:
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
