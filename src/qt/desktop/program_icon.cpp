/*
 * Paints one memo picture, laid out on a 64 by 64 grid, afresh for each icon size, so that no size
 * is a scaled bitmap of another.
 */
#include "qt/desktop/program_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace kamiba {

namespace {

QPixmap Draw(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Coordinates below are grid units: at size 16 the factor is 0.25, so the left edge at 6 lands
    // on pixel 1.5.
    p.scale(size / 64.0, size / 64.0);
    const int fold = 16;
    QPainterPath note;
    note.moveTo(6, 8);
    note.lineTo(58 - fold, 8);
    note.lineTo(58, 8 + fold);
    note.lineTo(58, 58);
    note.lineTo(6, 58);
    note.closeSubpath();
    p.fillPath(note, QColor(255, 255, 128));
    p.setPen(QPen(QColor(128, 128, 128), 2));
    p.drawPath(note);
    QPainterPath corner;
    corner.moveTo(58 - fold, 8);
    corner.lineTo(58 - fold, 8 + fold);
    corner.lineTo(58, 8 + fold);
    corner.closeSubpath();
    p.fillPath(corner, QColor(220, 220, 100));
    p.drawPath(corner);
    p.setPen(QPen(QColor(0, 0, 128), 3));
    // The top line stops at 36, clear of the fold, which starts at x 42 and reaches down to y 24.
    for (int y : {22, 32, 42}) p.drawLine(13, y, y == 22 ? 36 : 50, y);
    p.fillRect(QRectF(48, 50, 8, 6), QColor(255, 0, 0));
    return pixmap;
}

}  // namespace

// QPixmap needs a QGuiApplication, so call this after it exists.
QIcon ProgramIcon() {
    QIcon icon;
    for (int size : {16, 32, 48, 64}) icon.addPixmap(Draw(size));
    return icon;
}

}  // namespace kamiba
