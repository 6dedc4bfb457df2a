#include "qt/pictures/wmf_player.h"

#include <algorithm>
#include <cmath>

#include "qt/pictures/bitmap_reader.h"
#include "qt/pictures/wmf_frame.h"
#include "qt/pictures/wmf_play.h"
#include "qt/pictures/wmf_records.h"

namespace kamiba {

namespace wmf {

bool Player::Play(const Record& r) {
    switch (FamilyOf(r.function)) {
        case Family::State:
            PlayState(r);
            break;
        case Family::Object:
            PlayObject(r);
            break;
        case Family::Clip:
            if (!bounds_) PlayClip(r);
            break;
        case Family::Shape:
            bounds_ ? BoundShape(r) : PlayShape(r);
            break;
        case Family::Text:
            bounds_ ? BoundText(r) : PlayText(r);
            break;
        case Family::Raster:
            bounds_ ? BoundRaster(r) : PlayRaster(r);
            break;
        case Family::End:
        case Family::Unknown:
            break;  // records without an effect on the picture, and unknown ones
    }
    return !budget_.Spent();
}

}  // namespace wmf

using namespace wmf;

bool LooksLikeMetafile(const QByteArray& bytes) {
    return ReadHeaders(bytes).has_value();
}

std::optional<QSizeF> MetafileSizeTwips(const QByteArray& bytes) {
    const std::optional<Headers> h = ReadHeaders(bytes);
    if (!h) return std::nullopt;
    const std::optional<Frame> f = FrameOf(bytes, *h);
    if (!f) return std::nullopt;
    return QSizeF(std::abs(f->width) * 1440 / f->unitsPerInch, std::abs(f->height) * 1440 / f->unitsPerInch);
}

QImage RenderMetafile(const QByteArray& bytes, int pixelWidth, int pixelHeight, PictureBudget* budget) {
    PictureBudget own;
    PictureBudget& work = budget ? *budget : own;
    const std::optional<Headers> h = ReadHeaders(bytes);
    if (!h || pixelWidth <= 0 || pixelHeight <= 0) return {};
    const std::optional<Frame> f = FrameOf(bytes, *h);
    if (!f) return {};
    QImage image(pixelWidth, pixelHeight, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return {};
    image.fill(Qt::transparent);
    // 96 dots per inch, so that point sizes and pixels agree.
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    {
        // A picture whose budget runs out is the part drawn so far.
        Player player(image, *f, h->objects, work);
        ForEachRecord(bytes, h->records, [&](const Record& r) {
            if (!work.Records(1)) return false;
            // A pattern brush's bitmap is decoded whole before the brush keeps its tile of it: that
            // work is paid for first, at the size its header claims, and a bitmap larger than any
            // brush needs is not decoded at all (the brush fills with its colour).
            if (r.function == kDibCreatePatternBrush && r.W(0) != 3) {
                const std::optional<QSize> size = DibSize(r.From(4), r.SizeFrom(4));
                const std::int64_t pixels = size ? std::int64_t{size->width()} * size->height() : 0;
                if (!work.Pixels(4 * pixels)) return false;
                if (pixels > kMaxPatternDecodePixels) {
                    Record without = r;
                    without.bytes = std::min<std::size_t>(r.bytes, 4);
                    return player.Play(without);
                }
            }
            return player.Play(r);
        });
    }
    return image;
}

}  // namespace kamiba
