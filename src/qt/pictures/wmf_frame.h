#pragma once

#include <QByteArray>
#include <optional>

#include "qt/pictures/wmf_records.h"

// The frame of a metafile: the logical rectangle its picture shows.
namespace kamiba::wmf {

// The frame: the logical rectangle that fills the picture, and its units per inch.
struct Frame {
    double left = 0, top = 0, width = 0, height = 0;
    double unitsPerInch = 1440;
    bool drawn = false;  // the box around what the records draw: window and viewport start at 0
};

// The placeable header's bounding box, else the first window extent with the origin set before it,
// else the box around what the records draw; nothing when the picture has no size.
std::optional<Frame> FrameOf(const QByteArray& bytes, const Headers& h);

}  // namespace kamiba::wmf
