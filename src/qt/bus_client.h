#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <string>
#include <vector>

// The command line's side of the bus: a start with --new, --list, --export or --raise talks to the
// running program instead of showing memos. It needs no window system and no widgets.
namespace kamiba {

struct RemoteRequest {
    enum class Kind { None, New, List, Export, Raise };
    Kind kind = Kind::None;
    std::string text;     // --new: the memo's text, checked and in the memo form
    bool others = false;  // other arguments came too: start-up switches for a start that --new makes
    std::string error;    // a usage or input fault, for standard error; exit status 2
};

// Reads the options above from the arguments as the system gave their bytes (argv[0] left out);
// "--new -" reads the text from standard input (one final line break dropped).
RemoteRequest ParseRemoteRequest(const std::vector<std::string>& arguments);

// The arguments without the remote options and the text of --new.
QStringList WithoutRemoteOptions(QStringList arguments);

// Runs the request against the program that keeps this settings file; prints one line (or the list,
// or the Markdown) on standard output, a fault on standard error, and gives the exit status. None
// when no such program runs and the request is --new: then the caller starts the program with it.
std::optional<int> RunRemoteRequest(const RemoteRequest& request, const std::string& settingsPath);

// A settings path in the form both sides compare: absolute, links resolved when the file exists.
QString ComparableSettingsPath(const std::string& path);

// The options' lines of --help.
std::string RemoteUsageText();

}  // namespace kamiba
