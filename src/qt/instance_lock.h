#pragma once

#include <string>

// One instance per settings file. The lock's identity is the file itself, whatever the environment
// and however the path is spelt: an advisory lock (flock) on a lock file beside the settings file in
// its real folder (symbolic links on the way followed), and one on the settings file itself, which
// catches a second name hard-linked to it. The system drops both when the process ends, so a
// crashed instance never blocks the next, and no folder shared with other users is involved.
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
    bool Held() const { return lockFd_ >= 0; }

    // The lock file of a settings path: beside the file its links lead to, in that folder's real
    // path, named after it with ".lock" appended. Empty when the folder does not exist.
    static std::string LockFileFor(const std::string& settingsPath);

private:
    void Release();

    std::string settingsPath_;
    int lockFd_ = -1;
    int fileFd_ = -1;
};

}  // namespace kamiba
