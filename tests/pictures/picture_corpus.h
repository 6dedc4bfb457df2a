#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "qt/pictures/wmf_records.h"

// Picture files written byte by byte for the loader tests: bitmaps of every kind, icons, metafiles.
namespace kamiba::corpus {

// Metafile records are written by their names.
using namespace kamiba::wmf;

inline void Put16(QByteArray& b, int v) {
    b.append(static_cast<char>(v & 0xFF)).append(static_cast<char>((v >> 8) & 0xFF));
}
inline void Put32(QByteArray& b, std::int64_t v) {
    Put16(b, static_cast<int>(v & 0xFFFF));
    Put16(b, static_cast<int>((v >> 16) & 0xFFFF));
}

struct DibOptions {
    int bpp = 24;
    bool topDown = false;
    int headerSize = 40;            // 12 (core), 40, 108 or 124
    bool bitFields = false;         // 16 bits 5-6-5, or 32 bits with alpha in a version 5 header
    bool keepAlphaChannel = false;  // 32 bits: write the image's alpha
    int iconMaskHeight = 0;         // > 0: an icon image: doubled height and this AND mask after the pixels
};

// The colour table of an image with few colours, in order of first appearance.
inline std::vector<QRgb> PaletteOf(const QImage& img) {
    std::vector<QRgb> palette;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb c = img.pixel(x, y) | 0xFF000000u;
            bool found = false;
            for (QRgb p : palette) found = found || p == c;
            if (!found) palette.push_back(c);
        }
    return palette;
}

// A DIB (header, masks, colour table, pixels) holding img at the given depth; pixels of an icon's
// mask are transparent where img's alpha is 0.
inline QByteArray Dib(const QImage& img, const DibOptions& o) {
    const int w = img.width(), h = img.height();
    QByteArray b;
    const std::vector<QRgb> palette = o.bpp <= 8 ? PaletteOf(img) : std::vector<QRgb>{};
    const int storedHeight = o.iconMaskHeight > 0 ? 2 * h : (o.topDown ? -h : h);
    if (o.headerSize == 12) {
        Put32(b, 12);
        Put16(b, w);
        Put16(b, storedHeight);
        Put16(b, 1);
        Put16(b, o.bpp);
    } else {
        Put32(b, o.headerSize);
        Put32(b, w);
        Put32(b, storedHeight);
        Put16(b, 1);
        Put16(b, o.bpp);
        Put32(b, o.bitFields ? 3 : 0);
        Put32(b, 0);
        Put32(b, 2835);
        Put32(b, 2835);
        Put32(b, static_cast<std::int64_t>(palette.size()));
        Put32(b, 0);
        if (o.headerSize > 40) {
            const bool five = o.bpp == 16;
            Put32(b, o.bitFields ? (five ? 0xF800 : 0x00FF0000) : 0);
            Put32(b, o.bitFields ? (five ? 0x07E0 : 0x0000FF00) : 0);
            Put32(b, o.bitFields ? (five ? 0x001F : 0x000000FF) : 0);
            Put32(b, o.bitFields && !five ? 0xFF000000 : 0);
            while (b.size() < o.headerSize) b.append('\0');
        } else if (o.bitFields) {
            Put32(b, o.bpp == 16 ? 0xF800 : 0x00FF0000);
            Put32(b, o.bpp == 16 ? 0x07E0 : 0x0000FF00);
            Put32(b, o.bpp == 16 ? 0x001F : 0x000000FF);
        }
    }
    // A core header's colour table always has an entry for every index.
    std::vector<QRgb> table = palette;
    if (o.headerSize == 12 && o.bpp <= 8) table.resize(std::size_t{1} << o.bpp, qRgb(0, 0, 0));
    for (QRgb c : table) {
        b.append(static_cast<char>(qBlue(c)))
            .append(static_cast<char>(qGreen(c)))
            .append(static_cast<char>(qRed(c)));
        if (o.headerSize != 12) b.append('\0');
    }
    auto indexOf = [&](QRgb c) {
        for (std::size_t i = 0; i < palette.size(); ++i)
            if (palette[i] == (c | 0xFF000000u)) return static_cast<int>(i);
        return 0;
    };
    const int stride = ((w * o.bpp + 31) / 32) * 4;
    for (int r = 0; r < h; ++r) {
        const int y = (o.topDown && o.iconMaskHeight == 0) ? r : h - 1 - r;
        QByteArray row(stride, '\0');
        for (int x = 0; x < w; ++x) {
            const QRgb c = img.pixel(x, y);
            switch (o.bpp) {
                case 1:
                    row[x / 8] = static_cast<char>(row[x / 8] | (indexOf(c) << (7 - x % 8)));
                    break;
                case 4:
                    row[x / 2] = static_cast<char>(row[x / 2] | (indexOf(c) << (x % 2 == 0 ? 4 : 0)));
                    break;
                case 8:
                    row[x] = static_cast<char>(indexOf(c));
                    break;
                case 16: {
                    const int v = o.bitFields
                                      ? ((qRed(c) >> 3) << 11) | ((qGreen(c) >> 2) << 5) | (qBlue(c) >> 3)
                                      : ((qRed(c) >> 3) << 10) | ((qGreen(c) >> 3) << 5) | (qBlue(c) >> 3);
                    row[2 * x] = static_cast<char>(v & 0xFF);
                    row[2 * x + 1] = static_cast<char>(v >> 8);
                    break;
                }
                default: {
                    const int k = x * o.bpp / 8;
                    row[k] = static_cast<char>(qBlue(c));
                    row[k + 1] = static_cast<char>(qGreen(c));
                    row[k + 2] = static_cast<char>(qRed(c));
                    if (o.bpp == 32) row[k + 3] = static_cast<char>(o.keepAlphaChannel ? qAlpha(c) : 0);
                    break;
                }
            }
        }
        b.append(row);
    }
    if (o.iconMaskHeight > 0) {
        const int maskStride = ((w + 31) / 32) * 4;
        for (int r = 0; r < h; ++r) {
            const int y = h - 1 - r;
            QByteArray row(maskStride, '\0');
            for (int x = 0; x < w; ++x)
                if (qAlpha(img.pixel(x, y)) == 0)
                    row[x / 8] = static_cast<char>(row[x / 8] | (1 << (7 - x % 8)));
            b.append(row);
        }
    }
    return b;
}

// A bitmap file: the file header before a DIB.
inline QByteArray BitmapFile(const QByteArray& dib, int paletteAndMaskBytes) {
    QByteArray b("BM");
    Put32(b, 14 + dib.size());
    Put32(b, 0);
    const int headerSize = static_cast<unsigned char>(dib[0]) | (static_cast<unsigned char>(dib[1]) << 8);
    Put32(b, 14 + headerSize + paletteAndMaskBytes);
    return b + dib;
}

// A bitmap file of img at the given depth.
inline QByteArray Bmp(const QImage& img, const DibOptions& o) {
    std::size_t colours = o.bpp <= 8 ? PaletteOf(img).size() : 0;
    if (o.headerSize == 12 && o.bpp <= 8) colours = std::size_t{1} << o.bpp;
    const int entry = o.headerSize == 12 ? 3 : 4;
    const int masks = (o.bitFields && o.headerSize == 40) ? 12 : 0;
    return BitmapFile(Dib(img, o), static_cast<int>(colours) * entry + masks);
}

// A bitmap file of run-length encoded pixels (compression 1: 8 bits, 2: 4 bits), 6 x 3 by default, with
// a palette of white, red, green and blue by default.
inline QByteArray RleBitmap(int compression, const QByteArray& runs, QSize size = {6, 3},
                            const std::vector<QRgb>& palette = {qRgb(255, 255, 255), qRgb(255, 0, 0),
                                                                qRgb(0, 255, 0), qRgb(0, 0, 255)}) {
    QByteArray b("BM");
    const auto colours = static_cast<int>(palette.size());
    Put32(b, 14 + 40 + 4 * colours + runs.size());
    Put32(b, 0);
    Put32(b, 14 + 40 + 4 * colours);
    Put32(b, 40);
    Put32(b, size.width());
    Put32(b, size.height());
    Put16(b, 1);
    Put16(b, compression == 1 ? 8 : 4);
    Put32(b, compression);
    Put32(b, runs.size());
    Put32(b, 2835);
    Put32(b, 2835);
    Put32(b, colours);
    Put32(b, 0);
    for (const QRgb c : palette)
        b.append(static_cast<char>(qBlue(c)))
            .append(static_cast<char>(qGreen(c)))
            .append(static_cast<char>(qRed(c)))
            .append('\0');
    return b + runs;
}

// A bitmap file of one colour: the one plain picture the tests show.
inline QByteArray SolidBitmap(int width, int height, QRgb colour) {
    QImage img(width, height, QImage::Format_ARGB32);
    img.fill(colour);
    return Bmp(img, {24});
}

// An icon file of these images (each its own DIB or PNG bytes) with their sizes.
struct IconImage {
    int width, height, bpp;
    QByteArray bytes;
};
inline QByteArray Icon(const std::vector<IconImage>& images) {
    QByteArray header, data;
    Put16(header, 0);
    Put16(header, 1);
    Put16(header, static_cast<int>(images.size()));
    std::int64_t offset = 6 + 16 * static_cast<std::int64_t>(images.size());
    for (const IconImage& i : images) {
        header.append(static_cast<char>(i.width & 0xFF)).append(static_cast<char>(i.height & 0xFF));
        header.append('\0').append('\0');
        Put16(header, 1);
        Put16(header, i.bpp);
        Put32(header, i.bytes.size());
        Put32(header, offset);
        offset += i.bytes.size();
        data.append(i.bytes);
    }
    return header + data;
}

// A metafile written record by record; Placeable() puts the placeable header in front.
class Metafile {
public:
    // A record of 16-bit parameters.
    Metafile& Rec(Function function, std::initializer_list<int> words) {
        QByteArray params;
        for (int w : words) Put16(params, w);
        return Raw(function, params);
    }
    // A record with its parameter bytes as given (padded to whole words).
    Metafile& Raw(Function function, QByteArray params) {
        if (params.size() % 2) params.append('\0');
        Put32(records_, 3 + params.size() / 2);
        Put16(records_, function);
        records_.append(params);
        ++objects_;
        return *this;
    }
    QByteArray Plain() const {
        QByteArray b;
        Put16(b, 1);
        Put16(b, kHeaderWords);
        Put16(b, 0x0300);
        Put32(b, 9 + (records_.size() + 6) / 2);
        Put16(b, objects_);
        Put32(b, 0);
        Put16(b, 0);
        b.append(records_);
        Put32(b, 3);
        Put16(b, kEof);
        return b;
    }
    QByteArray Placeable(int left, int top, int right, int bottom, int inch) const {
        QByteArray b;
        Put32(b, kPlaceableKey);
        Put16(b, 0);
        Put16(b, left);
        Put16(b, top);
        Put16(b, right);
        Put16(b, bottom);
        Put16(b, inch);
        Put32(b, 0);
        int sum = 0;
        for (int i = 0; i < 20; i += 2)
            sum ^= static_cast<unsigned char>(b[i]) | (static_cast<unsigned char>(b[i + 1]) << 8);
        Put16(b, sum);
        return b + Plain();
    }

private:
    QByteArray records_;
    int objects_ = 0;
};

// Clip art: 8000 records of brushes, rectangles and ellipses on 10000 x 10000 units.
inline QByteArray ClipArt() {
    Metafile m;
    m.Rec(kSetWindowOrg, {0, 0}).Rec(kSetWindowExt, {10000, 10000});
    m.Rec(kCreatePenIndirect, {0, 10, 0, 0, 0}).Rec(kSelectObject, {0});
    for (int i = 0; i < 2000; ++i) {
        m.Rec(kCreateBrushIndirect, {0, (i * 37) & 0xFFFF, i & 255, 0}).Rec(kSelectObject, {1});
        m.Rec(kRectangle, {(i * 7) % 9000 + 500, (i * 13) % 9000 + 500, (i * 7) % 9000, (i * 13) % 9000});
        m.Rec(kEllipse, {(i * 11) % 9000 + 800, (i * 3) % 9000 + 800, (i * 11) % 9000, (i * 3) % 9000});
        m.Rec(kDeleteObject, {1});
    }
    return m.Placeable(0, 0, 10000, 10000, 1440);
}

// --- files made to stall or exhaust a reader: small files that claim or cost far more than they hold

// A run-length encoded 8-bit DIB of side x side pixels (bottom-up; an icon image when iconHeight)
// whose few runs cover next to nothing: reading it costs its claimed size.
inline QByteArray HugeRleDib(int side, bool iconHeight = false) {
    QByteArray b;
    Put32(b, 40);
    Put32(b, side);
    Put32(b, iconHeight ? 2 * side : side);
    Put16(b, 1);
    Put16(b, 8);
    Put32(b, 1);
    Put32(b, 0);
    Put32(b, 2835);
    Put32(b, 2835);
    Put32(b, 2);
    Put32(b, 0);
    b.append(
        QByteArray::fromHex("0000ff00"
                            "ff000000"));                                 // red, blue
    for (int i = 0; i < 500; ++i) b.append(QByteArray::fromHex("0801"));  // eight blue pixels
    b.append(QByteArray::fromHex("0001"));
    return b;
}

inline QByteArray HugeRleBitmap(int side) {
    return BitmapFile(HugeRleDib(side), 8);
}

// An icon of many entries, each the same huge run-length encoded image.
inline QByteArray ManyHugeIcon(int entries, int side) {
    const QByteArray dib = HugeRleDib(side, true);
    QByteArray b;
    Put16(b, 0);
    Put16(b, 1);
    Put16(b, entries);
    const std::int64_t offset = 6 + 16 * static_cast<std::int64_t>(entries);
    for (int i = 0; i < entries; ++i) {
        b.append('\0').append('\0').append('\0').append('\0');
        Put16(b, 1);
        Put16(b, 8);
        Put32(b, dib.size());
        Put32(b, offset);
    }
    return b + dib;
}

// A metafile of 1000 x 1000 units whose records each touch the whole frame, count times over.
enum class Flood { InvertingPatBlt, Rectangle, InvertingStretchDib };
inline QByteArray FloodMetafile(Flood kind, int count) {
    Metafile m;
    m.Rec(kSetWindowOrg, {0, 0}).Rec(kSetWindowExt, {1000, 1000});
    m.Rec(kCreateBrushIndirect, {0, 0xFF, 0, 0}).Rec(kSelectObject, {0});
    QByteArray stretch;
    if (kind == Flood::InvertingStretchDib) {
        // Destination inverted with a 2 x 2 source stretched over the frame: pixel by pixel.
        QImage src(2, 2, QImage::Format_ARGB32);
        src.fill(qRgb(0, 0, 255));
        for (int w : {0x0046, 0x0066, 0, 2, 2, 0, 0, 1000, 1000, 0, 0}) Put16(stretch, w);
        stretch.append(Dib(src, {24}));
    }
    for (int i = 0; i < count; ++i) {
        if (kind == Flood::InvertingPatBlt) m.Rec(kPatBlt, {0x0009, 0x0055, 1000, 1000, 0, 0});
        if (kind == Flood::Rectangle) m.Rec(kRectangle, {1000, 1000, 0, 0});
        if (kind == Flood::InvertingStretchDib) m.Raw(kStretchDib, stretch);
    }
    return m.Placeable(0, 0, 1000, 1000, 1440);
}

// Polygons of many points each, zigzagging across the frame.
inline QByteArray ManyPointMetafile(int polygons, int points) {
    Metafile m;
    m.Rec(kSetWindowOrg, {0, 0}).Rec(kSetWindowExt, {1000, 1000});
    QByteArray poly;
    Put16(poly, points);
    for (int i = 0; i < points; ++i) {
        Put16(poly, (i * 37) % 1000);
        Put16(poly, (i % 2) * 1000);
    }
    for (int i = 0; i < polygons; ++i) m.Raw(kPolygon, poly);
    return m.Placeable(0, 0, 1000, 1000, 1440);
}

// Pattern brushes of huge run-length encoded bitmaps, kept in the object table.
inline QByteArray PatternBrushMetafile(int brushes, int side) {
    Metafile m;
    m.Rec(kSetWindowOrg, {0, 0}).Rec(kSetWindowExt, {1000, 1000});
    QByteArray params;
    Put16(params, 0);
    Put16(params, 0);
    params.append(HugeRleDib(side));
    for (int i = 0; i < brushes; ++i) m.Raw(kDibCreatePatternBrush, params);
    m.Rec(kSelectObject, {0}).Rec(kRectangle, {1000, 1000, 0, 0});
    return m.Placeable(0, 0, 1000, 1000, 1440);
}

// The worst files of each kind, with names their readers go by.
inline std::vector<std::pair<std::string, QByteArray>> HostilePictures() {
    return {
        {"huge.rle", HugeRleBitmap(8192)},
        {"entries.ico", ManyHugeIcon(2000, 8192)},
        {"patblt.wmf", FloodMetafile(Flood::InvertingPatBlt, 1000)},
        {"rectangles.wmf", FloodMetafile(Flood::Rectangle, 1'000'000)},
        {"stretchdib.wmf", FloodMetafile(Flood::InvertingStretchDib, 1000)},
        {"polygons.wmf", ManyPointMetafile(200, 30000)},
        {"brushes.wmf", PatternBrushMetafile(40, 8192)},
    };
}

}  // namespace kamiba::corpus
