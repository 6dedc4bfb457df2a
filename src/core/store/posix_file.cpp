/*
 * Reads, compares, replaces and backs up regular files, so that a save failing before its rename
 * leaves the old contents in place. Reads go through one open routine that vets the file. Saves
 * and backups are built under a temporary name, flushed when bytes were copied, and renamed into
 * position; the same naming scheme later lets leftovers be found and removed. Within an operation
 * a FileError with an empty path means that nothing has failed yet, and later steps depend on
 * that.
 */
#include "store/posix_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace kamiba {

namespace {

// Temporary files of a save are named after the file they replace, with this and six random
// characters after it, so that a start can find the ones a killed save left.
constexpr std::string_view kTempInfix = ".kamiba-tmp-";
constexpr std::size_t kTempRandom = 6;

// A new, empty temporary file beside target; its name goes to temp.
int MakeTemp(const std::string& target, std::string& temp) {
    temp = target;
    temp += kTempInfix;
    temp.append(kTempRandom, 'X');
    // mkostemp overwrites the six X's in place, so temp holds the final name afterwards. Being in
    // target's folder lets a save's rename stay on one file system.
    return ::mkostemp(temp.data(), O_CLOEXEC);
}

void SyncFolder(const std::string& path) {
    Fd dir(::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // A failed flush is ignored: by now the rename has happened and cannot be taken back.
    if (dir.Valid()) (void)::fsync(dir.Get());
}

// Whether name is one of the temporary files a save of the file called base leaves: base, the infix,
// then the random characters of mkostemp.
bool IsOwnTemporary(std::string_view name, std::string_view base) {
    // Checking the exact length first keeps the substr calls in range. For base "a.ini" a match
    // has 5 + 12 + 6 = 23 characters.
    if (name.size() != base.size() + kTempInfix.size() + kTempRandom) return false;
    if (name.substr(0, base.size()) != base || name.substr(base.size(), kTempInfix.size()) != kTempInfix) {
        return false;
    }
    for (char c : name.substr(base.size() + kTempInfix.size())) {
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
    }
    return true;
}

// Records a failure (with the errno the failing call left) where the caller wants it.
void Note(FileError* why, const std::string& path, FileStep step, int error) {
    // The first failure wins, so a later close error cannot hide the write error that came before
    // it.
    if (why != nullptr && why->path.empty()) *why = FileError{path, step, error};
}

}  // namespace

bool Fd::Close(int fd) {
    return ::close(fd) == 0;
}

// Identifies one state of a file: a replacement by rename normally shows in the inode, a rewrite
// in place in the size or modification time.
FileStamp StampOf(const struct stat& st) {
    FileStamp s;
    s.device = static_cast<unsigned long long>(st.st_dev);
    s.inode = static_cast<unsigned long long>(st.st_ino);
    s.size = static_cast<long long>(st.st_size);
    s.mtimeSeconds = static_cast<long long>(st.st_mtim.tv_sec);
    s.mtimeNanoseconds = static_cast<long long>(st.st_mtim.tv_nsec);
    return s;
}

std::string FileError::Describe() const {
    std::string_view what;
    switch (step) {
        case FileStep::Inspect:
            what = "looking at the file";
            break;
        case FileStep::NotRegular:
            what = "not a regular file";
            break;
        case FileStep::NotWritable:
            what = "the file may not be written";
            break;
        case FileStep::CreateTemporary:
            what = "making the temporary file";
            break;
        case FileStep::SetOwner:
            what = "giving the temporary file the file's owner and mode";
            break;
        case FileStep::Write:
            what = "writing";
            break;
        case FileStep::Flush:
            what = "flushing to the disk";
            break;
        case FileStep::Close:
            what = "closing the temporary file";
            break;
        case FileStep::Rename:
            what = "renaming the temporary file over the file";
            break;
        case FileStep::ReadSource:
            what = "reading the file to keep";
            break;
        case FileStep::KeepBackup:
            what = "keeping the backup";
            break;
    }
    std::string out = path;
    if (!out.empty()) out += ": ";
    out += what;
    // An error of 0 marks a refusal without a failing system call, such as NotRegular, and adds no
    // system text.
    if (error != 0) {
        out += ": ";
        out += std::strerror(error);
    }
    return out;
}

ReadStatus OpenRegular(const std::string& path, Fd& fd, struct stat& st) {
    // The type is checked before opening, since merely opening a device or pipe can have effects.
    if (::stat(path.c_str(), &st) != 0) return errno == ENOENT ? ReadStatus::Missing : ReadStatus::Failed;
    if (!S_ISREG(st.st_mode)) return ReadStatus::Failed;
    // The path may have changed since stat: O_NONBLOCK keeps a pipe put there from hanging the
    // open, and O_NOCTTY keeps a terminal from becoming the controlling one.
    Fd opened(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!opened.Valid()) return errno == ENOENT ? ReadStatus::Missing : ReadStatus::Failed;
    // The check is repeated on the descriptor, so st describes the file that will really be read,
    // whatever the path names by now.
    if (::fstat(opened.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return ReadStatus::Failed;
    // The caller's fd is touched only on success; on the earlier returns the local Fd still holds
    // whatever was opened.
    fd.Adopt(opened.Release());
    return ReadStatus::Ok;
}

ReadStatus ReadRegularFile(const std::string& path, std::size_t limit, std::string& out, bool& truncated,
                           FileStamp* stamp) {
    out.clear();
    truncated = false;
    Fd fd;
    struct stat st {};
    const ReadStatus status = OpenRegular(path, fd, st);
    if (status != ReadStatus::Ok) return status;
    if (stamp != nullptr) *stamp = StampOf(st);
    const auto size = static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 0);
    // The reported size is only a first guess, as the file can grow or shrink during the read; the
    // loop runs until end of file or limit.
    out.resize(std::min(size, limit));
    std::size_t have = 0;
    for (;;) {
        if (have == out.size()) {
            if (have >= limit) {
                // One byte more tells whether the file goes on.
                char probe = 0;
                ssize_t more = 0;
                do more = ::read(fd.Get(), &probe, 1);
                while (more < 0 && errno == EINTR);
                truncated = more > 0;
                break;
            }
            // Doubles the buffer, from at least 65536 and never past limit. With a reported size
            // of 0 and a limit of 100000 it goes 0, 65536, 100000. A 10-byte file also comes here
            // once, and the next read returns 0.
            out.resize(std::min(limit, std::max<std::size_t>(have * 2, 65536)));
        }
        const ssize_t got = ::read(fd.Get(), out.data() + have, out.size() - have);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            // out still has its unread tail at this point, so its contents count only when the
            // status is Ok.
            return ReadStatus::Failed;
        }
        have += static_cast<std::size_t>(got);
    }
    // Cuts off the part of the buffer that no read filled.
    out.resize(have);
    return ReadStatus::Ok;
}

bool FileHolds(const std::string& path, std::string_view bytes, const FileStamp& stamp) {
    Fd fd;
    struct stat st {};
    // The cheap stamp comparison comes first, so a file that has visibly changed is never read.
    if (OpenRegular(path, fd, st) != ReadStatus::Ok || !(StampOf(st) == stamp)) return false;
    if (static_cast<unsigned long long>(st.st_size) != bytes.size()) return false;
    char buf[65536];
    for (;;) {
        const ssize_t got = ::read(fd.Get(), buf, sizeof buf);
        // bytes shrinks with each matching block, so end of file is a match only when nothing is
        // left to compare.
        if (got == 0) return bytes.empty();
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        const auto n = static_cast<std::size_t>(got);
        // The length test catches a file that grew after fstat and keeps memcmp inside bytes.
        if (n > bytes.size() || std::memcmp(buf, bytes.data(), n) != 0) return false;
        bytes.remove_prefix(n);
    }
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        // write may take only part of the data; the loop sends the rest. On failure errno is left
        // as it was for the caller to record.
        const ssize_t put = ::write(fd, bytes.data(), bytes.size());
        if (put < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(put));
    }
    return true;
}

FileResult WriteFileAtomically(const std::string& path, std::string_view bytes, FileStamp* stamp) {
    // A settings file reached through a symbolic link is rewritten where the link points, so the
    // link stays in place.
    const std::string target = ResolveFileLinks(path);
    struct stat st {};
    bool existed = false;
    if (::lstat(target.c_str(), &st) == 0) {
        // Only a regular file is ever replaced, and only one its user may write.
        if (!S_ISREG(st.st_mode)) return FileError{target, FileStep::NotRegular, 0};
        // The mode bits are tested separately because access lets root write even a file with no
        // write bit. No call has failed here, so EACCES is supplied by hand.
        if ((st.st_mode & 0222) == 0) return FileError{target, FileStep::NotWritable, EACCES};
        if (::access(target.c_str(), W_OK) != 0) return FileError{target, FileStep::NotWritable, errno};
        existed = true;
    } else if (errno != ENOENT) {
        return FileError{target, FileStep::Inspect, errno};
    }

    std::string temp;
    Fd fd(MakeTemp(target, temp));
    if (!fd.Valid()) return FileError{target, FileStep::CreateTemporary, errno};
    FileError why;
    if (existed) {
        // Whoever saves, the file stays its owner's (a start as root must not take it away).
        if (st.st_uid != ::geteuid() || st.st_gid != ::getegid()) {
            // Giving a file to another user usually needs privilege. When that fails, the group
            // alone is tried, with -1 leaving the owner as it is, and the save goes on whatever
            // the result.
            if (::fchown(fd.Get(), st.st_uid, st.st_gid) != 0)
                (void)::fchown(fd.Get(), static_cast<uid_t>(-1), st.st_gid);
        }
        // mkostemp made it 0600; the old file's mode comes after the owner, which may clear it.
        if (::fchmod(fd.Get(), st.st_mode & 07777) != 0) Note(&why, temp, FileStep::SetOwner, errno);
    }
    // From here each step runs only if nothing failed before it, but the descriptor is closed in
    // any case and a failure removes the temporary.
    if (why.path.empty() && !WriteAll(fd.Get(), bytes)) Note(&why, temp, FileStep::Write, errno);
    // The data must be on the disk before the rename, or a crash could leave the new name pointing
    // at incomplete contents.
    if (why.path.empty() && ::fsync(fd.Get()) != 0) Note(&why, temp, FileStep::Flush, errno);
    struct stat written {};
    // Taken after the last write and from the descriptor. The rename keeps inode, size and
    // modification time, so the stamp also fits the file under its final name.
    if (why.path.empty() && stamp != nullptr && ::fstat(fd.Get(), &written) != 0) {
        Note(&why, temp, FileStep::Inspect, errno);
    }
    // Close can still report a write error, so it comes before the rename, while the old file is
    // intact.
    if (!fd.Reset()) Note(&why, temp, FileStep::Close, errno);
    if (why.path.empty() && ::rename(temp.c_str(), target.c_str()) != 0) {
        Note(&why, target, FileStep::Rename, errno);
    }
    if (!why.path.empty()) {
        ::unlink(temp.c_str());
        return why;
    }
    if (stamp != nullptr) *stamp = StampOf(written);
    // The rename itself reaches the disk with the folder.
    SyncFolder(target);
    return {};
}

BackupResult KeepBackup(const std::string& source, const std::string& backup, const std::string& tempBase,
                        FileError* why) {
    Fd in;
    struct stat st {};
    // Cleared so that a stale errno from earlier work is not reported as the reason.
    errno = 0;
    if (OpenRegular(source, in, st) != ReadStatus::Ok) {
        // st starts zeroed, so a nonzero mode means stat succeeded and the file's type was the
        // obstacle.
        if (st.st_mode != 0 && !S_ISREG(st.st_mode)) {
            Note(why, source, FileStep::NotRegular, 0);
        } else {
            Note(why, source, FileStep::ReadSource, errno);
        }
        return BackupResult::SourceUnreadable;
    }
    std::string temp;
    // The file made here mainly finds a free name: link needs a name that does not exist, so it is
    // removed again first. tempBase must be on backup's file system, or the final rename fails.
    Fd out(MakeTemp(tempBase, temp));
    if (!out.Valid()) {
        Note(why, tempBase, FileStep::CreateTemporary, errno);
        return BackupResult::NotWritten;
    }
    FileError failed;
    // A hard link keeps the very bytes, mode and owner, and costs nothing for a huge file.
    if (::unlink(temp.c_str()) == 0 && ::link(source.c_str(), temp.c_str()) == 0) {
        struct stat linked {};
        // The path may have come to name another file since it was opened; differing inode or
        // device numbers reveal that and the link is not kept.
        if (::lstat(temp.c_str(), &linked) != 0) {
            Note(&failed, temp, FileStep::Inspect, errno);
        } else if (linked.st_ino != st.st_ino || linked.st_dev != st.st_dev) {
            Note(&failed, temp, FileStep::KeepBackup, 0);
        }
        out.Reset();
    } else {
        out.Reset();
        ::unlink(temp.c_str());
        // The name was given up by the unlink, so O_EXCL and O_NOFOLLOW make the open fail instead
        // of writing into something that has taken it since.
        Fd copy(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!copy.Valid()) {
            Note(&failed, temp, FileStep::CreateTemporary, errno);
        } else {
            if (::fchmod(copy.Get(), st.st_mode & 07777) != 0) Note(&failed, temp, FileStep::SetOwner, errno);
            char buf[65536];
            while (failed.path.empty()) {
                const ssize_t got = ::read(in.Get(), buf, sizeof buf);
                if (got == 0) break;
                if (got < 0) {
                    if (errno == EINTR) continue;
                    Note(&failed, source, FileStep::ReadSource, errno);
                    break;
                }
                if (!WriteAll(copy.Get(), std::string_view(buf, static_cast<std::size_t>(got)))) {
                    Note(&failed, temp, FileStep::Write, errno);
                }
            }
            if (failed.path.empty() && ::fsync(copy.Get()) != 0) Note(&failed, temp, FileStep::Flush, errno);
            if (!copy.Reset()) Note(&failed, temp, FileStep::Close, errno);
        }
    }
    // Until this rename an earlier backup stays untouched, so a failed attempt does not cost it.
    if (failed.path.empty() && ::rename(temp.c_str(), backup.c_str()) != 0) {
        Note(&failed, backup, FileStep::Rename, errno);
    }
    if (!failed.path.empty()) {
        ::unlink(temp.c_str());
        Note(why, failed.path, failed.step, failed.error);
        return BackupResult::NotWritten;
    }
    SyncFolder(backup);
    return BackupResult::Kept;
}

void RemoveTemporariesOf(const std::string& file) {
    // Links in file are not followed, while a save puts its temporary beside the resolved target,
    // so a linked path has to be resolved by the caller. A save of the same file must not be
    // running, as its temporary matches too.
    const std::string folder = FolderOf(file);
    const std::string base = NameOf(file);
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return;
    // Names are gathered first and deleted after the folder is closed, so the listing is not
    // changed while it is read.
    std::vector<std::string> stale;
    while (const dirent* e = ::readdir(dir)) {
        if (IsOwnTemporary(e->d_name, base)) stale.emplace_back(e->d_name);
    }
    ::closedir(dir);
    for (const std::string& name : stale) {
        const std::string path = folder + "/" + name;
        struct stat st {};
        // Only this user's own regular files; nothing a link points to.
        if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid()) {
            ::unlink(path.c_str());
        }
    }
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    // "a.ini" gives ".", "/a.ini" gives "/", and "/x/a.ini" gives "/x".
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    // A path that ends in a slash gives an empty name.
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ResolveFileLinks(const std::string& path) {
    std::string current = path;
    // As many links as the system itself follows.
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        // A missing file also ends the walk, so a dangling link yields the path it points to and a
        // save creates the file there.
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
        // The extra byte exposes a cut-off target: a result that fills the whole buffer may be
        // incomplete and is refused below. Some links report size 0, hence the fallback of 255.
        std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        const ssize_t n = ::readlink(current.c_str(), target.data(), target.size());
        if (n <= 0 || static_cast<std::size_t>(n) >= target.size()) return current;
        target.resize(static_cast<std::size_t>(n));
        if (target.front() != '/') {
            const std::size_t slash = current.rfind('/');
            // A relative target counts from the link's own folder: "/a/b" pointing to "../c/k.ini"
            // becomes "/a/../c/k.ini".
            if (slash != std::string::npos) target = current.substr(0, slash + 1) + target;
        }
        current = std::move(target);
    }
    // After 40 links the result may still be a link; WriteFileAtomically then refuses it as not
    // regular.
    return current;
}

bool MakeFolders(const std::string& folder) {
    // These are the ends of the recursion, which FolderOf reaches by stripping one name at a time.
    if (folder.empty() || folder == "/" || folder == ".") return true;
    struct stat st {};
    if (::stat(folder.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    if (!MakeFolders(FolderOf(folder))) return false;
    // EEXIST counts as success because another process may have made the folder since the stat.
    // New folders are open to their owner only.
    return ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

}  // namespace kamiba
