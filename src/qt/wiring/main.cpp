#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "app/reach.h"
#include "qt/desktop/settings_path.h"
#include "qt/reach/bus_client.h"
#include "qt/reach/command_line.h"
#include "qt/wiring/gui_main.h"

// The kamiba executable: the command line and its client of the running program, without Qt; the
// program's windows are a module it loads only when it is to show memos.
namespace {

// The module with the program's windows: beside this executable in the build tree, in its library
// folder once installed.
KamibaGuiMainFunction LoadGui() {
    char self[4096];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    std::string folder = n > 0 ? std::string(self, static_cast<std::size_t>(n)) : std::string(".");
    folder.erase(folder.rfind('/') == std::string::npos ? 0 : folder.rfind('/'));
    std::string why;
    for (const std::string& path :
         {folder + "/kamiba_gui.so", folder + "/../" KAMIBA_GUI_DIR "/kamiba_gui.so"}) {
        if (::access(path.c_str(), R_OK) != 0) continue;
        // Bound lazily like an executable: only the functions start-up calls are looked up.
        void* module = ::dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
        if (!module) {
            why = ::dlerror();
            continue;
        }
        if (void* entry = ::dlsym(module, "KamibaGuiMain"))
            return reinterpret_cast<KamibaGuiMainFunction>(entry);
        why = path + " has no entry point";
    }
    std::fprintf(stderr, "kamiba: the program's windows module (kamiba_gui.so) cannot be loaded%s%s\n",
                 why.empty() ? "" : ": ", why.c_str());
    return nullptr;
}

// A start that a client made for its memo: the text comes on standard input (a file in memory),
// checked again, and the answer goes to the descriptor the environment names.
int StartForClient(int argc, char** argv, const char* reportFd) {
    const int fd = std::atoi(reportFd);
    ::unsetenv(kamiba::kStartReportEnvironment);
    if (fd <= STDERR_FILENO || ::fcntl(fd, F_SETFD, FD_CLOEXEC) != 0) return 2;
    // The client may be gone by the time the answer is written.
    ::signal(SIGPIPE, SIG_IGN);
    std::string bytes;
    char buffer[65536];
    ssize_t got;
    while (bytes.size() <= kamiba::kMaxIncomingTextChars * 4 &&
           (got = ::read(STDIN_FILENO, buffer, sizeof buffer)) > 0)
        bytes.append(buffer, static_cast<std::size_t>(got));
    const kamiba::CheckedText checked = kamiba::CheckIncomingText(bytes);
    if (const int null = ::open("/dev/null", O_RDONLY | O_CLOEXEC); null >= 0) {
        ::dup2(null, STDIN_FILENO);
        ::close(null);
    }
    if (checked.refusal != kamiba::TextRefusal::None) {
        std::fprintf(stderr, "kamiba: %s\n", kamiba::RefusalMessage(checked.refusal).c_str());
        return 2;
    }
    const KamibaGuiMainFunction gui = LoadGui();
    if (!gui) return 1;
    return gui(argc, argv, checked.text.data(), checked.text.size(), fd);
}

}  // namespace

int main(int argc, char** argv) {
    if (const char* reportFd = std::getenv(kamiba::kStartReportEnvironment))
        return StartForClient(argc, argv, reportFd);

    const kamiba::CommandLine line =
        kamiba::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (!line.error.empty()) {
        std::fprintf(stderr, "kamiba: %s\n%s", line.error.c_str(), kamiba::UsageLine().c_str());
        return 2;
    }
    std::optional<int> exitCode;
    switch (line.command) {
        case kamiba::Command::Help:
            std::fputs(kamiba::HelpText().c_str(), stdout);
            return std::fflush(stdout) == 0 ? 0 : 1;
        case kamiba::Command::Version:
            std::fputs(kamiba::VersionText().c_str(), stdout);
            return std::fflush(stdout) == 0 ? 0 : 1;
        case kamiba::Command::Start:
        case kamiba::Command::Autostart: {
            const KamibaGuiMainFunction gui = LoadGui();
            if (!gui) return 1;
            return gui(argc, argv, nullptr, 0, -1);
        }
        default: {
            // --new, --list, --export and --raise go to the running program over the bus.
            const std::string settings = kamiba::SettingsPathFromEnvironment();
            exitCode = kamiba::RunRemoteRequest(line, settings);
            if (!exitCode) exitCode = kamiba::StartProgramWithMemo(line, settings, argv[0]);
        }
    }
    // The client holds nothing that needs tearing down.
    std::fflush(stdout);
    std::fflush(stderr);
    ::_exit(*exitCode);
}
