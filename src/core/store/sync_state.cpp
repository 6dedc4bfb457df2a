/*
 * Remembers, between runs, which records the last written version of a settings file held, which
 * ones written here still await confirmation and which have gone, each record known by its 64-bit
 * hash alone. WroteVersion moves the state on by one numbered version, while RecordGone and
 * KeepOnly adjust it between writes; the counter lastWrite_ dates the entries of both maps.
 * Serialise turns the state into lines of hexadecimal text and Parse takes them back, tied to one
 * settings path by its hash. The load and save functions resolve links in that path first, so a
 * link and its target share one state.
 */
#include "store/sync_state.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <iterator>

#include "store/posix_file.h"
#include "store/record_identity.h"

namespace kamiba {

namespace {

// Parse compares the first line with this text exactly, so changing it makes every state file
// already saved unreadable and loads start from an empty state.
constexpr std::string_view kHeader = "kamiba-sync-state 1";

// Each step can be undone, so two different hashes never give the same result. Zero stays zero,
// though, and adds nothing to a sum. The sums are stored in state files, so a change here would
// make them disagree with newly computed ones.
std::uint64_t Spread(std::uint64_t h) {
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    return h ^ (h >> 33);
}

// Sixteen digits hold any 64-bit value, and to_chars writes no terminator, hence the append up to
// its end pointer. 255 becomes "ff", without prefix or padding.
void AppendHex(std::string& out, std::uint64_t value) {
    char buffer[17];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, 16).ptr;
    out.append(buffer, end);
}

// The words of one line, at most four.
std::size_t SplitWords(std::string_view line, std::string_view (&words)[4]) {
    std::size_t n = 0;
    while (!line.empty() && n < 4) {
        const std::size_t space = line.find(' ');
        words[n++] = line.substr(0, space);
        line = space == std::string_view::npos ? std::string_view{} : line.substr(space + 1);
    }
    // Five means that text was left after the fourth word, a count no branch of Parse accepts. "u
    // 1f 3" gives 3; two spaces in a row give an empty word, which ReadNumber refuses.
    return line.empty() ? n : 5;
}

bool ReadNumber(std::string_view word, std::uint64_t& value, int base = 16) {
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value, base);
    // The whole word must be digits: "1fz" stops at the z and fails, as does a value too big for
    // 64 bits.
    return error == std::errc{} && end == word.data() + word.size() && !word.empty();
}

}  // namespace

// Addition wraps and ignores order, so the same records in another slot order give the same sum,
// and a duplicate record counts twice.
void RecordSetSum::Add(std::uint64_t recordHash) {
    sum += Spread(recordHash);
    ++count;
}

void SyncState::WroteVersion(const std::vector<std::uint64_t>& held, const std::vector<std::uint64_t>& fresh,
                             const std::vector<std::uint64_t>& left) {
    // Records leave with the number of the version that no longer holds them.
    ++lastWrite_;
    // Must run before the loop over held: a hash in both lists, as when one of two equal records
    // was changed, is marked gone here and taken out of gone_ again below.
    for (const std::uint64_t h : left) {
        gone_[h] = Gone{lastWrite_, true};
        unconfirmed_.erase(h);
    }
    written_ = {};
    for (const std::uint64_t h : held) {
        written_.Add(h);
        gone_.erase(h);
    }
    // try_emplace keeps an existing entry, so a record still unconfirmed from version 3 stays at 3
    // when version 5 lists it again.
    for (const std::uint64_t h : fresh) unconfirmed_.try_emplace(h, lastWrite_);
    // A record written earlier and since changed away from leaves Unconfirmed with left; the rest are
    // still held.
    if (gone_.size() > kMaxGone) TrimGone();
}

// Drops the unconfirmed entries whose hash is not in held, leaving the version numbers of the
// others as they were. Repeated hashes in held do no harm, since the second insert changes
// nothing.
void SyncState::KeepOnly(const std::vector<std::uint64_t>& held) {
    std::unordered_map<std::uint64_t, std::uint64_t> kept;
    for (const std::uint64_t h : held) {
        if (const auto it = unconfirmed_.find(h); it != unconfirmed_.end()) kept.insert(*it);
    }
    unconfirmed_ = std::move(kept);
}

// With lastWrite_ at 7, a record left here gets 8, the number WroteVersion will reach by counting
// up first; one gone elsewhere gets 7. A later call for the same hash replaces the entry.
void SyncState::RecordGone(std::uint64_t recordHash, bool here) {
    // Left here: gone from the next version written here on. Left by a version from elsewhere: gone
    // there since the version last written here.
    gone_[recordHash] = Gone{lastWrite_ + (here ? 1 : 0), here};
    unconfirmed_.erase(recordHash);
    if (gone_.size() > kMaxGone) TrimGone();
}

// Forgets the oldest departures until half of kMaxGone remain. Call it only with more entries than
// kMaxGone, as the subtraction below would otherwise wrap or the index miss the end.
void SyncState::TrimGone() {
    std::vector<std::uint64_t> since;
    since.reserve(gone_.size());
    for (const auto& [h, g] : gone_) since.push_back(g.since);
    const std::size_t drop = gone_.size() - kMaxGone / 2;
    // Puts the value at index drop where a full sort would, without sorting the rest. If the bound
    // were 8 and 9 entries were held, drop would be 5: the entries older than since[5] go first,
    // then enough of its equals to leave 4.
    std::nth_element(since.begin(), since.begin() + static_cast<std::ptrdiff_t>(drop), since.end());
    const std::uint64_t keepFrom = since[drop];
    std::erase_if(gone_, [keepFrom](const auto& entry) { return entry.second.since < keepFrom; });
    // Records gone in one version (a file from elsewhere that removed tens of thousands) share
    // their number: as many of those go as it takes, so that the bound holds and the next record gone
    // does not trim again.
    for (auto it = gone_.begin(); it != gone_.end() && gone_.size() > kMaxGone / 2;) {
        it = it->second.since == keepFrom ? gone_.erase(it) : std::next(it);
    }
}

std::string SyncState::Serialise(std::string_view settingsPath) const {
    std::string out(kHeader);
    out += "\npath ";
    AppendHex(out, HashBytes(settingsPath));
    out += "\nwrite ";
    AppendHex(out, lastWrite_);
    out += "\nset ";
    AppendHex(out, written_.sum);
    out += ' ';
    AppendHex(out, written_.count);
    out += '\n';
    // In the order of the records' numbers, so that the same state is the same text.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> unconfirmed(unconfirmed_.begin(),
                                                                     unconfirmed_.end());
    std::sort(unconfirmed.begin(), unconfirmed.end());
    for (const auto& [h, seq] : unconfirmed) {
        out += "u ";
        AppendHex(out, h);
        out += ' ';
        AppendHex(out, seq);
        out += '\n';
    }
    std::vector<std::pair<std::uint64_t, Gone>> gone(gone_.begin(), gone_.end());
    std::sort(gone.begin(), gone.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [h, g] : gone) {
        out += "g ";
        AppendHex(out, h);
        out += ' ';
        AppendHex(out, g.since);
        out += g.here ? " 1\n" : " 0\n";
    }
    return out;
}

// Clears the state first and fills a separate one, so a failure at any line leaves this object
// empty rather than half read. After the header the lines may come in any order, but one unknown
// or malformed line, even a blank one, rejects the whole text.
bool SyncState::Parse(std::string_view text, std::string_view settingsPath) {
    *this = SyncState{};
    SyncState read;
    bool sawPath = false;
    std::size_t lineNo = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (lineNo++ == 0) {
            if (line != kHeader) return false;
            continue;
        }
        std::string_view w[4];
        const std::size_t n = SplitWords(line, w);
        std::uint64_t a = 0;
        std::uint64_t b = 0;
        if (n == 2 && w[0] == "path" && ReadNumber(w[1], a)) {
            // A state made for another settings file is refused, since its hashes and version
            // numbers say nothing about this one.
            if (a != HashBytes(settingsPath)) return false;
            sawPath = true;
        } else if (n == 2 && w[0] == "write" && ReadNumber(w[1], a)) {
            read.lastWrite_ = a;
        } else if (n == 3 && w[0] == "set" && ReadNumber(w[1], a) && ReadNumber(w[2], b)) {
            read.written_ = RecordSetSum{a, static_cast<std::size_t>(b)};
        } else if (n == 3 && w[0] == "u" && ReadNumber(w[1], a) && ReadNumber(w[2], b)) {
            read.unconfirmed_[a] = b;
        } else if (n == 4 && w[0] == "g" && ReadNumber(w[1], a) && ReadNumber(w[2], b) &&
                   (w[3] == "0" || w[3] == "1")) {
            read.gone_[a] = Gone{b, w[3] == "1"};
        } else {
            return false;
        }
    }
    if (!sawPath) return false;
    if (read.gone_.size() > kMaxGone) read.TrimGone();
    *this = std::move(read);
    return true;
}

std::string SyncStateFileFor(const std::string& stateFolder, const std::string& settingsPath) {
    std::string name = "sync-";
    AppendHex(name, HashBytes(ResolveFileLinks(settingsPath)));
    return stateFolder + "/" + name + ".state";
}

SyncState LoadSyncState(const std::string& stateFile, const std::string& settingsPath) {
    SyncState state;
    std::string bytes;
    bool truncated = false;
    // A truncated read is not parsed, because text cut at a line end could still pass as a
    // complete state with entries missing. The result of Parse can be ignored: on failure it
    // leaves state empty, the same as when no file could be read.
    if (ReadRegularFile(stateFile, SyncState::kMaxBytes, bytes, truncated) == ReadStatus::Ok && !truncated) {
        state.Parse(bytes, ResolveFileLinks(settingsPath));
    }
    return state;
}

bool SaveSyncState(const std::string& stateFile, const std::string& settingsPath, const SyncState& state) {
    if (!MakeFolders(FolderOf(stateFile))) return false;
    return static_cast<bool>(WriteFileAtomically(stateFile, state.Serialise(ResolveFileLinks(settingsPath))));
}

}  // namespace kamiba
