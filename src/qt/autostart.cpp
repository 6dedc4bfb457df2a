/*
 * Switches the program's start at login on or off from the command line, by writing or removing
 * one desktop entry in the user's configuration folder. HandleAutostartOption looks for the
 * option, finds the path of the running binary and passes the remaining arguments to RunAutostart,
 * which gives back an exit status and the line to print. For "on", the program and each switch are
 * escaped one by one and put into the entry template. No state is kept in memory between calls:
 * the entry on disk is the setting.
 */
#include "qt/autostart.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <cstdio>
#include <cstring>

#include "qt/desktop_entry_template.h"

namespace kamiba {

namespace {

constexpr const char kOption[] = "--autostart";

// An empty argument needs quotes too, or it would vanish between the spaces of the joined command.
// A percent sign alone does not ask for quotes, since it is escaped by doubling: 50% becomes 50%%.
bool NeedsQuotes(const QString& argument) {
    if (argument.isEmpty()) return true;
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    for (const QChar c : argument) {
        if (reserved.contains(c)) return true;
    }
    return false;
}

}  // namespace

// Escapes in two layers, which a reader of the entry undoes in the opposite order: first the
// quoting of the Exec key, then the escapes of a string value. So a$b first becomes "a\$b" with
// its quotes, and ends as "a\\$b".
QString DesktopExecArgument(const QString& argument) {
    QString quoted;
    if (NeedsQuotes(argument)) {
        quoted += QLatin1Char('"');
        for (const QChar c : argument) {
            if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
                c == QLatin1Char('\\'))
                quoted += QLatin1Char('\\');
            quoted += c;
        }
        quoted += QLatin1Char('"');
    } else {
        quoted = argument;
    }
    // A percent sign would be taken for a field code; the value's own escapes come last.
    quoted.replace(QLatin1Char('%'), QStringLiteral("%%"));
    // Backslashes are doubled before the next steps add their own. The other way round, the \n
    // written for a line break would become \\n and read back as a backslash and an n.
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    quoted.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    quoted.replace(QLatin1Char('\t'), QStringLiteral("\\t"));
    quoted.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    return quoted;
}

QString DesktopEntryFor(const QString& program, const QStringList& switches) {
    QStringList command{DesktopExecArgument(program)};
    for (const QString& s : switches) command << DesktopExecArgument(s);
    QString entry = QString::fromUtf8(kDesktopEntryTemplate);
    entry.replace(QStringLiteral("@KAMIBA_EXEC@"), command.join(QLatin1Char(' ')));
    return entry;
}

QString AutostartEntryPath(const QString& configHome) {
    return QDir(configHome).filePath(QStringLiteral("autostart/kamiba.desktop"));
}

AutostartOutcome RunAutostart(const QStringList& arguments, const QString& program,
                              const QString& configHome) {
    const QString mode = arguments.value(0);
    const QString path = AutostartEntryPath(configHome);
    if (mode == QLatin1String("on")) {
        const QStringList switches = arguments.mid(1);
        QDir().mkpath(QFileInfo(path).path());
        QSaveFile file(path);
        const QByteArray bytes = DesktopEntryFor(program, switches).toUtf8();
        // QSaveFile replaces the entry only at commit, so a failed write leaves an earlier entry
        // as it was. A folder that mkpath could not make shows up here as a failed open.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
            return {1, "kamiba: autostart not switched on: cannot write " + path.toStdString() + ": " +
                           file.errorString().toStdString()};
        }
        const QString command = (QStringList{program} + switches).join(QLatin1Char(' '));
        return {0, "kamiba: autostart on: " + path.toStdString() + " starts \"" + command.toStdString() +
                       "\" at every login"};
    }
    // Nothing may follow "off": with a further argument it falls through to the usage message and
    // status 2, as a missing or unknown word does.
    if (mode == QLatin1String("off") && arguments.size() == 1) {
        if (!QFileInfo::exists(path)) return {0, "kamiba: autostart off: there was no " + path.toStdString()};
        if (!QFile::remove(path))
            return {1, "kamiba: autostart still on: cannot remove " + path.toStdString()};
        return {0, "kamiba: autostart off: removed " + path.toStdString()};
    }
    return {2, "kamiba: " + std::string(kOption) + " takes on (then the switches to start with) or off"};
}

QString ConfigHome() {
    QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative path is ignored like an unset variable, as the XDG base directory rules ask.
    if (configHome.isEmpty() || QDir::isRelativePath(configHome)) {
        configHome = QDir::homePath() + QStringLiteral("/.config");
    }
    return configHome;
}

std::optional<int> HandleAutostartOption(int argc, char** argv) {
    int at = -1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], kOption) == 0) {
            at = i;
            break;
        }
    }
    if (at < 0) return std::nullopt;
    AutostartOutcome outcome;
    // With "kamiba --list --autostart on", at is 2, so the answer is status 2 and no entry is
    // touched.
    if (at != 1) {
        outcome = {2, "kamiba: " + std::string(kOption) + " comes first, before the switches"};
    } else {
        QStringList arguments;
        for (int i = at + 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
        // The entry starts this very binary, wherever it was started from.
        QString program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
        if (program.isEmpty()) program = QFileInfo(QString::fromLocal8Bit(argv[0])).absoluteFilePath();
        outcome = RunAutostart(arguments, program, ConfigHome());
    }
    std::fprintf(outcome.exitCode == 0 ? stdout : stderr, "%s\n", outcome.message.c_str());
    return outcome.exitCode;
}

}  // namespace kamiba
