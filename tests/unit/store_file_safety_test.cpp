// What the settings file does with the files people and other programs leave at its path: nothing
// is lost, no byte changes without a backup, and nothing but a regular file is ever replaced.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "store/settings_file.h"
#include "unit/file_bytes.h"

namespace kamiba {
namespace {

namespace fs = std::filesystem;

// One record whose text is the given bytes, in the file's encoding.
std::string Record(std::string_view text) {
    return "\"0000000000\",100,200,3000,1000,2800,900,\"" + std::string(text) +
           "\",\"Sans\",9,0,0,255,0,\"\"\r\n";
}

std::vector<MemoFields*> Pointers(std::vector<MemoFields>& memos) {
    std::vector<MemoFields*> out;
    for (MemoFields& m : memos) out.push_back(&m);
    return out;
}

struct stat StatOf(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st;
}

class SettingsFileSafety : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "kamiba_safety_XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        ini_ = dir_ / "KAMIBA.INI";
        bak_ = dir_ / "KAMIBA.INI.bak";
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // Loads the file at path and saves what it read, as a start that changes nothing does.
    bool LoadAndSave(const fs::path& path, ParsedSettings* loaded = nullptr) {
        SettingsFile file(path.string());
        ParsedSettings parsed = file.Load(MemoFields{});
        const bool ok = file.Save(Pointers(parsed.memos)).Ok();
        if (loaded != nullptr) *loaded = std::move(parsed);
        return ok;
    }

    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir_)) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }

    fs::path dir_;
    fs::path ini_;
    fs::path bak_;
};

// Files whose bytes a load and save must not change silently: either the same bytes come back, or
// the old file is kept as the backup first.
TEST_F(SettingsFileSafety, ALoadAndSaveChangesNoByteWithoutABackup) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string caption;  // what the first memo shows
        bool backup;          // the old file is kept beside the new one
        bool sameBytes;       // the file is written back byte for byte
    } cases[] = {
        {"UTF-8 without a byte-order mark", Record("会議は３時"), "会議は３時", true, false},
        {"stray single bytes", Record("a\x80 \xA0 \xFD\xFE\xFF"), "a\u0080 \uF8F0 \uF8F1\uF8F2\uF8F3", false,
         true},
        {"a lead byte without its second byte", Record("x\x82"), "x\uF782", true, true},
        {"an unassigned pair", Record("\x85\x40"), "\uF785@", true, true},
        {"invalid bytes after a byte-order mark", "\xEF\xBB\xBF" + Record("ok\xFF"), "ok\xFF", true, true},
        {"plain CP932", Record("\x89\xEF\x8B\x63"), "会議", false, true},
        {"NEC and IBM kanji", Record("\x87\x40\xFB\xFC"), "①髙", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(bak_);
        WriteBytes(ini_, c.bytes);
        ParsedSettings loaded;
        ASSERT_TRUE(LoadAndSave(ini_, &loaded));
        ASSERT_EQ(loaded.memos.size(), 1u);
        EXPECT_EQ(loaded.memos[0].label1.caption, c.caption);
        EXPECT_EQ(fs::exists(bak_), c.backup);
        if (c.backup) {
            EXPECT_EQ(ReadBytes(bak_), c.bytes);
        }
        if (c.sameBytes) {
            EXPECT_EQ(ReadBytes(ini_), c.bytes);
        }
    }
    // The UTF-8 file is written in the file's own encoding once its backup is kept.
    WriteBytes(ini_, Record("会議は３時"));
    ASSERT_TRUE(LoadAndSave(ini_));
    EXPECT_EQ(ReadBytes(ini_), Record("\x89\xEF\x8B\x63\x82\xCD\x82\x52\x8E\x9E"));
}

TEST_F(SettingsFileSafety, LookAlikesTypedOnLinuxKeepTheFileInCp932) {
    std::vector<MemoFields> memos(1);
    memos[0].tag = "0";
    memos[0].label1.caption = "9時〜10時 −5 — ‖ ¢£¬";
    SettingsFile file(ini_.string());
    ASSERT_TRUE(file.Save(Pointers(memos)));
    const std::string bytes = ReadBytes(ini_);
    EXPECT_NE(bytes.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_NE(bytes.find("9\x8E\x9E\x81\x60"
                         "10\x8E\x9E \x81\x7C"
                         "5 \x81\x5C \x81\x61 \x81\x91\x81\x92\x81\xCA"),
              std::string::npos);
    // Only a character with no code at all makes the file UTF-8.
    memos[0].label1.caption = "〜 😀";
    ASSERT_TRUE(file.Save(Pointers(memos)));
    EXPECT_EQ(ReadBytes(ini_).substr(0, 3), "\xEF\xBB\xBF");
}

TEST_F(SettingsFileSafety, StaleTemporaryFilesAreRemovedAndNothingElse) {
    WriteBytes(ini_, Record("kept"));
    for (const char* name : {"KAMIBA.INI.kamiba-tmp-a1B2c3", "KAMIBA.INI.kamiba-tmp-ZZZZZZ",
                             "KAMIBA.INI.bak.kamiba-tmp-x9y8z7"}) {
        WriteBytes(dir_ / name, "half a save");
    }
    // Names that only look alike, and another user's file, stay.
    for (const char* name : {"KAMIBA.INI.kamiba-tmp-toolong", "KAMIBA.INI.backup",
                             "OTHER.INI.kamiba-tmp-a1B2c3", "KAMIBA.INI.kamiba-tmp-a.b-c1"}) {
        WriteBytes(dir_ / name, "mine");
    }
    fs::create_symlink(ini_, dir_ / "KAMIBA.INI.kamiba-tmp-link00");
    SettingsFile file(ini_.string());
    file.RemoveStaleTemporaries();
    EXPECT_EQ(Names(),
              (std::vector<std::string>{"KAMIBA.INI", "KAMIBA.INI.backup", "KAMIBA.INI.kamiba-tmp-a.b-c1",
                                        "KAMIBA.INI.kamiba-tmp-link00", "KAMIBA.INI.kamiba-tmp-toolong",
                                        "OTHER.INI.kamiba-tmp-a1B2c3"}));
    EXPECT_EQ(ReadBytes(ini_), Record("kept"));
}

// Nothing but a regular file (or a link to one) is read whole or replaced.
TEST_F(SettingsFileSafety, SpecialFilesAreNeverReadWithoutLimitOrReplaced) {
    // A FIFO: the load does not wait for a writer, and the save refuses.
    const fs::path fifo = dir_ / "FIFO.INI";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    SettingsFile onFifo(fifo.string());
    const auto started = std::chrono::steady_clock::now();
    EXPECT_TRUE(onFifo.Load(MemoFields{}).memos.empty());
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    std::vector<MemoFields> memos(1);
    memos[0].tag = "0";
    EXPECT_FALSE(onFifo.Save(Pointers(memos)));
    EXPECT_TRUE(fs::is_fifo(fifo));

    // A character device, also reached through a link: left alone.
    for (const fs::path& path : {fs::path("/dev/null"), dir_ / "NULL.INI"}) {
        if (path != "/dev/null") fs::create_symlink("/dev/null", path);
        SettingsFile onDevice(path.string());
        EXPECT_TRUE(onDevice.Load(MemoFields{}).memos.empty()) << path;
        EXPECT_FALSE(onDevice.Save(Pointers(memos))) << path;
        EXPECT_TRUE(fs::is_character_file("/dev/null"));
    }
    EXPECT_FALSE(fs::exists(dir_ / "NULL.INI.bak"));
}

TEST_F(SettingsFileSafety, AHugeFileLoadsWhatFitsAndIsKept) {
    // A sparse file far beyond the limit, its first records readable.
    const std::string head = Record("first") + Record("second");
    WriteBytes(ini_, head);
    ASSERT_EQ(::truncate(ini_.c_str(), 16LL << 30), 0);
    SettingsFile file(ini_.string());
    ParsedSettings loaded = file.Load(MemoFields{});
    ASSERT_EQ(loaded.memos.size(), 2u);
    EXPECT_TRUE(loaded.stoppedAtError);
    EXPECT_TRUE(file.BackupPending());
    ASSERT_TRUE(file.Save(Pointers(loaded.memos)));
    EXPECT_EQ(fs::file_size(bak_), 16ULL << 30);
    EXPECT_EQ(ReadBytes(ini_), head);
}

TEST_F(SettingsFileSafety, TheBackupNeverFollowsALinkAndHasTheFilesMode) {
    const fs::path elsewhere = dir_ / "victim";
    WriteBytes(elsewhere, "not to be touched");
    fs::create_symlink(elsewhere, bak_);
    const std::string damaged = Record("kept") + "\"0000000000\",1,2";
    WriteBytes(ini_, damaged);
    ASSERT_EQ(::chmod(ini_.c_str(), 0600), 0);
    ASSERT_TRUE(LoadAndSave(ini_));
    EXPECT_EQ(ReadBytes(elsewhere), "not to be touched");
    EXPECT_FALSE(fs::is_symlink(bak_));
    EXPECT_EQ(ReadBytes(bak_), damaged);
    EXPECT_EQ(StatOf(bak_).st_mode & 07777, 0600u);

    // An old world-readable backup does not stay so beside a private file.
    fs::remove(bak_);
    WriteBytes(bak_, "old");
    ASSERT_EQ(::chmod(bak_.c_str(), 0644), 0);
    WriteBytes(ini_, damaged);
    ASSERT_TRUE(LoadAndSave(ini_));
    EXPECT_EQ(StatOf(bak_).st_mode & 07777, 0600u);
    EXPECT_EQ(ReadBytes(bak_), damaged);
}

TEST_F(SettingsFileSafety, AReadOnlyFileIsNotReplaced) {
    WriteBytes(ini_, Record("read only"));
    ASSERT_EQ(::chmod(ini_.c_str(), 0444), 0);
    SettingsFile file(ini_.string());
    ParsedSettings loaded = file.Load(MemoFields{});
    ASSERT_EQ(loaded.memos.size(), 1u);
    loaded.memos[0].top = 5000;  // a change, so that the save must write
    EXPECT_FALSE(file.Save(Pointers(loaded.memos)));
    EXPECT_EQ(ReadBytes(ini_), Record("read only"));
    EXPECT_EQ(StatOf(ini_).st_mode & 07777, 0444u);
    EXPECT_EQ(Names(), std::vector<std::string>{"KAMIBA.INI"});
}

// A save that fails says at which step, on which file and with which error, so that the program can
// tell more than that it failed.
TEST_F(SettingsFileSafety, AFailedSaveSaysWhichStepAndWhy) {
    struct Case {
        const char* name;
        std::function<fs::path()> prepare;  // makes the situation; gives the settings path
        FileStep step;
        int error;
        std::string where;  // the file the step was about, from the folder on
    };
    const Case cases[] = {
        {"a missing folder", [&] { return dir_ / "missing" / "KAMIBA.INI"; }, FileStep::CreateTemporary,
         ENOENT, "missing/KAMIBA.INI"},
        {"a FIFO at the path",
         [&] {
             EXPECT_EQ(::mkfifo(ini_.c_str(), 0600), 0);
             return ini_;
         },
         FileStep::NotRegular, 0, "KAMIBA.INI"},
        {"a read-only file",
         [&] {
             WriteBytes(ini_, Record("read only"));
             EXPECT_EQ(::chmod(ini_.c_str(), 0444), 0);
             return ini_;
         },
         FileStep::NotWritable, EACCES, "KAMIBA.INI"},
        {"a damaged file whose backup cannot be made",
         [&] {
             WriteBytes(ini_, Record("kept") + "\"0000000000\",1,2");
             fs::create_directories(bak_ / "full");
             for (int n = 1; n <= SettingsFile::kBackupAlternatives; ++n) {
                 fs::create_directory(bak_.string() + "." + std::to_string(n));
                 WriteBytes(fs::path(bak_.string() + "." + std::to_string(n)) / "x", "x");
             }
             return ini_;
         },
         FileStep::Rename, EISDIR, "KAMIBA.INI.bak"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(dir_)) fs::remove_all(e.path(), ec);
        SettingsFile file(c.prepare().string());
        std::vector<MemoFields> memos = file.Load(MemoFields{}).memos;
        memos.resize(1);
        memos[0].tag = "0";
        memos[0].top = 5000;  // a change, so that the save must write
        const FileResult saved = file.Save(Pointers(memos));
        ASSERT_FALSE(saved);
        EXPECT_EQ(saved.Error().step, c.step);
        EXPECT_EQ(saved.Error().error, c.error);
        EXPECT_EQ(saved.Error().path, (dir_ / c.where).string());
        // The text names the file and the system's reason.
        const std::string text = saved.Error().Describe();
        EXPECT_EQ(text.rfind((dir_ / c.where).string() + ": ", 0), 0u) << text;
        if (c.error != 0) {
            EXPECT_NE(text.find(std::strerror(c.error)), std::string::npos) << text;
        }
    }
}

TEST_F(SettingsFileSafety, AFileKeepsItsOwnerWhenRootSavesIt) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to hand the file to another user";
    WriteBytes(ini_, Record("theirs"));
    ASSERT_EQ(::chown(ini_.c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(ini_.c_str(), 0640), 0);
    SettingsFile file(ini_.string());
    ParsedSettings loaded = file.Load(MemoFields{});
    loaded.memos[0].top = 5000;
    ASSERT_TRUE(file.Save(Pointers(loaded.memos)));
    const struct stat st = StatOf(ini_);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(SettingsFileSafety, ADanglingLinkGetsItsTargetCreated) {
    fs::create_directory(dir_ / "real");
    fs::create_symlink("real/MEMO.INI", ini_);  // relative, as people make them
    std::vector<MemoFields> memos(1);
    memos[0].tag = "0";
    memos[0].label1.caption = "new";
    SettingsFile file(ini_.string());
    EXPECT_TRUE(file.Load(MemoFields{}).memos.empty());
    ASSERT_TRUE(file.Save(Pointers(memos)));
    EXPECT_TRUE(fs::is_symlink(ini_));
    EXPECT_TRUE(fs::is_regular_file(dir_ / "real" / "MEMO.INI"));
    EXPECT_EQ(file.Load(MemoFields{}).memos.size(), 1u);
}

TEST_F(SettingsFileSafety, APathThatIsNoUtf8IsUsedAsItsBytes) {
    const fs::path odd = dir_ / "caf\xE9.ini";
    WriteBytes(odd, Record("odd"));
    ParsedSettings loaded;
    ASSERT_TRUE(LoadAndSave(odd, &loaded));
    EXPECT_EQ(loaded.memos.size(), 1u);
    EXPECT_EQ(Names(), std::vector<std::string>{"caf\xE9.ini"});
}

// Bad settings files as the program meets them: no crash and no hang, what loads is what the reading
// rules give, and whatever a save would change is kept in the backup first.
TEST_F(SettingsFileSafety, BadFilesLoadWhatTheRulesGiveAndKeepTheRest) {
    struct Case {
        std::string name;
        std::string bytes;
        int memos;    // -1: any number
        bool backup;  // the first save keeps the old file
        std::function<void(const ParsedSettings&)> check;
    };
    const std::string good = Record("good");
    const std::string values[15] = {"\"0000000000\"", "1", "2", "3", "4",   "5", "6",    "\"t\"",
                                    "\"Sans\"",       "9", "0", "0", "255", "0", "\"p\""};
    std::vector<Case> cases = {
        {"empty", "", 0, false, nullptr},
        {"blank lines only", "\r\n\r\n  \r\n", 0, false, nullptr},
        {"NUL bytes only", std::string(4096, '\0'), 0, true, nullptr},
        {"a NUL byte inside a text", Record(std::string("a\0b", 3)), 1, false,
         [](const ParsedSettings& p) { EXPECT_EQ(p.memos[0].label1.caption, std::string("a\0b", 3)); }},
        {"LF-only line ends", "\"0000000000\",1,2,3,4,5,6,\"x\",\"Sans\",9,0,0,255,0,\"\"\n" + good, 2, false,
         nullptr},
        {"CR-only line ends", "\"0000000000\",1,2,3,4,5,6,\"x\",\"Sans\",9,0,0,255,0,\"\"\r" + good, 2, false,
         nullptr},
        {"a byte-order mark", "\xEF\xBB\xBF" + Record("ok"), 1, false, nullptr},
        {"a byte-order mark only", "\xEF\xBB\xBF", 0, false, nullptr},
        {"two byte-order marks", "\xEF\xBB\xBF\xEF\xBB\xBF" + Record("ok"), 1, false,
         [](const ParsedSettings& p) { EXPECT_EQ(p.memos[0].label1.tag, kDefaultOptions); }},
        {"invalid bytes after a byte-order mark", "\xEF\xBB\xBF" + Record("\xC3\x28\xFF"), 1, true, nullptr},
        {"UTF-8 without a byte-order mark", Record("ünï 会議"), 1, true,
         [](const ParsedSettings& p) { EXPECT_EQ(p.memos[0].label1.caption, "ünï 会議"); }},
        {"Latin-1 text", Record("caf\xE9"), 1, true, nullptr},
        {"stray single bytes", Record("\x80\xA0\xFD\xFE\xFF"), 1, false, nullptr},
        {"a lone lead byte", Record("\x81"), 1, true, nullptr},
        {"unterminated quote", good + "\"0000000000\",1,2,3,4,5,6,\"never closed\r\n", 1, true, nullptr},
        {"a quote at the very end", good + "\"", 1, true, nullptr},
        {"a sixteenth value", good.substr(0, good.size() - 2) + ",\"extra\"\r\n", 1, true, nullptr},
        {"only commas", std::string(14, ',') + "\r\n", 1, false,
         [](const ParsedSettings& p) { EXPECT_EQ(p.memos[0].label1.caption, ""); }},
        {"huge numbers",
         "\"0000000000\",99999999999999999999,-1e308,1e400,4,nan,inf,\"t\",\"Sans\",1e308,"
         "1e999,-0,4294967296,-16777216,\"\"\r\n",
         1, false,
         [](const ParsedSettings& p) {
             const MemoFields fresh;
             EXPECT_EQ(p.memos[0].top, fresh.top);
             EXPECT_EQ(p.memos[0].left, fresh.left);
             EXPECT_EQ(p.memos[0].label1.font.size, fresh.label1.font.size);
             EXPECT_EQ(p.memos[0].backColor, fresh.backColor);
         }},
        {"negative sizes", "\"0000000000\",1,2,-3,-4,-5,-6,\"t\",\"Sans\",-9,0,0,255,0,\"\"\r\n", 1, false,
         [](const ParsedSettings& p) { EXPECT_EQ(p.memos[0].width, MemoFields{}.width); }},
        {"a text of a megabyte", Record(std::string(1 << 20, 'x')), 1, false, nullptr},
        {"ten thousand records",
         [&] {
             std::string many;
             for (int i = 0; i < 10000; ++i) many += good;
             return many;
         }(),
         10000, false, nullptr},
        {"trailing spaces and tabs", good + "   \t  ", 1, false, nullptr},
        {"random bytes",
         [] {
             std::string garbage;
             std::uint32_t seed = 99;
             for (int i = 0; i < 8192; ++i) {
                 seed = seed * 1103515245u + 12345u;
                 garbage.push_back(static_cast<char>(seed >> 24));
             }
             return garbage;
         }(),
         -1, true, nullptr},
    };
    // A second record cut after each of its values, and inside its quoted strings.
    for (std::size_t k = 1; k < 15; ++k) {
        std::string cut = good;
        for (std::size_t i = 0; i < k; ++i) cut += values[i] + (i + 1 < k ? "," : "");
        cases.push_back({"a record cut after value " + std::to_string(k), cut, 1, true, nullptr});
    }
    cases.push_back(
        {"a record cut inside its text", good + "\"0000000000\",1,2,3,4,5,6,\"half", 1, true, nullptr});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(bak_);
        WriteBytes(ini_, c.bytes);
        SettingsFile file(ini_.string());
        ParsedSettings loaded = file.Load(MemoFields{});
        if (c.memos >= 0) {
            ASSERT_EQ(loaded.memos.size(), static_cast<std::size_t>(c.memos));
        }
        EXPECT_EQ(file.BackupPending(), c.backup);
        if (c.check) c.check(loaded);
        ASSERT_TRUE(file.Save(Pointers(loaded.memos)));
        EXPECT_EQ(fs::exists(bak_), c.backup);
        if (c.backup) {
            EXPECT_EQ(ReadBytes(bak_), c.bytes);
        }
        // What was saved reads back cleanly, every memo in it.
        SettingsFile again(ini_.string());
        const ParsedSettings reread = again.Load(MemoFields{});
        EXPECT_FALSE(reread.stoppedAtError);
        EXPECT_EQ(reread.memos.size(), loaded.memos.size());
    }
}

// The encoder that keeps each record's bytes between saves notices a change in every stored value.
TEST(SettingsEncoderTest, EveryStoredValueChangeIsWritten) {
    struct Case {
        const char* name;
        std::function<void(MemoFields&)> change;
    };
    const Case cases[] = {
        {"options", [](MemoFields& m) { m.label1.tag = "0000000100"; }},
        {"top", [](MemoFields& m) { ++m.top; }},
        {"left", [](MemoFields& m) { ++m.left; }},
        {"width", [](MemoFields& m) { ++m.width; }},
        {"height", [](MemoFields& m) { ++m.height; }},
        {"text width", [](MemoFields& m) { ++m.label1.width; }},
        {"text height", [](MemoFields& m) { ++m.label1.height; }},
        {"text", [](MemoFields& m) { m.label1.caption += "!"; }},
        {"macro source",
         [](MemoFields& m) {
             m.label1.tag = "0010000000";
             m.label2.caption = "$(yyyy)$";
         }},
        {"font name", [](MemoFields& m) { m.label1.font.name = "Serif"; }},
        {"font size", [](MemoFields& m) { m.label1.font.size = 10.5; }},
        {"bold", [](MemoFields& m) { m.label1.font.bold = true; }},
        {"italic", [](MemoFields& m) { m.label1.font.italic = true; }},
        {"strikethrough", [](MemoFields& m) { m.label1.font.strike = true; }},
        {"back colour", [](MemoFields& m) { m.backColor = 1; }},
        {"text colour", [](MemoFields& m) { m.label1.foreColor = 1; }},
        {"picture", [](MemoFields& m) { m.image1.tag = "/p.bmp"; }},
        {"a character without a CP932 form", [](MemoFields& m) { m.label1.caption = "😀"; }},
        {"the slot freed", [](MemoFields& m) { m.tag.clear(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<MemoFields> memos(3);
        for (std::size_t i = 0; i < memos.size(); ++i) {
            memos[i].tag = std::to_string(i);
            memos[i].label1.caption = "メモ " + std::to_string(i);
        }
        std::vector<const MemoFields*> ptrs;
        for (const MemoFields& m : memos) ptrs.push_back(&m);
        SettingsEncoder encoder;
        const std::string original = EncodeSettings(ptrs).bytes;
        ASSERT_EQ(encoder.Encode(ptrs).bytes, original);
        c.change(memos[1]);
        const EncodedFile kept = encoder.Encode(ptrs);
        const EncodedFile fresh = EncodeSettings(ptrs);
        EXPECT_EQ(kept.bytes, fresh.bytes);
        EXPECT_EQ(kept.utf8, fresh.utf8);
        EXPECT_NE(fresh.bytes, original);  // the row changes what the file holds
    }
}

// The kept file takes several changes at once, records growing, shrinking, freed and back, and a
// file that had to be UTF-8 for a while: it stays what a fresh encoding gives.
TEST(SettingsEncoderTest, TheKeptFileFollowsChangesOfSeveralRecords) {
    std::deque<MemoFields> memos(6);
    for (std::size_t i = 0; i < memos.size(); ++i) {
        memos[i].tag = std::to_string(i);
        memos[i].label1.caption = "メモ " + std::to_string(i);
    }
    std::vector<const MemoFields*> ptrs;
    for (const MemoFields& m : memos) ptrs.push_back(&m);
    const auto add = [&](const std::string& tag) {
        memos.emplace_back().tag = tag;
        memos.back().label1.caption = "新しい " + tag;
        ptrs.push_back(&memos.back());
    };
    struct Step {
        const char* name;
        std::function<void()> change;
    };
    const Step steps[] = {
        {"first and last grow",
         [&] {
             memos[0].label1.caption += "ながく";
             memos[5].label1.caption += "!";
         }},
        {"one grows, one shrinks",
         [&] {
             memos[1].label1.caption = "x";
             memos[3].label1.caption += "yyyy";
         }},
        {"same length",
         [&] {
             memos[2].left = 9999;
             memos[4].left = 8888;
         }},
        {"a slot freed", [&] { memos[2].tag.clear(); }},
        {"the slot back", [&] { memos[2].tag = "2"; }},
        {"no CP932 form", [&] { memos[4].label1.caption = "😀"; }},
        {"CP932 again",
         [&] {
             memos[4].label1.caption = "メモ";
             memos[0].top = 1;
         }},
        {"one grows alone", [&] { memos[3].label1.caption += "ん"; }},
        {"one shrinks alone", [&] { memos[0].label1.caption = "短"; }},
        {"a memo added at the end", [&] { add("6"); }},
        {"two added, one a free slot",
         [&] {
             add("7");
             add("");
         }},
        {"the free slot taken", [&] { memos[8].tag = "8"; }},
        {"nothing", [] {}},
    };
    SettingsEncoder encoder;
    ASSERT_EQ(encoder.Encode(ptrs).bytes, EncodeSettings(ptrs).bytes);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        const EncodedFile kept = encoder.Encode(ptrs);
        const EncodedFile fresh = EncodeSettings(ptrs);
        EXPECT_EQ(kept.bytes, fresh.bytes);
        EXPECT_EQ(kept.utf8, fresh.utf8);
    }
}

// A save of the marked memos writes what they changed and looks at no other memo; the next save of
// all compares every memo again, and one that was changed unmarked is written then.
TEST_F(SettingsFileSafety, AMarkedSaveLooksOnlyAtTheMarkedMemos) {
    std::vector<MemoFields> memos(3);
    for (std::size_t i = 0; i < memos.size(); ++i) memos[i].tag = std::to_string(i);
    SettingsFile file(ini_.string());
    ASSERT_TRUE(file.Save(Pointers(memos)));
    const auto fileText = [this] { return ReadBytes(ini_); };
    memos[1].left = 4321;
    memos[2].left = 8765;
    file.MarkChanged(1);
    ASSERT_TRUE(file.Save(Pointers(memos), true));
    EXPECT_NE(fileText().find(",4321,"), std::string::npos);
    EXPECT_EQ(fileText().find(",8765,"), std::string::npos) << "an unmarked memo was looked at";
    // The marks went with that save: a marked save without marks writes nothing new.
    memos[0].left = 1111;
    ASSERT_TRUE(file.Save(Pointers(memos), true));
    EXPECT_EQ(fileText().find(",1111,"), std::string::npos);
    ASSERT_TRUE(file.Save(Pointers(memos)));
    EXPECT_NE(fileText().find(",8765,"), std::string::npos);
    EXPECT_NE(fileText().find(",1111,"), std::string::npos);
    const std::vector<const MemoFields*> view{&memos[0], &memos[1], &memos[2]};
    EXPECT_EQ(fileText(), EncodeSettings(view).bytes);
}

// A memo made where no slot was free is saved with its mark alone, after the records kept.
TEST_F(SettingsFileSafety, AMarkedSaveOfANewLastSlotWritesItAfterTheOthers) {
    std::deque<MemoFields> memos(3);
    for (std::size_t i = 0; i < memos.size(); ++i) memos[i].tag = std::to_string(i);
    const auto pointers = [&memos] {
        std::vector<MemoFields*> out;
        for (MemoFields& m : memos) out.push_back(&m);
        return out;
    };
    SettingsFile file(ini_.string());
    ASSERT_TRUE(file.Save(pointers()));
    for (const char* text : {"四", "五 longer"}) {
        memos.emplace_back().tag = std::to_string(memos.size());
        memos.back().label1.caption = text;
        file.MarkChanged(memos.size() - 1);
        ASSERT_TRUE(file.Save(pointers(), true));
        std::vector<const MemoFields*> view(memos.size());
        for (std::size_t i = 0; i < memos.size(); ++i) view[i] = &memos[i];
        EXPECT_EQ(ReadBytes(ini_), EncodeSettings(view).bytes) << text;
    }
}

// A click that moves nothing saves the same bytes: no write while the file is still as written.
TEST_F(SettingsFileSafety, SavingTheSameBytesAgainWritesNothing) {
    std::vector<MemoFields> memos(1);
    memos[0].tag = "0";
    SettingsFile file(ini_.string());
    ASSERT_TRUE(file.Save(Pointers(memos)));
    const struct stat first = StatOf(ini_);
    ASSERT_TRUE(file.Save(Pointers(memos)));
    EXPECT_EQ(file.WriteCount(), 1u);
    EXPECT_EQ(StatOf(ini_).st_ino, first.st_ino);

    // Changed or removed behind the program's back: written again.
    const std::string written = ReadBytes(ini_);
    WriteBytes(ini_, "changed by hand");
    ASSERT_TRUE(file.Save(Pointers(memos)));
    EXPECT_EQ(file.WriteCount(), 2u);
    EXPECT_EQ(ReadBytes(ini_), written);
    fs::remove(ini_);
    ASSERT_TRUE(file.Save(Pointers(memos)));
    EXPECT_EQ(file.WriteCount(), 3u);
    EXPECT_EQ(ReadBytes(ini_), written);

    // A clean load counts as written: a start that changes nothing leaves the file alone.
    SettingsFile again(ini_.string());
    ParsedSettings loaded = again.Load(MemoFields{});
    ASSERT_TRUE(again.Save(Pointers(loaded.memos)));
    EXPECT_EQ(again.WriteCount(), 0u);
    memos[0].left = 1;
    ASSERT_TRUE(again.Save(Pointers(memos)));
    EXPECT_EQ(again.WriteCount(), 1u);
}

}  // namespace
}  // namespace kamiba
