// What a computer keeps of the versions of a settings file it read and wrote.
#include <gtest/gtest.h>

#include <string>

#include "store/sync_state.h"

namespace kamiba {
namespace {

// Checks the bookkeeping of written versions, records awaiting confirmation and records that have
// gone, along with its text form and its size limit. Most of the checks start from this state:
// version 1 writes records 1, 2 and 3, version 2 adds 4 and drops 3, and record 9 is then noted as
// gone without a write. The order matters, since versions are numbered by the calls to
// WroteVersion.
SyncState Sample() {
    SyncState state;
    state.WroteVersion({1, 2, 3}, {1, 2, 3}, {});
    state.WroteVersion({1, 2, 4}, {4}, {3});
    state.RecordGone(9, false);
    return state;
}

TEST(SyncStateTest, VersionsNumberTheirRecordsAndWhatLeft) {
    const SyncState state = Sample();
    EXPECT_EQ(state.LastWrite(), 2u);
    EXPECT_EQ(state.Unconfirmed().at(1), 1u) << "the version that first held it";
    EXPECT_EQ(state.Unconfirmed().at(4), 2u);
    EXPECT_FALSE(state.Unconfirmed().contains(3)) << "changed away from";
    EXPECT_TRUE(state.GoneRecords().at(3).here);
    EXPECT_EQ(state.GoneRecords().at(3).since, 2u);
    EXPECT_FALSE(state.GoneRecords().at(9).here);
    RecordSetSum written;
    // Only the last write counts: 3 left in version 2 and 9 was never written, so neither is in
    // the sum.
    for (std::uint64_t h : {4u, 1u, 2u}) written.Add(h);
    EXPECT_EQ(state.Written(), written) << "the set, in any order";
}

TEST(SyncStateTest, TheTextReadsBackOnlyForItsOwnFileAndWhole) {
    const SyncState state = Sample();
    const std::string text = state.Serialise("/home/u/Sync/KAMIBA.INI");
    SyncState back;
    ASSERT_TRUE(back.Parse(text, "/home/u/Sync/KAMIBA.INI"));
    // Serialising again compares everything the text carries without naming each field.
    EXPECT_EQ(back.Serialise("/home/u/Sync/KAMIBA.INI"), text);

    struct Case {
        const char* name;
        std::string text;
        const char* path;
    };
    const Case cases[] = {
        {"another settings file's", text, "/home/u/KAMIBA.INI"},
        {"another header", "kamiba-sync-state 2" + text.substr(text.find('\n')), "/home/u/Sync/KAMIBA.INI"},
        {"a line cut short", text + "u 12", "/home/u/Sync/KAMIBA.INI"},
        {"a word that is no number", text + "g 1z 2 1\n", "/home/u/Sync/KAMIBA.INI"},
        {"empty", "", "/home/u/Sync/KAMIBA.INI"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts filled, so the zero and the empty map below show that a failed Parse clears what
        // was there before.
        SyncState read = Sample();
        EXPECT_FALSE(read.Parse(c.text, c.path));
        EXPECT_EQ(read.LastWrite(), 0u) << "nothing half taken";
        EXPECT_TRUE(read.Unconfirmed().empty());
    }
}

// A file from elsewhere that removes tens of thousands of memos makes them gone in one version.
TEST(SyncStateTest, GoneRecordsOfOneVersionAreBoundedToo) {
    SyncState state;
    // No WroteVersion comes between these calls, so age by version can't pick which to drop.
    for (std::uint64_t h = 1; h <= 3 * SyncState::kMaxGone; ++h) {
        state.RecordGone(h, false);
        ASSERT_LE(state.GoneRecords().size(), SyncState::kMaxGone) << "after record " << h;
    }
    EXPECT_GE(state.GoneRecords().size(), SyncState::kMaxGone / 2) << "a trim keeps half";
}

TEST(SyncStateTest, GoneRecordsAreBoundedOldestFirst) {
    SyncState state;
    // Each record goes in its own version, so record 1 is the oldest when the last call passes the
    // limit by one.
    for (std::uint64_t h = 1; h <= SyncState::kMaxGone + 1; ++h) state.WroteVersion({}, {}, {h});
    EXPECT_LE(state.GoneRecords().size(), SyncState::kMaxGone);
    EXPECT_TRUE(state.GoneRecords().contains(SyncState::kMaxGone + 1)) << "the newest stays";
    EXPECT_FALSE(state.GoneRecords().contains(1)) << "the oldest goes";
}

}  // namespace
}  // namespace kamiba
