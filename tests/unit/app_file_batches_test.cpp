// A large settings file arriving from another computer: its records are applied at once and the
// windows follow in batches from the event loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/handlers.h"
#include "app/reach.h"
#include "fake/program_fixture.h"
#include "model/memo_set.h"
#include "model/sync.h"
#include "store/record_identity.h"

namespace kamiba {
namespace {

class FileBatchesTest : public ProgramFixture {
public:
    FileBatchesTest() { platform.batchFiles = true; }

    // count memos named prefix + number, each at a place of its own in the rows from row on.
    static std::string Memos(const std::string& prefix, int from, int count, int row = 0) {
        std::string file;
        for (int i = from; i < from + count; ++i) {
            file += Record(prefix + std::to_string(i), 15 * (i % 400), 15 * (row + i / 400));
        }
        return file;
    }

protected:
    void StartWith(const std::string& file) {
        WriteSettings(file);
        ASSERT_TRUE(Start());
    }

    // Delivers the batches asked for until none is; how many came.
    int RunBatches() {
        int batches = 0;
        while (program->FileBatchAsked) {
            const int asked = platform.fileBatchRequests;
            OnFileBatch(*program);
            ++batches;
            EXPECT_LE(platform.fileBatchRequests, asked + 1) << "one batch asks for one more at most";
            if (batches > 100000) break;
        }
        return batches;
    }

    // Every memo in use has a shown window that shows its record, and no free slot has one.
    void ExpectWindowsFollowRecords() {
        int inUse = 0;
        for (int slot = 0; slot <= program->LastMemoIndex; ++slot) {
            const Memo& m = MemoAt(slot);
            const FakeMemoWindow* w = Window(slot);
            if (!m.InUse()) {
                EXPECT_EQ(w, nullptr) << "a window left behind in free slot " << slot;
                continue;
            }
            ++inUse;
            ASSERT_NE(w, nullptr) << "no window for slot " << slot;
            EXPECT_TRUE(w->visible) << slot;
            EXPECT_EQ(w->text, m.label1.caption) << slot;
            // A dragged memo's window was put at its pixels.
            const bool dropped = w->pixelGeometry && w->pixelGeometry->left * 15 == m.left &&
                                 w->pixelGeometry->top * 15 == m.top;
            if (!dropped) {
                EXPECT_EQ(w->geometry, (TwipRect{m.left, m.top, m.width, m.height})) << slot;
            }
        }
        EXPECT_EQ(platform.Windows().size(), static_cast<std::size_t>(inUse));
    }

    std::vector<TwipRect> Places() {
        std::vector<TwipRect> places;
        ForEachMemoInUse(*program, [&](int, const Memo& m) {
            places.push_back({m.left, m.top, m.width, m.height});
        });
        return places;
    }
};

struct SizeRow {
    const char* name;
    std::string start;
    std::string arriving;
    bool batched;
};

const int kMany = static_cast<int>(kFileWindowBatch) * 2 + 10;

class FileBatchSizes : public FileBatchesTest, public ::testing::WithParamInterface<SizeRow> {};

// Small changes keep coming at once; a change of more windows than a batch holds has its records at
// once and its windows later, a batch at a time.
TEST_P(FileBatchSizes, WindowsFollowInBatchesOnlyWhenMoreThanABatchChange) {
    const SizeRow& row = GetParam();
    StartWith(row.start);
    const std::size_t windowsBefore = platform.Windows().size();
    ASSERT_TRUE(ChangeBehind(row.arriving));
    EXPECT_EQ(Settings(), row.arriving) << "nothing is written";
    if (!row.batched) {
        EXPECT_EQ(platform.fileBatchRequests, 0);
        ExpectWindowsFollowRecords();
        return;
    }
    EXPECT_EQ(platform.fileBatchRequests, 1);
    EXPECT_EQ(platform.Windows().size(), windowsBefore) << "no window made or taken down yet";
    const int batches = RunBatches();
    EXPECT_GE(batches, 2);
    EXPECT_LE(batches, kMany / static_cast<int>(kFileWindowBatch) + 2);
    ExpectWindowsFollowRecords();
    EXPECT_EQ(Settings(), row.arriving);
}

INSTANTIATE_TEST_SUITE_P(
    Files, FileBatchSizes,
    ::testing::Values(
        SizeRow{"AFewAdded", FileBatchesTest::Memos("m", 0, 3),
                FileBatchesTest::Memos("m", 0, 3) + FileBatchesTest::Memos("n", 0, 5, 10), false},
        SizeRow{"ABatchAdded", FileBatchesTest::Memos("m", 0, 3),
                FileBatchesTest::Memos("m", 0, 3) +
                    FileBatchesTest::Memos("n", 0, static_cast<int>(kFileWindowBatch), 10),
                false},
        SizeRow{"ManyAdded", FileBatchesTest::Memos("m", 0, 3),
                FileBatchesTest::Memos("m", 0, 3) + FileBatchesTest::Memos("n", 0, kMany, 10), true},
        SizeRow{"ManyRemoved", FileBatchesTest::Memos("m", 0, kMany), FileBatchesTest::Memos("m", 0, 3),
                true},
        SizeRow{"ManyMoved", FileBatchesTest::Memos("m", 0, kMany), FileBatchesTest::Memos("m", 0, kMany, 5),
                true},
        SizeRow{"OneChangedAmongMany", FileBatchesTest::Memos("m", 0, kMany),
                FileBatchesTest::Memos("m", 0, kMany - 1) + FileBatchesTest::Record("x", 15, 4000), false}),
    [](const ::testing::TestParamInfo<SizeRow>& row) { return std::string(row.param.name); });

// The memos' texts, sorted.
std::vector<std::string> Texts(const Program& p) {
    std::vector<std::string> texts;
    ForEachMemoInUse(p, [&](int, const Memo& m) { texts.push_back(m.label1.caption); });
    std::sort(texts.begin(), texts.end());
    return texts;
}

// A user's changes while the windows still follow (a memo from outside in a slot whose old window
// waits to be taken down, a drag, an arrangement of every memo, those without windows too) are made on
// the records, which the rest of the batches never set back; every save writes the whole set.
TEST_F(FileBatchesTest, ChangesMadeWhileTheWindowsFollowStay) {
    StartWith(Memos("m", 0, kMany));
    ASSERT_TRUE(ChangeBehind(Memos("m", 300, kMany - 300) + Memos("n", 0, kMany, 10)));
    ASSERT_TRUE(program->FileBatchAsked);

    EXPECT_EQ(AddMemoFromText(*program, "from outside"), 0) << "the first free slot, its old window waiting";
    OnFileBatch(*program);
    ASSERT_NE(Window(300), nullptr);
    OnLabelMouseDown(*program, 300, MouseButton::Left, 0, 400, 200);
    OnLabelMouseMove(*program, 300, 1, 0, 550, 275);
    OnLabelMouseUp(*program, 300, MouseButton::Left, 0, 550, 275);
    EXPECT_EQ(MemoAt(300).left, 4650);
    OnMenuCommand(*program, MenuItem::M_FILE_NARABI_R);
    const std::vector<TwipRect> arranged = Places();
    const std::string saved = Settings();
    ASSERT_TRUE(program->FileBatchAsked) << "windows still follow";

    RunBatches();
    EXPECT_EQ(Places(), arranged) << "the batches set no record back";
    ExpectWindowsFollowRecords();
    EXPECT_EQ(MemoAt(0).label1.caption, "from outside");
    EXPECT_EQ(CountMemos(*program), (kMany - 300) + kMany + 1);
    EXPECT_EQ(Settings(), saved) << "the batches write nothing";
    ASSERT_TRUE(SaveAllMemos(*program));
    EXPECT_EQ(Settings(), saved) << "the last save wrote the whole set already";
}

// A save while the windows still follow writes the file's whole set with the change, and what the
// save wrote is what every memo knows the file to hold.
TEST_F(FileBatchesTest, ASaveWhileTheWindowsFollowWritesTheWholeSet) {
    StartWith(Memos("m", 0, kMany));
    const std::string arriving = Memos("m", 0, kMany, 5) + Memos("n", 0, kMany, 10);
    ASSERT_TRUE(ChangeBehind(arriving));
    OnFileBatch(*program);
    ASSERT_TRUE(program->FileBatchAsked);
    ASSERT_EQ(Window(0)->geometry.top, 75) << "the first window follows its record already";

    OnLabelMouseDown(*program, 0, MouseButton::Left, 0, 400, 200);
    OnLabelMouseMove(*program, 0, 1, 0, 550, 275);
    OnLabelMouseUp(*program, 0, MouseButton::Left, 0, 550, 275);
    const std::string expected =
        Record("m0", 150, 150) + Memos("m", 1, kMany - 1, 5) + Memos("n", 0, kMany, 10);
    EXPECT_EQ(Settings(), expected);

    RunBatches();
    ExpectWindowsFollowRecords();
    ForEachMemoInUse(*program, [](int slot, const Memo& m) {
        EXPECT_TRUE(m.synced && m.syncedHash == RecordHash(m)) << "slot " << slot << " knows its record";
    });
    EXPECT_EQ(Settings(), expected);
    // The other computer takes the saved file and removes a memo: only that one goes.
    const std::string next = Record("m0", 150, 150) + Memos("m", 2, kMany - 2, 5) + Memos("n", 0, kMany, 10);
    ASSERT_TRUE(ChangeBehind(next));
    EXPECT_EQ(CountMemos(*program), 2 * kMany - 1);
    EXPECT_EQ(MemoAt(1).tag, "") << "m1 removed";
    ExpectWindowsFollowRecords();
}

// A second file while the windows of the first still follow: its records go on top at once, and the
// batches then bring every window in line with it, including windows made for memos it removes
// again and memos it changes before their windows came.
TEST_F(FileBatchesTest, ASecondFileWhileTheWindowsFollowIsAppliedOnTop) {
    StartWith(Memos("m", 0, 3));
    ASSERT_TRUE(ChangeBehind(Memos("m", 0, 3) + Memos("n", 0, kMany, 10)));
    OnFileBatch(*program);
    ASSERT_NE(Window(3), nullptr) << "n0 has its window";
    ASSERT_EQ(Window(3 + 400), nullptr) << "n400 has none yet";

    const std::string second = Memos("m", 0, 3) + Memos("n", 100, 100, 10) + Memos("n", 200, 100, 20) +
                               Memos("n", 300, 100, 10) + Memos("n", 500, kMany - 500, 10) +
                               Memos("p", 0, 300, 30);
    ASSERT_TRUE(ChangeBehind(second));
    EXPECT_EQ(platform.fileBatchRequests, 2) << "the batch asked for asks for no other";
    RunBatches();
    ExpectWindowsFollowRecords();
    WriteSettings(second);
    Program fresh(platform);
    fresh.Settings.SetPath(platform.SettingsPath());
    LoadMemoRecords(fresh);
    EXPECT_EQ(Texts(*program), Texts(fresh));
    EXPECT_EQ(MemoAt(3 + 200).top, 15 * 20) << "n200 moved before its window came";
}

// A file that removes every memo takes every window down in batches, then opens the editor as when
// the last memo goes; the memos as they were are kept as the backup first.
TEST_F(FileBatchesTest, AFileThatRemovesEveryMemoTakesEveryWindowDown) {
    StartWith(Memos("m", 0, kMany));
    ASSERT_TRUE(ChangeBehind(""));
    EXPECT_EQ(CountMemos(*program), 0);
    EXPECT_FALSE(platform.editor.visible) << "not before the windows are down";
    RunBatches();
    ExpectWindowsFollowRecords();
    EXPECT_TRUE(platform.Windows().empty());
    EXPECT_TRUE(platform.editor.visible);
    EXPECT_EQ(DecodeCp932(*platform.ReadFileStart(program->Settings.Path() + ".bak", 1 << 20)),
              Memos("m", 0, kMany));
}

// Without batches from the platform every window follows at once.
TEST_F(FileBatchesTest, APlatformWithoutBatchesHasEveryWindowAtOnce) {
    platform.batchFiles = false;
    StartWith(Memos("m", 0, 3));
    ASSERT_TRUE(ChangeBehind(Memos("n", 0, kMany, 10)));
    EXPECT_FALSE(program->FileBatchAsked);
    ExpectWindowsFollowRecords();
}

}  // namespace
}  // namespace kamiba
