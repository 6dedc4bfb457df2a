#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "design/menu_tree.h"

// The automatic calendar and clock modes: option character 2 of a memo, the item of 自動更新 that
// switches it and shows its check, the kind of memo the mode makes and, for a calendar, its month
// (0 this month, 1 the next, -1 the one before). The calendars, the menu
// checks and the command table all read this one table.
namespace kamiba {

enum class CalendarModeKind { Text, Picture, Clock };

struct CalendarModeRow {
    std::string_view mode;
    MenuItem item;
    CalendarModeKind kind;
    int month;
};

// In menu order.
inline constexpr std::array<CalendarModeRow, 8> kCalendarModes = {{
    {"4", MenuItem::CALENDAR_AUTO_IMG_KON, CalendarModeKind::Picture, 0},
    {"6", MenuItem::CALENDAR_AUTO_IMG_RAI, CalendarModeKind::Picture, 1},
    {"8", MenuItem::CALENDAR_AUTO_IMG_SEN, CalendarModeKind::Picture, -1},
    {"1", MenuItem::CALENDAR_AUTO_KON, CalendarModeKind::Text, 0},
    {"5", MenuItem::CALENDAR_AUTO_RAI, CalendarModeKind::Text, 1},
    {"7", MenuItem::CALENDAR_AUTO_SEN, CalendarModeKind::Text, -1},
    {"2", MenuItem::TIMER_SEIREKI, CalendarModeKind::Clock, 0},
    {"3", MenuItem::TIMER_NENGOU, CalendarModeKind::Clock, 0},
}};

// The row of a mode character, or null ("0" and anything else is no mode).
constexpr const CalendarModeRow* CalendarModeOf(std::string_view mode) {
    for (const CalendarModeRow& row : kCalendarModes) {
        if (row.mode == mode) return &row;
    }
    return nullptr;
}

// The index of a menu item's row, or kCalendarModes.size() for an item that switches no mode.
constexpr std::size_t CalendarModeIndex(MenuItem item) {
    std::size_t i = 0;
    while (i < kCalendarModes.size() && kCalendarModes[i].item != item) ++i;
    return i;
}

}  // namespace kamiba
