// Watches windows on the X server: polls the position and size of every window given (all requests
// of one poll sent before the first reply is read) for a while, prints the wall-clock time of every
// poll that saw a change and how many windows had moved since the one before, then the last
// geometry of each window as "x y width height" (sorted). For bench/arrange_bench.sh.
// Usage: window_probe milliseconds window-id...
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

namespace {

struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Geometry&) const = default;
    bool operator<(const Geometry& o) const {
        return std::tie(x, y, width, height) < std::tie(o.x, o.y, o.width, o.height);
    }
};

long long NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::vector<Geometry> Poll(xcb_connection_t* c, xcb_window_t root, const std::vector<xcb_window_t>& windows) {
    std::vector<xcb_get_geometry_cookie_t> sizes;
    std::vector<xcb_translate_coordinates_cookie_t> places;
    for (xcb_window_t w : windows) {
        sizes.push_back(xcb_get_geometry(c, w));
        places.push_back(xcb_translate_coordinates(c, w, root, 0, 0));
    }
    std::vector<Geometry> out(windows.size());
    for (std::size_t i = 0; i < windows.size(); ++i) {
        if (xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, sizes[i], nullptr)) {
            out[i].width = g->width;
            out[i].height = g->height;
            std::free(g);
        }
        if (xcb_translate_coordinates_reply_t* t = xcb_translate_coordinates_reply(c, places[i], nullptr)) {
            out[i].x = t->dst_x;
            out[i].y = t->dst_y;
            std::free(t);
        }
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: window_probe milliseconds window-id...\n");
        return 2;
    }
    const long long duration = std::atoll(argv[1]) * 1000000LL;
    std::vector<xcb_window_t> windows;
    for (int i = 2; i < argc; ++i)
        windows.push_back(static_cast<xcb_window_t>(std::strtoul(argv[i], nullptr, 0)));

    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "window_probe: no X server\n");
        return 1;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;

    std::vector<Geometry> last = Poll(c, root, windows);
    std::printf("ready %lld\n", NowNs());
    std::fflush(stdout);
    const long long end = NowNs() + duration;
    while (NowNs() < end) {
        std::vector<Geometry> now = Poll(c, root, windows);
        int moved = 0;
        for (std::size_t i = 0; i < now.size(); ++i) moved += now[i] == last[i] ? 0 : 1;
        if (moved > 0) std::printf("change %lld %d\n", NowNs(), moved);
        last = std::move(now);
    }
    std::sort(last.begin(), last.end());
    for (const Geometry& g : last) std::printf("%d %d %d %d\n", g.x, g.y, g.width, g.height);
    xcb_disconnect(c);
    return 0;
}
