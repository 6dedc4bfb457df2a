// Kills a process that saves the settings file in a loop, again and again at random moments: each
// time the file must read back as exactly one of the two memo sets it alternates between (or as it
// was at the start), and the next start must leave no temporary file behind.
// Usage: kamiba_settings_crash_test [kills, default 2000] [folder, default the temporary folder]
#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "store/settings_file.h"

namespace {

using namespace kamiba;

// Two sets that differ in size and in encoding: the second needs UTF-8.
std::vector<MemoFields> MemoSet(bool second) {
    std::vector<MemoFields> memos(second ? 60 : 40);
    for (std::size_t i = 0; i < memos.size(); ++i) {
        MemoFields& m = memos[i];
        m.tag = std::to_string(i);
        m.left = static_cast<std::int32_t>(i * 150);
        m.top = second ? 3000 : 600;
        m.label1.caption = (second ? "二番目の組 " : "最初の組 ") + std::to_string(i) + "\r\n会議は３時～";
        if (second && i == 30) m.label1.caption += " 😀";
        m.label1.font.name = "IPAGothic";
    }
    return memos;
}

std::vector<MemoFields*> Pointers(std::vector<MemoFields>& memos) {
    std::vector<MemoFields*> out;
    for (MemoFields& m : memos) out.push_back(&m);
    return out;
}

std::string Encoded(bool second) {
    std::vector<MemoFields> memos = MemoSet(second);
    std::vector<const MemoFields*> ptrs;
    for (const MemoFields& m : memos) ptrs.push_back(&m);
    return EncodeSettings(ptrs).bytes;
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> out;
    if (DIR* d = ::opendir(folder.c_str())) {
        while (const dirent* e = ::readdir(d)) {
            const std::string name = e->d_name;
            if (name != "." && name != "..") out.push_back(name);
        }
        ::closedir(d);
    }
    return out;
}

// The saving process: a start (tidy up, load), a word to the parent, then saves until killed.
[[noreturn]] void Saver(const std::string& path, int ready, int go) {
    SettingsFile file(path);
    file.RemoveStaleTemporaries();
    (void)file.Load(MemoFields{});
    char byte = 1;
    if (::write(ready, &byte, 1) != 1 || ::read(go, &byte, 1) != 1) ::_exit(3);
    std::vector<MemoFields> sets[2] = {MemoSet(false), MemoSet(true)};
    for (unsigned n = 0;; ++n) {
        if (!file.Save(Pointers(sets[n % 2]))) ::_exit(4);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const int kills = argc > 1 ? std::atoi(argv[1]) : 2000;
    std::string base = argc > 2 ? argv[2] : (std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp");
    std::string folder = base + "/kamiba_crash_XXXXXX";
    if (::mkdtemp(folder.data()) == nullptr) return 2;
    const std::string path = folder + "/KAMIBA.INI";
    const std::string sets[2] = {Encoded(false), Encoded(true)};
    WriteBytes(path, sets[0]);

    std::mt19937 random(20261220);
    std::uniform_int_distribution<int> delayMicros(0, 3000);
    int failures = 0;
    int temporariesLeft = 0;
    int damagedStarts = 0;
    for (int k = 0; k < kills && failures < 5; ++k) {
        // Now and then the file is damaged at the start, so that saves first keep the backup.
        std::string atStart = ReadBytes(path);
        if (k % 10 == 9) {
            atStart += "\"0000000000\",1,2,\"cut";
            WriteBytes(path, atStart);
            ++damagedStarts;
        }
        int ready[2];
        int go[2];
        if (::pipe(ready) != 0 || ::pipe(go) != 0) return 2;
        const pid_t child = ::fork();
        if (child < 0) return 2;
        if (child == 0) Saver(path, ready[1], go[0]);
        char byte = 0;
        if (::read(ready[0], &byte, 1) != 1) {
            std::fprintf(stderr, "kill %d: the saver did not start\n", k);
            ++failures;
        }
        // After a start, no temporary file of an earlier killed save is left.
        for (const std::string& name : Names(folder)) {
            if (name != "KAMIBA.INI" && name != "KAMIBA.INI.bak") {
                std::fprintf(stderr, "kill %d: %s left after a start\n", k, name.c_str());
                ++failures;
            }
        }
        if (::write(go[1], &byte, 1) != 1) return 2;
        ::usleep(static_cast<useconds_t>(delayMicros(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        for (int fd : {ready[0], ready[1], go[0], go[1]}) ::close(fd);
        if (!WIFSIGNALED(status)) {
            std::fprintf(stderr, "kill %d: the saver ended by itself (status %d)\n", k, status);
            ++failures;
        }

        const std::string bytes = ReadBytes(path);
        if (bytes != sets[0] && bytes != sets[1] && bytes != atStart) {
            std::fprintf(stderr, "kill %d: the file is neither set (%zu bytes)\n", k, bytes.size());
            ++failures;
        }
        const ParsedSettings parsed = ParseSettings(bytes, MemoFields{});
        if (bytes != atStart &&
            (parsed.stoppedAtError || (parsed.memos.size() != 40 && parsed.memos.size() != 60))) {
            std::fprintf(stderr, "kill %d: the file reads back as %zu memos\n", k, parsed.memos.size());
            ++failures;
        }
        for (const std::string& name : Names(folder)) {
            if (name != "KAMIBA.INI" && name != "KAMIBA.INI.bak") ++temporariesLeft;
        }
    }
    // The last start tidies up too.
    SettingsFile(path).RemoveStaleTemporaries();
    for (const std::string& name : Names(folder)) {
        if (name != "KAMIBA.INI" && name != "KAMIBA.INI.bak") ++failures;
    }
    std::printf(
        "%d kills (%d with a damaged file at the start); %d temporary files left by killed saves, "
        "all removed at the next start; %d failures\n",
        kills, damagedStarts, temporariesLeft, failures);
    for (const std::string& name : Names(folder)) ::unlink((folder + "/" + name).c_str());
    ::rmdir(folder.c_str());
    return failures == 0 ? 0 : 1;
}
