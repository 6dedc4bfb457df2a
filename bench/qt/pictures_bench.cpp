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

// The size of a metafile that gives none, from the box around what it draws: the clip art's records
// without their window (state.range(0) pairs of shapes), and a line of text for every fiftieth pair, in
// one font.
void MeasureDrawnFrame(benchmark::State& state) {
    Metafile m;
    m.Rec(kCreatePenIndirect, {0, 10, 0, 0, 0}).Rec(kSelectObject, {0});
    QByteArray font(50, '\0');
    font[0] = static_cast<char>(0xC0);  // -320 units high
    font[1] = static_cast<char>(0xFE);
    font.replace(18, 5, "Arial");
    m.Raw(kCreateFontIndirect, font).Rec(kSelectObject, {1});
    QByteArray text;
    Put16(text, 11);
    text.append("Chart title");
    text.append('\0');
    for (int i = 0; i < state.range(0); ++i) {
        m.Rec(kCreateBrushIndirect, {0, (i * 37) & 0xFFFF, i & 255, 0}).Rec(kSelectObject, {2});
        m.Rec(kRectangle, {(i * 7) % 9000 + 500, (i * 13) % 9000 + 500, (i * 7) % 9000, (i * 13) % 9000});
        m.Rec(kEllipse, {(i * 11) % 9000 + 800, (i * 3) % 9000 + 800, (i * 11) % 9000, (i * 3) % 9000});
        m.Rec(kDeleteObject, {2});
        if (i % 50 == 0) {
            QByteArray at = text;
            Put16(at, (i * 3) % 9000);
            Put16(at, (i * 11) % 9000);
            m.Raw(kTextOut, at);
        }
    }
    const QByteArray bytes = m.Plain();
    for (auto _ : state) benchmark::DoNotOptimize(MetafileSizeTwips(bytes));
}
BENCHMARK(MeasureDrawnFrame)->Arg(1)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
