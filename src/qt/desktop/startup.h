#pragma once

#include <QString>
#include <QStringList>
#include <cstddef>
#include <string>

#include "qt/desktop/settings_path.h"

// What happens before and around the program's start: the display platform, the settings path, the
// command line, and the texts of --help and --version.
namespace kamiba {

// Whether the program in this folder was installed: its desktop entry lies in ../share/applications.
bool IsInstalledFolder(const QString& programFolder);

// The settings file: KAMIBA_INI when it names a file; else KAMIBA.INI in the program's folder when
// that folder is writable and not an installed program's; else KAMIBA.INI in the user's configuration
// folder (created); empty when that is needed and configHome is empty (no home folder known).
QString ResolveSettingsPath(const QString& programFolder, const QString& kamibaIni,
                            const QString& configHome);

// The user's configuration folder: $XDG_CONFIG_HOME when it is an absolute path, else ~/.config;
// empty when neither is known (no HOME, or a relative one).
QString ConfigHome();

// Each memo window keeps its picture for the X server in one mapping of memory shared with it, and
// the system allows a process (the program, and the X server with all its clients together) about
// 65,000 mappings: from this many memos on, the windows keep their pictures in the program's own
// memory and send them to the X server, which costs a normal memo nothing measurable.
inline constexpr std::size_t kSharedMemoryMemoLimit = 20000;

// Whether the file at path holds at least `lines` line breaks (false when it cannot be read); it is
// read no further than that, and as the settings file's reader reads: a regular file only, opened
// without waiting, at most kMaxSettingsBytes.
bool HoldsAtLeastLines(const std::string& path, std::size_t lines);

// Tells Qt to keep the memo windows' pictures out of shared memory when the settings file holds
// kSharedMemoryMemoLimit memos or more (a memo is a line), unless the user chose by QT_XCB_NO_MITSHM.
// Call before the application object exists.
void ChooseBackingStores(const std::string& settingsPath);

// Under a Wayland session with an X display and no platform chosen by the user, the memos need the X11
// platform (XWayland) for exact window positions. Call before the application object exists.
void ChooseDisplayPlatform(int argc, char** argv);

// The input-method plugin to ask Qt for when QT_IM_MODULE (qtImModule) is empty: "fcitx" for fcitx and
// fcitx5, "ibus" for ibus, as XMODIFIERS ("@im=fcitx") or else GTK_IM_MODULE names the desktop's input
// method, when pluginFiles (file names in Qt's platforminputcontexts plugin folders) hold a plugin for
// it. Empty when there is nothing to choose: Qt's own choice stands.
QString InputMethodPlugin(const QString& qtImModule, const QString& xModifiers, const QString& gtkImModule,
                          const QStringList& pluginFiles);

// Sets QT_IM_MODULE to InputMethodPlugin's choice for this environment and Qt's plugin folders. Call
// before the application object exists.
void ChooseInputMethod();

// The command line as the program sees it: the arguments joined by spaces.
std::string JoinCommandLine(const QStringList& arguments);

}  // namespace kamiba
