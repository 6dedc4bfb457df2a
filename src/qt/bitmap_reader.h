#pragma once

#include <QByteArray>
#include <QImage>
#include <cstddef>
#include <cstdint>

// Readers of the old Windows picture files, written for files from anywhere: every length is checked
// against the bytes, and a picture too large to hold is refused. All give a null image on failure.
namespace kamiba {

// The largest picture these readers make, in pixels.
inline constexpr std::int64_t kMaxPicturePixels = std::int64_t{1} << 26;

// A device-independent bitmap: its header (core, info or a later version), colour table and pixels,
// at every bit depth (1, 4, 8, 16, 24, 32; run-length encoded 4 and 8; bit fields), stored bottom-up
// or top-down. pixels, when not null, are the pixel bits apart from the header (a bitmap file's
// pixel offset); else they follow the colour table. The image is ARGB32; 32-bit pixels keep their
// alpha only when keepAlpha is set (icons).
QImage ReadDib(const std::uint8_t* data, std::size_t size, const std::uint8_t* pixels = nullptr,
               std::size_t pixelsSize = 0, bool keepAlpha = false);

// A bitmap file (.bmp, .rle, .dib): the file header and a DIB, or a DIB alone.
QImage ReadBitmapFile(const QByteArray& bytes);

// An icon or cursor file (.ico, .cur): its largest image, made transparent by its mask or alpha.
QImage ReadIconFile(const QByteArray& bytes);

// Whether bytes begin like a bitmap file or a bare DIB.
bool LooksLikeBitmap(const QByteArray& bytes);

// Whether bytes begin like an icon or cursor file.
bool LooksLikeIcon(const QByteArray& bytes);

}  // namespace kamiba
