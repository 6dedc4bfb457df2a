#pragma once

#include <string>
#include <vector>

#include "model/program.h"

// The events the window system delivers to the core. Positions are twips; slot is the memo slot
// whose window received the event.
namespace kamiba {

// The editor window's load: the whole start-up. False when the program ended during it.
bool StartUp(Program& p, const std::string& commandLine);

// A click on a menu item of the editor's menu bar, or a command chosen in the pop-up menu.
void OnMenuCommand(Program& p, MenuItem item);

// Mouse on a memo's text area (x, y relative to the text area); buttons is the sum of MouseButton values
// held.
void OnLabelMouseDown(Program& p, int slot, MouseButton button, int shift, int x, int y);
void OnLabelMouseMove(Program& p, int slot, int buttons, int shift, int x, int y);
void OnLabelMouseUp(Program& p, int slot, MouseButton button, int shift, int x, int y);
void OnLabelDoubleClick(Program& p, int slot);

// Mouse on a memo window's own surface, the band around the text area (x, y in window coordinates).
void OnBandMouseDown(Program& p, int slot, MouseButton button, int shift, int x, int y);
void OnBandMouseMove(Program& p, int slot, int buttons, int shift, int x, int y);
void OnBandMouseUp(Program& p, int slot, MouseButton button, int shift, int x, int y);

// The window system's answer to a memo window's move asked with MemoWindow::AskPixelGeometry: whether
// the window went to the place asked (in screen pixels).
void OnMemoMoveAnswered(Program& p, int slot, PixelPoint asked, bool wentThere);

// A memo window's paint request: the core draws its border and lock mark with the painter.
void OnMemoPaint(Program& p, int slot, MemoPainter& painter);

// Files dropped onto a memo window (only delivered while it accepts drops).
void OnFilesDropped(Program& p, int slot, const std::vector<std::string>& paths);

// A tick of the periodic timer.
void OnTick(Program& p);

// The settings file or its folder changed on disk (the platform waits for it to settle first).
// Applies the file when another computer changed it and merges conflict copies a sync engine left
// beside it. False when it must wait: a memo is being dragged; the platform then tries again soon.
bool OnSettingsFileChanged(Program& p);

// The next batch of memos that the start-up shows from the event loop (Platform::RequestStartUpBatch);
// after the last one, the rest of the start-up.
void OnStartUpBatch(Program& p);

// The next batch of memo windows that follow a large settings file applied from disk
// (Platform::RequestFileBatch); after the last one, what follows an applied file.
void OnFileBatch(Program& p);

// Editor window events.
void OnEditorActivated(Program& p);
void OnEditorDeactivated(Program& p);
void OnEditorResized(Program& p);
// The editor window's close button (or the window manager's close): drops the edit like や～めた;
// ends the program when the session is ending (systemShutdown) or no memo exists.
void OnEditorClosed(Program& p, bool systemShutdown);

}  // namespace kamiba
