#include "qt/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "store/settings_file.h"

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

// Opens the lock file, or nothing when it cannot be trusted: it must be a regular file (never a
// link) owned by this user or by the owner of its folder, since anyone else could hold it forever.
int OpenLockFile(const std::string& path) {
    struct stat folder {};
    if (::stat(FolderOf(path).c_str(), &folder) != 0) return -1;
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
        // Made by root in a user's folder, it stays usable by that user.
        if (::geteuid() == 0 && folder.st_uid != 0) (void)::fchown(fd, folder.st_uid, folder.st_gid);
        return fd;
    }
    if (errno != EEXIST) return -1;
    fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        (st.st_uid != ::geteuid() && st.st_uid != folder.st_uid)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

std::string InstanceLock::LockFileFor(const std::string& settingsPath) {
    if (settingsPath.empty()) return {};
    const std::string file = ResolveFileLinks(settingsPath);
    char* folder = ::realpath(FolderOf(file).c_str(), nullptr);
    if (folder == nullptr) return {};
    std::string path(folder);
    std::free(folder);
    if (path != "/") path += '/';
    return path + NameOf(file) + ".lock";
}

InstanceLock::~InstanceLock() {
    Release();
}

void InstanceLock::Release() {
    if (lockFd_ >= 0) ::close(lockFd_);
    if (fileFd_ >= 0) ::close(fileFd_);
    lockFd_ = fileFd_ = -1;
}

bool InstanceLock::Acquire() {
    if (Held()) return true;
    Release();
    const std::string lockPath = LockFileFor(settingsPath_);
    if (!lockPath.empty()) {
        const int fd = OpenLockFile(lockPath);
        if (fd >= 0) {
            const int got = TryLock(fd);
            if (got == 0) {
                ::close(fd);
                return false;
            }
            if (got == 1) {
                lockFd_ = fd;
            } else {
                ::close(fd);
            }
        }
    }
    // The settings file itself, when it is there: a second name linked to the same file names
    // another lock file but the same file.
    const std::string file = ResolveFileLinks(settingsPath_);
    struct stat st {};
    if (::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd >= 0) {
            const int got = TryLock(fd);
            if (got == 0) {
                ::close(fd);
                Release();
                return false;
            }
            if (got == 1) {
                fileFd_ = fd;
            } else {
                ::close(fd);
            }
        }
    }
    return true;
}

}  // namespace kamiba
