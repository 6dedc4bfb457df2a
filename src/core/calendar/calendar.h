#pragma once

#include <string_view>

#include "design/calendar_modes.h"
#include "model/program.h"

// Month calendars in memos: as text (modes "1", "5", "7") or drawn on the window (modes "4", "6",
// "8"), the one-shot calendar commands and the automatic modes. A memo's calendar mode is option
// character 2; the clocks (modes "2", "3") share it.
namespace kamiba {

// Redraws the picture calendars of all memos in picture-calendar modes ("4", "6", "8").
void RefreshPictureCalendars(Program& p);

// Draws the month calendar of the memo in a slot as a picture on its window's canvas: this month
// moved by monthOffset (-1, 0, 1); today is boxed only for offset 0.
void DrawPictureCalendar(Program& p, int slot, int monthOffset);

// Rebuilds the text calendars of all memos in text-calendar modes ("1", "5", "7").
void RefreshTextCalendars(Program& p);

// Redraws one memo's picture calendar with the offset of its mode ("4" this month, "6" next, "8"
// last); nothing for any other mode. For the commands that change a memo's font or background.
void RedrawPictureCalendar(Program& p, int slot);

// The window grows to at least this many heights of "0" (and 29 widths of "0"): the drawing starts
// 100 twips down and takes at most nine lines (title, empty line, header, six weeks), which with
// the 45-twip band below fits 11 lines for any font at least 73 twips (5 pixels) high.
inline constexpr int kPictureCalendarMinLines = 11;
inline constexpr int kPictureCalendarMinZeros = 29;

// Sets memo CurrentMemo's calendar mode to "0" and takes the check marks off all eight items of
// 自動更新.
void ClearCalendarMode(Program& p);

// Checks exactly the 自動更新 item of a calendar or clock mode (none for "0" or an unknown mode).
void SetModeChecks(Program& p, std::string_view mode);

// Switches memo CurrentMemo's calendar or clock mode to mode, or off when it is already in it; saves,
// refreshes that kind of memo at once and updates the timer. Text and clock modes push an undo copy
// first.
void ToggleCalendarMode(Program& p, std::string_view mode);

// The command of an item of 自動更新: switches the mode kCalendarModes gives the item.
template <MenuItem Item>
void CalendarModeCommand(Program& p) {
    constexpr std::size_t row = CalendarModeIndex(Item);
    static_assert(row < kCalendarModes.size(), "the item switches no calendar mode");
    ToggleCalendarMode(p, kCalendarModes[row].mode);
}

// Commands 今月 and 年月指定 of the memo's カレンダー menu: memo CurrentMemo's text becomes a calendar.
void CalendarThisMonthCommand(Program& p);
void CalendarYearMonthCommand(Program& p);

// The same two in the editor's その他 → カレンダー: the calendar replaces the edit box text.
void EditorCalendarThisMonthCommand(Program& p);
void EditorCalendarYearMonthCommand(Program& p);

}  // namespace kamiba
