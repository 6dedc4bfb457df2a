// Writes picture files for the end-to-end start with the worst pictures and the picture benchmark:
//   kamiba_hostile_pictures folder           the hostile files of the loader tests
//   kamiba_hostile_pictures folder photos N  N distinct 2000 x 1500 24-bit bitmaps (9 MB each)
//   kamiba_hostile_pictures folder huge N    N distinct 1 KB run-length bitmaps of 8192 x 8192
//   kamiba_hostile_pictures folder chart     chart.wmf: a placeable metafile of 1440 x 720 units at
//                                            1440 an inch (96 x 48 pixels): a blue field, a yellow
//                                            ellipse with a black outline, and 図 in white in CP932
#include <QDir>
#include <QFile>
#include <cstdlib>
#include <cstring>

#include "pictures/picture_corpus.h"

using namespace kamiba::corpus;

namespace {

bool Write(const QDir& dir, const QString& name, const QByteArray& bytes) {
    QFile f(dir.filePath(name));
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A photo-sized bitmap in bands of two colours of its own, written as the file holds it.
QByteArray Photo(int i) {
    const int w = 2000, h = 1500, stride = w * 3;
    QByteArray b("BM");
    Put32(b, 54 + std::int64_t{stride} * h);
    Put32(b, 0);
    Put32(b, 54);
    for (std::int64_t v : {40, w, h}) Put32(b, v);
    Put16(b, 1);
    Put16(b, 24);
    for (std::int64_t v : {std::int64_t{0}, std::int64_t{stride} * h, std::int64_t{2835}, std::int64_t{2835},
                           std::int64_t{0}, std::int64_t{0}})
        Put32(b, v);
    QByteArray a, c;
    for (int x = 0; x < w; ++x) {
        a.append(static_cast<char>(i & 255))
            .append(static_cast<char>(255 - (i & 255)))
            .append(static_cast<char>((7 * i) & 255));
        c.append(static_cast<char>(255 - (i & 255))).append(static_cast<char>(i & 255)).append('\x80');
    }
    for (int y = 0; y < h; ++y) b.append((y / 50) % 2 ? c : a);
    return b;
}

QByteArray Chart() {
    Metafile m;
    m.Rec(kSetWindowOrg, {0, 0}).Rec(kSetWindowExt, {720, 1440});
    m.Rec(kCreateBrushIndirect, {0, 0, 255, 0}).Rec(kSelectObject, {0});
    m.Rec(kCreatePenIndirect, {5, 0, 0, 0, 0}).Rec(kSelectObject, {1});
    m.Rec(kRectangle, {720, 1440, 0, 0});
    m.Rec(kCreateBrushIndirect, {0, 0xFFFF, 0, 0}).Rec(kSelectObject, {2});
    m.Rec(kCreatePenIndirect, {0, 30, 0, 0, 0}).Rec(kSelectObject, {3});
    m.Rec(kEllipse, {620, 1000, 100, 440});
    // Height -300, weight 700, the Shift-JIS character set, the face IPAGothic in 32 bytes.
    QByteArray font;
    for (int w : {-300, 0, 0, 0, 700}) Put16(font, w);
    font.append(QByteArray("\x00\x00\x00\x80\x00\x00\x00\x00", 8))
        .append("IPAGothic")
        .append(QByteArray(23, '\0'));
    m.Raw(kCreateFontIndirect, font).Rec(kSelectObject, {4});
    m.Rec(kSetTextColor, {0xFFFF, 255}).Rec(kSetBkMode, {1});
    // At (80, 200): the two bytes of 図, no options.
    QByteArray text;
    for (int w : {200, 80, 2, 0}) Put16(text, w);
    text.append("\x90\x7d");
    m.Raw(kExtTextOut, text);
    return m.Placeable(0, 0, 1440, 720, 1440);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 4) return 2;
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    if (!dir.mkpath(QStringLiteral("."))) return 1;
    if (argc == 3)
        return std::strcmp(argv[2], "chart") == 0 ? (Write(dir, QStringLiteral("chart.wmf"), Chart()) ? 0 : 1)
                                                  : 2;
    if (argc == 2) {
        for (const auto& [name, bytes] : HostilePictures())
            if (!Write(dir, QString::fromStdString(name), bytes)) return 1;
        return 0;
    }
    const int count = std::atoi(argv[3]);
    const bool photos = std::strcmp(argv[2], "photos") == 0;
    if (!photos && std::strcmp(argv[2], "huge") != 0) return 2;
    QByteArray huge = HugeRleBitmap(8192);
    for (int i = 0; i < count; ++i) {
        // The huge ones differ in their first colour.
        huge[14 + 40] = static_cast<char>(i & 255);
        const QString name = QStringLiteral("%1%2.%3")
                                 .arg(photos ? QStringLiteral("photo") : QStringLiteral("huge"))
                                 .arg(i, 3, 10, QLatin1Char('0'))
                                 .arg(photos ? QStringLiteral("bmp") : QStringLiteral("rle"));
        if (!Write(dir, name, photos ? Photo(i) : huge)) return 1;
    }
    return 0;
}
