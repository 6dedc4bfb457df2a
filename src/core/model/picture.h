#pragma once

#include "model/program.h"

namespace kamiba {

// Loads the picture named in a memo's picture path and shows it; a file that cannot be loaded leaves
// the memo without picture and clears the path, so the next save forgets it.
void LoadMemoPicture(Program& p, int slot);

}  // namespace kamiba
