/*
 * Shows a dashed rectangle as a window masked down to its border, and reshapes it only when the
 * rectangle changes.
 */
#include "qt/windows/move_outline.h"

#include <QPainter>
#include <QRegion>
#include <algorithm>

namespace kamiba {

MoveOutline::MoveOutline()
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowTransparentForInput | Qt::Tool) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setObjectName(QStringLiteral("MoveOutline"));
    hideTimer_.setSingleShot(true);
    hideTimer_.setInterval(0);
    connect(&hideTimer_, &QTimer::timeout, this, &QWidget::hide);
}

void MoveOutline::HideLater() {
    hideTimer_.start();
}

void MoveOutline::ShowAt(const PixelRect& rect) {
    // A hide still pending from HideLater() would otherwise take away the ring shown here.
    hideTimer_.stop();
    // Left 10 and right 110 give 100 pixels; an empty or reversed rectangle still gives 1.
    const int width = std::max(1, rect.right - rect.left);
    const int height = std::max(1, rect.bottom - rect.top);
    const QRect area(rect.left, rect.top, width, height);
    if (geometry() != area) {
        setGeometry(area);
        QRegion ring(0, 0, width, height);
        // At 100 by 40 this cuts out 98 by 38; a side of 2 or less has no inside to cut.
        if (width > 2 && height > 2) ring -= QRegion(1, 1, width - 2, height - 2);
        setMask(ring);
    }
    if (!isVisible()) show();
    raise();
}

void MoveOutline::paintEvent(QPaintEvent*) {
    // Black and white dashes stay visible on any background, as the inverted line did.
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    QPen pen(Qt::black);
    pen.setWidth(1);
    pen.setDashPattern({4, 4});
    painter.setPen(pen);
    // A one-pixel pen draws one pixel past the rectangle's width and height, hence the shrinking.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

}  // namespace kamiba
