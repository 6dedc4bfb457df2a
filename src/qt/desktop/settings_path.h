#pragma once

#include <string>

// Where the settings file is and how the program that keeps it is found: plain C++ on the bytes of
// the file system, shared by the command line's client (which runs without Qt) and the program.
namespace kamiba {

// The user's configuration folder: $XDG_CONFIG_HOME when it is an absolute path, else ~/.config;
// empty when neither is known (no HOME, or a relative one).
std::string ConfigHomeBytes();

// Whether the program in this folder was installed: its desktop entry lies in ../share/applications.
bool IsInstalledFolderBytes(const std::string& programFolder);

// The settings file: kamibaIni when it names a file; else KAMIBA.INI in the program's folder when
// that folder is writable and not an installed program's; else KAMIBA.INI in the user's configuration
// folder (created); empty when that is needed and configHome is empty (no home folder known).
std::string ResolveSettingsPathBytes(const std::string& programFolder, const std::string& kamibaIni,
                                     const std::string& configHome);

// The settings path for this process (KAMIBA_INI exactly as the environment holds it, the folder of
// this executable, $XDG_CONFIG_HOME or ~/.config). Empty when no home folder is known.
std::string SettingsPathFromEnvironment();

// The settings file as both sides of the bus name it: absolute, every link on its last part followed
// (also to a file not made yet) and its folder's links resolved, as the instance lock names it.
std::string ComparableSettingsPath(const std::string& path);

// The name that only the program keeping this settings file (as ComparableSettingsPath gives it)
// holds on the session bus: org.kamiba.Memos.f and 16 hex digits of the path's SHA-256.
std::string BusNameForSettings(const std::string& comparablePath);

// Whether another process holds the instance lock of this settings file (its lock file or the file
// itself), read from the system's lock table without taking the lock, so that a program starting at
// the same moment is never refused. False when the table cannot be read.
bool InstanceLockHeld(const std::string& settingsPath);

// The SHA-256 digest of bytes.
std::string Sha256(const std::string& bytes);

}  // namespace kamiba
