#include "qt/gui_main.h"

#include <QApplication>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>

#include "app/handlers.h"
#include "app/reach.h"
#include "common/cp932.h"
#include "model/memo_set.h"
#include "model/program.h"
#include "qt/autostart.h"
#include "qt/bus_client.h"
#include "qt/bus_service.h"
#include "qt/event_sink.h"
#include "qt/font_names.h"
#include "qt/fonts.h"
#include "qt/language.h"
#include "qt/qt_platform.h"
#include "qt/startup.h"
#include "qt/tray.h"

// The program with its windows, loaded by the kamiba executable when it is to show memos.
extern "C" int KamibaGuiMain(int argc, char** argv, const char* memoText, std::size_t memoSize) {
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
    // settings file needs and reads the font family names that choosing the default font needs.
    std::thread prepare([] {
        kamiba::PrepareCp932Tables();
        kamiba::PrepareFamilyNames();
    });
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
    const int status = app.exec();
    // However the loop ended, the last change reaches the file.
    kamiba::FinishSaves(program);
    return status;
}
