/*
 * Decodes device-independent bitmaps, bitmap files and icon files into QImages, and tells their
 * sizes without decoding pixels. The file-level functions first locate the parts: PartsOf splits a
 * bitmap file into header and pixels, and IconEntries ranks the images of an icon file. Decode
 * then has ReadHeader check the header, asks the caller's budget for the output pixels, and hands
 * the data to DecodePlain, DecodeRle or Qt's own reader. The parts point into the caller's bytes,
 * which must stay alive and unchanged until decoding ends. A picture that cannot be read gives a
 * null image or an empty optional.
 */
#include "qt/pictures/bitmap_reader.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <optional>
#include <vector>

#include "common/bytes.h"

namespace kamiba {

namespace {

constexpr std::uint32_t kRgb = 0;
constexpr std::uint32_t kRle8 = 1;
constexpr std::uint32_t kRle4 = 2;
constexpr std::uint32_t kBitFields = 3;
constexpr std::uint32_t kJpeg = 4;
constexpr std::uint32_t kPng = 5;
constexpr std::uint32_t kAlphaBitFields = 6;
// The longest side accepted, 65536 pixels. ReadHeader and IconEntries test it along with the pixel
// total, before a side is narrowed to int.
constexpr int kMaxSide = 1 << 16;

// A DIB starts with the size of its own header, which also tells the layout: 12 has 16-bit sides
// and three-byte colours, while the others are read with 32-bit sides and four-byte colours. A
// bare DIB has no other signature, so LooksLikeBitmap relies on this list as well.
bool KnownHeaderSize(std::uint32_t size) {
    return size == 12 || size == 40 || size == 52 || size == 56 || size == 64 || size == 108 || size == 124;
}

// One channel of a bit-field pixel, scaled to 0..255.
struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;
    std::uint64_t max = 0;

    // Mask 0x7C00 gives shift 10 and, with five bits set, max 31. Of(0x7C00) is then 31 * 255 / 31
    // = 255, and a channel value of 16 becomes 131, rounded down.
    explicit Channel(std::uint32_t m = 0) : mask(m) {
        if (m == 0) return;
        shift = std::countr_zero(m);
        max = (std::uint64_t{1} << std::popcount(m >> shift)) - 1;
    }
    int Of(std::uint32_t v) const {
        // A channel without a mask reads as 0. For alpha that would mean transparent, so
        // DecodePlain tests the alpha mask itself and uses 255 when there is none.
        if (max == 0) return 0;
        return static_cast<int>(((v & mask) >> shift) * 255 / max);
    }
};

// What the header of a DIB says.
struct DibHeader {
    int width = 0;
    // Positive once ReadHeader has returned; the sign of the file's value is kept in topDown. For
    // an icon this is the height of the colour picture alone.
    int height = 0;
    bool topDown = false;
    int bpp = 0;
    std::uint32_t compression = kRgb;
    // Red, green, blue and alpha in this order, filled only for the bit-field compressions;
    // DecodePlain supplies fixed masks for the others.
    std::uint32_t masks[4] = {0, 0, 0, 0};
    // Filled only for pixels of 8 bits or fewer, which are indexes into it.
    std::vector<QRgb> palette;
    std::size_t bitsOffset = 0;  // after the header, the masks and the colour table
};

// Reads and checks a header, and works out where the pixels start when they follow it directly.
// Each field is read only after the size is known to cover it. With icon set, the stored height
// counts the colour picture and its mask together.
std::optional<DibHeader> ReadHeader(const std::uint8_t* d, std::size_t size, bool icon) {
    if (size < 12) return std::nullopt;
    const std::uint32_t hs = ReadU32(d);
    if (!KnownHeaderSize(hs) || hs > size) return std::nullopt;
    DibHeader h;
    std::int64_t width = 0, height = 0;
    std::size_t entry = 4;
    std::uint32_t used = 0;
    if (hs == 12) {
        width = ReadU16(d + 4);
        height = ReadU16(d + 6);
        h.bpp = ReadU16(d + 10);
        entry = 3;
    } else {
        width = ReadI32(d + 4);
        height = ReadI32(d + 8);
        h.bpp = ReadU16(d + 14);
        h.compression = ReadU32(d + 16);
        used = ReadU32(d + 32);
    }
    // A negative height marks rows stored from the top down. The value is held in 64 bits, so that
    // even the lowest 32-bit number can be negated.
    if (height < 0) {
        h.topDown = true;
        height = -height;
    }
    // The colour rows and the mask rows are stacked in an icon, so a 32 x 32 icon stores a height
    // of 64.
    if (icon) height /= 2;
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide ||
        width * height > kMaxPicturePixels)
        return std::nullopt;
    h.width = static_cast<int>(width);
    h.height = static_cast<int>(height);

    std::size_t offset = hs;
    switch (h.compression) {
        case kRgb:
            if (h.bpp != 1 && h.bpp != 4 && h.bpp != 8 && h.bpp != 16 && h.bpp != 24 && h.bpp != 32)
                return std::nullopt;
            break;
        // Run-length data is taken only at its own pixel depth and only bottom-up.
        case kRle8:
            if (h.bpp != 8 || h.topDown) return std::nullopt;
            break;
        case kRle4:
            if (h.bpp != 4 || h.topDown) return std::nullopt;
            break;
        case kBitFields:
        case kAlphaBitFields: {
            if (h.bpp != 16 && h.bpp != 32) return std::nullopt;
            const std::size_t count = h.compression == kAlphaBitFields ? 4 : 3;
            // Headers of 52 bytes or more hold the masks inside themselves, so offset stays put.
            // After a 40-byte header the masks follow as separate values, and offset moves past
            // them: three masks put the colour table at 52.
            if (hs >= 52) {
                for (std::size_t i = 0; i < 3; ++i) h.masks[i] = ReadU32(d + 40 + 4 * i);
                if (hs >= 56) h.masks[3] = ReadU32(d + 52);
            } else {
                if (size < offset + 4 * count) return std::nullopt;
                for (std::size_t i = 0; i < count; ++i) h.masks[i] = ReadU32(d + offset + 4 * i);
                offset += 4 * count;
            }
            break;
        }
        case kJpeg:
        case kPng:
            break;
        default:
            return std::nullopt;
    }
    std::size_t colours = 0;
    if (h.bpp <= 8) {
        // A count of 0 stands for the full table, and a larger count than the depth can index is
        // cut to it: at 4 bits, both 0 and 300 give 16 colours.
        const std::size_t full = std::size_t{1} << h.bpp;
        colours = (used == 0 || used > full) ? full : used;
    } else if (used <= 256) {
        colours = used;  // a table a true-colour bitmap does not need, skipped
    }
    for (std::size_t i = 0; i < colours; ++i) {
        const std::size_t at = offset + i * entry;
        if (at + entry > size) {
            // A colour table cut short: the missing colours are black.
            if (h.bpp > 8) return std::nullopt;
            h.palette.resize(colours, qRgb(0, 0, 0));
            break;
        }
        // Colours are stored blue, green, red; the fourth byte of a four-byte entry is ignored.
        if (h.bpp <= 8) h.palette.push_back(qRgb(d[at + 2], d[at + 1], d[at]));
    }
    // When the colour table was cut short this lies past the end of the data. Decode then refuses
    // the picture unless the caller passed the pixels separately.
    h.bitsOffset = offset + colours * entry;
    return h;
}

// Pixels may hold an index beyond a short colour table; they come out black.
QRgb PaletteColour(const DibHeader& h, unsigned index) {
    return index < h.palette.size() ? h.palette[index] : qRgb(0, 0, 0);
}

// The image row of a row of the file (counted from the file's first row), or null when the image
// keeps only every step-th row and this is none of them.
QRgb* Row(QImage& img, const DibHeader& h, int fileRow, int step) {
    // Files normally store the bottom row first. With height 4 and step 2, file row 0 is picture
    // row 3 and is skipped, while file row 1 is picture row 2 and lands in image row 1.
    const int y = h.topDown ? fileRow : h.height - 1 - fileRow;
    if (y % step != 0) return nullptr;
    return reinterpret_cast<QRgb*>(img.scanLine(y / step));
}

bool DecodePlain(QImage& img, const DibHeader& h, const std::uint8_t* bits, std::size_t size, bool keepAlpha,
                 int step) {
    // Rows are padded to whole groups of four bytes: 5 pixels of 24 bits take 120 bits, rounded up
    // to 128, so 16 bytes.
    const std::size_t stride =
        ((static_cast<std::size_t>(h.width) * static_cast<std::size_t>(h.bpp) + 31) / 32) * 4;
    // This one test covers the reads of all rows below, so it must come before the loop. A picture
    // with too few bytes is refused whole, not shown in part.
    if (stride * static_cast<std::size_t>(h.height) > size) return false;
    const bool fields = h.compression == kBitFields || h.compression == kAlphaBitFields;
    // Without masks of their own, 16-bit pixels have five bits for each colour and 32-bit pixels
    // have eight.
    const Channel r(fields ? h.masks[0] : (h.bpp == 16 ? 0x7C00u : 0xFF0000u));
    const Channel g(fields ? h.masks[1] : (h.bpp == 16 ? 0x03E0u : 0x00FF00u));
    const Channel b(fields ? h.masks[2] : (h.bpp == 16 ? 0x001Fu : 0x0000FFu));
    // The top byte of a plain 32-bit pixel counts as alpha only when the caller asks for it. An
    // alpha mask given in the header is used in either case.
    const Channel a(fields ? h.masks[3] : (keepAlpha && h.bpp == 32 ? 0xFF000000u : 0u));
    bool anyAlpha = false;
    for (int row = 0; row < h.height; ++row) {
        const std::uint8_t* s = bits + stride * static_cast<std::size_t>(row);
        QRgb* line = Row(img, h, row, step);
        if (!line) continue;
        // Shrinking takes every step-th pixel without averaging. Width 10 with step 3 reads x = 0,
        // 3, 6 and 9, which fill the four columns Decode allocated.
        for (int x = 0; x < h.width; x += step) {
            const auto ux = static_cast<std::size_t>(x);
            QRgb& out = line[x / step];
            switch (h.bpp) {
                case 1:
                    // The leftmost pixel is in the highest bit: x = 10 is bit 5 of byte 1.
                    out = PaletteColour(h, (s[ux / 8] >> (7 - ux % 8)) & 1u);
                    break;
                case 4:
                    out = PaletteColour(h, (ux % 2 == 0) ? (s[ux / 2] >> 4) : (s[ux / 2] & 15u));
                    break;
                case 8:
                    out = PaletteColour(h, s[ux]);
                    break;
                case 24:
                    out = qRgb(s[3 * ux + 2], s[3 * ux + 1], s[3 * ux]);
                    break;
                default: {
                    const std::uint32_t v = h.bpp == 16 ? ReadU16(s + 2 * ux) : ReadU32(s + 4 * ux);
                    const int alpha = a.mask ? a.Of(v) : 255;
                    // Only pixels that are kept are looked at, so with a step above 1 the test
                    // after the loop speaks for the reduced picture.
                    if (a.mask && alpha != 0) anyAlpha = true;
                    out = qRgba(r.Of(v), g.Of(v), b.Of(v), alpha);
                    break;
                }
            }
        }
    }
    // An alpha channel that is zero everywhere is no alpha channel: such a picture is opaque.
    if ((h.bpp == 16 || h.bpp == 32) && a.mask && !anyAlpha) {
        for (int y = 0; y < img.height(); ++y) {
            QRgb* out = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < img.width(); ++x) out[x] |= 0xFF000000u;
        }
    }
    return true;
}

// Follows the stream of byte pairs, with x and row as the writing position in the file's full-size
// picture. Broken or short data ends the decoding early, and what was drawn so far stands.
void DecodeRle(QImage& img, const DibHeader& h, const std::uint8_t* d, std::size_t n, int step) {
    const bool rle8 = h.compression == kRle8;
    // Pixels the stream jumps over or never reaches keep the first palette colour.
    img.fill(PaletteColour(h, 0));
    int x = 0, row = 0;
    auto put = [&](unsigned index) {
        // The position may lie outside the picture after a jump or a long literal run, so the
        // bounds are checked for each pixel. x moves on even when nothing is drawn, which keeps
        // later pixels in their columns.
        if (x < h.width && row < h.height && x % step == 0) {
            if (QRgb* line = Row(img, h, row, step)) line[x / step] = PaletteColour(h, index);
        }
        ++x;
    };
    std::size_t pos = 0;
    while (pos + 1 < n && row < h.height) {
        const unsigned count = d[pos], value = d[pos + 1];
        pos += 2;
        if (count > 0) {
            // A run repeats one value; in the 4-bit form it alternates two, so the pair 05 1F
            // draws 1, 15, 1, 15, 1. A run past the right edge is cut off, not wrapped to the next
            // row.
            for (unsigned i = 0; i < count && x < h.width; ++i)
                put(rle8 ? value : (i % 2 == 0 ? value >> 4 : value & 15u));
        } else if (value == 0) {
            x = 0;
            ++row;
        } else if (value == 1) {
            break;
        } else if (value == 2) {
            if (pos + 1 >= n) break;
            x += d[pos];
            row += d[pos + 1];
            pos += 2;
        } else {
            // Any other value counts literal pixels, padded to an even number of bytes: 5 pixels
            // of 4 bits take 3 bytes, and pos moves on by 4.
            const std::size_t bytes = rle8 ? value : (value + 1) / 2;
            if (pos + bytes > n) break;
            for (unsigned i = 0; i < value; ++i) {
                const unsigned byte = d[pos + (rle8 ? i : i / 2)];
                put(rle8 ? byte : (i % 2 == 0 ? byte >> 4 : byte & 15u));
            }
            pos += bytes + (bytes & 1);
        }
    }
}

// The step by which a picture of width x height is read so that it stays at least fit on both sides.
int StepFor(int width, int height, QSize fit) {
    // An empty fit asks for full size. Otherwise 1000 x 600 with a fit of 200 x 200 gives min(5,
    // 3) = 3, and Decode makes 334 x 200 of it.
    if (fit.width() <= 0 || fit.height() <= 0) return 1;
    return std::max(1, std::min(width / fit.width(), height / fit.height()));
}

QImage Decode(const std::uint8_t* data, std::size_t size, const std::uint8_t* pixels, std::size_t pixelsSize,
              bool keepAlpha, bool icon, const ReadLimits& limits) {
    if (!data) return {};
    const std::optional<DibHeader> h = ReadHeader(data, size, icon);
    if (!h) return {};
    const std::uint8_t* bits = pixels;
    std::size_t bitsSize = pixelsSize;
    // Null pixels mean that they follow the header, masks and colour table in the same data.
    if (!bits) {
        if (h->bitsOffset > size) return {};
        bits = data + h->bitsOffset;
        bitsSize = size - h->bitsOffset;
    }
    const int step = StepFor(h->width, h->height, limits.fit);
    const int outWidth = (h->width + step - 1) / step, outHeight = (h->height + step - 1) / step;
    // The budget is asked before the image is allocated, and for the reduced size. limits.budget
    // must not be null.
    if (!limits.budget->Pixels(std::int64_t{outWidth} * outHeight)) return {};
    if (h->compression == kJpeg || h->compression == kPng) {
        QImage embedded = QImage::fromData(bits, static_cast<int>(std::min<std::size_t>(bitsSize, 1u << 30)));
        return embedded.isNull() ? QImage() : embedded.convertToFormat(QImage::Format_ARGB32);
    }
    QImage img(outWidth, outHeight, QImage::Format_ARGB32);
    if (img.isNull()) return {};
    // Run-length pictures return before the icon mask is looked for, because its place is worked
    // out from uncompressed rows.
    if (h->compression == kRle4 || h->compression == kRle8) {
        DecodeRle(img, *h, bits, bitsSize, step);
        return img;
    }
    if (!DecodePlain(img, *h, bits, bitsSize, keepAlpha, step)) return {};
    if (!icon) return img;

    // The mask of an icon: one bit per pixel after the colour pixels; a set bit is transparent. An
    // icon whose pixels carry alpha needs none.
    bool alpha = false;
    // DecodePlain has already made a picture with zero alpha everywhere opaque, so an icon that
    // leaves its alpha bytes unused passes this test and still gets its mask.
    for (int y = 0; y < img.height() && !alpha; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            if (qAlpha(line[x]) != 255) {
                alpha = true;
                break;
            }
        }
    }
    if (alpha) return img;
    const std::size_t stride =
        ((static_cast<std::size_t>(h->width) * static_cast<std::size_t>(h->bpp) + 31) / 32) * 4;
    const std::size_t maskStride = ((static_cast<std::size_t>(h->width) + 31) / 32) * 4;
    // The mask starts after the colour rows of the full-size picture, whatever the step. For 32 x
    // 32 at 4 bits the colours take 16 * 32 = 512 bytes, and the mask another 4 * 32 = 128.
    const std::size_t maskAt = stride * static_cast<std::size_t>(h->height);
    // With the mask missing or cut short, the icon is shown opaque.
    if (maskAt + maskStride * static_cast<std::size_t>(h->height) > bitsSize) return img;
    for (int row = 0; row < h->height; ++row) {
        const std::uint8_t* m = bits + maskAt + maskStride * static_cast<std::size_t>(row);
        // Mask rows run in the same direction as the colour rows and are thinned by the same step,
        // so Row finds the matching line.
        QRgb* out = Row(img, *h, row, step);
        if (!out) continue;
        for (int x = 0; x < h->width; x += step) {
            const auto ux = static_cast<std::size_t>(x);
            if ((m[ux / 8] >> (7 - ux % 8)) & 1u) out[x / step] = 0;
        }
    }
    return img;
}

bool IsPng(const std::uint8_t* d, std::size_t size) {
    return size >= 8 && std::memcmp(d, "\x89PNG\r\n\x1a\n", 8) == 0;
}

// The size a DIB decodes to, from its header alone; nothing when it cannot be decoded: a header
// that is none, or too few pixel bytes for an uncompressed bitmap.
std::optional<QSize> HeaderSize(const std::uint8_t* data, std::size_t size, const std::uint8_t* pixels,
                                std::size_t pixelsSize, bool icon) {
    if (!data) return std::nullopt;
    const std::optional<DibHeader> h = ReadHeader(data, size, icon);
    if (!h) return std::nullopt;
    std::size_t bitsSize = pixelsSize;
    if (!pixels) {
        if (h->bitsOffset > size) return std::nullopt;
        bitsSize = size - h->bitsOffset;
    }
    // Only uncompressed rows have a length that follows from the header. This test must agree with
    // the one in DecodePlain, or a size would be reported for a picture that then fails to decode.
    const bool plain =
        h->compression == kRgb || h->compression == kBitFields || h->compression == kAlphaBitFields;
    const std::size_t stride =
        ((static_cast<std::size_t>(h->width) * static_cast<std::size_t>(h->bpp) + 31) / 32) * 4;
    if (plain && stride * static_cast<std::size_t>(h->height) > bitsSize) return std::nullopt;
    return QSize(h->width, h->height);
}

}  // namespace

// Pass null pixels when they follow the header in data; a pointer is for pixels stored elsewhere,
// as a bitmap file's offset allows.
QImage ReadDib(const std::uint8_t* data, std::size_t size, const std::uint8_t* pixels, std::size_t pixelsSize,
               bool keepAlpha, const ReadLimits& limits) {
    return Decode(data, size, pixels, pixelsSize, keepAlpha, false, limits);
}

std::optional<QSize> DibSize(const std::uint8_t* data, std::size_t size, const std::uint8_t* pixels,
                             std::size_t pixelsSize) {
    return HeaderSize(data, size, pixels, pixelsSize, false);
}

// Only a first guess from the leading bytes: a match may still be refused when the header is read.
bool LooksLikeBitmap(const QByteArray& bytes) {
    if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') return true;
    return bytes.size() >= 16 && KnownHeaderSize(ReadU32(AsBytes(bytes.constData())));
}

bool LooksLikeIcon(const QByteArray& bytes) {
    if (bytes.size() < 6) return false;
    const std::uint8_t* d = AsBytes(bytes.constData());
    // An icon file starts with a zero word, then type 1 for icons or 2 for cursors, then the
    // number of images, which must not be 0.
    return ReadU16(d) == 0 && (ReadU16(d + 2) == 1 || ReadU16(d + 2) == 2) && ReadU16(d + 4) > 0;
}

namespace {

// The DIB of a bitmap file with its pixels, or the bytes as a bare DIB.
struct BitmapParts {
    // Both pointers refer to the caller's bytes and own nothing. Null pixels tell Decode to look
    // right after the header.
    const std::uint8_t* dib = nullptr;
    std::size_t dibSize = 0;
    const std::uint8_t* pixels = nullptr;
    std::size_t pixelsSize = 0;
};

// wholeSize is for asking the size only: it lets the sizes in the result exceed the bytes at hand.
// ReadBitmapFile leaves it at 0, because the pixels it decodes must all be in bytes.
std::optional<BitmapParts> PartsOf(const QByteArray& bytes, std::size_t wholeSize = 0) {
    const std::uint8_t* d = AsBytes(bytes.constData());
    // The first bytes of a longer file are enough for its headers and colour table, not its pixels.
    const auto size =
        std::max(static_cast<std::size_t>(bytes.size()),
                 static_cast<std::size_t>(bytes.size()) >= kHeadBytes ? wholeSize : std::size_t{0});
    if (size >= 2 && d[0] == 'B' && d[1] == 'M') {
        // The file header takes 14 bytes, and the smallest DIB header 12.
        if (size < 14 + 12) return std::nullopt;
        const std::uint32_t offBits = ReadU32(d + 10);
        // With a 40-byte header, the pixels can start at 14 + 40 = 54 at the earliest.
        const std::uint32_t hs = ReadU32(d + 14);
        // A pixel offset that points into the header or past the file is ignored, as readers do.
        if (offBits >= 14 + static_cast<std::size_t>(hs) && offBits < size)
            return BitmapParts{d + 14, size - 14, d + offBits, size - offBits};
        return BitmapParts{d + 14, size - 14, nullptr, 0};
    }
    if (!LooksLikeBitmap(bytes)) return std::nullopt;
    return BitmapParts{d, size, nullptr, 0};
}

// One image of an icon file, as its directory and header tell it.
struct IconEntry {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    bool png = false;
    QSize pixels;
    // PNG images keep this value, so among images of equal area they rank with the 32-bit ones.
    int depth = 32;
};

// The images of an icon file that say a size, best first: the largest, then the deepest.
std::vector<IconEntry> IconEntries(const QByteArray& bytes) {
    std::vector<IconEntry> entries;
    if (!LooksLikeIcon(bytes)) return entries;
    const std::uint8_t* d = AsBytes(bytes.constData());
    const auto size = static_cast<std::size_t>(bytes.size());
    const std::size_t count = ReadU16(d + 4);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t e = 6 + 16 * i;
        // Directory entries lie one after another, so once one passes the end the rest do too. A
        // bad data offset spoils only its own entry, and the loop goes on.
        if (e + 16 > size) break;
        const std::size_t offset = ReadU32(d + e + 12);
        if (offset >= size) continue;
        IconEntry entry;
        entry.data = d + offset;
        // A stated length that runs past the file is cut to what is there.
        entry.size = std::min<std::size_t>(ReadU32(d + e + 8), size - offset);
        if (IsPng(entry.data, entry.size)) {
            // A PNG image: its size is in its header chunk.
            if (entry.size < 24) continue;
            const auto be32 = [&](std::size_t at) {
                return static_cast<std::int64_t>(
                    (std::uint32_t{entry.data[at]} << 24) | (std::uint32_t{entry.data[at + 1]} << 16) |
                    (std::uint32_t{entry.data[at + 2]} << 8) | entry.data[at + 3]);
            };
            const std::int64_t w = be32(16), h = be32(20);
            if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide || w * h > kMaxPicturePixels) continue;
            entry.png = true;
            entry.pixels = QSize(static_cast<int>(w), static_cast<int>(h));
        } else {
            // The size comes from the image's own header, which also weeds out entries with too
            // few pixel bytes. The directory's size fields are not used.
            const std::optional<QSize> s = HeaderSize(entry.data, entry.size, nullptr, 0, true);
            if (!s) continue;
            entry.pixels = *s;
            if (entry.size >= 16) entry.depth = ReadU16(entry.data + 14);
        }
        entries.push_back(entry);
    }
    // Being stable, the sort keeps the file's order among images equal in both area and depth.
    std::stable_sort(entries.begin(), entries.end(), [](const IconEntry& a, const IconEntry& b) {
        const std::int64_t areaA = std::int64_t{a.pixels.width()} * a.pixels.height();
        const std::int64_t areaB = std::int64_t{b.pixels.width()} * b.pixels.height();
        return areaA != areaB ? areaA > areaB : a.depth > b.depth;
    });
    return entries;
}

}  // namespace

QImage ReadBitmapFile(const QByteArray& bytes, const ReadLimits& limits) {
    const std::optional<BitmapParts> parts = PartsOf(bytes);
    if (!parts) return {};
    // Alpha is not kept, so plain 32-bit pixels of a bitmap file come out opaque whatever their
    // fourth byte holds.
    return ReadDib(parts->dib, parts->dibSize, parts->pixels, parts->pixelsSize, false, limits);
}

std::optional<QSize> BitmapFileSize(const QByteArray& bytes, std::size_t wholeSize) {
    const std::optional<BitmapParts> parts = PartsOf(bytes, wholeSize);
    if (!parts) return std::nullopt;
    return DibSize(parts->dib, parts->dibSize, parts->pixels, parts->pixelsSize);
}

QImage ReadIconFile(const QByteArray& bytes, const ReadLimits& limits) {
    // Only the best image is decoded; the next one only when it cannot be, and within the budget.
    for (const IconEntry& entry : IconEntries(bytes)) {
        if (limits.budget->Spent()) break;
        QImage image;
        if (entry.png) {
            // Qt decodes the PNG whole before it is scaled down, so the budget is asked for the
            // full size here. A refusal ends the search; smaller images are not tried.
            if (!limits.budget->Pixels(std::int64_t{entry.pixels.width()} * entry.pixels.height())) break;
            image = QImage::fromData(entry.data, static_cast<int>(entry.size));
            if (!image.isNull()) image = image.convertToFormat(QImage::Format_ARGB32);
            const int step = StepFor(image.width(), image.height(), limits.fit);
            // The division rounds down, yet the result still covers fit: a side of 256 with a fit
            // of 80 has step 3 and becomes 85.
            if (!image.isNull() && step > 1)
                image = image.scaled(image.width() / step, image.height() / step, Qt::IgnoreAspectRatio,
                                     Qt::SmoothTransformation);
        } else {
            image = Decode(entry.data, entry.size, nullptr, 0, true, true, limits);
        }
        if (!image.isNull()) return image;
    }
    return {};
}

std::optional<QSize> IconFileSize(const QByteArray& bytes) {
    const std::vector<IconEntry> entries = IconEntries(bytes);
    if (entries.empty()) return std::nullopt;
    // This is the full size of the best-ranked image. ReadIconFile may return a smaller one, when
    // fit reduces it or when that image fails to decode and the next is used.
    return entries.front().pixels;
}

}  // namespace kamiba
