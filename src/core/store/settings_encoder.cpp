#include "store/settings_encoder.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace kamiba {

EncodedFile SettingsEncoder::Encode(const std::vector<const MemoFields*>& memos) {
    Refresh(memos);
    if (UpdateKeptFile()) return EncodedFile{std::string(kept_), false};
    return Assemble(memos);
}

bool SettingsEncoder::RefreshEntry(std::size_t i, const MemoFields* m) {
    Entry& e = entries_[i];
    if (m == nullptr || !m->InUse()) {
        if (!e.valid) return false;
        if (!e.fits) --unfit_;
        e.valid = false;
        e.cp932.clear();
        changed_.push_back(i);
        return true;
    }
    if (!UpdateRecordValues(e.values, *m) && e.valid) return false;
    if (e.valid && !e.fits) --unfit_;
    e.cp932.clear();
    e.fits = AppendRecord(e.cp932, *m, true);
    if (!e.fits) {
        e.cp932.clear();
        ++unfit_;
    }
    e.valid = true;
    changed_.push_back(i);
    return true;
}

bool SettingsEncoder::Refresh(const std::vector<const MemoFields*>& memos,
                              const std::vector<std::size_t>* only) {
    bool changed = false;
    if (!fresh_ && !keptStale_ && memos.size() > entries_.size() &&
        keptOffsets_.size() == entries_.size() + 1) {
        // New slots at the end (a memo made where no slot was free): their records go after the
        // others, which stay as they are.
        const std::size_t old = entries_.size();
        entries_.resize(memos.size());
        keptOffsets_.resize(memos.size() + 1, kept_.size());
        for (std::size_t i = old; i < memos.size(); ++i) changed = RefreshEntry(i, memos[i]) || changed;
    }
    if (fresh_ || entries_.size() != memos.size()) {
        fresh_ = false;
        keptStale_ = true;
        entries_.resize(memos.size());
        for (std::size_t i = 0; i < memos.size(); ++i) RefreshEntry(i, memos[i]);
        // Entries dropped by the resize no longer count.
        unfit_ = static_cast<std::size_t>(std::count_if(entries_.begin(), entries_.end(),
                                                        [](const Entry& e) { return e.valid && !e.fits; }));
        return true;
    }
    if (only != nullptr) {
        for (const std::size_t i : *only) {
            if (i < memos.size()) changed = RefreshEntry(i, memos[i]) || changed;
        }
    } else {
        for (std::size_t i = 0; i < memos.size(); ++i) changed = RefreshEntry(i, memos[i]) || changed;
    }
    return changed;
}

bool SettingsEncoder::UpdateKeptFile() {
    if (unfit_ != 0) {
        // Not CP932: the kept file is made anew once the file can be CP932 again.
        keptStale_ = true;
        changed_.clear();
        return false;
    }
    if (keptStale_) {
        kept_.clear();
        std::size_t total = 0;
        for (const Entry& e : entries_) total += e.cp932.size();
        kept_.reserve(total);
        keptOffsets_.resize(entries_.size() + 1);
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            keptOffsets_[i] = kept_.size();
            kept_.append(entries_[i].cp932);
        }
        keptOffsets_[entries_.size()] = kept_.size();
        keptStale_ = false;
    } else if (!changed_.empty()) {
        std::sort(changed_.begin(), changed_.end());
        changed_.erase(std::unique(changed_.begin(), changed_.end()), changed_.end());
        const bool sameLengths = std::all_of(changed_.begin(), changed_.end(), [this](std::size_t i) {
            return entries_[i].cp932.size() == keptOffsets_[i + 1] - keptOffsets_[i];
        });
        if (sameLengths) {
            // Nothing moves: each changed record is written over its old bytes.
            for (const std::size_t i : changed_) {
                std::memcpy(kept_.data() + keptOffsets_[i], entries_[i].cp932.data(),
                            entries_[i].cp932.size());
            }
        } else if (changed_.size() == 1) {
            // One record grew or shrank (a drag, a new memo): it is replaced where it stands, and only
            // the records after it move.
            const std::size_t i = changed_.front();
            const std::size_t oldLength = keptOffsets_[i + 1] - keptOffsets_[i];
            kept_.replace(keptOffsets_[i], oldLength, entries_[i].cp932);
            const std::ptrdiff_t shift = static_cast<std::ptrdiff_t>(entries_[i].cp932.size()) -
                                         static_cast<std::ptrdiff_t>(oldLength);
            for (std::size_t k = i + 1; k <= entries_.size(); ++k) {
                keptOffsets_[k] =
                    static_cast<std::size_t>(static_cast<std::ptrdiff_t>(keptOffsets_[k]) + shift);
            }
        } else {
            // The unchanged records between two changed ones go over in one piece.
            std::string next;
            std::size_t total = kept_.size();
            for (const std::size_t i : changed_) {
                total = total - (keptOffsets_[i + 1] - keptOffsets_[i]) + entries_[i].cp932.size();
            }
            next.reserve(total);
            std::size_t from = 0;  // the first entry not yet copied
            for (const std::size_t i : changed_) {
                next.append(kept_, keptOffsets_[from], keptOffsets_[i] - keptOffsets_[from]);
                next.append(entries_[i].cp932);
                from = i + 1;
            }
            next.append(kept_, keptOffsets_[from], kept_.size() - keptOffsets_[from]);
            // The offsets after each changed record move by what it grew or shrank.
            std::ptrdiff_t shift = 0;
            std::size_t c = 0;
            for (std::size_t i = 0; i < entries_.size(); ++i) {
                const std::size_t oldStart = keptOffsets_[i];
                const std::size_t oldEnd = keptOffsets_[i + 1];
                keptOffsets_[i] = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(oldStart) + shift);
                if (c < changed_.size() && changed_[c] == i) {
                    shift += static_cast<std::ptrdiff_t>(entries_[i].cp932.size()) -
                             static_cast<std::ptrdiff_t>(oldEnd - oldStart);
                    ++c;
                }
            }
            keptOffsets_[entries_.size()] = next.size();
            kept_ = std::move(next);
        }
    }
    changed_.clear();
    return ReadsBackAsCp932(kept_);
}

EncodedFile SettingsEncoder::Assemble(const std::vector<const MemoFields*>& memos) const {
    std::size_t total = 0;
    bool fits = true;
    for (std::size_t i = 0; i < memos.size() && i < entries_.size(); ++i) {
        if (!entries_[i].valid) continue;
        fits = fits && entries_[i].fits;
        total += entries_[i].cp932.size();
    }
    if (fits) {
        EncodedFile file;
        file.bytes.reserve(total);
        for (std::size_t i = 0; i < memos.size(); ++i) {
            if (entries_[i].valid) file.bytes.append(entries_[i].cp932);
        }
        if (ReadsBackAsCp932(file.bytes)) return file;
    }
    return EncodeSettings(memos);
}

}  // namespace kamiba
