// The bitmap and icon readers: every depth, layout and run-length encoding, and malformed files.
#include "qt/pictures/bitmap_reader.h"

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
#include "qt/pictures/pictures.h"
#include "qt/pictures/wmf_player.h"

namespace kamiba {
namespace {

using namespace corpus;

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

}  // namespace
}  // namespace kamiba
