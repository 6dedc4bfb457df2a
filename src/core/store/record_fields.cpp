#include "store/record_fields.h"

#include <algorithm>
#include <array>
#include <bit>
#include <tuple>
#include <utility>

#include "design/window_design.h"
#include "store/option_string.h"
#include "store/value_syntax.h"

namespace kamiba {

namespace {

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
static_assert(kFieldCount == kRecordFieldCount);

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

}  // namespace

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

void ReadRecord(MemoFields& m, const std::array<std::string_view, kRecordFieldCount>& values) {
    ForEachField([&](const auto& field, auto index) {
        field.read(values[decltype(index)::value], m);
        return true;
    });
}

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

}  // namespace kamiba
