#pragma once

#include <string_view>

#include "model/program.h"

namespace kamiba {

// Whether the command line holds a switch ("/drop") in its all-lower-case or all-upper-case form,
// anywhere; a mixed-case form is not the switch.
bool HasSwitch(std::string_view commandLine, std::string_view lowerCaseSwitch);

// What follows applying a settings file changed elsewhere: menus, calendars, clocks, macros, the
// timer and the topmost flags as after a start-up, without its switches or arrangement.
void AfterSettingsFileApplied(Program& p);

// Runs the right-edge overlapping arrangement when some memo lies wholly beyond the screens.
void CheckMemosOnScreen(Program& p);

}  // namespace kamiba
