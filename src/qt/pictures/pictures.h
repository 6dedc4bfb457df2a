#pragma once

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QThreadPool>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/twips.h"
#include "qt/pictures/kept_picture.h"
#include "qt/pictures/picture_budget.h"

namespace kamiba {

// Old picture files are small; one larger than this is not read.
inline constexpr std::int64_t kMaxPictureFileBytes = std::int64_t{256} << 20;

// A file's identity: a changed file (another size or time) is another picture.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modified = 0;  // nanoseconds

    auto operator<=>(const FileIdentity&) const = default;
};

// The identity of the file a name (bytes, as the system takes them) leads to; nothing when it is
// no regular file.
std::optional<FileIdentity> IdentityOf(const std::string& path);

// A regular file read with one read, without blocking on a device or pipe; nothing when it is no
// readable regular file or larger than maxBytes.
struct FileBytes {
    FileIdentity identity;
    QByteArray bytes;
};
std::optional<FileBytes> ReadWholeFile(const std::string& path, std::int64_t maxBytes = kMaxPictureFileBytes);
// The same for the first maxBytes of a regular file of any length.
std::optional<FileBytes> ReadFileHead(const std::string& path, std::int64_t maxBytes);

// A picture's own size in pixels (for a metafile, on a screen of tppX x tppY twips per pixel), read
// from its headers without decoding it; nothing when the bytes are no picture the readers know.
// bytes may be the first bytes of a file of wholeSize bytes: nothing then also when they do not tell.
std::optional<QSizeF> MeasurePicture(const QByteArray& bytes, TwipsPerPixel tppX, TwipsPerPixel tppY,
                                     std::int64_t wholeSize = 0);

// A large uncompressed bitmap file as a smaller one of only the rows a picture shown at fit needs
// (every step-th, as the bitmap reader would keep them), read row by row; nothing for any other file.
std::optional<QByteArray> ReadBitmapRows(const std::string& path, QSize fit);

// Reads a picture by its content: bitmaps (also run-length encoded, and bare DIBs), icons (the
// largest image of the file), metafiles, and whatever else the installed image readers know (PNG,
// JPEG, the first frame of a GIF), within the budget. With a valid fit (device pixels of where it
// is shown), the picture is read no larger than it needs to be to fill fit: a metafile is played at
// that size, a bitmap read by whole steps of pixels. Without one, a metafile is played at twice its
// own size, with a device pixel ratio of 2. A null image when it cannot be read.
QImage DecodePicture(const QByteArray& bytes, QSize fit, TwipsPerPixel tppX, TwipsPerPixel tppY,
                     PictureBudget& budget);

// The whole picture of a file at its own size, as DecodePicture reads it without a fit. The
// picture's own size in pixels is its deviceIndependentSize().
QImage LoadPictureFile(const QString& path, TwipsPerPixel tppX = {}, TwipsPerPixel tppY = {});

// The pictures memos show, each kept once per file and size, at the size it is shown and packed
// (KeptPicture); the size of a picture is told from its headers. A picture that reads quickly is given at
// once; any other is read on a worker thread and handed to its memo on the event thread when done, so that
// neither the start nor a drop waits for it. All the pictures kept together stay within a memory budget:
// beyond it the least recently used one that no memo shows goes, and a new one is kept smaller.
class PictureCache : public QObject {
public:
    // The pictures kept together take at most this much memory.
    static constexpr std::int64_t kMaxKeptBytes = std::int64_t{512} << 20;
    // A picture is read at once when its file is no larger than this and it fits this budget.
    static constexpr std::int64_t kQuickFileBytes = std::int64_t{1} << 20;
    static constexpr std::int64_t kQuickPixels = std::int64_t{1} << 22;
    // A file's size is told by this many of its first bytes where they can.
    static constexpr std::int64_t kMeasureBytes = std::int64_t{64} << 10;

    explicit PictureCache(std::int64_t maxKeptBytes = kMaxKeptBytes);
    // Waits for the reads still running: each is bounded by its budget.
    ~PictureCache() override;
    PictureCache(const PictureCache&) = delete;
    PictureCache& operator=(const PictureCache&) = delete;

    // The screen's twips per pixel, by which metafiles get their size in pixels.
    void SetTwipsPerPixel(TwipsPerPixel x, TwipsPerPixel y) {
        tppX_ = x;
        tppY_ = y;
    }

    // The own size of a file's picture (device-independent pixels); nothing when it cannot be read.
    std::optional<QSizeF> Measure(const std::string& path);

    using Ready = std::function<void(const ShownPicture&)>;
    enum class Outcome { Shown, Later, Unreadable };
    // The picture of path to show at size (device pixels). Shown: it is in *shown now. Later: ready
    // is called with it on the event thread, packed only (not once receiver is gone; without a
    // picture when it cannot be read after all). Unreadable: the file is no picture the readers
    // know. A picture is kept for as long as a memo holds its kept form.
    Outcome Picture(const std::string& path, QSize size, QObject* receiver, const Ready& ready,
                    ShownPicture* shown);

    // Waits until every read has ended and its picture is handed on (for tests and benchmarks).
    void WaitForReads();
    // While held, reads for the worker threads wait, and start when it is let go: the start-up's
    // first memos are all shown before their pictures are decoded.
    void HoldReads(bool hold);
    // The bytes the pictures kept take.
    std::int64_t KeptBytes() const { return keptBytes_; }

private:
    struct Key {
        FileIdentity file;
        int width = 0;
        int height = 0;
        auto operator<=>(const Key&) const = default;
    };
    struct Kept {
        std::shared_ptr<const KeptPicture> picture;
        std::uint64_t used = 0;
    };
    struct Waiting {
        QPointer<QObject> receiver;
        Ready ready;
    };

    void Keep(const Key& key, ShownPicture& shown);
    void Delivered(const Key& key, ShownPicture shown);
    // The bytes of a file, from the last one measured when it is the same file.
    std::optional<FileBytes> Bytes(const std::string& path);

    TwipsPerPixel tppX_;
    TwipsPerPixel tppY_;
    std::map<Key, Kept> kept_;
    std::int64_t maxKeptBytes_;
    std::int64_t keptBytes_ = 0;
    std::uint64_t clock_ = 0;
    std::map<Key, std::vector<Waiting>> waiting_;
    std::optional<FileBytes> measured_;
    std::map<FileIdentity, QSizeF> sizes_;
    bool holdReads_ = false;
    std::vector<std::function<void()>> heldReads_;
    QThreadPool pool_;
};

}  // namespace kamiba
