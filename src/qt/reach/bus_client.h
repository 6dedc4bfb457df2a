#pragma once

#include <optional>
#include <string>

#include "qt/reach/command_line.h"

// The command line's side of the bus: a start with --new, --list, --export or --raise talks to the
// running program instead of showing memos. It needs no window system and no Qt: it speaks to the
// session bus through libdbus.
namespace kamiba {

// How long a request waits for a program that holds the settings file's lock but is not on the bus
// yet (it is starting, or another start is on its way), trying the bus again and again meanwhile.
inline constexpr int kStartingProgramWaitMs = 5000;

// Runs the request against the program that keeps this settings file; prints one line (or the list,
// or the Markdown) on standard output, a fault on standard error, and gives the exit status. None
// when no program runs for this file and the request is --new: then the caller starts one with it.
// With waitForProgram the request waits for a program to come on the bus, as when a start that was
// made for the memo found another one holding the lock.
std::optional<int> RunRemoteRequest(const CommandLine& request, const std::string& settingsPath,
                                    bool waitForProgram = false);

// --new when no program runs: starts the program in the background, detached from the caller's
// terminal and standard streams, with the memo and the start's arguments; waits until the memo is
// saved, prints its slot and gives the exit status. When another program took the settings file
// meanwhile, the memo goes to that one.
int StartProgramWithMemo(const CommandLine& request, const std::string& settingsPath, const char* argv0);

// What a start made by StartProgramWithMemo tells its client on the report descriptor: the slot of
// the saved memo, the slot of a memo that could not be saved, or that another program holds the lock.
inline constexpr char kStartReportEnvironment[] = "KAMIBA_START_WITH_MEMO";
void ReportStart(int fd, const std::string& line);

}  // namespace kamiba
