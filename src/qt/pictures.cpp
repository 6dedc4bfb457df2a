#include "qt/pictures.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <algorithm>
#include <cmath>

#include "qt/bitmap_reader.h"
#include "qt/wmf_player.h"

namespace kamiba {

namespace {

// Old picture files are small; one larger than this is not read into memory.
constexpr qint64 kMaxOldPictureBytes = qint64{256} << 20;
// A metafile is drawn with at most this many pixels on a side.
constexpr double kMaxMetafileSide = 4096;

QImage ReadWithQt(const QString& path) {
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    const QImage image = reader.read();
    return image;
}

QImage PlayMetafile(const QByteArray& bytes, TwipsPerPixel tppX, TwipsPerPixel tppY) {
    const std::optional<QSizeF> twips = MetafileSizeTwips(bytes);
    if (!twips) return {};
    const double w = std::max(1.0, twips->width() / std::max(1e-3, tppX.Value()));
    const double h = std::max(1.0, twips->height() / std::max(1e-3, tppY.Value()));
    // Twice the pixels, so that the picture stays sharp when the memo stretches it.
    double ratio = 2;
    const double scale = std::min(1.0, kMaxMetafileSide / (std::max(w, h) * ratio));
    ratio *= scale;
    const int pw = std::max(1, static_cast<int>(std::lround(w * ratio)));
    const int ph = std::max(1, static_cast<int>(std::lround(h * ratio)));
    QImage image = RenderMetafile(bytes, pw, ph);
    if (!image.isNull()) image.setDevicePixelRatio(static_cast<double>(pw) / std::max(1.0, std::round(w)));
    return image;
}

}  // namespace

QImage LoadPictureFile(const QString& path, TwipsPerPixel tppX, TwipsPerPixel tppY) {
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile() || !info.isReadable()) return {};
    if (info.size() <= kMaxOldPictureBytes) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) return {};
        const QByteArray head = file.peek(64);
        const bool bitmapFile = head.startsWith("BM");
        const bool metafile = !bitmapFile && LooksLikeMetafile(head);
        const bool icon = !bitmapFile && !metafile && LooksLikeIcon(head);
        if (bitmapFile || metafile || icon) {
            const QByteArray bytes = file.readAll();
            if (bitmapFile) return ReadBitmapFile(bytes);
            if (metafile) return PlayMetafile(bytes, tppX, tppY);
            return ReadIconFile(bytes);
        }
    }
    QImage image = ReadWithQt(path);
    if (image.isNull() && info.size() <= kMaxOldPictureBytes) {
        // A bitmap without its file header, as some .rle and .dib files are.
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) image = ReadBitmapFile(file.readAll());
    }
    return image;
}

QImage PictureCache::Load(const QString& path) {
    const QFileInfo info(path);
    const qint64 size = info.exists() ? info.size() : -1;
    const qint64 modified = info.exists() ? info.lastModified().toMSecsSinceEpoch() : 0;
    if (path == path_ && size == size_ && modified == modified_ && !image_.isNull()) return image_;
    image_ = LoadPictureFile(path, tppX_, tppY_);
    path_ = image_.isNull() ? QString() : path;
    size_ = size;
    modified_ = modified;
    return image_;
}

}  // namespace kamiba
