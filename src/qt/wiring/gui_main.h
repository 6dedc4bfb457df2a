#pragma once

#include <cstddef>

// The entry point of the program's windows, in a module of its own (kamiba_gui.so) so that the
// command line's client starts without Qt. memoText (memoSize bytes, checked) is a memo to add after
// the start-up, or null; reportFd, when not -1, is where a client that made this start for its memo
// waits for the answer (ReportStart in bus_client.h).
extern "C" int KamibaGuiMain(int argc, char** argv, const char* memoText, std::size_t memoSize, int reportFd);

// The type of KamibaGuiMain, for the executable that loads the module.
using KamibaGuiMainFunction = int (*)(int argc, char** argv, const char* memoText, std::size_t memoSize,
                                      int reportFd);
