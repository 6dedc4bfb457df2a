#pragma once

#include <cstdint>
#include <string_view>

#include "model/program.h"

namespace kamiba {

// Whether the command line holds a switch ("/drop") in its all-lower-case or all-upper-case form,
// anywhere; a mixed-case form is not the switch.
bool HasSwitch(std::string_view commandLine, std::string_view lowerCaseSwitch);

// What follows applying a settings file changed elsewhere: menus, calendars, clocks, macros, the
// timer and the topmost flags as after a start-up, without its switches or arrangement.
void AfterSettingsFileApplied(Program& p);

// Memos the start-up shows before the event loop first runs, and in each batch after that: a
// thousand memos come up as fast at once as the window system can map them, and beyond that the
// memos shown answer the user between batches.
inline constexpr int kFirstStartUpBatch = 1000;
inline constexpr int kStartUpBatch = 250;
// A batch also ends once it has run this long, the first one only when more memos come than it
// holds: the memos shown answer a click at once, also while the X server, with tens of thousands of
// windows, takes longer for each new one (it walks all the others).
inline constexpr std::int64_t kStartUpBatchMs = 25;
// Up to this many memos come up in less time than a click may wait, so their start-up listens for no
// click and holds no paints: the first memo is painted as soon as it can be.
inline constexpr int kStartUpWithoutClicks = 100;

// Runs the right-edge overlapping arrangement when some memo lies wholly beyond the screens.
void CheckMemosOnScreen(Program& p);

}  // namespace kamiba
