/*
 * Prepares the process before Qt's application object exists, chiefly by setting environment
 * variables that Qt reads as it starts up. ChooseBackingStores, ChooseDisplayPlatform and
 * ChooseInputMethod share one rule: a choice already made in the environment stands. They decide
 * from the number of lines in the settings file, the session's variables and the plugin files on
 * disk. The path functions only convert between QString and the file system's bytes, and leave the
 * decisions to the functions in settings_path.
 */
#include "qt/desktop/startup.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "qt/desktop/settings_path.h"
#include "store/posix_file.h"
#include "store/settings_file.h"

namespace kamiba {

QString ConfigHome() {
    return QFile::decodeName(QByteArray::fromStdString(ConfigHomeBytes()));
}

bool IsInstalledFolder(const QString& programFolder) {
    return IsInstalledFolderBytes(QFile::encodeName(programFolder).toStdString());
}

QString ResolveSettingsPath(const QString& programFolder, const QString& kamibaIni,
                            const QString& configHome) {
    return QFile::decodeName(QByteArray::fromStdString(ResolveSettingsPathBytes(
        QFile::encodeName(programFolder).toStdString(), QFile::encodeName(kamibaIni).toStdString(),
        QFile::encodeName(configHome).toStdString())));
}

// Counts line breaks chunk by chunk and stops as soon as there are enough. A last line without a
// line break is not counted.
bool HoldsAtLeastLines(const std::string& path, std::size_t lines) {
    if (lines == 0) return true;
    // Read as the settings file's reader reads it: a regular file only, opened without waiting (a
    // FIFO or a device there must not hang the start), and no further than the reader would read.
    Fd fd;
    struct stat st {};
    if (OpenRegular(path, fd, st) != ReadStatus::Ok) return false;
    std::size_t seen = 0;
    std::size_t read = 0;
    char chunk[1 << 16];
    while (read < kMaxSettingsBytes) {
        const ssize_t n = ::read(fd.Get(), chunk, std::min(sizeof chunk, kMaxSettingsBytes - read));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        read += static_cast<std::size_t>(n);
        seen += static_cast<std::size_t>(std::count(chunk, chunk + n, '\n'));
        if (seen >= lines) return true;
    }
    return false;
}

void ChooseBackingStores(const std::string& settingsPath) {
    // Even an empty QT_XCB_NO_MITSHM counts as the user's choice, unlike the variables tested in
    // the two functions below.
    if (qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM") || settingsPath.empty()) return;
    if (HoldsAtLeastLines(settingsPath, kSharedMemoryMemoLimit)) qputenv("QT_XCB_NO_MITSHM", "1");
}

void ChooseDisplayPlatform(int argc, char** argv) {
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) return;
    // The platform can also be chosen on the command line, which Qt has not parsed yet at this
    // point.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0) return;
    }
    const bool wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
                         qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland");
    // Without DISPLAY there is no X server to connect to, so Qt keeps its own choice.
    if (wayland && !qEnvironmentVariableIsEmpty("DISPLAY")) qputenv("QT_QPA_PLATFORM", "xcb");
}

namespace {

// The plugin key for an input method's name, and the text its plugin's file name contains.
struct InputMethodRow {
    QLatin1String name;
    QLatin1String key;
    QLatin1String file;
};
// fcitx5 shares the key "fcitx", and a plugin file name containing "fcitx5" also contains "fcitx",
// so one search text serves both names.
const InputMethodRow kInputMethods[] = {
    {QLatin1String("fcitx"), QLatin1String("fcitx"), QLatin1String("fcitx")},
    {QLatin1String("fcitx5"), QLatin1String("fcitx"), QLatin1String("fcitx")},
    {QLatin1String("ibus"), QLatin1String("ibus"), QLatin1String("ibus")},
};

// The plugin key for one input method's name when its plugin is installed, else empty.
QString InstalledPluginFor(const QString& name, const QStringList& pluginFiles) {
    for (const InputMethodRow& row : kInputMethods) {
        if (name.compare(row.name, Qt::CaseInsensitive) != 0) continue;
        for (const QString& file : pluginFiles) {
            if (file.contains(row.file, Qt::CaseInsensitive)) return row.key;
        }
    }
    return {};
}

}  // namespace

QString InputMethodPlugin(const QString& qtImModule, const QString& xModifiers, const QString& gtkImModule,
                          const QStringList& pluginFiles) {
    if (!qtImModule.isEmpty()) return {};
    // XMODIFIERS holds modifiers such as "@im=fcitx"; the name runs to the next "@" or space.
    const qsizetype at = xModifiers.indexOf(QLatin1String("@im="));
    // For "@im=fcitx" the name starts at 4 and ends at 9. A name that is unknown or has no plugin
    // installed does not end the search: GTK_IM_MODULE is tried next.
    if (at >= 0) {
        const qsizetype from = at + 4;
        qsizetype to = from;
        while (to < xModifiers.size() && xModifiers[to] != QLatin1Char('@') && !xModifiers[to].isSpace())
            ++to;
        const QString chosen = InstalledPluginFor(xModifiers.mid(from, to - from), pluginFiles);
        if (!chosen.isEmpty()) return chosen;
    }
    return InstalledPluginFor(gtkImModule.trimmed(), pluginFiles);
}

void ChooseInputMethod() {
    if (!qEnvironmentVariableIsEmpty("QT_IM_MODULE")) return;
    // Plugins may also lie in the folders of QT_PLUGIN_PATH, so these are listed along with Qt's
    // own. A folder that does not exist adds no files.
    QStringList folders = qEnvironmentVariable("QT_PLUGIN_PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    folders.append(QLibraryInfo::path(QLibraryInfo::PluginsPath));
    QStringList files;
    for (const QString& folder : folders) {
        files += QDir(folder + QLatin1String("/platforminputcontexts")).entryList(QDir::Files);
    }
    // The first argument is empty because QT_IM_MODULE was found empty above.
    const QString chosen = InputMethodPlugin({}, qEnvironmentVariable("XMODIFIERS"),
                                             qEnvironmentVariable("GTK_IM_MODULE"), files);
    if (!chosen.isEmpty()) qputenv("QT_IM_MODULE", chosen.toLatin1());
}

// No quoting is added: the arguments "a b" and "c" become "a b c", and their boundaries are lost.
std::string JoinCommandLine(const QStringList& arguments) {
    return arguments.join(QLatin1Char(' ')).toStdString();
}

}  // namespace kamiba
