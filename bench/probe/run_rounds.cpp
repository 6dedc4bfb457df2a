// Runs several commands in interleaved rounds (each round runs every command once, in turn, so that
// the load of a shared machine falls on all alike) and prints, for each, the median and the spread of
// its wall time in milliseconds: from the fork to the kernel's report of its end (wait4), stdout and
// stdin on /dev/null. A command that fails stops the run, unless its name begins with "~" (a command
// such as `dbus-send --version` that ends with status 1 by design).
// Usage: run_rounds ROUNDS NAME command [argument...] ';' NAME command [argument...] ...
#include <fcntl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Command {
    std::string name;
    std::vector<char*> argv;
    std::vector<double> ms;
};

double Now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fputs("usage: run_rounds ROUNDS NAME command [argument...] ';' NAME command ...\n", stderr);
        return 2;
    }
    const int rounds = std::atoi(argv[1]);
    std::vector<Command> commands(1);
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], ";") == 0) {
            commands.emplace_back();
            continue;
        }
        if (commands.back().name.empty())
            commands.back().name = argv[i];
        else
            commands.back().argv.push_back(argv[i]);
    }
    for (Command& c : commands) c.argv.push_back(nullptr);
    const int null = open("/dev/null", O_RDWR);
    for (int round = 0; round < rounds; ++round) {
        for (Command& c : commands) {
            const double start = Now();
            const pid_t child = fork();
            if (child == 0) {
                dup2(null, STDIN_FILENO);
                dup2(null, STDOUT_FILENO);
                if (c.name.front() == '~') dup2(null, STDERR_FILENO);
                execvp(c.argv[0], c.argv.data());
                _exit(127);
            }
            int status = 0;
            while (waitpid(child, &status, 0) < 0) {
            }
            const double end = Now();
            const bool anyStatus = c.name.front() == '~';
            if (!WIFEXITED(status) || WEXITSTATUS(status) == 127 ||
                (!anyStatus && WEXITSTATUS(status) != 0)) {
                std::fprintf(stderr, "run_rounds: %s failed (status %d)\n", c.name.c_str(), status);
                return 1;
            }
            c.ms.push_back(end - start);
        }
    }
    for (const Command& c : commands) {
        std::printf("%s %.3f %.3f %.3f\n", c.name.c_str(), Median(c.ms),
                    *std::min_element(c.ms.begin(), c.ms.end()), *std::max_element(c.ms.begin(), c.ms.end()));
    }
    return 0;
}
