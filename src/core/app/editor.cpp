#include "app/editor.h"

#include <algorithm>
#include <string>

#include "calendar/calendar.h"
#include "design/window_design.h"
#include "macro/macro.h"
#include "model/memo_set.h"
#include "model/picture.h"
#include "model/timer.h"
#include "placement/placement.h"
#include "store/option_string.h"

namespace kamiba {

namespace {

// The edit box sits at the top-left corner of the client area and is never moved from there.
constexpr int kTextBoxLeft = design::kEditBoxRect.left;
constexpr int kTextBoxTop = design::kEditBoxRect.top;
constexpr int kMeasureHeight = design::kEditorMeasureHeight;

Memo* CurrentMemoRecord(Program& p) {
    return SlotExists(p, p.CurrentMemo) ? &SlotMemo(p, p.CurrentMemo) : nullptr;
}

// The memo's outer height for an editor of this outer height: the editor's frame and the memo's
// band are taken off again.
int MemoHeightFromEditor(const Program& p, int editorHeight) {
    return editorHeight - (p.EditorMarginY + p.EditorMarginX);
}

// Where the editor stands as the user left it: the place and size the program gave it, moved and
// grown as far as the user moved and grew it since the window system first showed it, never where a
// window manager put it (a tiling one fills the screen with it).
TwipRect EditorAsUserLeftIt(const Program& p) {
    const EditorWindow& editor = p.platform.Editor();
    const TwipRect now = editor.Geometry();
    const std::optional<TwipRect> shown = editor.FirstShownGeometry();
    if (!shown || !p.EditorAsked) return now;
    const TwipRect& asked = *p.EditorAsked;
    return TwipRect{asked.left + (now.left - shown->left), asked.top + (now.top - shown->top),
                    asked.width + (now.width - shown->width), asked.height + (now.height - shown->height)};
}

}  // namespace

void FitEditorControls(Program& p) {
    EditorWindow& editor = p.platform.Editor();
    const TwipSize client = editor.ClientSize();
    editor.SetTextBoxRect(TwipRect{kTextBoxLeft, kTextBoxTop, std::max(0, client.width - kTextBoxLeft),
                                   std::max(0, client.height - kTextBoxTop)});
}

void MeasureEditorMarginsAt(Program& p, const TwipRect& editorRect) {
    SetMemoGeometry(p.TemplateMemo, editorRect);
    const TwipSize box = p.platform.Editor().TextBoxSize();
    p.EditorMarginX = (p.TemplateMemo.label1.width - box.width) / 2;
    p.EditorMarginY = (p.TemplateMemo.label1.height - box.height) - p.EditorMarginX;
}

void MeasureEditorMargins(Program& p) {
    FitEditorControls(p);
    MeasureEditorMarginsAt(p, p.platform.Editor().Geometry());
}

void MoveEditor(Program& p, const TwipRect& rect) {
    p.platform.Editor().SetGeometry(rect);
    // The measurements that follow need the edit box at its new size now, not when the window
    // system gets round to delivering the resize.
    FitEditorControls(p);
}

void OpenEditorForMemo(Program& p) {
    EditorWindow& editor = p.platform.Editor();
    editor.Hide();
    p.EditedMemoReplaced = false;
    p.EditorAsked.reset();
    Memo* m = CurrentMemoRecord(p);
    if (!m) {
        editor.Show();
        return;
    }

    if (p.LastMouseShift == kCtrlMask) {
        editor.SetText("");
    } else {
        editor.SetText(OwnText(*m));
    }
    p.Editor.font = m->label1.font;
    // Never the inverted colours a blink may be showing: they would spread to a new memo.
    p.Editor.backColor = OwnBackColour(*m);
    p.Editor.foreColor = OwnTextColour(*m);
    p.Editor.picturePath = m->image1.tag;
    editor.SetFont(*p.Editor.font);
    editor.SetColors(p.Editor.backColor, p.Editor.foreColor);

    UpdateMemoMenus(p);
    // The editor in use never shows the pop-up menu in its menu bar. Hidden before the measure: on a
    // narrow editor that menu takes a row of its own, and margins measured with it would not be
    // those 貼り付け and 貼り替え take off again once it is gone.
    p.Menus.SetVisible(MenuItem::M_FILE, false);

    // Measured at a whole number of pixels: the edit box comes in whole pixels, and a fraction in
    // the measuring height would go into the margins and take a pixel off the memo at 貼り替え.
    const TwipsPerPixel tppY = p.platform.TwipsPerPixelY();
    const TwipRect measure{m->left, m->top, m->width, tppY.ToTwips(tppY.ToPixels(kMeasureHeight))};
    MoveEditor(p, measure);
    MeasureEditorMarginsAt(p, measure);

    p.EditorAsked = TwipRect{m->left, m->top, m->width, m->height + p.EditorMarginY + p.EditorMarginX};
    MoveEditor(p, *p.EditorAsked);
    editor.Show();
}

void ApplyEditorToMemo(Program& p) {
    Memo* m = CurrentMemoRecord(p);
    if (!m) return;
    EditorWindow& editor = p.platform.Editor();

    std::string t = ReplaceDoubleQuotes(editor.Text());
    OwnText(*m) = std::move(t);
    m->label1.font = EditorFont(p);
    SetOwnColours(*m, p.Editor.foreColor, p.Editor.backColor);
    if (p.Editor.picturePath.empty()) {
        ClearMemoPicture(p, p.CurrentMemo);
    } else {
        m->image1.tag = p.Editor.picturePath;
        ReadMemoPicture(p, p.CurrentMemo);
    }

    SyncMemoWindow(p, p.CurrentMemo);
    m->window->Show();
    editor.Hide();
    SaveAllMemos(p);
}

void NewMemoCommand(Program& p) {
    ClearTopmostAll(p);
    OpenEditorForMemo(p);
    p.Menus.SetVisible(MenuItem::M_FILE, false);
    p.Menus.SetEnabled(MenuItem::M_FILE_HARIKAE, false);
    p.platform.Editor().SetText("");
    p.platform.Editor().Show();
}

void EditMemoCommand(Program& p) {
    ClearTopmostAll(p);
    OpenEditorForMemo(p);
    p.Menus.SetEnabled(MenuItem::M_FILE_HARITUKE, false);
    p.Menus.SetVisible(MenuItem::M_FILE, false);
    p.platform.Editor().Show();
}

TwipRect PlaceBelowEditor(const Program& p) {
    const TwipRect e = EditorAsUserLeftIt(p);
    return TwipRect{e.left + p.EditorMarginX + p.NewMemoOffsetX, e.top + p.NewMemoOffsetY, e.width,
                    MemoHeightFromEditor(p, e.height)};
}

TwipRect NewMemoPlace(Program& p) {
    // The window system may have made the editor only when it was first shown, and told its frame
    // only then: the margins are those of the editor the memo comes from.
    MeasureEditorMargins(p);
    return PlaceBelowEditor(p);
}

void PasteMemoCommand(Program& p) {
    const TwipRect place = NewMemoPlace(p);
    p.CurrentMemo = FindFreeMemoSlot(p);
    Memo& m = SlotMemo(p, p.CurrentMemo);
    m.tag = std::to_string(p.CurrentMemo);
    SetMemoGeometry(m, place);
    m.label1.tag = std::string(kDefaultOptions);
    ApplyEditorToMemo(p);
    ApplyTopmostFlags(p);
    if (m.window) m.window->Repaint();
}

void ReplaceMemoCommand(Program& p) {
    // Another computer changed or removed the memo while it was being edited: its version stays,
    // and the edit becomes a new memo beside it.
    if (p.EditedMemoReplaced) {
        p.EditedMemoReplaced = false;
        PasteMemoCommand(p);
        return;
    }
    // The memo may have gone while the editor was open (a deadline macro peels memos off); the
    // edit then stays in the editor instead of going into a free slot no one would save.
    if (!SlotInUse(p, p.CurrentMemo)) return;
    PushUndoCopy(p);
    const TwipRect e = EditorAsUserLeftIt(p);
    Memo& m = SlotMemo(p, p.CurrentMemo);
    SetMemoGeometry(m, TwipRect{e.left, e.top, e.width, MemoHeightFromEditor(p, e.height)});
    ApplyEditorToMemo(p);
    ApplyTopmostFlags(p);
    RefreshPictureCalendars(p);
    RefreshMacroMemos(p);
}

void CancelEditCommand(Program& p) {
    p.EditedMemoReplaced = false;
    ApplyTopmostFlags(p);
    p.platform.Editor().Hide();
}

void OnEditorActivated(Program& p) {
    p.Menus.SetVisible(MenuItem::M_FILE, false);
    // No memo is rewritten while the user types.
    p.platform.SetTimerEnabled(false);
}

void OnEditorDeactivated(Program& p) {
    UpdateTimerState(p);
}

void OnEditorResized(Program& p) {
    FitEditorControls(p);
}

void OnEditorClosed(Program& p, bool systemShutdown) {
    // Closing a window dismisses it: the edit is dropped and the memos stay. The end of the session
    // ends the program, as does closing the editor when no memo is left to go back to; every change
    // was saved when it was made.
    if (systemShutdown || CountMemos(p) == 0) {
        QuitProgram(p);
        return;
    }
    CancelEditCommand(p);
    p.DragState = DragStage::Idle;
}

}  // namespace kamiba
