/*
 * Picks out the conflict copies of a settings file by name, lists them as paths, and moves one
 * aside once it has been merged. The search follows links to the real file, passes each name in
 * its folder through the name test, and looks at the matches on disk only after sorting them. The
 * move first finds a free name, then renames, falling back to copy and delete across file systems.
 * Nothing is remembered between calls.
 */
#include "store/conflict_copies.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "store/posix_file.h"
#include "store/settings_file.h"

namespace kamiba {

namespace {

constexpr std::size_t kMaxNamesRead = 100000;

bool StartsWith(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && s.substr(0, prefix.size()) == prefix;
}

bool EndsWith(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

}  // namespace

bool IsConflictCopyName(std::string_view name, std::string_view settingsName) {
    const std::size_t dot = settingsName.rfind('.');
    const std::string_view stem =
        dot == std::string_view::npos || dot == 0 ? settingsName : settingsName.substr(0, dot);
    // Equal sizes mean the name was not split. "KAMIBA.INI" gives "KAMIBA" and ".INI", while a
    // name whose only dot comes first stays whole.
    const std::string_view ext =
        stem.size() == settingsName.size() ? std::string_view{} : settingsName.substr(dot);
    // The length must be strictly greater, which rejects the settings file itself (10 characters
    // against 6 + 4) and keeps the subtraction below from wrapping.
    if (name.size() <= stem.size() + ext.size() || !StartsWith(name, stem) || !EndsWith(name, ext))
        return false;
    const std::string_view middle = name.substr(stem.size(), name.size() - stem.size() - ext.size());
    constexpr std::string_view kSyncInfix = ".sync-conflict-";
    if (StartsWith(middle, kSyncInfix)) return middle.size() > kSyncInfix.size();
    return StartsWith(middle, " (") && EndsWith(middle, ")") &&
           middle.find("conflicted copy") != std::string_view::npos;
}

std::vector<std::string> FindConflictCopies(const std::string& settingsPath, std::size_t cap) {
    std::vector<std::string> found;
    const std::string file = ResolveFileLinks(settingsPath);
    const std::string folder = FolderOf(file);
    const std::string name = NameOf(file);
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return found;
    std::size_t read = 0;
    while (const dirent* e = ::readdir(dir)) {
        if (++read > kMaxNamesRead) break;
        if (IsConflictCopyName(e->d_name, name)) found.emplace_back(e->d_name);
    }
    ::closedir(dir);
    // Directory order is arbitrary, so sorting before the cap makes the same copies win each time.
    std::sort(found.begin(), found.end());
    std::vector<std::string> copies;
    const std::string prefix = folder == "/" ? "/" : folder + "/";
    for (const std::string& n : found) {
        // Only accepted files count towards cap; names rejected below use up no place.
        if (copies.size() >= cap) break;
        const std::string path = prefix + n;
        struct stat st {};
        // Only the user's own files: a stranger's file in a shared folder adds no memos.
        if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid()) {
            copies.push_back(path);
        }
    }
    return copies;
}

namespace {

// Moves a copy to target: a rename, or on another file system a copy written safely and the original
// removed. Only a copy the settings reader would take is copied: one grown past that since it was
// merged stays where it is.
bool MoveFile(const std::string& path, const std::string& target) {
    if (::rename(path.c_str(), target.c_str()) == 0) return true;
    if (errno != EXDEV) return false;
    std::string bytes;
    bool truncated = false;
    // Truncated bytes are refused, because deleting the original after writing them would lose the
    // rest.
    if (ReadRegularFile(path, kMaxSettingsBytes, bytes, truncated) != ReadStatus::Ok || truncated)
        return false;
    if (!WriteFileAtomically(target, bytes)) return false;
    return ::unlink(path.c_str()) == 0;
}

}  // namespace

bool MarkCopyMerged(const std::string& path, const std::string& keepFolder) {
    // KAMIBA.sync-conflict-1.INI.merged no longer ends in ".INI", so the name test turns it down
    // on the next search.
    std::string base = path + ".merged";
    if (!keepFolder.empty()) {
        const std::string folder = keepFolder + "/merged";
        if (!MakeFolders(folder)) return false;
        base = folder + "/" + NameOf(path);
    }
    for (int n = 1; n <= 100; ++n) {
        const std::string target = base + (n == 1 ? std::string() : "." + std::to_string(n));
        struct stat st {};
        // A rename would silently replace an existing target, so a taken name moves on to ".2",
        // then up to ".100". A dangling link counts as taken too, since lstat does not follow it.
        if (::lstat(target.c_str(), &st) == 0) continue;
        if (errno != ENOENT) return false;
        return MoveFile(path, target);
    }
    return false;
}

}  // namespace kamiba
