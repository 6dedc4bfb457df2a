// The memo lock, option character 1: a locked memo cannot be peeled off or moved by its text.
#include "model/memo_set.h"
#include "placement/placement.h"

namespace kamiba {

namespace {

void SetLock(Memo& m, bool on) {
    SetOption(m.label1.tag, opt::kLock, on ? "1" : "0");
    // A deadline that falls due again after the lock changed says so again.
    m.deadlineRefusedFor.reset();
    if (m.window) m.window->Repaint();
}

}  // namespace

void ToggleLockCommand(Program& p) {
    if (Memo* current = CurrentMemoInUse(p)) {
        Memo& m = *current;
        const bool on = !OptionIs(m.label1.tag, opt::kLock, "1");
        p.Menus.SetChecked(MenuItem::OPTION_LOCK, on);
        SetLock(m, on);
        MarkMemoChanged(p, p.CurrentMemo);
        SaveMarkedMemos(p);
    }
}

void LockAllCommand(Program& p, bool lock) {
    ForEachMemoInUse(p, [lock](int, Memo& m) { SetLock(m, lock); });
    p.Menus.SetChecked(MenuItem::OPTION_LOCK, lock);
    SaveAllMemos(p);
}

}  // namespace kamiba
