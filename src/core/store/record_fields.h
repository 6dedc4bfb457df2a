#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "store/memo.h"

// One memo's record of the settings file: 15 comma-separated values, CR LF after the last. The
// fields, how each is read and how each is written stand once, in the table kRecordFields of
// record_fields.cpp; the writer, the reader and the kept records of SettingsEncoder all go through
// the three functions here, which walk that table.
namespace kamiba {

inline constexpr std::size_t kRecordFieldCount = 15;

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

// Appends one record with its CR LF (as CP932 bytes when cp932 is set, else as UTF-8); false when
// cp932 is set and some character has no CP932 form. A double quote inside a text is written as an
// apostrophe. Option characters 5 and 6 are written from the font's strikethrough and underline,
// whatever the memo's option string holds there.
bool AppendRecord(std::string& out, const MemoFields& memo, bool cp932);

// Sets a memo, already a copy of the fresh one, from the values of its record. A memo with macro
// execution on gets its text into Label2 only and its colours into Label2 too (recorded).
void ReadRecord(MemoFields& m, const std::array<std::string_view, kRecordFieldCount>& values);

}  // namespace kamiba
