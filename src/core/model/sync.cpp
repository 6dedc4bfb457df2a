// The memo set kept in step with a settings file changed elsewhere.
#include "model/sync.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <utility>

#include "model/memo_set.h"
#include "model/picture.h"
#include "store/conflict_copies.h"
#include "store/option_string.h"
#include "store/record_identity.h"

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

// The text the file holds: the macro source of a memo running macros.
const std::string& SourceText(const MemoFields& m) {
    return OptionIs(m.label1.tag, opt::kMacro, "1") ? m.label2.caption : m.label1.caption;
}

std::uint64_t TextKey(const MemoFields& m) {
    return HashBytes(SourceText(m));
}

std::uint64_t PlaceAndTextKey(const MemoFields& m) {
    return HashBytes(SourceText(m), PlaceKey(m) ^ kHashSeed);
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
    if (!LoadMemoPicture(p, slot)) m.image1.tag = path;
}

void TakeFileRecord(Program& p, int slot, MemoFields&& record, std::uint64_t hash) {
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
    SyncMemoWindow(p, slot);
    m.window->Repaint();
    m.synced = true;
    m.syncedHash = hash;
}

void RemoveMemo(Program& p, int slot) {
    Memo& m = SlotMemo(p, slot);
    m.tag.clear();
    m.image1 = MemoImage1{};
    m.label1.tag = std::string(kDefaultOptions);
    m.synced = false;
    if (m.window) {
        m.window->Hide();
        m.window.reset();
    }
}

int AddMemo(Program& p, MemoFields&& record, std::uint64_t hash) {
    const int slot = FindFreeMemoSlot(p);
    TakeFileRecord(p, slot, std::move(record), hash);
    SlotMemo(p, slot).window->Show();
    return slot;
}

}  // namespace

void ApplyFileMemos(Program& p, std::vector<MemoFields> file) {
    const std::size_t count = file.size();
    std::vector<std::uint64_t> hashes(count);
    for (std::size_t r = 0; r < count; ++r) hashes[r] = RecordHash(file[r]);
    std::vector<char> taken(count, 0);
    std::vector<int> matchOf(static_cast<std::size_t>(p.LastMemoIndex + 1), -1);

    // The records this memo set last read or wrote, still there byte for byte.
    {
        RecordIndex byRecord(hashes);
        ForEachMemoInUse(p, [&](int slot, Memo& m) {
            if (m.synced) matchOf[static_cast<std::size_t>(slot)] = byRecord.Take(m.syncedHash, taken);
        });
        // A memo removed here stays removed while the file still holds it as it was.
        for (std::uint64_t h : p.RemovedSinceSync) byRecord.Take(h, taken);
        ForEachSlot(p, [&](int, const Memo& m) {
            if (!m.InUse() && m.synced) byRecord.Take(m.syncedHash, taken);
        });
    }
    // The records changed elsewhere: the same place and text, the same text (moved), the same place.
    for (auto key : {PlaceAndTextKey, TextKey, PlaceKey}) {
        RecordIndex index(file, taken, key);
        ForEachMemoInUse(p, [&](int slot, Memo& m) {
            int& match = matchOf[static_cast<std::size_t>(slot)];
            if (m.synced && match < 0) match = index.Take(key(m), taken);
        });
    }

    ForEachMemoInUse(p, [&](int slot, Memo& m) {
        if (!m.synced) return;  // added here, not in the file yet
        const int r = matchOf[static_cast<std::size_t>(slot)];
        if (RecordHash(m) != m.syncedHash) {
            // Changed here: the change goes on top of the file's version.
            m.synced = r >= 0;
            if (r >= 0) m.syncedHash = hashes[static_cast<std::size_t>(r)];
            return;
        }
        if (r < 0) {
            if (EditorHoldsSlot(p, slot)) p.EditedMemoReplaced = true;
            RemoveMemo(p, slot);
            return;
        }
        const auto k = static_cast<std::size_t>(r);
        if (hashes[k] == m.syncedHash) return;  // untouched
        if (EditorHoldsSlot(p, slot)) p.EditedMemoReplaced = true;
        TakeFileRecord(p, slot, std::move(file[k]), hashes[k]);
    });
    for (std::size_t r = 0; r < count; ++r) {
        if (!taken[r]) AddMemo(p, std::move(file[r]), hashes[r]);
    }
    p.RemovedSinceSync.clear();
    for (Memo& m : p.Memos) {
        if (!m.InUse()) m.synced = false;
    }
}

bool ReloadSettingsFile(Program& p) {
    if (p.ApplyingFile || !p.Settings.ChangedOnDisk()) return false;
    ParsedSettings parsed = p.Settings.Load(FreshMemo(p));
    // A file that could not be read, or broke off before its first record, holds nothing to apply:
    // the memos shown stay, and the next save keeps that file as a backup first.
    if (parsed.memos.empty() && parsed.stoppedAtError) return false;
    p.ApplyingFile = true;
    ApplyFileMemos(p, std::move(parsed.memos));
    if (p.AfterFileApplied) p.AfterFileApplied(p);
    p.ApplyingFile = false;
    return true;
}

namespace {

void MarkSynced(Memo& m) {
    m.synced = m.InUse();
    if (m.synced) m.syncedHash = RecordHash(m);
}

}  // namespace

void MarkMemosSynced(Program& p) {
    p.RemovedSinceSync.clear();
    for (Memo& m : p.Memos) MarkSynced(m);
}

void MarkMemosSynced(Program& p, const std::vector<std::size_t>& marked) {
    for (const std::size_t i : marked) {
        if (i < p.Memos.size()) MarkSynced(SlotMemo(p, static_cast<int>(i)));
    }
}

int MergeConflictCopies(Program& p) {
    if (p.Settings.Path().empty()) return 0;
    const std::vector<std::string> copies = FindConflictCopies(p.Settings.Path(), kMaxConflictCopiesPerPass);
    if (copies.empty()) return 0;
    std::unordered_set<std::uint64_t> held;
    ForEachMemoInUse(p, [&held](int, const Memo& m) { held.insert(RecordHash(m)); });
    int added = 0;
    for (const std::string& path : copies) {
        SettingsFile copy(path);
        ParsedSettings parsed = copy.Load(FreshMemo(p));
        for (MemoFields& record : parsed.memos) {
            const std::uint64_t h = RecordHash(record);
            if (!held.insert(h).second) continue;
            const int slot = AddMemo(p, std::move(record), h);
            // Not in the settings file yet: the save below writes it.
            SlotMemo(p, slot).synced = false;
            ++added;
        }
        // A copy is marked merged only once its memos are safely in the settings file.
        if (!SaveAllMemos(p, [path](const FileResult& saved) {
                if (saved) MarkCopyMerged(path);
            })) {
            break;
        }
    }
    return added;
}

}  // namespace kamiba
