#include "macro/macro.h"

namespace kamiba {

// Macro execution arrives with its feature; the tick and start-up already call this.
void RefreshMacroMemos(Program&) {}

}  // namespace kamiba
