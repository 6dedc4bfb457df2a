#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

// The program's command line: one table of options that the parser, the usage line and --help all
// read, and the client's messages in the user's language. Plain C++: the command line's client runs
// without Qt.
namespace kamiba {

enum class Command {
    Start,      // show the memos (the start-up switches go with it)
    Help,       // print --help and end
    Version,    // print the version and end
    Autostart,  // --autostart on|off: the windows module writes or removes the entry
    New,        // --new TEXT: a memo for the running program (or a start with it)
    List,       // --list
    Export,     // --export
    Raise,      // --raise
};

// One option. An option with an argument takes the next argument whatever it looks like.
struct OptionRow {
    std::string_view name;      // "--new"
    std::string_view alias;     // "-h", or empty
    std::string_view argument;  // the argument's name in the help ("TEXT"), or empty when none
    Command command;            // what it asks for; Command::Start for options passed on to Qt
    bool remote;                // talks to the running program
    std::string_view help;      // the help lines (English), "\n" between lines
};

// Every option the program takes, in the order --help lists them.
std::span<const OptionRow> Options();

// The arguments read: what to do, the text of --new, the arguments a start takes, or the fault.
struct CommandLine {
    Command command = Command::Start;
    std::string text;                         // --new: the memo's text, checked and in the memo form
    std::vector<std::string> startArguments;  // a start's arguments: switches and Qt's options
    std::string error;                        // a usage or input fault, for standard error (exit status 2)
};

// Reads the arguments (argv[0] left out) as the system gave their bytes. The argument after --new
// is its text whatever it looks like ("--new --help" makes a memo "--help"); "-" reads the text from
// standard input (one final line break dropped). Any other argument that begins with "-" and is no
// option in the table is a fault; an argument that does not is part of a start's command line, whose
// switches ("/drop") are found anywhere in it.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// Whether the user's messages are in Japanese: LC_ALL, else LC_MESSAGES, else LANG names a Japanese
// locale ("ja", "ja_JP.UTF-8").
bool JapaneseMessages();

// The client's messages, by what happened. Each has an English and a Japanese form.
enum class Message {
    UnknownOption,  // arg: the option
    NeedsArgument,  // arg: the option
    OneRequestOnly,
    NoOtherArguments,  // arg: the option
    AutostartFirst,
    InputUnreadable,
    TextNotUtf8,
    TextHasNul,
    TextTooLong,
    NoProgramRuns,
    NoBus,
    NotAnswering,  // another program holds the settings file but does not answer
    Refused,       // arg: the program's reason
    StartFailed,
    StartSilent,  // the started program runs but has not said that the memo is saved
    NotSaved,     // arg: the slot
};
std::string MessageText(Message message, std::string_view arg = {}, bool japanese = JapaneseMessages());

// The line standard error gets with a wrong option: "Usage: kamiba [switch ...] ..." in the user's
// language, and where to read more.
std::string UsageLine(bool japanese = JapaneseMessages());

// The text of --help: every option of the table and every switch.
std::string HelpText();
std::string VersionText();

}  // namespace kamiba
