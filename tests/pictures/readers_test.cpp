// What every picture reader promises, whatever it reads: a real file reads within its budget, a spent
// budget draws nothing, a cut file gives nothing or a picture of its own size, and a file made to
// stall the reader costs no more than the budget and the size it is shown at.
#include <gtest/gtest.h>

#include <QImage>
#include <QSize>
#include <cstdint>
#include <functional>
#include <string>

#include "pictures/picture_corpus.h"
#include "pictures/picture_test_helpers.h"
#include "qt/pictures/bitmap_reader.h"
#include "qt/pictures/picture_budget.h"
#include "qt/pictures/wmf_player.h"

namespace kamiba {
namespace {

using namespace corpus;

// Pictures are read to be shown at this size.
const QSize kShown(200, 100);

struct Reader {
    std::string name;
    std::function<QImage(const QByteArray&, PictureBudget&)> read;
    QByteArray real;     // a file as a user has them
    QSize realSize;      // the picture it gives
    QByteArray hostile;  // a small file that claims or costs far more than it holds
    bool hostileSpends;  // whether the hostile file runs the budget out
};

QImage ReadBitmap(const QByteArray& bytes, PictureBudget& budget) {
    return ReadBitmapFile(bytes, ReadLimits(budget, kShown));
}

QImage ReadIcon(const QByteArray& bytes, PictureBudget& budget) {
    return ReadIconFile(bytes, ReadLimits(budget, kShown));
}

QImage ReadMetafile(const QByteArray& bytes, PictureBudget& budget) {
    return RenderMetafile(bytes, kShown.width(), kShown.height(), &budget);
}

QByteArray RealMetafile() {
    Metafile m;
    m.Rec(kSetWindowOrg, {0, 0}).Rec(kSetWindowExt, {1000, 1000});
    SolidFill(m, kRed);
    m.Rec(kRectangle, {900, 900, 100, 100}).Rec(kEllipse, {800, 800, 200, 200});
    return m.Placeable(0, 0, 1000, 1000, 1440);
}

QByteArray RealIcon() {
    DibOptions o{24};
    o.iconMaskHeight = 32;
    return Icon({{32, 32, 24, Dib(Card(8).scaled(32, 32), o)}});
}

// A bitmap whose header claims 65535 x 65535 pixels and holds a few.
QByteArray HugeClaimedBitmap() {
    return QByteArray(Bmp(Card(8), {24})).replace(18, 8, QByteArray::fromHex("ffff0000ffff0000"));
}

std::vector<Reader> Readers() {
    return {
        {"Bitmap", ReadBitmap, Bmp(Card(8), {24}), {7, 3}, HugeClaimedBitmap(), false},
        {"RunLengthBitmap",
         ReadBitmap,
         RleBitmap(1, QByteArray::fromHex("060100000601000006010001")),
         {6, 3},
         HugeRleBitmap(8192),
         false},
        {"Icon", ReadIcon, RealIcon(), {32, 32}, ManyHugeIcon(2000, 8192), false},
        {"Metafile", ReadMetafile, RealMetafile(), kShown, FloodMetafile(Flood::InvertingPatBlt, 1000), true},
    };
}

class PictureReaderTest : public ::testing::TestWithParam<Reader> {};

// Whether any pixel of the picture is drawn.
bool AnyPixel(const QImage& img) {
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(img.pixel(x, y)) != 0) return true;
    return false;
}

TEST_P(PictureReaderTest, ARealFileReadsWithinItsBudget) {
    const Reader& r = GetParam();
    PictureBudget budget;
    const QImage img = r.read(r.real, budget);
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.size(), r.realSize);
    EXPECT_TRUE(AnyPixel(img));
    EXPECT_FALSE(budget.Spent());
}

TEST_P(PictureReaderTest, ASpentBudgetDrawsNothing) {
    const Reader& r = GetParam();
    PictureBudget budget(0, 0, 0);
    budget.Pixels(1);
    ASSERT_TRUE(budget.Spent());
    const QImage img = r.read(r.real, budget);
    EXPECT_FALSE(AnyPixel(img));
}

TEST_P(PictureReaderTest, ACutFileGivesNothingOrAPictureOfItsOwnSize) {
    const Reader& r = GetParam();
    const qsizetype whole = r.real.size();
    for (const qsizetype keep : {qsizetype{0}, qsizetype{2}, qsizetype{14}, whole / 2, whole - 1}) {
        PictureBudget budget;
        const QImage img = r.read(r.real.left(keep), budget);
        if (!img.isNull()) {
            EXPECT_EQ(img.size(), r.realSize) << keep << " bytes";
        }
        EXPECT_FALSE(budget.Spent()) << keep << " bytes";
    }
}

TEST_P(PictureReaderTest, AHostileFileCostsNoMoreThanItsBudgetAndItsShownSize) {
    const Reader& r = GetParam();
    // A quarter of the budget: the same bounds, four times faster.
    constexpr std::int64_t kPixels = PictureBudget::kPixels / 4;
    PictureBudget budget(kPixels, PictureBudget::kRecords, PictureBudget::kPoints);
    const QImage img = r.read(r.hostile, budget);
    EXPECT_EQ(budget.Spent(), r.hostileSpends);
    // Read by whole steps, a huge picture stays under twice the shown size on each side.
    EXPECT_LE(std::int64_t{img.width()} * img.height(), std::int64_t{4} * kShown.width() * kShown.height());
    if (!r.hostileSpends) {
        EXPECT_LE(kPixels - budget.PixelsLeft(), std::int64_t{4} * kShown.width() * kShown.height());
    }
}

INSTANTIATE_TEST_SUITE_P(EveryReader, PictureReaderTest, ::testing::ValuesIn(Readers()),
                         [](const ::testing::TestParamInfo<Reader>& row) { return row.param.name; });

}  // namespace
}  // namespace kamiba
