// The picture readers on a corpus the tests write themselves: bitmaps of every depth and encoding,
// icons, and metafiles with each group of records the player knows.
#include "qt/pictures/pictures.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QFontMetricsF>
#include <QPainter>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/cp932.h"
#include "picture_corpus.h"
#include "qt/pictures/bitmap_reader.h"
#include "qt/pictures/wmf_player.h"
#include "qt/qt_platform.h"

#ifdef KAMIBA_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace kamiba {
namespace {

using namespace corpus;

// A 7 x 3 test card (an odd width pads every row) in colours every depth holds exactly.
QImage Card(int colours) {
    static const QRgb kColours[] = {qRgb(0, 0, 0),     qRgb(255, 255, 255), qRgb(255, 0, 0),
                                    qRgb(0, 255, 0),   qRgb(0, 0, 255),     qRgb(255, 255, 0),
                                    qRgb(0, 255, 255), qRgb(255, 0, 255)};
    QImage img(7, 3, QImage::Format_ARGB32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 7; ++x) img.setPixel(x, y, kColours[(x + 2 * y) % colours]);
    return img;
}

void ExpectSamePixels(const QImage& got, const QImage& want, const std::string& name) {
    ASSERT_FALSE(got.isNull()) << name;
    ASSERT_EQ(got.size(), want.size()) << name;
    for (int y = 0; y < want.height(); ++y)
        for (int x = 0; x < want.width(); ++x)
            ASSERT_EQ(QColor(got.pixel(x, y)), QColor(want.pixel(x, y))) << name << " at " << x << "," << y;
}

struct BitmapRow {
    const char* name;
    DibOptions options;
    int colours;
};

TEST(BitmapReader, EveryDepthAndLayoutReadsBackItsPixels) {
    const BitmapRow rows[] = {
        {"Mono", {1}, 2},
        {"Four", {4}, 8},
        {"Eight", {8}, 8},
        {"Sixteen555", {16}, 8},
        {"Sixteen565", {16, false, 40, true}, 8},
        {"TwentyFour", {24}, 8},
        {"ThirtyTwo", {32}, 8},
        {"ThirtyTwoFieldsV5", {32, false, 124, true}, 8},
        {"TopDown", {24, true}, 8},
        {"TopDownEight", {8, true}, 8},
        {"CoreHeader", {8, false, 12}, 8},
        {"V4Header", {24, false, 108}, 8},
    };
    for (const BitmapRow& r : rows) {
        const QImage want = Card(r.colours);
        ExpectSamePixels(ReadBitmapFile(Bmp(want, r.options)), want, r.name);
        // The same bitmap without its file header, as some .dib and .rle files come.
        ExpectSamePixels(ReadBitmapFile(Dib(want, r.options)), want, std::string(r.name) + "Bare");
    }
}

// A 6 x 3 bitmap with run-length encoded pixels and a two-colour-or-more palette.
QByteArray RleBitmap(int compression, const QByteArray& runs) {
    QByteArray b("BM");
    const int colours = 4;
    Put32(b, 14 + 40 + 4 * colours + runs.size());
    Put32(b, 0);
    Put32(b, 14 + 40 + 4 * colours);
    Put32(b, 40);
    Put32(b, 6);
    Put32(b, 3);
    Put16(b, 1);
    Put16(b, compression == 1 ? 8 : 4);
    Put32(b, compression);
    Put32(b, runs.size());
    Put32(b, 2835);
    Put32(b, 2835);
    Put32(b, colours);
    Put32(b, 0);
    b.append(
        QByteArray::fromHex("ffffff00"
                            "0000ff00"
                            "00ff0000"
                            "ff000000"));  // white, red, green, blue
    return b + runs;
}

TEST(BitmapReader, RunLengthEncodingsDecodeRunsAbsoluteRunsDeltasAndEnds) {
    const QRgb W = qRgb(255, 255, 255), R = qRgb(255, 0, 0), G = qRgb(0, 255, 0), B = qRgb(0, 0, 255);
    struct Row {
        const char* name;
        int compression;
        QByteArray runs;
        std::vector<std::vector<QRgb>> want;  // top row first
    };
    const std::vector<Row> rows = {
        // Bottom row: a run of 4 red and a run of 2 green; middle row: an absolute run of 3 (padded)
        // and a run; top row: a delta of 2 right, then blue, then the end of the bitmap.
        {"Rle8",
         1,
         QByteArray::fromHex("0401"
                             "0202"
                             "0000"
                             "0003010203 00"
                             "0301"
                             "0000"
                             "00020200"
                             "0103"
                             "0001"),
         {{W, W, B, W, W, W}, {R, G, B, R, R, R}, {R, R, R, R, G, G}}},
        // Runs alternate two colours; an absolute run of 5 takes 3 bytes and a padding byte.
        {"Rle4",
         2,
         QByteArray::fromHex("0612"
                             "0000"
                             "0005 1230 0000"
                             "0133"
                             "0000"
                             "0333"
                             "0001"),
         {{B, B, B, W, W, W}, {R, G, B, W, W, B}, {R, G, R, G, R, G}}},
        // A bitmap that stops early: what it never reached is the first colour.
        {"Rle8Short",
         1,
         QByteArray::fromHex("0301"),
         {{W, W, W, W, W, W}, {W, W, W, W, W, W}, {R, R, R, W, W, W}}},
    };
    for (const Row& r : rows) {
        QImage want(6, 3, QImage::Format_ARGB32);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 6; ++x)
                want.setPixel(x, y, r.want[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)]);
        QByteArray runs = r.runs;
        runs.replace(' ', "");
        ExpectSamePixels(ReadBitmapFile(RleBitmap(r.compression, runs)), want, r.name);
    }
}

TEST(BitmapReader, AnIconGivesItsLargestImageWithItsMaskOrAlpha) {
    QImage small = Card(8).scaled(16, 16);
    QImage middle(32, 32, QImage::Format_ARGB32);
    middle.fill(qRgba(0, 0, 255, 128));
    QImage large(48, 48, QImage::Format_ARGB32);
    large.fill(qRgb(0, 255, 0));
    for (int x = 0; x < 48; ++x) large.setPixel(x, 0, qRgba(0, 0, 0, 0));  // masked: the top row
    DibOptions icon8{8};
    icon8.iconMaskHeight = 16;
    DibOptions icon32{32};
    icon32.keepAlphaChannel = true;
    icon32.iconMaskHeight = 32;
    DibOptions icon24{24};
    icon24.iconMaskHeight = 48;
    const QByteArray file = Icon({{16, 16, 8, Dib(small, icon8)},
                                  {48, 48, 24, Dib(large, icon24)},
                                  {32, 32, 32, Dib(middle, icon32)}});
    const QImage got = ReadIconFile(file);
    ASSERT_EQ(got.size(), QSize(48, 48));
    EXPECT_EQ(qAlpha(got.pixel(5, 0)), 0);
    EXPECT_EQ(QColor::fromRgba(got.pixel(5, 5)), QColor(0, 255, 0));

    // Alone, the 32-bit image keeps its alpha and ignores the mask.
    const QImage alpha = ReadIconFile(Icon({{32, 32, 32, Dib(middle, icon32)}}));
    ASSERT_EQ(alpha.size(), QSize(32, 32));
    EXPECT_EQ(QColor::fromRgba(alpha.pixel(3, 3)), QColor(0, 0, 255, 128));
}

TEST(BitmapReader, MalformedBitmapsAndIconsGiveNothing) {
    const QByteArray good = Bmp(Card(8), {24});
    const std::vector<std::pair<const char*, QByteArray>> rows = {
        {"Empty", {}},
        {"HeaderOnly", good.left(30)},
        {"PixelsCut", good.left(good.size() - 4)},
        {"NoWidth", QByteArray(good).replace(18, 4, QByteArray(4, '\0'))},
        {"Huge", QByteArray(good).replace(18, 8, QByteArray::fromHex("ffff0000ffff0000"))},
        {"BadDepth", QByteArray(good).replace(28, 2, QByteArray::fromHex("0700"))},
        {"IconPastItsEnd", QByteArray::fromHex("000001000100101000000100200000010000ffff0000")},
    };
    for (const auto& [name, bytes] : rows) {
        EXPECT_TRUE(ReadBitmapFile(bytes).isNull()) << name;
        EXPECT_TRUE(ReadIconFile(bytes).isNull()) << name;
    }
}

// --- metafiles

constexpr int kNullPen = 5;

int Lo(QRgb c) {
    return qRed(c) | (qGreen(c) << 8);
}
int Hi(QRgb c) {
    return qBlue(c);
}

// A 1000 x 1000 unit picture at 1000 units per inch, drawn on 100 x 100 pixels: 10 units a pixel.
QImage Draw(const std::function<void(Metafile&)>& records) {
    Metafile m;
    m.Rec(kSetWindowOrg, {0, 0}).Rec(kSetWindowExt, {1000, 1000});
    records(m);
    return RenderMetafile(m.Placeable(0, 0, 1000, 1000, 1000), 100, 100);
}

// A solid brush of this colour and no pen, selected (objects 0 and 1).
void SolidFill(Metafile& m, QRgb c) {
    m.Rec(kCreateBrushIndirect, {0, Lo(c), Hi(c), 0}).Rec(kSelectObject, {0});
    m.Rec(kCreatePenIndirect, {kNullPen, 0, 0, 0, 0}).Rec(kSelectObject, {1});
}

QColor At(const QImage& img, int x, int y) {
    return QColor::fromRgba(img.pixel(x, y));
}

const QColor kClear(0, 0, 0, 0);
const QRgb kRed = qRgb(255, 0, 0), kBlue = qRgb(0, 0, 255), kGreen = qRgb(0, 255, 0);

TEST(MetafilePlayer, TheSizeComesFromThePlaceableBoxOrTheWindowExtent) {
    Metafile m;
    m.Rec(kSetWindowOrg, {0, 0}).Rec(kSetWindowExt, {900, 1500});
    EXPECT_EQ(MetafileSizeTwips(m.Placeable(0, 0, 3000, 1800, 2880)), QSizeF(1500, 900));
    EXPECT_EQ(MetafileSizeTwips(m.Plain()), QSizeF(1500, 900));
    Metafile himetric;
    himetric.Rec(kSetMapMode, {kMmHiMetric}).Rec(kSetWindowExt, {-2540, 2540});
    EXPECT_EQ(MetafileSizeTwips(himetric.Plain()), QSizeF(1440, 1440));
    EXPECT_EQ(MetafileSizeTwips(Metafile().Plain()), std::nullopt);
    EXPECT_EQ(MetafileSizeTwips("not a metafile"), std::nullopt);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("chart.wmf"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(m.Placeable(0, 0, 1500, 900, 1440));
    f.close();
    QtPlatform platform(QStringLiteral("/nonexistent/KAMIBA.INI"));
    EXPECT_EQ(platform.LoadPicture(path.toStdString()), std::optional<TwipSize>(TwipSize{1500, 900}));
}

TEST(MetafilePlayer, WindowAndViewportMapTheDrawing) {
    struct Row {
        const char* name;
        std::function<void(Metafile&)> mapping;
        QPoint red, clear;
    };
    const std::vector<Row> rows = {
        {"Identity", [](Metafile&) {}, {30, 30}, {70, 70}},
        // The window moved: the rectangle at 100..500 lands 20 pixels further left and up.
        {"WindowOrigin",
         [](Metafile& m) {
             m.Rec(kSetWindowOrg, {200, 200});
         },
         {10, 10},
         {40, 40}},
        // A window twice as large halves the drawing.
        {"WindowExtent",
         [](Metafile& m) {
             m.Rec(kSetWindowExt, {2000, 2000});
         },
         {15, 15},
         {40, 40}},
        // y grows upwards: the rectangle sits at the bottom.
        {"FlippedWindow",
         [](Metafile& m) {
             m.Rec(kSetWindowOrg, {1000, 0}).Rec(kSetWindowExt, {-1000, 1000});
         },
         {30, 70},
         {30, 30}},
        {"ViewportOrigin",
         [](Metafile& m) {
             m.Rec(kSetViewportOrg, {500, 500});
         },
         {80, 80},
         {30, 30}},
        {"ScaledWindow",
         [](Metafile& m) {
             m.Rec(kScaleWindowExt, {2, 1, 2, 1});
         },
         {80, 80},
         {5, 5}},
        {"OffsetWindow",
         [](Metafile& m) {
             m.Rec(kOffsetWindowOrg, {-400, -400});
         },
         {70, 70},
         {30, 30}},
        // Isotropic: the smaller scale for both axes.
        {"Isotropic",
         [](Metafile& m) {
             m.Rec(kSetMapMode, {kMmIsotropic}).Rec(kSetWindowExt, {1000, 2000});
         },
         {15, 15},
         {40, 40}},
    };
    for (const Row& r : rows) {
        const QImage img = Draw([&](Metafile& m) {
            r.mapping(m);
            SolidFill(m, kRed);
            m.Rec(kRectangle, {500, 500, 100, 100});
        });
        EXPECT_EQ(At(img, r.red.x(), r.red.y()), QColor(kRed)) << r.name;
        EXPECT_EQ(At(img, r.clear.x(), r.clear.y()), kClear) << r.name;
    }
}

TEST(MetafilePlayer, ShapesFillWithTheBrushAndStrokeWithThePen) {
    struct Row {
        const char* name;
        std::function<void(Metafile&)> shape;
        std::vector<QPoint> filled, clear;
    };
    const std::vector<Row> rows = {
        {"Ellipse",
         [](Metafile& m) {
             m.Rec(kEllipse, {900, 900, 100, 100});
         },
         {{50, 50}, {50, 15}},
         {{13, 13}, {87, 87}}},
        {"RoundRect",
         [](Metafile& m) {
             m.Rec(kRoundRect, {400, 400, 900, 900, 100, 100});
         },
         {{50, 50}, {50, 12}},
         {{11, 11}}},
        // A pie from the right (0 degrees) counter-clockwise to the top (90 degrees): the upper right
        // quarter.
        {"Pie",
         [](Metafile& m) {
             m.Rec(kPie, {0, 500, 500, 1000, 900, 900, 100, 100});
         },
         {{65, 35}},
         {{35, 35}, {35, 65}, {65, 65}}},
        // A chord over the same arc: the segment beyond the line from right to top.
        {"Chord",
         [](Metafile& m) {
             m.Rec(kChord, {0, 500, 500, 1000, 900, 900, 100, 100});
         },
         {{74, 26}},
         {{60, 40}, {35, 65}}},
        {"Polygon",
         [](Metafile& m) {
             m.Rec(kPolygon, {3, 100, 100, 900, 100, 100, 900});
         },
         {{20, 20}},
         {{80, 80}}},
        // Two nested squares: the inner one is a hole with the alternate rule.
        {"PolyPolygonAlternate",
         [](Metafile& m) {
             m.Rec(kPolyPolygon,
                   {2, 4, 4, 100, 100, 900, 100, 900, 900, 100, 900, 300, 300, 700, 300, 700, 700, 300, 700});
         },
         {{20, 20}},
         {{50, 50}}},
        {"PolyPolygonWinding",
         [](Metafile& m) {
             m.Rec(kSetPolyFillMode, {2});
             m.Rec(kPolyPolygon,
                   {2, 4, 4, 100, 100, 900, 100, 900, 900, 100, 900, 300, 300, 700, 300, 700, 700, 300, 700});
         },
         {{20, 20}, {50, 50}},
         {}},
        {"PatBlt",
         [](Metafile& m) {
             m.Rec(kPatBlt, {0x0021, 0x00F0, 400, 400, 100, 100});
         },
         {{30, 30}},
         {{60, 60}}},
    };
    for (const Row& r : rows) {
        const QImage img = Draw([&](Metafile& m) {
            SolidFill(m, kRed);
            r.shape(m);
        });
        for (QPoint p : r.filled)
            EXPECT_EQ(At(img, p.x(), p.y()), QColor(kRed)) << r.name << " " << p.x() << "," << p.y();
        for (QPoint p : r.clear)
            EXPECT_EQ(At(img, p.x(), p.y()), kClear) << r.name << " " << p.x() << "," << p.y();
    }
}

TEST(MetafilePlayer, PensDrawLinesArcsAndOutlines) {
    const QImage img = Draw([](Metafile& m) {
        m.Rec(kCreateBrushIndirect, {1, 0, 0, 0}).Rec(kSelectObject, {0});                    // hollow brush
        m.Rec(kCreatePenIndirect, {0, 60, 0, Lo(kBlue), Hi(kBlue)}).Rec(kSelectObject, {1});  // 6 pixels wide
        m.Rec(kMoveTo, {100, 100}).Rec(kLineTo, {100, 900});    // a line along y = 10
        m.Rec(kPolyline, {3, 100, 900, 500, 500, 900, 900});    // a polyline
        m.Rec(kRectangle, {800, 800, 300, 300});                // an outline only
        m.Rec(kArc, {500, 900, 500, 900, 900, 900, 100, 100});  // an arc, full circle
    });
    EXPECT_EQ(At(img, 50, 10), QColor(kBlue));
    EXPECT_EQ(At(img, 30, 70), QColor(kBlue));  // on the polyline from (10, 90) to (50, 50)
    EXPECT_EQ(At(img, 30, 55), QColor(kBlue));  // the rectangle's left edge
    EXPECT_EQ(At(img, 55, 45), kClear);         // inside the hollow rectangle
    EXPECT_EQ(At(img, 50, 90), QColor(kBlue));  // the bottom of the circle
}

TEST(MetafilePlayer, HatchesAndPatternsFillWithTheirBackground) {
    const QImage opaque = Draw([](Metafile& m) {
        m.Rec(kSetBkColor, {Lo(kGreen), Hi(kGreen)});  // background colour
        m.Rec(kCreateBrushIndirect, {2, Lo(kBlue), Hi(kBlue), 4}).Rec(kSelectObject, {0});  // a cross hatch
        m.Rec(kCreatePenIndirect, {kNullPen, 0, 0, 0, 0}).Rec(kSelectObject, {1});
        m.Rec(kRectangle, {900, 900, 100, 100});
    });
    int blue = 0, green = 0, clear = 0;
    for (int x = 20; x < 36; ++x) {
        const QColor c = At(opaque, x, 20);
        blue += c == QColor(kBlue);
        green += c == QColor(kGreen);
        clear += c.alpha() == 0;
    }
    EXPECT_GT(blue, 0);
    EXPECT_GT(green, 0);
    EXPECT_EQ(clear, 0);

    const QImage transparent = Draw([](Metafile& m) {
        m.Rec(kSetBkMode, {1});
        m.Rec(kCreateBrushIndirect, {2, Lo(kBlue), Hi(kBlue), 4}).Rec(kSelectObject, {0});
        m.Rec(kCreatePenIndirect, {kNullPen, 0, 0, 0, 0}).Rec(kSelectObject, {1});
        m.Rec(kRectangle, {900, 900, 100, 100});
    });
    int gaps = 0;
    for (int x = 20; x < 36; ++x) gaps += At(transparent, x, 21).alpha() == 0;
    EXPECT_GT(gaps, 0);

    // A pattern brush from a DIB: a 2 x 1 pattern of red and blue.
    QImage pattern(2, 1, QImage::Format_ARGB32);
    pattern.setPixel(0, 0, kRed);
    pattern.setPixel(1, 0, kBlue);
    QByteArray brush;
    Put16(brush, 5);
    Put16(brush, 0);
    brush.append(Dib(pattern, {24}));
    const QImage patterned = Draw([&](Metafile& m) {
        m.Raw(kDibCreatePatternBrush, brush).Rec(kSelectObject, {0});
        m.Rec(kCreatePenIndirect, {kNullPen, 0, 0, 0, 0}).Rec(kSelectObject, {1});
        m.Rec(kRectangle, {900, 900, 100, 100});
    });
    EXPECT_NE(At(patterned, 40, 40), At(patterned, 41, 40));
    EXPECT_TRUE(At(patterned, 40, 40) == QColor(kRed) || At(patterned, 40, 40) == QColor(kBlue));
}

TEST(MetafilePlayer, ObjectsAreSelectedByIndexAndDeletedSlotsAreReused) {
    const QImage img = Draw([](Metafile& m) {
        m.Rec(kCreatePenIndirect, {kNullPen, 0, 0, 0, 0}).Rec(kSelectObject, {0});  // object 0: no pen
        m.Rec(kCreateBrushIndirect, {0, Lo(kRed), Hi(kRed), 0});                    // object 1: red
        m.Rec(kCreateBrushIndirect, {0, Lo(kBlue), Hi(kBlue), 0});                  // object 2: blue
        m.Rec(kSelectObject, {2}).Rec(kRectangle, {500, 500, 0, 0});                // blue, top left
        m.Rec(kDeleteObject, {1});                                                  // red is gone
        m.Rec(kCreateBrushIndirect, {0, Lo(kGreen), Hi(kGreen), 0});                // green takes slot 1
        m.Rec(kSelectObject, {1}).Rec(kRectangle, {1000, 1000, 500, 500});          // green, bottom right
        m.Rec(kSelectObject, {7}).Rec(kRectangle, {1000, 500, 500, 0});  // no such object: still green
    });
    EXPECT_EQ(At(img, 25, 25), QColor(kBlue));
    EXPECT_EQ(At(img, 75, 75), QColor(kGreen));
    EXPECT_EQ(At(img, 25, 75), QColor(kGreen));
}

TEST(MetafilePlayer, ClippingAndSavedStates) {
    const QImage img = Draw([](Metafile& m) {
        SolidFill(m, kRed);
        m.Rec(kSaveDc, {});                             // save
        m.Rec(kIntersectClipRect, {500, 500, 0, 0});    // only the top left quarter
        m.Rec(kExcludeClipRect, {300, 300, 100, 100});  // but not this
        m.Rec(kRectangle, {1000, 1000, 0, 0});
        m.Rec(kRestoreDc, {static_cast<std::uint16_t>(-1)});  // restore: no clipping
        m.Rec(kCreateBrushIndirect, {0, Lo(kBlue), Hi(kBlue), 0}).Rec(kSelectObject, {2});
        m.Rec(kRectangle, {1000, 1000, 800, 800});
    });
    EXPECT_EQ(At(img, 40, 40), QColor(kRed));
    EXPECT_EQ(At(img, 20, 20), kClear);
    EXPECT_EQ(At(img, 70, 70), kClear);
    EXPECT_EQ(At(img, 90, 90), QColor(kBlue));
}

TEST(MetafilePlayer, RegionsClipAndFill) {
    // Two scans: 0..300 wide from y 0 to 200, and 600..1000 from y 600 to 1000.
    const std::initializer_list<int> region = {0, 6,   0, 0,   0, 2, 0,   0,    0,   1000, 1000, 2,
                                               0, 200, 0, 300, 2, 2, 600, 1000, 600, 1000, 2};
    const QImage clipped = Draw([&](Metafile& m) {
        SolidFill(m, kRed);
        m.Rec(kCreateRegion, region).Rec(kSelectClipRegion, {2});  // the region is object 2
        m.Rec(kRectangle, {1000, 1000, 0, 0});
    });
    EXPECT_EQ(At(clipped, 10, 10), QColor(kRed));
    EXPECT_EQ(At(clipped, 80, 80), QColor(kRed));
    EXPECT_EQ(At(clipped, 50, 50), kClear);
    EXPECT_EQ(At(clipped, 10, 80), kClear);

    const QImage filled = Draw([&](Metafile& m) {
        SolidFill(m, kRed);
        m.Rec(kCreateBrushIndirect, {0, Lo(kBlue), Hi(kBlue), 0});  // object 2
        m.Rec(kCreateRegion, region);                               // object 3
        m.Rec(kFillRegion, {3, 2});
    });
    EXPECT_EQ(At(filled, 10, 10), QColor(kBlue));
    EXPECT_EQ(At(filled, 50, 50), kClear);
}

// A font record: height and average width in logical units, character set, face name, weight.
QByteArray FontRecord(int height, int charset, const QByteArray& face, int width = 0, int weight = 400) {
    QByteArray b;
    Put16(b, height);
    Put16(b, width);
    Put16(b, 0);
    Put16(b, 0);
    Put16(b, weight);
    b.append('\0').append('\0').append('\0').append(static_cast<char>(charset));
    b.append('\0').append('\0').append('\0').append('\0');
    b.append(face.leftJustified(32, '\0'));
    return b;
}

// The leftmost and rightmost columns holding a pixel of the colour, or (-1, -1).
std::pair<int, int> ColumnsOf(const QImage& img, QColor c) {
    int lo = -1, hi = -1;
    for (int x = 0; x < img.width(); ++x)
        for (int y = 0; y < img.height(); ++y)
            if (At(img, x, y) == c) {
                if (lo < 0) lo = x;
                hi = x;
                break;
            }
    return {lo, hi};
}

TEST(MetafilePlayer, TextIsWrittenInItsCharacterSetAlignedAndOnItsBackground) {
    const std::string sjis = EncodeCp932("日本").bytes;
    auto textRecord = [&](int x, int y, int options) {
        QByteArray b;
        Put16(b, y);
        Put16(b, x);
        Put16(b, static_cast<int>(sjis.size()));
        Put16(b, options);
        if (options) {
            Put16(b, 100);
            Put16(b, 600);
            Put16(b, 900);
            Put16(b, 900);
        }
        b.append(sjis.data(), static_cast<qsizetype>(sjis.size()));
        return b;
    };
    auto draw = [&](int align, int options) {
        return Draw([&](Metafile& m) {
            m.Raw(kCreateFontIndirect, FontRecord(-200, 128, "IPAGothic")).Rec(kSelectObject, {0});
            m.Rec(kSetTextColor, {Lo(kBlue), Hi(kBlue)});
            m.Rec(kSetBkColor, {Lo(kGreen), Hi(kGreen)});
            m.Rec(kSetBkMode, {1});
            m.Rec(kSetTextAlign, {align});
            m.Raw(kExtTextOut, textRecord(500, 500, options));
        });
    };
    // Left aligned text starts at the reference point; right aligned text ends there.
    const auto [leftLo, leftHi] = ColumnsOf(draw(0, 0), QColor(kBlue));
    EXPECT_GE(leftLo, 49);
    EXPECT_GT(leftHi, 60);
    const auto [rightLo, rightHi] = ColumnsOf(draw(2, 0), QColor(kBlue));
    EXPECT_LT(rightLo, 40);
    EXPECT_LE(rightHi, 51);
    const auto [centreLo, centreHi] = ColumnsOf(draw(6, 0), QColor(kBlue));
    EXPECT_LT(centreLo, 50);
    EXPECT_GT(centreHi, 50);
    // An opaque rectangle takes the background colour.
    const QImage opaque = draw(0, 2);
    EXPECT_EQ(At(opaque, 15, 65), QColor(kGreen));
    EXPECT_EQ(At(opaque, 5, 65), kClear);

    // TextOut writes the same text from its own record layout.
    QByteArray out;
    Put16(out, static_cast<int>(sjis.size()));
    out.append(sjis.data(), static_cast<qsizetype>(sjis.size()));
    Put16(out, 500);
    Put16(out, 500);
    const QImage textOut = Draw([&](Metafile& m) {
        m.Raw(kCreateFontIndirect, FontRecord(-200, 128, "IPAGothic")).Rec(kSelectObject, {0});
        m.Rec(kSetTextColor, {Lo(kBlue), Hi(kBlue)});
        m.Raw(kTextOut, out);
    });
    EXPECT_EQ(ColumnsOf(textOut, QColor(kBlue)), ColumnsOf(draw(0, 0), QColor(kBlue)));
}

// The box of the pixels at least half covered, or a null rectangle.
QRect InkBox(const QImage& img) {
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(img.pixel(x, y)) >= 128) box |= QRect(x, y, 1, 1);
    return box;
}

int InkCount(const QImage& img) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) n += qAlpha(img.pixel(x, y)) >= 128;
    return n;
}

// The text drawn straight with Qt in this font, on a picture of the size, black on clear.
QImage Written(const QFont& font, const QString& text, QSize size) {
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    img.setDotsPerMeterX(3780);
    img.setDotsPerMeterY(3780);
    QPainter p(&img);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(QPointF(10, size.height() * 0.7), text);
    return img;
}

QFont PixelFont(const QString& family, double px, bool bold = false) {
    QFont font(family);
    font.setPointSizeF(px * 72 / 96);
    font.setBold(bold);
    return font;
}

// TextOut of bytes at x, y.
QByteArray TextOutRecord(int x, int y, const QByteArray& text) {
    QByteArray b;
    Put16(b, static_cast<int>(text.size()));
    b.append(text);
    if (text.size() % 2) b.append('\0');
    Put16(b, y);
    Put16(b, x);
    return b;
}

// One line of text on a 4000 x 1000 unit picture drawn on 400 x 100 pixels, transparent behind.
QImage DrawLine(const QByteArray& font, const QByteArray& text) {
    Metafile m;
    m.Rec(kSetWindowOrg, {0, 0}).Rec(kSetWindowExt, {1000, 4000});
    m.Raw(kCreateFontIndirect, font).Rec(kSelectObject, {0});
    m.Rec(kSetBkMode, {1});
    m.Raw(kTextOut, TextOutRecord(100, 200, text));
    return RenderMetafile(m.Placeable(0, 0, 4000, 1000, 1000), 400, 100);
}

// The family fontconfig matches a pattern such as "Tahoma:lang=en" with, or "" without fontconfig.
QString FontconfigMatch(const char* pattern) {
#ifdef KAMIBA_HAVE_FONTCONFIG
    FcPattern* p = FcNameParse(reinterpret_cast<const FcChar8*>(pattern));
    FcConfigSubstitute(nullptr, p, FcMatchPattern);
    FcDefaultSubstitute(p);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, p, &result);
    FcPatternDestroy(p);
    FcChar8* family = nullptr;
    QString out;
    if (match && FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch)
        out = QString::fromUtf8(reinterpret_cast<const char*>(family));
    if (match) FcPatternDestroy(match);
    return out;
#else
    (void)pattern;
    return {};
#endif
}

TEST(MetafilePlayer, FacesAreDrawnWithTheFamilyOfTheirWidths) {
    struct Row {
        const char* name;
        const char* face;  // UTF-8, written in CP932 as Japanese systems write face names
        int charset;
        const char* text;
        const char* family;  // the family the text must be as wide as in
    };
    const Row rows[] = {
        {"Arial", "Arial", 0, "Hello, wide world", "Liberation Sans"},
        {"Helvetica", "Helvetica", 0, "Hello, wide world", "Liberation Sans"},
        {"ArialOfCentralEurope", "Arial CE", 238, "Hello, wide world", "Liberation Sans"},
        {"TimesNewRoman", "Times New Roman", 0, "Hello, wide world", "Liberation Serif"},
        {"Times", "Times", 0, "Hello, wide world", "Liberation Serif"},
        {"CourierNew", "Courier New", 0, "Hello, wide world", "Liberation Mono"},
        {"Courier", "Courier", 0, "Hello, wide world", "Liberation Mono"},
        // Any other face: the family fontconfig gives for it in the language of its character set.
        {"OtherFace", "Tahoma", 0, "illicit little lilies", nullptr},
        {"JapaneseFace", "ＭＳ ゴシック", 128, "Hello, wide world", "IPAGothic"},
        {"JapaneseTextUnderALatinFace", "Arial", 128, "日本語", "IPAGothic"},
    };
    for (const Row& r : rows) {
        const QString family = r.family ? QString::fromUtf8(r.family) : FontconfigMatch("Tahoma:lang=en");
        if (family.isEmpty()) continue;
        const QImage img =
            DrawLine(FontRecord(-300, r.charset, QByteArray::fromStdString(EncodeCp932(r.face).bytes)),
                     QByteArray::fromStdString(EncodeCp932(r.text).bytes));
        const QRect got = InkBox(img);
        const QRect want = InkBox(Written(PixelFont(family, 30), QString::fromUtf8(r.text), img.size()));
        ASSERT_FALSE(got.isNull()) << r.name;
        EXPECT_NEAR(got.width(), want.width(), 3) << r.name;
        EXPECT_NEAR(got.height(), want.height(), 3) << r.name;
    }
}

// The ink of both pictures, each cut to its own box, differs in fewer than this share of the pixels.
double InkMismatch(const QImage& a, const QImage& b) {
    const QRect ba = InkBox(a), bb = InkBox(b);
    if (ba.isNull() || bb.isNull() || std::abs(ba.width() - bb.width()) > 1 ||
        std::abs(ba.height() - bb.height()) > 1)
        return 1;
    int differ = 0, ink = 0;
    for (int y = 0; y < std::min(ba.height(), bb.height()); ++y)
        for (int x = 0; x < std::min(ba.width(), bb.width()); ++x) {
            const bool ia = qAlpha(a.pixel(ba.left() + x, ba.top() + y)) >= 128;
            const bool ib = qAlpha(b.pixel(bb.left() + x, bb.top() + y)) >= 128;
            differ += ia != ib;
            ink += ia || ib;
        }
    return ink == 0 ? 1 : static_cast<double>(differ) / ink;
}

TEST(MetafilePlayer, SymbolTextIsReadInTheSymbolEncoding) {
    struct Row {
        const char* name;
        int charset;
        const char* face;
        QByteArray bytes;
        const char* text;  // what the bytes stand for
    };
    const Row rows[] = {
        {"GreekLetters", 2, "Symbol", "Dyrabp", "Δψραβπ"},
        {"Signs", 2, "Symbol", "\xb6\xa5\xb3\xb9\xce\xe5\xf2\xd6", "∂∞≥≠∈∑∫√"},
        {"BracePieces", 2, "Symbol", "\xec\xed\xee\xef\xfc\xfd\xfe", "⎧⎨⎩⎪⎫⎬⎭"},
        {"BracketAndParenthesisPieces", 2, "Symbol", "\xe6\xe7\xe8\xe9\xea\xeb\xf6\xf9", "⎛⎜⎝⎡⎢⎣⎞⎤"},
        {"IntegralPieces", 2, "Symbol", "\xf3\xf4\xf5", "⌠⎮⌡"},
        {"SymbolFaceInAnotherCharacterSet", 0, "Symbol", "abg", "αβγ"},
        {"SymbolCharacterSetUnderAnotherFace", 2, "Euclid Symbol", "abg", "αβγ"},
    };
    for (const Row& r : rows) {
        const QImage img = DrawLine(FontRecord(-300, r.charset, r.face), r.bytes);
        const QImage want =
            Written(PixelFont(QStringLiteral("DejaVu Serif"), 30), QString::fromUtf8(r.text), img.size());
        EXPECT_LT(InkMismatch(img, want), 0.1) << r.name;
    }
}

TEST(MetafilePlayer, AWideFontIsStretchedFromTheFamilyItIsDrawnWithAndKeepsItsWeight) {
    // A chart title as a word processor wrote it: a cell 3478 units high, characters 1345 units wide
    // on average, bold Arial. Arial's cell is 2288/2048 of its em and bold Arial's average width
    // 983/2048 of it, so the letters are drawn at 0.9 of their own width.
    const double em = 3478.0 * 2048 / 2288;
    const double stretch = 1345 / (em * 983 / 2048);
    // 20 units a pixel.
    auto draw = [](int weight) {
        Metafile m;
        m.Rec(kSetWindowOrg, {0, 0}).Rec(kSetWindowExt, {5000, 20000});
        m.Raw(kCreateFontIndirect, FontRecord(3478, 0, "Arial", 1345, weight)).Rec(kSelectObject, {0});
        m.Rec(kSetBkMode, {1});
        m.Raw(kTextOut, TextOutRecord(200, 400, "TITLE"));
        return RenderMetafile(m.Placeable(0, 0, 20000, 5000, 1000), 1000, 250);
    };
    const QImage bold = draw(700);
    const QImage plain = draw(400);
    const QImage unstretched = Written(PixelFont(QStringLiteral("Liberation Sans"), em / 20, true),
                                       QStringLiteral("TITLE"), bold.size());
    EXPECT_NEAR(InkBox(bold).width(), InkBox(unstretched).width() * stretch, 4);
    EXPECT_NEAR(InkBox(bold).height(), InkBox(unstretched).height(), 3);
    EXPECT_GT(InkCount(bold), InkCount(plain) * 1.2);

    // Bold stays bold at a size Qt draws as outlines, also in a family without a bold face.
    for (const char* face : {"Arial", "ＭＳ ゴシック"}) {
        auto ink = [&](int weight) {
            const QByteArray name = QByteArray::fromStdString(EncodeCp932(face).bytes);
            return InkCount(DrawLine(FontRecord(-800, 128, name, 0, weight), "Title"));
        };
        EXPECT_GT(ink(700), ink(400) * 1.2) << face;
    }
}

TEST(MetafilePlayer, APatternBrushTilesTheBitmapItCarries) {
    // An 8 x 8 pattern: its left half red, its right half blue, but for a blue top left pixel.
    QImage pattern(8, 8, QImage::Format_ARGB32);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) pattern.setPixel(x, y, x < 4 ? kRed : kBlue);
    pattern.setPixel(0, 0, kBlue);
    auto brush = [](int style, const QByteArray& bitmap) {
        QByteArray b;
        Put16(b, style);
        Put16(b, 0);
        return b + bitmap;
    };
    // The old device-dependent kind: 1 bit a pixel, a set bit in the background colour (blue) and
    // a clear one in the text colour (red).
    QByteArray old;
    for (int v : {0, 8, 8, 2, 0x0101}) Put16(old, v);
    for (int y = 0; y < 8; ++y) old.append(static_cast<char>(y == 0 ? 0x8F : 0x0F)).append('\0');
    struct Row {
        const char* name;
        QByteArray record;
    };
    const Row rows[] = {
        {"DibUnderThePatternStyle", brush(3, Dib(pattern, {1}))},
        {"DibUnderTheDibStyle", brush(5, Dib(pattern, {1}))},
        {"OldBitmapUnderThePatternStyle", brush(3, old)},
    };
    for (const Row& r : rows) {
        const QImage img = Draw([&](Metafile& m) {
            m.Rec(kSetTextColor, {Lo(kRed), Hi(kRed)});
            m.Rec(kSetBkColor, {Lo(kBlue), Hi(kBlue)});
            m.Raw(kDibCreatePatternBrush, r.record).Rec(kSelectObject, {0});
            m.Rec(kCreatePenIndirect, {kNullPen, 0, 0, 0, 0}).Rec(kSelectObject, {1});
            m.Rec(kRectangle, {900, 900, 100, 100});
        });
        // The pattern repeats every 8 pixels from the picture's corner.
        for (int y = 16; y < 24; ++y)
            for (int x = 16; x < 24; ++x) {
                const QColor want((x % 8 == 0 && y % 8 == 0) || x % 8 >= 4 ? kBlue : kRed);
                ASSERT_EQ(At(img, x, y), want) << r.name << " at " << x << "," << y;
                ASSERT_EQ(At(img, x + 40, y + 48), want) << r.name << " at " << x + 40 << "," << y + 48;
            }
    }
}

TEST(MetafilePlayer, AMetafileOfTextAloneIsAsLargeAsItsText) {
    const QByteArray text = "Hg fill";
    struct Row {
        const char* name;
        std::function<void(Metafile&)> setup;
        int x, y;
    };
    const Row rows[] = {
        {"TopLeft", [](Metafile&) {}, 300, 200},
        {"BaselineCentre", [](Metafile& m) { m.Rec(kSetTextAlign, {24 | 6}); }, 3000, -500},
        // Twips, y upwards: the text hangs below its reference point all the same.
        {"TwipsUpwards", [](Metafile& m) { m.Rec(kSetMapMode, {kMmTwips}); }, 100, 5000},
    };
    const QFont font = PixelFont(QStringLiteral("Liberation Sans"), 24);  // 360 twips at 15 twips a pixel
    const QFontMetricsF metrics(font);
    for (const Row& r : rows) {
        Metafile m;
        r.setup(m);
        m.Raw(kCreateFontIndirect, FontRecord(-360, 0, "Arial")).Rec(kSelectObject, {0});
        m.Rec(kSetBkMode, {1});
        m.Raw(kTextOut, TextOutRecord(r.x, r.y, text));
        const QByteArray bytes = m.Plain();
        const std::optional<QSizeF> size = MetafileSizeTwips(bytes);
        ASSERT_TRUE(size) << r.name;
        EXPECT_NEAR(size->width(), metrics.horizontalAdvance(QString::fromLatin1(text)) * 15, 30) << r.name;
        EXPECT_NEAR(size->height(), metrics.height() * 15, 30) << r.name;
        // Drawn at a pixel for 15 twips, the text fills the picture.
        const QImage img = RenderMetafile(bytes, static_cast<int>(size->width() / 15),
                                          static_cast<int>(size->height() / 15));
        const QRect ink = InkBox(img);
        ASSERT_FALSE(ink.isNull()) << r.name;
        EXPECT_LE(ink.left(), 4) << r.name;
        EXPECT_GE(ink.right(), img.width() - 5) << r.name;
        EXPECT_LE(ink.top(), 6) << r.name;
        EXPECT_GE(ink.bottom(), img.height() - 6) << r.name;
    }
}

TEST(MetafilePlayer, EmbeddedBitmapsAreStretchedOntoTheirRectangle) {
    // A 2 x 2 bitmap: red and green above, blue and white below.
    QImage card(2, 2, QImage::Format_ARGB32);
    card.setPixel(0, 0, kRed);
    card.setPixel(1, 0, kGreen);
    card.setPixel(0, 1, kBlue);
    card.setPixel(1, 1, qRgb(255, 255, 255));
    const QByteArray dib = Dib(card, {24});
    auto params = [&](std::initializer_list<int> words) {
        QByteArray b;
        for (int w : words) Put16(b, w);
        return b + dib;
    };
    struct Row {
        const char* name;
        Function function;
        QByteArray params;
    };
    const std::vector<Row> rows = {
        // StretchDIB: rop, usage, source h w y x, destination h w y x.
        {"StretchDib", kStretchDib, params({0x0020, 0x00CC, 0, 2, 2, 0, 0, 800, 800, 100, 100})},
        // DIBStretchBlt: rop, source h w y x, destination h w y x.
        {"DibStretchBlt", kDibStretchBlt, params({0x0020, 0x00CC, 2, 2, 0, 0, 800, 800, 100, 100})},
    };
    for (const Row& r : rows) {
        const QImage img = Draw([&](Metafile& m) { m.Raw(r.function, r.params); });
        EXPECT_EQ(At(img, 20, 20), QColor(kRed)) << r.name;
        EXPECT_EQ(At(img, 80, 20), QColor(kGreen)) << r.name;
        EXPECT_EQ(At(img, 20, 80), QColor(kBlue)) << r.name;
        EXPECT_EQ(At(img, 5, 5), kClear) << r.name;
    }
    // DIBBitBlt copies at the bitmap's own size in logical units: 2 units, less than a pixel here,
    // so it is tried on a window of 100 units.
    Metafile m;
    m.Rec(kSetWindowOrg, {0, 0}).Rec(kSetWindowExt, {10, 10});
    m.Raw(kDibBitBlt, params({0x0020, 0x00CC, 0, 0, 2, 2, 4, 4}));
    const QImage blt = RenderMetafile(m.Placeable(0, 0, 10, 10, 10), 100, 100);
    EXPECT_EQ(At(blt, 45, 45), QColor(kRed));
    EXPECT_EQ(At(blt, 55, 55), QColor(255, 255, 255));

    // A mask and a picture combined by AND and OR leave the background clear around the shape.
    QImage mask(2, 1, QImage::Format_ARGB32), shape(2, 1, QImage::Format_ARGB32);
    mask.setPixel(0, 0, qRgb(0, 0, 0));
    mask.setPixel(1, 0, qRgb(255, 255, 255));
    shape.setPixel(0, 0, kRed);
    shape.setPixel(1, 0, qRgb(0, 0, 0));
    auto stretch = [](std::uint32_t rop, const QImage& img) {
        QByteArray b;
        for (int w :
             {static_cast<int>(rop & 0xFFFF), static_cast<int>(rop >> 16), 0, 1, 2, 0, 0, 400, 800, 100, 100})
            Put16(b, w);
        return b + Dib(img, {24});
    };
    const QImage masked = Draw([&](Metafile& mm) {
        mm.Raw(kStretchDib, stretch(0x008800C6, mask));
        mm.Raw(kStretchDib, stretch(0x00EE0086, shape));
    });
    EXPECT_EQ(At(masked, 30, 30), QColor(kRed));
    EXPECT_EQ(At(masked, 70, 30), kClear);
}

TEST(MetafilePlayer, MalformedFilesNeverCrashOrHang) {
    Metafile good;
    SolidFill(good, kRed);
    good.Rec(kRectangle, {500, 500, 100, 100});
    const QByteArray bytes = good.Placeable(0, 0, 1000, 1000, 1000);
    std::vector<std::pair<std::string, QByteArray>> rows = {
        {"Cut", bytes.left(bytes.size() - 9)},
        {"HeaderOnly", bytes.left(22 + 18)},
        {"ZeroLengthRecord", bytes.left(40) + QByteArray::fromHex("00000000"
                                                                  "1b04")},
        {"HugeRecord", bytes.left(40) + QByteArray::fromHex("ffffff7f"
                                                            "1b04")},
        {"HugePolygon", bytes.left(40) + QByteArray::fromHex("04000000"
                                                             "2403"
                                                             "ffff")},
        {"HugeText", bytes.left(40) + QByteArray::fromHex("06000000"
                                                          "320a"
                                                          "0000 0000 ff7f 0600")},
        {"RestoreUnsaved", bytes.left(40) + QByteArray::fromHex("04000000"
                                                                "2701"
                                                                "0080")},
        {"SelectFarObject", bytes.left(40) + QByteArray::fromHex("04000000"
                                                                 "2d01"
                                                                 "ffff")},
        {"HugeStretchDib",
         bytes.left(40) + QByteArray::fromHex("0e000000"
                                              "430f"
                                              "2000cc00 0000 ff7f ff7f 0000 0000 ff7f ff7f 0000 0000")},
    };
    for (auto& [name, b] : rows) b.replace(' ', "");
    // Text alone, with nothing to give the picture a size but the text: ExtTextOut's parameters.
    const std::pair<const char*, const char*> textAlone[] = {
        {"TextAloneWithHugeAdvances", "0000 0000 0200 0000 6162 ff7f ff7f"},
        {"TextAloneFarAway", "ff7f 0080 0100 0000 6100"},
        {"TextAloneCut", "0000 0000 ff7f 0000 6162"},
    };
    for (const auto& [name, params] : textAlone) {
        Metafile m;
        m.Raw(kExtTextOut, QByteArray::fromHex(params));
        rows.emplace_back(name, m.Plain());
    }
    for (auto& [name, b] : rows) {
        const QImage img = RenderMetafile(b, 50, 50);
        EXPECT_FALSE(img.isNull() && LooksLikeMetafile(b) && MetafileSizeTwips(b)) << name;
    }
    EXPECT_TRUE(RenderMetafile("", 50, 50).isNull());
    EXPECT_TRUE(RenderMetafile(bytes, 0, 50).isNull());
}

TEST(PictureFiles, EveryKindLoadsFromAFileByItsContent) {
    QTemporaryDir dir;
    auto write = [&](const char* name, const QByteArray& bytes) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    };
    Metafile wmf;
    SolidFill(wmf, kRed);
    wmf.Rec(kRectangle, {1000, 1000, 0, 0});
    QImage png(5, 4, QImage::Format_ARGB32);
    png.fill(kBlue);
    QByteArray pngBytes;
    {
        QBuffer buffer(&pngBytes);
        buffer.open(QIODevice::WriteOnly);
        png.save(&buffer, "PNG");
    }
    struct Row {
        const char* name;
        QString path;
        QSize size;
        QColor centre;
    };
    const Row rows[] = {
        {"Bitmap", write("a.bmp", Bmp(Card(8), {8})), {7, 3}, QColor(qRgb(255, 255, 0))},
        {"RleNamedRle",
         write("b.rle", RleBitmap(1, QByteArray::fromHex("060100000601000006010001"))),
         {6, 3},
         QColor(kRed)},
        {"IconNamedBmp",
         write("c.bmp", Icon({{2, 2, 24,
                               [] {
                                   DibOptions o{24};
                                   o.iconMaskHeight = 2;
                                   QImage i(2, 2, QImage::Format_ARGB32);
                                   i.fill(kGreen);
                                   return Dib(i, o);
                               }()}})),
         {2, 2},
         QColor(kGreen)},
        {"Metafile", write("d.wmf", wmf.Placeable(0, 0, 1000, 1000, 1440)), {67, 67}, QColor(kRed)},
        {"Png", write("e.png", pngBytes), {5, 4}, QColor(kBlue)},
    };
    for (const Row& r : rows) {
        const QImage img = LoadPictureFile(r.path);
        ASSERT_FALSE(img.isNull()) << r.name;
        EXPECT_EQ(img.deviceIndependentSize().toSize(), r.size) << r.name;
        const QImage plain = img.convertToFormat(QImage::Format_ARGB32);
        EXPECT_EQ(QColor::fromRgba(plain.pixel(plain.width() / 2, plain.height() / 2)), r.centre) << r.name;
    }
    EXPECT_TRUE(LoadPictureFile(write("f.wmf", "no metafile at all")).isNull());
    EXPECT_TRUE(LoadPictureFile(dir.path()).isNull());
}

// --- hostile pictures: the work and the memory one file may cost

std::int64_t Used(const PictureBudget& b, std::int64_t from = PictureBudget::kPixels) {
    return from - b.PixelsLeft();
}

TEST(PictureBudgets, AFileMadeToStallAReaderRunsOutOfBudgetAndARealOneNever) {
    QImage photo(1600, 1200, QImage::Format_ARGB32);
    photo.fill(kBlue);
    struct Row {
        const char* name;
        QByteArray bytes;
        bool spent;
        std::int64_t mostPixels;  // at most this much of the budget used
    };
    constexpr std::int64_t kCanvas = 2048 * 2048;
    const Row rows[] = {
        // One decode of the shown size, not one per entry.
        {"IconOf2000HugeEntries", ManyHugeIcon(2000, 8192), false, kCanvas},
        {"HugeRunLengthBitmap", HugeRleBitmap(8192), false, kCanvas},
        {"InvertingPatBlts", FloodMetafile(Flood::InvertingPatBlt, 1000), true, PictureBudget::kPixels / 4},
        {"FullFrameRectangles", FloodMetafile(Flood::Rectangle, 1'000'000), true, PictureBudget::kPixels / 4},
        {"InvertingStretchDibs", FloodMetafile(Flood::InvertingStretchDib, 1000), true,
         PictureBudget::kPixels / 4},
        {"PolygonsOf30000Points", ManyPointMetafile(200, 30000), true, PictureBudget::kPixels / 4},
        {"HugePatternBrushes", PatternBrushMetafile(40, 8192), true, PictureBudget::kPixels / 4},
        {"ClipArt", ClipArt(), false, PictureBudget::kPixels / 4},
        {"Photo", Bmp(photo, {24}), false, 1600 * 1200},
    };
    for (const Row& r : rows) {
        // A quarter of the largest canvas with a quarter of the pixels: the same bounds, four times faster.
        PictureBudget budget(PictureBudget::kPixels / 4, PictureBudget::kRecords, PictureBudget::kPoints);
        const QImage img = DecodePicture(r.bytes, QSize(2048, 2048), {15, 1}, {15, 1}, budget);
        EXPECT_EQ(budget.Spent(), r.spent) << r.name;
        EXPECT_LE(Used(budget, PictureBudget::kPixels / 4), r.mostPixels) << r.name;
        // A picture cut short is what was drawn before; one never started is none.
        EXPECT_FALSE(img.isNull()) << r.name;
    }
}

TEST(PictureBudgets, AHugeBitmapIsReadAtTheSizeItIsShown) {
    struct Row {
        const char* name;
        QByteArray bytes;
    };
    const Row rows[] = {
        {"RunLengthBitmap", HugeRleBitmap(8192)},
        {"IconEntry", ManyHugeIcon(3, 8192)},
    };
    for (const Row& r : rows) {
        PictureBudget budget;
        const QImage img = DecodePicture(r.bytes, QSize(200, 100), {15, 1}, {15, 1}, budget);
        ASSERT_FALSE(img.isNull()) << r.name;
        // Every 40th pixel and row: at least the size shown on both sides, never the 256 MB of the whole.
        EXPECT_EQ(img.size(), QSize(205, 205)) << r.name;
        EXPECT_EQ(QColor(img.pixel(50, 50)), QColor(255, 0, 0)) << r.name;
        EXPECT_LE(Used(budget), 205 * 205) << r.name;
    }
    EXPECT_EQ(MeasurePicture(HugeRleBitmap(8192), {15, 1}, {15, 1}), QSizeF(8192, 8192));
    EXPECT_EQ(MeasurePicture(ManyHugeIcon(2000, 8192), {15, 1}, {15, 1}), QSizeF(8192, 8192));

    // Read by steps, the pixels are the file's own, at every step-th column and row.
    QImage photo(61, 33, QImage::Format_ARGB32);
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x) photo.setPixel(x, y, qRgb(4 * x, 7 * y, (x * y) & 255));
    for (const bool topDown : {false, true}) {
        DibOptions o{24};
        o.topDown = topDown;
        PictureBudget budget;
        const QImage img = DecodePicture(Bmp(photo, o), QSize(20, 10), {15, 1}, {15, 1}, budget);
        QImage want(21, 11, QImage::Format_ARGB32);
        for (int y = 0; y < want.height(); ++y)
            for (int x = 0; x < want.width(); ++x) want.setPixel(x, y, photo.pixel(3 * x, 3 * y));
        ExpectSamePixels(img, want, topDown ? "TopDown" : "BottomUp");
        // A large file is read only at those rows.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("photo.bmp"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Bmp(photo, o));
        f.close();
        const std::optional<QByteArray> stepped =
            ReadBitmapRows(QFile::encodeName(path).toStdString(), QSize(20, 10));
        ASSERT_TRUE(stepped.has_value());
        EXPECT_LT(stepped->size(), Bmp(photo, o).size() / 2);
        // Every third row, whole (the picture is made smaller when it is kept).
        QImage wantRows(61, 11, QImage::Format_ARGB32);
        for (int y = 0; y < wantRows.height(); ++y)
            for (int x = 0; x < wantRows.width(); ++x) wantRows.setPixel(x, y, photo.pixel(x, 3 * y));
        PictureBudget again;
        ExpectSamePixels(DecodePicture(*stepped, QSize(20, 10), {15, 1}, {15, 1}, again), wantRows,
                         topDown ? "TopDownRows" : "BottomUpRows");
    }
}

class PictureCacheTest : public ::testing::Test {
protected:
    std::string Write(const char* name, const QByteArray& bytes) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return QFile::encodeName(path).toStdString();
    }
    static QByteArray Solid(int w, int h, QRgb c) {
        QImage img(w, h, QImage::Format_ARGB32);
        img.fill(c);
        return Bmp(img, {24});
    }
    QTemporaryDir dir;
};

TEST_F(PictureCacheTest, APictureThatTakesLongIsReadOnAWorkerAndHandedOnAtItsShownSize) {
    PictureCache cache;
    QObject receiver;
    QImage got, now;
    int calls = 0;
    const auto ready = [&](const QImage& i) {
        got = i;
        ++calls;
    };
    // A huge bitmap read by steps is quick: it is shown at once, at the size asked for.
    const std::string huge = Write("huge.rle", HugeRleBitmap(8192));
    EXPECT_EQ(cache.Measure(huge), QSizeF(8192, 8192));
    ASSERT_EQ(cache.Picture(huge, QSize(240, 60), &receiver, ready, &now), PictureCache::Outcome::Shown);
    EXPECT_EQ(now.size(), QSize(240, 60));

    const std::string slow = Write("patblt.wmf", FloodMetafile(Flood::InvertingPatBlt, 1000));
    ASSERT_EQ(cache.Picture(slow, QSize(240, 60), &receiver, ready, &now), PictureCache::Outcome::Later);
    // A second memo of the same file and size waits for the same read.
    ASSERT_EQ(cache.Picture(slow, QSize(240, 60), &receiver, ready, &now), PictureCache::Outcome::Later);
    cache.WaitForReads();
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(got.size(), QSize(240, 60));
    EXPECT_EQ(cache.KeptBytes(), 2 * 240 * 60 * 4);
    ASSERT_EQ(cache.Picture(slow, QSize(240, 60), &receiver, ready, &now), PictureCache::Outcome::Shown);
    EXPECT_EQ(now.cacheKey(), got.cacheKey());

    // A memo gone before its picture is read hears nothing.
    auto gone = std::make_unique<QObject>();
    ASSERT_EQ(cache.Picture(slow, QSize(100, 50), gone.get(), ready, &now), PictureCache::Outcome::Later);
    gone.reset();
    cache.WaitForReads();
    EXPECT_EQ(calls, 2);
}

TEST_F(PictureCacheTest, OneFileIsKeptOnceAndAChangedOneIsReadAgain) {
    PictureCache cache;
    const std::string path = Write("a.bmp", Solid(40, 20, kRed));
    const std::string link = QFile::encodeName(dir.filePath(QStringLiteral("link.bmp"))).toStdString();
    ASSERT_TRUE(QFile::link(QString::fromStdString(path), QString::fromStdString(link)));
    QObject receiver;
    QImage a, b;
    ASSERT_EQ(cache.Picture(path, QSize(20, 10), &receiver, {}, &a), PictureCache::Outcome::Shown);
    ASSERT_EQ(cache.Picture(link, QSize(20, 10), &receiver, {}, &b), PictureCache::Outcome::Shown);
    EXPECT_EQ(a.cacheKey(), b.cacheKey());
    EXPECT_EQ(a.size(), QSize(20, 10));
    EXPECT_EQ(cache.KeptBytes(), 20 * 10 * 4);

    Write("a.bmp", Solid(40, 21, kBlue));
    ASSERT_EQ(cache.Picture(link, QSize(20, 10), &receiver, {}, &b), PictureCache::Outcome::Shown);
    EXPECT_EQ(QColor(b.pixel(5, 5)), QColor(kBlue));
    EXPECT_EQ(cache.Measure(path), QSizeF(40, 21));
    EXPECT_EQ(cache.Picture(Write("junk.bmp", "BM junk"), QSize(20, 10), &receiver, {}, &b),
              PictureCache::Outcome::Unreadable);
}

TEST_F(PictureCacheTest, ThePicturesKeptStayWithinTheBudget) {
    PictureCache cache(3 * 64 * 64 * 4);
    QObject receiver;
    std::vector<QImage> shown;
    for (int i = 0; i < 6; ++i) {
        const std::string name = "p" + std::to_string(i) + ".bmp";
        QImage img;
        ASSERT_EQ(
            cache.Picture(Write(name.c_str(), Solid(64, 64, kGreen)), QSize(64, 64), &receiver, {}, &img),
            PictureCache::Outcome::Shown);
        if (i < 4) shown.push_back(img);  // shown by memos: never dropped
        EXPECT_LE(cache.KeptBytes(), 3 * 64 * 64 * 4) << i;
    }
    // The fourth found no room while memos show the first three: it is shown as a thumbnail.
    EXPECT_EQ(shown[2].size(), QSize(64, 64));
    EXPECT_EQ(shown[3].size(), QSize(16, 16));
    // One that no memo shows any more makes room.
    shown.erase(shown.begin());
    QImage img;
    ASSERT_EQ(cache.Picture(Write("q.bmp", Solid(64, 64, kGreen)), QSize(64, 64), &receiver, {}, &img),
              PictureCache::Outcome::Shown);
    EXPECT_EQ(img.size(), QSize(64, 64));
    EXPECT_LE(cache.KeptBytes(), 3 * 64 * 64 * 4);
}

}  // namespace
}  // namespace kamiba
