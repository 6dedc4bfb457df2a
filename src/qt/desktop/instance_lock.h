#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <string>

#include "store/posix_file.h"

// One instance per settings file. The lock's identity is the file itself, whatever the environment
// and however the path is spelt: an advisory lock (flock) on a lock file in the user's private lock
// folder, named from the device and inode of the settings file's real folder (symbolic links on the
// way followed) and the file's name, and one on the settings file itself, which catches a second name
// hard-linked to it. Nothing stands beside the settings file, where a sync engine would copy it to
// other computers, and nothing another user plants there counts. The system drops both locks when
// the process ends, so a crashed instance never blocks the next.
namespace kamiba {

class InstanceLock {
public:
    explicit InstanceLock(std::string settingsPath) : settingsPath_(std::move(settingsPath)) {}
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // True when this process now holds the lock, or when no lock can be made at all (a start is not
    // refused for want of a writable folder); false only when another live instance holds it.
    bool Acquire();
    // Whether this process holds the lock file's lock.
    bool Held() const { return lockFd_.Valid(); }

    // The lock file of a settings path, in the lock folder of this user (for root, of the user who
    // owns the settings file's folder; owner tells whose). Empty when the settings file's folder does
    // not exist or the user has no private folder.
    static std::string LockFileFor(const std::string& settingsPath, uid_t* owner = nullptr);

    // A user's private lock folder (mode 0700, the user's, never a link), made when missing:
    // /run/user/<uid>/kamiba, else /tmp/kamiba-<uid>, else ~/.cache/kamiba-lock. Empty when none
    // of them can be had.
    static std::string LockFolder(uid_t owner = ::geteuid());

private:
    void Release();

    std::string settingsPath_;
    Fd lockFd_;
    Fd fileFd_;
};

}  // namespace kamiba
