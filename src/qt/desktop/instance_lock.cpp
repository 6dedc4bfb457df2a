#include "qt/desktop/instance_lock.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "store/posix_file.h"

namespace kamiba {

namespace {

// An exclusive lock without waiting: 1 taken, 0 held by another, -1 not possible here.
int TryLock(int fd) {
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return 1;
        if (errno == EINTR) continue;
        return errno == EWOULDBLOCK ? 0 : -1;
    }
}

// Opens the lock file: a regular file (never a link) owned by the lock folder's user, since anyone
// else could hold it forever. The folder is that user's alone, so anything else found there (left
// by a folder whose inode a new folder got, or planted by root) is replaced.
int OpenLockFile(const std::string& path, uid_t owner) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            // Made by root for a user's file, it stays usable by that user.
            if (owner != ::geteuid()) (void)::fchown(fd, owner, static_cast<gid_t>(-1));
            return fd;
        }
        if (errno != EEXIST) return -1;
        fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        struct stat st {};
        if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == owner) return fd;
        if (fd >= 0) ::close(fd);
        if (::unlink(path.c_str()) != 0) return -1;
    }
    return -1;
}

// Whether path is a folder of the user that no one else may enter (never a link).
bool IsPrivateFolder(const std::string& path, uid_t owner) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == owner &&
           (st.st_mode & 077) == 0;
}

// The folder, made when missing (and given to the user when root makes it), when it is the user's
// private one.
bool UsePrivateFolder(const std::string& path, uid_t owner) {
    if (::mkdir(path.c_str(), 0700) == 0) {
        if (owner != ::geteuid()) (void)::chown(path.c_str(), owner, static_cast<gid_t>(-1));
    } else if (errno != EEXIST) {
        return false;
    }
    return IsPrivateFolder(path, owner);
}

// The file name as it may stand in a name: letters, digits, dot, dash and underscore as they are,
// every other byte as %XX; a long name is replaced by its hash.
std::string EscapedName(const std::string& name) {
    std::string out;
    for (char ch : name) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
            c == '-' || c == '_') {
            out += static_cast<char>(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    if (out.size() <= 160) return out;
    std::uint64_t h = 14695981039346656037ULL;
    for (char ch : name) h = (h ^ static_cast<unsigned char>(ch)) * 1099511628211ULL;
    char buf[24];
    std::snprintf(buf, sizeof buf, "#%016llx", static_cast<unsigned long long>(h));
    return buf;
}

// Whose locks guard a settings file in this folder: this user's; for root, the folder's owner, so
// that a start as root and one as the user share one lock.
uid_t LockOwner(const struct stat& folder) {
    return ::geteuid() == 0 ? folder.st_uid : ::geteuid();
}

}  // namespace

std::string InstanceLock::LockFolder(uid_t owner) {
    // Found from the user id, never from the environment, so that every start finds the same folder:
    // the runtime folder the session gives the user, else one of the user's own in /tmp, else one in
    // the home folder the user database names.
    const std::string id = std::to_string(owner);
    const std::string runtime = "/run/user/" + id;
    if (IsPrivateFolder(runtime, owner) && UsePrivateFolder(runtime + "/kamiba", owner)) {
        return runtime + "/kamiba";
    }
    const std::string temp = "/tmp/kamiba-" + id;
    if (UsePrivateFolder(temp, owner)) return temp;
    if (const passwd* pw = ::getpwuid(owner);
        pw != nullptr && pw->pw_dir != nullptr && pw->pw_dir[0] == '/') {
        const std::string cache = std::string(pw->pw_dir) + "/.cache";
        if (::mkdir(cache.c_str(), 0700) == 0 && owner != ::geteuid()) {
            (void)::chown(cache.c_str(), owner, static_cast<gid_t>(-1));
        }
        if (UsePrivateFolder(cache + "/kamiba-lock", owner)) return cache + "/kamiba-lock";
    }
    return {};
}

std::string InstanceLock::LockFileFor(const std::string& settingsPath, uid_t* owner) {
    if (settingsPath.empty()) return {};
    const std::string file = ResolveFileLinks(settingsPath);
    struct stat folder {};
    if (::stat(FolderOf(file).c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode)) return {};
    const uid_t user = LockOwner(folder);
    const std::string locks = LockFolder(user);
    if (locks.empty()) return {};
    if (owner != nullptr) *owner = user;
    // The real folder by its device and inode, however it is reached, and the file's name in it.
    char id[48];
    std::snprintf(id, sizeof id, "%llx-%llx-", static_cast<unsigned long long>(folder.st_dev),
                  static_cast<unsigned long long>(folder.st_ino));
    return locks + "/" + id + EscapedName(NameOf(file)) + ".lock";
}

InstanceLock::~InstanceLock() {
    Release();
}

void InstanceLock::Release() {
    lockFd_.Reset();
    fileFd_.Reset();
}

bool InstanceLock::Acquire() {
    if (Held()) return true;
    Release();
    uid_t owner = ::geteuid();
    const std::string lockPath = LockFileFor(settingsPath_, &owner);
    if (!lockPath.empty()) {
        Fd fd(OpenLockFile(lockPath, owner));
        if (fd.Valid()) {
            const int got = TryLock(fd.Get());
            if (got == 0) return false;
            if (got == 1) lockFd_.Adopt(fd.Release());
        }
    }
    // The settings file itself, when it is there: a second name linked to the same file names
    // another lock file but the same file.
    Fd fd;
    struct stat st {};
    if (OpenRegular(ResolveFileLinks(settingsPath_), fd, st) == ReadStatus::Ok) {
        const int got = TryLock(fd.Get());
        if (got == 0) {
            Release();
            return false;
        }
        if (got == 1) fileFd_.Adopt(fd.Release());
    }
    return true;
}

}  // namespace kamiba
