// Placeholder bodies until moving, resizing, peeling and locking are built; replace file wholesale.
#include "placement/placement.h"

namespace kamiba {

void PushUndoCopy(Program&) {}
void PeelOffMemo(Program&) {}
void PutBackUndoCopy(Program&) {}
void ApplyTopmostFlags(Program&) {}
void ClearTopmostAll(Program&) {}
void DrawMoveFrame(Program&, int, int, int, int) {}
// A press leaves DragState and the Drag fields as they were.
void BeginLabelDrag(Program&, int, int, int) {}
void LabelMouseMove(Program&, int, int, int) {}
void LabelMouseUp(Program&, int, int, int) {}
void BandMouseMove(Program&, int, int, int) {}
void BandMouseDown(Program&, int, MouseButton, int, int) {}
void BandMouseUp(Program&, int, int, int) {}
void PaintMemo(Program&, int, MemoPainter&) {}
void DrawRaisedFrame(Program&, int) {}
void ToggleTopmostCommand(Program&) {}
void Toggle3DCommand(Program&) {}
// Option character, menu check and settings file all stay unchanged.
void ToggleLockCommand(Program&) {}
void LockAllCommand(Program&, bool) {}

}  // namespace kamiba
