#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/program.h"
#include "store/sync_state.h"

// One memo set kept in step with a settings file that another computer may change (a folder kept
// alike by a file-sync engine).
namespace kamiba {

// Applies memos read from the settings file to the memo set. A memo whose record is unchanged on
// both sides keeps its window untouched; one changed in the file is updated in place (its window
// stays); records new in the file get windows. A memo whose record left the file loses its window
// only when the file comes from a version that held it (Sync: the file holds a record first written
// here in that version or later, or is the version last written here less records only this
// computer had); otherwise the file was written before that version reached the other computer, and
// the memo stays for the next save (FileBehindMemos). In the same way a record removed or changed
// here does not come back from such a file. A memo changed here since the file was last read or
// written keeps its change, and a memo added here stays. Records are matched by their identity
// first, then by place and text, then by text, then by place (only memos the other computer knew).
void ApplyFileMemos(Program& p, std::vector<MemoFields> fileMemos);

// When the settings file no longer holds what was last read or written, reads it with every rule of
// the reader and applies it; false when nothing was applied. A damaged file (cut short, or broken off
// at a record) is not applied and never becomes the backup: the next save writes the memos over it.
// Before a file removes every memo, or more than half of kManyMemosForBackup or more, the memos as
// they were are kept as path + ".bak". Never writes the settings file.
bool ReloadSettingsFile(Program& p);
// The same for a file of Program::Saves.readInBackgroundBytes or more, read and parsed off the event
// thread on the saves' one background slot (Saves.reading; saves asked for meanwhile wait): true
// when the read was started. Its records are applied on the event thread when it ends, only if the
// file is still the one read (device, inode, size, time), else it is read again; the saves asked for
// meanwhile follow. False (nothing started) for a smaller or unchanged file, while the slot is taken
// or the program ends, or where the platform has no background work: ReloadSettingsFile then.
bool ReadSettingsFileInBackground(Program& p);
inline constexpr int kManyMemosForBackup = 20;

// A file that makes, changes or removes more memo windows than this has its records applied at once
// and its windows follow in batches from the event loop (Platform::RequestFileBatch), so that the
// program answers meanwhile; each batch holds up to kFileWindowBatch windows and ends after
// kFileWindowBatchMs.
inline constexpr std::size_t kFileWindowBatch = 250;
inline constexpr std::int64_t kFileWindowBatchMs = 25;
// The batch waits for the window system (Platform::WaitForWindowSystem) after every so many windows
// and at its end, and its time includes those waits.
inline constexpr std::size_t kFileWindowsPerWait = 10;
// Brings the next batch of the windows that follow a file in line with their records (made, set or
// taken down); true while more are due.
bool FileWindowsBatch(Program& p);

// What one save writes, taken from the memos together with its bytes (they may change while the
// file is written): each slot it writes as it is then, and the version of the file it makes.
struct WrittenVersion {
    struct Slot {
        std::size_t slot = 0;
        unsigned uses = 0;  // Memo::uses then: a slot taken afresh since holds another memo
        bool inUse = false;
        std::uint64_t hash = 0;
    };
    bool all = false;  // every memo is written; else only the marked ones, the others as they were
    std::vector<Slot> slots;
    std::size_t removed = 0;  // how many of RemovedSinceSync it covers
    // For SyncState::WroteVersion: the version's records, those new in it, those it no longer holds.
    std::vector<std::uint64_t> held;
    std::vector<std::uint64_t> fresh;
    std::vector<std::uint64_t> left;
    // Whether Sync counts it as a version (false for a save whose bytes the file already holds and
    // that changes nothing Sync knows).
    bool counts = true;
};
// Takes the version a save of every memo (all) or of the marked ones writes; before the bytes are
// taken, which clears the marks.
WrittenVersion TakeWrittenVersion(const Program& p, bool all, const std::vector<std::size_t>& marked);
// Whether a save that writes nothing (the file holds its bytes already) still changes what Sync knows.
bool WrittenVersionChangesSync(const Program& p, const WrittenVersion& version);
// Sync as it is once the version is written, to be stored with the write.
SyncState SyncAfter(const Program& p, const WrittenVersion& version);
// The save of the version succeeded: the slots it wrote (not taken afresh since) are what the file
// holds, a record written for a slot taken afresh meanwhile is gone here, and Sync records the
// version. The state file is not written here: the save writes it with its bytes.
void MarkVersionWritten(Program& p, const WrittenVersion& version);

// After the start-up has read the file: takes what this computer knows of the file's versions from
// the state folder (Platform::StateFolder).
void LoadSyncStateFor(Program& p);
// Writes Sync to its state file.
void StoreSyncState(Program& p);

// How many conflict copies one pass merges, and how many it looks at; the rest wait for the next pass.
inline constexpr std::size_t kMaxConflictCopiesPerPass = 8;
inline constexpr std::size_t kMaxConflictCopiesSeen = 64;
// How long a conflict copy's size and time must have been still before it is merged.
inline constexpr std::int64_t kCopySettleMs = 1000;

struct CopyMerge {
    int added = 0;         // memos added
    bool waiting = false;  // a copy waits to settle (or for the next pass): look again soon
};

// Merges the conflict copies beside the settings file that read as sound settings files (every record
// whole, the text decodable) once they have been still for kCopySettleMs: adds their memos that the
// memo set does not hold (MergeCopyRecords), saves, and then moves each merged copy out of the
// shared folder into the state folder's "merged" folder (or renames it to its name + ".merged"
// without a state folder). A copy that is not sound is left as it is and never marked merged.
CopyMerge MergeConflictCopies(Program& p);

// Adds the records of a conflict copy that match no memo as new memos (not yet saved). A copy is
// another version of the same memos: its records are matched as a file's are, by identity (a clock's
// or text calendar's without its text), by place and text, then by text; a record removed or changed
// on either computer since is no new memo. Gives how many were added.
int MergeCopyRecords(Program& p, std::vector<MemoFields> records);

}  // namespace kamiba
