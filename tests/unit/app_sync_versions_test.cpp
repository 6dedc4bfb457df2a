// Two computers writing the settings file at once: which version a file from elsewhere comes from,
// damaged files, and conflict copies.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/handlers.h"
#include "app/reach.h"
#include "fake/memo_fixture.h"
#include "model/memo_set.h"
#include "model/sync.h"

namespace kamiba {
namespace {

namespace fs = std::filesystem;

class SyncVersionsTest : public MemoFixture {
public:
    static std::string A() { return Record("a", 1500, 300); }
    static std::string B(int left = 1500) { return Record("b", left, 3000); }
    static std::string X() { return Record("x", 6000, 300); }

    void StartOn(const std::string& file) {
        WriteSettings(file);
        ASSERT_TRUE(Start());
    }
    // A memo made from outside (as --new makes one): saved at once.
    std::string Add(const std::string& text) {
        const int slot = AddMemoFromText(*program, text);
        return RecordOf(slot);
    }
    // The record a memo now has in the file.
    std::string RecordOf(int slot) {
        const std::string file = Settings();
        const std::string& text = MemoAt(slot).label1.caption;
        const std::size_t at = file.find(",\"" + text + "\",");
        EXPECT_NE(at, std::string::npos) << text;
        const std::size_t start = file.rfind('\n', at) == std::string::npos ? 0 : file.rfind('\n', at) + 1;
        return file.substr(start, file.find('\n', at) + 1 - start);
    }
    std::vector<std::string> Texts() {
        std::vector<std::string> texts;
        ForEachMemoInUse(*program, [&texts](int, const Memo& m) { texts.push_back(m.label1.caption); });
        std::sort(texts.begin(), texts.end());
        return texts;
    }
    // The texts of the file's records, sorted.
    std::string FileTexts() {
        std::vector<std::string> texts;
        const std::string file = Settings();
        for (std::size_t line = 0; line < file.size();) {
            const std::size_t end = file.find('\n', line);
            const std::string record = file.substr(line, end - line);
            std::size_t q = 0;
            for (int n = 0; n < 2 && q != std::string::npos; ++n) q = record.find('"', q + 1);
            if (q != std::string::npos)
                texts.push_back(record.substr(q + 1, record.find('"', q + 1) - q - 1));
            line = end == std::string::npos ? file.size() : end + 1;
        }
        std::sort(texts.begin(), texts.end());
        return Joined(texts);
    }
    // The left edges of the file's records with this text, sorted.
    std::string LeftsOf(const std::string& text) {
        std::vector<int> lefts;
        const std::string file = Settings();
        for (std::size_t at = 0; (at = file.find(",\"" + text + "\",", at)) != std::string::npos; ++at) {
            const std::size_t line = file.rfind('\n', at) == std::string::npos ? 0 : file.rfind('\n', at) + 1;
            const std::size_t top = file.find(',', line) + 1;
            lefts.push_back(std::stoi(file.substr(file.find(',', top) + 1)));
        }
        std::sort(lefts.begin(), lefts.end());
        std::string out;
        for (int left : lefts) out += std::to_string(left) + " ";
        return out;
    }
    static std::string Joined(const std::vector<std::string>& texts) {
        std::string out;
        for (const std::string& t : texts) out += t + " ";
        return out;
    }
    // A program started afresh on an empty folder, for the next row of a table.
    void Fresh() {
        program.reset();
        fs::remove_all(platform.tempDir);
        fs::create_directories(platform.tempDir);
        program = std::make_unique<Program>(platform);
    }
    void PeelOff(int slot) { Choose(slot, MenuItem::M_FILE_HAGASU); }
    // The file replaced behind the program; the watcher has not fired yet.
    void ReplaceBehind(const std::string& utf8) { platform.ReplaceSettingsBehind(EncodeCp932(utf8).bytes); }
    // b dragged 150 twips to the right.
    void MoveB() {
        const int b = SlotOf("b");
        OnLabelMouseDown(*program, b, MouseButton::Left, 0, 400, 200);
        OnLabelMouseMove(*program, b, 1, 0, 550, 200);
        OnLabelMouseUp(*program, b, MouseButton::Left, 0, 550, 200);
    }
    int SlotOf(const std::string& text) {
        int found = -1;
        ForEachMemoInUse(*program, [&](int slot, const Memo& m) {
            if (m.label1.caption == text) found = slot;
        });
        return found;
    }
};

// What the other computer's file holds, against what this computer did since it last read the file.
TEST_F(SyncVersionsTest, AFileFromElsewhereRemovesOnlyWhatItsWriterKnew) {
    struct Case {
        const char* name;
        void (*here)(SyncVersionsTest&, std::string& made);  // what this computer does
        std::string (*there)(const std::string& made);       // the other computer's file afterwards
        const char* memos;                                   // the memos here, then in both files
        const char* bAt = "";                                // where b stands in the file (lefts)
    };
    const Case cases[] = {
        {"a memo made here meets a file written before it arrived there",
         [](SyncVersionsTest& t, std::string& made) { made = t.Add("n"); },
         [](const std::string&) { return A() + B() + X(); }, "a b n x "},
        {"a memo made here is removed by a file that answers the version holding it",
         [](SyncVersionsTest& t, std::string& made) { made = t.Add("n"); },
         [](const std::string&) { return A() + B(); }, "a b "},
        {"a memo made here is removed by a file holding one made later here",
         [](SyncVersionsTest& t, std::string& made) {
             t.Add("n");
             made = t.Add("m");
         },
         [](const std::string& made) { return A() + B() + made + X(); }, "a b m x "},
        {"two memos made here, the first removed there: the second stays as the answer says",
         [](SyncVersionsTest& t, std::string& made) {
             t.Add("n");
             made = t.Add("m");
         },
         [](const std::string& made) { return A() + B() + made; }, "a b m "},
        {"a memo peeled off here stays gone when a file from before still holds it",
         [](SyncVersionsTest& t, std::string&) { t.PeelOff(t.SlotOf("b")); },
         [](const std::string&) { return A() + B() + X(); }, "a x "},
        {"a memo peeled off here as a file from before arrives stays gone against the next one",
         [](SyncVersionsTest& t, std::string&) {
             t.ReplaceBehind(A() + B() + X());
             t.PeelOff(t.SlotOf("b"));
         },
         [](const std::string&) { return A() + B() + X() + Record("y", 7500, 300); }, "a x y "},
        {"a memo peeled off there goes here", [](SyncVersionsTest&, std::string&) {},
         [](const std::string&) { return A(); }, "a "},
        {"a memo moved here keeps its move against a file from before",
         [](SyncVersionsTest& t, std::string&) { t.MoveB(); },
         [](const std::string&) { return A() + B() + X(); }, "a b x ", "1650 "},
        {"a memo moved here and peeled off there at once stays, moved",
         [](SyncVersionsTest& t, std::string&) { t.MoveB(); }, [](const std::string&) { return A() + X(); },
         "a b x ", "1650 "},
        {"a memo moved on both at once is kept in both versions",
         [](SyncVersionsTest& t, std::string&) { t.MoveB(); },
         [](const std::string&) { return A() + B(4500); }, "a b b ", "1650 4500 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        StartOn(A() + B());
        std::string made;
        c.here(*this, made);
        EXPECT_TRUE(ChangeBehind(c.there(made)));
        EXPECT_EQ(Joined(Texts()), c.memos);
        EXPECT_EQ(FileTexts(), c.memos) << "the file holds the same memos";
        if (*c.bAt) {
            EXPECT_EQ(LeftsOf("b"), c.bAt);
        }
        // The same file once more is nothing new.
        const std::string file = Settings();
        EXPECT_TRUE(OnSettingsFileChanged(*program));
        EXPECT_EQ(Settings(), file);
    }
}

TEST_F(SyncVersionsTest, WhatThisComputerWroteIsKnownAfterARestart) {
    StartOn(A() + B());
    Add("n");
    // The program ends and starts again; the other computer's file from before comes only then.
    program = std::make_unique<Program>(platform);
    ASSERT_TRUE(Start());
    EXPECT_TRUE(ChangeBehind(A() + B() + X()));
    EXPECT_EQ(Joined(Texts()), "a b n x ");
    EXPECT_EQ(FileTexts(), "a b n x ");
    // Kept in the state folder, beside nothing else.
    EXPECT_EQ(std::distance(fs::directory_iterator(platform.stateFolder), fs::directory_iterator{}), 1);
}

// A file cut short is damaged, not a version: its memos are not taken, it is not kept as the backup,
// and the next save writes the memos the program holds.
TEST_F(SyncVersionsTest, ACutFileIsNotAppliedAndNeverBecomesTheBackup) {
    const std::string whole = A() + B() + X();
    struct Case {
        const char* name;
        std::size_t length;  // of the whole file's bytes
    };
    const Case cases[] = {
        {"cut inside the second record", A().size() + 20},
        {"the last record without its line end", whole.size() - 2},
        {"the last record without its last value", whole.size() - 5},
        {"cut inside the first record", 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        StartOn(whole);
        const std::string cut = EncodeCp932(whole).bytes.substr(0, c.length);
        platform.ReplaceSettingsBehind(cut);
        EXPECT_TRUE(OnSettingsFileChanged(*program));
        EXPECT_EQ(Joined(Texts()), "a b x ");
        Add("n");
        EXPECT_EQ(FileTexts(), "a b n x ");
        EXPECT_FALSE(fs::exists(platform.settingsPath + ".bak")) << "the cut file is no backup";
    }
}

TEST_F(SyncVersionsTest, AFileThatRemovesMostMemosKeepsThePreviousOnesAsTheBackup) {
    // The first n of 20 memos.
    const auto many = [](int n) {
        std::string file;
        for (int i = 0; i < n; ++i) file += Record("m" + std::to_string(i), 300 * i, 300);
        return file;
    };
    struct Case {
        const char* name;
        std::string start;
        std::string there;
        bool backup;
        const char* madeHere = nullptr;  // a memo made here first, not seen there
    };
    const Case cases[] = {
        {"emptied to 0 bytes", A() + B(), "", true},
        {"emptied to 0 bytes after a memo was made here", A() + B(), "", true, "n"},
        {"11 of 20 removed", many(20), many(9), true},
        {"10 of 20 removed", many(20), many(10), false},
        {"1 of 2 removed", A() + B(), A(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        StartOn(c.start);
        if (c.madeHere) Add(c.madeHere);
        const std::string held = Settings();
        EXPECT_TRUE(ChangeBehind(c.there));
        const std::string bak = platform.settingsPath + ".bak";
        EXPECT_EQ(fs::exists(bak), c.backup);
        if (c.backup) {
            std::ifstream in(bak, std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            EXPECT_EQ(DecodeCp932(bytes), held);
        }
    }
}

TEST_F(SyncVersionsTest, AHalfWrittenFileAddsNoMemos) {
    // A clock among the memos: its text is made here every minute.
    const std::string clock = Record("", 4500, 3000, 3000, 1500, "0200000000");
    StartOn(A() + B() + clock + X());
    const int before = CountMemos(*program);
    // The minute turns, so the clock's text changes here; then another program writes the file in
    // two parts: first the first two records, then all.
    platform.now.minute += 1;
    OnTick(*program);
    EXPECT_TRUE(ChangeBehind(A() + B()));
    EXPECT_TRUE(ChangeBehind(A() + B() + clock + X()));
    EXPECT_EQ(CountMemos(*program), before);
    // And cut inside a record: nothing is taken.
    const std::string whole = EncodeCp932(A() + B() + clock + X()).bytes;
    platform.ReplaceSettingsBehind(whole.substr(0, whole.size() / 2));
    EXPECT_TRUE(OnSettingsFileChanged(*program));
    EXPECT_TRUE(ChangeBehind(A() + B() + clock + X()));
    EXPECT_EQ(CountMemos(*program), before);
}

class ConflictCopyTest : public SyncVersionsTest {
protected:
    std::string CopyPath() const {
        return platform.tempDir + "/KAMIBA.sync-conflict-20270104-101500-ABCDEFG.INI";
    }
    void WriteCopy(const std::string& bytes) const { std::ofstream(CopyPath(), std::ios::binary) << bytes; }
    // The watcher fires, and again once the settling time has passed.
    void Settle() {
        OnSettingsFileChanged(*program);
        platform.clockMs += kCopySettleMs;
        OnSettingsFileChanged(*program);
    }
    bool Merged() const {
        return fs::exists(platform.stateFolder + "/merged/" + fs::path(CopyPath()).filename().string());
    }
};

TEST_F(ConflictCopyTest, OnlyAStillSoundCopyIsMergedAndMovedOutOfTheFolder) {
    StartOn(A() + B());
    WriteCopy(EncodeCp932(A() + B() + X()).bytes);
    EXPECT_FALSE(OnSettingsFileChanged(*program)) << "a copy first seen waits to settle";
    EXPECT_EQ(CountMemos(*program), 2);
    platform.clockMs += kCopySettleMs / 2;
    WriteCopy(EncodeCp932(A() + B() + X() + Record("y", 7500, 300)).bytes);
    platform.clockMs += kCopySettleMs / 2;
    EXPECT_FALSE(OnSettingsFileChanged(*program)) << "grown meanwhile: it waits again";
    platform.clockMs += kCopySettleMs;
    EXPECT_TRUE(OnSettingsFileChanged(*program));
    EXPECT_EQ(Joined(Texts()), "a b x y ");
    EXPECT_EQ(FileTexts(), "a b x y ");
    EXPECT_FALSE(fs::exists(CopyPath()));
    EXPECT_TRUE(Merged());
}

TEST_F(ConflictCopyTest, ACopyThatIsNoSoundSettingsFileIsLeftAlone) {
    std::string random(100000, '\0');
    unsigned state = 12345;
    for (char& c : random) {
        state = state * 1103515245u + 12345u;
        c = static_cast<char>(state >> 16);
    }
    const std::string whole = EncodeCp932(A() + X()).bytes;
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"empty", ""},
        {"random bytes", random},
        {"cut inside a record", whole.substr(0, whole.size() - 7)},
        {"bytes that are no text",
         whole + "\"\x81\x20\",0,0,3000,1500,2910,1410,\"z\",\"IPAGothic\",9,0,0,0,0,\"\"\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        StartOn(A() + B());
        WriteCopy(c.bytes);
        Settle();
        EXPECT_EQ(Joined(Texts()), "a b ");
        EXPECT_TRUE(fs::exists(CopyPath())) << "never marked merged";
        EXPECT_FALSE(Merged());
    }
    // The empty copy filled later is merged then.
    WriteCopy(whole);
    Settle();
    EXPECT_EQ(Joined(Texts()), "a b x ");
}

// A copy is another version of the same memos: only memos that match none are added.
TEST_F(ConflictCopyTest, ACopyAddsOnlyMemosTheFileDoesNotHoldInAnyVersion) {
    const std::string clock = Record("2027/01/04 10:15", 4500, 3000, 3000, 1500, "0200000000");
    struct Case {
        const char* name;
        std::string copy;
        const char* memos;
    };
    const Case cases[] = {
        {"the same memos, the clock a minute behind", A() + B() + clock, " a b "},
        {"b only moved there", A() + B(4500) + clock, " a b "},
        {"b moved and a new memo", A() + B(4500) + clock + X(), " a b x "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        platform.now = DateTime{std::chrono::year{2027} / 1 / 4, 10, 16, 0};
        StartOn(A() + B() + clock);
        WriteCopy(EncodeCp932(c.copy).bytes);
        Settle();
        std::vector<std::string> texts = Texts();
        texts.erase(texts.begin());  // the clock's text, which is the time
        EXPECT_EQ(" " + Joined(texts), c.memos);
        EXPECT_EQ(CountMemos(*program), static_cast<int>(texts.size()) + 1) << "one clock";
    }
}

// A peeled-off memo still in an old copy stays gone.
TEST_F(ConflictCopyTest, ACopyDoesNotBringBackAMemoPeeledOffOnEitherComputer) {
    StartOn(A() + B() + X());
    PeelOff(SlotOf("b"));
    EXPECT_TRUE(ChangeBehind(A() + B()));  // x peeled off there
    EXPECT_EQ(Joined(Texts()), "a ");
    WriteCopy(EncodeCp932(A() + B() + X()).bytes);
    Settle();
    EXPECT_EQ(Joined(Texts()), "a ");
    EXPECT_TRUE(Merged());
}

}  // namespace
}  // namespace kamiba
