/*
 * Turns a command line into one blocking call on the session bus and prints the answer.
 * ParseRemoteRequest comes first and fills a RemoteRequest, whose error has to be looked at before
 * anything is sent. RunRemoteRequest then derives the bus name from the settings path, makes the
 * call, and maps the reply to output and an exit status. For --new with nobody to answer it gives
 * no status, and WithoutRemoteOptions supplies the arguments that are left for an ordinary start.
 */
#include "qt/bus_client.h"

#include <unistd.h>

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

#include "app/reach.h"
#include "qt/bus_types.h"

namespace kamiba {

namespace {

// A running program answers at once or says it is busy; a program that hangs is not waited on long.
constexpr int kCallTimeoutMs = 10000;

// Both the parser and WithoutRemoteOptions ask here, so an option added to only one of them cannot
// slip through as a start-up switch.
bool IsRemoteOption(std::string_view a) {
    return a == "--new" || a == "--list" || a == "--export" || a == "--raise";
}

// Standard input up to one byte more than the longest text a memo takes.
std::optional<std::string> ReadStandardInput(std::string& error) {
    // UTF-8 takes at most four bytes a character, so a limit of 10 characters would read up to 41
    // bytes. The cap also keeps an endless pipe from filling memory.
    const std::size_t limit = kMaxIncomingTextChars * 4 + 1;
    std::string bytes;
    char buffer[65536];
    while (bytes.size() < limit) {
        const std::size_t want = std::min(sizeof buffer, limit - bytes.size());
        const ssize_t n = ::read(STDIN_FILENO, buffer, want);
        if (n < 0) {
            error = "standard input could not be read";
            return std::nullopt;
        }
        // Only a read of zero bytes is the end; a pipe may hand over less than was asked for, and
        // the loop then goes on.
        if (n == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    // The pair is tested first, or a "\r" would stay behind. One break goes at most: "a\r\n" gives
    // "a", "a\n\n" gives "a\n".
    if (bytes.size() >= 2 && bytes.compare(bytes.size() - 2, 2, "\r\n") == 0) {
        bytes.resize(bytes.size() - 2);
    } else if (!bytes.empty() && bytes.back() == '\n') {
        bytes.pop_back();
    }
    return bytes;
}

void PrintError(const QString& text) {
    std::fprintf(stderr, "kamiba: %s\n", text.toLocal8Bit().constData());
}

// Waits without an event loop. A failure, a timeout included, comes back as a message of type
// ErrorMessage, so callers must test the type before they read arguments.
QDBusMessage Call(QDBusConnection& bus, const QString& name, const char* method,
                  const QVariantList& args = {}) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        name, QString::fromLatin1(kBusPath), QString::fromLatin1(kBusInterface), QString::fromLatin1(method));
    // The bus must not launch a program for an unowned name: the error it gives instead is what
    // NoneRuns recognises.
    call.setAutoStartService(false);
    call.setArguments(args);
    return bus.call(call, QDBus::Block, kCallTimeoutMs);
}

// True only when nobody owns the name. A timeout or a refusal is a different error, so a busy
// program is not mistaken for an absent one and --new does not start a second.
bool NoneRuns(const QDBusMessage& reply) {
    const QString name = reply.errorName();
    return reply.type() == QDBusMessage::ErrorMessage &&
           (name == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
            name == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner"));
}

}  // namespace

// Stops at the first fault and leaves kind as it was set by then, so a kind other than None does
// not by itself mean a usable request.
RemoteRequest ParseRemoteRequest(const std::vector<std::string>& arguments) {
    RemoteRequest r;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        if (!IsRemoteOption(a)) {
            r.others = true;
            continue;
        }
        // The text of --new is skipped by the ++i below and never gets here: "--new --list" makes
        // a memo reading "--list", while "--list --new x" is refused.
        if (r.kind != RemoteRequest::Kind::None) {
            r.error = "only one of --new, --list, --export and --raise at a time";
            return r;
        }
        if (a == "--list") {
            r.kind = RemoteRequest::Kind::List;
        } else if (a == "--export") {
            r.kind = RemoteRequest::Kind::Export;
        } else if (a == "--raise") {
            r.kind = RemoteRequest::Kind::Raise;
        } else {
            r.kind = RemoteRequest::Kind::New;
            if (i + 1 >= arguments.size()) {
                r.error = "--new needs a text, or - to read it from standard input";
                return r;
            }
            // The argument's bytes as the system gave them, so that a stray byte is seen, not replaced.
            std::string bytes = arguments[++i];
            if (bytes == "-") {
                std::optional<std::string> in = ReadStandardInput(r.error);
                if (!in) return r;
                bytes = std::move(*in);
            }
            const CheckedText checked = CheckIncomingText(bytes);
            if (checked.refusal != TextRefusal::None) {
                r.error = RefusalMessage(checked.refusal);
                return r;
            }
            r.text = checked.text;
        }
    }
    // Waits until the loop is done, since other arguments may stand before or after the option.
    // --new may have them because it can end in an ordinary start.
    if (r.kind != RemoteRequest::Kind::None && r.kind != RemoteRequest::Kind::New && r.others) {
        r.error = "--list, --export and --raise take no other arguments";
    }
    return r;
}

QStringList WithoutRemoteOptions(QStringList arguments) {
    for (qsizetype i = 0; i < arguments.size();) {
        const QString& a = arguments[i];
        if (a == QLatin1String("--new")) {
            // Removes the text along with the option, or the option alone when it is last. i stays
            // put because the next argument moves into its place: "--new hi -x" leaves "-x" at
            // index 0.
            arguments.remove(i, std::min<qsizetype>(2, arguments.size() - i));
        } else if (IsRemoteOption(a.toStdString())) {
            arguments.remove(i);
        } else {
            ++i;
        }
    }
    return arguments;
}

// canonicalFilePath is empty for a file that does not exist yet, hence the fallback, which makes a
// relative path absolute from the current directory but leaves links as they are.
QString ComparableSettingsPath(const std::string& path) {
    const QFileInfo info(QFile::decodeName(QByteArray::fromStdString(path)));
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

// Without a bus or an owner of the name, --new gives nullopt and prints nothing, while the other
// requests print a fault and give 1.
std::optional<int> RunRemoteRequest(const RemoteRequest& request, const std::string& settingsPath) {
    const bool isNew = request.kind == RemoteRequest::Kind::New;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        if (isNew) return std::nullopt;
        PrintError(QStringLiteral("no kamiba runs (no session bus)"));
        return 1;
    }

    // The program that keeps this start's settings file, by the name only it holds.
    const QString name = BusNameForSettings(ComparableSettingsPath(settingsPath));
    QDBusMessage reply;
    switch (request.kind) {
        case RemoteRequest::Kind::New:
            reply = Call(bus, name, "NewMemo", {QString::fromStdString(request.text)});
            break;
        case RemoteRequest::Kind::List:
        case RemoteRequest::Kind::Export:
            RegisterBusTypes();
            reply = Call(bus, name, "ListMemos");
            break;
        case RemoteRequest::Kind::Raise:
            reply = Call(bus, name, "RaiseAll");
            break;
        case RemoteRequest::Kind::None:
            return 2;
    }
    // Has to come before the general error test, which would also match and turn a --new that
    // should start the program into status 1.
    if (NoneRuns(reply)) {
        if (isNew) return std::nullopt;
        PrintError(QStringLiteral("no kamiba runs"));
        return 1;
    }
    if (reply.type() != QDBusMessage::ReplyMessage) {
        PrintError(reply.errorMessage());
        return 1;
    }

    switch (request.kind) {
        case RemoteRequest::Kind::New:
            std::printf("%d\n", reply.arguments().value(0).toInt());
            break;
        case RemoteRequest::Kind::Raise:
            std::printf("raised\n");
            break;
        default: {
            BusMemoList memos;
            // A list of structures arrives still packed in a QDBusArgument, so it is unpacked here
            // in the order the bus type defines.
            qvariant_cast<QDBusArgument>(reply.arguments().value(0)) >> memos;
            std::vector<MemoListing> list;
            list.reserve(static_cast<std::size_t>(memos.size()));
            for (const BusMemo& m : memos) {
                list.push_back(
                    MemoListing{m.slot, TwipRect{m.left, m.top, m.width, m.height}, m.text.toStdString()});
            }
            std::string out;
            if (request.kind == RemoteRequest::Kind::List) {
                for (const MemoListing& m : list) out += ListingLine(m) + '\n';
            } else {
                out = ExportMarkdown(list);
            }
            // Written by length, so neither a percent sign nor a zero byte in a memo's text can
            // change or cut the output.
            std::fwrite(out.data(), 1, out.size(), stdout);
        }
    }
    // Output may still sit in the buffer; flushing here lets a full disk or closed pipe show in
    // the exit status.
    return std::fflush(stdout) == 0 ? 0 : 1;
}

// Returned rather than printed, with a leading blank line to set it off from what precedes it. The
// statuses named here have to match what RunRemoteRequest returns.
std::string RemoteUsageText() {
    std::string text;
    text += "\nTalking to the running program (through the session bus, org.kamiba.Memos):\n";
    text += "  --new TEXT   add a memo with TEXT (- reads it from standard input), as 貼り付け does;\n";
    text += "               prints its slot; starts the program with it when none runs\n";
    text += "  --list       one memo a line: slot, left, top, width, height (twips), text, tab-separated;\n";
    text += "               line breaks in the text as \\n, tabs as \\t, backslashes as \\\\\n";
    text += "  --export     every memo's text as Markdown, one section a memo\n";
    text += "  --raise      bring every memo to the front\n";
    text +=
        "Exit status: 0 done, 1 no program runs or it refused (a dialog is open), 2 a wrong option or "
        "text.\n";
    return text;
}

}  // namespace kamiba
