/*
 * Switches the program's start at login on or off by writing or removing a desktop entry.
 * HandleAutostartOption finds the option in argv, works out the path of the running binary and
 * passes the words after the option to RunAutostart, which prints nothing itself but returns an
 * exit code and one line of text. For "on", each word of the command is escaped on its own and set
 * into the template, and ReplaceFile brings the result under its final name. Exit code 0 means the
 * wanted state holds, 1 that no home folder is known or a file operation failed, 2 that the
 * command line was wrong.
 */
#include "qt/desktop/autostart.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "qt/desktop/desktop_entry_template.h"
#include "qt/desktop/startup.h"

namespace kamiba {

namespace {

constexpr const char kOption[] = "--autostart";

bool NeedsQuotes(const QString& argument) {
    // Unquoted, an empty argument would vanish between the spaces that join the command.
    if (argument.isEmpty()) return true;
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    for (const QChar c : argument) {
        if (reserved.contains(c)) return true;
    }
    return false;
}

constexpr const char kNoHome[] =
    "no home folder is known (HOME is not set and XDG_CONFIG_HOME is not an absolute path)";

// Writes the file anew in its folder and renames it over the name: a link there is replaced, never
// written through. The error text when that fails.
std::optional<std::string> ReplaceFile(const QString& path, const QByteArray& bytes) {
    const std::string name = QFile::encodeName(path).toStdString();
    const std::string folder = QFile::encodeName(QFileInfo(path).path()).toStdString();
    std::string temp = folder + "/.kamiba.desktop.XXXXXX";
    // mkstemp fills in the X's within temp itself, so the rename and unlink below use the real
    // name. Being in the target's folder keeps the rename inside one file system.
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return std::strerror(errno);
    // mkstemp creates the file with mode 0600; fchmod sets 0644 whatever the umask.
    bool ok = ::fchmod(fd, 0644) == 0;
    for (qsizetype at = 0; ok && at < bytes.size();) {
        // A write may take only part of the bytes, so at moves on by what was taken; a result of 0
        // ends the loop as a failure instead of spinning.
        const ssize_t n = ::write(fd, bytes.constData() + at, static_cast<std::size_t>(bytes.size() - at));
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) at += n;
    }
    // The data reaches the disk before the rename, so a crash cannot leave the final name on a
    // half-written file.
    ok = ok && ::fsync(fd) == 0;
    // Kept now because close may overwrite errno.
    const int error = errno;
    ok = ::close(fd) == 0 && ok;
    if (ok && ::rename(temp.c_str(), name.c_str()) == 0) return std::nullopt;
    // If ok still holds, rename is what failed and errno is its own. The text is taken before
    // unlink can change errno.
    const std::string text = std::strerror(ok ? errno : error);
    ::unlink(temp.c_str());
    return text;
}

}  // namespace

// Two layers of escapes: a$b is first quoted as "a\$b", then its backslash is doubled, giving
// "a\\$b". A single backslash in the argument thus ends up as four.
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
    // Must come before the three replacements below, or the backslashes they add would be doubled
    // too.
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
    // "off" with further words matches neither case and ends in the usage message, with nothing
    // removed.
    const bool on = mode == QLatin1String("on"), off = mode == QLatin1String("off") && arguments.size() == 1;
    // Without a home folder the entry would go under the root folder, where no desktop looks.
    if ((on || off) && configHome.isEmpty())
        return {1,
                std::string("kamiba: autostart ") + (on ? "not switched on" : "unchanged") + ": " + kNoHome};
    const QString path = AutostartEntryPath(configHome);
    if (on) {
        const QStringList switches = arguments.mid(1);
        // The result is not needed: if the folder is missing afterwards, ReplaceFile fails and
        // reports it.
        QDir().mkpath(QFileInfo(path).path());
        const QByteArray bytes = DesktopEntryFor(program, switches).toUtf8();
        if (const std::optional<std::string> error = ReplaceFile(path, bytes))
            return {1,
                    "kamiba: autostart not switched on: cannot write " + path.toStdString() + ": " + *error};
        const QString command = (QStringList{program} + switches).join(QLatin1Char(' '));
        return {0, "kamiba: autostart on: " + path.toStdString() + " starts \"" + command.toStdString() +
                       "\" at every login"};
    }
    if (off) {
        // The entry itself goes, also when it is a link (to a file or to nothing).
        const std::string name = QFile::encodeName(path).toStdString();
        struct stat st {};
        // An absent entry counts as success; after any other lstat error unlink is still tried and
        // gives the message.
        if (::lstat(name.c_str(), &st) != 0 && errno == ENOENT)
            return {0, "kamiba: autostart off: there was no " + path.toStdString()};
        if (::unlink(name.c_str()) != 0)
            return {1, "kamiba: autostart still on: cannot remove " + path.toStdString() + ": " +
                           std::strerror(errno)};
        return {0, "kamiba: autostart off: removed " + path.toStdString()};
    }
    return {2, "kamiba: " + std::string(kOption) + " takes on (then the switches to start with) or off"};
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
    if (at != 1) {
        outcome = {2, "kamiba: " + std::string(kOption) + " comes first, before the switches"};
    } else {
        QStringList arguments;
        for (int i = at + 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
        // The entry starts this very binary, wherever it was started from.
        QString program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
        // canonicalFilePath is empty when the link cannot be resolved.
        if (program.isEmpty()) program = QFileInfo(QString::fromLocal8Bit(argv[0])).absoluteFilePath();
        outcome = RunAutostart(arguments, program, ConfigHome());
    }
    std::fprintf(outcome.exitCode == 0 ? stdout : stderr, "%s\n", outcome.message.c_str());
    return outcome.exitCode;
}

}  // namespace kamiba
