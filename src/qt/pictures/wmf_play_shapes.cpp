// Lines, outlines and fills, and what drawing them may cost.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "qt/pictures/wmf_play.h"

namespace kamiba::wmf {

// Rounds each side of the visible part up to whole pixels and charges it times over: 10.2 by 3
// pixels, twice, costs 11 * 3 * 2 = 66. An area outside the image costs nothing.
bool Player::Covers(const QRectF& area, std::int64_t times) {
    const QRectF inside = area.intersected(QRectF(image_.rect()));
    const auto pixels = static_cast<std::int64_t>(std::ceil(std::max(0.0, inside.width())) *
                                                  std::ceil(std::max(0.0, inside.height())));
    return budget_.Pixels(pixels * times);
}

// A stroke costs about its length times its width.
// Filling a path costs, besides its area, the rows its edges cross, each row as often as edges cross
// it: the rasterizer's work grows with the square of the edges one row meets.
std::int64_t Player::EdgeWork(const QPainterPath& path) const {
    const double height = image_.height();
    double crossings = 0;
    // Adds up the rows each edge spans inside the image. Horizontal edges add nothing, and a
    // curve's control points count as if they were corners. A rectangle 100 rows high has two
    // upright edges, so crossings is 200.
    for (int i = 1; i < path.elementCount(); ++i) {
        const double a = std::clamp(path.elementAt(i - 1).y, 0.0, height);
        const double b = std::clamp(path.elementAt(i).y, 0.0, height);
        crossings += std::abs(b - a);
    }
    // At least one row, so that a flat path does not divide by zero below.
    const double rows = std::max(1.0, std::min(height, path.controlPointRect().height()));
    // For that rectangle 200 * (200 / 100) = 400. The ceiling keeps the cast within 64 bits, even
    // after Outline multiplies the result by four.
    return static_cast<std::int64_t>(std::min(crossings * std::max(1.0, crossings / rows), 1e15));
}

// A stroke costs about its length times its width, and the filling of its outline, which has about
// twice the path's edges.
bool Player::Outline(const QPainterPath& path, double penWidth) {
    if (!budget_.Points(path.elementCount())) return false;
    double length = 0;
    for (int i = 1; i < path.elementCount(); ++i) {
        const QPainterPath::Element a = path.elementAt(i - 1), b = path.elementAt(i);
        // The sum of both distances is never shorter than the straight line, so a slanted stroke
        // is not undercharged.
        length += std::abs(b.x - a.x) + std::abs(b.y - a.y);
    }
    // The two extra pixels make a hairline of width 0 cost something too. A level line of 100
    // pixels with a pen of 3 costs 100 * 5 = 500.
    const double width = std::min(penWidth, kFar) + 2;
    // Length is capped before the product, which so stays near 1e12 at most. Twice the edges means
    // four times the edge work, as that grows with their square.
    return budget_.Pixels(static_cast<std::int64_t>(std::min(length, 1e12 / width) * width)) &&
           budget_.Pixels(4 * EdgeWork(path));
}

// The clip is kept in st_, in device pixels, and handed to the painter before drawing. RasterOp
// ends and restarts the painter, which loses its clip, so a drawing must not rely on one set
// earlier.
void Player::ApplyClip() {
    if (st_.clip)
        painter_.setClipRegion(*st_.clip);
    else
        painter_.setClipping(false);
}

// Expects a path in device pixels and the clip already applied. Points, edges and area are charged
// before anything is painted; if one is refused, the fill is left out.
void Player::FillPath(const QPainterPath& path) {
    const Brush& b = st_.brush;
    if (b.style == 1) return;  // hollow
    const QRectF box = path.controlPointRect().intersected(QRectF(image_.rect()));
    if (!budget_.Points(path.elementCount()) || !budget_.Pixels(EdgeWork(path)) ||
        !Covers(box, b.style == 2 ? 2 : 1))
        return;
    switch (b.style) {
        case 1:
            return;
        case 2: {
            static constexpr Qt::BrushStyle kHatches[] = {Qt::HorPattern,   Qt::VerPattern,
                                                          Qt::FDiagPattern, Qt::BDiagPattern,
                                                          Qt::CrossPattern, Qt::DiagCrossPattern};
            // Qt's hatch patterns paint just their lines, so an opaque background has to go
            // underneath first.
            if (st_.bkMode == 2) painter_.fillPath(path, st_.bkColour);
            // A negative hatch turns into a huge index here, fails the test against 6 and ends as
            // a solid fill.
            const auto hatch = static_cast<std::size_t>(b.hatch);
            painter_.fillPath(path, QBrush(b.colour, hatch < 6 ? kHatches[hatch] : Qt::SolidPattern));
            return;
        }
        case 3:
        case 5:
        case 6:
            // Without a pattern image the fill falls back to the brush's plain colour.
            if (!b.pattern.isNull()) {
                painter_.fillPath(path, QBrush(b.pattern));
                return;
            }
            painter_.fillPath(path, b.colour);
            return;
        default:
            painter_.fillPath(path, b.colour);
            return;
    }
}

// The style packs three things: the dashes in the low four bits, then the line cap and the join.
// 0x2102, for example, gives dots, square caps and mitred joins; zero bits give round caps and
// joins.
QPen Player::MakePen() const {
    const Pen& p = st_.pen;
    const int style = p.style & 0x0F;
    if (style == 5) return Qt::NoPen;
    // A pen of 20 units at 0.02 pixels to the unit would be 0.4 wide and is raised to 1. Width 0
    // stays 0 and becomes a cosmetic pen, which Qt draws one pixel wide.
    const double width = p.width <= 0 ? 0 : std::max(1.0, std::min(p.width * DeviceScaleX(), kFar));
    QPen pen(p.colour, width);
    if (width == 0) pen.setCosmetic(true);
    switch (style) {
        case 1:
            pen.setStyle(Qt::DashLine);
            break;
        case 2:
            pen.setStyle(Qt::DotLine);
            break;
        case 3:
            pen.setStyle(Qt::DashDotLine);
            break;
        case 4:
            pen.setStyle(Qt::DashDotDotLine);
            break;
        default:
            break;
    }
    const int cap = p.style & 0x0F00, join = p.style & 0xF000;
    pen.setCapStyle(cap == 0x0100 ? Qt::SquareCap : cap == 0x0200 ? Qt::FlatCap : Qt::RoundCap);
    pen.setJoinStyle(join == 0x1000 ? Qt::BevelJoin : join == 0x2000 ? Qt::MiterJoin : Qt::RoundJoin);
    return pen;
}

// The fill goes first so that the outline lies on top of it. Each is charged separately, so a
// refused fill does not itself cancel the outline.
void Player::Shape(const QPainterPath& path, bool fill) {
    ApplyClip();
    if (fill) FillPath(path);
    const QPen pen = MakePen();
    if (pen.style() != Qt::NoPen && Outline(path, pen.widthF())) painter_.strokePath(path, pen);
}

// The caller must have checked that first + 2 * count words exist. Points are stored x before y,
// unlike the other coordinates of these records, and the path is left open for the caller to
// close.
QPainterPath Player::Polygon(const Record& r, std::size_t first, std::size_t count) const {
    QPainterPath path;
    path.setFillRule(st_.fillRule);
    for (std::size_t i = 0; i < count; ++i) {
        const QPointF p = Map(r.S(first + 2 * i), r.S(first + 2 * i + 1));
        if (i == 0)
            path.moveTo(p);
        else
            path.lineTo(p);
    }
    return path;
}

// Arc 0, pie 1, chord 2: the ellipse in the box, from the start point's angle counter-clockwise to the
// end point's angle.
void Player::ArcShape(const Record& r, int kind) {
    const QRectF box = MapRect(r.S(7), r.S(6), r.S(5), r.S(4));
    if (box.width() <= 0 || box.height() <= 0) return;
    const QPointF c = box.center();
    const QPointF s = Map(r.S(3), r.S(2)), e = Map(r.S(1), r.S(0));
    // Device y grows downwards while Qt's angles run counter-clockwise, hence c.y() - s.y(): a
    // point straight above the centre gives 90 degrees.
    const double a0 = std::atan2(c.y() - s.y(), s.x() - c.x()) * 180 / std::numbers::pi;
    const double a1 = std::atan2(c.y() - e.y(), e.x() - c.x()) * 180 / std::numbers::pi;
    // The loop brings the sweep above 0 and up to 360: from 170 to -170 degrees is -340, so 20.
    // Equal angles give the whole ellipse.
    double sweep = a1 - a0;
    while (sweep <= 0) sweep += 360;
    QPainterPath path;
    if (kind == 1) {
        // Starting at the centre makes arcTo add the first straight side of the pie; closing adds
        // the second.
        path.moveTo(c);
        path.arcTo(box, a0, sweep);
        path.closeSubpath();
    } else {
        // Moves to the arc's start, as arcTo would otherwise draw a line there from the path's
        // origin.
        path.arcMoveTo(box, a0);
        path.arcTo(box, a0, sweep);
        if (kind == 2) path.closeSubpath();
    }
    Shape(path, kind != 0);
}

void Player::PlayShape(const Record& r) {
    switch (r.function) {
        case kLineTo: {
            QPainterPath path(Map(st_.position));
            // The position stays in logical units and moves on even when the budget refuses the
            // line, so the next one starts in the right place.
            st_.position = QPointF(r.S(1), r.S(0));
            path.lineTo(Map(st_.position));
            Shape(path, false);
            break;
        }
        case kFillRegion:
        case kPaintRegion: {
            const std::size_t index = r.W(0);
            if (index >= objects_.size() || !objects_[index] || objects_[index]->kind != Object::Kind::Region)
                break;
            // The record's brush is lent to FillPath through st_ and the selected one put back
            // afterwards. If the index names no brush, the selected one fills the region.
            const Brush keep = st_.brush;
            if (r.function == kFillRegion) {
                const std::size_t brush = r.W(1);
                if (brush < objects_.size() && objects_[brush] &&
                    objects_[brush]->kind == Object::Kind::Brush)
                    st_.brush = objects_[brush]->brush;
            }
            QPainterPath path;
            for (const QRect& rect : DeviceRegion(*objects_[index])) path.addRect(rect);
            ApplyClip();
            FillPath(path);
            st_.brush = keep;
            break;
        }
        case kRectangle:
        case kEllipse: {
            QPainterPath path;
            const QRectF box = MapRect(r.S(3), r.S(2), r.S(1), r.S(0));
            if (r.function == kRectangle)
                path.addRect(box);
            else
                path.addEllipse(box);
            Shape(path, true);
            break;
        }
        case kRoundRect: {
            QPainterPath path;
            const QRectF box = MapRect(r.S(5), r.S(4), r.S(3), r.S(2));
            // The record gives the full width and height of the corner ellipse, so they are halved
            // to radii, and held to half the box.
            const double rx = std::abs(r.S(1) * DeviceScaleX()) / 2,
                         ry = std::abs(r.S(0) * DeviceScaleY()) / 2;
            path.addRoundedRect(box, std::min(rx, box.width() / 2), std::min(ry, box.height() / 2));
            Shape(path, true);
            break;
        }
        case kArc:
            ArcShape(r, 0);
            break;
        case kPie:
            ArcShape(r, 1);
            break;
        case kChord:
            ArcShape(r, 2);
            break;
        case kPolygon:
        case kPolyline: {
            const std::size_t n = r.W(0);
            if (1 + 2 * n > r.Words()) break;
            QPainterPath path = Polygon(r, 1, n);
            if (r.function == kPolygon) path.closeSubpath();
            Shape(path, r.function == kPolygon);
            break;
        }
        case kPolyPolygon: {
            const std::size_t polys = r.W(0);
            // The counts must lie within the record before they are summed, and the points they
            // promise before they are read. Polygons of 4 and 3 points need 1 + 2 + 14 = 17 words,
            // with points from words 3 and 11.
            if (1 + polys > r.Words()) break;
            std::size_t total = 0;
            for (std::size_t i = 0; i < polys; ++i) total += r.W(1 + i);
            if (1 + polys + 2 * total > r.Words()) break;
            // All polygons share one path, so the fill rule decides where they overlap, and one
            // inside another can leave a hole.
            QPainterPath path;
            path.setFillRule(st_.fillRule);
            std::size_t at = 1 + polys;
            for (std::size_t i = 0; i < polys; ++i) {
                const std::size_t n = r.W(1 + i);
                QPainterPath one = Polygon(r, at, n);
                one.closeSubpath();
                path.addPath(one);
                at += 2 * n;
            }
            Shape(path, true);
            break;
        }
        case kSetPixel: {
            const QPointF p = Map(r.S(3), r.S(2));
            if (!budget_.Pixels(1)) break;
            ApplyClip();
            // Snapped to the pixel grid, or antialiasing would spread the colour over neighbouring
            // pixels.
            painter_.fillRect(QRectF(std::floor(p.x()), std::floor(p.y()), 1, 1), ColourOf(r.D(0)));
            break;
        }
        default:
            break;
    }
}

}  // namespace kamiba::wmf
