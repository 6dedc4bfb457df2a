// Raster operations on the picture's pixels: with the brush alone, or with a bitmap of the record.
#include <algorithm>
#include <cmath>

#include "qt/pictures/bitmap_reader.h"
#include "qt/pictures/wmf_play.h"

namespace kamiba::wmf {

// A bitmap of the old device-dependent kind: monochrome or true colour, rows top-down.
QImage Player::Bitmap16(const std::uint8_t* p, std::size_t size) const {
    if (!p || size < 10) return {};
    const int width = ReadI16(p + 2);
    const int height = ReadI16(p + 4);
    const int rowBytes = ReadI16(p + 6);
    const int bpp = p[9];
    if (width <= 0 || height <= 0 || rowBytes <= 0 || (bpp != 1 && bpp != 24 && bpp != 32)) return {};
    if (static_cast<std::int64_t>(width) * bpp > static_cast<std::int64_t>(rowBytes) * 8) return {};
    const std::size_t need = static_cast<std::size_t>(rowBytes) * static_cast<std::size_t>(height);
    if (size - 10 < need) return {};
    if (!budget_.Pixels(std::int64_t{width} * height)) return {};
    QImage img(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = p + 10 + static_cast<std::size_t>(rowBytes) * static_cast<std::size_t>(y);
        QRgb* out = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const auto ux = static_cast<std::size_t>(x);
            if (bpp == 1) {
                out[x] = ((row[ux / 8] >> (7 - ux % 8)) & 1u) ? st_.bkColour.rgb() : st_.textColour.rgb();
            } else {
                const std::size_t k = ux * static_cast<std::size_t>(bpp / 8);
                out[x] = qRgb(row[k + 2], row[k + 1], row[k]);
            }
        }
    }
    return img;
}

// A raster operation of three operands (pattern, source, destination) on the pixels of target. A
// transparent destination counts as white and stays transparent where the operation leaves it so.
void Player::RasterOp(const QRect& target, const QImage* source, const QRectF& sourceRect, bool flipX,
                      bool flipY, std::uint8_t rop) {
    const QRect area = target.intersected(image_.rect());
    if (area.isEmpty()) return;
    // Pixel by pixel, each one tested against every rectangle of the clip.
    if (!Covers(area, 16 + (st_.clip ? st_.clip->rectCount() : 0))) return;
    painter_.end();
    const QRgb pattern = st_.brush.colour.rgb() & 0xFFFFFFu;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image_.scanLine(y));
        for (int x = area.left(); x <= area.right(); ++x) {
            if (st_.clip && !st_.clip->contains(QPoint(x, y))) continue;
            std::uint32_t s = 0;
            if (source) {
                double fx = (x + 0.5 - target.left()) / target.width();
                double fy = (y + 0.5 - target.top()) / target.height();
                if (flipX) fx = 1 - fx;
                if (flipY) fy = 1 - fy;
                const int sx = std::clamp(static_cast<int>(sourceRect.left() + fx * sourceRect.width()), 0,
                                          source->width() - 1);
                const int sy = std::clamp(static_cast<int>(sourceRect.top() + fy * sourceRect.height()), 0,
                                          source->height() - 1);
                s = source->pixel(sx, sy) & 0xFFFFFFu;
            }
            const QRgb before = line[x];
            const bool clear = qAlpha(before) == 0;
            const std::uint32_t d = clear ? 0xFFFFFFu : (qUnpremultiply(before) & 0xFFFFFFu);
            std::uint32_t out = 0;
            for (unsigned bit = 0; bit < 8; ++bit) {
                if (!((static_cast<unsigned>(rop) >> bit) & 1u)) continue;
                out |= ((bit & 4) ? pattern : ~pattern) & ((bit & 2) ? s : ~s) & ((bit & 1) ? d : ~d);
            }
            out &= 0xFFFFFFu;
            if (clear && out == d) continue;
            line[x] = 0xFF000000u | out;
        }
    }
    painter_.begin(&image_);
    SetRenderHints();
}

void Player::Blit(const QImage& source, QRectF sourceRect, double x, double y, double w, double h,
                  std::uint32_t rop) {
    if (source.isNull()) return;
    sourceRect = sourceRect.intersected(QRectF(source.rect()));
    if (sourceRect.isEmpty()) return;
    const QPointF a = Map(x, y), b = Map(x + w, y + h);
    const bool flipX = b.x() < a.x(), flipY = b.y() < a.y();
    const QRectF target = QRectF(a, b).normalized();
    if (target.width() < 0.01 || target.height() < 0.01) return;
    const auto op = static_cast<std::uint8_t>((rop >> 16) & 0xFF);
    if (op == 0xCC) {
        if (!Covers(target, 2) ||
            !budget_.Pixels(static_cast<std::int64_t>(sourceRect.width() * sourceRect.height())))
            return;
        ApplyClip();
        const QImage part = source.copy(sourceRect.toAlignedRect()).mirrored(flipX, flipY);
        // Bitmaps are stretched pixel by pixel, as the system stretches them.
        painter_.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter_.drawImage(target, part);
        painter_.setRenderHint(QPainter::SmoothPixmapTransform, true);
        return;
    }
    RasterOp(target.toAlignedRect(), &source, sourceRect, flipX, flipY, op);
}

// The operation on the destination with the brush: a pattern copy fills as shapes do, black and white
// are filled plainly, and any other operation is worked out pixel by pixel.
void Player::PatBlt(const BlitRecord& b) {
    const auto op = static_cast<std::uint8_t>((b.rop >> 16) & 0xFF);
    const QRectF box = QRectF(Map(b.x, b.y), Map(b.x + b.width, b.y + b.height)).normalized();
    ApplyClip();
    if (op == 0xF0) {
        QPainterPath path;
        path.addRect(box);
        FillPath(path);
    } else if (op == 0x00 || op == 0xFF) {
        if (Covers(box)) painter_.fillRect(box, op == 0 ? Qt::black : Qt::white);
    } else {
        RasterOp(box.toAlignedRect(), nullptr, {}, false, false, op);
    }
}

void Player::PlayRaster(const Record& r) {
    const std::optional<BlitRecord> b = ReadBlitRecord(r);
    if (!b) return;
    if (!b->bitmap) {
        PatBlt(*b);
        return;
    }
    const QImage source =
        b->dib ? ReadDib(r.From(b->bitmapAt), r.SizeFrom(b->bitmapAt), nullptr, 0, false, ReadLimits(budget_))
               : Bitmap16(r.From(b->bitmapAt), r.SizeFrom(b->bitmapAt));
    // A device-independent bitmap counts its rows from the bottom.
    const double top = (source.isNull() || !b->dib) ? b->srcY : source.height() - b->srcY - b->srcHeight;
    Blit(source, QRectF(b->srcX, top, b->srcWidth, b->srcHeight), b->x, b->y, b->width, b->height, b->rop);
}

}  // namespace kamiba::wmf
