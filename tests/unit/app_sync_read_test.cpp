// A large settings file changed elsewhere is read and parsed off the event thread and applied when it
// has been read. The fake platform holds the background work until the test lets it run, and every
// file counts as large here.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/handlers.h"
#include "app/reach.h"
#include "fake/program_fixture.h"
#include "model/memo_set.h"
#include "model/sync.h"

namespace kamiba {
namespace {

class SyncReadTest : public ProgramFixture {
protected:
    static std::string A(int left = 1500, int top = 300) { return Record("a", left, top); }
    static std::string B(int left = 1500, int top = 3000) { return Record("b", left, top); }

    void SetUp() override {
        WriteSettings(A() + B());
        ASSERT_TRUE(Start());
        platform.holdBackgroundWork = true;
        program->Saves.readInBackgroundBytes = 0;
    }

    // Replaces the file behind the program; the watcher says so. The read goes to the background:
    // the watcher is asked to look again.
    void ArrivesBeingRead(const std::string& utf8) {
        EXPECT_FALSE(ChangeBehind(utf8));
        ASSERT_EQ(platform.backgroundWork.size(), 1u);
        EXPECT_TRUE(program->Saves.reading);
    }

    // A left-button drag of a memo's text by (dx, dy) twips.
    void Drag(int slot, int dx, int dy) {
        OnLabelMouseDown(*program, slot, MouseButton::Left, 0, 400, 200);
        OnLabelMouseMove(*program, slot, 1, 0, 400 + dx, 200 + dy);
        OnLabelMouseUp(*program, slot, MouseButton::Left, 0, 400 + dx, 200 + dy);
    }

    int LeftOf(int slot) { return Window(slot)->geometry.left; }
};

TEST_F(SyncReadTest, ALargeFileIsAppliedWhenItsReadEndsAndASmallOneAtOnce) {
    const std::size_t writes = program->Settings.WriteCount();
    ArrivesBeingRead(A() + B(3000));
    EXPECT_EQ(LeftOf(1), 1500) << "nothing applied while the file is read";
    // The watcher coming back meanwhile waits again, and starts no second read.
    EXPECT_FALSE(OnSettingsFileChanged(*program));
    EXPECT_EQ(platform.backgroundWork.size(), 1u);

    ASSERT_TRUE(platform.RunBackgroundWork());
    EXPECT_FALSE(program->Saves.reading);
    EXPECT_EQ(LeftOf(1), 3000);
    EXPECT_TRUE(OnSettingsFileChanged(*program)) << "the file applied is no change any more";
    EXPECT_TRUE(platform.backgroundWork.empty());
    EXPECT_EQ(program->Settings.WriteCount(), writes) << "applying never writes";

    program->Saves.readInBackgroundBytes = kReadFileInBackgroundBytes;
    EXPECT_TRUE(ChangeBehind(A() + B(4500)));
    EXPECT_EQ(LeftOf(1), 4500);
    EXPECT_TRUE(platform.backgroundWork.empty());
}

// A save asked for while the file is read waits for its records and then writes both: the memo
// moved here and the one moved elsewhere, as when the file is read at once and the memo moved then.
TEST_F(SyncReadTest, ASaveAskedForMeanwhileFollowsTheFileAndLosesNeither) {
    ArrivesBeingRead(A() + B(3000));
    const std::size_t writes = program->Settings.WriteCount();
    std::vector<std::string> told;
    Drag(0, 150, 75);
    AddMemoFromText(*program, "c",
                    [&told](int, const FileResult& saved) { told.push_back(saved ? "saved" : "failed"); });
    EXPECT_EQ(platform.backgroundWork.size(), 1u) << "no save starts while the file is read";
    EXPECT_EQ(program->Settings.WriteCount(), writes);
    EXPECT_EQ(Settings(), A() + B(3000));

    ASSERT_TRUE(platform.RunBackgroundWork());
    EXPECT_EQ(MemoAt(0).left, 1650) << "the move made here stays on top of the file";
    EXPECT_EQ(LeftOf(1), 3000);
    ASSERT_EQ(platform.backgroundWork.size(), 1u) << "the saves asked for follow, as one";
    EXPECT_TRUE(told.empty());
    ASSERT_TRUE(platform.RunBackgroundWork());
    EXPECT_EQ(told, (std::vector<std::string>{"saved"}));
    const std::string file = Settings();
    EXPECT_EQ(file.substr(0, (A() + B()).size()), A(1650, 375) + B(3000));
    EXPECT_NE(file.find("\"c\""), std::string::npos) << file;
    EXPECT_TRUE(platform.backgroundWork.empty());
    EXPECT_TRUE(OnSettingsFileChanged(*program)) << "our own save is no change from elsewhere";
}

// The memo was moved here, on the version shown, while the file moved it too: as with a move made
// just before such a file arrives, the move made here stays on top and goes back into the file.
TEST_F(SyncReadTest, AMemoMovedHereWhileTheFileMovedItKeepsTheMoveMadeHere) {
    ArrivesBeingRead(A() + B(3000, 4500));
    Drag(1, 150, 75);
    ASSERT_TRUE(platform.RunBackgroundWork());
    EXPECT_EQ(MemoAt(1).left, 1650);
    EXPECT_EQ(MemoAt(1).top, 3075);
    ASSERT_TRUE(platform.RunBackgroundWork());
    EXPECT_EQ(Settings(), A() + B(1650, 3075));
    EXPECT_TRUE(platform.backgroundWork.empty());
}

// The file read is applied only if it is still the one on disk: changed again while it was read,
// or replaced by another of the same size before the parse ended, the read is thrown away and the
// file read again. A change before the read begins is simply what the read finds.
TEST_F(SyncReadTest, AFileChangedAgainMeanwhileEndsAsItsLastVersion) {
    struct Case {
        const char* name;
        bool duringRead;     // replaced between the read of the bytes and the apply, else before the read
        bool watcherSaysSo;  // the watcher fires again meanwhile
    };
    const std::vector<Case> cases = {
        {"changed before the read began, the watcher firing meanwhile", false, true},
        {"changed before the read began, the watcher not yet", false, false},
        {"replaced before the parse ended, the watcher firing meanwhile", true, true},
        {"replaced before the parse ended, the watcher not yet", true, false},
    };
    int left = 1500;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ArrivesBeingRead(A() + B(left += 15));
        // Of the same size: only the file's identity and time tell.
        const std::string second = A() + B(left += 15);
        const std::size_t reads = c.duringRead ? 2 : 1;
        auto [work, done] = std::move(platform.backgroundWork.front());
        platform.backgroundWork.pop_front();
        if (!c.duringRead) platform.ReplaceSettingsBehind(EncodeCp932(second).bytes);
        work();
        if (c.duringRead) platform.ReplaceSettingsBehind(EncodeCp932(second).bytes);
        if (c.watcherSaysSo) {
            EXPECT_FALSE(OnSettingsFileChanged(*program)) << "still being read";
        }
        done();
        for (std::size_t again = 1; again < reads; ++again) {
            EXPECT_EQ(LeftOf(1), left - 30) << "the file read first is never applied";
            ASSERT_EQ(platform.backgroundWork.size(), 1u) << "it is read again";
            ASSERT_TRUE(platform.RunBackgroundWork());
        }
        EXPECT_EQ(LeftOf(1), left);
        EXPECT_EQ(Settings(), second);
        EXPECT_TRUE(OnSettingsFileChanged(*program));
        EXPECT_TRUE(platform.backgroundWork.empty());
    }
}

TEST_F(SyncReadTest, AFileGoneBeforeItIsReadTakesNoMemoAway) {
    ArrivesBeingRead(A() + B(3000));
    ASSERT_EQ(std::remove(platform.settingsPath.c_str()), 0);
    ASSERT_TRUE(platform.RunBackgroundWork());
    EXPECT_EQ(CountMemos(*program), 2);
    EXPECT_TRUE(platform.backgroundWork.empty());
    // Put back, it is read as any change.
    ArrivesBeingRead(A() + B(3000));
    ASSERT_TRUE(platform.RunBackgroundWork());
    EXPECT_EQ(LeftOf(1), 3000);
}

TEST_F(SyncReadTest, EndingTheProgramWhileTheFileIsReadAppliesItAndWritesWhatWasDue) {
    ArrivesBeingRead(A() + B(3000));
    Drag(0, 150, 75);
    QuitProgram(*program);
    EXPECT_TRUE(platform.backgroundWork.empty());
    EXPECT_EQ(Settings(), A(1650, 375) + B(3000));
}

}  // namespace
}  // namespace kamiba
