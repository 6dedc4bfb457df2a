// The command line read in-process: the options' table, the usage and help texts, the messages in
// the user's language, and how the client names and finds the program of a settings file.
#include "qt/reach/command_line.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "qt/desktop/instance_lock.h"
#include "qt/desktop/settings_path.h"

namespace kamiba {
namespace {

// Sets environment variables for one scope and puts the old values back.
class ScopedEnvironment {
public:
    // Saves the present value before changing it; a null value unsets the variable. The old text
    // is copied because setenv may invalidate the pointer getenv returned, and nullopt keeps "was
    // not set" apart from "was empty".
    void Set(const char* name, const char* value) {
        const char* old = std::getenv(name);
        saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    // Restores in reverse order, so a name set twice ends with its first saved value: from A,
    // setting B and then C saves A and B, and the restore writes B and then A.
    ~ScopedEnvironment() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second)
                ::setenv(it->first, it->second->c_str(), 1);
            else
                ::unsetenv(it->first);
        }
    }

private:
    // The names are kept as bare pointers, so they must outlive this object; string literals do.
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST(CommandLineTest, ReadsEveryOptionFromTheTable) {
    ScopedEnvironment env;
    // The expected faults below are English, so the locale is fixed whatever the user's own is.
    env.Set("LC_ALL", "C");
    struct Row {
        const char* name;
        std::vector<std::string> args;
        Command command;
        std::string text;
        std::vector<std::string> start;
        std::string error;  // a part of the fault, empty when none
    };
    // Position decides much here. The argument after --new is its text even if it looks like an
    // option or a switch, while switches before it stay in the start arguments. The text is put in
    // the memo's form during parsing: a line feed becomes CR LF and double quotes become single
    // ones. An option of Qt is passed on together with its value, so "xcb" is not read as an
    // argument of its own.
    const std::vector<Row> rows = {
        {"no arguments", {}, Command::Start, "", {}, ""},
        {"switches are a start's", {"/drop", "/RIGHT"}, Command::Start, "", {"/drop", "/RIGHT"}, ""},
        {"a switch inside a word", {"x/exit"}, Command::Start, "", {"x/exit"}, ""},
        {"help", {"--help"}, Command::Help, "", {}, ""},
        {"short help", {"-h"}, Command::Help, "", {}, ""},
        {"help wins over version", {"--version", "--help"}, Command::Help, "", {}, ""},
        {"version", {"--version"}, Command::Version, "", {}, ""},
        {"new", {"--new", "buy milk"}, Command::New, "buy milk", {}, ""},
        {"new with a start's switches", {"/drop", "--new", "x"}, Command::New, "x", {"/drop"}, ""},
        {"new takes --help as its text", {"--new", "--help"}, Command::New, "--help", {}, ""},
        {"new takes -h as its text", {"--new", "-h"}, Command::New, "-h", {}, ""},
        {"new takes --version as its text", {"--new", "--version"}, Command::New, "--version", {}, ""},
        {"new takes a switch as its text", {"--new", "/exit"}, Command::New, "/exit", {}, ""},
        {"new keeps a byte-order mark", {"--new", "\xEF\xBB\xBFx"}, Command::New, "\xEF\xBB\xBFx", {}, ""},
        {"new in the memo form", {"--new", "a\n\"b\""}, Command::New, "a\r\n'b'", {}, ""},
        {"list", {"--list"}, Command::List, "", {}, ""},
        {"export", {"--export"}, Command::Export, "", {}, ""},
        {"raise", {"--raise"}, Command::Raise, "", {}, ""},
        {"autostart first", {"--autostart", "on", "/drop"}, Command::Autostart, "", {}, ""},
        {"Qt's option with its value",
         {"-platform", "xcb", "/drop"},
         Command::Start,
         "",
         {"-platform", "xcb", "/drop"},
         ""},
        {"unknown long option", {"--bogus"}, Command::Start, "", {}, "unknown option: --bogus"},
        {"unknown short option", {"-x"}, Command::Start, "", {}, "unknown option: -x"},
        {"unknown option after a request",
         {"--list", "--bogus"},
         Command::List,
         "",
         {},
         "unknown option: --bogus"},
        {"unknown option with help", {"--help", "--bogus"}, Command::Help, "", {}, "unknown option: --bogus"},
        {"new without a text", {"--new"}, Command::Start, "", {}, "--new needs a text"},
        {"two requests", {"--list", "--raise"}, Command::List, "", {}, "only one of"},
        {"a list takes no switches",
         {"--list", "/drop"},
         Command::List,
         "",
         {"/drop"},
         "--list takes no other"},
        {"autostart not first", {"/drop", "--autostart", "on"}, Command::Start, "", {"/drop"}, "comes first"},
        {"Qt's option without its value", {"-display"}, Command::Start, "", {}, "-display needs a value"},
        {"bad UTF-8", {"--new", "bad\xff"}, Command::New, "", {}, "not valid UTF-8"},
        {"too long", {"--new", std::string(40000, 'x')}, Command::New, "", {}, "longer than a memo holds"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const CommandLine line = ParseCommandLine(r.args);
        // A row with a fault compares only the message; its command, text and start columns are
        // not checked.
        if (r.error.empty()) {
            EXPECT_EQ(line.error, "");
            EXPECT_EQ(line.command, r.command);
            EXPECT_EQ(line.text, r.text);
            EXPECT_EQ(line.startArguments, r.start);
        } else {
            EXPECT_NE(line.error.find(r.error), std::string::npos) << line.error;
        }
    }
}

TEST(CommandLineTest, UsageAndHelpListEveryOptionOfTheTable) {
    const std::string help = HelpText();
    const std::string usage = UsageLine(false);
    for (const OptionRow& row : Options()) {
        SCOPED_TRACE(std::string(row.name));
        // The line start and two spaces tie the match to the option's own row in the help, not a
        // mention in some description. With the alias -h and the name --help, the text sought is "
        // -h, --help" at the start of a line.
        const std::string head = "\n  " +
                                 (row.alias.empty() ? std::string() : std::string(row.alias) + ", ") +
                                 std::string(row.name);
        EXPECT_NE(help.find(head), std::string::npos) << help;
        // Rows whose command is Start make no request of their own, and the usage line need not
        // name them.
        if (row.command != Command::Start) {
            EXPECT_NE(usage.find(std::string(row.name)), std::string::npos) << usage;
        }
    }
    // The loop above follows the table and would not notice an option dropped from it; this fixed
    // list does.
    for (const char* option : {"--new TEXT", "--list", "--export", "--raise", "--autostart", "--version"}) {
        EXPECT_NE(help.find(option), std::string::npos) << option;
    }
    // The first line feed must be the last character, so the text is one line and ends with its
    // line end.
    EXPECT_EQ(usage.find('\n'), usage.size() - 1) << "one line";
    // rfind from position 0 can match only at the start, which makes it a prefix test.
    EXPECT_EQ(usage.rfind("Usage: kamiba ", 0), 0u);
    EXPECT_EQ(UsageLine(true).rfind("使い方: kamiba ", 0), 0u);
    EXPECT_EQ(VersionText().rfind("kamiba 1.10 ", 0), 0u);
}

TEST(CommandLineTest, MessagesFollowTheLocale) {
    struct Row {
        const char* name;
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        bool japanese;
    };
    // LC_ALL goes before LC_MESSAGES, and that before LANG; an empty value is passed over as if
    // unset. The language must be exactly "ja" up to its end or a separator, so "jam" does not
    // count.
    const Row rows[] = {
        {"Japanese LANG", nullptr, nullptr, "ja_JP.UTF-8", true},
        {"bare ja", nullptr, nullptr, "ja", true},
        {"LC_MESSAGES over LANG", nullptr, "ja_JP.UTF-8", "en_US.UTF-8", true},
        {"LC_ALL over the others", "C", "ja_JP.UTF-8", "ja_JP.UTF-8", false},
        {"English", nullptr, nullptr, "en_US.UTF-8", false},
        {"nothing set", nullptr, nullptr, nullptr, false},
        {"empty LC_ALL is unset", "", nullptr, "ja_JP.eucJP", true},
        {"a language that begins with ja", nullptr, nullptr, "jam", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ScopedEnvironment env;
        // All three are set in every row, null ones by unsetting them, so nothing of the caller's
        // locale leaks into the result.
        env.Set("LC_ALL", r.lcAll);
        env.Set("LC_MESSAGES", r.lcMessages);
        env.Set("LANG", r.lang);
        EXPECT_EQ(JapaneseMessages(), r.japanese);
        // The language is looked up anew at each call: the rows switch between Japanese and
        // English within one process.
        const std::string error = ParseCommandLine({"--bogus"}).error;
        EXPECT_EQ(error, r.japanese ? "不明なオプションです: --bogus" : "unknown option: --bogus");
        EXPECT_EQ(UsageLine().rfind(r.japanese ? "使い方" : "Usage", 0), 0u);
    }
    // Every message has both forms.
    for (int m = 0; m <= static_cast<int>(Message::NotSaved); ++m) {
        // The loop relies on the values running from 0 without gaps and on NotSaved being the
        // last; a message added after it would go unchecked.
        const auto message = static_cast<Message>(m);
        EXPECT_FALSE(MessageText(message, "x", false).empty()) << m;
        EXPECT_NE(MessageText(message, "x", true), MessageText(message, "x", false)) << m;
    }
}

TEST(ClientPathsTest, TheBusNameFollowsTheRealFileAsTheLockDoes) {
    // The digest is 32 raw bytes, not hex text, which is why it is spelled out below.
    EXPECT_EQ(Sha256("abc").size(), 32u);
    // The standard's test vector.
    std::string hex;
    for (char c : Sha256("abc")) {
        char two[3];
        // Without the step through unsigned char, a byte such as 0xba could be sign-extended to
        // ffffffba, which the buffer of two digits and a terminator would cut to "ff".
        std::snprintf(two, sizeof two, "%02x", static_cast<unsigned>(static_cast<unsigned char>(c)));
        hex += two;
    }
    EXPECT_EQ(hex, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The temporary folder may itself lie behind a link, so the root is resolved first; otherwise
    // the expected path could differ from every resolved one.
    const std::string root = ComparableSettingsPath(dir.path().toStdString());
    const std::string real = root + "/KAMIBA.INI";
    ASSERT_EQ(::mkdir((root + "/sub").c_str(), 0700), 0);
    // This link leads back to the root folder itself, so root/linked/KAMIBA.INI and
    // root/KAMIBA.INI are the same place.
    ASSERT_EQ(::symlink(root.c_str(), (root + "/linked").c_str()), 0);
    // A relative target counts from the link's own folder. The file is never created here, so the
    // link dangles and must still resolve to the name it points at.
    ASSERT_EQ(::symlink("KAMIBA.INI", (root + "/LINK.INI").c_str()), 0);
    struct Row {
        const char* name;
        std::string path;
    };
    // The file need not exist yet: the names agree before the first save too.
    const Row rows[] = {
        {"the file", real},
        {"through a linked folder", root + "/linked/KAMIBA.INI"},
        {"a link to the file", root + "/LINK.INI"},
        {"another spelling", root + "/sub/..//./KAMIBA.INI"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(ComparableSettingsPath(r.path), real);
        // A client and the program may be given different spellings of one file, and they meet
        // only if both arrive at the same bus name.
        EXPECT_EQ(BusNameForSettings(ComparableSettingsPath(r.path)), BusNameForSettings(real));
    }
    EXPECT_NE(BusNameForSettings(root + "/OTHER.INI"), BusNameForSettings(real));
    EXPECT_EQ(BusNameForSettings(real).rfind("org.kamiba.Memos.f", 0), 0u);
    // Exactly 16 characters follow the "f". An element of a D-Bus name may not begin with a digit,
    // and the letter in front rules that out.
    EXPECT_EQ(BusNameForSettings(real).size(), std::string("org.kamiba.Memos.f").size() + 16);
}

TEST(ClientPathsTest, AHeldLockIsSeenWithoutTakingIt) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string ini = dir.path().toStdString() + "/KAMIBA.INI";
    EXPECT_FALSE(InstanceLockHeld(ini));
    {
        // The lock lives only in this block; its destructor gives it up, which the last check
        // relies on.
        InstanceLock lock(ini);
        ASSERT_TRUE(lock.Acquire());
        EXPECT_TRUE(InstanceLockHeld(ini));
        // Looking did not take it: another instance is still refused, and the holder keeps it.
        InstanceLock second(ini);
        // Both locks belong to one process, so the refusal has to work there too; POSIX record
        // locks, which are owned per process, would let the second one through.
        EXPECT_FALSE(second.Acquire());
        // The refused attempt must not have released the first lock either.
        EXPECT_TRUE(InstanceLockHeld(ini));
    }
    EXPECT_FALSE(InstanceLockHeld(ini));
}

}  // namespace
}  // namespace kamiba
