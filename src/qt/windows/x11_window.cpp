#include "qt/windows/x11_window.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QVariant>
#include <QWindow>

#ifdef KAMIBA_HAVE_XCB
#include <xcb/xcb.h>
#ifdef KAMIBA_HAVE_XCB_XINPUT
#include <xcb/xinput.h>
#endif

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <string_view>
#include <thread>
#include <unordered_set>
#include <vector>
#endif

namespace kamiba {

#ifdef KAMIBA_HAVE_XCB

namespace {

// xcb hands out replies allocated with malloc.
template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T>
Reply<T> Take(T* reply) {
    return Reply<T>(reply, &std::free);
}

constexpr std::uint32_t kAllDesktops = 0xFFFFFFFF;
constexpr std::uint32_t kStateAdd = 1;
constexpr std::uint32_t kSourceApplication = 1;

// The atoms used here, interned once for the program's one connection: every request goes out
// before the first reply is awaited.
struct Atoms {
    xcb_atom_t netWmState, skipTaskbar, skipPager, sticky, netWmDesktop, frameExtents, requestFrameExtents,
        supported, skipSwitcher;
};

Atoms InternAtoms(xcb_connection_t* c) {
    constexpr std::string_view names[] = {
        "_NET_WM_STATE", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER", "_NET_WM_STATE_STICKY",
        "_NET_WM_DESKTOP", "_NET_FRAME_EXTENTS", "_NET_REQUEST_FRAME_EXTENTS", "_NET_SUPPORTED",
        // KWin's window switcher reads its own state; Mutter's leaves out what skips the task list.
        "_KDE_NET_WM_STATE_SKIP_SWITCHER"};
    constexpr std::size_t count = std::size(names);
    xcb_intern_atom_cookie_t cookies[count];
    for (std::size_t i = 0; i < count; ++i) {
        cookies[i] = xcb_intern_atom(c, 0, static_cast<std::uint16_t>(names[i].size()), names[i].data());
    }
    xcb_atom_t got[count];
    for (std::size_t i = 0; i < count; ++i) {
        auto reply = Take(xcb_intern_atom_reply(c, cookies[i], nullptr));
        got[i] = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    }
    return Atoms{got[0], got[1], got[2], got[3], got[4], got[5], got[6], got[7], got[8]};
}

struct X11Window {
    xcb_connection_t* connection = nullptr;
    xcb_window_t window = 0;
    xcb_window_t root = 0;
    const Atoms* atoms = nullptr;
};

// The connection, the native window, its root and the atoms; empty on any platform but X11.
std::optional<X11Window> Native(QWindow* window) {
    if (!window || !qGuiApp) return std::nullopt;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection()) return std::nullopt;
    X11Window w;
    w.connection = x11->connection();
    w.window = static_cast<xcb_window_t>(window->winId());
    // The program's windows all live on the screen of the first one asked about.
    static const xcb_window_t root = [&w] {
        auto tree = Take(xcb_query_tree_reply(w.connection, xcb_query_tree(w.connection, w.window), nullptr));
        return tree ? tree->root : xcb_window_t{0};
    }();
    if (!root) return std::nullopt;
    static const Atoms atoms = InternAtoms(w.connection);
    w.root = root;
    w.atoms = &atoms;
    return w;
}

xcb_get_property_cookie_t AskProperty(const X11Window& w, xcb_window_t window, xcb_atom_t property,
                                      xcb_atom_t type) {
    return xcb_get_property(w.connection, 0, window, property, type, 0, 1024);
}

// The values of a property of 32-bit values, empty when the window has none of that type.
std::vector<std::uint32_t> Values32(const X11Window& w, xcb_get_property_cookie_t asked, xcb_atom_t type) {
    auto reply = Take(xcb_get_property_reply(w.connection, asked, nullptr));
    std::vector<std::uint32_t> values;
    if (!reply || reply->format != 32 || reply->type != type) return values;
    const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    values.assign(data, data + xcb_get_property_value_length(reply.get()) / 4);
    return values;
}

xcb_get_window_attributes_cookie_t AskMapped(const X11Window& w) {
    return xcb_get_window_attributes(w.connection, w.window);
}

bool Mapped(const X11Window& w, xcb_get_window_attributes_cookie_t asked) {
    auto attributes = Take(xcb_get_window_attributes_reply(w.connection, asked, nullptr));
    return attributes && attributes->map_state != XCB_MAP_STATE_UNMAPPED;
}

// A client message about the window to the window manager, by way of the root window.
void SendToWindowManager(const X11Window& w, xcb_atom_t type, std::uint32_t d0, std::uint32_t d1 = 0,
                         std::uint32_t d2 = 0, std::uint32_t d3 = 0) {
    xcb_client_message_event_t event;
    std::memset(&event, 0, sizeof event);
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = w.window;
    event.type = type;
    event.data.data32[0] = d0;
    event.data.data32[1] = d1;
    event.data.data32[2] = d2;
    event.data.data32[3] = d3;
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

namespace {

// Qt reads a window's _NET_WM_STATE again (a round trip) whenever it changes, to follow the window
// manager's minimizing and maximizing. Before a window is first mapped only this program and Qt
// write it, with states that change nothing Qt follows, so those reads are spared for windows this
// program prepared until they are mapped: two round trips a memo at start-up.
class UnmappedStatesFilter final : public QAbstractNativeEventFilter {
public:
    explicit UnmappedStatesFilter(xcb_atom_t netWmState) : netWmState_(netWmState) {}

    void Add(xcb_window_t window) { windows_.insert(window); }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (windows_.empty() || type != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        switch (event->response_type & 0x7F) {
            case XCB_PROPERTY_NOTIFY: {
                const auto* e = reinterpret_cast<const xcb_property_notify_event_t*>(event);
                return e->atom == netWmState_ && e->state == XCB_PROPERTY_NEW_VALUE &&
                       windows_.count(e->window);
            }
            case XCB_MAP_NOTIFY:
                windows_.erase(reinterpret_cast<const xcb_map_notify_event_t*>(event)->window);
                break;
            case XCB_DESTROY_NOTIFY:
                windows_.erase(reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window);
                break;
            default:
                break;
        }
        return false;
    }

private:
    xcb_atom_t netWmState_;
    std::unordered_set<xcb_window_t> windows_;
};

void AddStates(QWindow* window, bool everyDesktop) {
    const auto w = Native(window);
    if (!w) return;
    xcb_connection_t* c = w->connection;
    const Atoms& a = *w->atoms;
    std::vector<xcb_atom_t> wanted{a.skipTaskbar, a.skipPager};
    if (everyDesktop) {
        wanted.push_back(a.sticky);
        wanted.push_back(a.skipSwitcher);
    }

    // The states others put there (Qt's own: above, modal) stay. A native window shown for the first
    // time has none yet and is not mapped (Qt writes its states as it maps the window, after this):
    // it is spared the round trip, which a start with thousands of memos pays once for each.
    constexpr const char* kStatesOn = "kamibaStatesOn";
    const bool fresh = window->property(kStatesOn).toUInt() != w->window;
    std::vector<std::uint32_t> states;
    bool mapped = false;
    if (!fresh) {
        const auto statesAsked = AskProperty(*w, w->window, a.netWmState, XCB_ATOM_ATOM);
        const auto mappedAsked = AskMapped(*w);
        states = Values32(*w, statesAsked, XCB_ATOM_ATOM);
        mapped = Mapped(*w, mappedAsked);
    }
    window->setProperty(kStatesOn, QVariant::fromValue(static_cast<uint>(w->window)));
    if (fresh) {
        static UnmappedStatesFilter* const filter = [&a] {
            auto* f = new UnmappedStatesFilter(a.netWmState);
            qGuiApp->installNativeEventFilter(f);
            return f;
        }();
        filter->Add(w->window);
    }
    for (xcb_atom_t atom : wanted) {
        if (!Contains(states, atom)) states.push_back(atom);
    }
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w->window, a.netWmState, XCB_ATOM_ATOM, 32,
                        static_cast<std::uint32_t>(states.size()), states.data());
    if (everyDesktop) {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w->window, a.netWmDesktop, XCB_ATOM_CARDINAL, 32, 1,
                            &kAllDesktops);
    }
    // A window the window manager already holds changes state only when it asks.
    if (mapped) {
        SendToWindowManager(*w, a.netWmState, kStateAdd, a.skipTaskbar, a.skipPager, kSourceApplication);
        if (everyDesktop) {
            SendToWindowManager(*w, a.netWmState, kStateAdd, a.sticky, a.skipSwitcher, kSourceApplication);
            SendToWindowManager(*w, a.netWmDesktop, kAllDesktops, kSourceApplication);
        }
    }
    xcb_flush(c);
}

}  // namespace

namespace {

class HeldPaints final : public QAbstractNativeEventFilter {
public:
    bool holding = false;
    xcb_connection_t* connection = nullptr;
    std::unordered_set<xcb_window_t> windows;  // shown while holding, until unmapped or destroyed
    xcb_connection_t* presses = nullptr;       // hears raw button presses on the display
    // A press heard there that has not reached this program's own events yet, and when it was heard.
    bool pressPending = false;
    std::chrono::steady_clock::time_point pressHeard;

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (!holding || type != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        switch (event->response_type & 0x7F) {
            case XCB_BUTTON_PRESS:
                pressPending = false;
                break;
            case XCB_GE_GENERIC:
                // Qt takes the mouse through XInput 2: its button press is event type 4.
                if (reinterpret_cast<const xcb_ge_generic_event_t*>(event)->event_type == 4)
                    pressPending = false;
                break;
            case XCB_EXPOSE:
                return windows.count(reinterpret_cast<const xcb_expose_event_t*>(event)->window) != 0;
            case XCB_UNMAP_NOTIFY:
                windows.erase(reinterpret_cast<const xcb_unmap_notify_event_t*>(event)->window);
                break;
            case XCB_DESTROY_NOTIFY:
                windows.erase(reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window);
                break;
            default:
                break;
        }
        return false;
    }
};

HeldPaints& Held() {
    static HeldPaints* const held = [] {
        auto* h = new HeldPaints;
        qGuiApp->installNativeEventFilter(h);
        return h;
    }();
    return *held;
}

bool OnX11() {
    return qGuiApp && qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
}

// A connection of its own to Qt's display that hears every raw button press (XInput 2 on the root),
// or none when the server or the build has no XInput 2.
xcb_connection_t* ListenForPresses() {
#ifdef KAMIBA_HAVE_XCB_XINPUT
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return nullptr;
    }
    auto version = Take(xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 2), nullptr));
    if (!version || version->major_version < 2) {
        xcb_disconnect(c);
        return nullptr;
    }
    struct {
        xcb_input_event_mask_t head;
        std::uint32_t bits;
    } mask{{XCB_INPUT_DEVICE_ALL, 1}, XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS};
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_input_xi_select_events(c, root, 1, &mask.head);
    xcb_flush(c);
    return c;
#else
    return nullptr;
#endif
}

}  // namespace

void WaitForX11Server() {
    if (!qGuiApp) return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection()) return;
    xcb_connection_t* c = x11->connection();
    Take(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

void HoldPaints() {
    if (!OnX11()) return;
    HeldPaints& held = Held();
    held.holding = true;
    if (!held.presses) held.presses = ListenForPresses();
}

bool PaintsHeld() {
    return OnX11() && Held().holding;
}

void HoldPaintsOf(QWindow* window) {
    const auto w = Native(window);
    if (!w || !PaintsHeld()) return;
    Held().connection = w->connection;
    Held().windows.insert(w->window);
}

bool PressedWhilePaintsHeld() {
    if (!PaintsHeld() || !Held().presses) return false;
    HeldPaints& held = Held();
    const auto now = std::chrono::steady_clock::now();
    while (xcb_generic_event_t* e = xcb_poll_for_event(held.presses)) {
        if ((e->response_type & 0x7F) == XCB_GE_GENERIC) {
            held.pressPending = true;
            held.pressHeard = now;
        }
        std::free(e);
    }
    // Until the press reaches this program's own events (the start-up's next batch may come first),
    // or for a tenth of a second when it was meant for another program's window.
    if (held.pressPending && now - held.pressHeard > std::chrono::milliseconds(100))
        held.pressPending = false;
    return held.pressPending;
}

void ReleaseHeldPaints() {
    if (!PaintsHeld()) return;
    HeldPaints& held = Held();
    held.holding = false;
    if (held.presses) xcb_disconnect(held.presses);
    held.presses = nullptr;
    // An Expose sent with no event mask goes to the client that made the window, this program,
    // which paints it as after any other. Its area reaches past the window; Qt clips it.
    for (xcb_window_t w : held.windows) {
        char event[32] = {};
        xcb_expose_event_t expose{};
        expose.response_type = XCB_EXPOSE;
        expose.window = w;
        expose.width = 0x7FFF;
        expose.height = 0x7FFF;
        std::memcpy(event, &expose, sizeof expose);
        xcb_send_event(held.connection, 0, w, XCB_EVENT_MASK_NO_EVENT, event);
    }
    held.windows.clear();
    if (held.connection) xcb_flush(held.connection);
}

void KeepOnEveryDesktopOutOfTaskList(QWindow* window) {
    AddStates(window, true);
}

void KeepOutOfTaskList(QWindow* window) {
    AddStates(window, false);
}

namespace {

// Whether the window manager can tell a window not mapped its frame; if so, asks it to.
bool RequestFrame(const X11Window& w) {
    const Atoms& a = *w.atoms;
    const std::vector<std::uint32_t> supported =
        Values32(w, AskProperty(w, w.root, a.supported, XCB_ATOM_ATOM), XCB_ATOM_ATOM);
    if (!Contains(supported, a.requestFrameExtents)) return false;
    xcb_delete_property(w.connection, w.window, a.frameExtents);
    SendToWindowManager(w, a.requestFrameExtents, 0);
    xcb_flush(w.connection);
    return true;
}

}  // namespace

void AskWindowManagerFrame(QWindow* window) {
    const auto w = Native(window);
    if (!w || Mapped(*w, AskMapped(*w))) return;
    (void)RequestFrame(*w);
}

std::optional<QMargins> WindowManagerFrame(QWindow* window, bool alreadyAsked) {
    const auto w = Native(window);
    if (!w) return std::nullopt;
    const Atoms& a = *w->atoms;
    const auto read = [&]() -> std::optional<QMargins> {
        const std::vector<std::uint32_t> e =
            Values32(*w, AskProperty(*w, w->window, a.frameExtents, XCB_ATOM_CARDINAL), XCB_ATOM_CARDINAL);
        if (e.size() != 4) return std::nullopt;
        // Left, right, top, bottom in the screen's pixels, which are Qt's times the scale factor.
        const qreal scale = window->devicePixelRatio();
        const auto logical = [scale](std::uint32_t device) {
            return qRound(static_cast<qreal>(device) / scale);
        };
        return QMargins(logical(e[0]), logical(e[2]), logical(e[1]), logical(e[3]));
    };
    if (Mapped(*w, AskMapped(*w))) return read();

    // A window the window manager does not hold has no frame now; only a window manager that offers
    // it can tell the frame it would give it. What a withdrawn window still carries is stale.
    if (alreadyAsked) {
        if (auto answered = read()) return answered;
        // Asked of a window manager that cannot tell: nothing will come.
        const std::vector<std::uint32_t> supported =
            Values32(*w, AskProperty(*w, w->root, a.supported, XCB_ATOM_ATOM), XCB_ATOM_ATOM);
        if (!Contains(supported, a.requestFrameExtents)) return std::nullopt;
    } else if (!RequestFrame(*w)) {
        return std::nullopt;
    }
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + milliseconds(500);
    while (steady_clock::now() < deadline) {
        if (auto answered = read()) return answered;
        std::this_thread::sleep_for(milliseconds(2));
    }
    return std::nullopt;
}

#else

void KeepOnEveryDesktopOutOfTaskList(QWindow*) {}
void KeepOutOfTaskList(QWindow*) {}
std::optional<QMargins> WindowManagerFrame(QWindow*, bool) {
    return std::nullopt;
}
void AskWindowManagerFrame(QWindow*) {}
void HoldPaints() {}
bool PaintsHeld() {
    return false;
}
void HoldPaintsOf(QWindow*) {}
void ReleaseHeldPaints() {}
bool PressedWhilePaintsHeld() {
    return false;
}

#endif

}  // namespace kamiba
