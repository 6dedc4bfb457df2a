// A slow disk for the benchmarks, loaded with LD_PRELOAD: fsync and fdatasync wait SLOW_FSYNC_MS
// milliseconds (3000 unless set) before they flush. Only the thread that flushes waits.
#include <dlfcn.h>
#include <time.h>

#include <cerrno>
#include <cstdlib>

namespace {

void Wait() {
    const char* ms = std::getenv("SLOW_FSYNC_MS");
    const long delay = ms != nullptr ? std::atol(ms) : 3000;
    timespec left{delay / 1000, (delay % 1000) * 1000000};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

template <typename F>
F Next(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int fsync(int fd) {
    static const auto next = Next<int (*)(int)>("fsync");
    Wait();
    return next(fd);
}

extern "C" int fdatasync(int fd) {
    static const auto next = Next<int (*)(int)>("fdatasync");
    Wait();
    return next(fd);
}
