// The metafile player: the size of a picture, the mapping, shapes, pens, brushes, objects, clipping,
// regions, embedded bitmaps and malformed files.
#include "qt/pictures/wmf_player.h"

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
#include "pictures/picture_corpus.h"
#include "pictures/picture_test_helpers.h"
#include "qt/pictures/bitmap_reader.h"
#include "qt/pictures/pictures.h"
#include "qt/pictures/wmf_frame.h"
#include "qt/pictures/wmf_records.h"

namespace kamiba {
namespace {

using namespace corpus;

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
}

// A picture that gives no size is framed by the box around what it draws, one pen's margin wider,
// in the units of its mapping mode: the device context its records set up (saved states, origins,
// mapping modes, the objects in their slots) is the one the player draws with.
TEST(MetafilePlayer, APictureWithoutASizeIsFramedByWhatItDraws) {
    struct Row {
        const char* name;
        std::function<void(Metafile&)> records;
        std::optional<wmf::Frame> want;
    };
    const auto frame = [](double left, double top, double width, double height, double unitsPerInch = 1440) {
        wmf::Frame f;
        f.left = left;
        f.top = top;
        f.width = width;
        f.height = height;
        f.unitsPerInch = unitsPerInch;
        f.drawn = true;
        return std::optional<wmf::Frame>(f);
    };
    const Row rows[] = {
        {"Shapes",
         [](Metafile& m) {
             m.Rec(kRectangle, {300, 400, 100, 200}).Rec(kEllipse, {50, 500, 0, 250});
         },
         frame(199, -1, 302, 302)},
        {"AWidePenWidensTheMargin",
         [](Metafile& m) {
             m.Rec(kCreatePenIndirect, {0, 30, 0, 0, 0}).Rec(kDeleteObject, {0});
             m.Rec(kRectangle, {300, 400, 100, 200});
         },
         frame(184, 84, 232, 232)},
        {"MetricUnitsUpwards",
         [](Metafile& m) {
             m.Rec(kSetMapMode, {kMmLoMetric}).Rec(kRectangle, {300, 400, 100, 200});
         },
         frame(199, -301, 202, 202, 254)},
        {"SavedOriginsComeBack",
         [](Metafile& m) {
             m.Rec(kSaveDc, {}).Rec(kSetWindowOrg, {-1000, -1000}).Rec(kOffsetViewportOrg, {10, 10});
             m.Rec(kRectangle, {20, 20, 10, 10});
             m.Rec(kRestoreDc, {-1}).Rec(kMoveTo, {0, 0}).Rec(kLineTo, {50, 50});
         },
         frame(-1, -1, 1032, 1032)},
        {"ViewportExtentsScaleNothing",
         [](Metafile& m) {
             m.Rec(kSetMapMode, {kMmAnisotropic})
                 .Rec(kSetViewportExt, {2, 2})
                 .Rec(kScaleViewportExt, {3, 1, 3, 1});
             m.Rec(kSetViewportOrg, {5, 5}).Rec(kEllipse, {60, 50, 20, 10});
         },
         frame(14, 24, 42, 42)},
        {"PointsAndRasters",
         [](Metafile& m) {
             m.Rec(kPolygon, {3, 0, 0, 100, 0, 50, 80}).Rec(kSetPixel, {0, 0, 300, 200});
             m.Rec(kPatBlt, {0x0021, 0x00F0, 10, 10, -50, -40});
         },
         frame(-41, -51, 242, 352)},
        {"ClippingMovesNoBox",
         [](Metafile& m) {
             m.Rec(kIntersectClipRect, {10, 10, 0, 0}).Rec(kRectangle, {300, 400, 100, 200});
         },
         frame(199, 99, 202, 202)},
        {"NothingDrawn", [](Metafile& m) { m.Rec(kSetMapMode, {kMmTwips}).Rec(kSaveDc, {}); }, std::nullopt},
    };
    for (const Row& r : rows) {
        Metafile m;
        r.records(m);
        const QByteArray bytes = m.Plain();
        const std::optional<wmf::Headers> h = wmf::ReadHeaders(bytes);
        ASSERT_TRUE(h) << r.name;
        const std::optional<wmf::Frame> got = wmf::FrameOf(bytes, *h);
        ASSERT_EQ(got.has_value(), r.want.has_value()) << r.name;
        if (!got) continue;
        EXPECT_EQ(got->left, r.want->left) << r.name;
        EXPECT_EQ(got->top, r.want->top) << r.name;
        EXPECT_EQ(got->width, r.want->width) << r.name;
        EXPECT_EQ(got->height, r.want->height) << r.name;
        EXPECT_EQ(got->unitsPerInch, r.want->unitsPerInch) << r.name;
        EXPECT_TRUE(got->drawn) << r.name;
    }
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

}  // namespace
}  // namespace kamiba
