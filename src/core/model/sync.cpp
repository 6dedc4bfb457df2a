// The memo set kept in step with a settings file changed elsewhere.
#include "model/sync.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>

#include "design/calendar_modes.h"
#include "model/memo_set.h"
#include "model/picture.h"
#include "store/conflict_copies.h"
#include "store/option_string.h"
#include "store/record_identity.h"
#include "store/settings_charset.h"
#include "store/settings_reader.h"
#include "store/sync_state.h"

namespace kamiba {

namespace {

// Records of the file by a key, each taken at most once.
class RecordIndex {
public:
    template <typename Key>
    RecordIndex(const std::vector<MemoFields>& memos, const std::vector<char>& taken, Key key) {
        for (std::size_t r = 0; r < memos.size(); ++r) {
            if (!taken[r]) entries_.emplace_back(key(memos[r]), static_cast<int>(r));
        }
        std::sort(entries_.begin(), entries_.end());
    }
    explicit RecordIndex(const std::vector<std::uint64_t>& keys) {
        entries_.reserve(keys.size());
        for (std::size_t r = 0; r < keys.size(); ++r) entries_.emplace_back(keys[r], static_cast<int>(r));
        std::sort(entries_.begin(), entries_.end());
    }

    // The first record not yet taken with this key, marked taken; -1 when none.
    int Take(std::uint64_t key, std::vector<char>& taken) {
        auto it = std::lower_bound(entries_.begin(), entries_.end(), std::make_pair(key, -1));
        for (; it != entries_.end() && it->first == key; ++it) {
            const auto r = static_cast<std::size_t>(it->second);
            if (!taken[r]) {
                taken[r] = 1;
                return it->second;
            }
        }
        return -1;
    }

private:
    std::vector<std::pair<std::uint64_t, int>> entries_;
};

std::uint64_t PlaceKey(const MemoFields& m) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(m.left)) << 32) |
           static_cast<std::uint32_t>(m.top);
}

// A clock or a text calendar: its text is made anew every minute or day, on each computer by itself.
bool GeneratedText(const MemoFields& m) {
    const CalendarModeRow* row = CalendarModeOf(OptionAt(m.label1.tag, opt::kCalendarMode));
    return row != nullptr && row->kind != CalendarModeKind::Picture;
}

// The text a memo is known by: the macro source of a memo running macros, none for a generated text.
std::string_view MatchText(const MemoFields& m) {
    if (GeneratedText(m)) return {};
    return OwnText(m);
}

std::uint64_t TextKey(const MemoFields& m) {
    return HashBytes(MatchText(m));
}

std::uint64_t PlaceAndTextKey(const MemoFields& m) {
    return HashBytes(MatchText(m), PlaceKey(m) ^ kHashSeed);
}

// The record's identity without a generated text: a clock is the same memo whatever time it shows.
std::uint64_t MatchIdentity(const MemoFields& m) {
    if (!GeneratedText(m)) return RecordHash(m);
    MemoFields plain = m;
    plain.label1.caption.clear();
    return RecordHash(plain);
}

bool EditorHoldsSlot(Program& p, int slot) {
    return slot == p.CurrentMemo && p.platform.Editor().IsVisible();
}

// A picture that cannot be shown here keeps its path: the file is another computer's as much as
// this one's, and a path cleared here would go back to it with the next save.
void ShowFilePicture(Program& p, int slot, const std::string& path) {
    Memo& m = SlotMemo(p, slot);
    if (path.empty()) {
        ClearMemoPicture(p, slot);
        return;
    }
    if (!ReadMemoPicture(p, slot)) m.image1.tag = path;
}

// The window of the slot follows its record in a later batch (Program::FileWindowsDue).
void WindowLater(Program& p, int slot) {
    Memo& m = SlotMemo(p, slot);
    if (m.windowDue) return;
    m.windowDue = true;
    p.FileWindowsDue.push_back(slot);
}

// later: the window follows in a batch (WindowLater) instead of at once.
void TakeFileRecord(Program& p, int slot, MemoFields&& record, std::uint64_t hash, bool later) {
    Memo& m = SlotMemo(p, slot);
    const bool samePicture = m.image1.tag == record.image1.tag && m.image1.loaded;
    MemoImage1 image = m.image1;
    static_cast<MemoFields&>(m) = std::move(record);
    m.tag = std::to_string(slot);
    if (samePicture) {
        m.image1 = std::move(image);
    } else {
        const std::string path = m.image1.tag;
        m.image1 = MemoImage1{};
        m.image1.tag = path;
        ShowFilePicture(p, slot, path);
    }
    m.synced = true;
    m.syncedHash = hash;
    if (later) {
        WindowLater(p, slot);
        return;
    }
    // A memo that a start-up in batches has not shown yet keeps no window: its batch shows it.
    ShowMemoParts(m, kAllMemoParts);
    if (m.window) m.window->Repaint();
}

// later: a window the slot has is taken down in a batch.
void RemoveMemo(Program& p, int slot, bool later) {
    Memo& m = SlotMemo(p, slot);
    m.tag.clear();
    m.image1 = MemoImage1{};
    m.label1.tag = std::string(kDefaultOptions);
    m.synced = false;
    if (!m.window) return;
    if (later) {
        WindowLater(p, slot);
        return;
    }
    m.window->Hide();
    m.window.reset();
}

// from: as for FindFreeMemoSlot; it becomes the slot after the new memo's. later: the window is made
// and shown in a batch, in a slot that holds no old window.
int AddMemo(Program& p, MemoFields&& record, std::uint64_t hash, int& from, bool later = false) {
    const int slot = later ? FindFreeSlotWindowLater(p, from) : FindFreeMemoSlot(p, from);
    from = slot + 1;
    TakeFileRecord(p, slot, std::move(record), hash, later);
    if (!later) SlotMemo(p, slot).window->Show();
    return slot;
}

// Brings the window of a slot whose record a file changed in line with it: made and shown, set from
// the record as it is now, or taken down when the slot is free. False when there was nothing to do
// (a memo removed again before its window came).
bool FollowRecord(Program& p, int slot) {
    Memo& m = SlotMemo(p, slot);
    if (!m.InUse()) {
        if (!m.window) return false;
        m.window->Hide();
        m.window.reset();
        return true;
    }
    const bool fresh = !m.window;
    SyncMemoWindow(p, slot);
    m.window->Repaint();
    if (fresh) m.window->Show();
    return true;
}

}  // namespace

namespace {

// What a version read from disk shows of the versions written here. A record first written here in
// version n that the file holds proves the file comes from version n or later (the other computer
// can only have it from there): every record written here up to n is known there. A file that is
// the version last written here less some records that only this computer had is an answer to it:
// those records were removed there.
class Ancestry {
public:
    Ancestry(const SyncState& state, const std::vector<std::uint64_t>& hashes) : state_(state) {
        const auto& unconfirmed = state.Unconfirmed();
        RecordSetSum file;
        std::unordered_set<std::uint64_t> inFile;
        inFile.reserve(hashes.size());
        for (const std::uint64_t h : hashes) {
            file.Add(h);
            inFile.insert(h);
            if (const auto it = unconfirmed.find(h); it != unconfirmed.end())
                from_ = std::max(from_, it->second);
        }
        RecordSetSum answered = file;
        for (const auto& [h, since] : unconfirmed) {
            if (!inFile.contains(h)) answered.Add(h);
        }
        answer_ = state.LastWrite() > 0 && answered.count > file.count && answered == state.Written();
    }

    // Whether the computer that wrote the file knew this record (a record not written here came
    // from elsewhere, so it did).
    bool KnownThere(std::uint64_t h) const {
        const auto& unconfirmed = state_.Unconfirmed();
        const auto it = unconfirmed.find(h);
        return it == unconfirmed.end() || it->second <= from_ || answer_;
    }

    // Whether a record that left the memos here holds in the file only because the file was written
    // before that version reached the other computer.
    bool Stale(std::uint64_t h) const {
        const auto& gone = state_.GoneRecords();
        const auto it = gone.find(h);
        return it != gone.end() && it->second.here && it->second.since > from_;
    }

    // The records written here that the file shows to be known there now.
    std::vector<std::uint64_t> NowKnown(const std::vector<std::uint64_t>& hashes) const {
        std::vector<std::uint64_t> known;
        for (const auto& [h, since] : state_.Unconfirmed()) {
            if (since <= from_ || answer_) known.push_back(h);
        }
        for (const std::uint64_t h : hashes) {
            if (state_.Unconfirmed().contains(h)) known.push_back(h);
        }
        return known;
    }

private:
    const SyncState& state_;
    std::uint64_t from_ = 0;
    bool answer_ = false;
};

}  // namespace

void StoreSyncState(Program& p) {
    if (!p.SyncStateFile.empty()) SaveSyncState(p.SyncStateFile, p.Settings.Path(), p.Sync);
}

void ApplyFileMemos(Program& p, std::vector<MemoFields> file) {
    const std::size_t count = file.size();
    std::vector<std::uint64_t> hashes(count);
    for (std::size_t r = 0; r < count; ++r) hashes[r] = RecordHash(file[r]);
    const Ancestry ancestry(p.Sync, hashes);
    std::vector<char> taken(count, 0);
    std::vector<int> matchOf(static_cast<std::size_t>(p.LastMemoIndex + 1), -1);

    // The records this memo set last read or wrote, still there byte for byte.
    {
        RecordIndex byRecord(hashes);
        ForEachMemoInUse(p, [&](int slot, Memo& m) {
            if (m.synced) matchOf[static_cast<std::size_t>(slot)] = byRecord.Take(m.syncedHash, taken);
        });
        // A memo removed here stays removed while the file still holds it as it was, and also
        // against files that come later from before the next save reaches the other computer.
        for (std::uint64_t h : p.RemovedSinceSync) {
            byRecord.Take(h, taken);
            p.Sync.RecordGone(h, true);
        }
        ForEachSlot(p, [&](int, const Memo& m) {
            if (m.InUse() || !m.synced) return;
            byRecord.Take(m.syncedHash, taken);
            p.Sync.RecordGone(m.syncedHash, true);
        });
    }
    // The records changed elsewhere: the same place and text, the same text (moved), the same place.
    // Only a memo the other computer knew can have been changed there; without such a memo (a file
    // of memos new here) no index is sorted.
    std::vector<int> unmatched;
    ForEachMemoInUse(p, [&](int slot, const Memo& m) {
        if (m.synced && matchOf[static_cast<std::size_t>(slot)] < 0 && ancestry.KnownThere(m.syncedHash))
            unmatched.push_back(slot);
    });
    for (auto key : {PlaceAndTextKey, TextKey, PlaceKey}) {
        if (unmatched.empty()) break;
        RecordIndex index(file, taken, key);
        std::erase_if(unmatched, [&](int slot) {
            int& match = matchOf[static_cast<std::size_t>(slot)];
            match = index.Take(key(SlotMemo(p, slot)), taken);
            return match >= 0;
        });
    }

    // Windows to make, set or take down: more than a batch of them follow from the event loop, and so
    // do those of a file that comes while the last one's windows still follow.
    std::size_t windowWork = 0;
    for (std::size_t r = 0; r < count; ++r) windowWork += taken[r] ? 0U : 1U;
    ForEachMemoInUse(p, [&](int slot, const Memo& m) {
        const int r = matchOf[static_cast<std::size_t>(slot)];
        if (m.synced && (r < 0 || hashes[static_cast<std::size_t>(r)] != m.syncedHash)) ++windowWork;
    });
    if (!p.FileBatchAsked && windowWork > kFileWindowBatch) p.FileBatchAsked = p.platform.RequestFileBatch();
    const bool later = p.FileBatchAsked;

    ForEachMemoInUse(p, [&](int slot, Memo& m) {
        if (!m.synced) return;  // added here, not in the file yet
        const int r = matchOf[static_cast<std::size_t>(slot)];
        if (RecordHash(m) != m.syncedHash) {
            // Changed here: the change goes on top of the file's version.
            if (r >= 0) m.syncedHash = hashes[static_cast<std::size_t>(r)];
            return;
        }
        if (r < 0) {
            if (!ancestry.KnownThere(m.syncedHash)) {
                // Written here after the version the file comes from: not removed there, only not
                // seen yet. The next save writes it again.
                m.synced = false;
                p.FileBehindMemos = true;
                return;
            }
            if (EditorHoldsSlot(p, slot)) p.EditedMemoReplaced = true;
            p.Sync.RecordGone(m.syncedHash, false);
            RemoveMemo(p, slot, later);
            return;
        }
        const auto k = static_cast<std::size_t>(r);
        if (hashes[k] == m.syncedHash) return;  // untouched
        if (EditorHoldsSlot(p, slot)) p.EditedMemoReplaced = true;
        p.Sync.RecordGone(m.syncedHash, false);
        p.Sync.RecordBack(hashes[k]);
        TakeFileRecord(p, slot, std::move(file[k]), hashes[k], later);
    });
    // Slots are only taken from here on, never freed: each search goes on from the last one.
    int nextFree = 0;
    for (std::size_t r = 0; r < count; ++r) {
        if (taken[r]) continue;
        // A version of a memo removed or changed here, from a file written before that reached the
        // other computer: it stays gone, and the next save writes the file without it.
        if (ancestry.Stale(hashes[r])) {
            p.FileBehindMemos = true;
            continue;
        }
        p.Sync.RecordBack(hashes[r]);
        AddMemo(p, std::move(file[r]), hashes[r], nextFree, later);
    }
    for (const std::uint64_t h : ancestry.NowKnown(hashes)) p.Sync.Confirm(h);
    p.RemovedSinceSync.clear();
    for (Memo& m : p.Memos) {
        if (!m.InUse()) m.synced = false;
    }
    StoreSyncState(p);
}

namespace {

// Whether a file read while the program runs is not a version to apply: cut short or broken off at
// a record (a writer stopped halfway, a disk that lost its end).
bool Damaged(const ParsedSettings& parsed) {
    return parsed.stoppedAtError || parsed.cut;
}

// The memos as they were, written as the backup before a file from disk removed most of them.
void KeepAsBackup(Program& p, const std::vector<MemoFields>& previous) {
    std::vector<const MemoFields*> view;
    view.reserve(previous.size());
    for (const MemoFields& m : previous) view.push_back(&m);
    const EncodedFile bytes = EncodeSettings(view);
    if (FileResult kept = WriteFileAtomically(p.Settings.Path() + ".bak", bytes.bytes); !kept) {
        p.platform.ReportError("the memos could not be kept as a backup: " + kept.Error().Describe());
    }
}

// A file that removes every memo, or more than half of 20 or more.
bool RemovesMost(int before, int after) {
    return before > 0 && (after == 0 || (before >= kManyMemosForBackup && after * 2 < before));
}

// Applies the file just read (Load or TakeRead); false when nothing was applied.
bool ApplyReadFile(Program& p, ParsedSettings parsed) {
    // A file that could not be read holds nothing to apply: the memos shown stay, and the next save
    // keeps that file as a backup first.
    if (parsed.unread) return false;
    // A damaged file is no newer version: the memos shown stay, and the next save writes them over it
    // (never keeping it as the backup).
    if (Damaged(parsed)) {
        p.Settings.SetAsideDamagedLoad();
        return false;
    }
    const int before = CountMemos(p);
    const bool mayRemoveMost = RemovesMost(before, static_cast<int>(parsed.memos.size()));
    std::vector<MemoFields> previous;
    if (mayRemoveMost) {
        ForEachMemoInUse(p, [&previous](int, const Memo& m) { previous.push_back(m); });
    }
    p.ApplyingFile = true;
    ApplyFileMemos(p, std::move(parsed.memos));
    // Memos made here and not seen elsewhere stay, so the file's count says what it removes.
    if (mayRemoveMost && CountMemos(p) < before) KeepAsBackup(p, previous);
    // With windows still to follow, what follows the file comes after their last batch.
    if (p.AfterFileApplied && !p.FileBatchAsked) p.AfterFileApplied(p);
    p.ApplyingFile = false;
    return true;
}

// Whether the file at the path is still the one read: the same file (device and inode), size and time.
bool StillTheFileRead(const std::string& path, const FileStamp& read) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && StampOf(st) == read;
}

// The background read ended: its records are applied if the file is still the one read, else the
// file is read again; then the saves asked for meanwhile follow.
void FileReadEnded(Program& p, SettingsFile::ReadFile read) {
    p.Saves.reading = false;
    if (p.Ended) return;
    // A file gone before it was read is no file without memos: it is looked at again as it is now.
    const bool stale = read.status == ReadStatus::Missing ||
                       (read.status == ReadStatus::Ok && !StillTheFileRead(p.Settings.Path(), read.stamp));
    if (stale) {
        if (!ReadSettingsFileInBackground(p)) ReloadSettingsFile(p);
    } else if (!p.ApplyingFile) {
        ApplyReadFile(p, p.Settings.TakeRead(std::move(read)));
    }
    if (p.Saves.reading) return;
    // Memos made or changed here that the file from elsewhere had not seen yet go back into it.
    if (p.FileBehindMemos) SaveAllMemos(p);
    StartDueSave(p);
}

}  // namespace

bool ReloadSettingsFile(Program& p) {
    if (p.ApplyingFile || !p.Settings.ChangedOnDisk()) return false;
    return ApplyReadFile(p, p.Settings.Load(FreshRecord()));
}

bool ReadSettingsFileInBackground(Program& p) {
    if (p.ApplyingFile || p.Saves.writing || p.Saves.reading || p.Saves.now) return false;
    const std::string& path = p.Settings.Path();
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if (st.st_size < p.Saves.readInBackgroundBytes || !p.Settings.ChangedOnDisk()) return false;
    auto read = std::make_shared<SettingsFile::ReadFile>();
    p.Saves.reading = p.platform.RunInBackground(
        [read, path, fresh = FreshRecord()] { *read = SettingsFile::Read(path, fresh); },
        [&p, read] { FileReadEnded(p, std::move(*read)); });
    return p.Saves.reading;
}

bool FileWindowsBatch(Program& p) {
    const std::int64_t begun = p.platform.SteadyMilliseconds();
    std::size_t done = 0;
    while (p.FileWindowsNext < p.FileWindowsDue.size()) {
        const int slot = p.FileWindowsDue[p.FileWindowsNext++];
        // A slot taken afresh meanwhile has its window already.
        if (!SlotExists(p, slot) || !SlotMemo(p, slot).windowDue) continue;
        SlotMemo(p, slot).windowDue = false;
        if (!FollowRecord(p, slot)) continue;
        if (++done >= kFileWindowBatch) break;
        if (done % kFileWindowsPerWait != 0) continue;
        p.platform.WaitForWindowSystem();
        if (p.platform.SteadyMilliseconds() - begun >= kFileWindowBatchMs) break;
    }
    p.platform.WaitForWindowSystem();
    if (p.FileWindowsNext < p.FileWindowsDue.size()) return true;
    p.FileWindowsDue.clear();
    p.FileWindowsNext = 0;
    return false;
}

WrittenVersion TakeWrittenVersion(const Program& p, bool all, const std::vector<std::size_t>& marked) {
    WrittenVersion v;
    v.all = all;
    v.left.assign(p.RemovedSinceSync.begin(), p.RemovedSinceSync.end());
    // A slot as the save writes it: its record is fresh when it is new, its record before left when
    // it had one in the file and it changed or the slot was freed.
    const auto take = [&v, &p](std::size_t slot) {
        const Memo& m = p.Memos[slot];
        WrittenVersion::Slot s{slot, m.uses, m.InUse(), 0};
        if (!s.inUse) {
            if (m.synced) v.left.push_back(m.syncedHash);
        } else {
            s.hash = RecordHash(m);
            if (!m.synced || m.syncedHash != s.hash) {
                v.fresh.push_back(s.hash);
                if (m.synced) v.left.push_back(m.syncedHash);
            }
        }
        v.slots.push_back(s);
    };
    if (all) {
        v.removed = p.RemovedSinceSync.size();
        v.slots.reserve(p.Memos.size());
        for (std::size_t i = 0; i < p.Memos.size(); ++i) take(i);
        for (const WrittenVersion::Slot& s : v.slots) {
            if (s.inUse) v.held.push_back(s.hash);
        }
        return v;
    }
    std::vector<char> isMarked(p.Memos.size(), 0);
    for (const std::size_t i : marked) {
        if (i < p.Memos.size() && !isMarked[i]) {
            isMarked[i] = 1;
            take(i);
        }
    }
    // The others' records in the file are those they had.
    for (const WrittenVersion::Slot& s : v.slots) {
        if (s.inUse) v.held.push_back(s.hash);
    }
    ForEachMemoInUse(p, [&](int slot, const Memo& m) {
        if (!isMarked[static_cast<std::size_t>(slot)] && m.synced) v.held.push_back(m.syncedHash);
    });
    return v;
}

bool WrittenVersionChangesSync(const Program& p, const WrittenVersion& version) {
    if (!version.fresh.empty() || !version.left.empty()) return true;
    RecordSetSum held;
    for (const std::uint64_t h : version.held) held.Add(h);
    return !(held == p.Sync.Written());
}

SyncState SyncAfter(const Program& p, const WrittenVersion& version) {
    SyncState next = p.Sync;
    if (version.counts) next.WroteVersion(version.held, version.fresh, version.left);
    return next;
}

void MarkVersionWritten(Program& p, const WrittenVersion& version) {
    std::vector<std::uint64_t>& removed = p.RemovedSinceSync;
    if (version.all) {
        removed.erase(removed.begin(), removed.begin() + static_cast<std::ptrdiff_t>(
                                                             std::min(version.removed, removed.size())));
    }
    for (const WrittenVersion::Slot& s : version.slots) {
        if (s.slot >= p.Memos.size()) continue;
        Memo& m = p.Memos[s.slot];
        if (m.uses != s.uses) {
            // The slot was taken afresh while the save was written: the record written is gone here.
            if (s.inUse) removed.push_back(s.hash);
            continue;
        }
        m.synced = s.inUse;
        if (s.inUse) m.syncedHash = s.hash;
    }
    if (version.counts) p.Sync.WroteVersion(version.held, version.fresh, version.left);
    // Everything the memos held then is in the file now.
    if (version.all) p.FileBehindMemos = false;
}

void LoadSyncStateFor(Program& p) {
    const std::string folder = p.platform.StateFolder();
    p.SyncStateFile = folder.empty() || p.Settings.Path().empty()
                          ? std::string()
                          : SyncStateFileFor(folder, p.Settings.Path());
    p.Sync = p.SyncStateFile.empty() ? SyncState{} : LoadSyncState(p.SyncStateFile, p.Settings.Path());
    std::vector<std::uint64_t> held;
    ForEachMemoInUse(p, [&held](int, const Memo& m) {
        if (m.synced) held.push_back(m.syncedHash);
    });
    p.Sync.KeepOnly(held);
}

namespace {

// A copy is merged only once it reads as a sound settings file: records whole, text decodable.
bool SoundCopy(const ParsedSettings& parsed) {
    return !parsed.unread && !parsed.stoppedAtError && !parsed.cut && !parsed.undecodable &&
           !parsed.memos.empty();
}

// The copy's entry, made when it is first seen; a copy changed since it was last seen starts again.
Program::CopySeen& SeenCopy(Program& p, const std::string& path, const FileStamp& stamp, std::int64_t now) {
    for (Program::CopySeen& seen : p.CopiesSeen) {
        if (seen.path != path) continue;
        if (!(seen.stamp == stamp)) seen = Program::CopySeen{path, stamp, now};
        return seen;
    }
    return p.CopiesSeen.emplace_back(Program::CopySeen{path, stamp, now});
}

}  // namespace

CopyMerge MergeConflictCopies(Program& p) {
    CopyMerge result;
    if (p.Settings.Path().empty()) return result;
    const std::vector<std::string> copies = FindConflictCopies(p.Settings.Path(), kMaxConflictCopiesSeen);
    // Copies gone meanwhile are forgotten.
    std::erase_if(p.CopiesSeen, [&copies](const Program::CopySeen& seen) {
        return std::find(copies.begin(), copies.end(), seen.path) == copies.end();
    });
    std::size_t merged = 0;
    for (const std::string& path : copies) {
        if (merged >= kMaxConflictCopiesPerPass) {
            result.waiting = true;
            break;
        }
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0) continue;
        const std::int64_t now = p.platform.SteadyMilliseconds();
        Program::CopySeen& seen = SeenCopy(p, path, StampOf(st), now);
        if (seen.refused) continue;
        // Merged only once its size and time have been still for the settling time: a copy may still
        // be being written.
        if (now - seen.since < kCopySettleMs) {
            result.waiting = true;
            continue;
        }
        SettingsFile copy(path);
        ParsedSettings parsed = copy.Load(FreshRecord());
        if (!SoundCopy(parsed)) {
            // Left as it is, never marked merged; read again only once it changes.
            seen.refused = true;
            continue;
        }
        ++merged;
        result.added += MergeCopyRecords(p, std::move(parsed.memos));
        // A copy is marked merged only once its memos are safely in the settings file.
        if (!SaveAllMemos(p, [path, folder = p.platform.StateFolder()](const FileResult& saved) {
                if (saved) MarkCopyMerged(path, folder);
            })) {
            break;
        }
    }
    return result;
}

int MergeCopyRecords(Program& p, std::vector<MemoFields> records) {
    // A copy is another version of the same memos: its records are matched to the memos as a file's
    // are (by identity, a clock without its text, then by place and text, then by text); only those
    // that match none, and were not removed or changed here or elsewhere since, are new.
    std::vector<char> taken(records.size(), 0);
    std::vector<char> memoTaken(static_cast<std::size_t>(p.LastMemoIndex + 1), 0);
    std::vector<std::uint64_t> identities(records.size());
    for (std::size_t r = 0; r < records.size(); ++r) identities[r] = MatchIdentity(records[r]);
    {
        RecordIndex byIdentity(identities);
        ForEachMemoInUse(p, [&](int slot, Memo& m) {
            int r = byIdentity.Take(MatchIdentity(m), taken);
            // The version last read or written, when the memo has changed here since.
            if (r < 0 && m.synced && !GeneratedText(m)) r = byIdentity.Take(m.syncedHash, taken);
            if (r >= 0) memoTaken[static_cast<std::size_t>(slot)] = 1;
        });
    }
    for (std::size_t r = 0; r < records.size(); ++r) {
        if (!taken[r] && p.Sync.GoneRecords().contains(RecordHash(records[r]))) taken[r] = 1;
    }
    for (auto key : {PlaceAndTextKey, TextKey}) {
        RecordIndex index(records, taken, key);
        ForEachMemoInUse(p, [&](int slot, Memo& m) {
            char& done = memoTaken[static_cast<std::size_t>(slot)];
            if (!done && index.Take(key(m), taken) >= 0) done = 1;
        });
    }
    int added = 0;
    int nextFree = 0;
    for (std::size_t r = 0; r < records.size(); ++r) {
        if (taken[r]) continue;
        const std::uint64_t h = RecordHash(records[r]);
        const int slot = AddMemo(p, std::move(records[r]), h, nextFree);
        // Not in the settings file yet: the save that follows writes it.
        SlotMemo(p, slot).synced = false;
        ++added;
    }
    return added;
}

}  // namespace kamiba
