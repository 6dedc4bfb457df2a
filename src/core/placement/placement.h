#pragma once

#include "model/program.h"

namespace kamiba {

// Pushes an undo copy of memo CurrentMemo; enables both もどす items.
void PushUndoCopy(Program& p);

// Removes memo CurrentMemo after the lock test (a locked memo shows the refusal and stays).
void PeelOffMemo(Program& p);

// Turns the newest undo copy into a new memo in the middle of the screen.
void PutBackUndoCopy(Program& p);

// Makes every memo with option character 7 = "1" topmost.
void ApplyTopmostFlags(Program& p);

// Takes the topmost state away from every memo.
void ClearTopmostAll(Program& p);

// A memo's top-left corner in twips where its window really is: the record's own, unless the window
// system shows the window on another pixel (a window manager placed it there, or refused a move);
// then the first twip of that pixel. The record is left as it is.
struct MemoCorner {
    int left = 0;
    int top = 0;
};
MemoCorner ShownCorner(const Program& p, const Memo& m);

// Inverts the move outline of a screen rectangle in pixels: drawing the same rectangle twice erases it.
void DrawMoveFrame(Program& p, int left, int top, int right, int bottom);

// Takes a move outline that is still shown off the screen (a drag that was cut short).
void RemoveMoveOutline(Program& p);

// Left-button press on a memo's text area: starts a move unless the memo is locked.
void BeginLabelDrag(Program& p, int slot, int x, int y);

// Pointer move over a memo's text area (x, y relative to the text area): moves the outline of a drag.
void LabelMouseMove(Program& p, int slot, int x, int y);

// Button release over a memo's text area: ends a move, the window jumps to the outline.
void LabelMouseUp(Program& p, int slot, int x, int y);

// The window system's answer to the move a drag's release asked for (MemoWindow::AskPixelGeometry):
// the record and the file take the place asked only when the window went there.
void MemoMoveAnswered(Program& p, int slot, PixelPoint asked, bool wentThere);

// Pointer move over a memo's band (x, y in window coordinates): zones and pointer, or a resize step.
void BandMouseMove(Program& p, int slot, int x, int y);

// Button press on a memo's band: the left button starts a resize.
void BandMouseDown(Program& p, int slot, MouseButton button, int x, int y);

// Button release on a memo's band: ends a resize and saves.
void BandMouseUp(Program& p, int slot, int x, int y);

// Paints a memo's 3D border and lock mark.
void PaintMemo(Program& p, int slot, MemoPainter& painter);

// Has a memo's raised 3D frame drawn again now (after a background colour change).
void DrawRaisedFrame(Program& p, int slot);

// Commands 常に手前に表示 and ３Ｄ表示 for memo CurrentMemo.
void ToggleTopmostCommand(Program& p);
void Toggle3DCommand(Program& p);

// Commands 一人でロック, みんなでロック and みんなでやめる.
void ToggleLockCommand(Program& p);
void LockAllCommand(Program& p, bool lock);

}  // namespace kamiba
