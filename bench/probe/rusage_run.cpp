// Runs a command and, when it has ended, writes its CPU time and peak memory to standard error in
// the lines /usr/bin/time -v writes for them, but to the microsecond: a start of the program with a
// few memos takes some tens of milliseconds of CPU, where two decimals of a second say little.
// Usage: rusage_run command [argument...]; the exit status is the command's.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("usage: rusage_run command [argument...]\n", stderr);
        return 2;
    }
    const pid_t child = fork();
    if (child < 0) {
        std::perror("rusage_run: fork");
        return 1;
    }
    if (child == 0) {
        execvp(argv[1], argv + 1);
        std::perror(argv[1]);
        _exit(127);
    }
    // As time does: an interrupt from the terminal is the command's to handle.
    std::signal(SIGINT, SIG_IGN);
    std::signal(SIGQUIT, SIG_IGN);
    int status = 0;
    rusage usage{};
    while (wait4(child, &status, 0, &usage) < 0) {
        if (errno != EINTR) {
            std::perror("rusage_run: wait4");
            return 1;
        }
    }
    std::fprintf(stderr, "\tUser time (seconds): %ld.%06ld\n", static_cast<long>(usage.ru_utime.tv_sec),
                 static_cast<long>(usage.ru_utime.tv_usec));
    std::fprintf(stderr, "\tSystem time (seconds): %ld.%06ld\n", static_cast<long>(usage.ru_stime.tv_sec),
                 static_cast<long>(usage.ru_stime.tv_usec));
    std::fprintf(stderr, "\tMaximum resident set size (kbytes): %ld\n", usage.ru_maxrss);
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return 128 + WTERMSIG(status);
}
