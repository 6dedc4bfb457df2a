#include "app/pending.h"

namespace kamiba {

void RefreshPictureCalendars(Program&) {}
void RefreshTextCalendars(Program&) {}
void RefreshClocks(Program&) {}
void RefreshMacroMemos(Program&) {}
void UpdateTimerState(Program&) {}
void ProcessDroppedFiles(Program&) {}
void ArrangeOverlapping(Program&, bool) {}

}  // namespace kamiba
