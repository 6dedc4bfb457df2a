#pragma once

#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "common/bytes.h"

// The records of Windows metafiles as the player reads them: their names and families, the headers in
// front of them, the framing of each record, and the bounds on the work one file may cost.
namespace kamiba::wmf {

// --- what one picture may cost, whatever its file says

// Records played (or scanned) of one file.
inline constexpr std::size_t kMaxRecords = 1'000'000;
// Objects the object table holds (a record names one by a 16-bit index).
inline constexpr std::size_t kMaxObjects = 0xFFFF;
// States kept by SaveDC.
inline constexpr std::size_t kMaxSavedStates = 1024;
// Device coordinates are kept within this.
inline constexpr double kFar = 1e5;
// A pattern brush keeps at most one tile of this many pixels a side, and the brushes of the object
// table together at most kMaxPatternPixels; a brush beyond that fills with its colour.
inline constexpr int kMaxPatternSide = 1024;
inline constexpr std::int64_t kMaxPatternPixels = std::int64_t{1} << 22;
// A pattern brush's bitmap claiming more pixels than this is not decoded.
inline constexpr std::int64_t kMaxPatternDecodePixels = std::int64_t{1} << 22;
// How many faces one picture may name. Each new one costs the font system a search (fontconfig's
// choice, Qt's families); the faces past these are drawn in the families that stand in for them.
inline constexpr qsizetype kMaxFaces = 32;
// How many faces the process remembers fontconfig's choice for.
inline constexpr qsizetype kMaxRememberedFaces = 512;
// A picture that gives no size has its text measured in its fonts for this many text records, and
// estimated from the font's size after them.
inline constexpr int kMaxMeasuredTexts = 20'000;

// --- the records

// What a record does to the player: the family of records one part of the player reads.
enum class Family {
    End,     // the last record
    State,   // the device context: saved states, mapping, colours, modes, the current position
    Object,  // pens, brushes, fonts, regions and palettes made, chosen and deleted
    Clip,    // the clipping region
    Shape,   // lines, outlines and fills
    Text,    // text output
    Raster,  // raster operations on the pixels, with or without a bitmap
    Unknown  // records without an effect on the picture, and unknown ones
};

// Record functions, by family.
enum Function : std::uint16_t {
    kEof = 0x0000,

    kSaveDc = 0x001E,
    kRestoreDc = 0x0127,
    kSetBkMode = 0x0102,
    kSetMapMode = 0x0103,
    kSetPolyFillMode = 0x0106,
    kSetTextAlign = 0x012E,
    kSetBkColor = 0x0201,
    kSetTextColor = 0x0209,
    kSetWindowOrg = 0x020B,
    kSetWindowExt = 0x020C,
    kSetViewportOrg = 0x020D,
    kSetViewportExt = 0x020E,
    kOffsetWindowOrg = 0x020F,
    kOffsetViewportOrg = 0x0211,
    kScaleWindowExt = 0x0410,
    kScaleViewportExt = 0x0412,
    kMoveTo = 0x0214,

    kCreatePenIndirect = 0x02FA,
    kCreateBrushIndirect = 0x02FC,
    kDibCreatePatternBrush = 0x0142,
    kCreatePatternBrush = 0x01F9,
    kCreateFontIndirect = 0x02FB,
    kCreateRegion = 0x06FF,
    kCreatePalette = 0x00F7,
    kSelectObject = 0x012D,
    kDeleteObject = 0x01F0,

    kSelectClipRegion = 0x012C,
    kOffsetClipRgn = 0x0220,
    kIntersectClipRect = 0x0416,
    kExcludeClipRect = 0x0415,

    kLineTo = 0x0213,
    kRectangle = 0x041B,
    kEllipse = 0x0418,
    kRoundRect = 0x061C,
    kArc = 0x0817,
    kPie = 0x081A,
    kChord = 0x0830,
    kPolygon = 0x0324,
    kPolyline = 0x0325,
    kPolyPolygon = 0x0538,
    kSetPixel = 0x041F,
    kFillRegion = 0x0228,
    kPaintRegion = 0x012B,

    kTextOut = 0x0521,
    kExtTextOut = 0x0A32,

    kPatBlt = 0x061D,
    kBitBlt = 0x0922,
    kDibBitBlt = 0x0940,
    kStretchBlt = 0x0B23,
    kDibStretchBlt = 0x0B41,
    kStretchDib = 0x0F43,
    kSetDibToDev = 0x0D33,
};

// The family of a record function (a name without a family here fails the build).
constexpr Family FamilyOf(std::uint16_t function) {
    switch (static_cast<Function>(function)) {
        case kEof:
            return Family::End;
        case kSaveDc:
        case kRestoreDc:
        case kSetBkMode:
        case kSetMapMode:
        case kSetPolyFillMode:
        case kSetTextAlign:
        case kSetBkColor:
        case kSetTextColor:
        case kSetWindowOrg:
        case kSetWindowExt:
        case kSetViewportOrg:
        case kSetViewportExt:
        case kOffsetWindowOrg:
        case kOffsetViewportOrg:
        case kScaleWindowExt:
        case kScaleViewportExt:
        case kMoveTo:
            return Family::State;
        case kCreatePenIndirect:
        case kCreateBrushIndirect:
        case kDibCreatePatternBrush:
        case kCreatePatternBrush:
        case kCreateFontIndirect:
        case kCreateRegion:
        case kCreatePalette:
        case kSelectObject:
        case kDeleteObject:
            return Family::Object;
        case kSelectClipRegion:
        case kOffsetClipRgn:
        case kIntersectClipRect:
        case kExcludeClipRect:
            return Family::Clip;
        case kLineTo:
        case kRectangle:
        case kEllipse:
        case kRoundRect:
        case kArc:
        case kPie:
        case kChord:
        case kPolygon:
        case kPolyline:
        case kPolyPolygon:
        case kSetPixel:
        case kFillRegion:
        case kPaintRegion:
            return Family::Shape;
        case kTextOut:
        case kExtTextOut:
            return Family::Text;
        case kPatBlt:
        case kBitBlt:
        case kDibBitBlt:
        case kStretchBlt:
        case kDibStretchBlt:
        case kStretchDib:
        case kSetDibToDev:
            return Family::Raster;
    }
    return Family::Unknown;
}

// Mapping modes.
enum MapMode : int {
    kMmText = 1,
    kMmLoMetric = 2,
    kMmHiMetric = 3,
    kMmLoEnglish = 4,
    kMmHiEnglish = 5,
    kMmTwips = 6,
    kMmIsotropic = 7,
    kMmAnisotropic = 8
};

// Logical units per inch of the fixed mapping modes; 0 for the others.
constexpr double UnitsPerInch(int mode) {
    switch (mode) {
        case kMmLoMetric:
            return 254;
        case kMmHiMetric:
            return 2540;
        case kMmLoEnglish:
            return 100;
        case kMmHiEnglish:
            return 1000;
        case kMmTwips:
            return 1440;
        default:
            return 0;
    }
}

// The raster operation that copies the source.
inline constexpr std::uint32_t kSourceCopy = 0x00CC0020;

// --- the framing

// The first four bytes of a placeable metafile; its header is kPlaceableBytes long.
inline constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7;
inline constexpr std::size_t kPlaceableBytes = 22;
// The metafile header: its type (1 in memory, 2 on disk), its length in words, and where it says how
// many objects the records make.
inline constexpr std::size_t kHeaderBytes = 18;
inline constexpr std::uint16_t kHeaderWords = 9;
inline constexpr std::size_t kObjectCountAt = 10;
// A record: its length in words (4 bytes), its function (2 bytes), then its parameters.
inline constexpr std::size_t kRecordHeadBytes = 6;

// One record: its function and its parameter words; reads past the end give 0.
struct Record {
    std::uint16_t function = 0;
    const std::uint8_t* p = nullptr;
    std::size_t bytes = 0;

    std::size_t Words() const { return bytes / 2; }
    std::uint16_t W(std::size_t i) const { return LittleEndianBytes{p, bytes}.U16(2 * i); }
    int S(std::size_t i) const { return static_cast<std::int16_t>(W(i)); }
    std::uint32_t D(std::size_t i) const {
        return static_cast<std::uint32_t>(W(i)) | (static_cast<std::uint32_t>(W(i + 1)) << 16);
    }
    // The bytes from parameter byte offset on.
    const std::uint8_t* From(std::size_t offset) const { return offset <= bytes ? p + offset : nullptr; }
    std::size_t SizeFrom(std::size_t offset) const { return offset <= bytes ? bytes - offset : 0; }
};

struct Headers {
    bool placeable = false;
    int bbox[4] = {0, 0, 0, 0};  // left, top, right, bottom
    int inch = 1440;
    std::size_t records = 0;  // offset of the first record
    std::size_t objects = 0;
};

// The headers of a metafile; nothing when the bytes are none.
std::optional<Headers> ReadHeaders(const QByteArray& bytes);

// Calls f(record) for each record until the end record, the end of the bytes, a malformed length or
// kMaxRecords; f returns false to stop.
template <typename F>
void ForEachRecord(const QByteArray& bytes, std::size_t start, F&& f) {
    const std::uint8_t* d = AsBytes(bytes.constData());
    const auto n = static_cast<std::size_t>(bytes.size());
    std::size_t pos = start;
    for (std::size_t count = 0; count < kMaxRecords && pos + kRecordHeadBytes <= n; ++count) {
        const std::uint64_t words = ReadU32(d + pos);
        if (words < 3 || words * 2 > n - pos) return;
        Record r;
        r.function = ReadU16(d + pos + 4);
        if (r.function == kEof) return;
        r.p = d + pos + kRecordHeadBytes;
        r.bytes = static_cast<std::size_t>(words * 2 - kRecordHeadBytes);
        if (!f(r)) return;
        pos += static_cast<std::size_t>(words * 2);
    }
}

// RestoreDC: a negative n counts back from the state saved last, a positive one names a state from
// the first; the states after it are dropped.
template <typename State>
void RestoreState(std::vector<State>& saved, State& state, int n) {
    if (n < 0 && static_cast<std::size_t>(-n) <= saved.size()) {
        const std::size_t keep = saved.size() - static_cast<std::size_t>(-n);
        state = saved[keep];
        saved.resize(keep);
    } else if (n > 0 && static_cast<std::size_t>(n) <= saved.size()) {
        state = saved[static_cast<std::size_t>(n) - 1];
        saved.resize(static_cast<std::size_t>(n) - 1);
    }
}

// --- the parameters of the raster records, which the player and the frame of a picture without a
// size both read

// A raster operation: on the destination rectangle with the brush alone, or with a bitmap.
struct BlitRecord {
    std::uint32_t rop = 0;
    int x = 0, y = 0, width = 0, height = 0;              // the destination, logical units
    bool bitmap = false;                                  // false: the operation needs no bitmap
    std::size_t bitmapAt = 0;                             // the bitmap's parameter byte offset
    bool dib = true;                                      // a device-independent bitmap, else the old kind
    int srcX = 0, srcY = 0, srcWidth = 0, srcHeight = 0;  // the part of the bitmap, its pixels
};

// The parameters of a raster record; nothing for a record of another family.
std::optional<BlitRecord> ReadBlitRecord(const Record& r);

}  // namespace kamiba::wmf
