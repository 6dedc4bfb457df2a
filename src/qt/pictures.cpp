#include "qt/pictures.h"

#include <QDateTime>
#include <QFileInfo>
#include <QImageReader>

namespace kamiba {

namespace {

// Every image of a multi-image file (an icon holds several sizes); the one with most pixels wins,
// the deeper one among equals.
QImage LargestImage(QImageReader& reader) {
    QImage best;
    int index = 0;
    do {
        QImage image = reader.read();
        if (!image.isNull()) {
            const qint64 area = static_cast<qint64>(image.width()) * image.height();
            const qint64 bestArea = static_cast<qint64>(best.width()) * best.height();
            if (best.isNull() || area > bestArea || (area == bestArea && image.depth() > best.depth())) {
                best = image;
            }
        }
        ++index;
    } while (reader.imageCount() > index && reader.jumpToImage(index));
    return best;
}

QImage ReadWith(const QString& path, const QByteArray& format) {
    QImageReader reader(path, format);
    reader.setDecideFormatFromContent(format.isEmpty());
    return LargestImage(reader);
}

}  // namespace

QImage LoadPictureFile(const QString& path) {
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile() || !info.isReadable()) return {};
    QImage image = ReadWith(path, {});
    if (image.isNull()) {
        // Run-length encoded bitmaps carry their own suffix; the bitmap reader handles them.
        const QString suffix = info.suffix().toLower();
        if (suffix == QLatin1String("rle") || suffix == QLatin1String("dib"))
            image = ReadWith(path, "bmp");
        else if (suffix == QLatin1String("ico"))
            image = ReadWith(path, "ico");
    }
    return image;
}

}  // namespace kamiba

namespace kamiba {

QImage PictureCache::Load(const QString& path) {
    const QFileInfo info(path);
    const qint64 size = info.exists() ? info.size() : -1;
    const qint64 modified = info.exists() ? info.lastModified().toMSecsSinceEpoch() : 0;
    if (path == path_ && size == size_ && modified == modified_ && !image_.isNull()) return image_;
    image_ = LoadPictureFile(path);
    path_ = image_.isNull() ? QString() : path;
    size_ = size;
    modified_ = modified;
    return image_;
}

}  // namespace kamiba
