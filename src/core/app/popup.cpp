// A memo's text area: the pop-up menu on a right press, the editor on a double-click; moves, resizes
// and painting go on to the placement routines.
#include "app/editor.h"
#include "app/handlers.h"
#include "appearance/dropped_files.h"
#include "model/memo_set.h"
#include "model/menu_sync.h"
#include "placement/placement.h"

namespace kamiba {

void OnLabelMouseDown(Program& p, int slot, MouseButton button, int shift, int x, int y) {
    if (!SlotInUse(p, slot)) return;
    p.LastMouseShift = shift;
    if (button == MouseButton::Left) {
        BeginLabelDrag(p, slot, x, y);
        return;
    }
    if (button != MouseButton::Right) return;

    // A right press during a move ends the move: the pop-up takes over the mouse.
    RemoveMoveOutline(p);
    ApplyTopmostFlags(p);
    // An edit in progress is dropped, not applied.
    p.platform.Editor().Hide();
    UpdateMemoMenus(p);
    p.DragState = DragStage::PopupOpened;
    const Memo& m = SlotMemo(p, slot);
    // The press is relative to the text area, but added to the window's corner without the band:
    // the corner where the window is on the screen.
    const MemoCorner corner = ShownCorner(p, m);
    const int px = p.platform.TwipsPerPixelX().ToPixels(corner.left + x);
    const int py = p.platform.TwipsPerPixelY().ToPixels(corner.top + y);
    p.CurrentMemo = slot;
    SyncMenuChecks(p);
    if (auto chosen = p.platform.PopupMenu(px, py)) OnMenuCommand(p, *chosen);
}

void OnLabelDoubleClick(Program& p, int slot) {
    if (!SlotInUse(p, slot)) return;
    ClearTopmostAll(p);
    p.CurrentMemo = slot;
    SyncMenuChecks(p);
    p.Menus.SetVisible(MenuItem::M_FILE, false);
    OpenEditorForMemo(p);
    p.DragState = DragStage::Idle;
    // Opening made the pop-up menu visible again; the editor's menu bar must not show it, and the
    // window system may not activate the editor (whose activation would hide it too).
    p.Menus.SetVisible(MenuItem::M_FILE, false);
}

void OnLabelMouseMove(Program& p, int slot, int /*buttons*/, int /*shift*/, int x, int y) {
    if (SlotInUse(p, slot)) LabelMouseMove(p, slot, x, y);
}

void OnLabelMouseUp(Program& p, int slot, MouseButton /*button*/, int /*shift*/, int x, int y) {
    if (SlotInUse(p, slot)) LabelMouseUp(p, slot, x, y);
}

void OnBandMouseDown(Program& p, int slot, MouseButton button, int /*shift*/, int x, int y) {
    if (SlotInUse(p, slot)) BandMouseDown(p, slot, button, x, y);
}

void OnBandMouseMove(Program& p, int slot, int /*buttons*/, int /*shift*/, int x, int y) {
    if (SlotInUse(p, slot)) BandMouseMove(p, slot, x, y);
}

void OnBandMouseUp(Program& p, int slot, MouseButton /*button*/, int /*shift*/, int x, int y) {
    if (SlotInUse(p, slot)) BandMouseUp(p, slot, x, y);
}

void OnMemoMoveAnswered(Program& p, int slot, PixelPoint asked, bool wentThere) {
    MemoMoveAnswered(p, slot, asked, wentThere);
}

void OnFilesDropped(Program& p, int slot, const std::vector<std::string>& paths) {
    if (SlotInUse(p, slot)) DropFilesOnMemo(p, slot, paths);
}

void OnMemoPaint(Program& p, int slot, MemoPainter& painter) {
    if (SlotInUse(p, slot)) PaintMemo(p, slot, painter);
}

}  // namespace kamiba
