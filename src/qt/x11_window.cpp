/*
 * Sets and reads a Qt window's window manager properties over Qt's own X11 connection. Each public
 * function first calls Native, which yields nothing off X11, so the setter then does nothing and
 * the readers return nullopt. Atom and Property32 wait for a reply from the server, while property
 * changes and client messages are only queued until a flush or a later wait. No state is kept
 * between calls, and atoms are looked up by name again each time.
 */
#include "qt/x11_window.h"

#include <QGuiApplication>
#include <QWindow>

#ifdef KAMIBA_HAVE_XCB
#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <thread>
#include <vector>
#endif

namespace kamiba {

#ifdef KAMIBA_HAVE_XCB

namespace {

// xcb hands out replies allocated with malloc.
template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// A null reply becomes an empty pointer, which never calls free, so callers only have to test it.
template <typename T>
Reply<T> Take(T* reply) {
    return Reply<T>(reply, &std::free);
}

// In _NET_WM_DESKTOP this value means every desktop; ReadDesktopStates compares against it too.
constexpr std::uint32_t kAllDesktops = 0xFFFFFFFF;
// The action field of a _NET_WM_STATE message: add, as opposed to remove or toggle.
constexpr std::uint32_t kStateAdd = 1;
constexpr std::uint32_t kSourceApplication = 1;

// The connection is borrowed from Qt and must not be closed here.
struct X11Window {
    xcb_connection_t* connection = nullptr;
    xcb_window_t window = 0;
    xcb_window_t root = 0;
};

// The connection, the native window and its root; empty on any platform but X11.
std::optional<X11Window> Native(QWindow* window) {
    if (!window || !qGuiApp) return std::nullopt;
    // Null when Qt runs on another platform plugin, such as Wayland.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection()) return std::nullopt;
    X11Window w;
    w.connection = x11->connection();
    // winId() creates the native window if there is none yet, so this works before the first show.
    w.window = static_cast<xcb_window_t>(window->winId());
    // The tree reply names the root of the screen the window is on; there is no reply if the
    // window is gone.
    auto tree = Take(xcb_query_tree_reply(w.connection, xcb_query_tree(w.connection, w.window), nullptr));
    if (!tree) return std::nullopt;
    w.root = tree->root;
    return w;
}

xcb_atom_t Atom(xcb_connection_t* c, std::string_view name) {
    // The 0 lets the server create an unknown name, so XCB_ATOM_NONE comes back only when the
    // request itself fails.
    auto reply = Take(xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(name.size()), name.data()), nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// A property of 32-bit values, empty when the window has none of that type.
std::vector<std::uint32_t> Property32(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property,
                                      xcb_atom_t type) {
    // The length 1024 counts 32-bit units, so at most 1024 values (4096 bytes) are read.
    auto reply =
        Take(xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, type, 0, 1024), nullptr));
    std::vector<std::uint32_t> values;
    // A missing property comes back with format 0, and one of another type with its real type;
    // both end as an empty list.
    if (!reply || reply->format != 32 || reply->type != type) return values;
    const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    // The length is in bytes: 16 bytes give 4 values. They are copied because the reply is freed
    // on return.
    values.assign(data, data + xcb_get_property_value_length(reply.get()) / 4);
    return values;
}

bool Mapped(const X11Window& w) {
    auto attributes = Take(xcb_get_window_attributes_reply(
        w.connection, xcb_get_window_attributes(w.connection, w.window), nullptr));
    // A window that is mapped under an unmapped parent counts as mapped; a failed request counts
    // as not mapped.
    return attributes && attributes->map_state != XCB_MAP_STATE_UNMAPPED;
}

// A client message about the window to the window manager, by way of the root window.
void SendToWindowManager(const X11Window& w, xcb_atom_t type, std::uint32_t d0, std::uint32_t d1 = 0,
                         std::uint32_t d2 = 0, std::uint32_t d3 = 0) {
    xcb_client_message_event_t event;
    // Clears the fifth data word and the padding too, since the whole event goes out on the wire.
    std::memset(&event, 0, sizeof event);
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = w.window;
    event.type = type;
    event.data.data32[0] = d0;
    event.data.data32[1] = d1;
    event.data.data32[2] = d2;
    event.data.data32[3] = d3;
    // The window manager listens on the root with these masks, so the event reaches it and not the
    // window. The caller has to flush.
    xcb_send_event(w.connection, 0, w.root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
}

bool Contains(const std::vector<std::uint32_t>& values, xcb_atom_t atom) {
    for (std::uint32_t v : values) {
        if (v == atom) return true;
    }
    return false;
}

}  // namespace

// Writes the properties, which a window manager reads when it first takes the window, and for a
// mapped window also sends the requests.
void KeepOnEveryDesktopOutOfTaskList(QWindow* window) {
    const auto w = Native(window);
    if (!w) return;
    xcb_connection_t* c = w->connection;
    const xcb_atom_t netWmState = Atom(c, "_NET_WM_STATE");
    const xcb_atom_t netWmDesktop = Atom(c, "_NET_WM_DESKTOP");
    const xcb_atom_t wanted[] = {Atom(c, "_NET_WM_STATE_SKIP_TASKBAR"), Atom(c, "_NET_WM_STATE_SKIP_PAGER"),
                                 Atom(c, "_NET_WM_STATE_STICKY")};

    // The states others put there (Qt's own: above, modal) stay.
    std::vector<std::uint32_t> states = Property32(c, w->window, netWmState, XCB_ATOM_ATOM);
    for (xcb_atom_t atom : wanted) {
        // Adding only what is absent keeps repeated calls from growing the list.
        if (!Contains(states, atom)) states.push_back(atom);
    }
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w->window, netWmState, XCB_ATOM_ATOM, 32,
                        static_cast<std::uint32_t>(states.size()), states.data());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w->window, netWmDesktop, XCB_ATOM_CARDINAL, 32, 1,
                        &kAllDesktops);
    // A window the window manager already holds changes state only when asked.
    if (Mapped(*w)) {
        // One state message carries two atoms at most, so three states take two messages.
        SendToWindowManager(*w, netWmState, kStateAdd, wanted[0], wanted[1], kSourceApplication);
        SendToWindowManager(*w, netWmState, kStateAdd, wanted[2], 0, kSourceApplication);
        SendToWindowManager(*w, netWmDesktop, kAllDesktops, kSourceApplication);
    }
    // The messages have no reply to wait for and could otherwise stay in xcb's buffer.
    xcb_flush(c);
}

std::optional<DesktopStates> ReadDesktopStates(QWindow* window) {
    const auto w = Native(window);
    if (!w) return std::nullopt;
    xcb_connection_t* c = w->connection;
    const std::vector<std::uint32_t> states =
        Property32(c, w->window, Atom(c, "_NET_WM_STATE"), XCB_ATOM_ATOM);
    const std::vector<std::uint32_t> desktop =
        Property32(c, w->window, Atom(c, "_NET_WM_DESKTOP"), XCB_ATOM_CARDINAL);
    DesktopStates s;
    s.skipTaskbar = Contains(states, Atom(c, "_NET_WM_STATE_SKIP_TASKBAR"));
    s.skipPager = Contains(states, Atom(c, "_NET_WM_STATE_SKIP_PAGER"));
    s.sticky = Contains(states, Atom(c, "_NET_WM_STATE_STICKY"));
    // A window without the property gives an empty list and so counts as not on all desktops.
    s.allDesktops = desktop.size() == 1 && desktop[0] == kAllDesktops;
    return s;
}

// Reads the frame of a mapped window at once; for an unmapped one it asks and polls, blocking the
// calling thread for about half a second at worst.
std::optional<QMargins> WindowManagerFrame(QWindow* window) {
    const auto w = Native(window);
    if (!w) return std::nullopt;
    xcb_connection_t* c = w->connection;
    const xcb_atom_t extentsAtom = Atom(c, "_NET_FRAME_EXTENTS");
    const auto read = [&]() -> std::optional<QMargins> {
        const std::vector<std::uint32_t> e = Property32(c, w->window, extentsAtom, XCB_ATOM_CARDINAL);
        // QMargins takes left, top, right, bottom, so the middle two swap places: {1, 2, 30, 4}
        // becomes left 1, top 30, right 2, bottom 4.
        if (e.size() != 4) return std::nullopt;
        // left, right, top, bottom
        return QMargins(static_cast<int>(e[0]), static_cast<int>(e[2]), static_cast<int>(e[1]),
                        static_cast<int>(e[3]));
    };
    if (Mapped(*w)) return read();

    // A window the window manager does not hold has no frame now; only a window manager that offers
    // it can tell the frame it would give it. What a withdrawn window still carries is stale.
    const xcb_atom_t request = Atom(c, "_NET_REQUEST_FRAME_EXTENTS");
    // Without this check, a window manager that ignores the request would cost the full wait.
    if (!Contains(Property32(c, w->root, Atom(c, "_NET_SUPPORTED"), XCB_ATOM_ATOM), request))
        return std::nullopt;
    // Must go before the request: the server handles them in order, so whatever read() finds
    // afterwards is a new answer.
    xcb_delete_property(c, w->window, extentsAtom);
    SendToWindowManager(*w, request, 0);
    xcb_flush(c);
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + milliseconds(500);
    while (steady_clock::now() < deadline) {
        if (auto answered = read()) return answered;
        // Each read is a round trip to the server; the pause keeps the loop from flooding it.
        std::this_thread::sleep_for(milliseconds(2));
    }
    return std::nullopt;
}

#else

// Same results as on a platform other than X11, so callers need no #ifdef.
void KeepOnEveryDesktopOutOfTaskList(QWindow*) {}
std::optional<DesktopStates> ReadDesktopStates(QWindow*) {
    return std::nullopt;
}
std::optional<QMargins> WindowManagerFrame(QWindow*) {
    return std::nullopt;
}

#endif

}  // namespace kamiba
