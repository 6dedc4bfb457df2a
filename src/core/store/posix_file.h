#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

// Files as the store reads and writes them: a descriptor that closes itself, reading a regular file
// within a limit and without waiting, the atomic write (a temporary file beside the target, flushed
// and renamed over it, then the folder flushed), backups kept by a hard link or a copy, the temporary
// files a killed save leaves, and the path helpers.
namespace kamiba {

// Where and when a file was last written, to tell whether anyone has changed it since.
struct FileStamp {
    unsigned long long device = 0;
    unsigned long long inode = 0;
    long long size = -1;
    long long mtimeSeconds = 0;
    long long mtimeNanoseconds = 0;

    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

FileStamp StampOf(const struct stat& st);

// Closes a descriptor when it goes out of scope.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() { Reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int Get() const { return fd_; }
    bool Valid() const { return fd_ >= 0; }
    int Release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void Adopt(int fd) {
        Reset();
        fd_ = fd;
    }
    // Closes now; false when close reported an error.
    bool Reset() {
        const int fd = fd_;
        fd_ = -1;
        return fd < 0 || Close(fd);
    }

private:
    static bool Close(int fd);
    int fd_;
};

// The step of a file operation that failed.
enum class FileStep {
    Inspect,          // looking at what stands at the path
    NotRegular,       // something other than a regular file stands there
    NotWritable,      // the file may not be written
    CreateTemporary,  // making the temporary file beside it
    SetOwner,         // giving the temporary file the old file's owner and mode
    Write,            // writing the bytes
    Flush,            // flushing them to the disk
    Close,            // closing the temporary file
    Rename,           // renaming the temporary file over the old one
    ReadSource,       // reading the file a backup keeps
    KeepBackup,       // putting the backup in place
};

// Why a file operation failed: the file, the step and the system's error number (0 when the step
// failed without one, as for a file of the wrong kind).
struct FileError {
    std::string path;
    FileStep step = FileStep::Inspect;
    int error = 0;

    // "/home/a/KAMIBA.INI: renaming the temporary file over the file: Permission denied".
    std::string Describe() const;
};

// Success, or why not.
class FileResult {
public:
    FileResult() = default;
    // A failure converts to its result.
    FileResult(FileError error) : error_(std::move(error)) {}

    explicit operator bool() const { return !error_.has_value(); }
    bool Ok() const { return !error_.has_value(); }
    // Only for a failed result.
    const FileError& Error() const { return *error_; }

private:
    std::optional<FileError> error_;
};

enum class ReadStatus { Ok, Missing, Failed };

// Opens a regular file for reading without waiting (a FIFO or device at the path must not hang the
// start) and checks what it is.
ReadStatus OpenRegular(const std::string& path, Fd& fd, struct stat& st);

// Up to limit bytes of a regular file; truncated tells whether there was more.
ReadStatus ReadRegularFile(const std::string& path, std::size_t limit, std::string& out, bool& truncated,
                           FileStamp* stamp = nullptr);

// Whether the file at path is still the one with this stamp, holding exactly these bytes.
bool FileHolds(const std::string& path, std::string_view bytes, const FileStamp& stamp);

// Writes every byte, going on after interruptions; false (errno set) on an error.
bool WriteAll(int fd, std::string_view bytes);

// Writes bytes to a temporary file in the same folder, flushes it and renames it over path. A path
// that is a symbolic link (also one to a file not yet made) is written where the link points, so the
// link stays. A new file gets mode 0600; an existing one keeps its mode, owner and group. Refuses
// (nothing changed) when the file there is no regular file or may not be written. On a failure the
// old file is left whole. The written file's stamp goes to stamp.
FileResult WriteFileAtomically(const std::string& path, std::string_view bytes, FileStamp* stamp = nullptr);

enum class BackupResult { Kept, SourceUnreadable, NotWritten };

// Keeps the file at source as backup, replacing whatever backup names (a planted link too) and never
// writing through it: a new hard link to the same file when the file system allows, else a copy with
// the source's mode, both renamed over backup. The temporary file is named after tempBase. Why it
// failed goes to why.
BackupResult KeepBackup(const std::string& source, const std::string& backup, const std::string& tempBase,
                        FileError* why = nullptr);

// Removes this user's temporary files that writes of file (or backups named after it) killed halfway
// left in its folder.
void RemoveTemporariesOf(const std::string& file);

// Makes a folder and the folders above it that are missing (mode 0700); true when it is a folder.
bool MakeFolders(const std::string& folder);

// The folder part of a path ("." when it has none, "/" for a file at the root) and its last part.
std::string FolderOf(const std::string& path);
std::string NameOf(const std::string& path);

// The file a path names once every symbolic link on its last part is followed (also when the last
// target does not exist yet).
std::string ResolveFileLinks(const std::string& path);

}  // namespace kamiba
