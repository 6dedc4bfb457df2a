// Times how long the X server takes to show the answer to some input: watches the windows on the
// root, runs a command (xdotool sending the input), and prints the milliseconds from just before the
// command starts until the first event of the kind asked for, or "timeout". For
// bench/latency_bench.sh.
// Usage: event_probe popup|map|unmap|moved WINDOW  timeout-ms  command [argument...]
//   popup  an override-redirect window is mapped (a pop-up menu without a window manager)
//   map    any window is mapped;  unmap  any window is unmapped
//   moved  the window WINDOW (a number, 0x... for hexadecimal) is moved or resized
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

extern char** environ;

namespace {

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: event_probe popup|map|unmap|moved WINDOW timeout-ms command...\n");
        return 2;
    }
    const std::string kind = argv[1];
    int next = 2;
    xcb_window_t watched = 0;
    if (kind == "moved") {
        if (argc < 5) return 2;
        watched = static_cast<xcb_window_t>(std::strtoul(argv[2], nullptr, 0));
        next = 3;
    }
    const int timeoutMs = std::atoi(argv[next]);
    char** command = argv + next + 1;

    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) return 2;
    xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));

    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    if (posix_spawnp(&child, command[0], nullptr, nullptr, command, environ) != 0) return 2;

    double found = -1;
    pollfd pfd{xcb_get_file_descriptor(c), POLLIN, 0};
    while (found < 0 && MillisecondsSince(start) < timeoutMs) {
        xcb_generic_event_t* e = xcb_poll_for_event(c);
        if (e == nullptr) {
            if (xcb_connection_has_error(c)) break;
            (void)poll(&pfd, 1, 5);
            continue;
        }
        const int type = e->response_type & 0x7F;
        if (type == XCB_MAP_NOTIFY) {
            const auto* m = reinterpret_cast<xcb_map_notify_event_t*>(e);
            if (kind == "map" || (kind == "popup" && m->override_redirect)) found = MillisecondsSince(start);
        } else if (type == XCB_UNMAP_NOTIFY && kind == "unmap") {
            found = MillisecondsSince(start);
        } else if (type == XCB_CONFIGURE_NOTIFY && kind == "moved") {
            const auto* m = reinterpret_cast<xcb_configure_notify_event_t*>(e);
            if (m->window == watched) found = MillisecondsSince(start);
        }
        std::free(e);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (found < 0) {
        std::puts("timeout");
        return 1;
    }
    std::printf("%.1f\n", found);
    xcb_disconnect(c);
    return 0;
}
