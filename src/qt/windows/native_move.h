#pragma once

#include <QPoint>
#include <QWidget>

namespace kamiba {

// Moves a shown top-level window on X11 with one configure request of its position alone, sent at
// once and without waiting for an answer; false (nothing done) where that does not apply: another
// window system, a hidden window, device pixels that differ from Qt's pixels. Qt learns the new
// place from the configure notification that follows.
//
// Qt's own move also rewrites the window's size hints, which a window manager answers by reading
// them back and reconfiguring the frame; with hundreds of memos moved at once (an arrangement) that
// is what keeps the screen busy for a visible while.
bool MoveShownWindowNatively(QWidget& window, const QPoint& topLeft);

}  // namespace kamiba
