/*
 * Carries a command line's request to the running program over the session bus and prints the
 * answer, or starts the program when a new memo finds none. RunRemoteRequest returns an exit
 * status, or nullopt when a New request met no program and the caller may start one.
 * StartProgramWithMemo runs this same executable with the memo's text on standard input and waits
 * for one line on a pipe, the kind ReportStart writes: "slot" with a number, "unsaved" with a
 * reason, or "held". The last means another program has the settings, and the request goes back to
 * RunRemoteRequest.
 */
#include "qt/reach/bus_client.h"

#include <dbus/dbus.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "app/reach.h"
#include "qt/desktop/settings_path.h"

namespace kamiba {

namespace {

constexpr char kPath[] = "/org/kamiba/Memos";
constexpr char kInterface[] = "org.kamiba.Memos";
// A running program answers at once or says it is busy; a program that hangs is not waited on long.
constexpr int kCallTimeoutMs = 10000;
// A start with a memo reads every memo first: this is how long its client waits for the answer.
constexpr int kStartTimeoutMs = 60000;
constexpr int kRetryStepMs = 50;

long long NowMs() {
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    // The monotonic clock does not jump when the system time is set, so deadlines hold. 12 s and
    // 345678901 ns give 12345.
    return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

void SleepMs(int ms) {
    timespec t{ms / 1000, static_cast<long>(ms % 1000) * 1000000};
    // nanosleep writes the time left back into t, so a sleep broken by a signal goes on for the
    // rest only.
    while (::nanosleep(&t, &t) != 0 && errno == EINTR) {
    }
}

void PrintError(const std::string& text) {
    std::fprintf(stderr, "kamiba: %s\n", text.c_str());
}

// Owns the reference to message, so it is handed on by reference; a copy would release the message
// twice. The error strings are copies that outlive the DBusError they came from.
struct Reply {
    DBusMessage* message = nullptr;
    std::string errorName;
    std::string errorText;
    ~Reply() {
        if (message) dbus_message_unref(message);
    }
};

// One method call with its arguments appended by append; the reply or the error.
template <typename Append>
void Call(DBusConnection* bus, const std::string& name, const char* method, Append append, Reply& reply) {
    DBusMessage* call = dbus_message_new_method_call(name.c_str(), kPath, kInterface, method);
    if (!call) {
        reply.errorName = "org.freedesktop.DBus.Error.NoMemory";
        return;
    }
    // The bus must not launch a service for this call: a missing program has to come back as the
    // error NoneRuns looks for.
    dbus_message_set_auto_start(call, FALSE);
    append(call);
    DBusError error;
    dbus_error_init(&error);
    // Blocks for up to ten seconds. A timeout comes back as an error with a name of its own, so a
    // slow program is not mistaken for none.
    reply.message = dbus_connection_send_with_reply_and_block(bus, call, kCallTimeoutMs, &error);
    dbus_message_unref(call);
    if (dbus_error_is_set(&error)) {
        reply.errorName = error.name ? error.name : "";
        reply.errorText = error.message ? error.message : "";
        dbus_error_free(&error);
    }
}

bool NoneRuns(const Reply& reply) {
    return reply.errorName == "org.freedesktop.DBus.Error.ServiceUnknown" ||
           reply.errorName == "org.freedesktop.DBus.Error.NameHasNoOwner";
}

void Send(DBusConnection* bus, const std::string& name, const CommandLine& request, Reply& reply) {
    switch (request.command) {
        case Command::New:
            Call(
                bus, name, "NewMemo",
                [&](DBusMessage* m) {
                    // As bytes (ay): a leading U+FEFF stays part of the text.
                    const char* text = request.text.data();
                    // libdbus takes the address of the pointer to an array's bytes, then their
                    // number.
                    dbus_message_append_args(m, DBUS_TYPE_ARRAY, DBUS_TYPE_BYTE, &text,
                                             static_cast<int>(request.text.size()), DBUS_TYPE_INVALID);
                },
                reply);
            break;
        case Command::List:
            Call(
                bus, name, "ListMemos", [](DBusMessage*) {}, reply);
            break;
        case Command::Export:
            Call(
                bus, name, "ExportMemos", [](DBusMessage*) {}, reply);
            break;
        default:
            Call(
                bus, name, "RaiseAll", [](DBusMessage*) {}, reply);
            break;
    }
}

// The list of ListMemos, a(iiiiis); false when the reply has another shape.
bool ReadListing(DBusMessage* message, std::vector<MemoListing>& out) {
    DBusMessageIter top;
    if (!dbus_message_iter_init(message, &top) || dbus_message_iter_get_arg_type(&top) != DBUS_TYPE_ARRAY)
        return false;
    DBusMessageIter array;
    dbus_message_iter_recurse(&top, &array);
    while (dbus_message_iter_get_arg_type(&array) == DBUS_TYPE_STRUCT) {
        DBusMessageIter field;
        dbus_message_iter_recurse(&array, &field);
        dbus_int32_t numbers[5] = {};
        for (dbus_int32_t& n : numbers) {
            // The type is checked before each read, as get_basic writes as many bytes as the
            // argument's type has: a 64-bit value would overrun n.
            if (dbus_message_iter_get_arg_type(&field) != DBUS_TYPE_INT32) return false;
            dbus_message_iter_get_basic(&field, &n);
            dbus_message_iter_next(&field);
        }
        if (dbus_message_iter_get_arg_type(&field) != DBUS_TYPE_STRING) return false;
        const char* text = nullptr;
        dbus_message_iter_get_basic(&field, &text);
        out.push_back(MemoListing{
            numbers[0], TwipRect{numbers[1], numbers[2], numbers[3], numbers[4]}, text ? text : "", {}});
        dbus_message_iter_next(&array);
    }
    return true;
}

// Gives the exit status. The output is gathered first and written in one go, so a reply of the
// wrong shape prints nothing and gives 1.
int PrintReply(const CommandLine& request, DBusMessage* message) {
    std::string out;
    if (request.command == Command::New) {
        dbus_int32_t slot = -1;
        if (!dbus_message_get_args(message, nullptr, DBUS_TYPE_INT32, &slot, DBUS_TYPE_INVALID)) return 1;
        out = std::to_string(slot) + '\n';
    } else if (request.command == Command::Raise) {
        out = "raised\n";
    } else if (request.command == Command::Export) {
        const char* text = nullptr;
        if (!dbus_message_get_args(message, nullptr, DBUS_TYPE_STRING, &text, DBUS_TYPE_INVALID)) return 1;
        out = text;
    } else {
        std::vector<MemoListing> list;
        if (!ReadListing(message, list)) return 1;
        for (const MemoListing& m : list) out += ListingLine(m) + '\n';
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    // Output may still sit in the buffer; the flush brings out a full disk or a closed pipe, which
    // then counts as failure.
    return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

std::optional<int> RunRemoteRequest(const CommandLine& request, const std::string& settingsPath,
                                    bool waitForProgram) {
    const bool isNew = request.command == Command::New;
    DBusError error;
    dbus_error_init(&error);
    // A private connection, because it is closed at the end; libdbus does not allow closing a
    // shared one.
    DBusConnection* bus = dbus_bus_get_private(DBUS_BUS_SESSION, &error);
    dbus_error_free(&error);
    if (!bus) {
        // A new memo can do without the bus, since the caller may start the program itself. With
        // waitForProgram a program is known to exist and cannot be reached, so that is an error.
        if (isNew && !waitForProgram) return std::nullopt;
        PrintError(MessageText(waitForProgram ? Message::NotAnswering : Message::NoBus));
        return 1;
    }
    // By default libdbus ends the process when a bus connection is lost, which would leave no
    // message and no chosen status.
    dbus_connection_set_exit_on_disconnect(bus, FALSE);

    // The program that keeps this start's settings file, by the name only it holds.
    const std::string name = BusNameForSettings(ComparableSettingsPath(settingsPath));
    const long long deadline = NowMs() + kStartingProgramWaitMs;
    std::optional<int> status;
    for (;;) {
        // Made anew on each turn, so no error of an earlier try remains, and the message is
        // released before the connection is closed.
        Reply reply;
        Send(bus, name, request, reply);
        if (NoneRuns(reply)) {
            // A program that holds the lock is starting: it comes on the bus within moments.
            const bool starting = waitForProgram || InstanceLockHeld(settingsPath);
            // Tries again every 50 ms until the deadline. The lock is asked about each time, so if
            // a starting program gives up, a New request ends with status unset and the caller may
            // start one.
            if (starting && NowMs() < deadline) {
                SleepMs(kRetryStepMs);
                continue;
            }
            if (starting) {
                PrintError(MessageText(Message::NotAnswering));
                status = 1;
            } else if (!isNew) {
                PrintError(MessageText(Message::NoProgramRuns));
                status = 1;
            }
            break;
        }
        if (!reply.message) {
            // The NotSaved text is printed as it comes, other refusals are wrapped in a message,
            // and an error without text shows at least its name.
            if (reply.errorName == "org.kamiba.Memos.Error.NotSaved" || reply.errorText.empty()) {
                PrintError(reply.errorText.empty() ? reply.errorName : reply.errorText);
            } else {
                PrintError(MessageText(Message::Refused, reply.errorText));
            }
            status = 1;
            break;
        }
        status = PrintReply(request, reply.message);
        break;
    }
    dbus_connection_close(bus);
    dbus_connection_unref(bus);
    return status;
}

void ReportStart(int fd, const std::string& line) {
    // A negative fd means that nobody waits for the report. Otherwise the fd is closed here, so a
    // start reports at most once; the newline ends the wait in StartProgramWithMemo.
    if (fd < 0) return;
    const std::string bytes = line + '\n';
    (void)!::write(fd, bytes.data(), bytes.size());
    ::close(fd);
}

int StartProgramWithMemo(const CommandLine& request, const std::string& settingsPath, const char* argv0) {
    int report[2];
    int errors[2];
    // Close-on-exec keeps both ends of the pipes out of the new program, except for what the child
    // passes on below.
    if (::pipe2(report, O_CLOEXEC) != 0) {
        std::perror("kamiba: the program cannot be started");
        return 1;
    }
    if (::pipe2(errors, O_CLOEXEC) != 0) {
        std::perror("kamiba: the program cannot be started");
        return 1;
    }
    // The memo's text goes to the new program as its standard input, a file in memory.
    const int text = ::memfd_create("kamiba-memo", MFD_CLOEXEC);
    // The child shares the file's offset, so it must be back at 0 or the new program would read
    // from the end. A file in memory also takes a long text without a reader, where a pipe would
    // block once full.
    if (text < 0 ||
        ::write(text, request.text.data(), request.text.size()) !=
            static_cast<ssize_t>(request.text.size()) ||
        ::lseek(text, 0, SEEK_SET) != 0) {
        std::perror("kamiba: the memo cannot be handed on");
        return 1;
    }
    std::vector<std::string> arguments{argv0 ? argv0 : "kamiba"};
    arguments.insert(arguments.end(), request.startArguments.begin(), request.startArguments.end());
    std::vector<char*> argv;
    // argv points into the strings, so arguments must not change from here until execv.
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string reportFd = std::to_string(report[1]);

    const pid_t child = ::fork();
    if (child < 0) {
        std::perror("kamiba: the program cannot be started");
        return 1;
    }
    if (child == 0) {
        // A session of its own: no terminal, and no signal of the caller's terminal reaches it.
        ::setsid();
        const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
        // Copies made by dup2 do not carry close-on-exec, so the three standard streams survive
        // execv; the report pipe keeps its number and has the flag cleared. A failure ends in
        // _exit, which does not flush output buffers inherited from the parent a second time.
        if (::dup2(text, STDIN_FILENO) < 0 || null < 0 || ::dup2(null, STDOUT_FILENO) < 0 ||
            ::dup2(errors[1], STDERR_FILENO) < 0 || ::fcntl(report[1], F_SETFD, 0) != 0)
            ::_exit(127);
        ::setenv(kStartReportEnvironment, reportFd.c_str(), 1);
        ::execv("/proc/self/exe", argv.data());
        ::_exit(127);
    }
    ::close(text);
    ::close(report[1]);
    ::close(errors[1]);

    // What the program says on standard error before the memo is saved is this start's to say.
    std::string line;
    // A pipe reads as ended only when its last writing end is closed, which is why the parent has
    // just closed its own copies.
    bool reportOpen = true;
    bool errorsOpen = true;
    const long long deadline = NowMs() + kStartTimeoutMs;
    while ((reportOpen || errorsOpen) && line.find('\n') == std::string::npos) {
        pollfd fds[2] = {{report[0], POLLIN, 0}, {errors[0], POLLIN, 0}};
        const long long left = deadline - NowMs();
        if (left <= 0) break;
        const int n = ::poll(fds, 2, static_cast<int>(left));
        // The time left is worked out anew on the next turn, so signals do not lengthen the wait.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        char buffer[4096];
        if (reportOpen && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
            const ssize_t got = ::read(report[0], buffer, sizeof buffer);
            // The report may come in pieces. Once 64 bytes are gathered, nothing more is added, so
            // the line stays bounded even without a newline.
            if (got > 0 && line.size() < 64) line.append(buffer, static_cast<std::size_t>(got));
            if (got == 0 || (got < 0 && errno != EINTR)) reportOpen = false;
        }
        if (errorsOpen && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) {
            const ssize_t got = ::read(errors[0], buffer, sizeof buffer);
            if (got > 0) (void)!::write(STDERR_FILENO, buffer, static_cast<std::size_t>(got));
            if (got == 0 || (got < 0 && errno != EINTR)) errorsOpen = false;
        }
    }
    ::close(report[0]);
    ::close(errors[0]);
    // A program that ended before it answered is reaped; one that runs is the user's now.
    (void)::waitpid(child, nullptr, WNOHANG);

    // Without a newline find gives npos and the whole line is taken, so a report cut short by the
    // end of the pipe is still read.
    const std::string_view said = std::string_view(line).substr(0, line.find('\n'));
    // "slot 7" prints 7, the same output PrintReply gives for a memo made by a running program.
    if (said.substr(0, 5) == "slot ") {
        std::printf("%s\n", std::string(said.substr(5)).c_str());
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (said.substr(0, 8) == "unsaved ") {
        PrintError(MessageText(Message::NotSaved, said.substr(8)));
        return 1;
    }
    // With waitForProgram set, RunRemoteRequest returns a status on each of its paths, so the 1
    // only turns the optional into an int.
    if (said == "held") return RunRemoteRequest(request, settingsPath, true).value_or(1);
    // A program still holding the pipe runs, but has not answered in time.
    PrintError(MessageText(reportOpen ? Message::StartSilent : Message::StartFailed));
    return 1;
}

}  // namespace kamiba
