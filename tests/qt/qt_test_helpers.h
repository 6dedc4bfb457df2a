#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/handlers.h"
#include "design/window_design.h"
#include "model/program.h"
#include "pictures/picture_corpus.h"
#include "qt/events/event_sink.h"
#include "qt/windows/editor_widget.h"
#include "qt/windows/memo_window.h"
#include "qt/wiring/qt_platform.h"
#include "recording_sink.h"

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

// The Qt platform as the Qt tests start from it: the offscreen screen, a settings path in a folder of
// the test's own (no file there until the test writes one) and a RecordingSink that takes every event.
// StartProgram hands the events to a real program started from a settings file instead.
class QtPlatformTest : public ::testing::Test {
protected:
    QtPlatformTest() { platform.SetEventSink(&sink); }
    ~QtPlatformTest() override {
        if (EditorWidget* editor = platform.LazyEditorRef().IfMade()) editor->hide();
    }

    QString SettingsPath() const { return dir.filePath(QStringLiteral("KAMIBA.INI")); }

    // A 4 x 4 bitmap of pure green in the test's folder: the picture memos show in the tests.
    QString GreenBitmap() {
        const QString path = dir.filePath(QStringLiteral("green.bmp"));
        const QByteArray bytes = corpus::SolidBitmap(4, 4, qRgb(0, 255, 0));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
        return path;
    }

    // Writes the settings file and starts a program on it, as the program starts: inside the gate.
    void StartProgram(const std::string& file) {
        QFile f(SettingsPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(file.data(), static_cast<qint64>(file.size())), static_cast<qint64>(file.size()));
        f.close();
        program.emplace(platform);
        events.emplace(*program);
        platform.SetEventSink(&*events);
        platform.Gate().DeliverAlways([&](EventSink&) { ASSERT_TRUE(StartUp(*program, "")); });
    }

    // A memo window (not shown) at rect in twips, its text area the band inside.
    std::unique_ptr<QtMemoWindow> MemoAt(int slot, const TwipRect& rect) {
        auto memo = NewQtMemo(platform, slot);
        memo->SetGeometry(rect);
        memo->SetContentRect(design::MemoContentRect(rect.width, rect.height));
        return memo;
    }

    // A mouse event at a position in the widget's pixels, delivered at once.
    static void SendMouse(QWidget* w, QEvent::Type type, QPointF at, Qt::MouseButton button = Qt::NoButton,
                          Qt::MouseButtons buttons = Qt::NoButton,
                          Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QMouseEvent event(type, at, w->mapToGlobal(at), button, buttons, modifiers);
        QApplication::sendEvent(w, &event);
    }

    QTemporaryDir dir;
    RecordingSink sink;
    QtPlatform platform{SettingsPath()};
    std::optional<Program> program;
    std::optional<ProgramEvents> events;
};

}  // namespace kamiba
