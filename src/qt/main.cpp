#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "app/handlers.h"
#include "app/reach.h"
#include "model/program.h"
#include "qt/autostart.h"
#include "qt/bus_client.h"
#include "qt/bus_service.h"
#include "qt/event_sink.h"
#include "qt/fonts.h"
#include "qt/language.h"
#include "qt/qt_platform.h"
#include "qt/startup.h"
#include "qt/tray.h"

namespace {

// The exit status of the client child that means "no program runs: start it here".
constexpr int kStartHere = 125;

// Runs the request in a child process; its exit status, or none when this process is to start the
// program.
std::optional<int> RunClientInChild(int argc, char** argv, const kamiba::RemoteRequest& request) {
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = ::fork();
    if (child < 0) {
        std::perror("kamiba: fork");
        return 1;
    }
    if (child == 0) {
        int code = kStartHere;
        {
            QCoreApplication client(argc, argv);
            if (const auto c = kamiba::RunRemoteRequest(request, kamiba::SettingsPathFromEnvironment()))
                code = *c;
        }
        std::fflush(stdout);
        std::fflush(stderr);
        ::_exit(code);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return 1;
    }
    if (!WIFEXITED(status)) return 1;
    if (WEXITSTATUS(status) == kStartHere) return std::nullopt;
    return WEXITSTATUS(status);
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kamiba::UsageText().c_str(), stdout);
            std::fputs(kamiba::RemoteUsageText().c_str(), stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::fputs(kamiba::VersionText().c_str(), stdout);
            return 0;
        }
    }

    if (const auto exitCode = kamiba::HandleAutostartOption(argc, argv)) return *exitCode;

    // --new, --list, --export and --raise go to the running program over the bus, without widgets.
    std::optional<std::string> memoToAdd;
    {
        const kamiba::RemoteRequest request =
            kamiba::ParseRemoteRequest(std::vector<std::string>(argv + 1, argv + argc));
        if (!request.error.empty()) {
            std::fprintf(stderr, "kamiba: %s\n", request.error.c_str());
            return 2;
        }
        if (request.kind == kamiba::RemoteRequest::Kind::New) {
            // The bus is asked from a child process: a program started here needs a Qt untouched by
            // a client's application object and bus connection.
            const std::optional<int> exitCode = RunClientInChild(argc, argv, request);
            if (exitCode) return *exitCode;
            // None runs: this start becomes the program, with the memo.
            memoToAdd = request.text;
        } else if (request.kind != kamiba::RemoteRequest::Kind::None) {
            QCoreApplication client(argc, argv);
            return kamiba::RunRemoteRequest(request, kamiba::SettingsPathFromEnvironment()).value_or(1);
        }
    }

    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        std::fputs("kamiba: no display to show memos on (neither DISPLAY nor WAYLAND_DISPLAY is set)\n",
                   stderr);
        return 1;
    }
    kamiba::ChooseDisplayPlatform(argc, argv);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kamiba"));
    QApplication::setDesktopFileName(QStringLiteral("kamiba"));
    // The program ends when it says so, not when its last window closes.
    QApplication::setQuitOnLastWindowClosed(false);
    // The icon goes on the editor and the dialogs only (qt_platform.cpp), not on every memo window.

    // The standard dialogs speak the program's language.
    kamiba::InstallJapaneseTranslations();
    kamiba::InstallFontSubstitutions();

    kamiba::QtPlatform platform;
    kamiba::Program program(platform);
    kamiba::ProgramEvents events(program);
    platform.SetEventSink(&events);

    QStringList arguments = QApplication::arguments();
    if (!arguments.isEmpty()) arguments.removeFirst();
    // The memo's text is no part of the start-up's command line: a "/exit" in it is no switch.
    if (memoToAdd) arguments = kamiba::WithoutRemoteOptions(arguments);
    bool running = false;
    platform.Gate().DeliverAlways(
        [&](kamiba::EventSink&) { running = kamiba::StartUp(program, kamiba::JoinCommandLine(arguments)); });
    if (!running || platform.QuitRequested()) {
        if (!memoToAdd) return 0;
        std::fputs("kamiba: the program did not start, so the memo was not added\n", stderr);
        return 1;
    }
    if (memoToAdd) {
        int slot = -1;
        platform.Gate().Deliver(
            [&](kamiba::EventSink&) { slot = kamiba::AddMemoAtStart(program, *memoToAdd); });
        std::printf("%d\n", slot);
        std::fflush(stdout);
    }

    kamiba::BusService bus(program, platform.Gate(), kamiba::ComparableSettingsPath(platform.SettingsPath()));
    if (QString why; !bus.Start(why)) {
        std::fprintf(stderr, "kamiba: scripts cannot reach this program: %s\n",
                     why.toLocal8Bit().constData());
    }
    kamiba::TrayIcon tray(program, platform.Gate());
    tray.Show();
    return app.exec();
}
