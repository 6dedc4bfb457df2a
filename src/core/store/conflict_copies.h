#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The copies a file-sync engine leaves beside a file that two computers changed at once.
namespace kamiba {

// Whether name is a conflict copy of the file called settingsName ("KAMIBA.INI"): the name's stem and
// extension around ".sync-conflict-…" (KAMIBA.sync-conflict-20261220-101500-ABCDEFG.INI) or around a
// parenthesis that speaks of a conflicted copy (KAMIBA (conflicted copy 2026-12-20 101500).INI,
// KAMIBA (Host's conflicted copy 2026-12-20).INI).
bool IsConflictCopyName(std::string_view name, std::string_view settingsName);

// The conflict copies beside the file a settings path leads to (links followed): regular files of
// this user, sorted by name, at most cap of them. A folder is read no further than 100,000 names.
std::vector<std::string> FindConflictCopies(const std::string& settingsPath, std::size_t cap);

// Moves a merged copy out of the shared folder, so that it is never merged again and goes from the
// other computers too: into keepFolder + "/merged" under its own name (+ ".2", ".3", … when that is
// taken), or, with no keepFolder, renamed beside itself to its name + ".merged"; false when it could
// not be moved.
bool MarkCopyMerged(const std::string& path, const std::string& keepFolder = {});

}  // namespace kamiba
