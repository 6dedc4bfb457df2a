#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>

#include <QCoreApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "qt/bus_client.h"
#include "qt/gui_main.h"
#include "qt/startup.h"

namespace {

// Set for the start that a --new which found no program running makes of itself.
constexpr char kStartEnvironment[] = "KAMIBA_START_WITH_MEMO";

// Starts this program afresh as the program itself, with the same arguments; the text of "--new -"
// is read again from a copy in memory. Returns only when that fails.
int StartProgramWithMemo(char** argv, const kamiba::RemoteRequest& request) {
    const std::vector<std::string> arguments(
        argv + 1, argv + 1 + [&] {
            int n = 0;
            while (argv[1 + n]) ++n;
            return n;
        }());
    if (std::find(arguments.begin(), arguments.end(), "-") != arguments.end()) {
        const int fd = ::memfd_create("kamiba-memo", 0);
        if (fd < 0 ||
            ::write(fd, request.text.data(), request.text.size()) !=
                static_cast<ssize_t>(request.text.size()) ||
            ::lseek(fd, 0, SEEK_SET) != 0 || ::dup2(fd, STDIN_FILENO) < 0) {
            std::perror("kamiba: the memo cannot be handed on");
            return 1;
        }
        ::close(fd);
    }
    ::setenv(kStartEnvironment, "1", 1);
    ::execv("/proc/self/exe", argv);
    std::perror("kamiba: the program cannot be started");
    return 1;
}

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

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kamiba::UsageText().c_str(), stdout);
            std::fputs(kamiba::RemoteUsageText().c_str(), stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::fputs(kamiba::VersionText().c_str(), stdout);
            return 0;
        }
    }

    // --new, --list, --export and --raise go to the running program over the bus, without widgets.
    std::optional<std::string> memoToAdd;
    {
        const kamiba::RemoteRequest request =
            kamiba::ParseRemoteRequest(std::vector<std::string>(argv + 1, argv + argc));
        if (!request.error.empty()) {
            std::fprintf(stderr, "kamiba: %s\n", request.error.c_str());
            return 2;
        }
        const bool startHere = std::getenv(kStartEnvironment) != nullptr;
        ::unsetenv(kStartEnvironment);
        if (request.kind == kamiba::RemoteRequest::Kind::New && startHere) {
            // No program ran when this start asked: it becomes the program, with the memo.
            memoToAdd = request.text;
        } else if (request.kind != kamiba::RemoteRequest::Kind::None) {
            std::optional<int> exitCode;
            {
                QCoreApplication client(argc, argv);
                exitCode = kamiba::RunRemoteRequest(request, kamiba::SettingsPathFromEnvironment());
                if (exitCode) {
                    // The client holds nothing that needs tearing down: ending here spares the
                    // bus thread's shutdown and Qt's exit handlers, a good part of a script's wait.
                    std::fflush(stdout);
                    std::fflush(stderr);
                    ::_exit(*exitCode);
                }
            }
            // A program started from here needs a Qt untouched by a client's bus connection.
            return StartProgramWithMemo(argv, request);
        }
    }

    const KamibaGuiMainFunction gui = LoadGui();
    if (!gui) return 1;
    return gui(argc, argv, memoToAdd ? memoToAdd->data() : nullptr, memoToAdd ? memoToAdd->size() : 0);
}
