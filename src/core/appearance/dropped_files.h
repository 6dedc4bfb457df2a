#pragma once

#include <string>
#include <vector>

#include "model/program.h"

namespace kamiba {

// Files dropped onto the memo in a slot, in list order: pictures become its picture, other files
// its text; one save afterwards.
void DropFilesOnMemo(Program& p, int slot, const std::vector<std::string>& paths);

// Runs the load step for files that were dropped while start-up ran.
void ProcessDroppedFiles(Program& p);

}  // namespace kamiba
