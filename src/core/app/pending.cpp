#include "app/pending.h"

#include <string>
#include <vector>

#include "app/handlers.h"

namespace kamiba {

void RefreshPictureCalendars(Program&) {}
void RefreshTextCalendars(Program&) {}
void RefreshClocks(Program&) {}
void RefreshMacroMemos(Program&) {}
void UpdateTimerState(Program&) {}
void ProcessDroppedFiles(Program&) {}

// The periodic tick and dropped files arrive with their features.
void OnTick(Program&) {}
void OnFilesDropped(Program&, int, const std::vector<std::string>&) {}

}  // namespace kamiba
