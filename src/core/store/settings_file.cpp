#include "store/settings_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

#include "common/cp932.h"
#include "common/text.h"
#include "store/option_string.h"
#include "store/posix_file.h"
#include "store/record_identity.h"

namespace kamiba {

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";
constexpr std::size_t kFieldCount = 15;
// The old platform refused font sizes above this; such a value leaves the default.
constexpr double kMaxFontSize = 2048;

void AppendInt(std::string& out, std::int64_t value) {
    char buf[24];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, res.ptr);
}

// Appends a string field between quotes, in CP932 when cp932 is set (false when some character has no
// CP932 form), else as it stands. The file cannot hold a double quote inside a string, and a stray one
// (a Linux path may contain it) would shift every later value; it becomes an apostrophe, as memo text
// from outside does.
bool AppendQuoted(std::string& out, std::string_view s, bool cp932) {
    out += '"';
    for (;;) {
        const std::size_t q = s.find('"');
        const std::string_view part = s.substr(0, q);
        if (cp932) {
            if (!AppendCp932(part, out)) return false;
        } else {
            out.append(part);
        }
        if (q == std::string_view::npos) break;
        out += '\'';
        s.remove_prefix(q + 1);
    }
    out += '"';
    return true;
}

void AppendNumber(std::string& out, double value) {
    // Negative zero and values that are no number at all are written as 0, which reads back.
    if (!std::isfinite(value) || value == 0) {
        out += '0';
        return;
    }
    if (value == std::trunc(value) && std::fabs(value) < 1e15) {
        AppendInt(out, static_cast<std::int64_t>(value));
        return;
    }
    char buf[400];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    if (res.ec != std::errc()) {
        out += '0';
        return;
    }
    out.append(buf, res.ptr);
}

// Appends one record with its CR LF (as CP932 bytes when cp932 is set, else as UTF-8) from a memo
// whose option characters 5 and 6 are already refreshed; false when cp932 is set and some character
// has no CP932 form. A double quote inside a string field is written as an apostrophe. With macro
// execution on (option character 3 "1") the text and colours are those held in Label2.
bool AppendRecord(std::string& out, const MemoFields& memo, bool cp932) {
    const MemoLabel1& l1 = memo.label1;
    if (!AppendQuoted(out, l1.tag, cp932)) return false;
    for (std::int32_t n : {memo.top, memo.left, memo.width, memo.height, l1.width, l1.height}) {
        out += ',';
        AppendInt(out, n);
    }
    out += ',';
    // A memo running macros keeps its source text and its own colours in Label2.
    const bool macro = OptionIs(l1.tag, opt::kMacro, "1");
    if (!AppendQuoted(out, macro ? memo.label2.caption : l1.caption, cp932)) return false;
    out += ',';
    if (!AppendQuoted(out, l1.font.name, cp932)) return false;
    out += ',';
    AppendNumber(out, l1.font.size);
    out += l1.font.bold ? ",-1" : ",0";
    out += l1.font.italic ? ",-1," : ",0,";
    AppendInt(out, macro ? memo.label2.backColor : memo.backColor);
    out += ',';
    AppendInt(out, macro ? memo.label2.foreColor : l1.foreColor);
    out += ',';
    if (!AppendQuoted(out, memo.image1.tag, cp932)) return false;
    out += "\r\n";
    return true;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Values as the old program's comma-separated input read them: leading spaces skipped; a quoted
// value runs to the next quote (commas and line breaks inside belong to it), anything after the
// closing quote up to the separator is ignored; other values run to the next comma or line end.
// A line end (CR LF, CR or LF) separates values exactly like a comma, so a blank line is one empty
// value.
class ValueReader {
public:
    explicit ValueReader(std::string_view text) : text_(text) {}

    bool AtEnd() const { return pos_ >= text_.size(); }
    std::size_t Position() const { return pos_; }

    // The next value; false at a read error (the end of the data, or a quote that never closes).
    bool Next(std::string_view& value) {
        const std::size_t n = text_.size();
        while (pos_ < n && text_[pos_] == ' ') ++pos_;
        if (pos_ >= n) return false;
        if (text_[pos_] == '"') {
            const std::size_t close = text_.find('"', pos_ + 1);
            if (close == std::string_view::npos) return false;
            value = text_.substr(pos_ + 1, close - pos_ - 1);
            pos_ = close + 1;
            while (pos_ < n && text_[pos_] != ',' && text_[pos_] != '\r' && text_[pos_] != '\n') ++pos_;
        } else {
            std::size_t end = pos_;
            while (end < n && text_[end] != ',' && text_[end] != '\r' && text_[end] != '\n') ++end;
            value = text_.substr(pos_, end - pos_);
            pos_ = end;
        }
        SkipSeparator();
        return true;
    }

private:
    void SkipSeparator() {
        const std::size_t n = text_.size();
        if (pos_ >= n) return;
        if (text_[pos_] == ',' || text_[pos_] == '\n') {
            ++pos_;
        } else if (text_[pos_] == '\r') {
            ++pos_;
            if (pos_ < n && text_[pos_] == '\n') ++pos_;
        }
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

std::optional<double> ParseNumber(std::string_view v) {
    while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
    while (!v.empty() && (v.back() == ' ' || v.back() == '\t')) v.remove_suffix(1);
    if (!v.empty() && v.front() == '+') v.remove_prefix(1);
    if (v.empty()) return std::nullopt;
    double d = 0;
    auto res = std::from_chars(v.data(), v.data() + v.size(), d);
    if (res.ec != std::errc() || res.ptr != v.data() + v.size() || !std::isfinite(d)) return std::nullopt;
    return d;
}

std::optional<std::int32_t> ParseInt32(std::string_view v) {
    // Plain integers, as the program writes them, without the general number reader.
    if (!v.empty() && v.size() <= 10) {
        std::size_t i = v[0] == '-' ? 1 : 0;
        if (i < v.size()) {
            std::int64_t x = 0;
            for (; i < v.size() && v[i] >= '0' && v[i] <= '9'; ++i) x = x * 10 + (v[i] - '0');
            if (v[0] == '-') x = -x;
            if (i == v.size() && x >= std::numeric_limits<std::int32_t>::min() &&
                x <= std::numeric_limits<std::int32_t>::max()) {
                return static_cast<std::int32_t>(x);
            }
        }
    }
    auto d = ParseNumber(v);
    if (!d) return std::nullopt;
    const double r = std::round(*d);
    if (r < std::numeric_limits<std::int32_t>::min() || r > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(r);
}

// Each Apply leaves the property at its default when the value does not fit it.
void ApplyPosition(std::string_view v, std::int32_t& target) {
    if (auto x = ParseInt32(v)) target = *x;
}

void ApplySize(std::string_view v, std::int32_t& target) {
    if (auto x = ParseInt32(v); x && *x >= 0) target = *x;
}

void ApplyColour(std::string_view v, Rgb& target) {
    if (auto x = ParseInt32(v); x && *x >= 0 && *x <= 0xFFFFFF) target = *x;
}

void ApplySwitch(std::string_view v, bool& target) {
    if (auto x = ParseNumber(v)) target = *x != 0;
}

void ApplyFontSize(std::string_view v, double& target) {
    if (auto x = ParseNumber(v); x && *x > 0 && *x <= kMaxFontSize) target = *x;
}

// Fills a memo, already a copy of the fresh one, from the 15 values of its record.
void FillMemo(MemoFields& m, const std::array<std::string_view, kFieldCount>& v, std::size_t index) {
    m.label1.tag = NormalizeOptions(v[0]);
    const std::string& options = m.label1.tag;
    m.tag = std::to_string(index);
    ApplyPosition(v[1], m.top);
    ApplyPosition(v[2], m.left);
    ApplySize(v[3], m.width);
    ApplySize(v[4], m.height);
    ApplySize(v[5], m.label1.width);
    ApplySize(v[6], m.label1.height);
    if (OptionIs(options, opt::kMacro, "1")) {
        m.label2.caption.assign(v[7]);
    } else {
        m.label1.caption.assign(v[7]);
    }
    if (OptionIs(options, opt::kAlignment, "1")) {
        m.label1.alignment = Alignment::Right;
    } else if (OptionIs(options, opt::kAlignment, "2")) {
        m.label1.alignment = Alignment::Center;
    } else {
        m.label1.alignment = Alignment::Left;
    }
    m.label1.font.strike = OptionIs(options, opt::kStrike, "1");
    m.label1.font.under = OptionIs(options, opt::kUnderline, "1");
    m.label1.font.name.assign(v[8]);
    ApplyFontSize(v[9], m.label1.font.size);
    ApplySwitch(v[10], m.label1.font.bold);
    ApplySwitch(v[11], m.label1.font.italic);
    ApplyColour(v[12], m.backColor);
    ApplyColour(v[13], m.label1.foreColor);
    // A memo running macros stores its own colours, never the inverted ones a blink may show.
    if (OptionIs(options, opt::kMacro, "1")) {
        m.label2.backColor = m.backColor;
        m.label2.foreColor = m.label1.foreColor;
    }
    m.image1.tag.assign(v[14]);
}

}  // namespace

std::string FormatNumber(double value) {
    std::string out;
    AppendNumber(out, value);
    return out;
}

EncodedFile EncodeSettings(const std::vector<const MemoFields*>& memos) {
    std::size_t estimate = 0;
    for (const MemoFields* m : memos) {
        if (m == nullptr || !m->InUse()) continue;
        estimate += 96 + m->label1.tag.size() + m->label1.caption.size() + m->label2.caption.size() +
                    m->label1.font.name.size() + m->image1.tag.size();
    }
    EncodedFile file;
    file.bytes.reserve(estimate);
    bool fits = true;
    for (const MemoFields* m : memos) {
        if (m == nullptr || !m->InUse()) continue;
        if (!AppendRecord(file.bytes, *m, true)) {
            fits = false;
            break;
        }
    }
    // CP932 bytes that happen to be well-formed UTF-8 (half-width katakana can be) would be read back
    // as UTF-8; such a file goes out as UTF-8 with its mark instead.
    if (fits && !LooksLikeUtf8(file.bytes)) return file;
    // Some character has no CP932 form: rather than lose it, the whole file goes out as UTF-8.
    file.utf8 = true;
    file.bytes.clear();
    file.bytes.append(kBom);
    for (const MemoFields* m : memos) {
        if (m != nullptr && m->InUse()) AppendRecord(file.bytes, *m, false);
    }
    return file;
}

bool LooksLikeUtf8(std::string_view bytes) {
    // ASCII eight bytes at a time, up to the first byte that is not.
    std::size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes.data() + i, 8);
        if ((word & 0x8080808080808080ull) != 0) break;
    }
    while (i < bytes.size() && static_cast<unsigned char>(bytes[i]) < 0x80) ++i;
    return i < bytes.size() && IsValidUtf8(bytes.substr(i));
}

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
    const MemoLabel1& l1 = m->label1;
    const std::string& text = OptionIs(l1.tag, opt::kMacro, "1") ? m->label2.caption : l1.caption;
    const std::int32_t numbers[6] = {m->top, m->left, m->width, m->height, l1.width, l1.height};
    const bool same = e.valid && e.options == l1.tag && std::equal(numbers, numbers + 6, e.numbers) &&
                      e.text == text && e.fontName == l1.font.name &&
                      std::memcmp(&e.fontSize, &l1.font.size, sizeof(double)) == 0 &&
                      e.bold == l1.font.bold && e.italic == l1.font.italic && e.back == m->backColor &&
                      e.fore == l1.foreColor && e.picture == m->image1.tag;
    if (same) return false;
    if (e.valid && !e.fits) --unfit_;
    e.options = l1.tag;
    std::copy(numbers, numbers + 6, e.numbers);
    e.text = text;
    e.fontName = l1.font.name;
    e.fontSize = l1.font.size;
    e.bold = l1.font.bold;
    e.italic = l1.font.italic;
    e.back = m->backColor;
    e.fore = l1.foreColor;
    e.picture = m->image1.tag;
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
    bool changed = false;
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
    // CP932 bytes that happen to be well-formed UTF-8 go out as UTF-8 with its mark instead.
    return !LooksLikeUtf8(kept_);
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
        if (!LooksLikeUtf8(file.bytes)) return file;
    }
    return EncodeSettings(memos);
}

ParsedSettings ParseSettings(std::string_view bytes, const MemoFields& fresh) {
    ParsedSettings result;
    std::string decoded;
    std::string_view text;
    if (bytes.substr(0, kBom.size()) == kBom) {
        text = bytes.substr(kBom.size());
        // Bytes that are no UTF-8 stay as they are, but the editor would show and write them otherwise.
        result.inexact = !IsValidUtf8(text);
    } else if (LooksLikeUtf8(bytes)) {
        // Written by a Linux text editor; the first save writes it in the file's own encoding.
        text = bytes;
        result.inexact = true;
    } else {
        Cp932Decoding d = DecodeCp932Checked(bytes);
        decoded = std::move(d.text);
        text = decoded;
        result.inexact = !d.exact;
    }

    // No record is shorter than 32 bytes, and each ends a line.
    const auto lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    result.memos.reserve(std::min(lines + 1, text.size() / 32 + 1));
    ValueReader reader(text);
    std::array<std::string_view, kFieldCount> values;
    while (!reader.AtEnd()) {
        const std::size_t recordStart = reader.Position();
        std::size_t got = 0;
        while (got < kFieldCount && reader.Next(values[got])) ++got;
        if (got < kFieldCount) {
            // Only blank lines or spaces left over are the end of the file, not a damaged record.
            const std::string_view rest = text.substr(recordStart);
            result.stoppedAtError = !std::all_of(rest.begin(), rest.end(), IsBlank);
            break;
        }
        const std::size_t index = result.memos.size();
        FillMemo(result.memos.emplace_back(fresh), values, index);
    }
    return result;
}

void SettingsFile::SetPath(std::string path) {
    path_ = std::move(path);
    haveLast_ = false;
    ClearMarks();
}

ParsedSettings SettingsFile::Load(const MemoFields& fresh) {
    backupPending_ = false;
    backupWanted_ = false;
    ClearMarks();
    fullSaveDue_ = true;
    haveLast_ = false;
    std::string bytes;
    bool truncated = false;
    FileStamp stamp;
    const ReadStatus status = ReadRegularFile(path_, kMaxSettingsBytes, bytes, truncated, &stamp);
    seenKnown_ = status != ReadStatus::Failed;
    seenStamp_ = status == ReadStatus::Ok ? stamp : FileStamp{};
    seenHash_ = HashBytes(bytes);
    seenIsLast_ = false;
    seenHashKnown_ = true;
    switch (status) {
        case ReadStatus::Missing:
            return {};
        case ReadStatus::Failed: {
            // The file is there but could not be read: it must not be replaced before it is kept.
            backupPending_ = true;
            ParsedSettings none;
            none.stoppedAtError = true;
            return none;
        }
        case ReadStatus::Ok:
            break;
    }
    ParsedSettings parsed = ParseSettings(bytes, fresh);
    if (truncated) {
        parsed.inexact = true;
        parsed.stoppedAtError = true;
    }
    backupPending_ = parsed.stoppedAtError || parsed.inexact;
    if (!backupPending_) {
        lastBytes_ = std::move(bytes);
        lastStamp_ = stamp;
        haveLast_ = true;
        lastFromLoad_ = true;
        lastIsKept_ = false;
    }
    return parsed;
}

void SettingsFile::MarkChanged(std::size_t index) {
    if (index >= isMarked_.size()) isMarked_.resize(index + 1);
    if (isMarked_[index]) return;
    isMarked_[index] = true;
    marked_.push_back(index);
}

void SettingsFile::ClearMarks() {
    for (const std::size_t i : marked_) isMarked_[i] = false;
    marked_.clear();
}

bool SettingsFile::Save(const std::vector<MemoFields*>& memos, bool onlyMarked) {
    backupNote_ = {};
    if (fullSaveDue_) onlyMarked = false;
    // Positions stay those of the list, free slots included, so that a mark names one record.
    std::vector<const MemoFields*> view(memos.begin(), memos.end());
    std::vector<std::size_t> marked;
    marked.swap(marked_);
    for (const std::size_t i : marked) isMarked_[i] = false;
    const auto refreshFontOptions = [](MemoFields* m) {
        if (m == nullptr || !m->InUse()) return;
        SetOption(m->label1.tag, opt::kStrike, m->label1.font.strike ? "1" : "0");
        SetOption(m->label1.tag, opt::kUnderline, m->label1.font.under ? "1" : "0");
    };
    if (onlyMarked) {
        for (const std::size_t i : marked) {
            if (i < memos.size()) refreshFontOptions(memos[i]);
        }
    } else {
        for (MemoFields* m : memos) refreshFontOptions(m);
    }
    // The same bytes again: no write while the file is still the one written, byte for byte.
    const bool changed = encoder_.Refresh(view, onlyMarked ? &marked : nullptr);
    const bool mayBeSame = haveLast_ && !backupPending_ && !backupWanted_;
    if (mayBeSame && !changed && !lastFromLoad_ && FileHolds(path_, LastBytes(), lastStamp_)) return true;
    EncodedFile whole;
    const bool kept = encoder_.UpdateKeptFile();
    // The kept file may now hold bytes not yet written: until a write succeeds, the bytes last written
    // are no longer at hand to be hashed.
    if (seenIsLast_ && kept) {
        seenIsLast_ = false;
        seenHashKnown_ = false;
    }
    if (!kept) whole = encoder_.Assemble(view);
    const std::string_view bytes = kept ? encoder_.KeptFile() : std::string_view(whole.bytes);
    if (mayBeSame && lastFromLoad_ && bytes == lastBytes_ && FileHolds(path_, lastBytes_, lastStamp_)) {
        return true;
    }
    haveLast_ = false;

    if (backupPending_ || backupWanted_) {
        const std::string target = ResolveFileLinks(path_);
        struct stat st {};
        if (::lstat(target.c_str(), &st) == 0) {
            if (!KeepBackupSomewhere(target)) return false;
        } else if (errno != ENOENT) {
            return false;
        }
    }
    FileStamp stamp;
    if (!WriteFileAtomically(path_, bytes, &stamp)) return false;
    ++writes_;
    backupPending_ = false;
    backupWanted_ = false;
    fullSaveDue_ = false;
    seenKnown_ = true;
    seenStamp_ = stamp;
    // The bytes written stay at hand (LastBytes): they are hashed only when a file of the same size
    // but another stamp has to be compared with them, not at every save.
    seenIsLast_ = true;
    seenHashKnown_ = true;
    lastIsKept_ = kept;
    if (kept) {
        lastBytes_.clear();
        lastBytes_.shrink_to_fit();
    } else {
        lastBytes_ = std::move(whole.bytes);
    }
    lastStamp_ = stamp;
    haveLast_ = true;
    lastFromLoad_ = false;
    return true;
}

bool SettingsFile::ChangedOnDisk() {
    struct stat st {};
    // A file that is gone (or no file) has nothing to apply; the next save writes the memos again.
    if (path_.empty() || ::stat(path_.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if (seenKnown_ && StampOf(st) == seenStamp_) return false;
    // Another size is other bytes.
    if (!seenKnown_ || static_cast<long long>(st.st_size) != seenStamp_.size) return true;
    // Another stamp after a save that did not get written: read it again, to be safe.
    if (!seenHashKnown_) return true;
    std::string bytes;
    bool truncated = false;
    FileStamp stamp;
    if (ReadRegularFile(path_, kMaxSettingsBytes, bytes, truncated, &stamp) != ReadStatus::Ok) return false;
    if (seenIsLast_) {
        seenHash_ = HashBytes(LastBytes());
        seenIsLast_ = false;
    }
    if (stamp.size == seenStamp_.size && HashBytes(bytes) == seenHash_) {
        seenStamp_ = stamp;
        return false;
    }
    return true;
}

bool SettingsFile::KeepBackupSomewhere(const std::string& target) {
    const std::string usual = path_ + ".bak";
    BackupResult result = KeepBackup(target, usual, usual);
    // Something planted at the usual name (a folder) must not stop every save: the backup goes to the
    // first free numbered name instead.
    for (int n = 1; result == BackupResult::NotWritten && n <= kBackupAlternatives; ++n) {
        const std::string other = usual + "." + std::to_string(n);
        struct stat st {};
        if (::lstat(other.c_str(), &st) == 0 || errno != ENOENT) continue;
        result = KeepBackup(target, other, usual);
        if (result == BackupResult::Kept) backupNote_.keptAt = other;
    }
    if (result == BackupResult::Kept) return true;
    // A file that loaded damaged or not at all is never replaced before it is kept; the backup before
    // an arrangement is a convenience and never stops the save.
    if (backupPending_) return false;
    backupNote_.failed = true;
    return true;
}

void SettingsFile::RemoveStaleTemporaries() const {
    if (path_.empty()) return;
    RemoveTemporariesOf(ResolveFileLinks(path_));
    RemoveTemporariesOf(path_ + ".bak");
}

}  // namespace kamiba
