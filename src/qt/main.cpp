#include <QApplication>
#include <cstdio>
#include <cstring>
#include <thread>

#include "app/handlers.h"
#include "common/cp932.h"
#include "model/program.h"
#include "qt/autostart.h"
#include "qt/event_sink.h"
#include "qt/font_names.h"
#include "qt/language.h"
#include "qt/qt_platform.h"
#include "qt/startup.h"

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kamiba::UsageText().c_str(), stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::fputs(kamiba::VersionText().c_str(), stdout);
            return 0;
        }
    }

    if (const auto exitCode = kamiba::HandleAutostartOption(argc, argv)) return *exitCode;

    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        std::fputs("kamiba: no display to show memos on (neither DISPLAY nor WAYLAND_DISPLAY is set)\n",
                   stderr);
        return 1;
    }
    kamiba::ChooseDisplayPlatform(argc, argv);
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
    bool running = false;
    platform.Gate().DeliverAlways(
        [&](kamiba::EventSink&) { running = kamiba::StartUp(program, kamiba::JoinCommandLine(arguments)); });
    if (!running || platform.QuitRequested()) return 0;
    return app.exec();
}
