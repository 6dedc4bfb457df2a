#pragma once

#include "model/program.h"

namespace kamiba {

// Redraws the picture calendars of all memos in picture-calendar modes ("4", "6", "8").
void RefreshPictureCalendars(Program& p);

// Rebuilds the text calendars of all memos in text-calendar modes ("1", "5", "7").
void RefreshTextCalendars(Program& p);

}  // namespace kamiba
