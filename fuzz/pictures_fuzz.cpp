// Every picture reader on the same bytes: none may crash, hang or read outside them.
#include <QByteArray>
#include <QGuiApplication>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "qt/bitmap_reader.h"
#include "qt/wmf_player.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // Text in metafiles needs fonts, and fonts need an application.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    kamiba::ReadBitmapFile(bytes);
    kamiba::ReadIconFile(bytes);
    kamiba::ReadDib(data, size, nullptr, 0, true);
    if (kamiba::MetafileSizeTwips(bytes)) kamiba::RenderMetafile(bytes, 48, 32);
    return 0;
}
