/*
 * Finds the size of picture files, decodes them for the place they are shown in, and keeps the
 * results within a limit of bytes. Measuring and decoding choose the reader from the bytes, not
 * from the file's name. PictureCache::Picture answers from the kept pictures, decodes a small file
 * at once on a small budget, and leaves longer work to a thread pool. A job works on captured
 * copies and posts its result to Delivered, which keeps the picture and calls those waiting. The
 * cache's maps and counters have no lock, so its methods belong on the thread that receives those
 * posted calls.
 */
#include "qt/pictures/pictures.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImageReader>
#include <algorithm>
#include <cerrno>
#include <cmath>

#include "qt/pictures/bitmap_reader.h"
#include "qt/pictures/wmf_player.h"

namespace kamiba {

namespace {

// A metafile is drawn with at most this many pixels on a side.
constexpr int kMaxMetafileSide = 4096;

// Device, inode, size and modification time together name one state of a file, so a rewritten file
// normally misses the old cache entries. The time is in nanoseconds: 2 s and 5 ns give 2000000005.
FileIdentity IdentityFrom(const struct stat& st) {
    return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                        static_cast<std::int64_t>(st.st_size),
                        static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
}

// Other covers both the formats of Qt's image readers and a bitmap without its file header; these
// are told apart later, by canRead.
enum class Kind { Bitmap, Metafile, Icon, Other };

Kind KindOf(const QByteArray& bytes) {
    if (bytes.startsWith("BM")) return Kind::Bitmap;
    if (LooksLikeMetafile(bytes)) return Kind::Metafile;
    if (LooksLikeIcon(bytes)) return Kind::Icon;
    return Kind::Other;
}

// A metafile's own size in pixels, at least one.
std::optional<QSize> MetafilePixels(const QByteArray& bytes, TwipsPerPixel tppX, TwipsPerPixel tppY) {
    const std::optional<QSizeF> twips = MetafileSizeTwips(bytes);
    if (!twips) return std::nullopt;
    // The floor of 1e-3 keeps a zero or negative scale out of the division. At 15 twips per pixel,
    // 1440 twips give 96 pixels.
    const double w = std::max(1.0, twips->width() / std::max(1e-3, tppX.Value()));
    const double h = std::max(1.0, twips->height() / std::max(1e-3, tppY.Value()));
    // Capped at a million before the cast, as converting a double outside the range of int is
    // undefined.
    return QSize(static_cast<int>(std::max(1.0, std::round(std::min(w, 1e6)))),
                 static_cast<int>(std::max(1.0, std::round(std::min(h, 1e6)))));
}

// Draws at the target's pixels, then sets the pixel ratio so that the image still counts as its
// own width: one of 100 pixels drawn without a fit becomes 200 wide with ratio 2.
QImage PlayMetafile(const QByteArray& bytes, QSize fit, TwipsPerPixel tppX, TwipsPerPixel tppY,
                    PictureBudget& budget) {
    const std::optional<QSize> own = MetafilePixels(bytes, tppX, tppY);
    if (!own) return {};
    // At the size it is shown; without one, twice its own pixels, so that it stays sharp stretched.
    QSizeF target = fit.isValid() && !fit.isEmpty() ? QSizeF(fit) : QSizeF(*own) * 2;
    // One factor for both sides keeps the proportions: 8192 by 2048 gets 0.5 and becomes 4096 by
    // 1024. The bound of 1.0 keeps a small target from being enlarged.
    const double scale = std::min(1.0, kMaxMetafileSide / std::max(target.width(), target.height()));
    target *= scale;
    // A thin side can round to nothing: 10000 by 1 is scaled by 0.4096, and its height of 0.41
    // would become 0.
    const int pw = std::max(1, static_cast<int>(std::lround(target.width())));
    const int ph = std::max(1, static_cast<int>(std::lround(target.height())));
    QImage image = RenderMetafile(bytes, pw, ph, &budget);
    if (!image.isNull()) image.setDevicePixelRatio(static_cast<double>(pw) / own->width());
    return image;
}

// A picture of the installed image readers, read by its size's whole steps when it is larger than fit.
QImage ReadWithQt(const QByteArray& bytes, QSize fit, PictureBudget& budget, bool* known) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    *known = reader.canRead();
    if (!*known) return {};
    // Not valid when the format cannot tell its size before decoding; the budget is then charged
    // after the read instead.
    const QSize size = reader.size();
    if (size.isValid()) {
        // The full size is charged, not the reduced one, and before any pixel is decoded, so a
        // huge picture is refused early.
        if (!budget.Pixels(std::int64_t{size.width()} * size.height())) return {};
        if (fit.isValid() && !fit.isEmpty()) {
            // The smaller ratio decides, so that both sides stay at least fit: 4000 by 3000 for
            // 1000 by 1000 gives step 3, thus 1333 by 1000. A picture smaller than fit on one side
            // gives 0, raised to 1.
            const int step = std::max(1, std::min(size.width() / fit.width(), size.height() / fit.height()));
            if (step > 1) reader.setScaledSize(QSize(size.width() / step, size.height() / step));
        }
    }
    QImage image = reader.read();
    if (!size.isValid() && !image.isNull() && !budget.Pixels(std::int64_t{image.width()} * image.height()))
        return {};
    return image;
}

// A picture read at its size for a place of size pixels: made smaller, never larger (the memo
// stretches a smaller one when it draws it).
QImage ReducePicture(const QImage& image, QSize size) {
    if (image.isNull() || !size.isValid() || size.isEmpty()) return image;
    // Each side is limited on its own, so the proportions may change: 800 by 100 for a place of
    // 400 by 200 becomes 400 by 100.
    const int w = std::min(image.width(), size.width()), h = std::min(image.height(), size.height());
    if (w == image.width() && h == image.height()) return image;
    QImage reduced = image.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // A ratio set by PlayMetafile belonged to the old width and would be wrong for this one.
    reduced.setDevicePixelRatio(1);
    return reduced;
}

}  // namespace

// stat follows links, so several names of one file share an identity, and with it their cache
// entries.
std::optional<FileIdentity> IdentityOf(const std::string& path) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return IdentityFrom(st);
}

namespace {

// A regular file's first bytes (all of them when whole is false and it is longer: its first
// maxBytes), in one read.
std::optional<FileBytes> ReadRegularFile(const std::string& path, std::int64_t maxBytes, bool whole) {
    if (path.empty()) return std::nullopt;
    // Not blocking: a name that leads to a pipe or a device is refused before anything is read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    FileBytes out;
    struct stat st {};
    // The open descriptor is asked, not the path again, so the identity is that of the very file
    // read. With whole set, a file longer than maxBytes is refused rather than cut.
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && (!whole || st.st_size <= maxBytes);
    if (ok) {
        out.identity = IdentityFrom(st);
        const auto want = static_cast<std::size_t>(std::min<std::int64_t>(st.st_size, maxBytes));
        out.bytes.resize(static_cast<qsizetype>(want));
        // A file that grows meanwhile is read as it was measured.
        std::size_t have = 0;
        // One read may return less than asked, so it goes on until all is there. An interrupted
        // call is repeated, an error fails the whole read, and an early end of the file just stops
        // it.
        while (have < want) {
            const ssize_t n = ::read(fd, out.bytes.data() + have, want - have);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) ok = false;
            if (n <= 0) break;
            have += static_cast<std::size_t>(n);
        }
        // If the file shrank meanwhile, bytes ends up shorter than identity.size, the same sign by
        // which Measure knows a partial read.
        out.bytes.resize(static_cast<qsizetype>(have));
    }
    ::close(fd);
    if (!ok) return std::nullopt;
    return out;
}

}  // namespace

std::optional<FileBytes> ReadWholeFile(const std::string& path, std::int64_t maxBytes) {
    return ReadRegularFile(path, maxBytes, true);
}

// Compare the size of bytes with identity.size to learn whether this is the whole file.
std::optional<FileBytes> ReadFileHead(const std::string& path, std::int64_t maxBytes) {
    return ReadRegularFile(path, maxBytes, false);
}

std::optional<QSizeF> MeasurePicture(const QByteArray& bytes, TwipsPerPixel tppX, TwipsPerPixel tppY,
                                     std::int64_t wholeSize) {
    // When bytes are just the head of the file, finding no size is not final: Measure then reads
    // the whole file and asks again.
    const bool part = wholeSize > bytes.size();
    std::optional<QSize> size;
    switch (KindOf(bytes)) {
        case Kind::Bitmap:
            // A negative size would turn into a huge one when made unsigned, hence the floor of 0.
            size = BitmapFileSize(bytes, static_cast<std::size_t>(std::max<std::int64_t>(wholeSize, 0)));
            break;
        case Kind::Metafile:
            size = MetafilePixels(bytes, tppX, tppY);
            break;
        case Kind::Icon:
            // An icon's images may lie anywhere in it.
            if (!part) size = IconFileSize(bytes);
            break;
        case Kind::Other: {
            QBuffer buffer;
            buffer.setData(bytes);
            buffer.open(QIODevice::ReadOnly);
            QImageReader reader(&buffer);
            reader.setDecideFormatFromContent(true);
            if (reader.canRead()) {
                size = reader.size();
                // The format does not tell its size beforehand, so the picture is decoded in full,
                // on a budget of its own, just to be measured.
                if (!size->isValid()) {
                    PictureBudget budget;
                    const QImage image = DecodePicture(bytes, {}, tppX, tppY, budget);
                    size = image.isNull() ? std::nullopt : std::optional<QSize>(image.size());
                }
            } else if (!part) {
                // A bitmap without its file header, as some .rle and .dib files are.
                size = BitmapFileSize(bytes);
            }
            break;
        }
    }
    // An empty size counts as no picture, so callers never get a side of zero.
    if (!size || size->isEmpty()) return std::nullopt;
    return QSizeF(*size);
}

// The result may still be larger than fit, as the readers reduce by whole steps; ReducePicture
// brings it down to the exact place.
QImage DecodePicture(const QByteArray& bytes, QSize fit, TwipsPerPixel tppX, TwipsPerPixel tppY,
                     PictureBudget& budget) {
    switch (KindOf(bytes)) {
        case Kind::Bitmap:
            return ReadBitmapFile(bytes, ReadLimits(budget, fit));
        case Kind::Metafile:
            return PlayMetafile(bytes, fit, tppX, tppY, budget);
        case Kind::Icon:
            return ReadIconFile(bytes, ReadLimits(budget, fit));
        case Kind::Other:
            break;
    }
    bool known = false;
    QImage image = ReadWithQt(bytes, fit, budget, &known);
    // Tried when no Qt reader recognises the bytes. A picture that was recognised but failed to
    // decode stays null.
    if (!known) image = ReadBitmapFile(bytes, ReadLimits(budget, fit));
    return image;
}

// Builds a smaller bitmap file in memory from the rows needed, so a huge file is never held whole.
// Nothing is returned for a file it does not handle, and the caller then reads all of it. Rows
// keep their full width; narrowing them is left to the decoding and ReducePicture.
std::optional<QByteArray> ReadBitmapRows(const std::string& path, QSize fit) {
    if (!fit.isValid() || fit.isEmpty()) return std::nullopt;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    // pread takes its own offset, so the rows can be fetched in any order. The end of the file
    // counts as failure here, as a missing row cannot be made up.
    auto readAt = [&](char* to, std::size_t n, off_t at) {
        std::size_t have = 0;
        while (have < n) {
            const ssize_t got = ::pread(fd, to + have, n - have, at + static_cast<off_t>(have));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) return false;
            have += static_cast<std::size_t>(got);
        }
        return true;
    };
    // The 14 bytes of the file header and the first 40 of the info header, which hold all the
    // fields used below.
    QByteArray head(54, '\0');
    if (!readAt(head.data(), 54, 0) || !head.startsWith("BM")) return std::nullopt;
    // Little-endian: the bytes 36 04 00 00 give 1078. Going through unsigned char keeps bytes from
    // 0x80 up from spreading their sign into the higher bits.
    const auto u32 = [&](int at) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(head[at])) |
               (static_cast<std::uint32_t>(static_cast<unsigned char>(head[at + 1])) << 8) |
               (static_cast<std::uint32_t>(static_cast<unsigned char>(head[at + 2])) << 16) |
               (static_cast<std::uint32_t>(static_cast<unsigned char>(head[at + 3])) << 24);
    };
    const std::uint32_t offBits = u32(10), headerSize = u32(14), compression = u32(30);
    const auto width = static_cast<std::int32_t>(u32(18)), rawHeight = static_cast<std::int32_t>(u32(22));
    const int bpp = static_cast<unsigned char>(head[28]) | (static_cast<unsigned char>(head[29]) << 8);
    // A negative height marks rows stored from the top down. It is widened before the sign is
    // turned, as the lowest 32-bit value has no positive counterpart.
    const std::int64_t height = rawHeight < 0 ? -std::int64_t{rawHeight} : rawHeight;
    // Compressions 0 and 3 have rows of equal length, so the place of a row can be calculated;
    // run-length rows do not. The limit on offBits bounds what is copied ahead of the pixels.
    if (headerSize < 40 || (compression != 0 && compression != 3) || width <= 0 || height <= 0 ||
        width > (1 << 16) || height > (1 << 16) || offBits > (1u << 16) || offBits < 14 + headerSize)
        return std::nullopt;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return std::nullopt;
    const std::int64_t step =
        std::max<std::int64_t>(1, std::min<std::int64_t>(width / fit.width(), height / fit.height()));
    // No row could be left out, so there is nothing to gain over reading the whole file.
    if (step == 1) return std::nullopt;
    // Rows are padded to 4 bytes: 10 pixels of 24 bits are 240 bits, which take 32 bytes.
    const std::int64_t stride = ((std::int64_t{width} * bpp + 31) / 32) * 4;
    if (offBits + stride * height > st.st_size) return std::nullopt;
    // Rounded up, as row 0 is always kept: height 10 with step 3 keeps the 4 rows 0, 3, 6 and 9.
    const std::int64_t rows = (height + step - 1) / step;
    QByteArray out(static_cast<qsizetype>(offBits + stride * rows), '\0');
    if (!readAt(out.data(), offBits, 0)) return std::nullopt;
    // The rows the reader keeps are every step-th from the top of the picture.
    for (std::int64_t kept = 0; kept < rows; ++kept) {
        // Stored bottom-up with height 10 and step 3, the second row kept is y 3, found at file
        // row 6 and written to row 2 of 4. The output keeps the storage order of the file.
        const std::int64_t y = kept * step;                               // from the top
        const std::int64_t fileRow = rawHeight < 0 ? y : height - 1 - y;  // as stored
        const std::int64_t outRow = rawHeight < 0 ? kept : rows - 1 - kept;
        if (!readAt(out.data() + offBits + outRow * stride, static_cast<std::size_t>(stride),
                    static_cast<off_t>(offBits + fileRow * stride)))
            return std::nullopt;
    }
    const auto put32 = [&](int at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    // The copied header still describes the full picture; file size, height and pixel byte count
    // must match the rows now present. The height keeps its sign, and so the order of the rows.
    put32(2, static_cast<std::uint32_t>(out.size()));
    put32(22, static_cast<std::uint32_t>(rawHeight < 0 ? -rows : rows));
    put32(34, static_cast<std::uint32_t>(stride * rows));
    return out;
}

// Decodes at full size on the calling thread, without the cache; the image is null on failure.
QImage LoadPictureFile(const QString& path, TwipsPerPixel tppX, TwipsPerPixel tppY) {
    const std::optional<FileBytes> file = ReadWholeFile(QFile::encodeName(path).toStdString());
    if (!file) return {};
    PictureBudget budget;
    return DecodePicture(file->bytes, {}, tppX, tppY, budget);
}

// --- PictureCache

PictureCache::PictureCache(std::int64_t maxKeptBytes) : maxKeptBytes_(maxKeptBytes) {
    // At most two pictures are decoded at a time, which also limits the memory they take together.
    pool_.setMaxThreadCount(2);
}

// Running jobs still post to this object, so they must end before it goes; those not yet started
// are dropped.
PictureCache::~PictureCache() {
    pool_.clear();
    pool_.waitForDone();
}

// Hands over the bytes Measure left behind, provided the file has not changed since; otherwise
// reads the file.
std::optional<FileBytes> PictureCache::Bytes(const std::string& path) {
    const std::optional<FileIdentity> id = IdentityOf(path);
    if (measured_ && id && measured_->identity == *id) {
        std::optional<FileBytes> out = std::move(measured_);
        // A moved-from optional still holds a value, so without this the next call would find a
        // match with emptied bytes.
        measured_.reset();
        return out;
    }
    return ReadWholeFile(path);
}

std::optional<QSizeF> PictureCache::Measure(const std::string& path) {
    const std::optional<FileIdentity> id = IdentityOf(path);
    if (!id) return std::nullopt;
    if (const auto it = sizes_.find(*id); it != sizes_.end()) return it->second;
    // The headers tell the size: a large file's first bytes are read, all of it only when they do not.
    std::optional<FileBytes> file = ReadFileHead(path, kMeasureBytes);
    if (!file) return std::nullopt;
    std::optional<QSizeF> size = MeasurePicture(file->bytes, tppX_, tppY_, file->identity.size);
    if (!size && file->bytes.size() < file->identity.size) {
        file = ReadWholeFile(path);
        if (!file) return std::nullopt;
        size = MeasurePicture(file->bytes, tppX_, tppY_);
    }
    if (!size) return std::nullopt;
    // Keeps the map from growing without end; a size lost here is simply measured again.
    if (sizes_.size() >= 100'000) sizes_.clear();
    // Stored under the identity of the file as read, which may be newer than the one asked for at
    // the start.
    sizes_[file->identity] = *size;
    // Showing it comes next: the bytes of a small file are kept for that, so that it is read once.
    if (file->bytes.size() == file->identity.size && file->bytes.size() <= kQuickFileBytes)
        measured_ = std::move(file);
    return size;
}

// shown is written just for Shown. For Later, ready is called from Delivered, with a null picture
// if the decoding failed.
PictureCache::Outcome PictureCache::Picture(const std::string& path, QSize size, QObject* receiver,
                                            const Ready& ready, ShownPicture* shown) {
    const std::optional<FileIdentity> id = IdentityOf(path);
    if (!id || !size.isValid() || size.isEmpty()) return Outcome::Unreadable;
    // The place's size is part of the key, so one file shown at two sizes has two entries.
    const Key key{*id, size.width(), size.height()};
    if (const auto it = kept_.find(key); it != kept_.end()) {
        it->second.used = ++clock_;
        *shown = ShownPicture{it->second.picture->Image(), it->second.picture};
        return Outcome::Shown;
    }
    // The same picture is already being read, so this caller joins it and no second job starts.
    if (const auto it = waiting_.find(key); it != waiting_.end()) {
        it->second.push_back(Waiting{receiver, ready});
        return Outcome::Later;
    }
    QByteArray bytes;
    if (id->size <= kQuickFileBytes) {
        std::optional<FileBytes> file = Bytes(path);
        if (!file || !MeasurePicture(file->bytes, tppX_, tppY_)) return Outcome::Unreadable;
        PictureBudget quick(kQuickPixels, PictureBudget::kRecords / 10, PictureBudget::kPoints / 10);
        ShownPicture now{ReducePicture(DecodePicture(file->bytes, size, tppX_, tppY_, quick), size), {}};
        // Asked before the null check: a spent budget may leave the image null or half drawn,
        // which does not make the file unreadable. That result is dropped and the worker starts
        // afresh.
        if (!quick.Spent()) {
            if (now.image.isNull()) return Outcome::Unreadable;
            // Kept as it was read: packing it here would hold up the start or a drop.
            now.kept = std::make_shared<const KeptPicture>(now.image, false);
            // Must come before the move, as Keep may put a smaller image into now.
            Keep(key, now);
            *shown = std::move(now);
            return Outcome::Shown;
        }
        bytes = file->bytes;
    } else if (!Measure(path)) {
        return Outcome::Unreadable;
    }
    // A picture that takes longer is read on a worker thread, with the full budget, and packed
    // there; a large file is read there too, a large bitmap only at the rows it needs.
    waiting_[key].push_back(Waiting{receiver, ready});
    // The scales are copied, as the job must not read members on another thread; this serves just
    // as the target of the posted call. Empty bytes mean a large file, still to be read.
    std::function<void()> job = [this, readKey = key, size, path, bytes, tppX = tppX_, tppY = tppY_] {
        PictureBudget budget;
        QByteArray read = bytes;
        if (read.isEmpty()) {
            if (std::optional<QByteArray> rows = ReadBitmapRows(path, size))
                read = std::move(*rows);
            else if (std::optional<FileBytes> file = ReadWholeFile(path))
                read = std::move(file->bytes);
        }
        ShownPicture decoded{DecodePicture(read, size, tppX, tppY, budget), {}};
        read.clear();
        decoded.image = ReducePicture(decoded.image, size);
        // Only the packed picture is handed on: the memo unpacks it when it draws it, so that the
        // pictures read meanwhile do not wait in memory as they were read.
        if (!decoded.image.isNull()) {
            decoded.kept = std::make_shared<const KeptPicture>(decoded.image);
            decoded.image = QImage();
        }
        // Posted on failure too, with both parts null. Otherwise the key would stay in waiting_,
        // later calls would join a read that is over, and WaitForReads would not end.
        QMetaObject::invokeMethod(
            this, [this, readKey, decoded = std::move(decoded)] { Delivered(readKey, decoded); },
            Qt::QueuedConnection);
    };
    if (holdReads_)
        heldReads_.push_back(std::move(job));
    else
        pool_.start(std::move(job));
    return Outcome::Later;
}

void PictureCache::HoldReads(bool hold) {
    holdReads_ = hold;
    if (hold) return;
    for (std::function<void()>& job : heldReads_) pool_.start(std::move(job));
    heldReads_.clear();
}

void PictureCache::Delivered(const Key& key, ShownPicture shown) {
    if (shown.kept) {
        shown.kept = shown.kept->CopyHere();
        Keep(key, shown);
    }
    const auto it = waiting_.find(key);
    if (it == waiting_.end()) return;
    // Taken out and erased before the calls, as a ready function may ask for pictures again and
    // change waiting_. The picture is kept by then, if there was room.
    const std::vector<Waiting> waiting = std::move(it->second);
    waiting_.erase(it);
    for (const Waiting& w : waiting) {
        if (w.receiver && w.ready) w.ready(shown);
    }
}

void PictureCache::Keep(const Key& key, ShownPicture& shown) {
    if (!shown.kept) shown.kept = std::make_shared<const KeptPicture>(shown.image);
    // A picture from a worker comes packed alone, but shrinking it below needs its pixels.
    if (shown.image.isNull() && keptBytes_ + shown.kept->Bytes() > maxKeptBytes_)
        shown.image = shown.kept->Image();
    const auto bytesOf = [](const std::shared_ptr<const KeptPicture>& p) { return p->Bytes(); };
    // Room is made from the least recently used pictures that no memo shows any more.
    while (keptBytes_ + bytesOf(shown.kept) > maxKeptBytes_) {
        auto oldest = kept_.end();
        for (auto it = kept_.begin(); it != kept_.end(); ++it) {
            // A count of 1 is the map's own hold. Removing a picture held elsewhere would free no
            // memory, yet take it off the count.
            if (it->second.picture.use_count() == 1 &&
                (oldest == kept_.end() || it->second.used < oldest->second.used))
                oldest = it;
        }
        if (oldest == kept_.end()) break;
        keptBytes_ -= bytesOf(oldest->second.picture);
        kept_.erase(oldest);
    }
    // Without room, the new picture is kept smaller, down to a thumbnail.
    while (keptBytes_ + bytesOf(shown.kept) > maxKeptBytes_ && shown.image.width() > 16 &&
           shown.image.height() > 16) {
        // Each round leaves about a quarter of the pixels: 400 by 300 becomes 200 by 150, then 100
        // by 75. It stops once a side is 16 or less.
        shown.image = shown.image.scaled(shown.image.width() / 2, shown.image.height() / 2,
                                         Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        shown.kept = std::make_shared<const KeptPicture>(shown.image);
    }
    if (const auto it = kept_.find(key); it != kept_.end()) {
        // keptBytes_ must stay the sum of Bytes() over kept_, so a replaced entry is taken off
        // before the new one is added.
        keptBytes_ -= bytesOf(it->second.picture);
        kept_.erase(it);
    }
    // A thumbnail that still finds no room is shown, but not kept.
    if (keptBytes_ + bytesOf(shown.kept) > maxKeptBytes_) return;
    kept_[key] = Kept{shown.kept, ++clock_};
    keptBytes_ += bytesOf(shown.kept);
}

void PictureCache::WaitForReads() {
    // Held jobs would never run, and the loop below would wait for them forever.
    HoldReads(false);
    while (!waiting_.empty()) {
        pool_.waitForDone();
        // Finished jobs have merely posted their results; sending them here runs Delivered without
        // an event loop. The loop goes round again because a ready function may have asked for
        // more pictures.
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    }
}

}  // namespace kamiba
