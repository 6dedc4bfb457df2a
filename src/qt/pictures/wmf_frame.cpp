#include "qt/pictures/wmf_frame.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPointF>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "qt/pictures/wmf_fonts.h"
#include "qt/pictures/wmf_text.h"

namespace kamiba::wmf {

namespace {

// The frame of a metafile that gives no size: the box around what its records draw, in the units of
// its mapping mode (twips unless it names one). Text is measured in the fonts it is drawn with.
std::optional<Frame> DrawnFrame(const QByteArray& bytes, const Headers& h) {
    Frame f;
    f.drawn = true;
    f.unitsPerInch = h.placeable ? h.inch : 1440;
    ForEachRecord(bytes, h.records, [&](const Record& r) {
        if (r.function != kSetMapMode || UnitsPerInch(r.W(0)) == 0) return true;
        f.unitsPerInch = UnitsPerInch(r.W(0));
        return false;
    });

    struct Scan {
        int mapMode = kMmAnisotropic;
        QPointF windowOrg, viewportOrg, position;
        int textAlign = 0;
        Font font;
    };
    Scan st;
    std::vector<Scan> saved;
    // The objects by index as the player keeps them; only fonts matter here.
    std::vector<std::optional<std::optional<Font>>> objects(h.objects);
    auto addObject = [&](std::optional<Font> font) {
        for (auto& slot : objects) {
            if (!slot) {
                slot = std::move(font);
                return;
            }
        }
        if (objects.size() < kMaxObjects) objects.emplace_back(std::move(font));
    };

    double left = kFar, top = kFar, right = -kFar, bottom = -kFar, margin = 1;
    auto include = [&](const QPointF& p) {
        left = std::min(left, std::max(p.x(), -kFar));
        right = std::max(right, std::min(p.x(), kFar));
        top = std::min(top, std::max(p.y(), -kFar));
        bottom = std::max(bottom, std::min(p.y(), kFar));
    };
    auto scale = [&] {
        const double upi = UnitsPerInch(st.mapMode);
        const double s = upi > 0 ? f.unitsPerInch / upi : 1;
        return QPointF(s, upi > 0 ? -s : s);
    };
    auto map = [&](double x, double y) {
        const QPointF s = scale();
        return QPointF(std::clamp((x - st.windowOrg.x()) * s.x() + st.viewportOrg.x(), -kFar, kFar),
                       std::clamp((y - st.windowOrg.y()) * s.y() + st.viewportOrg.y(), -kFar, kFar));
    };
    auto includeBox = [&](int l, int t, int r, int b) {
        include(map(l, t));
        include(map(r, b));
    };

    // Text is measured at this many pixels to the em and scaled to the picture's units.
    constexpr double kProbePx = 100;
    QImage probe(1, 1, QImage::Format_ARGB32_Premultiplied);
    probe.setDotsPerMeterX(3780);
    probe.setDotsPerMeterY(3780);
    Faces faces;
    int measuresLeft = kMaxMeasuredTexts;
    struct Measure {
        Font record;
        double perUnit;
        QFont font;
    };
    std::optional<Measure> measure;

    ForEachRecord(bytes, h.records, [&](const Record& r) {
        switch (r.function) {
            case kSaveDc:
                if (saved.size() < kMaxSavedStates) saved.push_back(st);
                break;
            case kRestoreDc:
                RestoreState(saved, st, r.S(0));
                break;
            case kSetMapMode:
                if (r.W(0) >= kMmText && r.W(0) <= kMmAnisotropic) st.mapMode = r.W(0);
                break;
            case kSetTextAlign:
                st.textAlign = r.W(0);
                break;
            case kSetWindowOrg:
                st.windowOrg = QPointF(r.S(1), r.S(0));
                break;
            case kSetViewportOrg:
                st.viewportOrg = QPointF(r.S(1), r.S(0));
                break;
            case kOffsetWindowOrg:
                st.windowOrg += QPointF(r.S(1), r.S(0));
                break;
            case kOffsetViewportOrg:
                st.viewportOrg += QPointF(r.S(1), r.S(0));
                break;
            case kCreatePenIndirect:
                margin = std::max(margin, std::abs(r.S(1)) / 2.0 + 1);
                addObject(std::nullopt);
                break;
            case kCreateBrushIndirect:
            case kDibCreatePatternBrush:
            case kCreatePatternBrush:
            case kCreateRegion:
            case kCreatePalette:
                addObject(std::nullopt);
                break;
            case kCreateFontIndirect:
                addObject(ReadFontRecord(r));
                break;
            case kSelectObject:
                if (r.W(0) < objects.size() && objects[r.W(0)] && *objects[r.W(0)])
                    st.font = **objects[r.W(0)];
                break;
            case kDeleteObject:
                if (r.W(0) < objects.size()) objects[r.W(0)].reset();
                break;
            case kMoveTo:
                st.position = QPointF(r.S(1), r.S(0));
                break;
            case kLineTo:
                include(map(st.position.x(), st.position.y()));
                st.position = QPointF(r.S(1), r.S(0));
                include(map(st.position.x(), st.position.y()));
                break;
            case kRectangle:
            case kEllipse:
                includeBox(r.S(3), r.S(2), r.S(1), r.S(0));
                break;
            case kRoundRect:
                includeBox(r.S(5), r.S(4), r.S(3), r.S(2));
                break;
            case kArc:
            case kPie:
            case kChord:
                includeBox(r.S(7), r.S(6), r.S(5), r.S(4));
                break;
            case kSetPixel:
                include(map(r.S(3), r.S(2)));
                break;
            case kPolygon:
            case kPolyline:
            case kPolyPolygon: {
                // Every point of the record's point list, whatever the polygons' counts say.
                const std::size_t first = r.function == kPolyPolygon ? 1 + r.W(0) : 1;
                for (std::size_t i = first; i + 1 < r.Words(); i += 2) include(map(r.S(i), r.S(i + 1)));
                break;
            }
            case kPatBlt:
            case kStretchDib:
            case kDibStretchBlt:
            case kStretchBlt:
            case kDibBitBlt:
            case kBitBlt:
            case kSetDibToDev:
                if (const std::optional<BlitRecord> b = ReadBlitRecord(r))
                    includeBox(b->x, b->y, b->x + b->width, b->y + b->height);
                break;
            case kTextOut:
            case kExtTextOut: {
                const std::optional<TextRecord> t = ReadTextRecord(r);
                if (!t) break;
                if (t->box && (t->options & kTextOpaque))
                    includeBox(t->box->left(), t->box->top(), t->box->right(), t->box->bottom());
                if (t->bytes.isEmpty()) break;
                const QPointF s = scale();
                const double em = st.font.height == 0 ? f.unitsPerInch / 6 : std::abs(st.font.height * s.y());
                double width = 0, ascent = 0.9 * em, cell = 1.15 * em;
                for (int d : t->dx) width += d;
                width *= std::abs(s.x());
                if (measuresLeft > 0) {
                    --measuresLeft;
                    const double perUnit = kProbePx / em;  // probe pixels to the picture's unit
                    if (!measure || measure->record != st.font || measure->perUnit != perUnit) {
                        const double widthPx = std::abs(st.font.width * s.x()) * perUnit;
                        measure =
                            Measure{st.font, perUnit, QtFont(st.font, kProbePx, widthPx, &probe, faces)};
                    }
                    const QFontMetricsF m(measure->font, &probe);
                    if (t->dx.empty())
                        width = m.horizontalAdvance(DecodeText(t->bytes, st.font.charset)) / perUnit;
                    ascent = m.ascent() / perUnit;
                    cell = m.height() / perUnit;
                } else if (t->dx.empty()) {
                    // Past the texts measured, a character is as wide as the font says or half its em.
                    const double average = st.font.width != 0 ? std::abs(st.font.width * s.x()) : em / 2;
                    width = static_cast<double>(t->bytes.size()) * average;
                }
                const bool updateCp = (st.textAlign & 1) != 0;
                const QPointF at = updateCp ? map(st.position.x(), st.position.y()) : map(t->x, t->y);
                const int horizontal = st.textAlign & 6, vertical = st.textAlign & 24;
                const double x0 = horizontal == 2 ? -width : horizontal == 6 ? -width / 2 : 0;
                const double y0 = vertical == 24 ? -ascent : vertical == 8 ? -cell : 0;
                // The text's box, turned with the text about its reference point.
                const double angle = -st.font.escapement / 10.0 * std::numbers::pi / 180;
                const double c = std::cos(angle), sn = std::sin(angle);
                for (const QPointF& corner : {QPointF(x0, y0), QPointF(x0 + width, y0),
                                              QPointF(x0, y0 + cell), QPointF(x0 + width, y0 + cell)})
                    include(at + QPointF(corner.x() * c - corner.y() * sn, corner.x() * sn + corner.y() * c));
                if (updateCp) st.position.rx() += width / std::abs(s.x()) * (s.x() < 0 ? -1 : 1);
                break;
            }
            default:
                break;
        }
        return true;
    });
    if (left > right || top > bottom) return std::nullopt;
    f.left = left - margin;
    f.top = top - margin;
    f.width = right - left + 2 * margin;
    f.height = bottom - top + 2 * margin;
    return f;
}

}  // namespace

std::optional<Frame> FrameOf(const QByteArray& bytes, const Headers& h) {
    Frame f;
    if (h.placeable) {
        f.left = h.bbox[0];
        f.top = h.bbox[1];
        f.width = h.bbox[2] - h.bbox[0];
        f.height = h.bbox[3] - h.bbox[1];
        f.unitsPerInch = h.inch;
        if (f.width != 0 && f.height != 0) return f;
    }
    // A plain metafile: the first window extent, its origin as set before it.
    int mode = kMmText;
    bool found = false;
    ForEachRecord(bytes, h.records, [&](const Record& r) {
        if (r.function == kSetMapMode) mode = r.W(0);
        if (r.function == kSetWindowOrg) {
            f.top = r.S(0);
            f.left = r.S(1);
        }
        if (r.function == kSetWindowExt) {
            f.height = r.S(0);
            f.width = r.S(1);
            found = true;
            return false;
        }
        return true;
    });
    if (!found) return DrawnFrame(bytes, h);
    if (f.width == 0 || f.height == 0) return std::nullopt;
    if (const double upi = UnitsPerInch(mode); upi > 0) f.unitsPerInch = upi;
    return f;
}

}  // namespace kamiba::wmf
