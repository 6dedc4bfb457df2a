#pragma once

#include <QLockFile>
#include <QString>
#include <memory>

namespace kamiba {

// The folder for the lock: $XDG_RUNTIME_DIR when set, else a private folder of this user under the
// temporary folder (created with mode 0700; one not owned by the user or open to others is refused).
// Empty when neither is usable.
QString LockFolder();

// The lock file's path for one settings file: one instance per user and settings file.
QString LockFilePath(const QString& folder, const QString& settingsPath);

// Single-instance lock. A lock left by a crashed instance (its process gone) is taken over.
class InstanceLock {
public:
    explicit InstanceLock(QString path) : path_(std::move(path)) {}

    // True when this process now holds the lock, or when no lock can be made at all (a start is not
    // refused for want of a folder); false only when another live instance holds it.
    bool Acquire();
    bool Held() const { return lock_ && lock_->isLocked(); }
    const QString& Path() const { return path_; }

private:
    QString path_;
    std::unique_ptr<QLockFile> lock_;
};

}  // namespace kamiba
