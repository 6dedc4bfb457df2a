#pragma once

#include <string>

#include "common/date_time.h"
#include "model/program.h"

namespace kamiba {

// The clock line of mode "2": «1995/03/15 14:07 (Wed)».
std::string WesternClockLine(const DateTime& now);

// The clock line of mode "3": «平成07年03月15日 14時07分 (水)».
std::string EraClockLine(const DateTime& now);

// Rewrites the date-and-time line of every clock memo (modes "2" and "3").
void RefreshClocks(Program& p);

}  // namespace kamiba
