/*
 * Works out from the environment and the file system where the settings file lies and how Qt
 * should start, and builds the texts for the command line. The Choose functions hand their
 * decisions to Qt by setting environment variables, which Qt reads while the application object is
 * constructed, so they must run before that. Each of them keeps a non-empty value that the user
 * has already set. The settings path comes from SettingsPathFromEnvironment, which passes the
 * program's folder and ConfigHome to ResolveSettingsPath; an empty result means there is no place
 * to save.
 */
#include "qt/startup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <cstdlib>
#include <cstring>

#include "common/title.h"

namespace kamiba {

// A relative value is passed over, since it would name another folder for each working directory.
// When neither variable helps, the result is empty, which ResolveSettingsPath understands.
QString ConfigHome() {
    const QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!configHome.isEmpty() && !QDir::isRelativePath(configHome)) return configHome;
    // Not QDir::homePath(): without HOME it gives the root folder.
    const QString home = qEnvironmentVariable("HOME");
    if (home.isEmpty() || QDir::isRelativePath(home)) return {};
    return QDir(home).filePath(QStringLiteral(".config"));
}

// For a program in /usr/local/bin this looks for /usr/local/share/applications/kamiba.desktop.
bool IsInstalledFolder(const QString& programFolder) {
    return !programFolder.isEmpty() &&
           QFileInfo::exists(
               QDir(programFolder).filePath(QStringLiteral("../share/applications/kamiba.desktop")));
}

QString ResolveSettingsPath(const QString& programFolder, const QString& kamibaIni,
                            const QString& configHome) {
    // An explicit name wins unchecked, whether or not the file exists yet.
    if (!kamibaIni.isEmpty()) return kamibaIni;
    const QFileInfo folder(programFolder);
    // A folder the user may write is a portable copy's own, unless the program was installed there
    // (a prefix in the home folder, or root's /usr/local): then the memos are the user's, not the copy's.
    if (!programFolder.isEmpty() && folder.isDir() && folder.isWritable() &&
        !IsInstalledFolder(programFolder)) {
        return QDir(programFolder).filePath(QStringLiteral("KAMIBA.INI"));
    }
    // An installed program's folder is not the user's: saves go to the configuration folder, and
    // without one there is no place for them.
    if (configHome.isEmpty()) return {};
    const QString dir = QDir(configHome).filePath(QStringLiteral("kamiba"));
    // Makes missing parent folders too and succeeds when the folder is already there. The path is
    // returned whatever the outcome.
    QDir().mkpath(dir);
    return QDir(dir).filePath(QStringLiteral("KAMIBA.INI"));
}

std::string SettingsPathFromEnvironment() {
    // Returned as raw bytes, without a detour through QString, so a name that does not decode
    // cleanly still reaches the same file. An empty variable counts as unset.
    if (const char* raw = std::getenv("KAMIBA_INI"); raw != nullptr && *raw != '\0') return raw;
    // Before the application object exists Qt knows no folder of the program: it is the executable's.
    const QString programFolder =
        QCoreApplication::instance()
            ? QCoreApplication::applicationDirPath()
            : QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).absolutePath();
    return QFile::encodeName(ResolveSettingsPath(programFolder, QString(), ConfigHome())).toStdString();
}

// Counts newline bytes in pieces of 64 KiB and stops once the limit is reached, so a large file
// need not be read whole. A last line without a newline is not counted: "a\nb" holds one. A file
// that cannot be opened holds none.
bool HoldsAtLeastLines(const std::string& path, std::size_t lines) {
    QFile file(QFile::decodeName(QByteArray::fromStdString(path)));
    if (lines == 0) return true;
    if (!file.open(QIODevice::ReadOnly)) return false;
    std::size_t seen = 0;
    QByteArray chunk;
    while (!(chunk = file.read(1 << 16)).isEmpty()) {
        seen += static_cast<std::size_t>(chunk.count('\n'));
        if (seen >= lines) return true;
    }
    return false;
}

void ChooseBackingStores(const std::string& settingsPath) {
    if (qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM") || settingsPath.empty()) return;
    // The number of lines stands in for the number of memos, as no memo has been loaded at this
    // point. A missing file leaves shared memory in use.
    if (HoldsAtLeastLines(settingsPath, kSharedMemoryMemoLimit)) qputenv("QT_XCB_NO_MITSHM", "1");
}

void ChooseDisplayPlatform(int argc, char** argv) {
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) return;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0) return;
    }
    const bool wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
                         qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland");
    // Under Wayland, xcb is chosen only when DISPLAY also names an X server; without one the xcb
    // plugin could not connect and the program would not start.
    if (wayland && !qEnvironmentVariableIsEmpty("DISPLAY")) qputenv("QT_QPA_PLATFORM", "xcb");
}

namespace {

// The plugin key for an input method's name, and the text its plugin's file name contains.
struct InputMethodRow {
    QLatin1String name;
    QLatin1String key;
    QLatin1String file;
};
// Both fcitx names share a key and a file text, so "fcitx5" is satisfied by any plugin file with
// "fcitx" in its name.
const InputMethodRow kInputMethods[] = {
    {QLatin1String("fcitx"), QLatin1String("fcitx"), QLatin1String("fcitx")},
    {QLatin1String("fcitx5"), QLatin1String("fcitx"), QLatin1String("fcitx")},
    {QLatin1String("ibus"), QLatin1String("ibus"), QLatin1String("ibus")},
};

// The plugin key for one input method's name when its plugin is installed, else empty.
QString InstalledPluginFor(const QString& name, const QStringList& pluginFiles) {
    for (const InputMethodRow& row : kInputMethods) {
        // The method's name must match whole, apart from case, while the file's name need only
        // contain the row's text, because it carries a prefix and a suffix.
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
    // An empty result tells the caller to leave the choice to Qt.
    if (!qtImModule.isEmpty()) return {};
    // XMODIFIERS holds modifiers such as "@im=fcitx"; the name runs to the next "@" or space.
    const qsizetype at = xModifiers.indexOf(QLatin1String("@im="));
    if (at >= 0) {
        // In "@im=fcitx@x=1" the name starts at 4 and the scan stops at the "@" at 9, giving
        // "fcitx".
        const qsizetype from = at + 4;
        qsizetype to = from;
        while (to < xModifiers.size() && xModifiers[to] != QLatin1Char('@') && !xModifiers[to].isSpace())
            ++to;
        const QString chosen = InstalledPluginFor(xModifiers.mid(from, to - from), pluginFiles);
        // An unknown method, or one whose plugin is not installed, falls through to the GTK
        // setting.
        if (!chosen.isEmpty()) return chosen;
    }
    return InstalledPluginFor(gtkImModule.trimmed(), pluginFiles);
}

void ChooseInputMethod() {
    if (!qEnvironmentVariableIsEmpty("QT_IM_MODULE")) return;
    QStringList folders = qEnvironmentVariable("QT_PLUGIN_PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    // Qt loads plugins from its own folder as well as from those in QT_PLUGIN_PATH, so both are
    // searched. A folder that does not exist adds no files.
    folders.append(QLibraryInfo::path(QLibraryInfo::PluginsPath));
    QStringList files;
    for (const QString& folder : folders) {
        files += QDir(folder + QLatin1String("/platforminputcontexts")).entryList(QDir::Files);
    }
    const QString chosen = InputMethodPlugin({}, qEnvironmentVariable("XMODIFIERS"),
                                             qEnvironmentVariable("GTK_IM_MODULE"), files);
    if (!chosen.isEmpty()) qputenv("QT_IM_MODULE", chosen.toLatin1());
}

// Arguments are joined without quoting: "/left" and "/drop" become "/left /drop", and an empty
// list gives an empty string.
std::string JoinCommandLine(const QStringList& arguments) {
    return arguments.join(QLatin1Char(' ')).toStdString();
}

// Returns the text instead of printing it, so the caller picks the stream.
std::string UsageText() {
    std::string text;
    text += "使い方: kamiba [スイッチ ...]\n";
    text += "Usage: kamiba [switch ...]\n\n";
    text += std::string(kProgramTitle) + " - 画面にメモが貼れます。\n\n";
    text += "Switches, each written with a leading slash, all in lower or all in upper case:\n";
    text += "  /drop   files dragged from the file manager onto a memo become its picture or text\n";
    text += "  /right  line all memos up at the right screen edge\n";
    text += "  /left   line all memos up at the left screen edge\n";
    text += "  /exit   end at once when there is no memo, instead of opening the editor\n\n";
    text += "  --autostart on [switch ...]   start at every login, with these switches\n";
    text += "  --autostart off               no longer start at login\n";
    text += "  --help      print this text\n";
    text += "  --version   print the version\n\n";
    text += "Environment: KAMIBA_INI names the settings file to use.\n";
    text +=
        "Settings: $XDG_CONFIG_HOME/kamiba/KAMIBA.INI (installed), or KAMIBA.INI beside a portable copy.\n";
    text += "Autostart entry: $XDG_CONFIG_HOME/autostart/kamiba.desktop. See kamiba(1).\n";
    return text;
}

std::string VersionText() {
    return std::string("kamiba ") + KAMIBA_VERSION + " (" + std::string(kProgramTitle) + ")\n";
}

}  // namespace kamiba
