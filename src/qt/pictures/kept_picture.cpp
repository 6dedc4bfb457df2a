#include "qt/pictures/kept_picture.h"

#include <cstddef>
#include <cstring>

namespace kamiba {

namespace {

// Whether every pixel of a 32-bit picture is opaque, so that it loses nothing without its alpha.
bool Opaque(const QImage& image) {
    switch (image.format()) {
        case QImage::Format_RGB32:
            return true;
        case QImage::Format_ARGB32:
        case QImage::Format_ARGB32_Premultiplied:
            break;
        default:
            return false;
    }
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) != 255) return false;
        }
    }
    return true;
}

// The rows of a picture one after another, without the padding at their ends.
QByteArray Rows(const QImage& image) {
    const qsizetype row = (qsizetype{image.width()} * image.depth() + 7) / 8;
    QByteArray out(row * image.height(), Qt::Uninitialized);
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(out.data() + row * y, image.constScanLine(y), static_cast<std::size_t>(row));
    return out;
}

}  // namespace

KeptPicture::KeptPicture(const QImage& image, bool pack)
    : size_(image.size()), format_(image.format()), ratio_(image.devicePixelRatio()) {
    // A picture of a colour table is kept as it is: it is small already.
    if (!pack || image.isNull() || image.colorCount() > 0 || image.format() == QImage::Format_Invalid) {
        image_ = image;
        return;
    }
    const bool opaque = Opaque(image);
    packedFormat_ = opaque ? QImage::Format_RGB888 : image.format();
    const QByteArray rows = Rows(opaque ? image.convertToFormat(QImage::Format_RGB888) : image);
    // The fastest compression: it runs for every picture read, and a repaint undoes it.
    QByteArray packed = qCompress(rows, 1);
    compressed_ = packed.size() < rows.size();
    if (!compressed_) packed = rows;
    if (packed.size() * 4 <= image.sizeInBytes() * 3) {
        packed_ = std::move(packed);
        return;
    }
    image_ = image;
}

std::shared_ptr<const KeptPicture> KeptPicture::CopyHere() const {
    auto copy = std::make_shared<KeptPicture>(*this);
    if (!packed_.isEmpty()) copy->packed_ = QByteArray(packed_.constData(), packed_.size());
    if (!image_.isNull()) copy->image_ = image_.copy();
    return copy;
}

QImage KeptPicture::Image() const {
    if (!image_.isNull() || packed_.isEmpty()) return image_;
    const QByteArray rows = compressed_ ? qUncompress(packed_) : packed_;
    QImage out(size_, packedFormat_);
    const qsizetype row = (qsizetype{out.width()} * out.depth() + 7) / 8;
    if (out.isNull() || rows.size() != row * out.height()) return {};
    for (int y = 0; y < out.height(); ++y)
        std::memcpy(out.scanLine(y), rows.constData() + row * y, static_cast<std::size_t>(row));
    if (packedFormat_ != format_) out = out.convertToFormat(format_);
    out.setDevicePixelRatio(ratio_);
    return out;
}

std::int64_t KeptPicture::Bytes() const {
    return image_.isNull() ? packed_.size() : image_.sizeInBytes();
}

}  // namespace kamiba
