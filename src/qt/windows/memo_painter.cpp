/*
 * Turns drawing calls in twips into QPainter calls in pixels, and measures text back into twips.
 * Drawing and measuring split text and build fonts in the same way, so a measured height fits the
 * lines drawn. The painter is the caller's: pen, font and clip are put back after use.
 */
#include "qt/windows/memo_painter.h"

#include <QFontMetricsF>
#include <algorithm>
#include <cmath>

#include "qt/windows/convert.h"

namespace kamiba {

// Fractions of a pixel are kept: at 15 twips per pixel, 20 twips become 1.33.
QPointF QtMemoPainter::ToPixels(int x, int y) const {
    return QPointF(static_cast<double>(x) / tppX_.Value(), static_cast<double>(y) / tppY_.Value());
}

void QtMemoPainter::Line(int x1, int y1, int x2, int y2, Rgb colour, int penPixels) {
    painter_.save();
    QPen pen(ToQColor(colour));
    pen.setWidth(std::max(1, penPixels));
    // Wide pens of the old window system end in round caps, which fill the corners of the border.
    pen.setCapStyle(penPixels > 1 ? Qt::RoundCap : Qt::SquareCap);
    painter_.setPen(pen);
    if (!keepClear_.isEmpty()) {
        const QRect all(0, 0, painter_.device()->width(), painter_.device()->height());
        // Intersecting narrows a clip the caller has already set instead of replacing it.
        painter_.setClipRegion(QRegion(all).subtracted(QRegion(keepClear_)), Qt::IntersectClip);
    }
    painter_.drawLine(ToPixels(x1, y1), ToPixels(x2, y2));
    painter_.restore();
}

void QtMemoPainter::FillBox(int x1, int y1, int x2, int y2, Rgb colour) {
    // The corners may come in either order; normalized() swaps them where width or height would be
    // negative.
    const QRectF box = QRectF(ToPixels(x1, y1), ToPixels(x2, y2)).normalized();
    painter_.fillRect(box, ToQColor(colour));
}

void QtMemoPainter::Text(int x, int y, const std::string& text, const MemoFont& font, Rgb colour) {
    painter_.save();
    const QFont f = ToQFont(font);
    painter_.setFont(f);
    painter_.setPen(ToQColor(colour));
    const QFontMetricsF metrics(f, painter_.device());
    QPointF at = ToPixels(x, y);
    const QStringList lines = CoreTextToDisplay(text).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        // drawText places the baseline, while y is the top of the text, hence the ascent.
        painter_.drawText(QPointF(at.x(), at.y() + metrics.ascent()), line);
        at.ry() += metrics.height();
    }
    painter_.restore();
}

TwipSize QtMemoPainter::TextSize(const std::string& text, const MemoFont& font) {
    // Font metrics depend on the resolution, so the painter's own device is measured.
    return MeasureText(text, font, painter_.device(), tppX_, tppY_);
}

TwipSize MeasureText(const std::string& text, const MemoFont& font, QPaintDevice* device, TwipsPerPixel tppX,
                     TwipsPerPixel tppY) {
    const QFontMetricsF metrics(ToQFont(font), device);
    const QStringList lines = CoreTextToDisplay(text).split(QLatin1Char('\n'));
    double width = 0;
    for (const QString& line : lines) width = std::max(width, metrics.horizontalAdvance(line));
    // Empty lines stay in the list, so a blank line adds its height here as it does in Text.
    const double height = metrics.height() * static_cast<double>(lines.size());
    // Rounded to the nearest twip: 10.5 pixels at 15 twips each are 157.5, returned as 158.
    return TwipSize{static_cast<std::int32_t>(std::lround(width * tppX.Value())),
                    static_cast<std::int32_t>(std::lround(height * tppY.Value()))};
}

}  // namespace kamiba
