// Every picture reader on the same bytes: none may crash, hang or read outside them, and none may
// work or take memory beyond its budget (the run's -timeout and -rss_limit_mb hold it to that).
#include <QByteArray>
#include <QGuiApplication>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "qt/pictures/bitmap_reader.h"
#include "qt/pictures/picture_budget.h"
#include "qt/pictures/pictures.h"
#include "qt/pictures/wmf_player.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // Text in metafiles needs fonts, and fonts need an application.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // Each reader at its own size, with a budget of its own.
    kamiba::ReadBitmapFile(bytes);
    kamiba::ReadIconFile(bytes);
    kamiba::ReadDib(data, size, nullptr, 0, true);
    if (kamiba::MetafileSizeTwips(bytes)) kamiba::RenderMetafile(bytes, 48, 32);
    // As a memo reads it: told its size by the headers, then read at the size shown.
    if (kamiba::MeasurePicture(bytes, {15, 1}, {15, 1})) {
        kamiba::PictureBudget budget;
        kamiba::DecodePicture(bytes, QSize(400, 200), {15, 1}, {15, 1}, budget);
    }
    return 0;
}
