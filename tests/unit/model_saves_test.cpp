// Saves written off the event thread: one at a time, what comes meanwhile in the one after, nothing
// lost at the end. The fake platform holds the background work until the test lets it run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/handlers.h"
#include "app/reach.h"
#include "fake/memo_fixture.h"
#include "file_bytes.h"
#include "model/memo_set.h"
#include "model/sync.h"
#include "store/record_identity.h"
#include "store/sync_state.h"

namespace kamiba {
namespace {

class SavesTest : public MemoFixture {
protected:
    void SetUp() override {
        StartWith({Record("first"), Record("second", 5000)});
        platform.holdBackgroundWork = true;
    }

    bool FileHas(const std::string& text) const { return Settings().find(text) != std::string::npos; }

    // Adds a memo from outside, noting how its save ended.
    void Add(const std::string& text) {
        AddMemoFromText(*program, text, [this, text](int, const FileResult& saved) {
            told.push_back(text + (saved ? ":saved" : ":failed"));
        });
    }

    std::vector<std::string> told;
};

TEST_F(SavesTest, ChangesMadeDuringASaveGoTogetherIntoTheNextOne) {
    const std::size_t writes = program->Settings.WriteCount();
    Add("alpha");
    // The bytes are taken, the write waits for the worker: the file is as it was.
    ASSERT_EQ(platform.backgroundWork.size(), 1u);
    EXPECT_TRUE(SaveInProgress(*program));
    EXPECT_FALSE(FileHas("alpha"));
    Add("beta");
    Add("gamma");
    // One save at a time: the two later ones wait for it, as one.
    EXPECT_EQ(platform.backgroundWork.size(), 1u);

    ASSERT_TRUE(platform.RunBackgroundWork());
    EXPECT_TRUE(FileHas("alpha"));
    EXPECT_FALSE(FileHas("beta"));
    EXPECT_EQ(told, (std::vector<std::string>{"alpha:saved"}));
    ASSERT_EQ(platform.backgroundWork.size(), 1u);

    ASSERT_TRUE(platform.RunBackgroundWork());
    EXPECT_TRUE(FileHas("beta"));
    EXPECT_TRUE(FileHas("gamma"));
    EXPECT_EQ(told, (std::vector<std::string>{"alpha:saved", "beta:saved", "gamma:saved"}));
    EXPECT_EQ(program->Settings.WriteCount(), writes + 2);
    EXPECT_FALSE(SaveInProgress(*program));
    EXPECT_TRUE(platform.backgroundWork.empty());
}

TEST_F(SavesTest, EndingTheProgramWaitsForTheSaveWrittenAndTheOneDue) {
    Add("alpha");
    Add("beta");
    QuitProgram(*program);
    EXPECT_EQ(platform.finishBackgroundCalls, 1);
    EXPECT_TRUE(FileHas("alpha"));
    EXPECT_TRUE(FileHas("beta"));
    EXPECT_EQ(told, (std::vector<std::string>{"alpha:saved", "beta:saved"}));
    EXPECT_TRUE(platform.backgroundWork.empty());
    EXPECT_FALSE(SaveInProgress(*program));
}

TEST_F(SavesTest, TheFileIsLookedAtAgainOnlyAfterTheSaveBeingWritten) {
    Add("alpha");
    // Our own rename must not be taken for another computer's file, nor another's applied under it.
    EXPECT_FALSE(ChangeBehind(Record("elsewhere")));
    ASSERT_TRUE(platform.RunBackgroundWork());
    EXPECT_TRUE(OnSettingsFileChanged(*program));
}

TEST_F(SavesTest, AMemoChangedDuringTheWriteIsStillKnownByTheRecordWritten) {
    Add("alpha");
    Memo& m = MemoAt(2);
    const std::uint64_t written = RecordHash(m);
    m.label1.caption = "alpha, changed";
    MarkMemoChanged(*program, 2);
    ASSERT_TRUE(platform.RunBackgroundWork());
    // The file holds the record as it was when its bytes were taken, not the memo as it is now.
    EXPECT_TRUE(m.synced);
    EXPECT_EQ(m.syncedHash, written);
    SaveMarkedMemos(*program);
    ASSERT_TRUE(platform.RunBackgroundWork());
    EXPECT_TRUE(FileHas("alpha, changed"));
    EXPECT_EQ(m.syncedHash, RecordHash(m));
}

TEST_F(SavesTest, AFailedWriteTellsTheCallerThenShowsWhyWithoutWaiting) {
    program->Settings.SetPath(platform.tempDir + "/missing/KAMIBA.INI");
    Add("alpha");
    EXPECT_TRUE(platform.messages.empty());
    ASSERT_TRUE(platform.RunBackgroundWork());
    EXPECT_EQ(told, (std::vector<std::string>{"alpha:failed"}));
    ASSERT_EQ(platform.messages.size(), 1u);
    const std::string& text = platform.messages[0].text;
    EXPECT_EQ(text.substr(0, text.find('\n')), "データの書き込みに失敗しました。");
    EXPECT_NE(text.find("\n" + platform.tempDir + "/missing/KAMIBA.INI: "), std::string::npos) << text;
    EXPECT_FALSE(platform.messages[0].waited);
    ASSERT_EQ(platform.errorLines.size(), 1u);
    // The next save tries again with everything.
    Add("beta");
    ASSERT_TRUE(platform.RunBackgroundWork());
    EXPECT_EQ(platform.errorLines.size(), 2u);
}

// What this computer knows of the file's versions: taken with a save's bytes, kept (and stored) only
// once they are written.
TEST_F(SavesTest, TheVersionKnownIsTheOneWrittenAndIsStoredWithIt) {
    const auto stored = [this] { return LoadSyncState(program->SyncStateFile, program->Settings.Path()); };
    ASSERT_FALSE(program->SyncStateFile.empty());
    const std::uint64_t before = program->Sync.LastWrite();
    Add("alpha");
    Memo& m = MemoAt(2);
    const std::uint64_t written = RecordHash(m);
    // Nothing is known of a version before its bytes are on disk.
    EXPECT_EQ(program->Sync.LastWrite(), before);
    EXPECT_EQ(stored().LastWrite(), before);
    m.label1.caption = "alpha, changed";
    MarkMemoChanged(*program, 2);
    const std::uint64_t changed = RecordHash(m);
    ASSERT_TRUE(platform.RunBackgroundWork());

    for (const SyncState& state : {program->Sync, stored()}) {
        EXPECT_EQ(state.LastWrite(), before + 1);
        ASSERT_TRUE(state.Unconfirmed().contains(written));
        EXPECT_EQ(state.Unconfirmed().at(written), before + 1);
        EXPECT_FALSE(state.Unconfirmed().contains(changed));
    }
    // The change made during the write is the next version's, and the record written leaves with it.
    SaveMarkedMemos(*program);
    ASSERT_TRUE(platform.RunBackgroundWork());
    for (const SyncState& state : {program->Sync, stored()}) {
        EXPECT_EQ(state.LastWrite(), before + 2);
        EXPECT_TRUE(state.Unconfirmed().contains(changed));
        EXPECT_FALSE(state.Unconfirmed().contains(written));
        EXPECT_TRUE(state.GoneRecords().contains(written));
    }
}

TEST_F(SavesTest, AFailedWriteIsNoVersion) {
    const std::string stateBefore = ReadBytes(program->SyncStateFile);
    const std::uint64_t before = program->Sync.LastWrite();
    program->Settings.SetPath(platform.tempDir + "/missing/KAMIBA.INI");
    Add("alpha");
    ASSERT_TRUE(platform.RunBackgroundWork());
    EXPECT_EQ(program->Sync.LastWrite(), before);
    EXPECT_TRUE(program->Sync.Unconfirmed().empty());
    EXPECT_FALSE(MemoAt(2).synced);
    EXPECT_EQ(ReadBytes(program->SyncStateFile), stateBefore);
}

}  // namespace
}  // namespace kamiba
