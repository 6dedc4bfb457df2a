// Writes the seed files of the picture fuzz target into a folder: a bitmap of each depth and
// encoding, an icon and metafiles with each group of records.
#include <QDir>
#include <QFile>
#include <QImage>
#include <string>

#include "pictures/picture_corpus.h"

using namespace kamiba::corpus;

namespace {

// An existing file of the same name is replaced, since opening for writing alone truncates it.
void Write(const QDir& dir, const QString& name, const QByteArray& bytes) {
    QFile f(dir.filePath(name));
    if (f.open(QIODevice::WriteOnly)) f.write(bytes);
}

// Red grows to the right and green downwards, while alpha falls from 255 in the first column to 95
// in the last. The width of 5 leaves rows that need padding to four bytes at depths below 32: at
// 24 bits, 15 bytes become 16.
QImage Card() {
    QImage img(5, 3, QImage::Format_ARGB32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) img.setPixel(x, y, qRgba(60 * x, 120 * y, 200, 255 - 40 * x));
    return img;
}

QByteArray Words(std::initializer_list<int> words) {
    QByteArray b;
    for (int w : words) Put16(b, w);
    return b;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    QDir dir(QString::fromLocal8Bit(argv[1]));
    // QFile creates no folders, so the target and its missing parents must exist before the first
    // write.
    dir.mkpath(QStringLiteral("."));
    const QImage card = Card();
    int n = 0;
    for (int bpp : {1, 4, 8, 16, 24, 32}) {
        // The counter runs on across both writes, so each depth takes two numbers: 1 bit gives
        // bmp0 and bmp1, 32 bits bmp10 and bmp11.
        Write(dir, QStringLiteral("bmp%1").arg(n++), Bmp(card, {bpp}));
        Write(dir, QStringLiteral("bmp%1").arg(n++), Bmp(card, {bpp, true, 124, bpp >= 16}));
    }
    Write(dir, QStringLiteral("rle8"),
          QByteArray::fromHex("424d6000000000000000460000002800000006000000030000000100080001000000"
                              "1a000000130b0000130b00000400000000000000ffffff000000ff0000ff0000ff000000"
                              "0401020200000003010203000301000000020200010300010000"));
    DibOptions icon{32};
    icon.keepAlphaChannel = true;
    // The mask is as high as the card, 3 rows.
    icon.iconMaskHeight = 3;
    Write(dir, QStringLiteral("ico"), Icon({{5, 3, 32, Dib(card, icon)}}));

    // One metafile gathers all the records below, and their order matters: objects are numbered as
    // they are created, and drawing uses the state set so far.
    Metafile m;
    m.Rec(kSetWindowOrg, {0, 0})
        .Rec(kSetWindowExt, {1000, 1000})
        .Rec(kSetMapMode, {kMmAnisotropic})
        .Rec(kSaveDc, {});
    // The brush takes object slot 0 and the pen slot 1, the numbers by which they are selected.
    m.Rec(kCreateBrushIndirect, {2, 0xFF, 0, 4})
        .Rec(kSelectObject, {0})
        .Rec(kCreatePenIndirect, {0, 20, 0, 0xFF00, 0})
        .Rec(kSelectObject, {1});
    // Metafile parameters run backwards, from bottom and right to top and left: this rectangle
    // spans 100 to 500 both ways.
    m.Rec(kRectangle, {500, 500, 100, 100})
        .Rec(kEllipse, {900, 900, 100, 100})
        .Rec(kRoundRect, {50, 50, 900, 900, 0, 0});
    // The end point comes before the start point: from (1000, 500) to (500, 0) around the centre
    // (500, 500), a quarter turn.
    m.Rec(kPie, {0, 500, 500, 1000, 900, 900, 100, 100}).Rec(kChord, {0, 500, 500, 1000, 900, 900, 100, 100});
    m.Rec(kArc, {0, 500, 500, 1000, 900, 900, 100, 100});
    // Point lists run forwards instead: the count, then x and y of each point.
    m.Rec(kPolygon, {3, 0, 0, 10, 0, 0, 10}).Rec(kPolyline, {2, 0, 0, 10, 10});
    m.Rec(kPolyPolygon, {2, 3, 3, 0, 0, 10, 0, 0, 10, 1, 1, 5, 1, 1, 5});
    // 0xFFFF is -1, the latest saved state. Restoring it lifts both clips, which would otherwise
    // cut the text and bitmaps that follow.
    m.Rec(kIntersectClipRect, {500, 500, 0, 0})
        .Rec(kExcludeClipRect, {300, 300, 100, 100})
        .Rec(kRestoreDc, {0xFFFF});
    m.Rec(kMoveTo, {10, 10})
        .Rec(kLineTo, {900, 900})
        .Rec(kSetTextAlign, {24})
        .Rec(kSetTextColor, {0xFF, 0})
        .Rec(kSetBkMode, {1});
    QByteArray font = Words({-200, 0, 0, 0, 700});
    font.append(QByteArray::fromHex("0000008000000000"));
    font.append(QByteArray("IPAGothic").leftJustified(32, '\0'));
    // Slots 0 and 1 are still taken, as nothing deletes the brush or pen, so the font is object 2.
    m.Raw(kCreateFontIndirect, font).Rec(kSelectObject, {2});
    QByteArray ext = Words({500, 500, 4, 6, 0, 0, 900, 900});
    ext.append(QByteArray::fromHex("93fa967b"));
    // One advance for each of the 4 text bytes, not for each character.
    ext.append(Words({100, 0, 100, 0}));
    m.Raw(kExtTextOut, ext);
    // The text comes before its position here; its even length needs no padding byte.
    QByteArray text = Words({2});
    text.append("ab");
    text.append(Words({100, 100}));
    m.Raw(kTextOut, text);
    // The raster operation is stored low word first: 0x0020, 0x00CC is 0x00CC0020, a plain copy.
    // The source is the card's 3 by 5, height first.
    m.Raw(kStretchDib, Words({0x0020, 0x00CC, 0, 3, 5, 0, 0, 300, 300, 0, 0}) + Dib(card, {24}));
    m.Raw(kDibStretchBlt, Words({0x00C6, 0x0088, 3, 5, 0, 0, 300, 300, 0, 0}) + Dib(card, {8}));
    m.Raw(kDibBitBlt, Words({0x0020, 0x00CC, 0, 0, 3, 5, 0, 0}) + Dib(card, {4}));
    m.Raw(kDibCreatePatternBrush, Words({5, 0}) + Dib(card, {1}));
    m.Rec(kPatBlt, {0x0021, 0x00F0, 100, 100, 0, 0});
    // The same records are written with and without the placeable header, which carries the bounds
    // and units per inch.
    Write(dir, QStringLiteral("wmf-placeable"), m.Placeable(0, 0, 1000, 1000, 1440));
    Write(dir, QStringLiteral("wmf-plain"), m.Plain());

    // Files made to stall or exhaust the readers, cut to the run's largest input.
    Write(dir, QStringLiteral("hostile-rle"), HugeRleBitmap(8192));
    Write(dir, QStringLiteral("hostile-ico"), ManyHugeIcon(2000, 8192));
    Write(dir, QStringLiteral("hostile-patblt"), FloodMetafile(Flood::InvertingPatBlt, 1000));
    Write(dir, QStringLiteral("hostile-rectangles"), FloodMetafile(Flood::Rectangle, 4000));
    Write(dir, QStringLiteral("hostile-stretchdib"), FloodMetafile(Flood::InvertingStretchDib, 500));
    Write(dir, QStringLiteral("hostile-polygons"), ManyPointMetafile(2, 15000));
    Write(dir, QStringLiteral("hostile-brushes"), PatternBrushMetafile(40, 8192));
    return 0;
}
