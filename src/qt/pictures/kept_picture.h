#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <cstdint>
#include <memory>

namespace kamiba {

// A picture as the cache keeps it between drawings: packed without loss (an opaque picture without
// its alpha bytes, compressed where that makes it smaller) when that takes at most three quarters of
// its memory, as it is otherwise. Image() gives back the very pixels, format and pixel ratio it was made of.
class KeptPicture {
public:
    // Packed, or kept as it is.
    explicit KeptPicture(const QImage& image, bool pack = true);

    // The same picture in memory of the calling thread's own: what a worker thread packed, kept
    // by the event thread, leaves nothing behind in the worker's heap, which can then shrink back
    // after every read instead of growing around the pictures kept.
    std::shared_ptr<const KeptPicture> CopyHere() const;

    QImage Image() const;
    QSize Size() const { return size_; }
    // The memory it takes.
    std::int64_t Bytes() const;
    bool Packed() const { return image_.isNull(); }

private:
    QImage image_;  // when not packed
    QByteArray packed_;
    bool compressed_ = false;
    QSize size_;
    QImage::Format format_ = QImage::Format_Invalid;
    QImage::Format packedFormat_ = QImage::Format_Invalid;
    qreal ratio_ = 1;
};

// A picture shown by a memo: as kept, held while the memo shows it, and as read, to draw now (null
// when it is to be unpacked from the kept one).
struct ShownPicture {
    QImage image;
    std::shared_ptr<const KeptPicture> kept;
};

}  // namespace kamiba
