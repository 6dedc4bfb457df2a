#pragma once

#include <QFileSystemWatcher>
#include <QString>
#include <QTimer>

#include "qt/events/event_sink.h"

namespace kamiba {

// Watches the settings file and its folder (a sync engine puts a new file in place by a rename, and
// leaves its conflict copies beside it). Once nothing has changed for kSettleMs, the program hears
// of it through the gate; while the gate is busy (a modal dialog, the pop-up menu, a handler) or the
// program asks to wait (a memo is being dragged), it tries again every kRetryMs.
class SettingsWatcher {
public:
    static constexpr int kSettleMs = 300;
    static constexpr int kRetryMs = 200;

    explicit SettingsWatcher(EventGate& gate);
    SettingsWatcher(const SettingsWatcher&) = delete;
    SettingsWatcher& operator=(const SettingsWatcher&) = delete;

    // Starts watching the file a settings path leads to (links followed) and its folder.
    void Start(const std::string& settingsPath);
    // Whether a change waits to be delivered.
    bool Pending() const { return pending_; }

private:
    void Changed();
    void Deliver();

    EventGate& gate_;
    QFileSystemWatcher watcher_;
    QTimer settle_;
    QTimer retry_;
    QString file_;
    bool pending_ = false;
};

}  // namespace kamiba
