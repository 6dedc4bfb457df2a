#include "qt/wiring/gui_main.h"

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "app/handlers.h"
#include "app/reach.h"
#include "common/cp932.h"
#include "model/memo_set.h"
#include "model/program.h"
#include "qt/desktop/autostart.h"
#include "qt/desktop/font_names.h"
#include "qt/desktop/fonts.h"
#include "qt/desktop/language.h"
#include "qt/desktop/startup.h"
#include "qt/events/event_sink.h"
#include "qt/reach/bus_client.h"
#include "qt/reach/bus_service.h"
#include "qt/reach/tray.h"
#include "qt/windows/help_window.h"
#include "qt/wiring/qt_platform.h"

namespace {

// Runs a function once the program's first window has been painted (a memo, or the editor when there
// is none), from the event loop after that paint, or after a second when nothing is painted by then:
// what the first memo's drawing does not need waits until it is on the screen.
class AfterFirstPaint final : public QObject {
public:
    explicit AfterFirstPaint(std::function<void()> run) : run_(std::move(run)) {
        QCoreApplication::instance()->installEventFilter(this);
        QTimer::singleShot(1000, this, [this] { Run(); });
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && !queued_) {
            queued_ = true;
            QTimer::singleShot(0, this, [this] { Run(); });
        }
        return false;
    }

private:
    void Run() {
        if (!run_) return;
        QCoreApplication::instance()->removeEventFilter(this);
        const std::function<void()> run = std::move(run_);
        run_ = nullptr;
        run();
    }

    std::function<void()> run_;
    bool queued_ = false;
};

}  // namespace

// The program with its windows, loaded by the kamiba executable when it is to show memos.
extern "C" int KamibaGuiMain(int argc, char** argv, const char* memoText, std::size_t memoSize,
                             int reportFd) {
    if (const auto exitCode = kamiba::HandleAutostartOption(argc, argv)) return *exitCode;
    std::optional<std::string> memoToAdd;
    if (memoText) memoToAdd = std::string(memoText, memoSize);

    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        std::fputs("kamiba: no display to show memos on (neither DISPLAY nor WAYLAND_DISPLAY is set)\n",
                   stderr);
        return 1;
    }
    kamiba::ChooseDisplayPlatform(argc, argv);
    kamiba::ChooseInputMethod();
    kamiba::ChooseBackingStores(kamiba::SettingsPathFromEnvironment());
    // While Qt connects to the display, another thread builds the code page tables that reading the
    // settings file needs. Fontconfig's configuration is read when the first memo is drawn, after
    // its window is on the screen (nothing before needs a font's family: the editor's default font
    // is found when first needed); the table of every font family's English name waits until a
    // font is chosen.
    std::thread prepare([] { kamiba::PrepareCp932Tables(); });
    struct JoinAtEnd {
        std::thread& thread;
        ~JoinAtEnd() { thread.join(); }
    } joinPrepare{prepare};
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kamiba"));
    QApplication::setDesktopFileName(QStringLiteral("kamiba"));
    // The program ends when it says so, not when its last window closes.
    QApplication::setQuitOnLastWindowClosed(false);
    // Without a home folder the memos would be saved under the root folder.
    if (kamiba::SettingsPathFromEnvironment().empty()) {
        std::fputs(
            "kamiba: no place for the memos: no home folder is known (HOME is not set and "
            "XDG_CONFIG_HOME is not an absolute path); set HOME or KAMIBA_INI\n",
            stderr);
        return 1;
    }
    // The icon goes on the editor and the dialogs only (qt_platform.cpp), not on every memo window.

    // The standard dialogs speak the program's language.
    kamiba::InstallJapaneseTranslations();
    // The Windows face names of old files are mapped when the first of them is drawn (fonts.h).

    kamiba::QtPlatform platform;
    kamiba::Program program(platform);
    kamiba::ProgramEvents events(program);
    platform.SetEventSink(&events);

    QStringList arguments = QApplication::arguments();
    if (!arguments.isEmpty()) arguments.removeFirst();
    // A start made for a client's memo shows no window when another program has the settings file:
    // the client hands the memo to that one once it is on the bus.
    if (memoToAdd && !platform.AcquireInstanceLock()) {
        kamiba::ReportStart(reportFd, "held");
        return 1;
    }
    // The first start (no settings file yet) a user makes, not a script's `--new`, opens the help.
    const bool firstStart =
        !memoToAdd &&
        !QFileInfo::exists(QFile::decodeName(QByteArray::fromStdString(platform.SettingsPath())));
    bool running = false;
    platform.Gate().DeliverAlways(
        [&](kamiba::EventSink&) { running = kamiba::StartUp(program, kamiba::JoinCommandLine(arguments)); });
    if (!running || platform.QuitRequested()) {
        if (!memoToAdd) return 0;
        kamiba::ReportStart(reportFd, "failed");
        return 1;
    }
    if (memoToAdd) {
        // The answer goes once the memo's save has ended, which may be after this handler, from the
        // event loop.
        const bool added = platform.Gate().Deliver([&](kamiba::EventSink&) {
            kamiba::AddMemoAtStart(program, *memoToAdd, [&](int slot, const kamiba::FileResult& saved) {
                // From here on the program has nothing to say to the client's standard error.
                if (const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC); null >= 0) {
                    ::dup2(null, STDERR_FILENO);
                    ::close(null);
                }
                kamiba::ReportStart(reportFd, (saved ? "slot " : "unsaved ") + std::to_string(slot));
                reportFd = -1;
            });
        });
        if (!added) {
            kamiba::ReportStart(reportFd, "failed");
            reportFd = -1;
        }
    }

    // The bus name and the tray icon (round trips to the bus and the X server) come once the first
    // memo is on the screen.
    std::unique_ptr<kamiba::BusService> bus;
    std::unique_ptr<kamiba::TrayIcon> tray;
    const AfterFirstPaint reachable([&] {
        bus = std::make_unique<kamiba::BusService>(
            program, platform.Gate(),
            QFile::decodeName(
                QByteArray::fromStdString(kamiba::ComparableSettingsPath(platform.SettingsPath()))));
        if (QString why; !bus->Start(why)) {
            std::fprintf(stderr, "kamiba: scripts cannot reach this program: %s\n",
                         why.toLocal8Bit().constData());
        }
        tray = std::make_unique<kamiba::TrayIcon>(program, platform.Gate());
        tray->Show();
    });
    if (firstStart)
        kamiba::ShowHelpWindow(QFile::decodeName(QByteArray::fromStdString(platform.SettingsPath())));
    const int status = app.exec();
    // However the loop ended, the last change reaches the file.
    kamiba::FinishSaves(program);
    return status;
}
