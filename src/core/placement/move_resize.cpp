// Moving a memo by its text area (an outline follows the pointer, the window jumps at the release)
// and resizing it by the band of its own surface around the text area.
#include <algorithm>
#include <optional>

#include "design/window_design.h"
#include "model/memo_set.h"
#include "placement/placement.h"

namespace kamiba {

namespace {

using design::kBand;
constexpr int kMinimumSize = design::kMinimumMemoSize;

// A platform that reports no resolution must not make the core divide by zero.
TwipsPerPixel Checked(TwipsPerPixel tpp) {
    return (tpp.twips > 0 && tpp.pixels > 0) ? tpp : TwipsPerPixel{};
}
TwipsPerPixel TwipsX(const Program& p) {
    return Checked(p.platform.TwipsPerPixelX());
}
TwipsPerPixel TwipsY(const Program& p) {
    return Checked(p.platform.TwipsPerPixelY());
}

void SetPointer(Memo& m, PointerShape shape) {
    if (m.window) m.window->SetPointer(shape);
}

// The outline of memo m with its top-left corner at pixel (left, top) and the memo's size in pixels.
void DrawMemoFrame(Program& p, const Memo& m, int left, int top) {
    DrawMoveFrame(p, left, top, left + TwipsX(p).ToPixels(m.width), top + TwipsY(p).ToPixels(m.height));
}

// Which edges a pointer at (x, y) on the band would drag, and the pointer shape that shows it.
void TakeResizeZones(Program& p, Memo& m, int x, int y) {
    DragVariables& d = p.Drag;
    const MemoCorner corner = ShownCorner(p, m);
    d.ResizeRightEdge = corner.left + m.width;
    d.ResizeBottomEdge = corner.top + m.height;

    PointerShape shape = PointerShape::SizeWE;
    if (x < kBand) {
        d.ResizeZoneX = -1;
    } else if (x >= m.width - kBand) {
        d.ResizeZoneX = 1;
    } else {
        d.ResizeZoneX = 0;
        shape = PointerShape::SizeNS;
    }
    if (y < kBand) {
        d.ResizeZoneY = -1;
        if (d.ResizeZoneX == -1) shape = PointerShape::SizeNWSE;
        if (d.ResizeZoneX == 1) shape = PointerShape::SizeNESW;
    } else if (y >= m.height - kBand) {
        d.ResizeZoneY = 1;
        if (d.ResizeZoneX == 1) shape = PointerShape::SizeNWSE;
        if (d.ResizeZoneX == -1) shape = PointerShape::SizeNESW;
    } else {
        d.ResizeZoneY = 0;
        shape = PointerShape::SizeWE;
    }
    SetPointer(m, shape);
}

// One pointer step of a resize. PressX/PressY are re-based so that the dragged edge follows the
// pointer although the window (and with it the pointer's window coordinates) moves.
void ResizeStep(Program& p, Memo& m, int x, int y) {
    DragVariables& d = p.Drag;
    const int dx = x - d.PressX;
    const int dy = y - d.PressY;
    // A dragged left or top edge moves from where the window is on the screen; an edge not dragged
    // stays where the window shows it, and at the memo's own place in its record.
    const MemoCorner corner = ShownCorner(p, m);
    int left = m.left;
    int top = m.top;
    int width = m.width;
    int height = m.height;

    if (d.ResizeZoneY == -1) {
        top = corner.top + dy;
        height -= dy;
        d.PressY = 0;
    } else if (d.ResizeZoneY == 1) {
        height += dy;
        d.PressY = height;
    }
    if (d.ResizeZoneX == -1) {
        left = corner.left + dx;
        width -= dx;
        d.PressX = 0;
    } else if (d.ResizeZoneX == 1) {
        width += dx;
        d.PressX = width;
    }

    // At the minimum the edge that is not dragged stays where it was at the press.
    if (width < kMinimumSize) {
        if (d.ResizeZoneX == -1) left = d.ResizeRightEdge - kMinimumSize;
        width = kMinimumSize;
    }
    if (height < kMinimumSize) {
        if (d.ResizeZoneY == -1) top = d.ResizeBottomEdge - kMinimumSize;
        height = kMinimumSize;
    }
    const TwipRect own{left, top, width, height};
    const TwipRect shown{d.ResizeZoneX == -1 ? left : corner.left, d.ResizeZoneY == -1 ? top : corner.top,
                         width, height};
    if (shown == own || !m.window) {
        ApplyMemoGeometry(m, own);
        return;
    }
    // The window stays where the window manager shows it, which is not the record's place: only the
    // text area follows the record.
    SetMemoGeometry(m, own);
    m.window->SetGeometry(shown);
    ShowMemoParts(m, MemoPart::Content);
}

// The memo lands on whole pixels; its twips follow from them (the first twip of each pixel, so that
// the next start puts it on the same pixel, also where a pixel is not a whole number of twips).
void TakeDroppedPlace(Program& p, Memo& m, PixelPoint at) {
    m.left = TwipsX(p).ToTwips(at.x);
    m.top = TwipsY(p).ToTwips(at.y);
    if (m.window) m.window->Repaint();
}

}  // namespace

MemoCorner ShownCorner(const Program& p, const Memo& m) {
    MemoCorner corner{m.left, m.top};
    if (!m.window) return corner;
    const std::optional<PixelPoint> shown = m.window->ShownTopLeft();
    if (!shown) return corner;
    const TwipsPerPixel tx = TwipsX(p);
    const TwipsPerPixel ty = TwipsY(p);
    if (tx.ToPixels(m.left) != shown->x) corner.left = tx.ToTwips(shown->x);
    if (ty.ToPixels(m.top) != shown->y) corner.top = ty.ToTwips(shown->y);
    return corner;
}

void DrawMoveFrame(Program& p, int left, int top, int right, int bottom) {
    // The outline is one window, not inverted pixels: a second drawing takes it away again, which is
    // what inverting the same rectangle twice did.
    if (p.Drag.outlineShown) {
        p.platform.HideMoveOutline();
        p.Drag.outlineShown = false;
    } else {
        p.platform.ShowMoveOutline(PixelRect{left, top, right, bottom});
        p.Drag.outlineShown = true;
    }
}

void RemoveMoveOutline(Program& p) {
    if (p.Drag.outlineShown) {
        p.platform.HideMoveOutline();
        p.Drag.outlineShown = false;
    }
}

void BeginLabelDrag(Program& p, int slot, int x, int y) {
    Memo* m = MemoInUse(p, slot);
    if (!m) return;
    if (OptionIs(m->label1.tag, opt::kLock, "1")) {
        p.DragState = DragStage::Idle;
        return;
    }
    // An outline left over from a drag whose release never arrived would otherwise be taken away
    // by this drag's first drawing and shown by its erasing.
    RemoveMoveOutline(p);

    DragVariables& d = p.Drag;
    p.DragState = DragStage::MouseDrag;
    d.PressX = x;
    d.PressY = y;
    // The outline starts where the window is on the screen, which need not be the memo's own place.
    const MemoCorner corner = ShownCorner(p, *m);
    d.FrameLeft = TwipsX(p).ToPixels(corner.left);
    d.FrameTop = TwipsY(p).ToPixels(corner.top);
    DrawMemoFrame(p, *m, d.FrameLeft, d.FrameTop);
}

void LabelMouseMove(Program& p, int slot, int x, int y) {
    Memo* m = MemoInUse(p, slot);
    if (!m) return;
    DragVariables& d = p.Drag;
    if (p.DragState != DragStage::MouseDrag) {
        SetPointer(*m, PointerShape::Default);
        return;
    }
    // A mouse drag without an outline is a resize, whose moves belong to the band.
    if (!d.outlineShown) return;

    DrawMemoFrame(p, *m, d.FrameLeft, d.FrameTop);
    const MemoCorner corner = ShownCorner(p, *m);
    const int left = TwipsX(p).ToPixels(corner.left + (x - d.PressX));
    const int top = TwipsY(p).ToPixels(corner.top + (y - d.PressY));
    DrawMemoFrame(p, *m, left, top);
    d.FrameLeft = left;
    d.FrameTop = top;
}

void LabelMouseUp(Program& p, int slot, int, int) {
    Memo* m = MemoInUse(p, slot);
    if (!m) return;
    SetPointer(*m, PointerShape::Default);
    if (p.DragState != DragStage::MouseDrag) {
        // A drag cut short (a right press opened the pop-up meanwhile) must not leave its outline.
        RemoveMoveOutline(p);
        return;
    }

    DragVariables& d = p.Drag;
    p.DragState = DragStage::Idle;
    if (d.outlineShown) {
        DrawMemoFrame(p, *m, d.FrameLeft, d.FrameTop);
        const TwipsPerPixel tx = TwipsX(p);
        const TwipsPerPixel ty = TwipsY(p);
        const MemoCorner corner = ShownCorner(p, *m);
        // A click on a memo that a window manager shows elsewhere moves nothing: the memo keeps its
        // own place, which a window manager's placing must not rewrite.
        const bool placedElsewhere = corner.left != m->left || corner.top != m->top;
        const bool stayed = tx.ToPixels(corner.left) == d.FrameLeft && ty.ToPixels(corner.top) == d.FrameTop;
        if (!(placedElsewhere && stayed)) {
            // A window that has to move keeps its record until the window system says it went
            // there: a window manager may refuse the move.
            if (m->window && !stayed &&
                m->window->AskPixelGeometry(d.FrameLeft, d.FrameTop, tx.ToPixels(m->width),
                                            ty.ToPixels(m->height)))
                return;
            if (m->window && stayed)
                m->window->SetPixelGeometry(d.FrameLeft, d.FrameTop, tx.ToPixels(m->width),
                                            ty.ToPixels(m->height));
            TakeDroppedPlace(p, *m, PixelPoint{d.FrameLeft, d.FrameTop});
        }
    }
    // A drag moves this memo alone.
    MarkMemoChanged(p, slot);
    SaveMarkedMemos(p);
}

void MemoMoveAnswered(Program& p, int slot, PixelPoint asked, bool wentThere) {
    Memo* m = MemoInUse(p, slot);
    // Where the window manager refused the move, or put the window elsewhere, the record and the
    // file keep the memo's own place.
    if (!m || !wentThere) return;
    TakeDroppedPlace(p, *m, asked);
    MarkMemoChanged(p, slot);
    SaveMarkedMemos(p);
}

void BandMouseMove(Program& p, int slot, int x, int y) {
    Memo* m = MemoInUse(p, slot);
    if (!m) return;
    if (p.DragState == DragStage::Idle) {
        TakeResizeZones(p, *m, x, y);
    } else if (p.DragState == DragStage::MouseDrag && !p.Drag.outlineShown) {
        ResizeStep(p, *m, x, y);
    }
}

void BandMouseDown(Program& p, int slot, MouseButton button, int x, int y) {
    Memo* m = MemoInUse(p, slot);
    if (!m || button != MouseButton::Left) return;
    // The zones are taken again at the press point: a press need not follow a move over this band
    // (after a pop-up menu, or when the pointer came from another memo's band).
    if (p.DragState != DragStage::MouseDrag) TakeResizeZones(p, *m, x, y);
    p.DragState = DragStage::MouseDrag;
    p.Drag.PressX = x;
    p.Drag.PressY = y;
}

void BandMouseUp(Program& p, int slot, int, int) {
    if (!SlotInUse(p, slot)) return;
    p.DragState = DragStage::Idle;
    // A resize changes this memo alone.
    MarkMemoChanged(p, slot);
    SaveMarkedMemos(p);
}

}  // namespace kamiba
