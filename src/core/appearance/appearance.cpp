// Fonts, colours and alignment of memos and of the edit box.
#include "appearance/appearance.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "calendar/calendar.h"
#include "model/memo_set.h"
#include "placement/placement.h"
#include "store/option_string.h"

namespace kamiba {

namespace {

// A memo's font and text colour, shown at once.
void ApplyFont(Memo& m, const FontChoice& choice) {
    // The font is written straight into the label, while the colour goes through SetOwnColours
    // with nullopt in the background's place, as no background was chosen. ShowMemoParts comes
    // last, once both values are in the memo.
    m.label1.font = choice.font;
    SetOwnColours(m, choice.colour, std::nullopt);
    ShowMemoParts(m, MemoPart::Font | MemoPart::TextColour);
}

// While macro execution is on the colour is recorded in the hidden label too (the file keeps it, and
// switching macro execution off keeps it), and a blinking memo shows it in its present phase.
void ApplyTextColour(Memo& m, Rgb colour) {
    SetOwnColours(m, colour, std::nullopt);
    ShowMemoParts(m, MemoPart::TextColour);
}

// The background and, for the 3D look, its raised frame drawn again over the new colour.
void ApplyBackColour(Program& p, int slot, Memo& m, Rgb colour) {
    SetOwnColours(m, std::nullopt, colour);
    ShowMemoParts(m, MemoPart::BackColour);
    // The frame depends on the memo's own option string: a memo whose kFlat option is "1" gets
    // none.
    if (!OptionIs(m.label1.tag, opt::kFlat, "1")) DrawRaisedFrame(p, slot);
}

// Sets all three checks from one value, so at most one stays on. It touches the menu alone, not
// the memo.
void ApplyAlignmentChecks(Program& p, Alignment alignment) {
    p.Menus.SetChecked(MenuItem::M_CHR_ALIGN_L, alignment == Alignment::Left);
    p.Menus.SetChecked(MenuItem::M_CHR_ALIGN_M, alignment == Alignment::Center);
    p.Menus.SetChecked(MenuItem::M_CHR_ALIGN_R, alignment == Alignment::Right);
}

// The stored digits do not follow the order on screen: left is "0", right "1", centre "2". Left
// leaves the switch and shares the final return, so a value outside the three would also give "0".
std::string_view AlignmentOption(Alignment alignment) {
    switch (alignment) {
        case Alignment::Right:
            return "1";
        case Alignment::Center:
            return "2";
        case Alignment::Left:
            break;
    }
    return "0";
}

// Both colours go to the window in one call, so a command that changes one sends the other again
// as p.Editor holds it.
void ShowEditorColours(Program& p) {
    p.platform.Editor().SetColors(p.Editor.backColor, p.Editor.foreColor);
}

}  // namespace

void MemoFontCommand(Program& p) {
    Memo* m = CurrentMemoInUse(p);
    if (!m) return;
    const std::optional<FontChoice> choice = p.platform.FontDialog(m->label1.font, OwnTextColour(*m));
    if (!choice) return;
    ApplyFont(*m, *choice);
    // Redrawn after ApplyFont, when the memo already holds the new font and colour.
    RedrawPictureCalendar(p, p.CurrentMemo);
    SaveAllMemos(p);
}

// The current memo only supplies the dialog's starting values; the one choice then replaces the
// font and text colour of every memo in use. Without a current memo nothing happens, even if other
// slots are in use. Cancelling changes and saves nothing.
void AllMemosFontCommand(Program& p) {
    const Memo* current = CurrentMemoInUse(p);
    if (!current) return;
    const std::optional<FontChoice> choice =
        p.platform.FontDialog(current->label1.font, OwnTextColour(*current));
    if (!choice) return;
    ForEachMemoInUse(p, [&](int, Memo& m) { ApplyFont(m, *choice); });
    SaveAllMemos(p);
    RefreshPictureCalendars(p);
}

void MemoTextColourCommand(Program& p) {
    Memo* m = CurrentMemoInUse(p);
    if (!m) return;
    const std::optional<Rgb> colour = p.platform.ColorDialog(OwnTextColour(*m));
    if (!colour) return;
    ApplyTextColour(*m, *colour);
    SaveAllMemos(p);
}

void AllMemosTextColourCommand(Program& p) {
    const Memo* current = CurrentMemoInUse(p);
    if (!current) return;
    const std::optional<Rgb> colour = p.platform.ColorDialog(OwnTextColour(*current));
    if (!colour) return;
    // The loop only changes and shows the memos; one save after it covers them all.
    ForEachMemoInUse(p, [&](int, Memo& m) { ApplyTextColour(m, *colour); });
    SaveAllMemos(p);
}

void MemoBackColourCommand(Program& p) {
    Memo* m = CurrentMemoInUse(p);
    if (!m) return;
    const std::optional<Rgb> colour = p.platform.ColorDialog(OwnBackColour(*m));
    if (!colour) return;
    ApplyBackColour(p, p.CurrentMemo, *m, *colour);
    RedrawPictureCalendar(p, p.CurrentMemo);
    SaveAllMemos(p);
}

void AllMemosBackColourCommand(Program& p) {
    const Memo* current = CurrentMemoInUse(p);
    if (!current) return;
    const std::optional<Rgb> colour = p.platform.ColorDialog(OwnBackColour(*current));
    if (!colour) return;
    // Each memo's own flat option is tested, so flat and raised memos can be mixed and keep their
    // looks under the shared colour.
    ForEachMemoInUse(p, [&](int slot, Memo& m) { ApplyBackColour(p, slot, m, *colour); });
    RefreshPictureCalendars(p);
    SaveAllMemos(p);
}

void AlignMemoCommand(Program& p, Alignment alignment) {
    Memo* m = CurrentMemoInUse(p);
    if (!m) return;
    // The options are edited in a copy and put back before the save. For Alignment::Center the
    // centre item is checked, the option becomes "2" and the label's alignment becomes Center.
    std::string options = m->label1.tag;
    ApplyAlignmentChecks(p, alignment);
    SetOption(options, opt::kAlignment, AlignmentOption(alignment));
    m->label1.alignment = alignment;
    ShowMemoParts(*m, MemoPart::Alignment);
    m->label1.tag = std::move(options);
    SaveAllMemos(p);
}

// EditorFont supplies the starting font, since p.Editor.font may not have been set yet. The dialog
// returns a font and a colour together, and both are kept.
void EditorFontCommand(Program& p) {
    const std::optional<FontChoice> choice = p.platform.FontDialog(EditorFont(p), p.Editor.foreColor);
    if (!choice) return;
    p.Editor.font = choice->font;
    p.Editor.foreColor = choice->colour;
    // The dereference relies on the assignment just above.
    p.platform.Editor().SetFont(*p.Editor.font);
    ShowEditorColours(p);
}

void EditorTextColourCommand(Program& p) {
    const std::optional<Rgb> colour = p.platform.ColorDialog(p.Editor.foreColor);
    if (!colour) return;
    p.Editor.foreColor = *colour;
    ShowEditorColours(p);
}

void EditorBackColourCommand(Program& p) {
    const std::optional<Rgb> colour = p.platform.ColorDialog(p.Editor.backColor);
    if (!colour) return;
    // Memos added from outside take the editor's colours, so this choice also reaches those made
    // later.
    p.Editor.backColor = *colour;
    ShowEditorColours(p);
}

}  // namespace kamiba
