// The drawing records of a player that only collects bounds: the box each would draw, in the frame's
// units. The frame of a picture that gives no size is the box around all of them.
#include <QFontMetricsF>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "qt/pictures/wmf_play.h"

namespace kamiba::wmf {

void Player::BoundShape(const Record& r) {
    switch (r.function) {
        case kLineTo:
            bounds_->Include(Map(st_.position));
            st_.position = QPointF(r.S(1), r.S(0));
            bounds_->Include(Map(st_.position));
            break;
        case kRectangle:
        case kEllipse:
            BoundBox(r.S(3), r.S(2), r.S(1), r.S(0));
            break;
        case kRoundRect:
            BoundBox(r.S(5), r.S(4), r.S(3), r.S(2));
            break;
        case kArc:
        case kPie:
        case kChord:
            BoundBox(r.S(7), r.S(6), r.S(5), r.S(4));
            break;
        case kSetPixel:
            bounds_->Include(Map(r.S(3), r.S(2)));
            break;
        case kPolygon:
        case kPolyline:
        case kPolyPolygon: {
            // Every point of the record's point list, whatever the polygons' counts say.
            const std::size_t first = r.function == kPolyPolygon ? 1 + r.W(0) : 1;
            for (std::size_t i = first; i + 1 < r.Words(); i += 2) bounds_->Include(Map(r.S(i), r.S(i + 1)));
            break;
        }
        default:
            break;  // regions are filled where they clip, never beyond what else is drawn
    }
}

void Player::BoundRaster(const Record& r) {
    if (const std::optional<BlitRecord> b = ReadBlitRecord(r))
        BoundBox(b->x, b->y, b->x + b->width, b->y + b->height);
}

void Player::BoundText(const Record& r) {
    // Text is measured in the font it is drawn with, at this many pixels to the em, and scaled to the
    // frame's units.
    constexpr double kProbePx = 100;
    const std::optional<TextRecord> t = ReadTextRecord(r);
    if (!t) return;
    if (t->box && (t->options & kTextOpaque))
        BoundBox(t->box->left(), t->box->top(), t->box->right(), t->box->bottom());
    if (t->bytes.isEmpty()) return;
    const Font& font = st_.font;
    const QPointF s = Scale();
    const double em = font.height == 0 ? frame_.unitsPerInch / 6 : std::abs(font.height * s.y());
    double width = 0, ascent = 0.9 * em, cell = 1.15 * em;
    for (int d : t->dx) width += d;
    width *= std::abs(s.x());
    if (bounds_->measuresLeft > 0) {
        --bounds_->measuresLeft;
        const double perUnit = kProbePx / em;  // probe pixels to the frame's unit
        std::optional<Bounds::Measure>& measure = bounds_->measure;
        if (!measure || measure->record != font || measure->perUnit != perUnit) {
            const double widthPx = std::abs(font.width * s.x()) * perUnit;
            measure = Bounds::Measure{font, perUnit, QtFont(font, kProbePx, widthPx, &image_, faces_)};
        }
        const QFontMetricsF m(measure->font, &image_);
        if (t->dx.empty()) width = m.horizontalAdvance(DecodeText(t->bytes, font.charset)) / perUnit;
        ascent = m.ascent() / perUnit;
        cell = m.height() / perUnit;
    } else if (t->dx.empty()) {
        // Past the texts measured, a character is as wide as the font says or half its em.
        const double average = font.width != 0 ? std::abs(font.width * s.x()) : em / 2;
        width = static_cast<double>(t->bytes.size()) * average;
    }
    const bool updateCp = (st_.textAlign & 1) != 0;
    const QPointF at = updateCp ? Map(st_.position) : Map(t->x, t->y);
    const int horizontal = st_.textAlign & 6, vertical = st_.textAlign & 24;
    const double x0 = horizontal == 2 ? -width : horizontal == 6 ? -width / 2 : 0;
    const double y0 = vertical == 24 ? -ascent : vertical == 8 ? -cell : 0;
    // The text's box, turned with the text about its reference point.
    const double angle = -font.escapement / 10.0 * std::numbers::pi / 180;
    const double c = std::cos(angle), sn = std::sin(angle);
    for (const QPointF& corner :
         {QPointF(x0, y0), QPointF(x0 + width, y0), QPointF(x0, y0 + cell), QPointF(x0 + width, y0 + cell)})
        bounds_->Include(at + QPointF(corner.x() * c - corner.y() * sn, corner.x() * sn + corner.y() * c));
    if (updateCp) st_.position.rx() += width / std::abs(s.x()) * (s.x() < 0 ? -1 : 1);
}

}  // namespace kamiba::wmf
