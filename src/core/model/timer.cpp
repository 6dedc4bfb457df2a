#include "model/timer.h"

#include "model/memo_set.h"
#include "store/option_string.h"

namespace kamiba {

void UpdateTimerState(Program& p) {
    // The first memo that needs the timer decides.
    bool needed = false;
    for (int i = 0; i <= p.LastMemoIndex && !needed; ++i) {
        const Memo& m = p.Memos[static_cast<std::size_t>(i)];
        needed = m.InUse() && (!OptionIs(m.label1.tag, opt::kCalendarMode, "0") ||
                               !OptionIs(m.label1.tag, opt::kMacro, "0"));
    }
    p.platform.SetTimerEnabled(needed);
}

}  // namespace kamiba
