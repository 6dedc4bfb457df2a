#include "appearance/dropped_files.h"

namespace kamiba {

// Dropped files arrive with their feature; the drop event and start-up already call these.
void DropFilesOnMemo(Program&, int, const std::vector<std::string>&) {}
void ProcessDroppedFiles(Program&) {}

}  // namespace kamiba
