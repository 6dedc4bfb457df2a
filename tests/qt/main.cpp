#include <gtest/gtest.h>

#include <QApplication>
#include <QLockFile>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "qt/fonts.h"

namespace {

// The offscreen platform lacks raising, grabbing and size hints and says so each time; those lines tell
// nothing.
void QuietHandler(QtMsgType, const QMessageLogContext&, const QString& message) {
    if (message.startsWith(QLatin1String("This plugin does not support"))) return;
    std::fprintf(stderr, "%s\n", qPrintable(message));
}

}  // namespace

// With "--hold-lock PATH" the binary takes that lock and dies without releasing it, as a crashed
// instance would; the lock tests use it to leave a stale lock behind.
int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--hold-lock") == 0) {
        static QLockFile lock(QString::fromLocal8Bit(argv[2]));
        if (!lock.tryLock(0)) return 2;
        std::raise(SIGKILL);
        return 3;
    }
    // Discovery and direct runs get the same screen as ctest gives.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + KAMIBA_OFFSCREEN_CONFIG);
    }
    testing::InitGoogleTest(&argc, argv);
    qInstallMessageHandler(QuietHandler);
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    kamiba::InstallFontSubstitutions();
    return RUN_ALL_TESTS();
}
