#pragma once

#include "model/program.h"

namespace kamiba {

// Enables the periodic timer while some memo in use has a calendar or clock mode or macro
// execution on, and disables it otherwise.
void UpdateTimerState(Program& p);

}  // namespace kamiba
