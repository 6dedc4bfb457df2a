#pragma once

#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>
#include <memory>

#include "qt/events/event_sink.h"

// The icon in the desktop's tray: its menu makes a new memo, lists and finds the memos, brings them
// all to the front and ends the program; a left click brings every memo to the front.
namespace kamiba {

struct Program;

// How many memos the tray menu lists by name before it offers the search instead.
inline constexpr int kTrayMemoItems = 30;

// Fills menu with the tray's items for the memos of program now; each item runs through the gate.
void FillTrayMenu(QMenu& menu, Program& program, EventGate& gate);

class TrayIcon final : public QObject {
    Q_OBJECT

public:
    TrayIcon(Program& program, EventGate& gate, QObject* parent = nullptr);
    ~TrayIcon() override;

    // Shows the icon in the desktop's tray, now or when one appears; false when there is none yet
    // (then nothing is shown until there is).
    bool Show();
    QSystemTrayIcon* Icon() const { return icon_.get(); }
    QMenu& Menu() { return menu_; }

private:
    Program& program_;
    EventGate& gate_;
    QMenu menu_;
    std::unique_ptr<QSystemTrayIcon> icon_;
};

}  // namespace kamiba
