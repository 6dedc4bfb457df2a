#pragma once

#include "model/program.h"

namespace kamiba {

// Sets the check marks of the memo menus from memo CurrentMemo's option string and enables the two
// editor commands 貼り付け and 貼り替え.
void SyncMenuChecks(Program& p);

}  // namespace kamiba
