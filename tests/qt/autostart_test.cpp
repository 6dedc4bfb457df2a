/*
 * Runs the autostart command and the settings path lookup against temporary folders and checks
 * what is left on disk. RunAutostart takes its arguments, the program's path and the config folder
 * as parameters, so the tests can aim it away from the user's own autostart folder. Its exit code
 * separates the outcomes: 0 for done, also when there was nothing to remove, 1 when no config
 * folder is known, 2 for wrong usage. One test has to change HOME and XDG_CONFIG_HOME for the
 * whole process, and it puts them back before its first check.
 */
#include "qt/desktop/autostart.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "qt/desktop/startup.h"

namespace kamiba {
namespace {

TEST(QtAutostartTest, ExecArgumentsAreQuotedAndEscapedAsTheEntryFormatWants) {
    struct Row {
        const char* name;
        const char* argument;
        const char* written;
    };
    // Two layers of escaping add up inside quotes: the quoting rule turns $ into \$, then the
    // string rule doubles the backslash, giving \\$. A single backslash becomes two and then four.
    // A percent sign is doubled because it starts a field code in Exec, but it needs no quotes.
    const Row rows[] = {
        {"PlainSwitch", "/right", "/right"},
        {"PlainPath", "/usr/local/bin/kamiba", "/usr/local/bin/kamiba"},
        {"Space", "/home/a b/kamiba", R"("/home/a b/kamiba")"},
        {"Empty", "", R"("")"},
        {"Percent", "50%", "50%%"},
        {"DollarAndQuote", R"($HOME"x)", R"("\\$HOME\\"x")"},
        {"Backslash", R"(a\b)", R"("a\\\\b")"},
        {"Semicolon", "a;b", R"("a;b")"},
        {"Japanese", "メモ", "メモ"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(DesktopExecArgument(QString::fromUtf8(row.argument)), QString::fromUtf8(row.written))
            << row.name;
    }
}

TEST(QtAutostartTest, OnWritesTheEntryWithTheSwitchesAndOffRemovesIt) {
    QTemporaryDir config;
    const QString path = config.filePath(QStringLiteral("autostart/kamiba.desktop"));
    EXPECT_EQ(AutostartEntryPath(config.path()), path);

    const AutostartOutcome on =
        RunAutostart({QStringLiteral("on"), QStringLiteral("/right"), QStringLiteral("/drop")},
                     QStringLiteral("/opt/kamiba/bin/kamiba"), config.path());
    EXPECT_EQ(on.exitCode, 0);
    // The message is one line and carries no line end of its own.
    EXPECT_EQ(on.message.find('\n'), std::string::npos);
    EXPECT_NE(on.message.find(path.toStdString()), std::string::npos) << on.message;
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString entry = QString::fromUtf8(file.readAll());
    file.close();
    EXPECT_TRUE(entry.startsWith(QStringLiteral("[Desktop Entry]\n")));
    // The line ends on both sides pin the whole Exec line: the program, then the switches after
    // "on" in their given order, with nothing added.
    EXPECT_TRUE(entry.contains(QStringLiteral("\nExec=/opt/kamiba/bin/kamiba /right /drop\n")))
        << entry.toStdString();
    EXPECT_TRUE(entry.contains(QStringLiteral("\nName[ja]=かみば\n")));
    EXPECT_FALSE(entry.contains(QLatin1Char('@')));

    // On again replaces the entry; no switches start the program plainly.
    EXPECT_EQ(RunAutostart({QStringLiteral("on")}, QStringLiteral("/k"), config.path()).exitCode, 0);
    // QFile opens by name, so opening it again reads whatever file is now at the path, even if a
    // new one took the old one's place.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(file.readAll()).contains(QStringLiteral("\nExec=/k\n")));
    file.close();

    const AutostartOutcome off = RunAutostart({QStringLiteral("off")}, QStringLiteral("/k"), config.path());
    EXPECT_EQ(off.exitCode, 0);
    EXPECT_FALSE(QFileInfo::exists(path));
    // Switching off twice is no error: the second call finds nothing, says so and still returns 0.
    const AutostartOutcome again = RunAutostart({QStringLiteral("off")}, QStringLiteral("/k"), config.path());
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_NE(again.message.find("no "), std::string::npos) << again.message;
}

TEST(QtAutostartTest, ALinkedEntryIsReplacedAndRemovedNeverWrittenThrough) {
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("config"));
    const QString entry = AutostartEntryPath(config);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(entry).path()));
    const QString bashrc = dir.filePath(QStringLiteral("bashrc"));
    {
        // The block's end closes and flushes the file, so its bytes are on disk before anything
        // reads it through the link.
        QFile f(bashrc);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("export PATH\n");
    }
    ASSERT_TRUE(QFile::link(bashrc, entry));
    EXPECT_EQ(RunAutostart({QStringLiteral("on")}, QStringLiteral("/usr/bin/kamiba"), config).exitCode, 0);
    EXPECT_FALSE(QFileInfo(entry).isSymLink());
    // isFile follows links and would also be true of a link to bashrc, so the isSymLink check
    // above is needed with it.
    EXPECT_TRUE(QFileInfo(entry).isFile());
    QFile target(bashrc);
    ASSERT_TRUE(target.open(QIODevice::ReadOnly));
    EXPECT_EQ(target.readAll(), "export PATH\n");
    // The entry must be readable by others too; a file left with owner-only rights fails here.
    EXPECT_EQ(QFileInfo(entry).permissions() & QFileDevice::ReadOther, QFileDevice::ReadOther);

    // Off takes the link away, also one that leads nowhere, and leaves what it led to.
    struct Row {
        const char* name;
        QString target;
    };
    const Row rows[] = {{"LinkToAFile", bashrc}, {"DanglingLink", dir.filePath(QStringLiteral("gone"))}};
    for (const Row& r : rows) {
        // QFile::link does not replace an existing name. In the first round this clears the plain
        // entry that "on" wrote; in the second nothing is left to remove, and the failure does no
        // harm.
        QFile::remove(entry);
        ASSERT_TRUE(QFile::link(r.target, entry)) << r.name;
        const AutostartOutcome off = RunAutostart({QStringLiteral("off")}, QString(), config);
        EXPECT_EQ(off.exitCode, 0) << r.name << off.message;
        // The exact text matters for the dangling link: a check that follows links would take the
        // entry for missing and report that there was none.
        EXPECT_EQ(off.message, "kamiba: autostart off: removed " + entry.toStdString()) << r.name;
        EXPECT_FALSE(QFileInfo(entry).isSymLink()) << r.name;
    }
    EXPECT_TRUE(QFileInfo::exists(bashrc));
}

// With an empty config folder, joining on "/autostart/kamiba.desktop" would name a path directly
// under the root, so both "on" and "off" have to refuse.
TEST(QtAutostartTest, WithoutAHomeFolderNothingIsWrittenUnderTheRoot) {
    const QByteArray home = qgetenv("HOME"), xdg = qgetenv("XDG_CONFIG_HOME");
    qunsetenv("HOME");
    qputenv("XDG_CONFIG_HOME", "relative/config");
    const QString configHome = ConfigHome();
    const AutostartOutcome on =
        RunAutostart({QStringLiteral("on")}, QStringLiteral("/usr/bin/kamiba"), configHome);
    const AutostartOutcome off = RunAutostart({QStringLiteral("off")}, QString(), configHome);
    const QString settings = ResolveSettingsPath(QStringLiteral("/nonexistent/bin"), QString(), configHome);
    qputenv("HOME", home);
    qputenv("XDG_CONFIG_HOME", xdg);
    // qgetenv returns an empty array for an unset variable, and the line above would then leave it
    // set but empty.
    if (xdg.isEmpty()) qunsetenv("XDG_CONFIG_HOME");
    EXPECT_TRUE(configHome.isEmpty());
    EXPECT_EQ(on.exitCode, 1);
    EXPECT_EQ(on.message,
              "kamiba: autostart not switched on: no home folder is known (HOME is not set and "
              "XDG_CONFIG_HOME is not an absolute path)");
    EXPECT_EQ(off.exitCode, 1);
    EXPECT_TRUE(settings.isEmpty());
}

TEST(QtAutostartTest, AnythingButOnOrOffIsAUsageErrorThatTouchesNothing) {
    QTemporaryDir config;
    // The words are case-sensitive, and only "on" accepts switches after it.
    const QStringList wrong[] = {{},
                                 {QStringLiteral("yes")},
                                 {QStringLiteral("ON")},
                                 {QStringLiteral("off"), QStringLiteral("/right")}};
    for (const QStringList& arguments : wrong) {
        const AutostartOutcome outcome = RunAutostart(arguments, QStringLiteral("/k"), config.path());
        EXPECT_EQ(outcome.exitCode, 2) << arguments.join(QLatin1Char(' ')).toStdString();
        // Not even the autostart folder may appear, so the arguments have to be judged before
        // anything is created.
        EXPECT_FALSE(QFileInfo::exists(config.filePath(QStringLiteral("autostart"))));
    }
}

TEST(QtAutostartTest, AnInstalledProgramKeepsItsSettingsInTheConfigFolderEvenWhenItsFolderIsWritable) {
    QTemporaryDir prefix;
    const QString bin = prefix.filePath(QStringLiteral("bin"));
    const QString config = prefix.filePath(QStringLiteral("config"));
    QDir().mkpath(bin);
    // Beside a portable copy an old file would be used; the same folder in an installed tree is not.
    EXPECT_EQ(ResolveSettingsPath(bin, QString(), config), QDir(bin).filePath(QStringLiteral("KAMIBA.INI")));
    QDir().mkpath(prefix.filePath(QStringLiteral("share/applications")));
    // An empty file is enough: its presence in share/applications next to bin marks the tree as
    // installed. The bin folder stays as writable as before, yet the answer below changes.
    QFile entry(prefix.filePath(QStringLiteral("share/applications/kamiba.desktop")));
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.close();
    EXPECT_TRUE(IsInstalledFolder(bin));
    EXPECT_EQ(ResolveSettingsPath(bin, QString(), config), config + QStringLiteral("/kamiba/KAMIBA.INI"));
    // KAMIBA_INI is the user's choice, installed or not.
    EXPECT_EQ(ResolveSettingsPath(bin, QStringLiteral("/old/KAMIBA.INI"), config),
              QStringLiteral("/old/KAMIBA.INI"));
}

}  // namespace
}  // namespace kamiba
