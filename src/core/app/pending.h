#pragma once

#include "app/program.h"

// Refreshes that belong to the calendar, clock, macro and timer features. Until those features exist
// these do nothing; every caller already calls them where the feature needs it.
namespace kamiba {

// Redraws the picture calendars of all memos in picture-calendar modes.
void RefreshPictureCalendars(Program& p);

// Rebuilds the text calendars of all memos in text-calendar modes.
void RefreshTextCalendars(Program& p);

// Rewrites the date-and-time line of every clock memo.
void RefreshClocks(Program& p);

// Re-expands every memo with macro execution on and runs the timed macro effects.
void RefreshMacroMemos(Program& p);

// Enables the periodic timer while some memo needs it.
void UpdateTimerState(Program& p);

// Runs the load step for files that were dropped while start-up ran.
void ProcessDroppedFiles(Program& p);

// Lines all memos up at the right (or left) screen edge, overlapping, and saves (built already, in
// arrange_overlapping.cpp, since start-up needs it).
void ArrangeOverlapping(Program& p, bool rightEdge);

}  // namespace kamiba
