#pragma once

#include <QPainter>

#include "platform/platform.h"

namespace kamiba {

// Draws the core's twips on a QPainter in pixels; pen widths are pixels already. Lines keep out of
// keepClear (a memo's text area, which lies above its border), so that no border line covers text.
class QtMemoPainter final : public MemoPainter {
public:
    QtMemoPainter(QPainter& painter, TwipsPerPixel tppX, TwipsPerPixel tppY, QRect keepClear = {})
        : painter_(painter), tppX_(tppX), tppY_(tppY), keepClear_(keepClear) {}

    void Line(int x1, int y1, int x2, int y2, Rgb colour, int penPixels) override;
    void FillBox(int x1, int y1, int x2, int y2, Rgb colour) override;
    void Text(int x, int y, const std::string& text, const MemoFont& font, Rgb colour) override;
    TwipSize TextSize(const std::string& text, const MemoFont& font) override;

private:
    QPointF ToPixels(int x, int y) const;

    QPainter& painter_;
    TwipsPerPixel tppX_;
    TwipsPerPixel tppY_;
    QRect keepClear_;
};

// Width and height in twips of a text (lines split at line breaks) in a font on a paint device.
TwipSize MeasureText(const std::string& text, const MemoFont& font, QPaintDevice* device, TwipsPerPixel tppX,
                     TwipsPerPixel tppY);

}  // namespace kamiba
