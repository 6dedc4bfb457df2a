// Always on top and the 3D look: option characters 7 and 8 of a memo.
#include "model/memo_set.h"
#include "placement/placement.h"

namespace kamiba {

void ApplyTopmostFlags(Program& p) {
    ForEachMemoInUse(p, [](int, Memo& m) {
        if (m.window && OptionIs(m.label1.tag, opt::kTopmost, "1")) m.window->SetTopmost(true);
    });
}

void ClearTopmostAll(Program& p) {
    ForEachMemoInUse(p, [](int, Memo& m) {
        if (m.window) m.window->SetTopmost(false);
    });
}

void ToggleTopmostCommand(Program& p) {
    if (Memo* current = CurrentMemoInUse(p)) {
        Memo& m = *current;
        // Switching off must act here: ApplyTopmostFlags only ever makes memos topmost.
        const bool on = !OptionIs(m.label1.tag, opt::kTopmost, "1");
        SetOption(m.label1.tag, opt::kTopmost, on ? "1" : "0");
        if (m.window) m.window->SetTopmost(on);
        MarkMemoChanged(p, p.CurrentMemo);
        SaveMarkedMemos(p);
        ApplyTopmostFlags(p);
    }
}

void Toggle3DCommand(Program& p) {
    if (Memo* current = CurrentMemoInUse(p)) {
        Memo& m = *current;
        SetOption(m.label1.tag, opt::kFlat, OptionIs(m.label1.tag, opt::kFlat, "1") ? "0" : "1");
        if (m.window) m.window->Repaint();
        MarkMemoChanged(p, p.CurrentMemo);
        SaveMarkedMemos(p);
    }
}

}  // namespace kamiba
