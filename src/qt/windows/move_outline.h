#pragma once

#include <QTimer>
#include <QWidget>

#include "platform/platform.h"

namespace kamiba {

// The outline that follows the pointer while a memo is dragged: a top-level window shaped into a
// one-pixel ring, above everything and transparent for input. It stands in for inverted drawing on
// the screen, which a composited desktop does not allow.
class MoveOutline final : public QWidget {
    Q_OBJECT

public:
    MoveOutline();

    // Shows the ring on the pixels of the rectangle (right and bottom exclusive), moving it if shown.
    void ShowAt(const PixelRect& rect);
    // Hides the ring once the event loop runs, unless it is shown again before: a drag step takes the
    // outline away and draws it anew, which is then one move of the ring, not an unmap and a map.
    void HideLater();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QTimer hideTimer_;
};

}  // namespace kamiba
