#include "model/timer.h"

#include "model/memo_set.h"
#include "store/option_string.h"

namespace kamiba {

void UpdateTimerState(Program& p) {
    bool needed = false;
    ForEachMemoInUse(p, [&needed](int, Memo& m) {
        if (!OptionIs(m.label1.tag, opt::kCalendarMode, "0") || !OptionIs(m.label1.tag, opt::kMacro, "0")) {
            needed = true;
        }
    });
    p.platform.SetTimerEnabled(needed);
}

}  // namespace kamiba
