#include "model/timer.h"

#include "model/memo_set.h"
#include "store/option_string.h"

namespace kamiba {

void UpdateTimerState(Program& p) {
    // The first memo that needs the timer decides.
    const bool needed = AnyMemoInUse(p, [](const Memo& m) {
        return !OptionIs(m.label1.tag, opt::kCalendarMode, "0") || !OptionIs(m.label1.tag, opt::kMacro, "0");
    });
    p.platform.SetTimerEnabled(needed);
}

}  // namespace kamiba
