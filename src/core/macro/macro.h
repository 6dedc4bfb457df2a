#pragma once

#include "model/program.h"

namespace kamiba {

// Re-expands every memo with macro execution on and runs the timed macro effects.
void RefreshMacroMemos(Program& p);

}  // namespace kamiba
