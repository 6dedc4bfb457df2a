#include "calendar/clock.h"

namespace kamiba {

// The clock modes arrive with their feature; the tick and start-up already call this.
void RefreshClocks(Program&) {}

}  // namespace kamiba
