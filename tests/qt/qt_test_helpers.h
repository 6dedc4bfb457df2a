#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

#include "qt/memo_window.h"
#include "qt/qt_platform.h"

namespace kamiba {

// A memo window of the platform as the Qt class it is, for what only the Qt layer offers.
inline std::unique_ptr<QtMemoWindow> NewQtMemo(QtPlatform& platform, int slot) {
    return std::unique_ptr<QtMemoWindow>(
        static_cast<QtMemoWindow*>(platform.CreateMemoWindow(slot).release()));
}

// Runs action on the modal dialog or pop-up menu as soon as one is open (polling from the event loop
// that the dialog runs). A dialog still open after five seconds is closed, so a test never hangs.
inline void WhenModal(std::function<void(QWidget*)> action) {
    auto* timer = new QTimer;
    auto* clock = new QElapsedTimer;
    clock->start();
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, clock, action] {
        QWidget* modal = QApplication::activePopupWidget();
        if (!modal) modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible()) {
            timer->stop();
            timer->deleteLater();
            delete clock;
            action(modal);
            return;
        }
        if (clock->elapsed() > 5000) {
            timer->stop();
            timer->deleteLater();
            delete clock;
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (w->isModal()) w->close();
            }
        }
    });
    timer->start();
}

// Processes events until pred holds or the time is up; whether it held.
inline bool WaitFor(const std::function<bool()>& pred, int ms = 2000) {
    QElapsedTimer clock;
    clock.start();
    while (!pred()) {
        if (clock.elapsed() > ms) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Runs the event loop for a while.
inline void Spin(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 5);
}

}  // namespace kamiba
