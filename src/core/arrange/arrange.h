#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "common/twips.h"
#include "design/menu_tree.h"
#include "model/program.h"

// Arrangement: every memo that takes part (option character 9 exactly "0") is lined up along the
// left or right edge of the primary screen, in touching columns or in overlapping cascades, in the
// order of one key text per memo. The commands, the /right and /left switches and the check for
// memos beyond the screens all run this code.
namespace kamiba {

// Sides and orders of BuildArrangeList.
inline constexpr std::string_view kSideLeft = "L";
inline constexpr std::string_view kSideRight = "R";
inline constexpr std::string_view kOrderPosition = "P";
inline constexpr std::string_view kOrderText = "D";
inline constexpr std::string_view kOrderColour = "C";
inline constexpr std::string_view kOrderWidth = "W";

// The sorted list of key texts. Every key ends in the slot field: the slot written with slotWidth
// digits, zeros in front; slotWidth is 3, or more when the highest slot needs more digits.
struct ArrangeList {
    std::size_t slotWidth = 3;
    std::vector<std::string> items;  // in list order
};

// The slot field's width for a memo set whose highest slot is lastIndex: at least three digits.
std::size_t SlotFieldWidth(int lastIndex);

// Whether text a comes before text b in a sorted list: character by character, letter case
// ignored, never numerically (see ListOrderKey).
bool ListOrderLess(std::string_view a, std::string_view b);

// What ListOrderLess compares, one value per character: letters folded to lower case (ASCII,
// Latin-1, Greek, Cyrillic, full-width Latin), then a character CP932 holds gives its CP932 code
// (one byte, or lead byte * 256 + trail byte), any other character 0x10000 + its code point. So
// ASCII comes first, then half-width katakana, symbols, full-width digits and letters, hiragana,
// katakana, Greek, Cyrillic, the first-level kanji in reading order, the second-level kanji, and
// last the characters CP932 cannot hold, by code point.
std::u32string ListOrderKey(std::string_view text);

// One key text per memo in use whose option character 9 is exactly "0", in list order. Order "D":
// the first 20 characters of the shown text; "C": the background colour; "W": the width; any other
// order the position fields (side "R": of the distance to the screen's right edge, else of Left;
// then of Top, both relative to the screen's origin). Then the slot field.
ArrangeList BuildArrangeList(const Program& p, std::string_view side, std::string_view order);

// The placement routines: each walks the whole list from its first item and moves every memo whose
// slot is still in use (Left and Top only; nothing is clamped).
void PlaceColumnsLeft(Program& p, const ArrangeList& list);
void PlaceColumnsRight(Program& p, const ArrangeList& list);
void PlaceCascadeLeft(Program& p, const ArrangeList& list);
void PlaceCascadeRight(Program& p, const ArrangeList& list);

// The area the memos are arranged in: what panels leave of the primary screen, in twips of the
// virtual desktop, so that no memo of an arrangement lies under a panel.
TwipRect ArrangeScreen(const Program& p);

// The ten arrangement commands (M_FILE_NARABI_RN … M_FILE_NARABI_LW): build the list, place, save.
// Any other item does nothing.
void ArrangeCommand(Program& p, MenuItem item);
template <MenuItem item>
void ArrangeCommandOf(Program& p) {
    ArrangeCommand(p, item);
}

// 画面右－重ねる: start-up runs it for /right and for memos beyond the screens.
void ArrangeCascadeRightCommand(Program& p);
// 画面左－重ねる: start-up runs it for /left.
void ArrangeCascadeLeftCommand(Program& p);

// メモの幅を統一: every memo that takes part gets the width of memo CurrentMemo (also when that
// memo is excluded itself); then the settings file is rewritten.
void UnifyWidthCommand(Program& p);

// 対象外: switches memo CurrentMemo's exclusion ("1" becomes "0", anything else "1") and its check mark.
void ToggleExclusionCommand(Program& p);

}  // namespace kamiba
