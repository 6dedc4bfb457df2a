#pragma once

#include "model/program.h"

namespace kamiba {

// Lines all memos up at the right (or left) screen edge, overlapping, and saves. Start-up runs it
// for the /right and /left switches and for memos beyond the screens.
void ArrangeOverlapping(Program& p, bool rightEdge);

}  // namespace kamiba
