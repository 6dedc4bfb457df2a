// The picture readers: a memo's picture is read at every start, when it is chosen or dropped, and
// again by the size commands (the cache keeps the last one).
#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include "pictures/picture_corpus.h"
#include "qt/pictures/bitmap_reader.h"
#include "qt/pictures/wmf_player.h"

namespace {

using namespace kamiba;
using namespace kamiba::corpus;

// A photo-sized picture: 2000 x 1500 pixels of a pattern.
QImage Photo() {
    QImage img(2000, 1500, QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) img.setPixel(x, y, qRgb(x & 255, y & 255, (x ^ y) & 255));
    return img;
}

// The same size in two colours, as a palette bitmap holds it.
QImage Chart() {
    QImage img(2000, 1500, QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, (x / 50 + y / 50) % 2 ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
    return img;
}

void ReadBitmap(benchmark::State& state, int bpp) {
    const QByteArray bytes = Bmp(bpp == 24 ? Photo() : Chart(), {bpp});
    for (auto _ : state) benchmark::DoNotOptimize(ReadBitmapFile(bytes));
}
BENCHMARK_CAPTURE(ReadBitmap, TwentyFourBits, 24)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadBitmap, EightBits, 8)->Unit(benchmark::kMillisecond);

// Clip art: 8000 records of brushes, rectangles and ellipses, played on 1000 x 1000 pixels.
void PlayMetafile(benchmark::State& state) {
    const QByteArray bytes = ClipArt();
    for (auto _ : state) benchmark::DoNotOptimize(RenderMetafile(bytes, 1000, 1000));
}
BENCHMARK(PlayMetafile)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
