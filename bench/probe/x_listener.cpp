// The one X event listener of a benchmark run: started before the program it measures, it starts
// that program itself, stamps every window mapped, unmapped or moved on the X server as the event
// arrives (a thread of its own reads them, so that no request of its own delays a stamp), sends
// input through XTest, and answers commands read from standard input one line each, one line back:
//
//   spawn COMMAND [ARGUMENT...]  start the program (a space in a word written %20); the mark is
//                                set just before the fork; "pid N"
//   mark                         set the mark to now; "ok"
//   now                          "ms T": milliseconds from the mark until now
//   map N [FILTER...]            wait for the N-th distinct window matching FILTER mapped since the
//   unmap N [FILTER...]          mark (unmapped, moved) and answer "ms T cpu C at S": milliseconds
//   moved N [FILTER...]          from the mark, the program's CPU milliseconds at that moment (all
//                                its threads; -1 when the kernel gives no counter), and the stamp in
//                                nanoseconds of the monotonic clock; "timeout" after timeout=MS
//   click X Y BUTTON [COUNT]     move the pointer there and click COUNT times 80 ms apart; the mark
//                                is set as the last press is sent; "ok"
//   drag X1 Y1 X2 Y2             press button 1 at X1 Y1, move in 4 steps to X2 Y2 and release; the
//                                mark is set as the first motion after the press is sent; "ok"
//   key KEYSYM                   press and release the key of that keysym (65307 for Escape); "ok"
//   sleep MS                     wait (events are still stamped); "ok"
//   stop                         end the program (SIGTERM) and answer "cpu C rss KB" for its whole
//                                run: user and system time in milliseconds, peak memory in KiB
//
// FILTER: size=WxH (the window's own size as last configured), class=NAME (either word of WM_CLASS),
// title=TEXT (the window's name, _NET_WM_NAME or WM_NAME; spaces written as %20), override (only
// override-redirect windows, such as pop-up menus), plain (only windows that are not), from=spawn
// (count and time from the program's start, not from the last mark).
//
// Under a window manager client windows are reparented into frames: every new top-level window gets
// its own structure events selected when it is created, long before a manager can map it.
#include <linux/perf_event.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

std::int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

enum class Kind { Map, Unmap, Moved };

struct Event {
    Kind kind;
    xcb_window_t window;
    std::int64_t stamp;
    std::int64_t cpuNs;  // the program's task clock at the stamp, -1 when unknown
    int width, height;
    bool overrideRedirect;
    std::int64_t created;  // when the window was created: ids of ended windows come back
};

struct WindowState {
    int x = 0, y = 0, width = 0, height = 0;
    bool overrideRedirect = false;
    bool mapped = false;
    std::int64_t created = 0;
};

// What the event thread has seen, shared with the command loop.
struct Log {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Event> events;
    std::map<xcb_window_t, WindowState> windows;
    bool ended = false;
};

int g_cpuCounter = -1;  // the task clock of the program and its threads

std::int64_t ReadCpuNs() {
    if (g_cpuCounter < 0) return -1;
    std::uint64_t value = 0;
    if (::read(g_cpuCounter, &value, sizeof value) != sizeof value) return -1;
    return static_cast<std::int64_t>(value);
}

void ReadEvents(xcb_connection_t* c, xcb_window_t root, Log& log) {
    const std::uint32_t structure = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    while (xcb_generic_event_t* e = xcb_wait_for_event(c)) {
        const std::int64_t stamp = NowNs();
        const int type = e->response_type & 0x7F;
        std::optional<Event> out;
        {
            std::lock_guard lock(log.mutex);
            if (type == XCB_CREATE_NOTIFY) {
                const auto* m = reinterpret_cast<xcb_create_notify_event_t*>(e);
                if (m->parent == root) {
                    xcb_change_window_attributes(c, m->window, XCB_CW_EVENT_MASK, &structure);
                    xcb_flush(c);
                }
                WindowState& w = log.windows[m->window];
                w = WindowState{m->x, m->y, m->width, m->height, m->override_redirect != 0, false, stamp};
            } else if (type == XCB_CONFIGURE_NOTIFY) {
                const auto* m = reinterpret_cast<xcb_configure_notify_event_t*>(e);
                WindowState& w = log.windows[m->window];
                // A window manager's synthetic notice gives the place on the root; a real one after
                // reparenting gives the place in the frame, which a move leaves alone.
                const bool moved = w.x != m->x || w.y != m->y;
                w.x = m->x;
                w.y = m->y;
                w.width = m->width;
                w.height = m->height;
                if (moved && w.mapped)
                    out = Event{Kind::Moved, m->window,          stamp,    -1, w.width,
                                w.height,    w.overrideRedirect, w.created};
            } else if (type == XCB_MAP_NOTIFY) {
                const auto* m = reinterpret_cast<xcb_map_notify_event_t*>(e);
                WindowState& w = log.windows[m->window];
                w.overrideRedirect = m->override_redirect != 0;
                // The same map reaches us from the root and from the window itself: the first counts.
                if (!w.mapped) {
                    w.mapped = true;
                    out = Event{Kind::Map, m->window,          stamp,    -1, w.width,
                                w.height,  w.overrideRedirect, w.created};
                }
            } else if (type == XCB_UNMAP_NOTIFY) {
                const auto* m = reinterpret_cast<xcb_unmap_notify_event_t*>(e);
                WindowState& w = log.windows[m->window];
                if (w.mapped) {
                    w.mapped = false;
                    out = Event{Kind::Unmap, m->window,          stamp,    -1, w.width,
                                w.height,    w.overrideRedirect, w.created};
                }
            } else if (type == XCB_DESTROY_NOTIFY) {
                const auto* m = reinterpret_cast<xcb_destroy_notify_event_t*>(e);
                log.windows.erase(m->window);
            }
        }
        std::free(e);
        if (out) {
            if (out->kind != Kind::Moved) out->cpuNs = ReadCpuNs();
            std::lock_guard lock(log.mutex);
            log.events.push_back(*out);
            log.changed.notify_all();
        }
    }
    std::lock_guard lock(log.mutex);
    log.ended = true;
    log.changed.notify_all();
}

struct Filter {
    int width = -1, height = -1;
    std::string windowClass, title;
    int overrideRedirect = -1;  // -1 either, 1 only override-redirect, 0 only not
    int timeoutMs = 120000;
    bool fromSpawn = false;
};

std::string Unescape(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size()) {
            out += static_cast<char>(std::strtol(s.substr(i + 1, 2).c_str(), nullptr, 16));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

std::optional<Filter> ParseFilter(const std::vector<std::string>& words, std::size_t from) {
    Filter f;
    for (std::size_t i = from; i < words.size(); ++i) {
        const std::string& w = words[i];
        if (w.rfind("size=", 0) == 0) {
            if (std::sscanf(w.c_str() + 5, "%dx%d", &f.width, &f.height) != 2) return std::nullopt;
        } else if (w.rfind("class=", 0) == 0) {
            f.windowClass = Unescape(w.substr(6));
        } else if (w.rfind("title=", 0) == 0) {
            f.title = Unescape(w.substr(6));
        } else if (w.rfind("timeout=", 0) == 0) {
            f.timeoutMs = std::atoi(w.c_str() + 8);
        } else if (w == "from=spawn") {
            f.fromSpawn = true;
        } else if (w == "override") {
            f.overrideRedirect = 1;
        } else if (w == "plain") {
            f.overrideRedirect = 0;
        } else {
            return std::nullopt;
        }
    }
    return f;
}

// The names of windows, asked on the second connection (replies never hold up the stamps).
class Names {
public:
    explicit Names(xcb_connection_t* c) : c_(c) {
        utf8_ = Atom("UTF8_STRING");
        netName_ = Atom("_NET_WM_NAME");
    }

    std::string Class(xcb_window_t w, std::int64_t created) {
        auto found = classes_.find({w, created});
        if (found != classes_.end()) return found->second;
        std::string value = Property(w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING);
        classes_[{w, created}] = value;
        return value;
    }
    // Asked anew each time: a title may change while the window is shown.
    std::string Title(xcb_window_t w) {
        std::string value = Property(w, netName_, utf8_);
        if (value.empty()) value = Property(w, XCB_ATOM_WM_NAME, XCB_ATOM_ANY);
        return value;
    }

private:
    xcb_atom_t Atom(const char* name) {
        xcb_intern_atom_reply_t* r =
            xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, std::strlen(name), name), nullptr);
        const xcb_atom_t atom = r ? r->atom : XCB_ATOM_NONE;
        std::free(r);
        return atom;
    }
    std::string Property(xcb_window_t w, xcb_atom_t property, xcb_atom_t type) {
        xcb_get_property_reply_t* r =
            xcb_get_property_reply(c_, xcb_get_property(c_, 0, w, property, type, 0, 1024), nullptr);
        std::string value;
        if (r) {
            value.assign(static_cast<const char*>(xcb_get_property_value(r)),
                         static_cast<std::size_t>(xcb_get_property_value_length(r)));
            std::free(r);
        }
        return value;
    }

    xcb_connection_t* c_;
    xcb_atom_t utf8_ = XCB_ATOM_NONE, netName_ = XCB_ATOM_NONE;
    std::map<std::pair<xcb_window_t, std::int64_t>, std::string> classes_;
};

bool ClassMatches(const std::string& wmClass, const std::string& wanted) {
    // WM_CLASS holds the instance and the class, each ended by a NUL.
    std::size_t start = 0;
    while (start < wmClass.size()) {
        std::size_t end = wmClass.find('\0', start);
        if (end == std::string::npos) end = wmClass.size();
        if (wmClass.compare(start, end - start, wanted) == 0) return true;
        start = end + 1;
    }
    return false;
}

pid_t Spawn(const std::vector<std::string>& words, std::int64_t& mark) {
    int go[2];
    if (::pipe(go) != 0) return -1;
    mark = NowNs();
    const pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) {
        ::close(go[1]);
        char byte;
        if (::read(go[0], &byte, 1) != 1) _exit(127);
        ::close(go[0]);
        // The listener's replies stay its own.
        ::dup2(STDERR_FILENO, STDOUT_FILENO);
        std::vector<std::string> arguments;
        for (std::size_t i = 1; i < words.size(); ++i) arguments.push_back(Unescape(words[i]));
        std::vector<char*> argv;
        for (std::string& a : arguments) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        std::perror(argv[0]);
        _exit(127);
    }
    ::close(go[0]);
    if (g_cpuCounter >= 0) ::close(g_cpuCounter);
    perf_event_attr attr{};
    attr.size = sizeof attr;
    attr.type = PERF_TYPE_SOFTWARE;
    attr.config = PERF_COUNT_SW_TASK_CLOCK;
    attr.inherit = 1;
    attr.disabled = 1;
    attr.enable_on_exec = 1;
    g_cpuCounter = static_cast<int>(::syscall(SYS_perf_event_open, &attr, child, -1, -1, 0));
    if (g_cpuCounter < 0) {
        attr.exclude_kernel = 1;
        g_cpuCounter = static_cast<int>(::syscall(SYS_perf_event_open, &attr, child, -1, -1, 0));
    }
    const char byte = 1;
    if (::write(go[1], &byte, 1) != 1) return -1;
    ::close(go[1]);
    return child;
}

class Input {
public:
    Input(xcb_connection_t* c, xcb_window_t root) : c_(c), root_(root) {}

    void Motion(int x, int y) {
        xcb_test_fake_input(c_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root_, static_cast<std::int16_t>(x),
                            static_cast<std::int16_t>(y), 0);
    }
    void Button(int button, bool press) {
        xcb_test_fake_input(c_, press ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE,
                            static_cast<std::uint8_t>(button), XCB_CURRENT_TIME, root_, 0, 0, 0);
    }
    bool Key(std::uint32_t keysym) {
        const xcb_setup_t* setup = xcb_get_setup(c_);
        const int count = setup->max_keycode - setup->min_keycode + 1;
        xcb_get_keyboard_mapping_reply_t* r = xcb_get_keyboard_mapping_reply(
            c_, xcb_get_keyboard_mapping(c_, setup->min_keycode, static_cast<std::uint8_t>(count)), nullptr);
        if (!r) return false;
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(r);
        int code = -1;
        for (int k = 0; k < count * r->keysyms_per_keycode && code < 0; ++k) {
            if (syms[k] == keysym) code = setup->min_keycode + k / r->keysyms_per_keycode;
        }
        std::free(r);
        if (code < 0) return false;
        for (bool press : {true, false})
            xcb_test_fake_input(c_, press ? XCB_KEY_PRESS : XCB_KEY_RELEASE, static_cast<std::uint8_t>(code),
                                XCB_CURRENT_TIME, root_, 0, 0, 0);
        Sync();
        return true;
    }
    // Sends what is queued and waits until the server has taken it.
    void Sync() { std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)); }
    void Flush() { xcb_flush(c_); }

private:
    xcb_connection_t* c_;
    xcb_window_t root_;
};

void SleepMs(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace

int main() {
    std::signal(SIGPIPE, SIG_IGN);
    xcb_connection_t* events = xcb_connect(nullptr, nullptr);
    xcb_connection_t* requests = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(events) || xcb_connection_has_error(requests)) {
        std::fprintf(stderr, "x_listener: no X server\n");
        return 2;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(events)).data->root;
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(events, root, XCB_CW_EVENT_MASK, &mask);
    // Windows that are there already (a window manager's, a panel's) get their structure events too.
    if (xcb_query_tree_reply_t* tree = xcb_query_tree_reply(events, xcb_query_tree(events, root), nullptr)) {
        const std::uint32_t structure = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i)
            xcb_change_window_attributes(events, children[i], XCB_CW_EVENT_MASK, &structure);
        std::free(tree);
    }
    std::free(xcb_get_input_focus_reply(events, xcb_get_input_focus(events), nullptr));

    Log log;
    std::thread reader(ReadEvents, events, root, std::ref(log));
    reader.detach();
    Names names(requests);
    Input input(requests, root);

    pid_t program = 0;
    std::int64_t mark = NowNs(), spawned = mark;
    std::string line;
    std::cout << "ready" << std::endl;
    while (std::getline(std::cin, line)) {
        std::istringstream in(line);
        std::vector<std::string> words;
        for (std::string w; in >> w;) words.push_back(w);
        if (words.empty()) continue;
        const std::string& command = words[0];
        std::ostringstream reply;
        if (command == "spawn" && words.size() > 1) {
            program = Spawn(words, mark);
            spawned = mark;
            reply << "pid " << program;
        } else if (command == "now") {
            char text[64];
            std::snprintf(text, sizeof text, "ms %.3f", (NowNs() - mark) / 1e6);
            reply << text;
        } else if (command == "mark") {
            mark = NowNs();
            reply << "ok";
        } else if ((command == "map" || command == "unmap" || command == "moved") && words.size() > 1) {
            const int wanted = std::atoi(words[1].c_str());
            const std::optional<Filter> filter = ParseFilter(words, 2);
            if (!filter || wanted < 1) {
                reply << "error: bad filter";
            } else {
                const Kind kind = command == "map"     ? Kind::Map
                                  : command == "unmap" ? Kind::Unmap
                                                       : Kind::Moved;
                const auto deadline =
                    std::chrono::steady_clock::now() + std::chrono::milliseconds(filter->timeoutMs);
                std::set<std::pair<xcb_window_t, std::int64_t>> seen;
                std::size_t next = 0;
                std::optional<Event> found;
                const std::int64_t from = filter->fromSpawn ? spawned : mark;
                std::unique_lock lock(log.mutex);
                while (!found) {
                    while (next < log.events.size() && !found) {
                        const Event e = log.events[next++];
                        if (e.kind != kind || e.stamp < from || seen.count({e.window, e.created})) continue;
                        if (filter->width >= 0 && (e.width != filter->width || e.height != filter->height))
                            continue;
                        if (filter->overrideRedirect >= 0 &&
                            e.overrideRedirect != (filter->overrideRedirect == 1))
                            continue;
                        // The names are asked outside the lock: the reader goes on stamping.
                        lock.unlock();
                        const bool named =
                            (filter->windowClass.empty() ||
                             ClassMatches(names.Class(e.window, e.created), filter->windowClass)) &&
                            (filter->title.empty() || names.Title(e.window) == filter->title);
                        lock.lock();
                        if (!named) continue;
                        seen.insert({e.window, e.created});
                        if (static_cast<int>(seen.size()) >= wanted) found = e;
                    }
                    if (found || log.ended) break;
                    if (log.changed.wait_until(lock, deadline) == std::cv_status::timeout &&
                        next >= log.events.size())
                        break;
                }
                if (!found) {
                    reply << "timeout " << seen.size();
                } else {
                    char text[128];
                    std::snprintf(text, sizeof text, "ms %.3f cpu %.3f at %lld", (found->stamp - from) / 1e6,
                                  found->cpuNs < 0 ? -1.0 : found->cpuNs / 1e6,
                                  static_cast<long long>(found->stamp));
                    reply << text;
                }
            }
        } else if (command == "click" && words.size() >= 4) {
            const int x = std::atoi(words[1].c_str()), y = std::atoi(words[2].c_str());
            const int button = std::atoi(words[3].c_str());
            const int count = words.size() > 4 ? std::atoi(words[4].c_str()) : 1;
            input.Motion(x, y);
            input.Sync();
            for (int i = 0; i < count; ++i) {
                if (i > 0) SleepMs(80);
                input.Button(button, true);
                if (i == count - 1) mark = NowNs();
                input.Flush();
                input.Button(button, false);
                input.Sync();
            }
            reply << "ok";
        } else if (command == "drag" && words.size() >= 5) {
            const int x1 = std::atoi(words[1].c_str()), y1 = std::atoi(words[2].c_str());
            const int x2 = std::atoi(words[3].c_str()), y2 = std::atoi(words[4].c_str());
            input.Motion(x1, y1);
            input.Sync();
            input.Button(1, true);
            input.Sync();
            for (int step = 1; step <= 4; ++step) {
                input.Motion(x1 + (x2 - x1) * step / 4, y1 + (y2 - y1) * step / 4);
                if (step == 1) mark = NowNs();
                input.Sync();
                SleepMs(10);
            }
            input.Button(1, false);
            input.Sync();
            reply << "ok";
        } else if (command == "key" && words.size() >= 2) {
            reply << (input.Key(static_cast<std::uint32_t>(std::strtoul(words[1].c_str(), nullptr, 0)))
                          ? "ok"
                          : "error: no key");
        } else if (command == "sleep" && words.size() >= 2) {
            SleepMs(std::atoi(words[1].c_str()));
            reply << "ok";
        } else if (command == "stop") {
            if (program <= 0) {
                reply << "error: no program";
            } else {
                ::kill(program, SIGTERM);
                int status = 0;
                rusage usage{};
                while (::wait4(program, &status, 0, &usage) < 0 && errno == EINTR) {
                }
                program = 0;
                const double cpu = usage.ru_utime.tv_sec * 1e3 + usage.ru_utime.tv_usec / 1e3 +
                                   usage.ru_stime.tv_sec * 1e3 + usage.ru_stime.tv_usec / 1e3;
                char text[96];
                std::snprintf(text, sizeof text, "cpu %.3f rss %ld", cpu, usage.ru_maxrss);
                reply << text;
            }
        } else {
            reply << "error: unknown command " << command;
        }
        std::cout << reply.str() << std::endl;
    }
    if (program > 0) {
        ::kill(program, SIGTERM);
        ::waitpid(program, nullptr, 0);
    }
    // The reader thread still waits on its connection: end without tearing down under it.
    std::cout.flush();
    std::_Exit(0);
}
