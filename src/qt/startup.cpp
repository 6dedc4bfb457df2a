#include "qt/startup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdlib>
#include <cstring>

#include "common/title.h"
#include "qt/autostart.h"

#ifndef KAMIBA_VERSION
#define KAMIBA_VERSION "1.10"
#endif

namespace kamiba {

bool IsInstalledFolder(const QString& programFolder) {
    return !programFolder.isEmpty() &&
           QFileInfo::exists(
               QDir(programFolder).filePath(QStringLiteral("../share/applications/kamiba.desktop")));
}

QString ResolveSettingsPath(const QString& programFolder, const QString& kamibaIni,
                            const QString& configHome) {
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
    QDir().mkpath(dir);
    return QDir(dir).filePath(QStringLiteral("KAMIBA.INI"));
}

std::string SettingsPathFromEnvironment() {
    if (const char* raw = std::getenv("KAMIBA_INI"); raw != nullptr && *raw != '\0') return raw;
    return QFile::encodeName(
               ResolveSettingsPath(QCoreApplication::applicationDirPath(), QString(), ConfigHome()))
        .toStdString();
}

void ChooseDisplayPlatform(int argc, char** argv) {
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) return;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0) return;
    }
    const bool wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
                         qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland");
    if (wayland && !qEnvironmentVariableIsEmpty("DISPLAY")) qputenv("QT_QPA_PLATFORM", "xcb");
}

std::string JoinCommandLine(const QStringList& arguments) {
    return arguments.join(QLatin1Char(' ')).toStdString();
}

std::string UsageText() {
    std::string text;
    text += "使い方: kamiba [スイッチ ...]\n";
    text += "Usage: kamiba [switch ...]\n\n";
    text += std::string(kProgramTitle) + " - 画面にメモが貼れます。\n\n";
    text += "Switches, each written with a leading slash, all in lower or all in upper case:\n";
    text += "  drop    files dragged from the file manager onto a memo become its picture or text\n";
    text += "  right   line all memos up at the right screen edge\n";
    text += "  left    line all memos up at the left screen edge\n";
    text += "  exit    end at once when there is no memo, instead of opening the editor\n\n";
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
