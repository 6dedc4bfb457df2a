#pragma once

#include "app/program.h"

namespace kamiba {

// The load step of a new memo window: it accepts dropped files when the program was started with /drop.
void OnMemoWindowLoad(Program& p, int slot);

}  // namespace kamiba
