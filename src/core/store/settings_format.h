#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "store/memo.h"

// The settings file's bytes: one comma-separated record of 15 values per memo, CP932, CR LF after
// each record. The fields, how each is read and how each is written stand once, in the table
// kRecordFields of settings_format.cpp, which the writer, the reader and the kept records of
// SettingsEncoder all go through.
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
// Option characters 5 and 6 are written from the font's strikethrough and underline, whatever the
// memo's option string holds there.
EncodedFile EncodeSettings(const std::vector<const MemoFields*>& memos);

struct ParsedSettings {
    std::vector<MemoFields> memos;  // the records read completely, tags "0", "1", ... in order
    bool stoppedAtError = false;    // reading ended at a read error before the end of the file
    // Writing the memos back would change bytes that no edit changed: the file was read as UTF-8
    // without a byte-order mark, held bytes that are no character of its encoding, or was too big to
    // read whole. The old file is then kept as a backup before the first save.
    bool inexact = false;
    // The file ends inside a record (no line end after its last values): cut short while written.
    bool cut = false;
    // Some bytes are no character of the file's encoding.
    bool undecodable = false;
    // The file is there but could not be read at all.
    bool unread = false;
};

// Reads the values of a settings file; every memo starts as a copy of fresh (a new memo window).
// A byte-order mark makes the file UTF-8; without one, a file that is well-formed UTF-8 and not plain
// ASCII is read as UTF-8 (what a Linux text editor writes), any other as CP932. Blank lines or
// spaces after the last record are no error. A memo with macro execution on gets its text into
// Label2 only and its colours into Label2 too (recorded).
ParsedSettings ParseSettings(std::string_view bytes, const MemoFields& fresh);

// The values of one record as last written, to tell whether a memo's record has changed: the text
// fields, and the others (a number as its bits), each in the order of the record.
struct RecordValues {
    static constexpr std::size_t kTexts = 4;
    static constexpr std::size_t kScalars = 11;
    std::array<std::string, kTexts> texts;
    std::array<std::uint64_t, kScalars> scalars{};
};

// Makes kept hold the values of memo's record; true when some value differed.
bool UpdateRecordValues(RecordValues& kept, const MemoFields& memo);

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
        RecordValues values;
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

}  // namespace kamiba
