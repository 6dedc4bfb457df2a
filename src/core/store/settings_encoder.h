#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "store/memo.h"
#include "store/record_fields.h"
#include "store/settings_charset.h"

namespace kamiba {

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
