// A stand-in program for checking bench/probe/x_listener: it runs a script of steps given as
// arguments, mapping and unmapping windows of known sizes, classes and titles at known moments, and
// writes "NAME map|unmap STAMP" to FILE as each request is sent (STAMP in nanoseconds of the
// monotonic clock, taken before the request leaves, so that no listener can see it earlier).
// Usage: x_fake_client FILE STEP...
//   map:NAME:WxH:CLASS[:override][:TITLE]   create and map a window at 0, 0
//   unmap:NAME                              unmap it
//   sleep:MS                                wait
//   press                                   wait for a button press on any of its windows
// After the last step it waits until it is ended.
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

long long NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::vector<std::string> Split(const std::string& s) {
    std::vector<std::string> out;
    std::stringstream in(s);
    for (std::string part; std::getline(in, part, ':');) out.push_back(part);
    return out;
}

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t atom = r ? r->atom : XCB_ATOM_NONE;
    std::free(r);
    return atom;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: x_fake_client FILE STEP...\n");
        return 2;
    }
    std::FILE* out = std::fopen(argv[1], "w");
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (!out || xcb_connection_has_error(c)) return 2;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_atom_t netName = Atom(c, "_NET_WM_NAME"), utf8 = Atom(c, "UTF8_STRING");
    std::map<std::string, xcb_window_t> windows;

    for (int i = 2; i < argc; ++i) {
        const std::vector<std::string> step = Split(argv[i]);
        if (step.empty()) continue;
        if (step[0] == "map" && step.size() >= 4) {
            int width = 0, height = 0;
            std::sscanf(step[2].c_str(), "%dx%d", &width, &height);
            const bool overrideRedirect = step.size() > 4 && step[4] == "override";
            const std::size_t titleAt = overrideRedirect ? 5 : 4;
            const std::string title = step.size() > titleAt ? step[titleAt] : "";
            const xcb_window_t w = xcb_generate_id(c);
            const std::uint32_t values[] = {screen->white_pixel, overrideRedirect ? 1u : 0u,
                                            XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_EXPOSURE};
            xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, 0, 0,
                              static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height), 0,
                              XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                              XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
            // WM_CLASS: instance and class, each ended by a NUL.
            const std::string wmClass = step[3] + '\0' + step[3] + '\0';
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                                static_cast<std::uint32_t>(wmClass.size()), wmClass.data());
            // At 0, 0 under a window manager too, where the clicks of the test land.
            const std::uint32_t hints[18] = {1u | 2u, 0, 0, static_cast<std::uint32_t>(width),
                                             static_cast<std::uint32_t>(height)};
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS,
                                32, 18, hints);
            if (!title.empty())
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, netName, utf8, 8,
                                    static_cast<std::uint32_t>(title.size()), title.data());
            xcb_map_window(c, w);
            std::fprintf(out, "%s map %lld\n", step[1].c_str(), NowNs());
            std::fflush(out);
            xcb_flush(c);
            windows[step[1]] = w;
        } else if (step[0] == "unmap" && step.size() >= 2) {
            xcb_unmap_window(c, windows[step[1]]);
            std::fprintf(out, "%s unmap %lld\n", step[1].c_str(), NowNs());
            std::fflush(out);
            xcb_flush(c);
        } else if (step[0] == "sleep" && step.size() >= 2) {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(step[1].c_str())));
        } else if (step[0] == "press") {
            while (xcb_generic_event_t* e = xcb_wait_for_event(c)) {
                const bool press = (e->response_type & 0x7F) == XCB_BUTTON_PRESS;
                std::free(e);
                if (press) break;
            }
        } else {
            std::fprintf(stderr, "x_fake_client: bad step %s\n", argv[i]);
            return 2;
        }
    }
    std::fclose(out);
    while (xcb_generic_event_t* e = xcb_wait_for_event(c)) std::free(e);
    return 0;
}
