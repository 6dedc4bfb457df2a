#pragma once

#include "model/program.h"

namespace kamiba {

// Loads the picture named in a memo's picture path and shows it; true when it loaded. A file that
// cannot be loaded clears the path, so the next save forgets it, and leaves the picture shown as it was.
bool LoadMemoPicture(Program& p, int slot);

// Takes the picture off a memo and forgets its file name.
void ClearMemoPicture(Program& p, int slot);

}  // namespace kamiba
