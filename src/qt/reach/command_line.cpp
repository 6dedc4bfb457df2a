/*
 * Turns the program's arguments into a CommandLine and builds the texts shown to the user.
 * ParseCommandLine looks options up in kOptions, gathers switches and Qt's options in
 * startArguments, and sets the command, the memo text or an error worded by MessageText. UsageLine
 * and HelpText are built from the same table, so parser and help stay in step. Parsing can consume
 * standard input (--new -), so it cannot simply be repeated.
 */
#include "qt/reach/command_line.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "app/reach.h"
#include "common/title.h"

namespace kamiba {

namespace {

// Row order is the order in the usage line and the help. A non-empty argument column makes the
// parser demand a value after the option, except for --autostart, which is handled earlier.
// Command::Start marks options passed on to Qt. A line break in the help text starts a new line in
// the help column.
constexpr OptionRow kOptions[] = {
    {"--new", "", "TEXT", Command::New, true,
     "add a memo with TEXT (- reads it from standard input), as 貼り付け does, and\n"
     "print its slot; TEXT is taken as it is, also when it begins with -. When no\n"
     "program runs, one is started in the background with the memo (and the\n"
     "switches given); this ends once the memo is saved"},
    {"--list", "", "", Command::List, true,
     "one memo a line: slot, left, top, width, height (twips), the text as the memo\n"
     "shows it, tab-separated; line breaks as \\n, tabs as \\t, backslashes as \\\\"},
    {"--export", "", "", Command::Export, true,
     "every memo as Markdown, one section a memo: the shown text, and for a macro\n"
     "memo its macro source after a line マクロ:"},
    {"--raise", "", "", Command::Raise, true, "bring every memo to the front"},
    {"--autostart", "", "on|off", Command::Autostart, false,
     "on [switch ...]: start at every login, with these switches; off: no longer\n"
     "(comes first)"},
    {"--help", "-h", "", Command::Help, false, "print this text"},
    {"--version", "", "", Command::Version, false, "print the version"},
    {"-platform", "", "NAME", Command::Start, false, "Qt's display platform (xcb, wayland)"},
    {"-display", "", "DISPLAY", Command::Start, false, "the X display to show the memos on"},
};

// Only whole names match, with no abbreviations and no --name=value form. The result points into
// the static table and stays valid.
const OptionRow* FindOption(std::string_view a) {
    for (const OptionRow& row : kOptions) {
        // An empty alias means that the option has none, so it must not take part in the
        // comparison.
        if (a == row.name || (!row.alias.empty() && a == row.alias)) return &row;
    }
    return nullptr;
}

// Standard input up to one byte more than the longest text a memo takes.
std::optional<std::string> ReadStandardInput() {
    // A UTF-8 character takes at most 4 bytes: with a limit of 10 characters this would stop at 41
    // bytes, however much is piped in.
    const std::size_t limit = kMaxIncomingTextChars * 4 + 1;
    std::string bytes;
    char buffer[65536];
    while (bytes.size() < limit) {
        // The last read asks only for what is left, so bytes never grows past the limit.
        const std::size_t want = std::min(sizeof buffer, limit - bytes.size());
        const ssize_t n = ::read(STDIN_FILENO, buffer, want);
        // A read error discards what came before it, so no partial text becomes a memo.
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    // Drops one line end, the one that echo and most editors add: "a\n\n" becomes "a\n". The pair
    // is tested first, or a "\r" would be left behind.
    if (bytes.size() >= 2 && bytes.compare(bytes.size() - 2, 2, "\r\n") == 0) {
        bytes.resize(bytes.size() - 2);
    } else if (!bytes.empty() && bytes.back() == '\n') {
        bytes.pop_back();
    }
    return bytes;
}

// Call it only with a real refusal: None would fall into the default and come out as "too long".
Message RefusalOf(TextRefusal refusal) {
    switch (refusal) {
        case TextRefusal::InvalidUtf8:
            return Message::TextNotUtf8;
        case TextRefusal::NulCharacter:
            return Message::TextHasNul;
        default:
            return Message::TextTooLong;
    }
}

// The first environment variable of the locale that is set, as the C library chooses it.
std::string_view MessagesLocale() {
    // The order is the precedence: LC_ALL=C with LANG=ja_JP.UTF-8 gives English messages.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        // A variable that is set but empty counts as not set and the next one is asked.
        if (value && *value) return value;
    }
    return {};
}

}  // namespace

std::span<const OptionRow> Options() {
    return kOptions;
}

// Expects the arguments without the program's name, since --autostart must stand at index 0.
// Reading stops at the first fault; the fields filled until then are incomplete, so look at error
// before anything else.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine r;
    bool requested = false;  // an option other than a start's was seen
    const OptionRow* single = nullptr;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        // A lone "-" is too short to be an option and goes to startArguments, like the switches
        // with a slash.
        const OptionRow* row = a.size() > 1 && a[0] == '-' ? FindOption(a) : nullptr;
        if (a.size() > 1 && a[0] == '-' && !row) {
            r.error = MessageText(Message::UnknownOption, a);
            return r;
        }
        if (!row) {
            r.startArguments.push_back(a);
            continue;
        }
        if (row->command == Command::Autostart) {
            // Its arguments are the switches of the starts it writes: the windows module reads them.
            if (i != 0) {
                r.error = MessageText(Message::AutostartFirst);
                return r;
            }
            // The arguments after it are left unread here and do not appear in startArguments.
            r.command = Command::Autostart;
            return r;
        }
        // Makes the ++i further down valid. The value itself is not looked at: --new --list makes
        // a memo with the text "--list".
        if (!row->argument.empty() && i + 1 >= arguments.size()) {
            r.error = MessageText(Message::NeedsArgument, row->name);
            return r;
        }
        if (row->command == Command::Start) {
            // Passed on to Qt with its argument.
            r.startArguments.push_back(a);
            // Stepping over the value keeps it from being read as an option of its own.
            r.startArguments.push_back(arguments[++i]);
            continue;
        }
        if (row->command == Command::Help || row->command == Command::Version) {
            // --help wins over --version wherever they stand; either ends the reading of requests.
            if (r.command != Command::Help) r.command = row->command;
            continue;
        }
        // Counts requests, not kinds: --raise given twice is refused too.
        if (requested) {
            r.error = MessageText(Message::OneRequestOnly);
            return r;
        }
        requested = true;
        single = row;
        // A request after --help or --version is still checked, but does not replace the command.
        if (r.command != Command::Help && r.command != Command::Version) r.command = row->command;
        if (row->command == Command::New) {
            // The argument's bytes as the system gave them, so that a stray byte is seen, not replaced.
            std::string bytes = arguments[++i];
            // Only the argument is tested, not what is read: a "-" that comes from standard input
            // becomes the memo's text.
            if (bytes == "-") {
                std::optional<std::string> in = ReadStandardInput();
                if (!in) {
                    r.error = MessageText(Message::InputUnreadable);
                    return r;
                }
                bytes = std::move(*in);
            }
            // Refuses a bad text before any program is contacted or started; BusService::NewMemo
            // applies the same check on its side.
            const CheckedText checked = CheckIncomingText(bytes);
            if (checked.refusal != TextRefusal::None) {
                r.error = MessageText(RefusalOf(checked.refusal));
                return r;
            }
            r.text = checked.text;
        }
    }
    // Tested after the loop because switches may stand on either side of the request: /drop --list
    // and --list /drop are both refused. With --new they are kept, for the program it may have to
    // start.
    if (single && single->command != Command::New && !r.startArguments.empty()) {
        r.error = MessageText(Message::NoOtherArguments, single->name);
    }
    return r;
}

bool JapaneseMessages() {
    const std::string_view locale = MessagesLocale();
    // Takes "ja", "ja_JP.UTF-8" and "ja.UTF-8", but not a longer language code such as "jam". The
    // size test comes first, so that locale[2] is read only when it exists.
    return locale.substr(0, 2) == "ja" && (locale.size() == 2 || locale[2] == '_' || locale[2] == '.');
}

// arg is the option's name, the service's own error text for Refused, or the slot for NotSaved;
// the other messages ignore it. A new Message needs a case here, or its text is empty.
std::string MessageText(Message message, std::string_view arg, bool ja) {
    const std::string a(arg);
    switch (message) {
        case Message::UnknownOption:
            return ja ? "不明なオプションです: " + a : "unknown option: " + a;
        case Message::NeedsArgument:
            // --new has its own wording because "-" is a second way to give its value.
            if (a == "--new")
                return ja ? "--new にはテキスト (標準入力から読むときは -) が要ります"
                          : "--new needs a text, or - to read it from standard input";
            return ja ? a + " には値が要ります" : a + " needs a value";
        case Message::OneRequestOnly:
            return ja ? "--new、--list、--export、--raise は一度に一つだけです"
                      : "only one of --new, --list, --export and --raise at a time";
        case Message::NoOtherArguments:
            return ja ? a + " はほかの引数を取りません" : a + " takes no other arguments";
        case Message::AutostartFirst:
            return ja ? "--autostart はスイッチより前、最初に書きます"
                      : "--autostart comes first, before the switches";
        case Message::InputUnreadable:
            return ja ? "標準入力を読めませんでした" : "standard input could not be read";
        case Message::TextNotUtf8:
            return ja ? "テキストが UTF-8 ではありません (not valid UTF-8)" : "the text is not valid UTF-8";
        case Message::TextHasNul:
            return ja ? "テキストに NUL 文字があります (NUL)" : "the text holds a NUL character";
        case Message::TextTooLong:
            // The number comes from the constant the check uses, so the message follows a changed
            // limit.
            return ja ? "テキストがメモに入る長さ (" + std::to_string(kMaxIncomingTextChars) +
                            " 文字) を超えています"
                      : "the text is longer than a memo holds (" + std::to_string(kMaxIncomingTextChars) +
                            " characters)";
        case Message::NoProgramRuns:
            return ja ? "かみばは動いていません (no kamiba runs)" : "no kamiba runs";
        case Message::NoBus:
            return ja ? "かみばは動いていません (セッションバスがありません)"
                      : "no kamiba runs (no session bus)";
        case Message::NotAnswering:
            return ja ? "この設定ファイルのかみばが起動中で、まだ応答しません。少し待ってからもう一度どうぞ"
                      : "the kamiba of this settings file is starting or does not answer; try again in a "
                        "moment";
        case Message::Refused:
            return ja ? "かみばが断りました: " + a : a;
        case Message::StartFailed:
            return ja ? "かみばが起動しなかったので、メモは作られていません"
                      : "the program did not start, so the memo was not added";
        case Message::StartSilent:
            return ja ? "かみばを起動しましたが、メモを保存したという返事がありません "
                        "(画面にメッセージが出ているかもしれません)"
                      : "the program was started but has not said that the memo is saved (a message may be "
                        "open on the screen)";
        case Message::NotSaved:
            return ja ? "メモ " + a + " を作りましたが、設定ファイルに書き込めませんでした"
                      : "memo " + a + " was made, but the settings file could not be written";
    }
    return {};
}

std::string UsageLine(bool ja) {
    std::string options;
    for (const OptionRow& row : kOptions) {
        // Options meant for Qt are left to the full help.
        if (row.command == Command::Start) continue;
        options += " | " + std::string(row.name);
        if (!row.argument.empty()) options += " " + std::string(row.argument);
    }
    // Every entry was added with " | " in front; this removes the first three characters, so the
    // line begins with "--new TEXT | --list".
    options.erase(0, 3);
    return (ja ? "使い方: kamiba [スイッチ ...] [" : "Usage: kamiba [switch ...] [") + options +
           (ja ? "]  (詳しくは kamiba --help)\n" : "]  (see kamiba --help)\n");
}

std::string HelpText() {
    std::string text;
    text += "使い方: kamiba [スイッチ ...] [オプション]\n";
    text += "Usage: kamiba [switch ...] [option]\n\n";
    text += std::string(kProgramTitle) + " - 画面にメモが貼れます。\n\n";
    // The switches are not in kOptions and the parser passes them on unchecked, so this list has
    // to be kept by hand.
    text += "Switches, each written with a leading slash, all in lower or all in upper case:\n";
    text += "  /drop   files dragged from the file manager onto a memo become its picture or text\n";
    text += "  /right  line all memos up at the right screen edge\n";
    text += "  /left   line all memos up at the left screen edge\n";
    text += "  /exit   end at once when there is no memo, instead of opening the editor\n\n";
    text += "Options (--new, --list, --export and --raise talk to the running program of the same\n";
    text += "settings file through the session bus, org.kamiba.Memos):\n";
    for (const OptionRow& row : kOptions) {
        std::string head = "  " + std::string(row.name);
        if (!row.alias.empty()) head = "  " + std::string(row.alias) + ", " + std::string(row.name);
        if (!row.argument.empty()) head += " " + std::string(row.argument);
        // The help in a column of its own; a long head stands on a line of its own above it.
        constexpr std::size_t kColumn = 20;
        std::string lead = head;
        // One blank must fit between head and help. "  --new TEXT" has 12 characters and shares
        // its line with the help; "  --autostart on|off" has 20, needs 21 and gets a line of its
        // own.
        if (lead.size() + 1 > kColumn) {
            text += lead + '\n';
            lead.clear();
        }
        std::string_view help = row.help;
        // Writes one help line a round. A short head is printed only together with the first one,
        // so a row without help text would lose its head.
        while (!help.empty()) {
            const std::size_t end = help.find('\n');
            // Pads the head in the first round; after that lead is empty and becomes 20 blanks,
            // which indents the following lines.
            lead.resize(kColumn, ' ');
            text += lead + std::string(help.substr(0, end)) + '\n';
            lead.clear();
            // The test for npos ends the loop: npos + 1 wraps to 0, and the last line would be
            // printed forever.
            help = end == std::string_view::npos ? std::string_view() : help.substr(end + 1);
        }
    }
    // The exit statuses are plain text here; change them together with the code that returns them.
    text += "\nExit status: 0 done; 1 no program runs, it does not answer, or it refused (a dialog is\n";
    text += "open); 2 a wrong option or text. Messages follow the locale (LC_ALL, LC_MESSAGES, LANG).\n";
    text += "Environment: KAMIBA_INI names the settings file to use.\n";
    text +=
        "Settings: $XDG_CONFIG_HOME/kamiba/KAMIBA.INI (installed), or KAMIBA.INI beside a portable copy.\n";
    text += "Autostart entry: $XDG_CONFIG_HOME/autostart/kamiba.desktop. See kamiba(1).\n";
    return text;
}

std::string VersionText() {
    return std::string("kamiba ") + KAMIBA_VERSION + " (" + std::string(kProgramTitle) + ")\n";
}

}  // namespace kamiba
