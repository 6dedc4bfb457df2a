#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "store/memo.h"

// The settings file: one comma-separated record of 15 values per memo, CP932, CR LF after each
// record. Fields: options, top, left, width, height, text width, text height, text, font name,
// font size, bold, italic, back colour, text colour, picture path.
namespace kamiba {

// A number in its shortest decimal form: "1440", "-1", "0", "10.5".
std::string FormatNumber(double value);

// The bytes of one record (with its CR LF), as UTF-8 text, from a memo whose option characters 5 and
// 6 are already refreshed. A double quote inside a string field is written as an apostrophe. With
// macro execution on (option character 3 "1") the text and colours are those held in Label2.
std::string FormatRecord(const MemoFields& memo);

struct EncodedFile {
    std::string bytes;
    bool utf8 = false;  // some character had no CP932 form: the file is UTF-8 with a byte-order mark
};

// The whole file for the memos in slot order; free slots (empty tag) are left out.
EncodedFile EncodeSettings(const std::vector<const MemoFields*>& memos);

struct ParsedSettings {
    std::vector<MemoFields> memos;  // the records read completely, tags "0", "1", ... in order
    bool stoppedAtError = false;    // reading ended at a read error before the end of the file
};

// Reads the values of a settings file (CP932, or UTF-8 after a byte-order mark); every memo starts as
// a copy of fresh (a new memo window). Blank lines or spaces after the last record are no error. A memo
// with macro execution on gets its text into Label2 only and its colours into Label2 too (recorded).
ParsedSettings ParseSettings(std::string_view bytes, const MemoFields& fresh);

// Writes bytes to a temporary file in the same folder, flushes it and renames it over path.
// A new file gets mode 0600, an existing one keeps its mode. False when anything failed; the old
// file is then left whole.
bool WriteFileAtomically(const std::string& path, std::string_view bytes);

// The settings file at one path, remembering whether the last load stopped at a read error, so that
// the unreadable file is kept as path + ".bak" before it is first overwritten.
class SettingsFile {
public:
    explicit SettingsFile(std::string path = {}) : path_(std::move(path)) {}

    const std::string& Path() const { return path_; }
    void SetPath(std::string path) { path_ = std::move(path); }

    // Reads the file; a missing or unreadable file gives no memos (an unreadable one is kept at the
    // next save, or that save fails when it cannot be).
    ParsedSettings Load(const MemoFields& fresh);

    // Refreshes option characters 5 and 6 of each memo in use from its font, keeps the old file as
    // path + ".bak" when a backup is pending, then rewrites the file. False when either write failed.
    bool Save(const std::vector<MemoFields*>& memos);

    // Whether the next save first keeps the old file as a backup.
    bool BackupPending() const { return backupPending_; }

private:
    std::string path_;
    bool backupPending_ = false;
};

}  // namespace kamiba
