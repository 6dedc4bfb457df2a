// Picture files by their content, the budgets hostile files run out of, and the picture cache.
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
#include "qt/pictures/wmf_player.h"

namespace kamiba {
namespace {

using namespace corpus;

// The icon goes under a .bmp name and the kinds are told apart by their bytes alone. Each row
// checks the shown size and the colour of the middle pixel.
TEST(PictureFiles, EveryKindLoadsFromAFileByItsContent) {
    QTemporaryDir dir;
    // EXPECT, not ASSERT: a fatal assertion returns without a value, which a lambda returning the
    // path cannot do. The local QFile closes when the lambda returns, so the bytes are on disk
    // before the path is used.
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
        // The buffer writes straight into pngBytes; the block ends it before the bytes go into the
        // table.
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
    // The run-length bytes are three times 06 01, six pixels of colour 1, parted by 00 00 (end of
    // row) and closed by 00 01 (end of bitmap): 6 x 3. The metafile is 1000 units wide at 1440 to
    // the inch, which at 96 pixels to the inch is 66.7, so 67.
    const Row rows[] = {
        {"Bitmap", write("a.bmp", Bmp(Card(8), {8})), {7, 3}, QColor(qRgb(255, 255, 0))},
        {"RleNamedRle",
         write("b.rle", RleBitmap(1, QByteArray::fromHex("060100000601000006010001"))),
         {6, 3},
         QColor(kRed)},
        {"IconNamedBmp",
         write("c.bmp", Icon({{2, 2, 24,
                               [] {
                                   // The mask height has to be set by a statement, hence a lambda
                                   // inside the table. It equals the image's 2 rows.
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
        // The size is taken after dividing by the device pixel ratio, so an image holding more
        // pixels than it shows still compares with the table.
        EXPECT_EQ(img.deviceIndependentSize().toSize(), r.size) << r.name;
        const QImage plain = img.convertToFormat(QImage::Format_ARGB32);
        // Integer halves pick the middle: in the 7 x 3 card that is pixel (3, 1).
        EXPECT_EQ(QColor::fromRgba(plain.pixel(plain.width() / 2, plain.height() / 2)), r.centre) << r.name;
    }
    // A metafile's name does not help bytes that are none, and a folder's path gives a null image
    // too.
    EXPECT_TRUE(LoadPictureFile(write("f.wmf", "no metafile at all")).isNull());
    EXPECT_TRUE(LoadPictureFile(dir.path()).isNull());
}

// --- hostile pictures: the work and the memory one file may cost

std::int64_t Used(const PictureBudget& b, std::int64_t from = PictureBudget::kPixels) {
    // `from` must be the pixel allowance the budget began with. For a budget of kPixels / 4 the
    // default would count the three quarters it never had as used.
    return from - b.PixelsLeft();
}

// Two things are checked apart: whether the budget ran out, and how many pixels were charged. A
// flood has to end by running out, while clip art and a photo have to finish within the same
// allowance.
TEST(PictureBudgets, AFileMadeToStallAReaderRunsOutOfBudgetAndARealOneNever) {
    QImage photo(1600, 1200, QImage::Format_ARGB32);
    photo.fill(kBlue);
    struct Row {
        const char* name;
        QByteArray bytes;
        bool spent;
        std::int64_t mostPixels;  // at most this much of the budget used
    };
    // The pixels of the 2048 x 2048 box asked for below. An 8192 x 8192 bitmap read at every 4th
    // column and row comes to exactly this many.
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
        // The reduced allowance is passed as the start, matching the budget made above.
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
        // The step comes from the side that allows less: 8192 / 200 gives 40, 8192 / 100 gives 81.
        // With 81 only 102 columns would be left for a width of 200; with 40 there are 204.8, so
        // 205 both ways.
        const QImage img = DecodePicture(r.bytes, QSize(200, 100), {15, 1}, {15, 1}, budget);
        ASSERT_FALSE(img.isNull()) << r.name;
        // Every 40th pixel and row: at least the size shown on both sides, never the 256 MB of the whole.
        EXPECT_EQ(img.size(), QSize(205, 205)) << r.name;
        EXPECT_EQ(QColor(img.pixel(50, 50)), QColor(255, 0, 0)) << r.name;
        EXPECT_LE(Used(budget), 205 * 205) << r.name;
    }
    // Measuring gives the file's own size, not the reduced one a decode would return.
    EXPECT_EQ(MeasurePicture(HugeRleBitmap(8192), {15, 1}, {15, 1}), QSizeF(8192, 8192));
    EXPECT_EQ(MeasurePicture(ManyHugeIcon(2000, 8192), {15, 1}, {15, 1}), QSizeF(8192, 8192));

    // Read by steps, the pixels are the file's own, at every step-th column and row.
    QImage photo(61, 33, QImage::Format_ARGB32);
    // Red grows with the column and green with the row, to 240 and 224 at most, so neither wraps
    // and each pixel is unlike all others. A wrong column or row therefore shows.
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x) photo.setPixel(x, y, qRgb(4 * x, 7 * y, (x * y) & 255));
    // Both row orders matter because the steps count from the picture's top. Counting from the
    // bottom of 33 rows would take rows 32, 29 ... 2 instead of 0, 3 ... 30.
    for (const bool topDown : {false, true}) {
        DibOptions o{24};
        o.topDown = topDown;
        PictureBudget budget;
        const QImage img = DecodePicture(Bmp(photo, o), QSize(20, 10), {15, 1}, {15, 1}, budget);
        // 61 / 20 and 33 / 10 both give a step of 3. Columns 0, 3 ... 60 make 21 and rows 0, 3 ...
        // 30 make 11.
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
        // Closed here because the reader opens the file by its path and must find all the bytes
        // written.
        f.close();
        const std::optional<QByteArray> stepped =
            ReadBitmapRows(QFile::encodeName(path).toStdString(), QSize(20, 10));
        ASSERT_TRUE(stepped.has_value());
        // 11 of 33 rows are a third of the pixel data; the limit of a half leaves room for the
        // headers.
        EXPECT_LT(stepped->size(), Bmp(photo, o).size() / 2);
        // Every third row, whole (the picture is made smaller when it is kept).
        QImage wantRows(61, 11, QImage::Format_ARGB32);
        for (int y = 0; y < wantRows.height(); ++y)
            for (int x = 0; x < wantRows.width(); ++x) wantRows.setPixel(x, y, photo.pixel(x, 3 * y));
        PictureBudget again;
        // The reduced file has 61 x 11 pixels. For 20 x 10 the sides give steps of 3 and 1, the
        // smaller one counts, and so no column or row is skipped a second time.
        ExpectSamePixels(DecodePicture(*stepped, QSize(20, 10), {15, 1}, {15, 1}, again), wantRows,
                         topDown ? "TopDownRows" : "BottomUpRows");
    }
}

class PictureCacheTest : public ::testing::Test {
protected:
    // Writing a name again replaces the content at the same path, so a link made to it earlier
    // leads to the new bytes.
    std::string Write(const char* name, const QByteArray& bytes) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return QFile::encodeName(path).toStdString();
    }
    QTemporaryDir dir;
};

TEST_F(PictureCacheTest, APictureThatTakesLongIsReadOnAWorkerAndHandedOnAtItsShownSize) {
    PictureCache cache;
    QObject receiver;
    // `now` takes what a call answers at once, `got` what the callback delivers later.
    ShownPicture got, now;
    int calls = 0;
    const auto ready = [&](const ShownPicture& i) {
        got = i;
        ++calls;
    };
    // A huge bitmap read by steps is quick: it is shown at once, at the size asked for.
    const std::string huge = Write("huge.rle", HugeRleBitmap(8192));
    EXPECT_EQ(cache.Measure(huge), QSizeF(8192, 8192));
    // The picture is stretched to exactly the size asked for, without keeping the square shape. An
    // answer at once does not go through the callback, so this one adds nothing to `calls`.
    ASSERT_EQ(cache.Picture(huge, QSize(240, 60), &receiver, ready, &now), PictureCache::Outcome::Shown);
    EXPECT_EQ(now.image.size(), QSize(240, 60));

    const std::string slow = Write("patblt.wmf", FloodMetafile(Flood::InvertingPatBlt, 1000));
    ASSERT_EQ(cache.Picture(slow, QSize(240, 60), &receiver, ready, &now), PictureCache::Outcome::Later);
    // A second memo of the same file and size waits for the same read.
    ASSERT_EQ(cache.Picture(slow, QSize(240, 60), &receiver, ready, &now), PictureCache::Outcome::Later);
    cache.WaitForReads();
    // No event loop runs between the wait and this check, so WaitForReads has to deliver the
    // pictures as well as finish the reads. Both waiting requests get their own call.
    EXPECT_EQ(calls, 2);
    // Handed on packed, and kept so (it is one colour); the one read at once is kept as read.
    ASSERT_TRUE(got.kept);
    EXPECT_TRUE(got.image.isNull());
    EXPECT_EQ(got.kept->Size(), QSize(240, 60));
    EXPECT_TRUE(got.kept->Packed());
    // Unpacked it would take 240 * 60 * 4 = 57,600 bytes; this asks for less than a quarter of
    // that.
    EXPECT_LT(got.kept->Bytes(), 240 * 60);
    EXPECT_EQ(cache.KeptBytes(), 240 * 60 * 4 + got.kept->Bytes());
    ASSERT_EQ(cache.Picture(slow, QSize(240, 60), &receiver, ready, &now), PictureCache::Outcome::Shown);
    // The same kept object is handed out again, not an equal copy.
    EXPECT_EQ(now.kept, got.kept);
    EXPECT_EQ(now.image, got.kept->Image());

    // A memo gone before its picture is read hears nothing.
    auto gone = std::make_unique<QObject>();
    // Another size of the same file is not answered by the kept 240 x 60 picture, so a new read
    // starts and the receiver can go while it is under way.
    ASSERT_EQ(cache.Picture(slow, QSize(100, 50), gone.get(), ready, &now), PictureCache::Outcome::Later);
    gone.reset();
    cache.WaitForReads();
    EXPECT_EQ(calls, 2);
}

TEST_F(PictureCacheTest, OneFileIsKeptOnceAndAChangedOneIsReadAgain) {
    PictureCache cache;
    const std::string path = Write("a.bmp", SolidBitmap(40, 20, kRed));
    const std::string link = QFile::encodeName(dir.filePath(QStringLiteral("link.bmp"))).toStdString();
    ASSERT_TRUE(QFile::link(QString::fromStdString(path), QString::fromStdString(link)));
    QObject receiver;
    ShownPicture a, b;
    // The callback is empty because each request in this test is expected to be answered at once.
    ASSERT_EQ(cache.Picture(path, QSize(20, 10), &receiver, {}, &a), PictureCache::Outcome::Shown);
    ASSERT_EQ(cache.Picture(link, QSize(20, 10), &receiver, {}, &b), PictureCache::Outcome::Shown);
    // Comparing the kept objects shows that both names lead to one entry; the byte count below
    // confirms that it is counted once.
    EXPECT_EQ(a.kept, b.kept);
    EXPECT_EQ(a.image.size(), QSize(20, 10));
    EXPECT_EQ(cache.KeptBytes(), a.kept->Bytes());

    // The new content differs in colour and in height, so both the picture fetched through the
    // link and the size measured through the path tell old from new.
    Write("a.bmp", SolidBitmap(40, 21, kBlue));
    ASSERT_EQ(cache.Picture(link, QSize(20, 10), &receiver, {}, &b), PictureCache::Outcome::Shown);
    EXPECT_EQ(QColor(b.image.pixel(5, 5)), QColor(kBlue));
    EXPECT_EQ(cache.Measure(path), QSizeF(40, 21));
    // The bytes begin with a bitmap's signature but hold no valid header, which gives Unreadable,
    // not a wait for a read.
    EXPECT_EQ(cache.Picture(Write("junk.bmp", "BM junk"), QSize(20, 10), &receiver, {}, &b),
              PictureCache::Outcome::Unreadable);
}

TEST_F(PictureCacheTest, ThePicturesKeptStayWithinTheBudget) {
    // Pictures read at once are kept as they were read.
    const auto noise = [](int seed) {
        QImage img(64, 64, QImage::Format_RGB32);
        // The state of this generator must not be 0, since shifts and XORs would keep it there.
        // Adding the seed gives each picture its own noise.
        std::uint32_t v = 2463534242u + static_cast<std::uint32_t>(seed);
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) {
                v ^= v << 13;
                v ^= v >> 17;
                v ^= v << 5;
                img.setPixel(x, y, 0xFF000000u | (v & 0xFFFFFFu));
            }
        }
        return Bmp(img, {24});
    };
    const std::int64_t one = 64 * 64 * 4;
    // Room for exactly three pictures of 64 x 64 at 4 bytes a pixel: 3 * 16,384 = 49,152 bytes.
    PictureCache cache(3 * one);
    QObject receiver;
    std::vector<ShownPicture> shown;
    // Rounds 0 to 2 fill the budget and round 3 finds it full. The pictures of rounds 4 and 5 are
    // held only until their round ends.
    for (int i = 0; i < 6; ++i) {
        const std::string name = "p" + std::to_string(i) + ".bmp";
        ShownPicture img;
        ASSERT_EQ(cache.Picture(Write(name.c_str(), noise(i)), QSize(64, 64), &receiver, {}, &img),
                  PictureCache::Outcome::Shown);
        if (i < 4) shown.push_back(img);  // shown by memos: never dropped
        EXPECT_LE(cache.KeptBytes(), 3 * one) << i;
    }
    ASSERT_EQ(shown[0].kept->Bytes(), one);
    // The fourth found no room while memos show the first three: it is shown as a thumbnail.
    EXPECT_EQ(shown[2].image.size(), QSize(64, 64));
    EXPECT_EQ(shown[3].image.size(), QSize(16, 16));
    // One that no memo shows any more makes room.
    shown.erase(shown.begin());
    ShownPicture img;
    ASSERT_EQ(cache.Picture(Write("q.bmp", noise(9)), QSize(64, 64), &receiver, {}, &img),
              PictureCache::Outcome::Shown);
    EXPECT_EQ(img.image.size(), QSize(64, 64));
    EXPECT_LE(cache.KeptBytes(), 3 * one);
}

TEST(KeptPicture, GivesBackTheVeryPixelsItWasMadeOf) {
    const auto stripes = [](QImage::Format format, QRgb a, QRgb b) {
        QImage img(234, 154, format);
        for (int y = 0; y < img.height(); ++y) {
            // Bands of 50 rows: rows 0 to 49 take b, 50 to 99 a, 100 to 149 b, and the last four
            // a.
            for (int x = 0; x < img.width(); ++x) img.setPixel(x, y, (y / 50) % 2 ? a : b);
        }
        return img;
    };
    const auto noise = [](QImage::Format format, bool alpha) {
        QImage img(97, 31, format);
        std::uint32_t v = 88172645u;
        for (int y = 0; y < img.height(); ++y) {
            for (int x = 0; x < img.width(); ++x) {
                v ^= v << 13;
                v ^= v >> 17;
                v ^= v << 5;
                // With `alpha` the top byte is noise as well; otherwise it is forced to 255, so
                // the picture is opaque whatever its format.
                img.setPixel(x, y, alpha ? v : (0xFF000000u | v));
            }
        }
        return img;
    };
    QImage sharp = stripes(QImage::Format_ARGB32_Premultiplied, 0xFF112233u, 0xFFFFEE80u);
    sharp.setDevicePixelRatio(2);
    // The pixels are indexes that mean nothing without the colour table, so the table has to come
    // back with them.
    QImage indexed(40, 30, QImage::Format_Indexed8);
    indexed.setColorTable({0xFF000000u, 0xFF00FF00u});
    indexed.fill(1);
    // The limits tell the ways of keeping apart. Opaque noise must fit 97 * 31 * 3 = 9,021 bytes,
    // which leaves no room to pad its 291-byte rows to a multiple of four. The opaque stripes must
    // fit 4,504 bytes, out of 144,144 unpacked.
    const struct Row {
        const char* name;
        QImage image;
        bool packed;
        std::int64_t atMost;  // bytes
    } rows[] = {
        {"OpaqueStripesCompress", stripes(QImage::Format_RGB32, 0xFF808000u, 0xFF7F00FFu), true,
         234 * 154 / 8},
        {"OpaqueNoiseLosesItsAlphaBytes", noise(QImage::Format_RGB32, false), true, 97 * 31 * 3},
        {"OpaqueWithAlphaChannel", noise(QImage::Format_ARGB32, false), true, 97 * 31 * 3},
        {"TranslucentNoiseStaysAsItIs", noise(QImage::Format_ARGB32, true), false, 97 * 31 * 4},
        {"TranslucentStripesCompress", stripes(QImage::Format_ARGB32, 0x80FF0000u, 0x00000000u), true,
         234 * 154},
        {"PixelRatioTwo", sharp, true, 234 * 154},
        {"ColourTableStaysAsItIs", indexed, false, 40 * 30 * 4},
    };
    for (const Row& row : rows) {
        // The checks below do not print the row's name themselves; the trace adds it to each
        // failure.
        SCOPED_TRACE(row.name);
        const KeptPicture kept(row.image);
        EXPECT_EQ(kept.Packed(), row.packed);
        EXPECT_LE(kept.Bytes(), row.atMost);
        EXPECT_EQ(kept.Size(), row.image.size());
        const QImage back = kept.Image();
        EXPECT_EQ(back.format(), row.image.format());
        // The ratio is not part of the pixels, so it is checked on its own; the row with ratio 2
        // would show its loss.
        EXPECT_EQ(back.devicePixelRatio(), row.image.devicePixelRatio());
        EXPECT_EQ(back, row.image);
    }
}

}  // namespace
}  // namespace kamiba
