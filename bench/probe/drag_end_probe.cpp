// The drag's end against a durable write of the same bytes, for bench/drag_end_bench.sh. Both times
// end when the kernel reports the rename of the file into place (inotify IN_MOVED_TO on its folder).
// Usage: drag_end_probe drag FILE timeout-ms command [argument...]
//          runs the command (xdotool dragging a memo) and prints the milliseconds from the mouse
//          release, as the X server reports it (an XInput 2 raw button release on the root window,
//          which no grab withholds), until FILE is renamed into place; "timeout" when it is not.
//        drag_end_probe floor FILE
//          writes FILE's bytes to FILE.floor as durably as a save (temporary file, fsync, rename,
//          fsync of the folder) and prints the milliseconds from the start until the rename is reported
//          (the folder's flush comes after the rename in both).
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

std::string FolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
}

std::string NameOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A watch for files renamed into the folder of path.
int WatchRenames(const std::string& path) {
    const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0 || inotify_add_watch(fd, FolderOf(path).c_str(), IN_MOVED_TO) < 0) std::exit(2);
    return fd;
}

// Whether the events waiting on the watch name this file.
bool RenamedHere(int fd, const std::string& name) {
    alignas(inotify_event) char buffer[8192];
    bool found = false;
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) return found;
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
            if (e->len > 0 && name == e->name) found = true;
            at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
        }
    }
}

int Floor(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string target = file + ".floor";
    const std::string temp = target + ".tmp";
    const int watch = WatchRenames(target);
    const Clock::time_point start = Clock::now();
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
        fsync(fd) != 0 || close(fd) != 0 || rename(temp.c_str(), target.c_str()) != 0) {
        return 2;
    }
    // The rename's event is queued by the time rename returns; the folder's flush follows, as in a save.
    pollfd pfd{watch, POLLIN, 0};
    while (!RenamedHere(watch, NameOf(target))) {
        if (poll(&pfd, 1, 5000) <= 0) return 2;
    }
    const double ms = Ms(start, Clock::now());
    const int dir = open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0 || fsync(dir) != 0) return 2;
    close(dir);
    std::printf("%.2f\n", ms);
    return 0;
}

int Drag(const std::string& file, int timeoutMs, char** command) {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) return 2;
    const xcb_query_extension_reply_t* xi = xcb_get_extension_data(c, &xcb_input_id);
    if (xi == nullptr || !xi->present) return 2;
    std::free(xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 2), nullptr));
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    struct {
        xcb_input_event_mask_t head;
        std::uint32_t mask;
    } select{{XCB_INPUT_DEVICE_ALL_MASTER, 1}, XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE};
    xcb_input_xi_select_events(c, root, 1, &select.head);
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    const int watch = WatchRenames(file);
    const std::string name = NameOf(file);

    const Clock::time_point start = Clock::now();
    pid_t child = 0;
    if (posix_spawnp(&child, command[0], nullptr, nullptr, command, environ) != 0) return 2;
    bool released = false;
    Clock::time_point release;
    double found = -1;
    pollfd pfds[2] = {{xcb_get_file_descriptor(c), POLLIN, 0}, {watch, POLLIN, 0}};
    while (found < 0 && Ms(start, Clock::now()) < timeoutMs) {
        while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
            if ((e->response_type & 0x7F) == XCB_GE_GENERIC) {
                const auto* ge = reinterpret_cast<const xcb_ge_generic_event_t*>(e);
                if (ge->extension == xi->major_opcode && ge->event_type == XCB_INPUT_RAW_BUTTON_RELEASE) {
                    released = true;
                    release = Clock::now();
                }
            }
            std::free(e);
        }
        if (xcb_connection_has_error(c)) break;
        const bool renamed = RenamedHere(watch, name);
        if (renamed && released) found = Ms(release, Clock::now());
        if (found < 0) (void)poll(pfds, 2, 5);
    }
    int status = 0;
    waitpid(child, &status, 0);
    xcb_disconnect(c);
    if (found < 0) {
        std::puts("timeout");
        return 1;
    }
    std::printf("%.2f\n", found);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "floor") == 0) return Floor(argv[2]);
    if (argc >= 5 && std::strcmp(argv[1], "drag") == 0) return Drag(argv[2], std::atoi(argv[3]), argv + 4);
    std::fprintf(stderr, "usage: drag_end_probe drag FILE timeout-ms command... | floor FILE\n");
    return 2;
}
