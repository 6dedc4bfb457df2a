#pragma once

#include <cstdint>
#include <string>

#include "common/colour.h"
#include "common/twips.h"
#include "model/program.h"

// What a memo's window shows of its record, and the one way the record reaches the window.
namespace kamiba {

// The parts of a record that a memo window shows, each told to it by one call of MemoWindow.
enum class MemoPart : std::uint16_t {
    Place = 1U << 0,       // the outer geometry
    Content = 1U << 1,     // the text area and picture rectangle inside the band
    BackColour = 1U << 2,  // as shown: a blinking macro memo shows its colours inverted
    Font = 1U << 3,
    TextColour = 1U << 4,
    Alignment = 1U << 5,
    Text = 1U << 6,     // the shown label's text (a macro memo's expansion, not its source)
    Picture = 1U << 7,  // the file whose picture the window shows
};

// A set of parts: what a command changed, so that the window hears of that alone.
class MemoParts {
public:
    constexpr MemoParts() = default;
    constexpr MemoParts(MemoPart part) : bits_(static_cast<std::uint16_t>(part)) {}

    constexpr bool Has(MemoPart part) const { return (bits_ & static_cast<std::uint16_t>(part)) != 0; }
    constexpr bool Empty() const { return bits_ == 0; }

    constexpr MemoParts& operator|=(MemoParts other) {
        bits_ = static_cast<std::uint16_t>(bits_ | other.bits_);
        return *this;
    }
    friend constexpr MemoParts operator|(MemoParts a, MemoParts b) { return a |= b; }
    friend constexpr bool operator==(MemoParts, MemoParts) = default;

private:
    std::uint16_t bits_ = 0;
};

constexpr MemoParts operator|(MemoPart a, MemoPart b) {
    return MemoParts(a) | b;
}

// Every part, in the order a window is told them.
inline constexpr MemoPart kMemoPartList[] = {
    MemoPart::Place,      MemoPart::Content,   MemoPart::BackColour, MemoPart::Font,
    MemoPart::TextColour, MemoPart::Alignment, MemoPart::Text,       MemoPart::Picture,
};

inline constexpr MemoParts kAllMemoParts = [] {
    MemoParts all;
    for (const MemoPart part : kMemoPartList) all |= part;
    return all;
}();

// A new place and size: the window moves and lays its text area out again.
inline constexpr MemoParts kMemoGeometry = MemoPart::Place | MemoPart::Content;

// What a window shows of a record, part by part: a window told every part of a record shows its
// view (the tests compare windows with it after every command).
struct MemoView {
    TwipRect place;
    TwipRect content;
    Rgb backColour = 0;
    MemoFont font;
    Rgb textColour = 0;
    Alignment alignment = Alignment::Left;
    std::string text;
    std::string picture;

    friend bool operator==(const MemoView&, const MemoView&) = default;
};

// What the window of a memo with these fields shows.
MemoView ViewOf(const MemoFields& m);

// The parts in which two views differ.
MemoParts DifferingParts(const MemoView& a, const MemoView& b);

// Tells a memo's window these parts of its record, in the order of kMemoPartList; nothing when the
// memo has no window yet (it is told everything when its window is made). Every command that
// changes what a window shows of its record tells it here, naming what it changed.
void ShowMemoParts(Memo& m, MemoParts parts);

}  // namespace kamiba
