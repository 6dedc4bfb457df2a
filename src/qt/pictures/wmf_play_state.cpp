// The device context: its saved states and mapping, the object table, and the clip.
#include <algorithm>
#include <cmath>

#include "qt/pictures/bitmap_reader.h"
#include "qt/pictures/wmf_play.h"

namespace kamiba::wmf {

// The result is viewport units per logical unit, one factor per axis, and a negative factor
// mirrors that axis. A fixed mode takes it from the two units per inch: with 1440 in the frame and
// 254 in kMmLoMetric it is 1440 / 254, about 5.67, whatever the extents are.
QPointF Player::Scale() const {
    const int mode = st_.mapMode;
    if (mode == kMmText) return {1, 1};
    if (const double upi = UnitsPerInch(mode); upi > 0) {
        const double s = frame_.unitsPerInch / upi;
        // Logical y grows upwards in the fixed modes while image rows grow downwards, hence the
        // minus.
        return {s, -s};
    }
    // A picture that gives no size is measured one unit to one unit, whatever extents it sets.
    if (bounds_) return {1, 1};
    double sx = st_.viewportExt.x() / NonZero(st_.windowExt.x());
    double sy = st_.viewportExt.y() / NonZero(st_.windowExt.y());
    if (mode == kMmIsotropic) {
        // Both axes take the smaller magnitude and keep their own sign: factors of 2 and -0.5
        // become 0.5 and -0.5.
        const double m = std::min(std::abs(sx), std::abs(sy));
        sx = std::copysign(m, sx);
        sy = std::copysign(m, sy);
    }
    return {sx, sy};
}

// Example: with x = 300, a window origin of 100, scale 1 and a viewport origin of 0, vx is 200; a
// frame from 0 of width 1000 on an image 500 pixels wide makes that pixel 100. The clamp to kFar
// keeps extreme records from handing huge coordinates to the painter.
QPointF Player::Map(double x, double y) const {
    const QPointF s = Scale();
    // Window to viewport, then the frame onto the image.
    const double vx = (x - st_.windowOrg.x()) * s.x() + st_.viewportOrg.x();
    const double vy = (y - st_.windowOrg.y()) * s.y() + st_.viewportOrg.y();
    const double px = (vx - frame_.left) * imageWidth_ / NonZero(frame_.width);
    const double py = (vy - frame_.top) * imageHeight_ / NonZero(frame_.height);
    return {std::clamp(px, -kFar, kFar), std::clamp(py, -kFar, kFar)};
}

// Cuts the tile to size and counts it towards the shared total. A 3000 x 10 pattern on an 800 x
// 600 image is kept as 800 x 10 and adds 8000 pixels to patternPixels_.
void Player::CapPattern(Brush& brush) {
    if (brush.pattern.isNull()) return;
    // A tile larger than the picture never repeats in it: the part the picture can show is enough.
    const int w = std::min({brush.pattern.width(), image_.width(), kMaxPatternSide});
    const int h = std::min({brush.pattern.height(), image_.height(), kMaxPatternSide});
    // Past the total the tile is dropped, but the brush itself still goes into the table and fills
    // with its colour.
    if (patternPixels_ + std::int64_t{w} * h > kMaxPatternPixels) {
        brush.pattern = QImage();
        return;
    }
    patternPixels_ += std::int64_t{w} * h;
    if (w != brush.pattern.width() || h != brush.pattern.height())
        brush.pattern = brush.pattern.copy(0, 0, w, h);
}

// Later records name objects by index, so a new object must take the lowest free slot, as the
// file's writer counted on. Appending while a slot is free would shift the indexes. When the table
// is full the object is dropped.
void Player::AddObject(Object o) {
    if (o.kind == Object::Kind::Brush) CapPattern(o.brush);
    for (auto& slot : objects_) {
        if (!slot) {
            slot = std::move(o);
            return;
        }
    }
    if (objects_.size() < kMaxObjects) objects_.emplace_back(std::move(o));
}

// The choice is written into st_, so deleting the object later only empties its slot and leaves
// the state drawing with it. An index out of range or an empty slot changes nothing.
void Player::Select(std::size_t index) {
    if (index >= objects_.size() || !objects_[index]) return;
    const Object& o = *objects_[index];
    switch (o.kind) {
        case Object::Kind::Pen:
            st_.pen = o.pen;
            break;
        case Object::Kind::Brush:
            st_.brush = o.brush;
            break;
        case Object::Kind::Font:
            st_.font = o.font;
            break;
        case Object::Kind::Region:
            // The region is mapped when it is selected: a later change of the mapping does not
            // move the clip. It replaces the previous clip and is not intersected with it.
            st_.clip = DeviceRegion(o);
            break;
        case Object::Kind::Other:
            break;
    }
}

// Uniting rectangles costs work for each one, so they are charged to the budget first; a refusal
// gives an empty region. Aligned rectangles round outwards: an edge pair of 1.2 and 3.5 covers 1
// to 4.
QRegion Player::DeviceRegion(const Object& region) {
    if (!budget_.Points(static_cast<std::int64_t>(region.region.size()))) return {};
    QRegion out;
    for (const QRectF& rect : region.region)
        out += MapRect(rect.left(), rect.top(), rect.right(), rect.bottom()).toAlignedRect();
    return out;
}

// The words run bottom, right, top, left, so they are read backwards. Without a clip the whole
// image is the starting region. Repeated exclusions split a region into more and more rectangles,
// which is why its rectangle count is charged; on a refusal the clip stays as it was.
void Player::ClipRect(const Record& r, bool exclude) {
    const QRect rect = MapRect(r.S(3), r.S(2), r.S(1), r.S(0)).toAlignedRect();
    const QRegion all(image_.rect());
    const QRegion current = st_.clip.value_or(all);
    if (!budget_.Points(current.rectCount())) return;
    st_.clip = exclude ? current.subtracted(QRegion(rect)) : current.intersected(QRegion(rect));
}

// Only the state changes here, and Play sends these records along in the bounds pass too, since
// the mapping decides where shapes fall. Points and extents are stored y first, so x is word 1 and
// y word 0.
void Player::PlayState(const Record& r) {
    switch (r.function) {
        case kSaveDc:
            if (saved_.size() < kMaxSavedStates) saved_.push_back(st_);
            break;
        case kRestoreDc:
            // With three states saved, -1 restores the third and keeps two, while 2 restores the
            // second and keeps one. Zero or a count beyond the stack does nothing.
            RestoreState(saved_, st_, r.S(0));
            break;
        case kSetBkMode:
            st_.bkMode = r.W(0);
            break;
        case kSetMapMode:
            if (r.W(0) >= kMmText && r.W(0) <= kMmAnisotropic) st_.mapMode = r.W(0);
            break;
        case kSetPolyFillMode:
            st_.fillRule = r.W(0) == 2 ? Qt::WindingFill : Qt::OddEvenFill;
            break;
        case kSetTextAlign:
            st_.textAlign = r.W(0);
            break;
        case kSetBkColor:
            st_.bkColour = ColourOf(r.D(0));
            break;
        case kSetTextColor:
            st_.textColour = ColourOf(r.D(0));
            break;
        case kSetWindowOrg:
            st_.windowOrg = QPointF(r.S(1), r.S(0));
            break;
        case kSetWindowExt:
            // A zero in either axis leaves the old extent whole, because Scale divides by the
            // window extent.
            if (r.S(0) != 0 && r.S(1) != 0) st_.windowExt = QPointF(r.S(1), r.S(0));
            break;
        case kSetViewportOrg:
            st_.viewportOrg = QPointF(r.S(1), r.S(0));
            break;
        case kSetViewportExt:
            if (r.S(0) != 0 && r.S(1) != 0) st_.viewportExt = QPointF(r.S(1), r.S(0));
            break;
        case kOffsetWindowOrg:
            st_.windowOrg += QPointF(r.S(1), r.S(0));
            break;
        case kOffsetViewportOrg:
            st_.viewportOrg += QPointF(r.S(1), r.S(0));
            break;
        case kScaleWindowExt:
        case kScaleViewportExt: {
            // The words are y divisor, y multiplier, x divisor, x multiplier. An x extent of 1000
            // with multiplier 1 and divisor 2 becomes 500. One zero skips the record: it would
            // divide by zero or leave a zero extent.
            if (r.S(0) == 0 || r.S(2) == 0 || r.S(1) == 0 || r.S(3) == 0) break;
            QPointF& ext = r.function == kScaleWindowExt ? st_.windowExt : st_.viewportExt;
            ext = QPointF(ext.x() * r.S(3) / r.S(2), ext.y() * r.S(1) / r.S(0));
            break;
        }
        case kMoveTo:
            // The position stays in logical units and is mapped only where it is used, so it
            // follows later mapping changes.
            st_.position = QPointF(r.S(1), r.S(0));
            break;
        default:
            break;
    }
}

// Each creating record ends in AddObject even if its contents could not be read, since a skipped
// slot would make later indexes name the wrong objects.
void Player::PlayObject(const Record& r) {
    switch (r.function) {
        case kCreatePenIndirect: {
            Object o;
            o.kind = Object::Kind::Pen;
            o.pen.style = r.W(0);
            o.pen.width = std::abs(r.S(1));
            o.pen.colour = ColourOf(r.D(3));
            // An outline reaches half the pen's width beyond its points, so the margin grows with
            // the widest pen made: width 10 asks for 6.
            if (bounds_) bounds_->margin = std::max(bounds_->margin, o.pen.width / 2 + 1);
            AddObject(std::move(o));
            break;
        }
        case kCreateBrushIndirect: {
            Object o;
            o.kind = Object::Kind::Brush;
            o.brush.style = r.W(0);
            o.brush.colour = ColourOf(r.D(1));
            o.brush.hatch = r.W(3);
            AddObject(std::move(o));
            break;
        }
        case kDibCreatePatternBrush:
        case kCreatePatternBrush: {
            Object o;
            o.kind = Object::Kind::Brush;
            o.brush.style = 3;
            // This colour shows when no pattern could be read or kept.
            o.brush.colour = Qt::gray;
            if (bounds_) {
                // Bounds need no pattern's pixels.
            } else if (r.function == kDibCreatePatternBrush) {
                // The pattern style names an old bitmap, but writers put a DIB there as well: the
                // bytes tell which it is.
                const QByteArray target = QByteArray::fromRawData(reinterpret_cast<const char*>(r.From(4)),
                                                                  static_cast<qsizetype>(r.SizeFrom(4)));
                o.brush.pattern = r.W(0) == 3 && !LooksLikeBitmap(target) ? Bitmap16(r.From(4), r.SizeFrom(4))
                                                                          : ReadDib(r.From(4), r.SizeFrom(4));
            } else {
                // The old pattern brush: a bitmap header, 18 bytes the system kept, then the bits.
                QByteArray header(reinterpret_cast<const char*>(r.p),
                                  static_cast<qsizetype>(std::min<std::size_t>(r.bytes, 10)));
                // Bytes 10 to 31 are left out so that the bits directly follow the ten header
                // bytes: a 48-byte record hands on 10 + 16 = 26. With 32 bytes or fewer there are
                // no bits.
                if (r.bytes > 32) {
                    header.append(reinterpret_cast<const char*>(r.p + 32),
                                  static_cast<qsizetype>(r.bytes - 32));
                    o.brush.pattern =
                        Bitmap16(AsBytes(header.constData()), static_cast<std::size_t>(header.size()));
                }
            }
            AddObject(std::move(o));
            break;
        }
        case kCreateFontIndirect: {
            Object o;
            o.kind = Object::Kind::Font;
            o.font = ReadFontRecord(r);
            AddObject(std::move(o));
            break;
        }
        case kCreateRegion: {
            Object o;
            o.kind = Object::Kind::Region;
            // Scans from word 11: a count of x values, top, bottom, the left-right pairs, the count again.
            std::size_t at = 11;
            // A scan takes 4 + xs words. With four x values at word 11, the pairs are words 14 to
            // 17, the repeated count is word 18 and the next scan starts at 19.
            for (std::size_t scan = 0; scan < r.W(5) && at + 3 <= r.Words(); ++scan) {
                const std::size_t xs = r.W(at);
                // An odd count or a scan running past the record ends the reading; the scans
                // before it are kept.
                if (xs % 2 != 0 || at + 4 + xs > r.Words()) break;
                const int top = r.S(at + 1), bottom = r.S(at + 2);
                for (std::size_t k = 0; k < xs; k += 2)
                    o.region.emplace_back(QPointF(r.S(at + 3 + k), top), QPointF(r.S(at + 4 + k), bottom));
                at += 4 + xs;
            }
            // A region without readable scans is its bounding box.
            if (o.region.empty()) o.region.emplace_back(QPointF(r.S(7), r.S(8)), QPointF(r.S(9), r.S(10)));
            AddObject(std::move(o));
            break;
        }
        case kCreatePalette:
            // Palettes are not read, but each takes a slot to keep the numbering.
            AddObject(Object{});
            break;
        case kSelectObject:
            Select(r.W(0));
            break;
        case kDeleteObject:
            // The slot is emptied, not erased, so the other indexes hold and AddObject can fill it
            // again.
            if (r.W(0) < objects_.size()) objects_[r.W(0)].reset();
            break;
        default:
            break;
    }
}

void Player::PlayClip(const Record& r) {
    switch (r.function) {
        case kSelectClipRegion:
            // Zero names no region here: it removes the clip.
            if (r.W(0) == 0)
                st_.clip.reset();
            else
                Select(r.W(0));
            break;
        case kOffsetClipRgn:
            if (st_.clip) {
                // The clip is in pixels and the offset in logical units. Subtracting the mapped
                // origin cancels the window and viewport origins, leaving only the scaled
                // distance.
                const QPointF o = Map(r.S(1), r.S(0)) - Map(0, 0);
                st_.clip->translate(o.toPoint());
            }
            break;
        case kIntersectClipRect:
            ClipRect(r, false);
            break;
        case kExcludeClipRect:
            ClipRect(r, true);
            break;
        default:
            break;
    }
}

}  // namespace kamiba::wmf
