#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QTextStream>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "qt/desktop/font_names.h"
#include "qt/desktop/fonts.h"
#include "qt/desktop/instance_lock.h"
#include "qt/windows/dialogs.h"

namespace {

// The offscreen platform lacks raising, grabbing and size hints and says so each time; those lines tell
// nothing.
void QuietHandler(QtMsgType, const QMessageLogContext&, const QString& message) {
    if (message.startsWith(QLatin1String("This plugin does not support"))) return;
    std::fprintf(stderr, "%s\n", qPrintable(message));
}

// The font names the program uses, for the test that compares them under two locales: the font
// database's own, then those the font dialog returns, the family of new memos and what the old
// Windows face names stand for.
int PrintFontNames() {
    QTextStream out(stdout);
    for (const QString& family : QFontDatabase::families()) out << "listed " << family << '\n';
    for (const kamiba::FontFamilyEntry& entry : kamiba::FontDialogFamilies())
        out << "returned dialog " << entry.family << '\n';
    out << "returned default " << kamiba::JapaneseFontFamily() << '\n';
    for (const char* windowsName : {"ＭＳ ゴシック", "ＭＳ Ｐゴシック", "ＭＳ 明朝", "ＭＳ Ｐ明朝"}) {
        const QString name = QString::fromUtf8(windowsName);
        out << "returned substitute " << name << ' '
            << kamiba::CanonicalFamilyName(QFontInfo(QFont(name)).family()) << '\n';
    }
    return 0;
}

}  // namespace

// With "--print-font-names" the binary prints the font names it uses (see PrintFontNames).
// With "--hold-lock SETTINGS" the binary takes the instance lock of that settings file and dies without
// releasing it, as a crashed instance would; the lock tests use it to leave a stale lock behind.
int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--hold-lock") == 0) {
        static kamiba::InstanceLock lock(argv[2]);
        if (!lock.Acquire() || !lock.Held()) return 2;
        std::raise(SIGKILL);
        return 3;
    }
    // With "--try-lock-as UID SETTINGS" (as root) it becomes that user and tries the lock: 0 taken,
    // 1 refused, 2 not run.
    if (argc == 4 && std::strcmp(argv[1], "--try-lock-as") == 0) {
        const auto uid = static_cast<uid_t>(std::strtoul(argv[2], nullptr, 10));
        if (::setgid(static_cast<gid_t>(uid)) != 0 || ::setuid(uid) != 0) return 2;
        kamiba::InstanceLock lock(argv[3]);
        return lock.Acquire() ? 0 : 1;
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
    if (argc == 2 && std::strcmp(argv[1], "--print-font-names") == 0) return PrintFontNames();
    return RUN_ALL_TESTS();
}
