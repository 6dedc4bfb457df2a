// The placement routines, the arrangement commands, width unification and exclusion.
#include "arrange/arrange.h"

#include <algorithm>
#include <charconv>

#include "model/memo_set.h"
#include "store/option_string.h"

namespace kamiba {

namespace {

constexpr int kGap = 15;

// The slot in the last slotWidth characters of a key, or -1.
int SlotOfKey(const std::string& key, std::size_t slotWidth) {
    if (key.size() < slotWidth) return -1;
    int slot = -1;
    const char* first = key.data() + (key.size() - slotWidth);
    const auto [end, ec] = std::from_chars(first, key.data() + key.size(), slot);
    return (ec == std::errc{} && end == key.data() + key.size()) ? slot : -1;
}

// A memo's new place, in twips relative to the screen's origin; only Left and Top change.
void MoveMemo(Memo& m, const TwipRect& screen, std::int32_t left, std::int32_t top) {
    m.left = screen.left + left;
    m.top = screen.top + top;
    ShowMemoParts(m, MemoPart::Place);
}

// The walk of every placement routine: place(memo) for each item whose slot is still in use.
template <typename Place>
void WalkList(Program& p, const ArrangeList& list, Place&& place) {
    for (const std::string& key : list.items) {
        if (Memo* m = MemoInUse(p, SlotOfKey(key, list.slotWidth))) place(*m);
    }
}

// Memos go down from the top of the screen at one side; a memo that would run past the bottom
// starts the next column, further in by the widest memo of the column before, or for a cascade by
// one new-memo offset and starting one offset lower than the column before. x counts from the side,
// so memos placed from the right have their right edge there.
void PlaceFromSide(Program& p, const ArrangeList& list, bool fromRight, bool cascade) {
    const TwipRect screen = ArrangeScreen(p);
    std::int32_t y = 0, x = 0, w = 0, c = 0;
    WalkList(p, list, [&](Memo& m) {
        if (y != 0 && y + m.height > screen.height) {
            if (cascade) {
                ++c;
                y = p.NewMemoOffsetY * c;
                x += p.NewMemoOffsetX;
            } else {
                x += w;
                y = 0;
                w = 0;
            }
        }
        w = std::max(w, m.width);
        MoveMemo(m, screen, fromRight ? screen.width - x - m.width : x, y);
        y += m.height + kGap;
    });
}

using Placement = void (*)(Program&, const ArrangeList&);

struct ArrangeRow {
    MenuItem item;
    std::string_view side;
    std::string_view order;
    Placement place;
};

constexpr ArrangeRow kArrangements[] = {
    {MenuItem::M_FILE_NARABI_RN, kSideRight, kOrderPosition, PlaceColumnsRight},
    {MenuItem::M_FILE_NARABI_R, kSideRight, kOrderPosition, PlaceCascadeRight},
    {MenuItem::M_FILE_NARABI_RD, kSideRight, kOrderText, PlaceColumnsRight},
    {MenuItem::M_FILE_NARABI_RC, kSideRight, kOrderColour, PlaceColumnsRight},
    {MenuItem::M_FILE_NARABI_RW, kSideRight, kOrderWidth, PlaceColumnsRight},
    {MenuItem::M_FILE_NARABI_LN, kSideLeft, kOrderPosition, PlaceColumnsLeft},
    {MenuItem::M_FILE_NARABI_L, kSideLeft, kOrderPosition, PlaceCascadeLeft},
    {MenuItem::M_FILE_NARABI_LD, kSideLeft, kOrderText, PlaceColumnsLeft},
    {MenuItem::M_FILE_NARABI_LC, kSideLeft, kOrderColour, PlaceColumnsLeft},
    {MenuItem::M_FILE_NARABI_LW, kSideLeft, kOrderWidth, PlaceColumnsLeft},
};

}  // namespace

TwipRect ArrangeScreen(const Program& p) {
    return p.platform.PrimaryAvailableRect();
}

void PlaceColumnsLeft(Program& p, const ArrangeList& list) {
    PlaceFromSide(p, list, false, false);
}

void PlaceColumnsRight(Program& p, const ArrangeList& list) {
    PlaceFromSide(p, list, true, false);
}

void PlaceCascadeLeft(Program& p, const ArrangeList& list) {
    PlaceFromSide(p, list, false, true);
}

void PlaceCascadeRight(Program& p, const ArrangeList& list) {
    PlaceFromSide(p, list, true, true);
}

void ArrangeCommand(Program& p, MenuItem item) {
    const auto row = std::find_if(std::begin(kArrangements), std::end(kArrangements),
                                  [item](const ArrangeRow& r) { return r.item == item; });
    if (row == std::end(kArrangements)) return;
    row->place(p, BuildArrangeList(p, row->side, row->order));
    SaveAllMemos(p);
}

void ArrangeCascadeRightCommand(Program& p) {
    ArrangeCommand(p, MenuItem::M_FILE_NARABI_R);
}

void ArrangeCascadeLeftCommand(Program& p) {
    ArrangeCommand(p, MenuItem::M_FILE_NARABI_L);
}

void UnifyWidthCommand(Program& p) {
    if (const Memo* source = CurrentMemoInUse(p)) {
        const std::int32_t width = source->width;
        ForEachMemoInUse(p, [&](int, Memo& m) {
            if (!OptionIs(m.label1.tag, opt::kExcluded, "0")) return;
            ApplyMemoGeometry(m, TwipRect{m.left, m.top, width, m.height});
        });
    }
    SaveAllMemos(p);
}

void ToggleExclusionCommand(Program& p) {
    if (Memo* m = CurrentMemoInUse(p)) {
        const bool exclude = !OptionIs(m->label1.tag, opt::kExcluded, "1");
        SetOption(m->label1.tag, opt::kExcluded, exclude ? "1" : "0");
        p.Menus.SetChecked(MenuItem::M_FILE_NARABI_TGF, exclude);
        if (m->window) m->window->Repaint();
        SaveAllMemos(p);
    }
}

}  // namespace kamiba
