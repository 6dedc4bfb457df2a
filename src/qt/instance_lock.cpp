#include "qt/instance_lock.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <cerrno>

namespace kamiba {

namespace {

QString UserName() {
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty()) user = qEnvironmentVariable("LOGNAME");
    if (user.isEmpty()) user = QString::number(getuid());
    // Only the characters that are safe in a file name.
    QString safe;
    for (QChar c : user)
        safe +=
            (c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('-')) ? c : QLatin1Char('_');
    return safe;
}

bool PrivateFolder(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    if (mkdir(native.constData(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st {};
    if (lstat(native.constData(), &st) != 0) return false;
    if (!S_ISDIR(st.st_mode) || st.st_uid != getuid()) return false;
    if ((st.st_mode & 077) != 0 && chmod(native.constData(), 0700) != 0) return false;
    return true;
}

}  // namespace

QString LockFolder() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir() && QFileInfo(runtime).isWritable()) return runtime;
    const QString fallback = QDir::tempPath() + QStringLiteral("/kamiba-") + UserName();
    return PrivateFolder(fallback) ? fallback : QString();
}

QString LockFilePath(const QString& folder, const QString& settingsPath) {
    const QFileInfo info(settingsPath);
    const QString canonical = info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
    const QByteArray hash =
        QCryptographicHash::hash(canonical.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    return folder + QStringLiteral("/kamiba-") + UserName() + QLatin1Char('-') + QString::fromLatin1(hash) +
           QStringLiteral(".lock");
}

bool InstanceLock::Acquire() {
    if (Held()) return true;
    if (path_.isEmpty()) return true;
    lock_ = std::make_unique<QLockFile>(path_);
    // Only a dead owner makes a lock stale; an old lock of a live instance still counts.
    lock_->setStaleLockTime(0);
    if (lock_->tryLock(0)) return true;
    const bool heldByOther = lock_->error() == QLockFile::LockFailedError;
    lock_.reset();
    return !heldByOther;
}

}  // namespace kamiba
