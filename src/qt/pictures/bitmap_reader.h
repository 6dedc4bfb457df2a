#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "qt/pictures/picture_budget.h"

// Readers of the old Windows picture files, written for files from anywhere: every length is checked
// against the bytes, and a picture too large to hold is refused. All give a null image on failure.
namespace kamiba {

// The largest picture these readers make, in pixels.
inline constexpr std::int64_t kMaxPicturePixels = std::int64_t{1} << 26;

// What one read may cost, and how large its picture needs to be. A picture larger than fit on both
// sides is read by whole steps of pixels (every second, third, ... pixel and row), so that it stays
// at least fit: the memory a huge bitmap takes is that of the size it is shown at.
struct ReadLimits {
    ReadLimits() = default;
    explicit ReadLimits(PictureBudget& b, QSize f = {}) : budget(&b), fit(f) {}
    ReadLimits(const ReadLimits&) = delete;
    ReadLimits& operator=(const ReadLimits&) = delete;

    PictureBudget* budget = &own_;
    QSize fit;

private:
    PictureBudget own_;
};

// A device-independent bitmap: its header (core, info or a later version), colour table and pixels,
// at every bit depth (1, 4, 8, 16, 24, 32; run-length encoded 4 and 8; bit fields), stored bottom-up
// or top-down. pixels, when not null, are the pixel bits apart from the header (a bitmap file's
// pixel offset); else they follow the colour table. The image is ARGB32; 32-bit pixels keep their
// alpha only when keepAlpha is set (icons).
QImage ReadDib(const std::uint8_t* data, std::size_t size, const std::uint8_t* pixels = nullptr,
               std::size_t pixelsSize = 0, bool keepAlpha = false, const ReadLimits& limits = {});

// A bitmap file (.bmp, .rle, .dib): the file header and a DIB, or a DIB alone.
QImage ReadBitmapFile(const QByteArray& bytes, const ReadLimits& limits = {});

// An icon or cursor file (.ico, .cur): its largest image, made transparent by its mask or alpha.
// Only that image is decoded (another only when it cannot be).
QImage ReadIconFile(const QByteArray& bytes, const ReadLimits& limits = {});

// The full size these give, from the headers alone, without decoding the pixels: nothing when the
// header is no picture's or the pixels are too few.
std::optional<QSize> DibSize(const std::uint8_t* data, std::size_t size, const std::uint8_t* pixels = nullptr,
                             std::size_t pixelsSize = 0);
// BitmapFileSize also takes the first kHeadBytes (or more) of a file of wholeSize bytes.
inline constexpr std::size_t kHeadBytes = 4096;
std::optional<QSize> BitmapFileSize(const QByteArray& bytes, std::size_t wholeSize = 0);
std::optional<QSize> IconFileSize(const QByteArray& bytes);

// Whether bytes begin like a bitmap file or a bare DIB.
bool LooksLikeBitmap(const QByteArray& bytes);

// Whether bytes begin like an icon or cursor file.
bool LooksLikeIcon(const QByteArray& bytes);

}  // namespace kamiba
