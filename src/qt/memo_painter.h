#pragma once

#include <QPainter>

#include "platform/platform.h"

namespace kamiba {

// Draws the core's twips on a QPainter in pixels; pen widths are pixels already.
class QtMemoPainter final : public MemoPainter {
public:
    QtMemoPainter(QPainter& painter, int tppX, int tppY) : painter_(painter), tppX_(tppX), tppY_(tppY) {}

    void Line(int x1, int y1, int x2, int y2, Rgb colour, int penPixels) override;
    void FillBox(int x1, int y1, int x2, int y2, Rgb colour) override;
    void Text(int x, int y, const std::string& text, const MemoFont& font, Rgb colour) override;
    TwipSize TextSize(const std::string& text, const MemoFont& font) override;

private:
    QPointF ToPixels(int x, int y) const;

    QPainter& painter_;
    int tppX_;
    int tppY_;
};

// Width and height in twips of a text (lines split at line breaks) in a font on a paint device.
TwipSize MeasureText(const std::string& text, const MemoFont& font, QPaintDevice* device, int tppX, int tppY);

}  // namespace kamiba
