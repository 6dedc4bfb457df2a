// The floor of a save: writes the bytes of one file durably over another as a careful program does
// (a temporary file beside it, flushed, renamed over it, the folder flushed). With TIMES, appends the
// write's own time in milliseconds (from the bytes in memory to the folder flushed, without the
// process's start) as one line to that file.
// Usage: durable_write SOURCE TARGET [TIMES]
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fputs("usage: durable_write SOURCE TARGET [TIMES]\n", stderr);
        return 2;
    }
    std::string bytes;
    const int in = open(argv[1], O_RDONLY);
    if (in < 0) return 1;
    char buffer[65536];
    ssize_t n;
    while ((n = read(in, buffer, sizeof buffer)) > 0) bytes.append(buffer, static_cast<std::size_t>(n));
    close(in);
    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    const std::string target = argv[2];
    const std::string temp = target + ".tmp";
    const int out = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (out < 0 || write(out, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
        fsync(out) != 0 || close(out) != 0 || rename(temp.c_str(), target.c_str()) != 0)
        return 1;
    const std::size_t slash = target.rfind('/');
    const int dir =
        open(slash == std::string::npos ? "." : target.substr(0, slash).c_str(), O_RDONLY | O_DIRECTORY);
    if (dir < 0 || fsync(dir) != 0) return 1;
    close(dir);
    timespec end{};
    clock_gettime(CLOCK_MONOTONIC, &end);
    if (argc == 4) {
        FILE* times = std::fopen(argv[3], "a");
        if (!times) return 1;
        std::fprintf(times, "%.3f\n",
                     static_cast<double>(end.tv_sec - start.tv_sec) * 1e3 +
                         static_cast<double>(end.tv_nsec - start.tv_nsec) / 1e6);
        std::fclose(times);
    }
    return 0;
}
