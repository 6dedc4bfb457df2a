#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <string>

// "--autostart on|off [switch ...]": the entry that starts the program at every login, in the
// folder the desktop reads at login ($XDG_CONFIG_HOME/autostart).
namespace kamiba {

// One argument as the Exec key of a desktop entry takes it: quoted when it holds a reserved
// character, with the escapes of a quoted argument and then those of a string value.
QString DesktopExecArgument(const QString& argument);

// The program's desktop entry whose command is program followed by the switches.
QString DesktopEntryFor(const QString& program, const QStringList& switches);

// Where the autostart entry lives for this configuration folder.
QString AutostartEntryPath(const QString& configHome);

struct AutostartOutcome {
    int exitCode = 0;
    // The one line that says what was done, or why nothing was.
    std::string message;
};

// Carries out the option: arguments are those after "--autostart" ("on" or "off", then the switches).
AutostartOutcome RunAutostart(const QStringList& arguments, const QString& program,
                              const QString& configHome);

// When the command line asks for the option, carries it out, prints its line and gives the exit code;
// nothing when the program is to start as usual.
std::optional<int> HandleAutostartOption(int argc, char** argv);

}  // namespace kamiba
