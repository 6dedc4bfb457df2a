// The settings file changed behind the program, as a sync engine changes it from another computer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/handlers.h"
#include "fake/program_fixture.h"
#include "model/memo_set.h"
#include "model/sync.h"
#include "store/conflict_copies.h"

namespace kamiba {
namespace {

namespace fs = std::filesystem;

class SyncFolderTest : public ProgramFixture {
protected:
    // Memos on whole pixels where no start-up arrangement moves them.
    static std::string A(int left = 1500, int top = 300) { return Record("a", left, top); }
    static std::string B(int left = 1500, int top = 3000, const std::string& text = "b") {
        return Record(text, left, top);
    }
    static std::string C() { return Record("c", 4500, 300); }

    void StartWith(const std::string& file) {
        WriteSettings(file);
        ASSERT_TRUE(Start());
    }

    // A left-button drag of a memo's text by (dx, dy) twips.
    void Drag(int slot, int dx, int dy) {
        OnLabelMouseDown(*program, slot, MouseButton::Left, 0, 400, 200);
        OnLabelMouseMove(*program, slot, 1, 0, 400 + dx, 200 + dy);
        OnLabelMouseUp(*program, slot, MouseButton::Left, 0, 400 + dx, 200 + dy);
    }

    void WriteFile(const std::string& path, const std::string& utf8) {
        std::ofstream(path, std::ios::binary) << EncodeCp932(utf8).bytes;
    }
    std::string Folder() const { return platform.tempDir; }
};

TEST_F(SyncFolderTest, AChangedFileIsAppliedKeepingTheWindowsOfUnchangedAndChangedMemos) {
    StartWith(A() + B() + C());
    FakeMemoWindow* a = Window(0);
    FakeMemoWindow* b = Window(1);
    const int aTexts = a->textSets;
    const std::size_t writes = program->Settings.WriteCount();
    const std::size_t created = platform.createdSlots.size();

    // b moved elsewhere, c removed, d added.
    const std::string remote = A() + B(3000, 4500) + Record("d", 6000, 300);
    EXPECT_TRUE(ChangeBehind(remote));

    EXPECT_EQ(Window(0), a) << "an unchanged memo keeps its window";
    EXPECT_EQ(a->textSets, aTexts) << "and nothing is sent to it";
    EXPECT_EQ(Window(1), b) << "a changed memo is updated in place";
    EXPECT_EQ(b->geometry, (TwipRect{3000, 4500, 3000, 1500}));
    ASSERT_EQ(CountMemos(*program), 3);
    EXPECT_EQ(platform.createdSlots.size(), created + 1) << "one window made, for d only";
    EXPECT_EQ(platform.createdSlots.back(), 2) << "in the slot c left free";
    const FakeMemoWindow* d = Window(2);
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->visible);
    EXPECT_EQ(d->text, "d");
    EXPECT_EQ(program->Settings.WriteCount(), writes) << "a reload never writes";
    EXPECT_EQ(Settings(), remote);
}

TEST_F(SyncFolderTest, TheWatcherFiringWithoutAChangeDoesNothing) {
    StartWith(A() + B());
    FakeMemoWindow* a = Window(0);
    const int texts = a->textSets;
    // The same bytes again, in a new file (a sync engine writing back what it got).
    EXPECT_TRUE(ChangeBehind(DecodeCp932(*platform.SettingsBytes())));
    EXPECT_TRUE(OnSettingsFileChanged(*program));
    EXPECT_EQ(Window(0), a);
    EXPECT_EQ(a->textSets, texts);
    EXPECT_EQ(program->Settings.WriteCount(), 0u);
    EXPECT_EQ(platform.watchCalls, 1) << "watched from the start-up on";
}

// After a save the file is compared with the bytes that save wrote: the same bytes in a new file are
// no change, other bytes of the same length are.
TEST_F(SyncFolderTest, AfterASaveTheSameBytesAgainAreNoChangeAndOthersOfTheSameLengthAre) {
    StartWith(A() + B());
    Drag(0, 150, 75);
    const std::size_t writes = program->Settings.WriteCount();
    FakeMemoWindow* b = Window(1);
    EXPECT_TRUE(ChangeBehind(A(1650, 375) + B()));
    EXPECT_FALSE(program->Settings.ChangedOnDisk());
    EXPECT_EQ(b->geometry, (TwipRect{1500, 3000, 3000, 1500}));

    EXPECT_TRUE(ChangeBehind(A(1650, 375) + B(1500, 3015)));
    EXPECT_EQ(b->geometry, (TwipRect{1500, 3015, 3000, 1500})) << "a move of the same length is seen";
    EXPECT_EQ(program->Settings.WriteCount(), writes);
}

TEST_F(SyncFolderTest, AFileTheReaderCannotUseLeavesTheMemosShown) {
    StartWith(A() + B());
    EXPECT_TRUE(ChangeBehind("\"broken"));
    EXPECT_EQ(CountMemos(*program), 2);
    EXPECT_NE(Window(1), nullptr);
}

TEST_F(SyncFolderTest, RemovingEveryMemoElsewhereOpensTheEditor) {
    StartWith(A());
    EXPECT_TRUE(ChangeBehind(""));
    EXPECT_EQ(CountMemos(*program), 0);
    EXPECT_TRUE(platform.editor.visible);
}

TEST_F(SyncFolderTest, ASaveAppliesAChangeItHasNotSeenFirst) {
    StartWith(A() + B());
    // Another computer moved b; this one moves a before the watcher has said anything.
    platform.ReplaceSettingsBehind(EncodeCp932(A() + B(3000, 4500)).bytes);
    FakeMemoWindow* b = Window(1);
    Drag(0, 150, 75);

    EXPECT_EQ(Settings(), A(1650, 375) + B(3000, 4500)) << "both moves are in the file";
    EXPECT_EQ(Window(1), b);
    EXPECT_EQ(b->geometry, (TwipRect{3000, 4500, 3000, 1500}));
}

// A drag saves only the memos marked as changed; a file read since the last save (by the watcher or
// by the check before the save) may have changed any memo, so the next save still writes them all.
TEST_F(SyncFolderTest, ASaveOfOneMovedMemoKeepsWhatTheFileBroughtSinceTheLastSave) {
    StartWith(A() + B());
    Drag(0, 150, 75);
    ASSERT_EQ(Settings(), A(1650, 375) + B());

    EXPECT_TRUE(ChangeBehind(A(1650, 375) + B(3000, 4500)));
    Drag(0, 150, 75);
    EXPECT_EQ(Settings(), A(1800, 450) + B(3000, 4500)) << "b as the watcher brought it";

    platform.ReplaceSettingsBehind(EncodeCp932(A(1800, 450) + B(4500, 4500)).bytes);
    Drag(0, 150, 75);
    EXPECT_EQ(Settings(), A(1950, 525) + B(4500, 4500)) << "b as the check before the save found it";
}

TEST_F(SyncFolderTest, APictureThisComputerLacksKeepsItsPathForTheOther) {
    StartWith(A());
    const std::string pictured = Record("p", 4500, 300, 3000, 1500, "0000000000", "/elsewhere/p.bmp");
    EXPECT_TRUE(ChangeBehind(A() + pictured));
    Drag(0, 150, 75);
    EXPECT_EQ(Settings(), A(1650, 375) + pictured) << "the next save still names the picture";
}

TEST_F(SyncFolderTest, AChangeArrivingDuringADragWaitsForTheRelease) {
    StartWith(A() + B());
    OnLabelMouseDown(*program, 0, MouseButton::Left, 0, 400, 200);
    EXPECT_FALSE(ChangeBehind(A() + B(3000, 4500))) << "deferred while the memo is held";
    EXPECT_EQ(Window(1)->geometry, (TwipRect{1500, 3000, 3000, 1500}));
    OnLabelMouseMove(*program, 0, 1, 0, 550, 275);
    OnLabelMouseUp(*program, 0, MouseButton::Left, 0, 550, 275);
    EXPECT_TRUE(OnSettingsFileChanged(*program));

    EXPECT_EQ(Window(1)->geometry, (TwipRect{3000, 4500, 3000, 1500}));
    EXPECT_EQ(Settings(), A(1650, 375) + B(3000, 4500));
}

TEST_F(SyncFolderTest, AMemoRemovedHereStaysRemovedWhenAnotherChangeArrives) {
    StartWith(A() + B() + C());
    // The other computer has not yet seen the peel-off when it moves c.
    // Peeled off without a save reaching the disk yet: the record stays in the file as it was.
    program->Memos[0].tag.clear();
    program->Memos[0].window.reset();
    EXPECT_TRUE(ChangeBehind(A() + B() + Record("c", 6000, 300)));
    EXPECT_EQ(CountMemos(*program), 2);
    EXPECT_EQ(Window(0), nullptr);
    EXPECT_EQ(Window(2)->geometry.left, 6000);
    EXPECT_TRUE(SaveAllMemos(*program));
    EXPECT_EQ(Settings(), B() + Record("c", 6000, 300));
}

// The editor is open over b when the other computer's file arrives.
TEST_F(SyncFolderTest, TheMemoBeingEdited) {
    struct Case {
        const char* name;
        std::string remote;    // the other computer's file
        MenuItem command;      // what the user then chooses
        std::string expected;  // the file afterwards
    };
    // 貼り替え of an edit made by the editor opened over b, as a new memo beside it: the editor's
    // left + margin + one step, its top + one step.
    const std::string pasted = Record("edit", 1500 + 15 + 213, 3000 + 160);
    const Case cases[] = {
        {"unchanged there: 貼り替え replaces it", A(4500, 300) + B(), MenuItem::M_FILE_HARIKAE,
         A(4500, 300) + Record("edit", 1500, 3000)},
        {"changed there: 貼り替え adds the edit beside it", A() + B(1500, 3000, "b2"),
         MenuItem::M_FILE_HARIKAE, A() + B(1500, 3000, "b2") + pasted},
        {"removed there: 貼り替え adds the edit", A(), MenuItem::M_FILE_HARIKAE, A() + pasted},
        {"changed there: や～めた keeps the other version", A() + B(1500, 3000, "b2"), MenuItem::M_FILE_YAME,
         A() + B(1500, 3000, "b2")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakePlatform fresh;
        Program prog(fresh);
        fresh.WriteSettingsBytes(EncodeCp932(A() + B()).bytes);
        ASSERT_TRUE(StartUp(prog, ""));
        OnLabelDoubleClick(prog, 1);
        ASSERT_TRUE(fresh.editor.visible);
        fresh.editor.text = "edit";
        fresh.ReplaceSettingsBehind(EncodeCp932(c.remote).bytes);
        EXPECT_TRUE(OnSettingsFileChanged(prog));
        EXPECT_TRUE(fresh.editor.visible) << "the edit goes on";
        EXPECT_EQ(fresh.editor.text, "edit");
        OnMenuCommand(prog, c.command);
        auto bytes = fresh.SettingsBytes();
        ASSERT_TRUE(bytes);
        EXPECT_EQ(DecodeCp932(*bytes), c.expected);
        EXPECT_FALSE(fresh.editor.visible);
    }
}

TEST(ConflictCopyNameTest, TheNamesOfTheThreeEnginesAndNoOthers) {
    struct Case {
        const char* name;
        const char* file;
        bool copy;
    };
    const Case cases[] = {
        {"syncthing", "KAMIBA.sync-conflict-20261220-101500-ABCDEFG.INI", true},
        {"nextcloud", "KAMIBA (conflicted copy 2026-12-20 101500).INI", true},
        {"dropbox", "KAMIBA (Taro's conflicted copy 2026-12-20).INI", true},
        {"the file itself", "KAMIBA.INI", false},
        {"its backup", "KAMIBA.INI.bak", false},
        {"a merged copy", "KAMIBA.sync-conflict-20261220-101500-ABCDEFG.INI.merged", false},
        {"another file's copy", "OTHER.sync-conflict-20261220-101500-ABCDEFG.INI", false},
        {"a plain copy", "KAMIBA (copy).INI", false},
        {"an empty conflict mark", "KAMIBA.sync-conflict-.INI", false},
        {"another extension", "KAMIBA (conflicted copy 2026-12-20).TXT", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsConflictCopyName(c.file, "KAMIBA.INI"), c.copy);
    }
}

TEST_F(SyncFolderTest, ConflictCopiesOfEachEngineAreMergedOnceAndMovedOut) {
    const char* names[] = {"KAMIBA.sync-conflict-20261220-101500-ABCDEFG.INI",
                           "KAMIBA (conflicted copy 2026-12-20 101500).INI",
                           "KAMIBA (Taro's conflicted copy 2026-12-20).INI"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        FakePlatform fresh;
        Program prog(fresh);
        fresh.WriteSettingsBytes(EncodeCp932(A() + B()).bytes);
        ASSERT_TRUE(StartUp(prog, ""));
        // The copy holds a as it is, b moved (the other side's version) and a new memo.
        const std::string copy = fresh.tempDir + "/" + name;
        WriteFile(copy, A() + B(3000, 4500) + C());
        EXPECT_FALSE(OnSettingsFileChanged(prog)) << "waits to settle";
        fresh.clockMs += kCopySettleMs;
        EXPECT_TRUE(OnSettingsFileChanged(prog));

        EXPECT_EQ(DecodeCp932(*fresh.SettingsBytes()), A() + B() + C()) << "b moved is b, no new memo";
        EXPECT_EQ(CountMemos(prog), 3);
        EXPECT_FALSE(fs::exists(copy));
        EXPECT_TRUE(fs::exists(fresh.stateFolder + "/merged/" + name));
        // Never twice.
        EXPECT_TRUE(OnSettingsFileChanged(prog));
        EXPECT_EQ(CountMemos(prog), 3);
    }
}

TEST_F(SyncFolderTest, ConflictCopiesFoundAtStartUpAreMergedOnceStillAndBoundedPerPass) {
    WriteSettings(A());
    const std::size_t copies = kMaxConflictCopiesPerPass + 2;
    for (std::size_t i = 0; i < copies; ++i) {
        WriteFile(Folder() + "/KAMIBA.sync-conflict-" + std::to_string(10 + i) + ".INI",
                  A() + Record("copy" + std::to_string(i), 4500, 300 + 150 * static_cast<int>(i)));
    }
    ASSERT_TRUE(Start());
    EXPECT_EQ(CountMemos(*program), 1) << "first seen at the start: they wait to settle";
    platform.clockMs += kCopySettleMs;
    EXPECT_FALSE(OnSettingsFileChanged(*program)) << "the rest wait for the next pass";
    EXPECT_EQ(CountMemos(*program), 1 + static_cast<int>(kMaxConflictCopiesPerPass));
    EXPECT_TRUE(OnSettingsFileChanged(*program));
    EXPECT_EQ(CountMemos(*program), 1 + static_cast<int>(copies));
}

}  // namespace
}  // namespace kamiba
