#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// What this computer knows about the versions of one settings file that it read and wrote, so that a
// version written elsewhere can be told apart from a reply to one written here. Kept in the user's
// state folder, never beside the settings file: the file itself is shared as it is.
namespace kamiba {

// A set of records as one number and a count, so that "this set plus those records is that set" is
// checked without keeping the set: the sum of every record's number mixed once more.
struct RecordSetSum {
    std::uint64_t sum = 0;
    std::size_t count = 0;
    void Add(std::uint64_t recordHash);
    bool operator==(const RecordSetSum&) const = default;
};

class SyncState {
public:
    // The number of the last version written here (0 before the first).
    std::uint64_t LastWrite() const { return lastWrite_; }

    // Records written here that no version from elsewhere has shown to be known there yet, each with
    // the number of the version that first held it.
    const std::unordered_map<std::uint64_t, std::uint64_t>& Unconfirmed() const { return unconfirmed_; }
    // Records that left this computer's memos (removed or changed, here or by a version from
    // elsewhere), with the number of the last version written here when they left and whether they
    // left by a change made here.
    struct Gone {
        std::uint64_t since = 0;
        bool here = false;
    };
    const std::unordered_map<std::uint64_t, Gone>& GoneRecords() const { return gone_; }
    // The records of the version last written here.
    const RecordSetSum& Written() const { return written_; }

    // A version was written here: held are its records, fresh those of them new since the version
    // before (written here for the first time, or back), left those it no longer holds.
    void WroteVersion(const std::vector<std::uint64_t>& held, const std::vector<std::uint64_t>& fresh,
                      const std::vector<std::uint64_t>& left);
    // Forgets the records written here that are no longer among held (the memos as read at start).
    void KeepOnly(const std::vector<std::uint64_t>& held);
    // Records written here that a version from elsewhere holds or has dealt with.
    void Confirm(std::uint64_t recordHash) { unconfirmed_.erase(recordHash); }
    // A record left the memos here: by a change made here (not yet written), or by a version from
    // elsewhere.
    void RecordGone(std::uint64_t recordHash, bool here);
    // A record is in the memos again.
    void RecordBack(std::uint64_t recordHash) { gone_.erase(recordHash); }

    // The state as text, and read back from text (anything malformed gives an empty state).
    std::string Serialise(std::string_view settingsPath) const;
    bool Parse(std::string_view text, std::string_view settingsPath);

    // How many records leave, the oldest first, once more than this many have gone.
    static constexpr std::size_t kMaxGone = 20000;
    static constexpr std::size_t kMaxBytes = std::size_t{16} << 20;

private:
    void TrimGone();

    std::uint64_t lastWrite_ = 0;
    std::unordered_map<std::uint64_t, std::uint64_t> unconfirmed_;
    std::unordered_map<std::uint64_t, Gone> gone_;
    RecordSetSum written_;
};

// The state file of a settings file in a state folder: a name made from the settings file's real path.
std::string SyncStateFileFor(const std::string& stateFolder, const std::string& settingsPath);

// Reads the state of a settings file (an empty state when there is none or it cannot be read), and
// writes it atomically, making the folder (mode 0700) when needed.
SyncState LoadSyncState(const std::string& stateFile, const std::string& settingsPath);
bool SaveSyncState(const std::string& stateFile, const std::string& settingsPath, const SyncState& state);

}  // namespace kamiba
