#pragma once

#include <QMargins>
#include <optional>

class QWindow;

namespace kamiba {

// What the X11 window manager is told about our windows, through the EWMH properties that Qt has no
// flag for. On any other platform (offscreen, Wayland) every call does nothing and reports nothing.

// Keeps a window out of the task list, the pager and window switching, and on every desktop. Call
// it before the window is mapped: the window manager reads these properties when it maps the
// window, and drops them again when the window is withdrawn.
void KeepOnEveryDesktopOutOfTaskList(QWindow* window);

// Keeps a window out of the task list and the pager (a dialog whose owner has no entry there). Call
// it before the window is mapped.
void KeepOutOfTaskList(QWindow* window);

// The frame the window manager puts around the window (_NET_FRAME_EXTENTS, in Qt's device-independent
// pixels); for a window not mapped, the frame it would put around it: the window manager is asked
// and given a moment to answer. Empty without X11, without a window manager, or when the window
// manager does not say.
// alreadyAsked: AskWindowManagerFrame asked for this window's frame since it was last hidden, and
// the answer is only read (waited for when it has not come yet).
std::optional<QMargins> WindowManagerFrame(QWindow* window, bool alreadyAsked = false);

// Asks the window manager for the frame it would put around a window not mapped, without waiting
// for the answer: WindowManagerFrame(window, true) reads it when it is needed.
void AskWindowManagerFrame(QWindow* window);

// Holds the X server's requests to paint (Expose) the windows given to HoldPaintsOf from HoldPaints
// until ReleaseHeldPaints, which asks each of them to paint itself whole: a start-up that goes back
// to the event loop between batches of memos (to answer a click) paints its first thousand together
// once they are shown, as when they are shown at once. The pop-up menu and dialogs paint as ever.
// PaintsHeld tells whether the hold is on; PressedWhilePaintsHeld whether a mouse button was pressed
// anywhere on the display since it last asked (a connection of its own hears the raw presses, so
// that Qt's events wait in its queue untouched).
void HoldPaints();
bool PaintsHeld();
void HoldPaintsOf(QWindow* window);
void ReleaseHeldPaints();
bool PressedWhilePaintsHeld();

// Waits until the X server has carried out every request the program sent so far (one round trip);
// nothing on any other platform.
void WaitForX11Server();

}  // namespace kamiba
