// The picture readers: a memo's picture is read at every start, when it is chosen or dropped, and
// again by the size commands (the cache keeps the last one).
#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include "qt/bitmap_reader.h"
#include "qt/picture_corpus.h"
#include "qt/wmf_player.h"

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
    Metafile m;
    m.Rec(0x020B, {0, 0}).Rec(0x020C, {10000, 10000});
    m.Rec(0x02FA, {0, 10, 0, 0, 0}).Rec(0x012D, {0});
    for (int i = 0; i < 2000; ++i) {
        m.Rec(0x02FC, {0, (i * 37) & 0xFFFF, i & 255, 0}).Rec(0x012D, {1});
        m.Rec(0x041B, {(i * 7) % 9000 + 500, (i * 13) % 9000 + 500, (i * 7) % 9000, (i * 13) % 9000});
        m.Rec(0x0418, {(i * 11) % 9000 + 800, (i * 3) % 9000 + 800, (i * 11) % 9000, (i * 3) % 9000});
        m.Rec(0x01F0, {1});
    }
    const QByteArray bytes = m.Placeable(0, 0, 10000, 10000, 1440);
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
