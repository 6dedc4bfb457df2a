#include "store/settings_format.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <tuple>
#include <utility>

#include "common/cp932.h"
#include "common/text.h"
#include "design/window_design.h"
#include "store/option_string.h"

namespace kamiba {

namespace {

constexpr std::string_view kBom = kUtf8Bom;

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
    if (auto x = ParseNumber(v); x && design::FontPointsAllowed(*x)) target = *x;
}

enum class FieldKind { Text, Integer, Number, Switch };

// A memo's value for one field, as its record holds it.
struct FieldValue {
    std::string_view text;   // a text field's
    std::int64_t whole = 0;  // an integer field's, or a switch's (0 or 1)
    double number = 0;       // a number field's
};

FieldValue Text(std::string_view text) {
    return FieldValue{text};
}

FieldValue Whole(std::int64_t value) {
    return FieldValue{{}, value};
}

FieldValue Number(double value) {
    return FieldValue{{}, 0, value};
}

// What writing one record needs: the memo, whether it runs macros, and room for a text made for it.
// Every save looks at every record, so the option string is looked at once: while it is ASCII (as
// the program writes it), its characters are its bytes.
struct RecordWriting {
    explicit RecordWriting(const MemoFields& memo)
        : m(memo),
          ascii(std::all_of(memo.label1.tag.begin(), memo.label1.tag.end(),
                            [](char c) { return static_cast<unsigned char>(c) < 0x80; })),
          macro(ascii ? memo.label1.tag.size() >= opt::kMacro && memo.label1.tag[opt::kMacro - 1] == '1'
                      : MacroOn(memo)) {}
    const MemoFields& m;
    bool ascii;
    bool macro;
    std::string scratch;
};

// One value of a record: its name, its kind (how it is written: a text between quotes, an integer,
// a number in its shortest form, a switch as -1 or 0), the memo's value written for it, and what a
// value read sets. Fields are read in order, so the others see the options already read. A value
// read that does not fit its property leaves the fresh memo's default. The functions are kept as
// their own types (not pointers), so that every use of the table compiles to straight code.
template <typename Write, typename Read>
struct RecordField {
    std::string_view name;
    FieldKind kind;
    Write write;  // FieldValue(RecordWriting& r)
    Read read;    // void(std::string_view value, MemoFields& m)
};
template <typename Write, typename Read>
RecordField(std::string_view, FieldKind, Write, Read) -> RecordField<Write, Read>;

// The record, field by field. A memo running macros (option character 3 "1") keeps its source text
// and its own colours in Label2, never the inverted colours a blink may show.
constexpr std::tuple kRecordFields{
    RecordField{"options", FieldKind::Text,
                [](RecordWriting& r) {
                    // Strikethrough and underline are the font's: the memo's own characters are not read.
                    const std::string& tag = r.m.label1.tag;
                    const char strike = r.m.label1.font.strike ? '1' : '0';
                    const char under = r.m.label1.font.under ? '1' : '0';
                    if (r.ascii && tag.size() >= opt::kUnderline) {
                        constexpr std::size_t s = opt::kStrike - 1;
                        constexpr std::size_t u = opt::kUnderline - 1;
                        if (tag[s] == strike && tag[u] == under) return Text(tag);
                        r.scratch = tag;
                        r.scratch[s] = strike;
                        r.scratch[u] = under;
                        return Text(r.scratch);
                    }
                    r.scratch = tag;
                    SetOption(r.scratch, opt::kStrike, std::string_view(&strike, 1));
                    SetOption(r.scratch, opt::kUnderline, std::string_view(&under, 1));
                    return Text(r.scratch);
                },
                [](std::string_view v, MemoFields& m) {
                    m.label1.tag = NormalizeOptions(v);
                    const std::string& options = m.label1.tag;
                    if (OptionIs(options, opt::kAlignment, "1")) {
                        m.label1.alignment = Alignment::Right;
                    } else if (OptionIs(options, opt::kAlignment, "2")) {
                        m.label1.alignment = Alignment::Center;
                    } else {
                        m.label1.alignment = Alignment::Left;
                    }
                    m.label1.font.strike = OptionIs(options, opt::kStrike, "1");
                    m.label1.font.under = OptionIs(options, opt::kUnderline, "1");
                }},
    RecordField{"top", FieldKind::Integer, [](RecordWriting& r) { return Whole(r.m.top); },
                [](std::string_view v, MemoFields& m) { ApplyPosition(v, m.top); }},
    RecordField{"left", FieldKind::Integer, [](RecordWriting& r) { return Whole(r.m.left); },
                [](std::string_view v, MemoFields& m) { ApplyPosition(v, m.left); }},
    RecordField{"width", FieldKind::Integer, [](RecordWriting& r) { return Whole(r.m.width); },
                [](std::string_view v, MemoFields& m) { ApplySize(v, m.width); }},
    RecordField{"height", FieldKind::Integer, [](RecordWriting& r) { return Whole(r.m.height); },
                [](std::string_view v, MemoFields& m) { ApplySize(v, m.height); }},
    RecordField{"text width", FieldKind::Integer, [](RecordWriting& r) { return Whole(r.m.label1.width); },
                [](std::string_view v, MemoFields& m) { ApplySize(v, m.label1.width); }},
    RecordField{"text height", FieldKind::Integer, [](RecordWriting& r) { return Whole(r.m.label1.height); },
                [](std::string_view v, MemoFields& m) { ApplySize(v, m.label1.height); }},
    RecordField{"text", FieldKind::Text,
                [](RecordWriting& r) { return Text(r.macro ? r.m.label2.caption : r.m.label1.caption); },
                [](std::string_view v, MemoFields& m) { OwnText(m).assign(v); }},
    RecordField{"font name", FieldKind::Text, [](RecordWriting& r) { return Text(r.m.label1.font.name); },
                [](std::string_view v, MemoFields& m) { m.label1.font.name.assign(v); }},
    RecordField{"font size", FieldKind::Number, [](RecordWriting& r) { return Number(r.m.label1.font.size); },
                [](std::string_view v, MemoFields& m) { ApplyFontSize(v, m.label1.font.size); }},
    RecordField{"bold", FieldKind::Switch, [](RecordWriting& r) { return Whole(r.m.label1.font.bold); },
                [](std::string_view v, MemoFields& m) { ApplySwitch(v, m.label1.font.bold); }},
    RecordField{"italic", FieldKind::Switch, [](RecordWriting& r) { return Whole(r.m.label1.font.italic); },
                [](std::string_view v, MemoFields& m) { ApplySwitch(v, m.label1.font.italic); }},
    RecordField{"back colour", FieldKind::Integer,
                [](RecordWriting& r) { return Whole(r.macro ? r.m.label2.backColor : r.m.backColor); },
                [](std::string_view v, MemoFields& m) {
                    ApplyColour(v, m.backColor);
                    if (MacroOn(m)) m.label2.backColor = m.backColor;
                }},
    RecordField{"text colour", FieldKind::Integer,
                [](RecordWriting& r) { return Whole(r.macro ? r.m.label2.foreColor : r.m.label1.foreColor); },
                [](std::string_view v, MemoFields& m) {
                    ApplyColour(v, m.label1.foreColor);
                    if (MacroOn(m)) m.label2.foreColor = m.label1.foreColor;
                }},
    RecordField{"picture path", FieldKind::Text, [](RecordWriting& r) { return Text(r.m.image1.tag); },
                [](std::string_view v, MemoFields& m) { m.image1.tag.assign(v); }},
};

constexpr std::size_t kFieldCount = std::tuple_size_v<decltype(kRecordFields)>;
static_assert(kFieldCount == 15);

constexpr std::array<FieldKind, kFieldCount> kKinds =
    std::apply([](const auto&... field) { return std::array{field.kind...}; }, kRecordFields);

constexpr std::size_t CountTexts() {
    std::size_t n = 0;
    for (const FieldKind kind : kKinds) n += kind == FieldKind::Text ? 1 : 0;
    return n;
}
static_assert(CountTexts() == RecordValues::kTexts && kFieldCount - CountTexts() == RecordValues::kScalars);

// Where each field's value is kept in RecordValues: its place among the texts or among the others.
constexpr std::array<std::size_t, kFieldCount> kValueSlots = [] {
    std::array<std::size_t, kFieldCount> slots{};
    std::size_t texts = 0;
    std::size_t scalars = 0;
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        slots[i] = kKinds[i] == FieldKind::Text ? texts++ : scalars++;
    }
    return slots;
}();

// Calls f(field, index) for the fields in order, index a std::integral_constant, while f gives true;
// false when it stopped.
template <typename F>
bool ForEachField(F&& f) {
    return [&f]<std::size_t... I>(std::index_sequence<I...>) {
        return (f(std::get<I>(kRecordFields), std::integral_constant<std::size_t, I>{}) && ...);
    }
    (std::make_index_sequence<kFieldCount>{});
}

// Appends one record with its CR LF (as CP932 bytes when cp932 is set, else as UTF-8); false when
// cp932 is set and some character has no CP932 form. A double quote inside a text is written as an
// apostrophe.
bool AppendRecord(std::string& out, const MemoFields& memo, bool cp932) {
    RecordWriting r(memo);
    const bool fits = ForEachField([&](const auto& field, auto index) {
        constexpr std::size_t i = decltype(index)::value;
        if constexpr (i != 0) out += ',';
        const FieldValue v = field.write(r);
        if constexpr (kKinds[i] == FieldKind::Text) {
            return AppendQuoted(out, v.text, cp932);
        } else if constexpr (kKinds[i] == FieldKind::Integer) {
            AppendInt(out, v.whole);
        } else if constexpr (kKinds[i] == FieldKind::Number) {
            AppendNumber(out, v.number);
        } else {
            out += v.whole != 0 ? "-1" : "0";
        }
        return true;
    });
    if (!fits) return false;
    out += "\r\n";
    return true;
}

// Sets a memo, already a copy of the fresh one, from the values of its record.
void ReadRecord(MemoFields& m, const std::array<std::string_view, kFieldCount>& values) {
    ForEachField([&](const auto& field, auto index) {
        field.read(values[decltype(index)::value], m);
        return true;
    });
}

}  // namespace

bool UpdateRecordValues(RecordValues& kept, const MemoFields& memo) {
    bool differed = false;
    RecordWriting r(memo);
    ForEachField([&](const auto& field, auto index) {
        constexpr std::size_t i = decltype(index)::value;
        const FieldValue v = field.write(r);
        if constexpr (kKinds[i] == FieldKind::Text) {
            std::string& text = kept.texts[kValueSlots[i]];
            if (text != v.text) {
                text.assign(v.text);
                differed = true;
            }
        } else {
            // A number compares by its bits, as it is written: 0.1 + 0.2 is another record than 0.3.
            std::uint64_t bits = static_cast<std::uint64_t>(v.whole);
            if constexpr (kKinds[i] == FieldKind::Number) bits = std::bit_cast<std::uint64_t>(v.number);
            std::uint64_t& scalar = kept.scalars[kValueSlots[i]];
            if (scalar != bits) {
                scalar = bits;
                differed = true;
            }
        }
        return true;
    });
    return differed;
}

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
        result.undecodable = result.inexact;
    } else if (LooksLikeUtf8(bytes)) {
        // Written by a Linux text editor; the first save writes it in the file's own encoding.
        text = bytes;
        result.inexact = true;
    } else {
        Cp932Decoding d = DecodeCp932Checked(bytes);
        decoded = std::move(d.text);
        text = decoded;
        result.inexact = !d.exact;
        result.undecodable = !d.exact;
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
        MemoFields& m = result.memos.emplace_back(fresh);
        ReadRecord(m, values);
        m.tag = std::to_string(index);
    }
    // A writer cut off halfway leaves the last record without its line end.
    const std::size_t last = text.find_last_not_of(" \t");
    result.cut = last != std::string_view::npos && text[last] != '\n';
    return result;
}

}  // namespace kamiba
