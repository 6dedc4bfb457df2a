/*
 * Draws Windows metafiles into a QImage by replaying their records with QPainter, and works out
 * their natural size in twips. ReadHeaders checks the headers, FrameOf then finds the logical
 * rectangle that fills the picture, and ForEachRecord hands the records one after another to a
 * Player. When the file names no size, DrawnFrame walks the same records beforehand and measures
 * what they would draw, so its object slots and coordinate state must follow the Player's rules.
 * The Player carries pens, fonts, mapping and clip between records and charges its work to a
 * PictureBudget; playback ends when that is spent.
 */
#include "qt/wmf_player.h"

#include <iconv.h>

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QMutex>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "common/cp932.h"
#include "qt/bitmap_reader.h"

#ifdef KAMIBA_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace kamiba {

namespace {

constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7;
// Bounds every walk over the records, including the measuring passes of FrameOf and DrawnFrame,
// which have no PictureBudget to stop them.
constexpr std::size_t kMaxRecords = 1'000'000;
// A SaveDC beyond this depth is ignored. DrawnFrame and Player::Play use the same limit, so both
// resolve a later RestoreDC to the same saved state.
constexpr std::size_t kMaxSavedStates = 1024;
constexpr double kFar = 1e5;  // device coordinates are kept within this, whatever the file says
// A pattern brush keeps at most one tile of this many pixels a side, and the brushes of the object
// table together at most kMaxPatternPixels; a brush beyond that fills with its colour.
constexpr int kMaxPatternSide = 1024;
// 1 << 22 is 4,194,304 pixels, room for four tiles of the largest size, 1024 by 1024.
constexpr std::int64_t kMaxPatternPixels = std::int64_t{1} << 22;
// A pattern brush's bitmap claiming more pixels than this is not decoded.
constexpr std::int64_t kMaxPatternDecodePixels = std::int64_t{1} << 22;

// Record functions.
enum : std::uint16_t {
    kEof = 0x0000,
    kSaveDc = 0x001E,
    kCreatePalette = 0x00F7,
    kSetBkMode = 0x0102,
    kSetMapMode = 0x0103,
    kSetPolyFillMode = 0x0106,
    kRestoreDc = 0x0127,
    kSelectClipRegion = 0x012C,
    kSelectObject = 0x012D,
    kSetTextAlign = 0x012E,
    kDibCreatePatternBrush = 0x0142,
    kDeleteObject = 0x01F0,
    kCreatePatternBrush = 0x01F9,
    kSetBkColor = 0x0201,
    kSetTextColor = 0x0209,
    kSetWindowOrg = 0x020B,
    kSetWindowExt = 0x020C,
    kSetViewportOrg = 0x020D,
    kSetViewportExt = 0x020E,
    kOffsetWindowOrg = 0x020F,
    kOffsetViewportOrg = 0x0211,
    kLineTo = 0x0213,
    kMoveTo = 0x0214,
    kOffsetClipRgn = 0x0220,
    kFillRegion = 0x0228,
    kPaintRegion = 0x012B,
    kCreatePenIndirect = 0x02FA,
    kCreateFontIndirect = 0x02FB,
    kCreateBrushIndirect = 0x02FC,
    kPolygon = 0x0324,
    kPolyline = 0x0325,
    kScaleWindowExt = 0x0410,
    kScaleViewportExt = 0x0412,
    kExcludeClipRect = 0x0415,
    kIntersectClipRect = 0x0416,
    kEllipse = 0x0418,
    kRectangle = 0x041B,
    kSetPixel = 0x041F,
    kTextOut = 0x0521,
    kPolyPolygon = 0x0538,
    kRoundRect = 0x061C,
    kPatBlt = 0x061D,
    kCreateRegion = 0x06FF,
    kArc = 0x0817,
    kPie = 0x081A,
    kChord = 0x0830,
    kBitBlt = 0x0922,
    kDibBitBlt = 0x0940,
    kExtTextOut = 0x0A32,
    kStretchBlt = 0x0B23,
    kDibStretchBlt = 0x0B41,
    kSetDibToDev = 0x0D33,
    kStretchDib = 0x0F43,
};

// Mapping modes.
enum : int {
    kMmText = 1,
    kMmLoMetric = 2,
    kMmHiMetric = 3,
    kMmLoEnglish = 4,
    kMmHiEnglish = 5,
    kMmTwips = 6,
    kMmIsotropic = 7,
    kMmAnisotropic = 8
};

// Puts the little-endian value together byte by byte, so p needs no alignment. The caller has to
// make sure that two bytes are there.
std::uint16_t U16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t U32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(U16(p)) | (static_cast<std::uint32_t>(U16(p + 2)) << 16);
}

const std::uint8_t* Bytes(const QByteArray& b) {
    return reinterpret_cast<const std::uint8_t*>(b.constData());
}

// Logical units per inch of the fixed mapping modes; 0 for the others.
double UnitsPerInch(int mode) {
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
        // The text, isotropic and anisotropic modes have no fixed unit. Callers test for 0 before
        // they divide by the result, and the same test tells them whether the y axis points up.
        default:
            return 0;
    }
}

// One record: its function and its parameter words; reads past the end give 0.
struct Record {
    std::uint16_t function = 0;
    const std::uint8_t* p = nullptr;
    std::size_t bytes = 0;

    // Whole words only: an odd last byte is not counted. The pointer p leads into the caller's
    // byte array, which has to outlive the record.
    std::size_t Words() const { return bytes / 2; }
    // The check covers both bytes of the word. With 7 parameter bytes W(2) needs 6 and is read,
    // while W(3) would need 8 and gives 0.
    std::uint16_t W(std::size_t i) const { return 2 * i + 2 <= bytes ? U16(p + 2 * i) : 0; }
    // Coordinates and sizes are signed 16-bit numbers, so 0xFFFF reads as -1. Counts, flags and
    // object indexes go through W instead.
    int S(std::size_t i) const { return static_cast<std::int16_t>(W(i)); }
    // The low word comes first; colours and raster operations are read this way.
    std::uint32_t D(std::size_t i) const {
        return static_cast<std::uint32_t>(W(i)) | (static_cast<std::uint32_t>(W(i + 1)) << 16);
    }
    // The bytes from parameter byte offset on.
    const std::uint8_t* From(std::size_t offset) const { return offset <= bytes ? p + offset : nullptr; }
    // Pairs with From: an offset equal to the length gives a valid pointer with 0 bytes behind it,
    // and a larger one gives null with 0.
    std::size_t SizeFrom(std::size_t offset) const { return offset <= bytes ? bytes - offset : 0; }
};

struct Headers {
    bool placeable = false;
    int bbox[4] = {0, 0, 0, 0};  // left, top, right, bottom
    int inch = 1440;
    std::size_t records = 0;  // offset of the first record
    std::size_t objects = 0;
};

// Accepts the plain 18-byte header, with or without the 22-byte placeable header before it.
// Nothing is read before the length has been checked for it, and a result of nullopt means the
// bytes are not taken for a metafile at all.
std::optional<Headers> ReadHeaders(const QByteArray& bytes) {
    const std::uint8_t* d = Bytes(bytes);
    const auto n = static_cast<std::size_t>(bytes.size());
    Headers h;
    std::size_t pos = 0;
    if (n >= 22 && U32(d) == kPlaceableKey) {
        h.placeable = true;
        for (std::size_t i = 0; i < 4; ++i) h.bbox[i] = static_cast<std::int16_t>(U16(d + 6 + 2 * i));
        h.inch = U16(d + 14);
        // The units per inch become a divisor when sizes are worked out, so a 0 is replaced by
        // twips.
        if (h.inch == 0) h.inch = 1440;
        pos = 22;
    }
    if (n < pos + 18) return std::nullopt;
    const std::uint16_t type = U16(d + pos);
    const std::uint16_t headerWords = U16(d + pos + 2);
    // The header has to state its own length as 9 words, which is the 18 bytes skipped below.
    // Together with the type this is the whole test for a file without the placeable key.
    if ((type != 1 && type != 2) || headerWords != 9) return std::nullopt;
    h.objects = U16(d + pos + 10);
    h.records = pos + 18;
    return h;
}

// Calls f(record) for each record until the end record, the end of the bytes or a malformed length;
// f returns false to stop.
template <typename F>
void ForEachRecord(const QByteArray& bytes, std::size_t start, F&& f) {
    const std::uint8_t* d = Bytes(bytes);
    const auto n = static_cast<std::size_t>(bytes.size());
    std::size_t pos = start;
    // At least the 6 bytes of a record's head, its length and function, have to remain before they
    // are read.
    for (std::size_t count = 0; count < kMaxRecords && pos + 6 <= n; ++count) {
        const std::uint64_t words = U32(d + pos);
        // The length counts 16-bit words and includes the 3 words of the head. A smaller value
        // would leave the position standing still or moving into the head, and a larger one than
        // the rest of the file would let reads leave the buffer. The 64-bit type keeps words * 2
        // from overflowing.
        if (words < 3 || words * 2 > n - pos) return;
        Record r;
        r.function = U16(d + pos + 4);
        if (r.function == kEof) return;
        r.p = d + pos + 6;
        // A record of 5 words has 10 bytes, of which 4 are parameters.
        r.bytes = static_cast<std::size_t>(words * 2 - 6);
        if (!f(r)) return;
        pos += static_cast<std::size_t>(words * 2);
    }
}

// The frame: the logical rectangle that fills the picture, and its units per inch.
struct Frame {
    double left = 0, top = 0, width = 0, height = 0;
    double unitsPerInch = 1440;
    bool drawn = false;  // the box around what the records draw: window and viewport start at 0
};

// Declared ahead because FrameOf falls back on it, while its body needs the font and text helpers
// that come further down.
std::optional<Frame> DrawnFrame(const QByteArray& bytes, const Headers& h);

std::optional<Frame> FrameOf(const QByteArray& bytes, const Headers& h) {
    Frame f;
    if (h.placeable) {
        f.left = h.bbox[0];
        f.top = h.bbox[1];
        f.width = h.bbox[2] - h.bbox[0];
        f.height = h.bbox[3] - h.bbox[1];
        f.unitsPerInch = h.inch;
        // A box without area cannot be mapped onto an image, so the search goes on to the window
        // extent. The header's units per inch stay in f and hold unless a fixed mapping mode
        // replaces them.
        if (f.width != 0 && f.height != 0) return f;
    }
    // A plain metafile: the first window extent, its origin as set before it.
    int mode = kMmText;
    bool found = false;
    // The walk stops at the first window extent, so mode and origin are those in force at that
    // moment. Later changes of the window move or scale the drawing inside this frame but do not
    // change the frame.
    ForEachRecord(bytes, h.records, [&](const Record& r) {
        if (r.function == kSetMapMode) mode = r.W(0);
        if (r.function == kSetWindowOrg) {
            f.top = r.S(0);
            f.left = r.S(1);
        }
        if (r.function == kSetWindowExt) {
            f.height = r.S(0);
            f.width = r.S(1);
            found = true;
            return false;
        }
        return true;
    });
    if (!found) return DrawnFrame(bytes, h);
    if (f.width == 0 || f.height == 0) return std::nullopt;
    // In a fixed mode the extent has a real size: 2540 units in the high metric mode, at 2540 to
    // the inch, make a picture one inch wide. In the other modes the units already in f are kept.
    if (const double upi = UnitsPerInch(mode); upi > 0) f.unitsPerInch = upi;
    return f;
}

// Text of the bytes in a character set of a font.
const char* CodePageOf(int charset) {
    switch (charset) {
        case 0:
            return "CP1252";
        case 2:
            return "ISO-8859-1";
        case 129:
            return "CP949";
        case 130:
            return "JOHAB";
        case 134:
            return "CP936";
        case 136:
            return "CP950";
        case 161:
            return "CP1253";
        case 162:
            return "CP1254";
        case 163:
            return "CP1258";
        case 177:
            return "CP1255";
        case 178:
            return "CP1256";
        case 186:
            return "CP1257";
        case 204:
            return "CP1251";
        case 222:
            return "CP874";
        case 238:
            return "CP1250";
        case 255:
            return "CP437";
        default:
            return nullptr;  // Shift-JIS, and the default set of a Japanese system: CP932
    }
}

// The character set the player gives a font whose text is in the symbol encoding; no file's byte.
constexpr int kSymbolText = 0x100;

// The symbol encoding from 0x20 on: Greek letters for the Latin ones, mathematical signs, and the
// pieces that big braces, brackets, parentheses and integrals are built of. Codes it leaves
// undefined are spaces.
constexpr char16_t kSymbolCodes[224] = {
    u' ',      u'!',      u'\u2200', u'#',      u'\u2203', u'%',      u'&',      u'\u220B',  // 0x20
    u'(',      u')',      u'\u2217', u'+',      u',',      u'\u2212', u'.',      u'/',
    u'0',      u'1',      u'2',      u'3',      u'4',      u'5',      u'6',      u'7',  // 0x30
    u'8',      u'9',      u':',      u';',      u'<',      u'=',      u'>',      u'?',
    u'\u2245', u'\u0391', u'\u0392', u'\u03A7', u'\u0394', u'\u0395', u'\u03A6', u'\u0393',  // 0x40
    u'\u0397', u'\u0399', u'\u03D1', u'\u039A', u'\u039B', u'\u039C', u'\u039D', u'\u039F',
    u'\u03A0', u'\u0398', u'\u03A1', u'\u03A3', u'\u03A4', u'\u03A5', u'\u03C2', u'\u03A9',  // 0x50
    u'\u039E', u'\u03A8', u'\u0396', u'[',      u'\u2234', u']',      u'\u22A5', u'_',
    u'\u203E', u'\u03B1', u'\u03B2', u'\u03C7', u'\u03B4', u'\u03B5', u'\u03C6', u'\u03B3',  // 0x60
    u'\u03B7', u'\u03B9', u'\u03D5', u'\u03BA', u'\u03BB', u'\u03BC', u'\u03BD', u'\u03BF',
    u'\u03C0', u'\u03B8', u'\u03C1', u'\u03C3', u'\u03C4', u'\u03C5', u'\u03D6', u'\u03C9',  // 0x70
    u'\u03BE', u'\u03C8', u'\u03B6', u'{',      u'|',      u'}',      u'\u223C', u' ',
    u' ',      u' ',      u' ',      u' ',      u' ',      u' ',      u' ',      u' ',  // 0x80
    u' ',      u' ',      u' ',      u' ',      u' ',      u' ',      u' ',      u' ',
    u' ',      u' ',      u' ',      u' ',      u' ',      u' ',      u' ',      u' ',  // 0x90
    u' ',      u' ',      u' ',      u' ',      u' ',      u' ',      u' ',      u' ',
    u'\u20AC', u'\u03D2', u'\u2032', u'\u2264', u'\u2044', u'\u221E', u'\u0192', u'\u2663',  // 0xA0
    u'\u2666', u'\u2665', u'\u2660', u'\u2194', u'\u2190', u'\u2191', u'\u2192', u'\u2193',
    u'\u00B0', u'\u00B1', u'\u2033', u'\u2265', u'\u00D7', u'\u221D', u'\u2202', u'\u2022',  // 0xB0
    u'\u00F7', u'\u2260', u'\u2261', u'\u2248', u'\u2026', u'\u23D0', u'\u23AF', u'\u21B5',
    u'\u2135', u'\u2111', u'\u211C', u'\u2118', u'\u2297', u'\u2295', u'\u2205', u'\u2229',  // 0xC0
    u'\u222A', u'\u2283', u'\u2287', u'\u2284', u'\u2282', u'\u2286', u'\u2208', u'\u2209',
    u'\u2220', u'\u2207', u'\u00AE', u'\u00A9', u'\u2122', u'\u220F', u'\u221A', u'\u22C5',  // 0xD0
    u'\u00AC', u'\u2227', u'\u2228', u'\u21D4', u'\u21D0', u'\u21D1', u'\u21D2', u'\u21D3',
    u'\u25CA', u'\u27E8', u'\u00AE', u'\u00A9', u'\u2122', u'\u2211', u'\u239B', u'\u239C',  // 0xE0
    u'\u239D', u'\u23A1', u'\u23A2', u'\u23A3', u'\u23A7', u'\u23A8', u'\u23A9', u'\u23AA',
    u' ',      u'\u27E9', u'\u222B', u'\u2320', u'\u23AE', u'\u2321', u'\u239E', u'\u239F',  // 0xF0
    u'\u23A0', u'\u23A4', u'\u23A5', u'\u23A6', u'\u23AB', u'\u23AC', u'\u23AD', u' ',
};

// Bytes below 0x20 pass through as control characters, and the rest index the table from its first
// entry at 0x20: byte 0x61 takes entry 0x41, the small alpha. The table has 224 entries, so byte
// 0xFF is the last one that fits.
QString DecodeSymbols(const QByteArray& bytes) {
    QString out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        const auto b = static_cast<std::uint8_t>(c);
        out += QChar(b < 0x20 ? char16_t{b} : kSymbolCodes[b - 0x20]);
    }
    return out;
}

// Whether a font's text is in the symbol encoding: the Symbol face, and the symbol character set
// under any face but the picture fonts, whose codes stand for pictures of their own.
bool SymbolEncoded(const QString& face, int charset) {
    // The Symbol face counts whatever character set the record names, while set 2 counts unless
    // the face is one of the picture fonts. Those picture fonts keep charset 2 and are decoded as
    // ISO-8859-1, which leaves their codes unchanged.
    if (face.compare(QLatin1String("Symbol"), Qt::CaseInsensitive) == 0) return true;
    if (charset != 2) return false;
    for (const char* own : {"Wingdings", "Webdings", "Marlett", "Zapf Dingbats", "ZapfDingbats", "MT Extra"})
        if (face.startsWith(QLatin1String(own), Qt::CaseInsensitive)) return false;
    return true;
}

// Never fails: when iconv does not know the code page the bytes are taken as Latin-1, and bytes
// that cannot be converted become replacement characters.
QString DecodeText(const QByteArray& bytes, int charset) {
    if (charset == kSymbolText) return DecodeSymbols(bytes);
    const char* codePage = CodePageOf(charset);
    if (!codePage)
        return QString::fromStdString(
            DecodeCp932(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))));
    iconv_t cd = iconv_open("UTF-8", codePage);
    if (cd == reinterpret_cast<iconv_t>(-1)) return QString::fromLatin1(bytes);
    // Four bytes of UTF-8 are allowed for every input byte, plus a few to spare, so an empty text
    // still has a buffer and replacement characters of 3 bytes fit.
    std::string out(static_cast<std::size_t>(bytes.size()) * 4 + 4, '\0');
    char* in = const_cast<char*>(bytes.constData());
    std::size_t inLeft = static_cast<std::size_t>(bytes.size());
    char* o = out.data();
    std::size_t outLeft = out.size();
    // iconv moves in, inLeft, o and outLeft forward as it converts. After an error they stand at
    // the byte it stopped on, so the loop can step over that one byte and let iconv continue with
    // the rest.
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &o, &outLeft) != static_cast<std::size_t>(-1)) break;
        // Without room for the 3 bytes of a replacement character the text ends here, and what was
        // converted so far is kept.
        if (errno == E2BIG || outLeft < 3) break;
        // A byte the code page does not know stands as a replacement character.
        ++in;
        --inLeft;
        std::memcpy(o, "\xEF\xBF\xBD", 3);
        o += 3;
        outLeft -= 3;
    }
    iconv_close(cd);
    out.resize(out.size() - outLeft);
    return QString::fromStdString(out);
}

// Whether b begins a two-byte character in the character set.
bool IsLeadByte(std::uint8_t b, int charset) {
    // Symbol text has one byte to a character, and the value 0x100 would otherwise fall into the
    // CP932 case below, since CodePageOf does not know it.
    if (charset == kSymbolText) return false;
    if (!CodePageOf(charset)) return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    if (charset == 129 || charset == 134 || charset == 136 || charset == 130) return b >= 0x81 && b <= 0xFE;
    return false;
}

// The red byte is the lowest: 0x000000FF is pure red and 0x00FF0000 pure blue. The top byte is
// ignored.
QColor ColourOf(std::uint32_t ref) {
    return QColor(static_cast<int>(ref & 0xFF), static_cast<int>((ref >> 8) & 0xFF),
                  static_cast<int>((ref >> 16) & 0xFF));
}

// The width stays in logical units and the style keeps the record's bits. MakePen turns both into
// a Qt pen at each stroke, so a selected pen follows later changes of the mapping.
struct Pen {
    int style = 0;
    double width = 0;
    QColor colour = Qt::black;
};

// FillPath reads style 1 as hollow, 2 as hatched, 3, 5 and 6 as a pattern and the rest as solid. A
// null pattern is allowed with the pattern styles; the colour then fills instead.
struct Brush {
    int style = 0;
    QColor colour = Qt::white;
    int hatch = 0;
    QImage pattern;
};

// Height and width are logical units with the record's sign, and escapement is in tenths of a
// degree. The charset may be kSymbolText instead of the file's byte.
struct Font {
    int height = 0, width = 0, escapement = 0, weight = 400;
    bool italic = false, underline = false, strike = false;
    int charset = 1;
    int pitchFamily = 0;
    QString face;

    // Player::MakeFont and DrawnFrame compare whole records to see whether the font made last can
    // be used again, so a new field that changes the look of text has to take part in the
    // comparison.
    bool operator==(const Font&) const = default;
};

// How many faces one picture may name. Each new one costs the font system a search (fontconfig's
// choice, Qt's families); the faces past these are drawn in the families that stand in for them.
constexpr qsizetype kMaxFaces = 32;
// How many faces the process remembers fontconfig's choice for.
constexpr qsizetype kMaxRememberedFaces = 512;

// The family kind sits in the high four bits and the pitch in the low ones: 0x12 is a roman
// family, 0x22 is not.
bool IsRoman(const Font& f) {
    return (f.pitchFamily & 0xF0) == 0x10;
}

// The face without what only tells the system's font mapper something: the mark of vertical
// writing, and the character set some faces name in a suffix ("Arial CE", "Times New Roman Cyr").
QString BareFace(const QString& face) {
    // "@Arial CE" becomes "Arial". One suffix at most is removed, because the loop stops at the
    // first that matches.
    QString bare = face.startsWith(u'@') ? face.mid(1) : face;
    for (const char* suffix :
         {" CE", " CYR", " Greek", " TUR", " Baltic", " (Hebrew)", " (Arabic)", " (Vietnamese)"}) {
        if (bare.endsWith(QLatin1String(suffix), Qt::CaseInsensitive)) {
            bare.chop(static_cast<qsizetype>(std::strlen(suffix)));
            break;
        }
    }
    return bare.trimmed();
}

// Japanese faces, by their characters or their Latin names; the Japanese families stand in for them.
bool IsJapaneseFace(const QString& face) {
    // A single character outside ASCII is enough. ReadFontRecord decodes face names as CP932, so a
    // name written in Japanese arrives here with such characters.
    for (const QChar c : face)
        if (c.unicode() > 0x7F) return true;
    for (const char* name : {"MS Gothic", "MS PGothic", "MS UI Gothic", "MS Mincho", "MS PMincho", "Meiryo",
                             "Yu Gothic", "Yu Mincho", "Osaka", "HG"}) {
        const QLatin1String n(name);
        // "HG" begins a family of names (HGGothicM, HGMinchoE, ...): one more capital follows it.
        if (n.size() == 2 ? face.size() > 2 && face.startsWith(n) && face[2].isUpper()
                          : face.startsWith(n, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// The family with the same letter widths as a common Windows face, so that text keeps its length.
QString MetricCompatibleFamily(const QString& face) {
    static const struct {
        const char* face;
        const char* family;
    } kFaces[] = {
        {"Arial", "Liberation Sans"},
        {"Arial MT", "Liberation Sans"},
        {"Helvetica", "Liberation Sans"},
        {"Helv", "Liberation Sans"},
        {"MS Sans Serif", "Liberation Sans"},
        {"Microsoft Sans Serif", "Liberation Sans"},
        {"Arial Narrow", "Liberation Sans Narrow"},
        {"Helvetica Narrow", "Liberation Sans Narrow"},
        {"Times New Roman", "Liberation Serif"},
        {"Times New Roman PS", "Liberation Serif"},
        {"Times", "Liberation Serif"},
        {"Times Roman", "Liberation Serif"},
        {"Tms Rmn", "Liberation Serif"},
        {"MS Serif", "Liberation Serif"},
        {"Courier New", "Liberation Mono"},
        {"Courier", "Liberation Mono"},
        {"Courier New PS", "Liberation Mono"},
    };
    // The whole name has to match, in any case of letters, so the caller passes the face through
    // BareFace first. An empty result means that no row fits.
    for (const auto& row : kFaces)
        if (face.compare(QLatin1String(row.face), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(row.family);
    return {};
}

#ifdef KAMIBA_HAVE_FONTCONFIG

// The language of a character set, for fontconfig to choose among families that lack the face;
// the default set follows the desktop's language.
const char* LanguageOf(int charset) {
    switch (charset) {
        case 0:
            return "en";
        case 128:
            return "ja";
        case 129:
        case 130:
            return "ko";
        case 134:
            return "zh-cn";
        case 136:
            return "zh-tw";
        case 161:
            return "el";
        case 162:
            return "tr";
        case 163:
            return "vi";
        case 177:
            return "he";
        case 178:
            return "ar";
        case 186:
            return "lt";
        case 204:
            return "ru";
        case 222:
            return "th";
        case 238:
            return "pl";
        default:
            return nullptr;
    }
}

// The family fontconfig would draw a face with: the face itself, a family it configures as the face's
// stand-in, or the default family of the face's kind (serif, monospace, sans-serif) for its language.
QString FontconfigFamily(const QString& face, const Font& f) {
    if (!FcInit()) return {};
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return {};
    const QByteArray name = face.toUtf8();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.constData()));
    const int kind = f.pitchFamily & 0xF0;
    // The pitch counts as well as the kind: low bits of 1 mean fixed pitch, so 0x31 and 0x01 both
    // ask for monospace, while 0x22 asks for sans-serif. Roman is tested first and wins over a
    // fixed pitch.
    const char* generic = kind == 0x10                                 ? "serif"
                          : (kind == 0x30 || (f.pitchFamily & 3) == 1) ? "monospace"
                                                                       : "sans-serif";
    FcValue value;
    value.type = FcTypeString;
    value.u.s = reinterpret_cast<const FcChar8*>(generic);
    FcPatternAddWeak(pattern, FC_FAMILY, value, FcTrue);
    if (const char* language = LanguageOf(f.charset))
        FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(language));
    // fontconfig expects the configured substitutions and then the defaults to be applied to a
    // pattern before it is matched.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    QString family;
    FcChar8* found = nullptr;
    // The string found belongs to match, so it is copied into the QString before match is
    // destroyed.
    if (match && FcPatternGetString(match, FC_FAMILY, 0, &found) == FcResultMatch)
        family = QString::fromUtf8(reinterpret_cast<const char*>(found));
    if (match) FcPatternDestroy(match);
    return family;
}

#else

QString FontconfigFamily(const QString&, const Font&) {
    return {};
}

#endif

// The faces a picture has named so far, each with what else fontconfig is told about it.
struct Faces {
    QStringList named;

    // Whether the font's face may be named: it was, or there is room for one more.
    bool Admit(const QString& key) {
        // Faces already named do not use up another place, so a picture may switch back and forth
        // between its first 32 as often as it likes.
        if (named.contains(key)) return true;
        if (named.size() >= kMaxFaces) return false;
        named << key;
        return true;
    }
};

// Holds what FontconfigFamily makes its choice from: the face regardless of case, the pitch and
// family, and the character set. The same face in two character sets is therefore two entries, in
// Faces as well as in the remembered choices.
QString FaceKey(const QString& face, const Font& f) {
    return face.toCaseFolded() + u'/' + QString::number(f.pitchFamily) + u'/' + QString::number(f.charset);
}

// fontconfig's family for a face, remembered.
QString BestFamily(const QString& face, const Font& f) {
    static QMutex mutex;
    static QHash<QString, QString> remembered;
    const QString key = FaceKey(face, f);
    {
        // The lock is released during the search, which may be slow. Two threads can then look up
        // one face at the same time, and the second insert merely replaces the first.
        const QMutexLocker lock(&mutex);
        if (const auto found = remembered.constFind(key); found != remembered.cend()) return *found;
    }
    const QString family = FontconfigFamily(face, f);
    const QMutexLocker lock(&mutex);
    // Once the table is full new faces are still answered, at the price of a search each time;
    // nothing is thrown out to make room.
    if (remembered.size() < kMaxRememberedFaces) remembered.insert(key, family);
    return family;
}

// The families a font is drawn with, best first: the face itself when it is installed, its
// metric-compatible family or fontconfig's choice for it, then the Japanese family of its kind,
// which also gives the characters the others lack. Symbol text takes families that hold the
// Greek letters, the signs and the brace pieces.
QStringList FamiliesFor(const Font& f, Faces& faces) {
    // The Japanese family goes last in both lists below, so Qt takes from it the characters that
    // the families before it lack.
    const QString japanese = IsRoman(f) ? QStringLiteral("IPAMincho") : QStringLiteral("IPAGothic");
    if (f.charset == kSymbolText)
        return {QStringLiteral("DejaVu Serif"), QStringLiteral("DejaVu Sans"), japanese};
    QStringList families;
    // Admit has a side effect: it takes one of the picture's places for faces. It is asked once
    // here and its answer also decides whether fontconfig may be searched below.
    const bool named = !f.face.isEmpty() && faces.Admit(FaceKey(f.face, f));
    if (named) families << f.face;
    const QString bare = BareFace(f.face);
    if (!bare.isEmpty() && !IsJapaneseFace(bare)) {
        // The fixed table costs no search, so it serves even a face that was not admitted. Past
        // the limit "Arial" still becomes Liberation Sans, while an unknown face is left with the
        // Japanese family.
        QString stand = MetricCompatibleFamily(bare);
        if (stand.isEmpty() && named) stand = BestFamily(bare, f);
        if (!stand.isEmpty() && !families.contains(stand, Qt::CaseInsensitive)) families << stand;
    }
    families << japanese;
    return families;
}

// Demi-bold counts as bold. When this gives false, Player::MakeFont thickens the glyphs with an
// outline.
bool HasBoldFace(const QString& family) {
    const QStringList styles = QFontDatabase::styles(family);
    return std::any_of(styles.cbegin(), styles.cend(), [&](const QString& style) {
        return QFontDatabase::weight(family, style) >= QFont::DemiBold;
    });
}

// The average width of a font's characters as the system reckons it: the letters and the space,
// each by how often it occurs in English text.
double AverageCharWidth(const QFontMetricsF& m) {
    static constexpr int kWeights[26] = {64, 14, 27, 35, 100, 20, 14, 42, 63, 3,  6, 35, 20,
                                         56, 56, 17, 4,  49,  56, 71, 31, 10, 18, 3, 18, 2};
    // The 26 letter weights add up to 834 and the space has 166, so dividing the sum by 1000 gives
    // the weighted mean.
    double sum = 166 * m.horizontalAdvance(QChar(u' '));
    for (int i = 0; i < 26; ++i)
        sum += kWeights[i] * m.horizontalAdvance(QChar(static_cast<char16_t>(u'a' + i)));
    return sum / 1000;
}

// The Qt font for a font record heightPx pixels high (the em, or with a positive record height the
// cell) and, when widthPx is not 0, widthPx pixels wide on average: the font is stretched from the
// width of the family it falls back to.
QFont QtFont(const Font& f, double heightPx, double widthPx, QPaintDevice* device, Faces& faces) {
    QFont font;
    font.setFamilies(FamiliesFor(f, faces));
    const double px = std::clamp(heightPx, 0.5, 2048.0);
    // Point sizes are reckoned at 96 dots per inch: 16 pixels become 12 points. The device passed
    // in must have that resolution, which is why the probe image and the picture both set it.
    font.setPointSizeF(px * 72 / 96);
    font.setWeight(static_cast<QFont::Weight>(std::clamp(f.weight == 0 ? 400 : f.weight, 1, 1000)));
    font.setItalic(f.italic);
    font.setUnderline(f.underline);
    font.setStrikeOut(f.strike);
    if (f.height > 0) {
        // A positive height is the cell height, internal leading included.
        const QFontMetricsF m(font, device);
        // The font is first made px high as an em, then shrunk by the ratio of px to its measured
        // cell height. With px 100 and a cell of 125 the em becomes 80 pixels, and the whole cell
        // is then about 100.
        if (m.height() > 0) font.setPointSizeF(std::clamp(px * px / m.height(), 0.5, 2048.0) * 72 / 96);
    }
    if (widthPx > 0) {
        // Measured after the size is final, because the stretch is a percentage of the natural
        // width: 6 pixels wanted and 8 measured give 75. Asking for a width of 0 leaves the
        // family's own proportions.
        const double average = AverageCharWidth(QFontMetricsF(font, device));
        if (average > 0)
            font.setStretch(std::clamp(static_cast<int>(std::lround(widthPx / average * 100)), 1, 4000));
    }
    return font;
}

// RestoreDC: a negative n counts back from the state saved last, a positive one names a state from
// the first; the states after it are dropped.
template <typename State>
void RestoreState(std::vector<State>& saved, State& state, int n) {
    // With three saved states, -1 restores the third and keeps two, and 2 restores the second and
    // keeps one. A 0 or a number beyond the saved states changes nothing. The restored state
    // itself is dropped too.
    if (n < 0 && static_cast<std::size_t>(-n) <= saved.size()) {
        const std::size_t keep = saved.size() - static_cast<std::size_t>(-n);
        state = saved[keep];
        saved.resize(keep);
    } else if (n > 0 && static_cast<std::size_t>(n) <= saved.size()) {
        state = saved[static_cast<std::size_t>(n) - 1];
        saved.resize(static_cast<std::size_t>(n) - 1);
    }
}

// A font record: sizes, weight, styles, character set, pitch and family, and the face name.
Font ReadFontRecord(const Record& r) {
    Font f;
    f.height = r.S(0);
    f.width = r.S(1);
    f.escapement = r.S(2);
    f.weight = r.S(4);
    const std::uint8_t* b = r.From(10);
    if (b && r.SizeFrom(10) >= 8) {
        f.italic = b[0] != 0;
        f.underline = b[1] != 0;
        f.strike = b[2] != 0;
        f.charset = b[3];
        f.pitchFamily = b[7];
    }
    if (const std::uint8_t* face = r.From(18)) {
        // The name ends at its first zero byte, after 32 bytes or at the end of the record,
        // whichever comes first.
        const std::size_t max = std::min<std::size_t>(r.SizeFrom(18), 32);
        std::size_t len = 0;
        while (len < max && face[len] != 0) ++len;
        f.face =
            QString::fromStdString(DecodeCp932(std::string_view(reinterpret_cast<const char*>(face), len)));
    }
    // The file's charset byte is replaced here once, so decoding, measuring and the choice of
    // families can all test for kSymbolText without looking at the face again.
    if (SymbolEncoded(f.face, f.charset)) f.charset = kSymbolText;
    return f;
}

// A text record's parts: the reference point, the bytes, each byte's advance when the record gives
// them, and the rectangle ExtTextOut clips to or fills (logical units) when its options name one.
struct TextRecord {
    int x = 0, y = 0;
    QByteArray bytes;
    std::vector<int> dx;
    std::optional<QRect> box;
    std::uint16_t options = 0;
};

std::optional<TextRecord> ReadTextRecord(const Record& r) {
    TextRecord t;
    // TextOut stores the count, the text padded to whole words, then y and x. Three characters
    // fill 2 words, so y is word 3, x is word 4 and the record needs at least 5.
    if (r.function == kTextOut) {
        const std::size_t n = r.W(0);
        const std::size_t words = (n + 1) / 2;
        if (1 + words + 2 > r.Words()) return std::nullopt;
        t.bytes = QByteArray(reinterpret_cast<const char*>(r.p + 2), static_cast<qsizetype>(n));
        t.y = r.S(1 + words);
        t.x = r.S(2 + words);
        return t;
    }
    t.y = r.S(0);
    t.x = r.S(1);
    const int count = r.S(2);
    t.options = r.W(3);
    std::size_t at = 4;
    // Either option, opaque (2) or clipped (4), puts four more words before the text. Made from
    // two corners, the QRect gives back the record's own numbers from right() and bottom().
    if ((t.options & 0x0006) && r.Words() >= 8) {
        t.box = QRect(QPoint(r.S(4), r.S(5)), QPoint(r.S(6), r.S(7)));
        at = 8;
    }
    if (count <= 0) return t;
    // The options promise a rectangle that the record is too short to hold, so the place where the
    // text begins is not known.
    if (!t.box && (t.options & 0x0006)) return std::nullopt;
    const auto n = static_cast<std::size_t>(count);
    // Counted in bytes, since the last character of an odd count may be the end of the record.
    if (2 * at + n > r.bytes) return std::nullopt;
    t.bytes = QByteArray(reinterpret_cast<const char*>(r.p + 2 * at), static_cast<qsizetype>(n));
    const std::size_t dxAt = at + (n + 1) / 2;
    // The advances are taken whole or not at all. A record that ends early leaves dx empty, and
    // the text then runs by the widths of its font.
    if (dxAt + n <= r.Words()) {
        t.dx.reserve(n);
        for (std::size_t i = 0; i < n; ++i) t.dx.push_back(r.S(dxAt + i));
    }
    return t;
}

// The frame of a metafile that gives no size: the box around what its records draw, in the units of
// its mapping mode (twips unless it names one). Text is measured in the fonts it is drawn with.
std::optional<Frame> DrawnFrame(const QByteArray& bytes, const Headers& h) {
    Frame f;
    f.drawn = true;
    f.unitsPerInch = h.placeable ? h.inch : 1440;
    // The first fixed mapping mode in the file sets the frame's units before anything is measured.
    // The main walk scales the other fixed modes to it, so both passes are needed.
    ForEachRecord(bytes, h.records, [&](const Record& r) {
        if (r.function != kSetMapMode || UnitsPerInch(r.W(0)) == 0) return true;
        f.unitsPerInch = UnitsPerInch(r.W(0));
        return false;
    });

    // The part of the Player's state that decides where things land. There are no extents, because
    // this scan is used when the file sets no window extent; the free modes then count one to one.
    struct Scan {
        int mapMode = kMmAnisotropic;
        QPointF windowOrg, viewportOrg, position;
        int textAlign = 0;
        Font font;
    };
    Scan st;
    std::vector<Scan> saved;
    // The objects by index as the player keeps them; only fonts matter here.
    std::vector<std::optional<std::optional<Font>>> objects(h.objects);
    // The outer optional tells whether the slot is taken, the inner one whether it holds a font.
    // Pens, brushes, regions and palettes take a slot too, because SelectObject names fonts by
    // slot number; skipping one would shift the fonts after it. The rule has to stay that of
    // Player::AddObject.
    auto addObject = [&](std::optional<Font> font) {
        for (auto& slot : objects) {
            if (!slot) {
                slot = std::move(font);
                return;
            }
        }
        if (objects.size() < 0xFFFF) objects.emplace_back(std::move(font));
    };

    // The box starts inside out, so the first point sets all four sides, and a box still inside
    // out at the end means nothing was drawn. The margin leaves room for strokes along the edge: a
    // pen 10 wide makes it 6.
    double left = kFar, top = kFar, right = -kFar, bottom = -kFar, margin = 1;
    auto include = [&](const QPointF& p) {
        left = std::min(left, std::max(p.x(), -kFar));
        right = std::max(right, std::min(p.x(), kFar));
        top = std::min(top, std::max(p.y(), -kFar));
        bottom = std::max(bottom, std::min(p.y(), kFar));
    };
    // In the fixed modes y grows upwards, so its scale is negative here, as in Player::Scale. With
    // a frame in 1440 units per inch, a high metric unit counts 1440 / 2540, about 0.57.
    auto scale = [&] {
        const double upi = UnitsPerInch(st.mapMode);
        const double s = upi > 0 ? f.unitsPerInch / upi : 1;
        return QPointF(s, upi > 0 ? -s : s);
    };
    auto map = [&](double x, double y) {
        const QPointF s = scale();
        return QPointF(std::clamp((x - st.windowOrg.x()) * s.x() + st.viewportOrg.x(), -kFar, kFar),
                       std::clamp((y - st.windowOrg.y()) * s.y() + st.viewportOrg.y(), -kFar, kFar));
    };
    auto includeBox = [&](int l, int t, int r, int b) {
        include(map(l, t));
        include(map(r, b));
    };

    // Text is measured at this many pixels to the em and scaled to the picture's units.
    constexpr double kProbePx = 100;
    QImage probe(1, 1, QImage::Format_ARGB32_Premultiplied);
    probe.setDotsPerMeterX(3780);
    probe.setDotsPerMeterY(3780);
    Faces faces;
    // Text is measured in its font for this many records, and estimated from its size after them.
    int measuresLeft = 20'000;
    struct Measure {
        Font record;
        double perUnit;
        QFont font;
    };
    std::optional<Measure> measure;

    ForEachRecord(bytes, h.records, [&](const Record& r) {
        switch (r.function) {
            case kSaveDc:
                if (saved.size() < kMaxSavedStates) saved.push_back(st);
                break;
            case kRestoreDc:
                RestoreState(saved, st, r.S(0));
                break;
            case kSetMapMode:
                if (r.W(0) >= kMmText && r.W(0) <= kMmAnisotropic) st.mapMode = r.W(0);
                break;
            case kSetTextAlign:
                st.textAlign = r.W(0);
                break;
            case kSetWindowOrg:
                st.windowOrg = QPointF(r.S(1), r.S(0));
                break;
            case kSetViewportOrg:
                st.viewportOrg = QPointF(r.S(1), r.S(0));
                break;
            case kOffsetWindowOrg:
                st.windowOrg += QPointF(r.S(1), r.S(0));
                break;
            case kOffsetViewportOrg:
                st.viewportOrg += QPointF(r.S(1), r.S(0));
                break;
            case kCreatePenIndirect:
                // Pens widen the margin when they are created, whether or not they are ever
                // selected, so the margin errs on the large side.
                margin = std::max(margin, std::abs(r.S(1)) / 2.0 + 1);
                addObject(std::nullopt);
                break;
            case kCreateBrushIndirect:
            case kDibCreatePatternBrush:
            case kCreatePatternBrush:
            case kCreateRegion:
            case kCreatePalette:
                addObject(std::nullopt);
                break;
            case kCreateFontIndirect:
                addObject(ReadFontRecord(r));
                break;
            case kSelectObject:
                if (r.W(0) < objects.size() && objects[r.W(0)] && *objects[r.W(0)])
                    st.font = **objects[r.W(0)];
                break;
            case kDeleteObject:
                if (r.W(0) < objects.size()) objects[r.W(0)].reset();
                break;
            case kMoveTo:
                st.position = QPointF(r.S(1), r.S(0));
                break;
            case kLineTo:
                // Both ends are included at the line and not at MoveTo, so a position that nothing
                // is drawn from does not enlarge the picture.
                include(map(st.position.x(), st.position.y()));
                st.position = QPointF(r.S(1), r.S(0));
                include(map(st.position.x(), st.position.y()));
                break;
            case kRectangle:
            case kEllipse:
                includeBox(r.S(3), r.S(2), r.S(1), r.S(0));
                break;
            case kRoundRect:
                includeBox(r.S(5), r.S(4), r.S(3), r.S(2));
                break;
            case kArc:
            case kPie:
            case kChord:
                includeBox(r.S(7), r.S(6), r.S(5), r.S(4));
                break;
            case kSetPixel:
                include(map(r.S(3), r.S(2)));
                break;
            case kPolygon:
            case kPolyline:
            case kPolyPolygon: {
                // Every point of the record's point list, whatever the polygons' counts say.
                const std::size_t first = r.function == kPolyPolygon ? 1 + r.W(0) : 1;
                for (std::size_t i = first; i + 1 < r.Words(); i += 2) include(map(r.S(i), r.S(i + 1)));
                break;
            }
            case kPatBlt:
                includeBox(r.S(5), r.S(4), r.S(5) + r.S(3), r.S(4) + r.S(2));
                break;
            case kStretchDib:
                includeBox(r.S(10), r.S(9), r.S(10) + r.S(8), r.S(9) + r.S(7));
                break;
            case kDibStretchBlt:
            case kStretchBlt:
                if (r.Words() == 11)
                    includeBox(r.S(10), r.S(9), r.S(10) + r.S(8), r.S(9) + r.S(7));
                else
                    includeBox(r.S(9), r.S(8), r.S(9) + r.S(7), r.S(8) + r.S(6));
                break;
            case kDibBitBlt:
            case kBitBlt:
                if (r.Words() == 9)
                    includeBox(r.S(8), r.S(7), r.S(8) + r.S(6), r.S(7) + r.S(5));
                else
                    includeBox(r.S(7), r.S(6), r.S(7) + r.S(5), r.S(6) + r.S(4));
                break;
            case kSetDibToDev:
                includeBox(r.S(8), r.S(7), r.S(8) + r.S(6), r.S(7) + r.S(5));
                break;
            case kTextOut:
            case kExtTextOut: {
                const std::optional<TextRecord> t = ReadTextRecord(r);
                if (!t) break;
                if (t->box && (t->options & 0x0002))
                    includeBox(t->box->left(), t->box->top(), t->box->right(), t->box->bottom());
                if (t->bytes.isEmpty()) break;
                const QPointF s = scale();
                // Without a height the em is a sixth of an inch, which is 16 pixels at 96 dots per
                // inch, the size Player::MakeFont takes for such a font.
                const double em = st.font.height == 0 ? f.unitsPerInch / 6 : std::abs(st.font.height * s.y());
                // These shares of the em are the estimate for ascent and cell height. They stand
                // when the measured records are used up and are replaced by the font's own metrics
                // otherwise.
                double width = 0, ascent = 0.9 * em, cell = 1.15 * em;
                for (int d : t->dx) width += d;
                width *= std::abs(s.x());
                if (measuresLeft > 0) {
                    --measuresLeft;
                    const double perUnit = kProbePx / em;  // probe pixels to the picture's unit
                    // Making a font is the costly part, so the last one is kept for as long as the
                    // record and the scale are unchanged. The scale takes part because the width
                    // in probe pixels depends on it.
                    if (!measure || measure->record != st.font || measure->perUnit != perUnit) {
                        const double widthPx = std::abs(st.font.width * s.x()) * perUnit;
                        measure =
                            Measure{st.font, perUnit, QtFont(st.font, kProbePx, widthPx, &probe, faces)};
                    }
                    const QFontMetricsF m(measure->font, &probe);
                    if (t->dx.empty())
                        width = m.horizontalAdvance(DecodeText(t->bytes, st.font.charset)) / perUnit;
                    ascent = m.ascent() / perUnit;
                    cell = m.height() / perUnit;
                } else if (t->dx.empty()) {
                    // Past the texts measured, a character is as wide as the font says or half its em.
                    const double average = st.font.width != 0 ? std::abs(st.font.width * s.x()) : em / 2;
                    width = static_cast<double>(t->bytes.size()) * average;
                }
                const bool updateCp = (st.textAlign & 1) != 0;
                const QPointF at = updateCp ? map(st.position.x(), st.position.y()) : map(t->x, t->y);
                const int horizontal = st.textAlign & 6, vertical = st.textAlign & 24;
                // The corner of the text's box relative to the reference point, by the alignment
                // bits: 2 puts the text left of it and 6 centres it; 24 puts the point on the
                // baseline and 8 at the bottom. Player::Text places the text by the same bits.
                const double x0 = horizontal == 2 ? -width : horizontal == 6 ? -width / 2 : 0;
                const double y0 = vertical == 24 ? -ascent : vertical == 8 ? -cell : 0;
                // The text's box, turned with the text about its reference point.
                const double angle = -st.font.escapement / 10.0 * std::numbers::pi / 180;
                const double c = std::cos(angle), sn = std::sin(angle);
                for (const QPointF& corner : {QPointF(x0, y0), QPointF(x0 + width, y0),
                                              QPointF(x0, y0 + cell), QPointF(x0 + width, y0 + cell)})
                    include(at + QPointF(corner.x() * c - corner.y() * sn, corner.x() * sn + corner.y() * c));
                // The next text or line starts where this text ended, so the width goes back into
                // logical units before it is added to the position.
                if (updateCp) st.position.rx() += width / std::abs(s.x()) * (s.x() < 0 ? -1 : 1);
                break;
            }
            default:
                break;
        }
        return true;
    });
    // Nothing was drawn, so there is no size to give, and the callers treat the file as having no
    // picture.
    if (left > right || top > bottom) return std::nullopt;
    f.left = left - margin;
    f.top = top - margin;
    f.width = right - left + 2 * margin;
    f.height = bottom - top + 2 * margin;
    return f;
}

// The kind says which one of the members holds anything. Other marks a slot that is taken but has
// no effect when selected, as a palette has.
struct Object {
    enum class Kind { Pen, Brush, Font, Region, Other } kind = Kind::Other;
    Pen pen;
    Brush brush;
    Font font;
    std::vector<QRectF> region;  // the rectangles of a region, in logical units
};

// SaveDC copies this whole and RestoreDC puts it back, so whatever those records cover belongs
// here. The position is in logical units and is mapped when used. The clip is in device pixels: no
// value means no clipping, while an empty region would hide everything.
struct State {
    int mapMode = kMmAnisotropic;
    QPointF windowOrg, windowExt{1, 1}, viewportOrg, viewportExt{1, 1};
    Pen pen;
    Brush brush;
    Font font;
    int textAlign = 0;
    QColor textColour = Qt::black;
    QColor bkColour = Qt::white;
    int bkMode = 2;  // opaque
    Qt::FillRule fillRule = Qt::OddEvenFill;
    QPointF position;
    std::optional<QRegion> clip;
};

// Keeps a zero extent or scale from becoming a divisor.
double NonZero(double v) {
    return v == 0 ? 1 : v;
}

// Plays the records of one picture onto one image. Drawing goes through painter_, except in
// RasterOp, which closes the painter to reach the pixels and opens it again. The painter's clip is
// not kept in step with the state, so each drawing step calls ApplyClip first.
class Player {
public:
    Player(QImage& image, const Frame& frame, std::size_t objects, PictureBudget& budget)
        : image_(image), painter_(&image), frame_(frame), budget_(budget) {
        painter_.setRenderHint(QPainter::Antialiasing);
        painter_.setRenderHint(QPainter::TextAntialiasing);
        painter_.setRenderHint(QPainter::SmoothPixmapTransform);
        objects_.resize(objects);
        // Window and viewport start out equal, so logical units first map to themselves and the
        // frame alone scales them to the image. A frame found by DrawnFrame starts at origin 0
        // because its scan did; any other starts at its own corner, so that a file setting only
        // the window origin to it lands at the image's edge.
        st_.windowOrg = st_.viewportOrg = frame.drawn ? QPointF() : QPointF(frame.left, frame.top);
        st_.windowExt = st_.viewportExt = QPointF(frame.width, frame.height);
    }

    bool Play(const Record& r);

private:
    // --- mapping
    QPointF Scale() const;
    QPointF Map(double x, double y) const;
    QPointF Map(const QPointF& p) const { return Map(p.x(), p.y()); }
    QRectF MapRect(double l, double t, double r, double b) const {
        return QRectF(Map(l, t), Map(r, b)).normalized();
    }
    // Pixels to one logical unit, without sign, for lengths such as pen widths, font sizes and
    // advances. Map keeps the sign for positions.
    double DeviceScaleX() const { return std::abs(Scale().x() * image_.width() / NonZero(frame_.width)); }
    double DeviceScaleY() const { return std::abs(Scale().y() * image_.height() / NonZero(frame_.height)); }

    // --- the budget: whether the drawing may cover area (device pixels, within the image) this many
    // times over; false once the budget is spent
    bool Covers(const QRectF& area, std::int64_t times = 1);
    bool Outline(const QPainterPath& path, double penWidth);
    std::int64_t EdgeWork(const QPainterPath& path) const;

    // --- objects
    void AddObject(Object o);
    void CapPattern(Brush& brush);
    void Select(std::size_t index);

    // --- drawing
    void ApplyClip();
    void FillPath(const QPainterPath& path);
    QPen MakePen() const;
    void Shape(const QPainterPath& path, bool fill);
    QPainterPath Polygon(const Record& r, std::size_t first, std::size_t count) const;
    void ArcShape(const Record& r, int kind);
    void Text(double x, double y, const QByteArray& bytes, const std::vector<int>* dx,
              const std::optional<QRectF>& rect, std::uint16_t options);
    QFont MakeFont(double* ascent);
    void DrawString(const QPointF& at, const QString& text, const QFont& font);
    void Blit(const QImage& source, QRectF sourceRect, double x, double y, double w, double h,
              std::uint32_t rop);
    void RasterOp(const QRect& target, const QImage* source, const QRectF& sourceRect, bool flipX, bool flipY,
                  std::uint8_t rop);
    QImage Bitmap16(const std::uint8_t* p, std::size_t size) const;
    void ClipRect(const Record& r, bool exclude);
    QRegion DeviceRegion(const Object& region);

    // The image belongs to the caller and must outlive the Player. It is declared before painter_,
    // which is built on it and ends its painting when the Player goes.
    QImage& image_;
    QPainter painter_;
    Frame frame_;
    State st_;
    std::vector<State> saved_;
    // Records name objects by their index here, so slots are emptied and used again but never
    // removed.
    std::vector<std::optional<Object>> objects_;
    struct MadeFont {
        Font record;
        double px, widthPx;
        QFont font;
        double ascent;
        double bolden;  // the width of the outline that emboldens the glyphs, or 0
    };
    std::optional<MadeFont> madeFont_;
    Faces faces_;
    PictureBudget& budget_;
    // Grows as brushes are made and does not shrink when one is deleted, so it limits what a whole
    // picture may keep.
    std::int64_t patternPixels_ = 0;
};

QPointF Player::Scale() const {
    // Text mode ignores the extents and the fixed modes take their scale from the frame's units,
    // so the extents count in the last two modes only.
    const int mode = st_.mapMode;
    if (mode == kMmText) return {1, 1};
    if (const double upi = UnitsPerInch(mode); upi > 0) {
        const double s = frame_.unitsPerInch / upi;
        return {s, -s};
    }
    double sx = st_.viewportExt.x() / NonZero(st_.windowExt.x());
    double sy = st_.viewportExt.y() / NonZero(st_.windowExt.y());
    if (mode == kMmIsotropic) {
        // The isotropic mode uses the smaller of the two factors for both axes, each with its own
        // sign: 2 and -3 become 2 and -2.
        const double m = std::min(std::abs(sx), std::abs(sy));
        sx = std::copysign(m, sx);
        sy = std::copysign(m, sy);
    }
    return {sx, sy};
}

QPointF Player::Map(double x, double y) const {
    const QPointF s = Scale();
    // Window to viewport, then the frame onto the image.
    const double vx = (x - st_.windowOrg.x()) * s.x() + st_.viewportOrg.x();
    const double vy = (y - st_.windowOrg.y()) * s.y() + st_.viewportOrg.y();
    // With a frame from 100, 200 units wide, on an image of 400 pixels, x 150 under the starting
    // mapping lands at (150 - 100) * 400 / 200 = 100.
    const double px = (vx - frame_.left) * image_.width() / NonZero(frame_.width);
    const double py = (vy - frame_.top) * image_.height() / NonZero(frame_.height);
    return {std::clamp(px, -kFar, kFar), std::clamp(py, -kFar, kFar)};
}

bool Player::Covers(const QRectF& area, std::int64_t times) {
    // The part outside the image costs nothing, so a huge shape is charged for what can be seen of
    // it. Sides are rounded up to whole pixels.
    const QRectF inside = area.intersected(QRectF(image_.rect()));
    const auto pixels = static_cast<std::int64_t>(std::ceil(std::max(0.0, inside.width())) *
                                                  std::ceil(std::max(0.0, inside.height())));
    return budget_.Pixels(pixels * times);
}

// A stroke costs about its length times its width.
// Filling a path costs, besides its area, the rows its edges cross, each row as often as edges cross
// it: the rasterizer's work grows with the square of the edges one row meets.
std::int64_t Player::EdgeWork(const QPainterPath& path) const {
    const double height = image_.height();
    double crossings = 0;
    for (int i = 1; i < path.elementCount(); ++i) {
        // Heights are held within the image first, since edges above or below it cross none of its
        // rows.
        const double a = std::clamp(path.elementAt(i - 1).y, 0.0, height);
        const double b = std::clamp(path.elementAt(i).y, 0.0, height);
        crossings += std::abs(b - a);
    }
    const double rows = std::max(1.0, std::min(height, path.controlPointRect().height()));
    // A rectangle 100 rows high inside the image has two upright edges, so 200 crossings over 100
    // rows, and costs 200 * 2 = 400. Many edges within few rows make the factor grow. The cap
    // keeps the number within 64 bits.
    return static_cast<std::int64_t>(std::min(crossings * std::max(1.0, crossings / rows), 1e15));
}

// A stroke costs about its length times its width, and the filling of its outline, which has about
// twice the path's edges.
bool Player::Outline(const QPainterPath& path, double penWidth) {
    if (!budget_.Points(path.elementCount())) return false;
    double length = 0;
    for (int i = 1; i < path.elementCount(); ++i) {
        const QPainterPath::Element a = path.elementAt(i - 1), b = path.elementAt(i);
        length += std::abs(b.x - a.x) + std::abs(b.y - a.y);
    }
    // Two pixels are added for the soft edges, which also gives a cosmetic pen of width 0 a cost.
    // Dividing the length's cap by the width keeps the product at 1e12 or below.
    const double width = std::min(penWidth, kFar) + 2;
    // Twice the edges means four times the work by the square rule of EdgeWork.
    return budget_.Pixels(static_cast<std::int64_t>(std::min(length, 1e12 / width) * width)) &&
           budget_.Pixels(4 * EdgeWork(path));
}

void Player::CapPattern(Brush& brush) {
    if (brush.pattern.isNull()) return;
    // A tile larger than the picture never repeats in it: the part the picture can show is enough.
    const int w = std::min({brush.pattern.width(), image_.width(), kMaxPatternSide});
    const int h = std::min({brush.pattern.height(), image_.height(), kMaxPatternSide});
    // A tile of 2000 by 2000 on an image of 800 by 600 is counted as 480,000 pixels. When the sum
    // would pass the limit the pattern is dropped, and FillPath uses the brush's colour.
    if (patternPixels_ + std::int64_t{w} * h > kMaxPatternPixels) {
        brush.pattern = QImage();
        return;
    }
    patternPixels_ += std::int64_t{w} * h;
    if (w != brush.pattern.width() || h != brush.pattern.height())
        brush.pattern = brush.pattern.copy(0, 0, w, h);
}

void Player::AddObject(Object o) {
    if (o.kind == Object::Kind::Brush) CapPattern(o.brush);
    // The lowest free slot is taken, because the file counts on that numbering in its later
    // records. Above 0xFFFF slots an object is dropped; a 16-bit index could hardly reach it.
    for (auto& slot : objects_) {
        if (!slot) {
            slot = std::move(o);
            return;
        }
    }
    if (objects_.size() < 0xFFFF) objects_.emplace_back(std::move(o));
}

void Player::Select(std::size_t index) {
    // An index without an object leaves the selection as it is.
    if (index >= objects_.size() || !objects_[index]) return;
    const Object& o = *objects_[index];
    switch (o.kind) {
        case Object::Kind::Pen:
            // The state gets a copy, so deleting or replacing the object later does not touch what
            // is selected.
            st_.pen = o.pen;
            break;
        case Object::Kind::Brush:
            st_.brush = o.brush;
            break;
        case Object::Kind::Font:
            st_.font = o.font;
            break;
        case Object::Kind::Region:
            // The region is turned into device pixels now, with the mapping of this moment; later
            // changes of the mapping do not move the clip.
            st_.clip = DeviceRegion(o);
            break;
        case Object::Kind::Other:
            break;
    }
}

void Player::ApplyClip() {
    if (st_.clip)
        painter_.setClipRegion(*st_.clip);
    else
        painter_.setClipping(false);
}

void Player::FillPath(const QPainterPath& path) {
    const Brush& b = st_.brush;
    if (b.style == 1) return;  // hollow
    const QRectF box = path.controlPointRect().intersected(QRectF(image_.rect()));
    // Everything is paid for before the first pixel is drawn. A hatched brush counts its area
    // twice, once for the background and once for the lines.
    if (!budget_.Points(path.elementCount()) || !budget_.Pixels(EdgeWork(path)) ||
        !Covers(box, b.style == 2 ? 2 : 1))
        return;
    switch (b.style) {
        case 1:
            return;
        case 2: {
            static constexpr Qt::BrushStyle kHatches[] = {Qt::HorPattern,   Qt::VerPattern,
                                                          Qt::FDiagPattern, Qt::BDiagPattern,
                                                          Qt::CrossPattern, Qt::DiagCrossPattern};
            // In opaque mode the gaps between the hatch lines are filled with the background
            // colour; in transparent mode what lies below shows through.
            if (st_.bkMode == 2) painter_.fillPath(path, st_.bkColour);
            const auto hatch = static_cast<std::size_t>(b.hatch);
            painter_.fillPath(path, QBrush(b.colour, hatch < 6 ? kHatches[hatch] : Qt::SolidPattern));
            return;
        }
        case 3:
        case 5:
        case 6:
            if (!b.pattern.isNull()) {
                painter_.fillPath(path, QBrush(b.pattern));
                return;
            }
            painter_.fillPath(path, b.colour);
            return;
        default:
            painter_.fillPath(path, b.colour);
            return;
    }
}

QPen Player::MakePen() const {
    const Pen& p = st_.pen;
    const int style = p.style & 0x0F;
    if (style == 5) return Qt::NoPen;
    // A width of 0 stays 0 and becomes a cosmetic pen, one pixel wide at any scale. Other widths
    // are scaled but never thinner than a pixel, so fine lines do not fade when the picture is
    // drawn small.
    const double width = p.width <= 0 ? 0 : std::max(1.0, std::min(p.width * DeviceScaleX(), kFar));
    QPen pen(p.colour, width);
    if (width == 0) pen.setCosmetic(true);
    switch (style) {
        case 1:
            pen.setStyle(Qt::DashLine);
            break;
        case 2:
            pen.setStyle(Qt::DotLine);
            break;
        case 3:
            pen.setStyle(Qt::DashDotLine);
            break;
        case 4:
            pen.setStyle(Qt::DashDotDotLine);
            break;
        default:
            break;
    }
    // The cap and join styles are bit fields above the line style; a plain style number has
    // neither and gets round ends and round corners.
    const int cap = p.style & 0x0F00, join = p.style & 0xF000;
    pen.setCapStyle(cap == 0x0100 ? Qt::SquareCap : cap == 0x0200 ? Qt::FlatCap : Qt::RoundCap);
    pen.setJoinStyle(join == 0x1000 ? Qt::BevelJoin : join == 0x2000 ? Qt::MiterJoin : Qt::RoundJoin);
    return pen;
}

void Player::Shape(const QPainterPath& path, bool fill) {
    // The order matters: the clip applies to both steps, and the outline is drawn over the edge of
    // the fill.
    ApplyClip();
    if (fill) FillPath(path);
    const QPen pen = MakePen();
    if (pen.style() != Qt::NoPen && Outline(path, pen.widthF())) painter_.strokePath(path, pen);
}

// Maps count points that start at word first. The path is left open for the caller to close, and
// the caller has also checked that the record holds that many points, since missing words would
// read as 0.
QPainterPath Player::Polygon(const Record& r, std::size_t first, std::size_t count) const {
    QPainterPath path;
    path.setFillRule(st_.fillRule);
    for (std::size_t i = 0; i < count; ++i) {
        const QPointF p = Map(r.S(first + 2 * i), r.S(first + 2 * i + 1));
        if (i == 0)
            path.moveTo(p);
        else
            path.lineTo(p);
    }
    return path;
}

// Arc 0, pie 1, chord 2: the ellipse in the box, from the start point's angle counter-clockwise to the
// end point's angle.
void Player::ArcShape(const Record& r, int kind) {
    const QRectF box = MapRect(r.S(7), r.S(6), r.S(5), r.S(4));
    if (box.width() <= 0 || box.height() <= 0) return;
    const QPointF c = box.center();
    const QPointF s = Map(r.S(3), r.S(2)), e = Map(r.S(1), r.S(0));
    // Qt measures arc angles counter-clockwise from three o'clock while device y grows downwards,
    // hence the swapped difference in y.
    const double a0 = std::atan2(c.y() - s.y(), s.x() - c.x()) * 180 / std::numbers::pi;
    const double a1 = std::atan2(c.y() - e.y(), e.x() - c.x()) * 180 / std::numbers::pi;
    // From 90 to 0 degrees the difference is -90 and becomes a sweep of 270. Equal start and end
    // give the full 360, a whole ellipse.
    double sweep = a1 - a0;
    while (sweep <= 0) sweep += 360;
    QPainterPath path;
    if (kind == 1) {
        path.moveTo(c);
        path.arcTo(box, a0, sweep);
        path.closeSubpath();
    } else {
        path.arcMoveTo(box, a0);
        path.arcTo(box, a0, sweep);
        if (kind == 2) path.closeSubpath();
    }
    Shape(path, kind != 0);
}

QFont Player::MakeFont(double* ascent) {
    const Font& f = st_.font;
    // Without a height the font is 16 pixels at the picture's natural size and grows with it: a
    // frame one inch high is 96 pixels, so on an image 192 pixels high the font gets 32.
    const double px =
        f.height == 0 ? 16.0 * image_.height() / NonZero(std::abs(frame_.height) / frame_.unitsPerInch * 96)
                      : std::abs(f.height) * DeviceScaleY();
    const double widthPx = std::abs(f.width) * DeviceScaleX();
    // Text records mostly follow one another in one font: it is made once for them.
    if (!madeFont_ || madeFont_->record != f || madeFont_->px != px || madeFont_->widthPx != widthPx) {
        QFont font = QtFont(f, px, widthPx, &image_, faces_);
        // A family without a bold face is emboldened here: Qt does it only for glyphs small enough
        // to keep as bitmaps, and big titles would lose their weight.
        double bolden = 0;
        // QFontInfo names the family Qt really chose, which may be any of those in the list, so
        // the question about a bold face is put to that one.
        if (font.weight() >= QFont::DemiBold && !HasBoldFace(QFontInfo(font).family())) {
            bolden = QFontInfo(font).pixelSize() / 24.0;
            // The weight goes back to normal so that Qt does not embolden small glyphs on top of
            // the outline that DrawString adds.
            font.setWeight(QFont::Normal);
        }
        madeFont_ = MadeFont{f, px, widthPx, font, QFontMetricsF(font, &image_).ascent(), bolden};
    }
    *ascent = madeFont_->ascent;
    return madeFont_->font;
}

void Player::DrawString(const QPointF& at, const QString& text, const QFont& font) {
    // Relies on madeFont_ being the font that MakeFont has just returned for this text. The
    // emboldened glyphs are drawn as paths in the font passed in; otherwise the painter's own font
    // and pen are used, which Text has set.
    if (madeFont_ && madeFont_->bolden > 0) {
        QPainterPath path;
        path.addText(at, font, text);
        painter_.fillPath(path, st_.textColour);
        painter_.strokePath(
            path, QPen(st_.textColour, madeFont_->bolden, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        return;
    }
    painter_.drawText(at, text);
}

void Player::Text(double x, double y, const QByteArray& bytes, const std::vector<int>* dx,
                  const std::optional<QRectF>& rect, std::uint16_t options) {
    const bool updateCp = (st_.textAlign & 1) != 0;
    const QPointF at = updateCp ? Map(st_.position) : Map(x, y);
    double ascent = 0;
    const QFont font = MakeFont(&ascent);
    const QFontMetricsF metrics(font, &image_);

    // The characters with their advances in pixels, when the file gives them.
    std::vector<QString> chars;
    std::vector<double> advances;
    QString text;
    if (dx) {
        std::size_t i = 0;
        const auto n = static_cast<std::size_t>(bytes.size());
        while (i < n) {
            // A lead byte without a byte after it is taken as a character by itself.
            const std::size_t len =
                (IsLeadByte(static_cast<std::uint8_t>(bytes[static_cast<qsizetype>(i)]), st_.font.charset) &&
                 i + 1 < n)
                    ? 2
                    : 1;
            const QString ch = DecodeText(bytes.mid(static_cast<qsizetype>(i), static_cast<qsizetype>(len)),
                                          st_.font.charset);
            double advance = 0;
            // The file gives an advance for every byte, so the two of a double-byte character are
            // added: 12 and 0 move the pen by 12.
            for (std::size_t k = i; k < i + len && k < dx->size(); ++k) advance += (*dx)[k];
            chars.push_back(ch);
            advances.push_back(advance * DeviceScaleX());
            text += ch;
            i += len;
        }
    } else {
        text = DecodeText(bytes, st_.font.charset);
    }
    double width = 0;
    // Alignment and background use the file's advances when there are any, so the text fills the
    // width it was laid out for even if the font here has other letter widths.
    if (dx) {
        for (double a : advances) width += a;
    } else {
        width = metrics.horizontalAdvance(text);
    }

    const int horizontal = st_.textAlign & 6, vertical = st_.textAlign & 24;
    const double left = horizontal == 2 ? -width : horizontal == 6 ? -width / 2 : 0;
    // Offset from the reference point to the baseline: none when the point is on the baseline, up
    // by the descent when it is at the bottom, and down by the ascent when it is at the top.
    const double baseline = vertical == 24 ? 0 : vertical == 8 ? -metrics.descent() : ascent;

    // The charged area reaches a full width to both sides and two line heights up and down, which
    // has room for each alignment.
    if (!budget_.Points(static_cast<std::int64_t>(bytes.size())) ||
        !Covers(QRectF(at.x() - width - metrics.height(), at.y() - 2 * metrics.height(),
                       2 * width + 2 * metrics.height(), 4 * metrics.height())) ||
        (rect && !Covers(*rect)))
        return;
    ApplyClip();
    if (rect && (options & 0x0002)) painter_.fillRect(*rect, st_.bkColour);
    // This narrowing is made before save(), so restore() does not undo it; it lasts until the next
    // drawing step calls ApplyClip.
    if (rect && (options & 0x0004)) painter_.setClipRect(*rect, Qt::IntersectClip);
    painter_.save();
    painter_.translate(at);
    // The origin is moved to the reference point first, so the text turns about that point. The
    // record counts tenths of a degree counter-clockwise and Qt turns clockwise: 900 becomes -90.
    if (st_.font.escapement != 0) painter_.rotate(-st_.font.escapement / 10.0);
    // Skipped when the opaque rectangle has been filled already, which would otherwise get a
    // second box on top of it.
    if (st_.bkMode == 2 && !(rect && (options & 0x0002)))
        painter_.fillRect(QRectF(left, baseline - ascent, width, metrics.height()), st_.bkColour);
    painter_.setFont(font);
    painter_.setPen(st_.textColour);
    if (dx) {
        double pen = left;
        for (std::size_t i = 0; i < chars.size(); ++i) {
            DrawString(QPointF(pen, baseline), chars[i], font);
            pen += advances[i];
        }
    } else {
        DrawString(QPointF(left, baseline), text, font);
    }
    painter_.restore();
    if (updateCp) st_.position.rx() += width / NonZero(DeviceScaleX()) * (Scale().x() < 0 ? -1 : 1);
}

// A bitmap of the old device-dependent kind: monochrome or true colour, rows top-down.
QImage Player::Bitmap16(const std::uint8_t* p, std::size_t size) const {
    // The header takes 10 bytes: width, height and bytes per row at 2, 4 and 6, and bits per pixel
    // in the last byte. The rows follow at once.
    if (!p || size < 10) return {};
    const int width = static_cast<std::int16_t>(U16(p + 2));
    const int height = static_cast<std::int16_t>(U16(p + 4));
    const int rowBytes = static_cast<std::int16_t>(U16(p + 6));
    const int bpp = p[9];
    if (width <= 0 || height <= 0 || rowBytes <= 0 || (bpp != 1 && bpp != 24 && bpp != 32)) return {};
    // Each row has to be long enough for its pixels, so the loops below stay within it: 20 pixels
    // of 1 bit need 20 bits, and a row of 4 bytes has 32.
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
                // The highest bit is the leftmost pixel. A set bit takes the background colour and
                // a clear one the text colour, as they are when the bitmap is decoded.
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
    // The pixels are written directly, which must not happen while a painter is active on the
    // image.
    painter_.end();
    const QRgb pattern = st_.brush.colour.rgb() & 0xFFFFFFu;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image_.scanLine(y));
        for (int x = area.left(); x <= area.right(); ++x) {
            if (st_.clip && !st_.clip->contains(QPoint(x, y))) continue;
            std::uint32_t s = 0;
            if (source) {
                // Sampling goes by pixel centres. With 4 target pixels over 2 source pixels, the
                // positions 0.25, 0.75, 1.25 and 1.75 pick source pixels 0, 0, 1 and 1.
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
            // The operation code is a truth table: bit number 4P + 2S + D holds the result for
            // that mix of pattern, source and destination bits. 0x66 has bits 1, 2, 5 and 6 set,
            // the cases where S and D differ, so it is an exclusive or. All 24 colour bits are
            // worked out at once.
            for (unsigned bit = 0; bit < 8; ++bit) {
                if (!((static_cast<unsigned>(rop) >> bit) & 1u)) continue;
                out |= ((bit & 4) ? pattern : ~pattern) & ((bit & 2) ? s : ~s) & ((bit & 1) ? d : ~d);
            }
            out &= 0xFFFFFFu;
            // With 0x88, source and destination, white source pixels leave a transparent spot
            // transparent, while black ones turn it opaque black.
            if (clear && out == d) continue;
            line[x] = 0xFF000000u | out;
        }
    }
    // A new begin() resets the painter, so the hints of the constructor are set again. Clip, pen
    // and font need no repair here, because the drawing steps set them before they use them.
    painter_.begin(&image_);
    painter_.setRenderHint(QPainter::Antialiasing);
    painter_.setRenderHint(QPainter::TextAntialiasing);
    painter_.setRenderHint(QPainter::SmoothPixmapTransform);
}

void Player::Blit(const QImage& source, QRectF sourceRect, double x, double y, double w, double h,
                  std::uint32_t rop) {
    if (source.isNull()) return;
    sourceRect = sourceRect.intersected(QRectF(source.rect()));
    if (sourceRect.isEmpty()) return;
    const QPointF a = Map(x, y), b = Map(x + w, y + h);
    // A negative extent or an upward axis swaps the mapped corners. That is noted before
    // normalized() loses it, so the picture can be mirrored to match.
    const bool flipX = b.x() < a.x(), flipY = b.y() < a.y();
    const QRectF target = QRectF(a, b).normalized();
    if (target.width() < 0.01 || target.height() < 0.01) return;
    // Bits 16 to 23 of the operation hold its truth table; 0xCC is the plain copy, which the
    // painter can do by itself.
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

QRegion Player::DeviceRegion(const Object& region) {
    if (!budget_.Points(static_cast<std::int64_t>(region.region.size()))) return {};
    QRegion out;
    // Rectangles are widened to whole pixels and merged, so overlapping parts count once.
    for (const QRectF& rect : region.region)
        out += MapRect(rect.left(), rect.top(), rect.right(), rect.bottom()).toAlignedRect();
    return out;
}

void Player::ClipRect(const Record& r, bool exclude) {
    const QRect rect = MapRect(r.S(3), r.S(2), r.S(1), r.S(0)).toAlignedRect();
    const QRegion all(image_.rect());
    // Without a clip yet, the whole image is the region that the rectangle is cut from or cut down
    // to.
    const QRegion current = st_.clip.value_or(all);
    if (!budget_.Points(current.rectCount())) return;
    st_.clip = exclude ? current.subtracted(QRegion(rect)) : current.intersected(QRegion(rect));
}

// Carries out one record and returns false once the budget is spent, which ends the walk. Single
// points and boxes are stored last argument first: MoveTo has y in word 0 and x in word 1, and a
// rectangle has bottom, right, top, left in words 0 to 3. Polygon points keep x before y.
bool Player::Play(const Record& r) {
    switch (r.function) {
        case kSaveDc:
            if (saved_.size() < kMaxSavedStates) saved_.push_back(st_);
            break;
        case kRestoreDc:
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
            // An extent with a zero side is ignored, so the scale always has something to divide
            // by.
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
            if (r.S(0) == 0 || r.S(2) == 0 || r.S(1) == 0 || r.S(3) == 0) break;
            QPointF& ext = r.function == kScaleWindowExt ? st_.windowExt : st_.viewportExt;
            // The words are the divisor and factor for y, then those for x. An x extent of 200
            // with factor 3 and divisor 2 becomes 300.
            ext = QPointF(ext.x() * r.S(3) / r.S(2), ext.y() * r.S(1) / r.S(0));
            break;
        }
        case kMoveTo:
            st_.position = QPointF(r.S(1), r.S(0));
            break;
        case kLineTo: {
            // The path starts at the old position, so it has to be made before the position is
            // overwritten.
            QPainterPath path(Map(st_.position));
            st_.position = QPointF(r.S(1), r.S(0));
            path.lineTo(Map(st_.position));
            Shape(path, false);
            break;
        }
        case kCreatePenIndirect: {
            Object o;
            o.kind = Object::Kind::Pen;
            o.pen.style = r.W(0);
            // The width record is a point whose second word is unused, so the colour starts at
            // word 3.
            o.pen.width = std::abs(r.S(1));
            o.pen.colour = ColourOf(r.D(3));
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
            o.brush.colour = Qt::gray;
            if (r.function == kDibCreatePatternBrush) {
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
                if (r.bytes > 32) {
                    header.append(reinterpret_cast<const char*>(r.p + 32),
                                  static_cast<qsizetype>(r.bytes - 32));
                    o.brush.pattern = Bitmap16(Bytes(header), static_cast<std::size_t>(header.size()));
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
            for (std::size_t scan = 0; scan < r.W(5) && at + 3 <= r.Words(); ++scan) {
                const std::size_t xs = r.W(at);
                // Left and right edges come in pairs, so an odd count marks a damaged scan. A scan
                // takes 4 words besides its edges, and those read before a damaged one are kept.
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
        case kFillRegion:
        case kPaintRegion: {
            const std::size_t index = r.W(0);
            if (index >= objects_.size() || !objects_[index] || objects_[index]->kind != Object::Kind::Region)
                break;
            // FillPath works with the selected brush, so the one named by the record is put in its
            // place for this fill and the old one is restored afterwards.
            const Brush keep = st_.brush;
            if (r.function == kFillRegion) {
                const std::size_t brush = r.W(1);
                if (brush < objects_.size() && objects_[brush] &&
                    objects_[brush]->kind == Object::Kind::Brush)
                    st_.brush = objects_[brush]->brush;
            }
            QPainterPath path;
            // The rectangles of a QRegion do not overlap, so the path's odd-even filling leaves no
            // holes where the region's own rectangles did.
            for (const QRect& rect : DeviceRegion(*objects_[index])) path.addRect(rect);
            ApplyClip();
            FillPath(path);
            st_.brush = keep;
            break;
        }
        case kCreatePalette:
            // A palette does nothing here but must take its slot, or the numbers of later objects
            // would be off by one.
            AddObject(Object{});
            break;
        case kSelectObject:
            Select(r.W(0));
            break;
        case kDeleteObject:
            if (r.W(0) < objects_.size()) objects_[r.W(0)].reset();
            break;
        case kSelectClipRegion:
            if (r.W(0) == 0)
                st_.clip.reset();
            else
                Select(r.W(0));
            break;
        case kOffsetClipRgn:
            if (st_.clip) {
                // The offset is a distance, so the mapped origin is subtracted to leave only the
                // scaling.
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
        case kRectangle:
        case kEllipse: {
            QPainterPath path;
            const QRectF box = MapRect(r.S(3), r.S(2), r.S(1), r.S(0));
            if (r.function == kRectangle)
                path.addRect(box);
            else
                path.addEllipse(box);
            Shape(path, true);
            break;
        }
        case kRoundRect: {
            QPainterPath path;
            const QRectF box = MapRect(r.S(5), r.S(4), r.S(3), r.S(2));
            // The record gives the full width and height of the corner ellipse: 20 units wide make
            // a radius of 10. A radius is held to half the box.
            const double rx = std::abs(r.S(1) * DeviceScaleX()) / 2,
                         ry = std::abs(r.S(0) * DeviceScaleY()) / 2;
            path.addRoundedRect(box, std::min(rx, box.width() / 2), std::min(ry, box.height() / 2));
            Shape(path, true);
            break;
        }
        case kArc:
            ArcShape(r, 0);
            break;
        case kPie:
            ArcShape(r, 1);
            break;
        case kChord:
            ArcShape(r, 2);
            break;
        case kPolygon:
        case kPolyline: {
            const std::size_t n = r.W(0);
            if (1 + 2 * n > r.Words()) break;
            QPainterPath path = Polygon(r, 1, n);
            if (r.function == kPolygon) path.closeSubpath();
            Shape(path, r.function == kPolygon);
            break;
        }
        case kPolyPolygon: {
            const std::size_t polys = r.W(0);
            if (1 + polys > r.Words()) break;
            std::size_t total = 0;
            // The counts of the polygons come first and their points after them, so the counts are
            // added up to check the record's length before a point is read.
            for (std::size_t i = 0; i < polys; ++i) total += r.W(1 + i);
            if (1 + polys + 2 * total > r.Words()) break;
            QPainterPath path;
            path.setFillRule(st_.fillRule);
            std::size_t at = 1 + polys;
            for (std::size_t i = 0; i < polys; ++i) {
                const std::size_t n = r.W(1 + i);
                QPainterPath one = Polygon(r, at, n);
                one.closeSubpath();
                // All polygons go into one path, so the fill rule works across them and an inner
                // outline can cut a hole in an outer one.
                path.addPath(one);
                at += 2 * n;
            }
            Shape(path, true);
            break;
        }
        case kSetPixel: {
            const QPointF p = Map(r.S(3), r.S(2));
            if (!budget_.Pixels(1)) break;
            ApplyClip();
            // Rounded down to a whole pixel, since a square between pixels would be smeared over
            // its neighbours by antialiasing.
            painter_.fillRect(QRectF(std::floor(p.x()), std::floor(p.y()), 1, 1), ColourOf(r.D(0)));
            break;
        }
        case kTextOut:
        case kExtTextOut: {
            const std::optional<TextRecord> t = ReadTextRecord(r);
            if (!t) break;
            const std::optional<QRectF> rect =
                t->box
                    ? std::optional(MapRect(t->box->left(), t->box->top(), t->box->right(), t->box->bottom()))
                    : std::nullopt;
            if (t->bytes.isEmpty()) {
                // Nothing to write, but an opaque rectangle is still filled.
                if (rect && (t->options & 0x0002) && Covers(*rect)) {
                    ApplyClip();
                    painter_.fillRect(*rect, st_.bkColour);
                }
                break;
            }
            Text(t->x, t->y, t->bytes, t->dx.empty() ? nullptr : &t->dx, rect, t->options);
            break;
        }
        case kPatBlt: {
            const std::uint32_t rop = r.D(0);
            const int h = r.S(2), w = r.S(3), y = r.S(4), x = r.S(5);
            const auto op = static_cast<std::uint8_t>((rop >> 16) & 0xFF);
            const QRectF box = QRectF(Map(x, y), Map(x + w, y + h)).normalized();
            ApplyClip();
            // 0xF0 is the plain pattern copy and goes through FillPath, so hatches and bitmap
            // patterns show. 0x00 and 0xFF are all black and all white. The rest are done by
            // RasterOp, which takes the brush's colour as the pattern.
            if (op == 0xF0) {
                QPainterPath path;
                path.addRect(box);
                FillPath(path);
            } else if (op == 0x00 || op == 0xFF) {
                if (Covers(box)) painter_.fillRect(box, op == 0 ? Qt::black : Qt::white);
            } else {
                RasterOp(box.toAlignedRect(), nullptr, {}, false, false, op);
            }
            break;
        }
        case kStretchDib: {
            const QImage dib = ReadDib(r.From(22), r.SizeFrom(22), nullptr, 0, false, ReadLimits(budget_));
            const int srcH = r.S(3), srcW = r.S(4), ySrc = r.S(5), xSrc = r.S(6);
            // The record counts source rows from the bottom and the decoded image from the top. In
            // an image 100 high, the lowest 40 rows have ySrc 0 and start at row 60.
            const double top = dib.isNull() ? 0 : dib.height() - ySrc - srcH;
            Blit(dib, QRectF(xSrc, top, srcW, srcH), r.S(10), r.S(9), r.S(8), r.S(7), r.D(0));
            break;
        }
        case kDibStretchBlt:
        case kStretchBlt: {
            if (r.Words() == 11) {
                // No bitmap: the operation on the destination with the brush.
                Record pat = r;
                // Without a bitmap there is one unused word at 6, so the target's height, width, y
                // and x stand at 7 to 10. They are put in the order of a PatBlt record, which Play
                // then handles without calling itself again.
                const std::uint16_t words[6] = {r.W(0), r.W(1), r.W(7), r.W(8), r.W(9), r.W(10)};
                pat.p = reinterpret_cast<const std::uint8_t*>(words);
                pat.bytes = sizeof words;
                pat.function = kPatBlt;
                Play(pat);
                break;
            }
            const QImage src = r.function == kDibStretchBlt ? ReadDib(r.From(20), r.SizeFrom(20), nullptr, 0,
                                                                      false, ReadLimits(budget_))
                                                            : Bitmap16(r.From(20), r.SizeFrom(20));
            // The target's words lie one place lower than in the form without a bitmap: height,
            // width, y and x at 6 to 9, and the bitmap from byte 20.
            const int srcH = r.S(2), srcW = r.S(3), ySrc = r.S(4), xSrc = r.S(5);
            const double top =
                (src.isNull() || r.function != kDibStretchBlt) ? ySrc : src.height() - ySrc - srcH;
            Blit(src, QRectF(xSrc, top, srcW, srcH), r.S(9), r.S(8), r.S(7), r.S(6), r.D(0));
            break;
        }
        case kDibBitBlt:
        case kBitBlt: {
            if (r.Words() == 9) {
                Record pat = r;
                // The same rearrangement as for StretchBlt; here the unused word is 4 and the
                // target's height, width, y and x stand at 5 to 8.
                const std::uint16_t words[6] = {r.W(0), r.W(1), r.W(5), r.W(6), r.W(7), r.W(8)};
                pat.p = reinterpret_cast<const std::uint8_t*>(words);
                pat.bytes = sizeof words;
                pat.function = kPatBlt;
                Play(pat);
                break;
            }
            const QImage src = r.function == kDibBitBlt ? ReadDib(r.From(16), r.SizeFrom(16), nullptr, 0,
                                                                  false, ReadLimits(budget_))
                                                        : Bitmap16(r.From(16), r.SizeFrom(16));
            const int ySrc = r.S(2), xSrc = r.S(3), h = r.S(4), w = r.S(5);
            // Old device-dependent bitmaps have their rows from the top, so ySrc is used as it is;
            // only a DIB is counted from the bottom.
            const double top = (src.isNull() || r.function != kDibBitBlt) ? ySrc : src.height() - ySrc - h;
            Blit(src, QRectF(xSrc, top, w, h), r.S(7), r.S(6), w, h, r.D(0));
            break;
        }
        case kSetDibToDev: {
            const QImage dib = ReadDib(r.From(18), r.SizeFrom(18), nullptr, 0, false, ReadLimits(budget_));
            const int yDib = r.S(3), xDib = r.S(4), h = r.S(5), w = r.S(6);
            const double top = dib.isNull() ? 0 : dib.height() - yDib - h;
            // This record names no raster operation, so the plain copy is passed.
            Blit(dib, QRectF(xDib, top, w, h), r.S(8), r.S(7), w, h, 0x00CC0020);
            break;
        }
        default:
            break;  // records without an effect on the picture, and unknown ones
    }
    return !budget_.Spent();
}

}  // namespace

bool LooksLikeMetafile(const QByteArray& bytes) {
    // Looks at the headers only: the records may still turn out to be cut short or to draw
    // nothing.
    return ReadHeaders(bytes).has_value();
}

std::optional<QSizeF> MetafileSizeTwips(const QByteArray& bytes) {
    const std::optional<Headers> h = ReadHeaders(bytes);
    if (!h) return std::nullopt;
    const std::optional<Frame> f = FrameOf(bytes, *h);
    if (!f) return std::nullopt;
    // Extents may be negative, a size is not. A width of 2540 at 2540 units per inch is 1440
    // twips.
    return QSizeF(std::abs(f->width) * 1440 / f->unitsPerInch, std::abs(f->height) * 1440 / f->unitsPerInch);
}

QImage RenderMetafile(const QByteArray& bytes, int pixelWidth, int pixelHeight, PictureBudget* budget) {
    PictureBudget own;
    // Without a budget from the caller the picture gets one of its own; a shared one lets several
    // pictures draw on the same allowance.
    PictureBudget& work = budget ? *budget : own;
    const std::optional<Headers> h = ReadHeaders(bytes);
    if (!h || pixelWidth <= 0 || pixelHeight <= 0) return {};
    const std::optional<Frame> f = FrameOf(bytes, *h);
    if (!f) return {};
    QImage image(pixelWidth, pixelHeight, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return {};
    // A new QImage has undefined contents. Starting transparent also matters to RasterOp, which
    // treats pixels with no alpha as untouched paper.
    image.fill(Qt::transparent);
    // 96 dots per inch, so that point sizes and pixels agree.
    image.setDotsPerMeterX(3780);
    // 3780 dots per metre are 96 per inch. This is set before the Player opens its painter,
    // because font sizes are reckoned from the device's resolution. The inner block then ends the
    // painter before the image is returned.
    image.setDotsPerMeterY(3780);
    {
        // A picture whose budget runs out is the part drawn so far.
        Player player(image, *f, h->objects, work);
        ForEachRecord(bytes, h->records, [&](const Record& r) {
            // Each record is charged even if it draws nothing, so a long run of empty ones ends as
            // well.
            if (!work.Records(1)) return false;
            // A pattern brush's bitmap is decoded whole before the brush keeps its tile of it: that
            // work is paid for first, at the size its header claims, and a bitmap larger than any
            // brush needs is not decoded at all (the brush fills with its colour).
            if (r.function == kDibCreatePatternBrush && r.W(0) != 3) {
                const std::optional<QSize> size = DibSize(r.From(4), r.SizeFrom(4));
                // A header that cannot be read counts as 0 pixels and the record is played as
                // usual. The product is taken in 64 bits, since two large sides could overflow an
                // int.
                const std::int64_t pixels = size ? std::int64_t{size->width()} * size->height() : 0;
                if (!work.Pixels(4 * pixels)) return false;
                if (pixels > kMaxPatternDecodePixels) {
                    Record without = r;
                    // The first 4 bytes stay so that the style can still be read, and the bitmap
                    // after them is cut off. The record is played nevertheless, because the brush
                    // must take its slot for the later object numbers to hold.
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
