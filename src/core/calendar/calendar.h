#pragma once

#include "model/program.h"

namespace kamiba {

// Redraws the picture calendars of all memos in picture-calendar modes ("4", "6", "8").
void RefreshPictureCalendars(Program& p);

// Draws the month calendar of the memo in a slot as a picture on its window's canvas: this month
// moved by monthOffset (-1, 0, 1); today is boxed only for offset 0.
void DrawPictureCalendar(Program& p, int slot, int monthOffset);

// Rebuilds the text calendars of all memos in text-calendar modes ("1", "5", "7").
void RefreshTextCalendars(Program& p);

}  // namespace kamiba
