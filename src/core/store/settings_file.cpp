#include "store/settings_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include "store/record_identity.h"

namespace kamiba {

void SettingsFile::SetPath(std::string path) {
    path_ = std::move(path);
    haveLast_ = false;
    ClearMarks();
}

ParsedSettings SettingsFile::Load(const MemoFields& fresh) {
    return TakeRead(Read(path_, fresh));
}

SettingsFile::ReadFile SettingsFile::Read(const std::string& path, const MemoFields& fresh) {
    ReadFile read;
    read.status = ReadRegularFile(path, kMaxSettingsBytes, read.bytes, read.truncated, &read.stamp);
    if (read.status == ReadStatus::Ok) read.parsed = ParseSettings(read.bytes, fresh);
    return read;
}

ParsedSettings SettingsFile::TakeRead(ReadFile read) {
    backupPending_ = false;
    backupWanted_ = false;
    ClearMarks();
    fullSaveDue_ = true;
    haveLast_ = false;
    const ReadStatus status = read.status;
    seenKnown_ = status != ReadStatus::Failed;
    seenStamp_ = status == ReadStatus::Ok ? read.stamp : FileStamp{};
    seenHash_ = HashBytes(read.bytes);
    seenIsLast_ = false;
    seenHashKnown_ = true;
    switch (status) {
        case ReadStatus::Missing:
            return {};
        case ReadStatus::Failed: {
            // The file is there but could not be read: it must not be replaced before it is kept.
            backupPending_ = true;
            ParsedSettings none;
            none.stoppedAtError = true;
            none.unread = true;
            return none;
        }
        case ReadStatus::Ok:
            break;
    }
    ParsedSettings parsed = std::move(read.parsed);
    if (read.truncated) {
        parsed.inexact = true;
        parsed.stoppedAtError = true;
    }
    backupPending_ = parsed.stoppedAtError || parsed.inexact;
    if (!backupPending_) {
        lastBytes_ = std::move(read.bytes);
        lastStamp_ = read.stamp;
        haveLast_ = true;
        lastFromLoad_ = true;
        lastIsKept_ = false;
    }
    return parsed;
}

void SettingsFile::SetAsideDamagedLoad() {
    backupPending_ = false;
    backupWanted_ = false;
}

void SettingsFile::MarkChanged(std::size_t index) {
    if (index >= isMarked_.size()) isMarked_.resize(index + 1);
    if (isMarked_[index]) return;
    isMarked_[index] = true;
    marked_.push_back(index);
}

void SettingsFile::ClearMarks() {
    for (const std::size_t i : marked_) isMarked_[i] = false;
    marked_.clear();
}

FileResult SettingsFile::Save(const std::vector<MemoFields*>& memos, bool onlyMarked) {
    PreparedSave save = Prepare(memos, onlyMarked);
    Write(save);
    return Finish(save);
}

SettingsFile::PreparedSave SettingsFile::Prepare(const std::vector<MemoFields*>& memos, bool onlyMarked) {
    backupNote_ = {};
    PreparedSave save;
    if (fullSaveDue_) onlyMarked = false;
    // Positions stay those of the list, free slots included, so that a mark names one record.
    std::vector<const MemoFields*> view(memos.begin(), memos.end());
    std::vector<std::size_t> marked;
    marked.swap(marked_);
    for (const std::size_t i : marked) isMarked_[i] = false;
    // The same bytes again: no write while the file is still the one written, byte for byte.
    const bool changed = encoder_.Refresh(view, onlyMarked ? &marked : nullptr);
    // The encoder has seen every record now; what changes from here on is marked again.
    fullSaveDue_ = false;
    const bool mayBeSame = haveLast_ && !backupPending_ && !backupWanted_;
    if (mayBeSame && !changed && !lastFromLoad_ && FileHolds(path_, LastBytes(), lastStamp_)) return save;
    save.kept = encoder_.UpdateKeptFile();
    // The kept file may now hold bytes not yet written: until a write succeeds, the bytes last written
    // are no longer at hand to be hashed.
    if (seenIsLast_ && save.kept) {
        seenIsLast_ = false;
        seenHashKnown_ = false;
    }
    if (save.kept) {
        save.keptBytes = encoder_.KeptFile();
    } else {
        save.owned = encoder_.Assemble(view).bytes;
    }
    if (mayBeSame && lastFromLoad_ && save.Bytes() == lastBytes_ &&
        FileHolds(path_, lastBytes_, lastStamp_)) {
        return save;
    }
    haveLast_ = false;
    save.needed = true;
    save.path = path_;
    save.usualBackup = path_ + ".bak";
    save.backup = backupPending_ || backupWanted_;
    save.backupMustSucceed = backupPending_;
    return save;
}

void SettingsFile::Write(PreparedSave& save) {
    if (!save.needed) return;
    if (save.backup) {
        const std::string target = ResolveFileLinks(save.path);
        struct stat st {};
        if (::lstat(target.c_str(), &st) == 0) {
            if (FileResult backup = KeepBackupSomewhere(save, target); !backup) {
                save.result = backup;
                return;
            }
        } else if (errno != ENOENT) {
            save.result = FileError{target, FileStep::Inspect, errno};
            return;
        }
    }
    save.result = WriteFileAtomically(save.path, save.Bytes(), &save.stamp);
}

FileResult SettingsFile::Finish(PreparedSave& save) {
    if (!save.needed) return {};
    backupNote_ = save.note;
    if (!save.result) {
        // The next save writes again, and looks at every record to be sure of it.
        fullSaveDue_ = true;
        return save.result;
    }
    ++writes_;
    backupPending_ = false;
    backupWanted_ = false;
    seenKnown_ = true;
    seenStamp_ = save.stamp;
    // The bytes written stay at hand (LastBytes): they are hashed only when a file of the same size
    // but another stamp has to be compared with them, not at every save.
    seenIsLast_ = true;
    seenHashKnown_ = true;
    lastIsKept_ = save.kept;
    if (save.kept) {
        lastBytes_.clear();
        lastBytes_.shrink_to_fit();
    } else {
        lastBytes_ = std::move(save.owned);
    }
    lastStamp_ = save.stamp;
    haveLast_ = true;
    lastFromLoad_ = false;
    return {};
}

bool SettingsFile::ChangedOnDisk() {
    struct stat st {};
    // A file that is gone (or no file) has nothing to apply; the next save writes the memos again.
    if (path_.empty() || ::stat(path_.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if (seenKnown_ && StampOf(st) == seenStamp_) return false;
    // Another size is other bytes.
    if (!seenKnown_ || static_cast<long long>(st.st_size) != seenStamp_.size) return true;
    // Another stamp after a save that did not get written: read it again, to be safe.
    if (!seenHashKnown_) return true;
    std::string bytes;
    bool truncated = false;
    FileStamp stamp;
    if (ReadRegularFile(path_, kMaxSettingsBytes, bytes, truncated, &stamp) != ReadStatus::Ok) return false;
    if (seenIsLast_) {
        seenHash_ = HashBytes(LastBytes());
        seenIsLast_ = false;
    }
    if (stamp.size == seenStamp_.size && HashBytes(bytes) == seenHash_) {
        seenStamp_ = stamp;
        return false;
    }
    return true;
}

FileResult SettingsFile::KeepBackupSomewhere(PreparedSave& save, const std::string& target) {
    const std::string& usual = save.usualBackup;
    FileError why;
    BackupResult result = KeepBackup(target, usual, usual, &why);
    // Something planted at the usual name (a folder) must not stop every save: the backup goes to the
    // first free numbered name instead.
    for (int n = 1; result == BackupResult::NotWritten && n <= kBackupAlternatives; ++n) {
        const std::string other = usual + "." + std::to_string(n);
        struct stat st {};
        if (::lstat(other.c_str(), &st) == 0 || errno != ENOENT) continue;
        result = KeepBackup(target, other, usual);
        if (result == BackupResult::Kept) save.note.keptAt = other;
    }
    if (result == BackupResult::Kept) return {};
    // A file that loaded damaged or not at all is never replaced before it is kept; the backup before
    // an arrangement is a convenience and never stops the save. The usual name's failure says why.
    if (save.backupMustSucceed) return why;
    save.note.failed = true;
    return {};
}

void SettingsFile::RemoveStaleTemporaries() const {
    if (path_.empty()) return;
    RemoveTemporariesOf(ResolveFileLinks(path_));
    RemoveTemporariesOf(path_ + ".bak");
}

}  // namespace kamiba
