// Writes picture files for the end-to-end start with the worst pictures and the picture benchmark:
//   kamiba_hostile_pictures folder           the hostile files of the loader tests
//   kamiba_hostile_pictures folder photos N  N distinct 2000 x 1500 24-bit bitmaps (9 MB each)
//   kamiba_hostile_pictures folder huge N    N distinct 1 KB run-length bitmaps of 8192 x 8192
#include <QDir>
#include <QFile>
#include <cstdlib>
#include <cstring>

#include "qt/picture_corpus.h"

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

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 4) return 2;
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    if (!dir.mkpath(QStringLiteral("."))) return 1;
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
