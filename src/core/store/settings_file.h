#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "store/memo.h"
#include "store/posix_file.h"

// The settings file: one comma-separated record of 15 values per memo, CP932, CR LF after each
// record. Fields: options, top, left, width, height, text width, text height, text, font name,
// font size, bold, italic, back colour, text colour, picture path.
namespace kamiba {

// A number in its shortest decimal form: "1440", "-1", "0", "10.5".
std::string FormatNumber(double value);

struct EncodedFile {
    std::string bytes;
    bool utf8 = false;  // some character had no CP932 form: the file is UTF-8 with a byte-order mark
};

// Whether bytes without a byte-order mark are read as UTF-8: well-formed and not plain ASCII.
bool LooksLikeUtf8(std::string_view bytes);

// The whole file for the memos in slot order; free slots (empty tag) are left out. CP932 when every
// character has a form and the bytes cannot be taken for UTF-8, else UTF-8 with a byte-order mark.
EncodedFile EncodeSettings(const std::vector<const MemoFields*>& memos);

struct ParsedSettings {
    std::vector<MemoFields> memos;  // the records read completely, tags "0", "1", ... in order
    bool stoppedAtError = false;    // reading ended at a read error before the end of the file
    // Writing the memos back would change bytes that no edit changed: the file was read as UTF-8
    // without a byte-order mark, held bytes that are no character of its encoding, or was too big to
    // read whole. The old file is then kept as a backup before the first save.
    bool inexact = false;
};

// Reads the values of a settings file; every memo starts as a copy of fresh (a new memo window).
// A byte-order mark makes the file UTF-8; without one, a file that is well-formed UTF-8 and not plain
// ASCII is read as UTF-8 (what a Linux text editor writes), any other as CP932. Blank lines or
// spaces after the last record are no error. A memo with macro execution on gets its text into
// Label2 only and its colours into Label2 too (recorded).
ParsedSettings ParseSettings(std::string_view bytes, const MemoFields& fresh);

// Files bigger than this are read only this far.
inline constexpr std::size_t kMaxSettingsBytes = std::size_t{64} << 20;

// EncodeSettings for repeated saves of one memo set: each record's bytes are kept with the values
// they were made from, and a record whose values are unchanged since the last save is not formatted
// and converted again. The CP932 file is kept too, and a save puts only the changed records into it:
// the runs of records between them are copied in one piece, or nothing moves when a record keeps
// its length. Gives exactly what EncodeSettings gives.
class SettingsEncoder {
public:
    EncodedFile Encode(const std::vector<const MemoFields*>& memos);
    // Brings the kept records up to date (true when the bytes differ from those of the call before).
    // With only, just the records at those positions are looked at and the others are taken to be
    // as they were; without it, or when the number of memos changed, every record is compared.
    bool Refresh(const std::vector<const MemoFields*>& memos, const std::vector<std::size_t>* only = nullptr);
    // The whole file from the kept records, put together anew.
    EncodedFile Assemble(const std::vector<const MemoFields*>& memos) const;
    // Puts the records changed since the call before into the kept file; false when the file cannot
    // be CP932 (then Assemble or EncodeSettings gives it).
    bool UpdateKeptFile();
    // The kept file, as the last UpdateKeptFile left it.
    std::string_view KeptFile() const { return kept_; }

private:
    struct Entry {
        std::string options, text, fontName, picture;
        std::int32_t numbers[6] = {};
        double fontSize = 0;
        bool bold = false, italic = false;
        Rgb back = 0, fore = 0;
        bool valid = false;
        bool fits = false;  // every character had a CP932 form
        std::string cp932;  // the record's bytes, when it fits
    };
    // Compares entry i with memo m, making its bytes again when they differ; true when they did.
    bool RefreshEntry(std::size_t i, const MemoFields* m);

    std::vector<Entry> entries_;
    bool fresh_ = true;
    std::size_t unfit_ = 0;                 // valid entries without a CP932 form
    std::vector<std::size_t> changed_;      // entries remade since the kept file was last updated
    bool keptStale_ = true;                 // the kept file must be put together anew
    std::string kept_;                      // the CP932 file of the entries
    std::vector<std::size_t> keptOffsets_;  // where each entry's record starts in kept_, and the end
};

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

    // Refreshes option characters 5 and 6 of each memo in use from its font, keeps the old file as
    // path + ".bak" when a backup is pending, then rewrites the file. When the bytes are those last
    // written (or loaded) and the file is unchanged since, nothing is written. False when either
    // write failed. The list holds every slot in order (free ones write nothing). onlyMarked: only
    // the records marked since the last save are looked at, the others taken to be as last saved.
    bool Save(const std::vector<MemoFields*>& memos, bool onlyMarked = false);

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
    bool KeepBackupSomewhere(const std::string& target);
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
