#include "qt/pictures/wmf_frame.h"

#include <QImage>

#include "qt/pictures/wmf_play.h"

namespace kamiba::wmf {

namespace {

// The frame of a metafile that gives no size: the box around what its records draw, in the units of
// its mapping mode (twips unless it names one), played by a player that only collects bounds.
std::optional<Frame> DrawnFrame(const QByteArray& bytes, const Headers& h) {
    Frame f;
    f.drawn = true;
    f.unitsPerInch = h.placeable ? h.inch : 1440;
    ForEachRecord(bytes, h.records, [&](const Record& r) {
        if (r.function != kSetMapMode || UnitsPerInch(r.W(0)) == 0) return true;
        f.unitsPerInch = UnitsPerInch(r.W(0));
        return false;
    });

    // One unit of the frame to the pixel: the player's mapping ends in the frame's units. Text is
    // measured on this image at 96 dots per inch.
    Frame units = f;
    units.width = units.height = 1;
    QImage probe(1, 1, QImage::Format_ARGB32_Premultiplied);
    probe.setDotsPerMeterX(3780);
    probe.setDotsPerMeterY(3780);
    PictureBudget budget;
    Bounds bounds;
    {
        Player player(probe, units, h.objects, budget, &bounds);
        ForEachRecord(bytes, h.records, [&](const Record& r) {
            player.Play(r);
            return true;
        });
    }
    if (bounds.left > bounds.right || bounds.top > bounds.bottom) return std::nullopt;
    f.left = bounds.left - bounds.margin;
    f.top = bounds.top - bounds.margin;
    f.width = bounds.right - bounds.left + 2 * bounds.margin;
    f.height = bounds.bottom - bounds.top + 2 * bounds.margin;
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
