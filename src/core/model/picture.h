#pragma once

#include "model/program.h"

namespace kamiba {

// Loads the picture named in a memo's picture path into its record, without telling the window; true
// when it loaded. A file that cannot be loaded clears the path, so the next save forgets it, and
// leaves the picture shown as it was. For a caller that tells the window everything next.
bool ReadMemoPicture(Program& p, int slot);

// The same, and the window shows the picture.
bool LoadMemoPicture(Program& p, int slot);

// Takes the picture off a memo and forgets its file name.
void ClearMemoPicture(Program& p, int slot);

}  // namespace kamiba
