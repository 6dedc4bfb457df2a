#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "store/memo.h"
#include "store/posix_file.h"
#include "store/settings_encoder.h"
#include "store/settings_reader.h"

// The settings file at its path: when to save, when to keep a backup, and whether someone else has
// changed the file since. The bytes are settings_reader's and settings_encoder's; the file work is
// posix_file's.
namespace kamiba {

// Files bigger than this are read only this far.
inline constexpr std::size_t kMaxSettingsBytes = std::size_t{64} << 20;

// The settings file at one path, remembering whether the last load stopped at a read error or was
// inexact, so that the old file is kept as path + ".bak" before it is first overwritten.
class SettingsFile {
public:
    explicit SettingsFile(std::string path = {}) : path_(std::move(path)) {}

    const std::string& Path() const { return path_; }
    void SetPath(std::string path);

    // Reads the file; a missing or unreadable file gives no memos (an unreadable one is kept at the
    // next save, or that save fails when it cannot be). Only a regular file is read, without waiting,
    // and no more than kMaxSettingsBytes of it.
    ParsedSettings Load(const MemoFields& fresh);

    // Load in two steps, so that a large file can be read and parsed off the event thread: Read
    // touches nothing of this object (it may run on another thread), TakeRead does the rest of Load.
    struct ReadFile {
        ReadStatus status = ReadStatus::Missing;
        std::string bytes;
        bool truncated = false;
        FileStamp stamp;  // of the file read (status Ok)
        ParsedSettings parsed;
    };
    static ReadFile Read(const std::string& path, const MemoFields& fresh);
    ParsedSettings TakeRead(ReadFile read);

    // Keeps the old file as path + ".bak" when a backup is pending, then rewrites the file; the memos
    // are not changed. When the bytes are those last written (or loaded) and the file is unchanged
    // since, nothing is written. A failure says which write failed, at which step and why. The list
    // holds every slot in order (free ones write nothing). onlyMarked: only the records marked since
    // the last save are looked at, the others taken to be as last saved.
    FileResult Save(const std::vector<MemoFields*>& memos, bool onlyMarked = false);

    // The file just loaded was damaged (cut short, or broken off at a record) and is not taken: it is
    // not kept as the backup, and the next save writes the memos over it. Until the file changes
    // again, ChangedOnDisk no longer reports it.
    void SetAsideDamagedLoad();

    // Whether the next save first keeps the old file as a backup.
    bool BackupPending() const { return backupPending_; }

    // Asks the next save to keep the file as it is now as the backup first, as before an arrangement
    // the program makes by itself. Unlike the backup of a damaged file, one that cannot be made does
    // not stop that save.
    void KeepBackupAtNextSave() { backupWanted_ = true; }

    // Where the last save kept its backup when that was not path + ".bak" (a folder or something
    // else that cannot be replaced stands there), or that a wanted backup could not be made.
    struct BackupNote {
        std::string keptAt;  // empty: at path + ".bak", or no backup was made
        bool failed = false;
    };
    const BackupNote& LastBackupNote() const { return backupNote_; }

    // How many numbered names (path + ".bak.1" ...) a backup may take when path + ".bak" is blocked.
    static constexpr int kBackupAlternatives = 9;

    // A save in three steps, so that the file can be written off the event thread: Prepare takes the
    // bytes from the memos (and every decision Save makes), Write does the file work and touches
    // nothing of this object, so it may run on another thread, and Finish takes its result. Between
    // Prepare and Finish nothing else may use this object (no Prepare, Load or ChangedOnDisk); the
    // memos may change, as their bytes are taken.
    struct PreparedSave {
        bool needed = false;  // false: the file holds these bytes already, Write does nothing
        std::string path;
        std::string usualBackup;
        bool backup = false;             // keep the old file first
        bool backupMustSucceed = false;  // a damaged file is never replaced before it is kept
        bool kept = false;               // the bytes are the encoder's kept file
        std::string_view keptBytes;
        std::string owned;  // the bytes when they are not the kept file
        // What Write did.
        FileResult result;
        FileStamp stamp;
        BackupNote note;
        std::string_view Bytes() const { return kept ? keptBytes : std::string_view(owned); }
    };
    PreparedSave Prepare(const std::vector<MemoFields*>& memos, bool onlyMarked = false);
    static void Write(PreparedSave& save);
    FileResult Finish(PreparedSave& save);

    // Removes the temporary files that saves killed halfway left beside the settings file and its
    // backup. Only for the one instance that holds the settings file's lock.
    void RemoveStaleTemporaries() const;

    // How many saves wrote the file (saves skipped as unchanged do not count).
    std::size_t WriteCount() const { return writes_; }

    // Whether the file is there and holds other bytes than those last read or written here: the
    // stamp tells first, then the bytes (a file only touched, or written back alike, is the same).
    bool ChangedOnDisk();

    // Marks the record at this position of the save's list (the memo's slot) as changed since the last
    // save, for a save with onlyMarked. Every save clears the marks; a record is marked once.
    void MarkChanged(std::size_t index);
    // The positions marked since the last save, and whether the next save looks at every record anyway
    // (a file was read since the last save).
    const std::vector<std::size_t>& Marked() const { return marked_; }
    bool FullSaveDue() const { return fullSaveDue_; }

private:
    static FileResult KeepBackupSomewhere(PreparedSave& save, const std::string& target);
    void ClearMarks();
    std::string_view LastBytes() const {
        return lastIsKept_ ? encoder_.KeptFile() : std::string_view(lastBytes_);
    }

    std::string path_;
    bool backupPending_ = false;
    bool backupWanted_ = false;
    BackupNote backupNote_;
    bool haveLast_ = false;  // lastBytes_ and lastStamp_ describe the file as it is on disk
    bool lastFromLoad_ = false;
    bool lastIsKept_ = false;  // the bytes last written are the encoder's kept file, not lastBytes_
    std::string lastBytes_;
    FileStamp lastStamp_;
    std::size_t writes_ = 0;
    SettingsEncoder encoder_;
    // What the file held when it was last read or written: its stamp and a hash of its bytes.
    bool seenKnown_ = false;
    FileStamp seenStamp_;
    std::uint64_t seenHash_ = 0;
    bool seenIsLast_ = false;          // seenHash_ is still to be taken from LastBytes()
    bool seenHashKnown_ = false;       // seenHash_ (or LastBytes()) describes the file last read or written
    std::vector<std::size_t> marked_;  // each position once
    std::vector<bool> isMarked_;
    // A file was read since the last save: the memos may differ from what the encoder last saw in
    // any slot, so the next save looks at every one, marked or not.
    bool fullSaveDue_ = false;
};

}  // namespace kamiba
