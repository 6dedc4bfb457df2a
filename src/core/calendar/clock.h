#pragma once

#include "model/program.h"

namespace kamiba {

// Rewrites the date-and-time line of every clock memo (modes "2" and "3").
void RefreshClocks(Program& p);

}  // namespace kamiba
