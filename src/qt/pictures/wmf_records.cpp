/*
 * Turns raw metafile bytes into plain structs: the headers that open a file, and the parameters of
 * raster operations. The headers come first, because the offset they yield is where ForEachRecord
 * starts framing records. Each framed raster record can then be read on its own, its layout chosen
 * by function and, for some, by length. No state is kept between calls, and no pixels are decoded.
 */
#include "qt/pictures/wmf_records.h"

namespace kamiba::wmf {

std::optional<Headers> ReadHeaders(const QByteArray& bytes) {
    const std::uint8_t* d = AsBytes(bytes.constData());
    const auto n = static_cast<std::size_t>(bytes.size());
    Headers h;
    std::size_t pos = 0;
    if (n >= kPlaceableBytes && ReadU32(d) == kPlaceableKey) {
        h.placeable = true;
        for (std::size_t i = 0; i < 4; ++i) h.bbox[i] = ReadI16(d + 6 + 2 * i);
        h.inch = ReadU16(d + 14);
        if (h.inch == 0) h.inch = 1440;
        pos = kPlaceableBytes;
    }
    // Behind a placeable header the file needs at least 22 + 18 = 40 bytes.
    if (n < pos + kHeaderBytes) return std::nullopt;
    const std::uint16_t type = ReadU16(d + pos);
    const std::uint16_t headerWords = ReadU16(d + pos + 2);
    if ((type != 1 && type != 2) || headerWords != kHeaderWords) return std::nullopt;
    h.objects = ReadU16(d + pos + kObjectCountAt);
    h.records = pos + kHeaderBytes;
    return h;
}

std::optional<BlitRecord> ReadBlitRecord(const Record& r) {
    BlitRecord b;
    b.rop = r.D(0);
    // The destination at words (x, y, width, height), read from the end of the rectangle's words.
    auto destination = [&](std::size_t x) {
        // The words run backwards: destination(9) takes x from word 9, y from 8, width from 7 and
        // height from 6.
        b.x = r.S(x);
        b.y = r.S(x - 1);
        b.width = r.S(x - 2);
        b.height = r.S(x - 3);
    };
    auto source = [&](std::size_t at, int x, int y, int width, int height) {
        b.bitmap = true;
        b.bitmapAt = at;
        b.srcX = x;
        b.srcY = y;
        b.srcWidth = width;
        b.srcHeight = height;
    };
    switch (r.function) {
        case kPatBlt:
            destination(5);
            return b;
        case kStretchDib:
            destination(10);
            source(22, r.S(6), r.S(5), r.S(4), r.S(3));
            return b;
        case kDibStretchBlt:
        case kStretchBlt:
            // Without a bitmap, the record is the operation on the destination with the brush.
            if (r.Words() == 11) {
                // An extra word precedes the rectangle in this form, so it ends one word later.
                destination(10);
                return b;
            }
            destination(9);
            source(20, r.S(5), r.S(4), r.S(3), r.S(2));
            b.dib = r.function == kDibStretchBlt;
            return b;
        case kDibBitBlt:
        case kBitBlt:
            if (r.Words() == 9) {
                destination(8);
                return b;
            }
            destination(7);
            // These records carry no source size: the copy is unscaled, so destination must have
            // filled width and height first.
            source(16, r.S(3), r.S(2), b.width, b.height);
            b.dib = r.function == kDibBitBlt;
            return b;
        case kSetDibToDev:
            destination(8);
            // This record has no operation of its own, so the value read from its first words is
            // replaced.
            b.rop = kSourceCopy;
            source(18, r.S(4), r.S(3), b.width, b.height);
            return b;
        default:
            return std::nullopt;
    }
}

}  // namespace kamiba::wmf
