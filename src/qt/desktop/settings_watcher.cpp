#include "qt/desktop/settings_watcher.h"

#include <QFile>
#include <QFileInfo>

#include "store/posix_file.h"

namespace kamiba {

SettingsWatcher::SettingsWatcher(EventGate& gate) : gate_(gate) {
    settle_.setSingleShot(true);
    settle_.setInterval(kSettleMs);
    retry_.setSingleShot(true);
    retry_.setInterval(kRetryMs);
    QObject::connect(&watcher_, &QFileSystemWatcher::fileChanged, &settle_, [this] { Changed(); });
    QObject::connect(&watcher_, &QFileSystemWatcher::directoryChanged, &settle_, [this] { Changed(); });
    QObject::connect(&settle_, &QTimer::timeout, &settle_, [this] {
        pending_ = true;
        Deliver();
    });
    QObject::connect(&retry_, &QTimer::timeout, &retry_, [this] { Deliver(); });
}

void SettingsWatcher::Start(const std::string& settingsPath) {
    if (settingsPath.empty()) return;
    const std::string file = ResolveFileLinks(settingsPath);
    file_ = QFile::decodeName(QByteArray::fromStdString(file));
    const QString folder = QFile::decodeName(QByteArray::fromStdString(FolderOf(file)));
    watcher_.addPath(folder);
    if (QFileInfo::exists(file_)) watcher_.addPath(file_);
    // Conflict copies there at the start wait to settle: the first look comes once the watch is on.
    Changed();
}

void SettingsWatcher::Changed() {
    // A file replaced by a rename drops out of the watch: the new one is watched again.
    if (!watcher_.files().contains(file_) && QFileInfo::exists(file_)) watcher_.addPath(file_);
    settle_.start();
}

void SettingsWatcher::Deliver() {
    if (!pending_) return;
    bool done = false;
    const bool delivered = gate_.Deliver([&done](EventSink& sink) { done = sink.SettingsFileChanged(); });
    if (delivered && done) {
        pending_ = false;
        return;
    }
    // A change that arrives meanwhile settles first; else the next try comes soon.
    if (!settle_.isActive()) retry_.start();
}

}  // namespace kamiba
