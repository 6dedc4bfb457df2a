// The paint step of a memo window: the raised 3D border in the band and the lock mark.
#include "design/window_design.h"
#include "model/memo_set.h"
#include "placement/placement.h"

namespace kamiba {

namespace {

constexpr int kPenPixels = design::kLockMarkPenPixels;
constexpr int kLockMarkSize = design::kLockMarkSize;

// Light at top and left, dark at right and bottom; the wide lines lie on the window's edges, so
// about half of each shows inside the band.
void DrawFrameLines(MemoPainter& painter, int width, int height) {
    const Rgb dark = StandardColour(8);
    const Rgb light = StandardColour(15);
    painter.Line(width, 0, width, height, dark, kPenPixels);
    painter.Line(0, height, width, height, dark, kPenPixels);
    painter.Line(0, 0, width, 0, light, kPenPixels);
    painter.Line(0, 0, 0, height, light, kPenPixels);
}

}  // namespace

void PaintMemo(Program& p, int slot, MemoPainter& painter) {
    const Memo* shown = MemoInUse(p, slot);
    if (!shown) return;
    const Memo& m = *shown;
    if (OptionIs(m.label1.tag, opt::kFlat, "0")) DrawFrameLines(painter, m.width, m.height);
    if (OptionIs(m.label1.tag, opt::kLock, "1")) {
        // The box is drawn with the wide pen too, whose edge grows it by half the pen on every side:
        // about 7 px square show in the corner, not the bare 3 px.
        const int growX = p.platform.TwipsPerPixelX().ToTwips(kPenPixels / 2);
        const int growY = p.platform.TwipsPerPixelY().ToTwips(kPenPixels / 2);
        painter.FillBox(m.width - kLockMarkSize - growX, 0, m.width, kLockMarkSize + growY,
                        StandardColour(12));
    }
}

void DrawRaisedFrame(Program& p, int slot) {
    // Drawing happens only in the paint step, which draws the frame for the 3D look.
    const Memo* m = MemoInUse(p, slot);
    if (m && m->window) m->window->Repaint();
}

}  // namespace kamiba
