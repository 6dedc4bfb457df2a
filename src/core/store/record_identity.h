#pragma once

#include <cstdint>
#include <string_view>

#include "store/memo.h"

// Telling records apart without writing them out: two memos that would give the same record of the
// settings file give the same number.
namespace kamiba {

// A 64-bit hash of bytes (eight at a time, multiplied and folded), continued from seed.
inline constexpr std::uint64_t kHashSeed = 14695981039346656037ULL;
std::uint64_t HashBytes(std::string_view bytes, std::uint64_t seed = kHashSeed);

// The identity of the record a memo would be saved as: every value the file holds, with option
// characters 5 and 6 taken from the font and the text and colours of Label2 for a memo running
// macros, as a save writes them.
std::uint64_t RecordHash(const MemoFields& memo);

}  // namespace kamiba
