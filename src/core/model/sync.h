#pragma once

#include <cstddef>
#include <vector>

#include "model/program.h"

// One memo set kept in step with a settings file that another computer may change (a folder kept
// alike by a file-sync engine).
namespace kamiba {

// Applies memos read from the settings file to the memo set. A memo whose record is unchanged on
// both sides keeps its window untouched; one changed in the file is updated in place (its window
// stays); records new in the file get windows; memos whose records left the file lose theirs. A memo
// changed here since the file was last read or written keeps its change, and a memo added here stays.
// Records are matched by their identity first, then by place and text, then by text, then by place.
void ApplyFileMemos(Program& p, std::vector<MemoFields> fileMemos);

// When the settings file no longer holds what was last read or written, reads it with every rule of
// the reader and applies it; false when nothing was applied. Never writes the file.
bool ReloadSettingsFile(Program& p);

// After a save: every memo in use is now what the file holds. After a save of the marked memos alone,
// only they are (the others' records in the file are those they had).
void MarkMemosSynced(Program& p);
void MarkMemosSynced(Program& p, const std::vector<std::size_t>& marked);

// How many conflict copies one pass merges; the rest wait for the next pass.
inline constexpr std::size_t kMaxConflictCopiesPerPass = 8;

// Adds every memo of the conflict copies beside the settings file that the memo set does not hold
// (compared by record) as a new memo, saves, and renames each merged copy to its name + ".merged".
// Gives how many memos were added.
int MergeConflictCopies(Program& p);

}  // namespace kamiba
