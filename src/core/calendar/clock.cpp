// The clock memos: one line with the date, time and weekday, rewritten at every tick.
#include "calendar/clock.h"

#include "common/format_value.h"
#include "model/memo_set.h"
#include "store/option_string.h"

namespace kamiba {

std::string WesternClockLine(const DateTime& now) {
    return FormatValue(now, "yyyy/mm/dd hh:mm (ddd)");
}

std::string EraClockLine(const DateTime& now) {
    return FormatValue(now, "gggee年mm月dd日 hh時mm分 (aaa)");
}

void RefreshClocks(Program& p) {
    const DateTime now = p.platform.Now();
    const std::string western = WesternClockLine(now);
    const std::string era = EraClockLine(now);
    ForEachMemoInUse(p, [&](int slot, Memo& m) {
        const std::string* line = nullptr;
        if (OptionIs(m.label1.tag, opt::kCalendarMode, "2")) line = &western;
        if (OptionIs(m.label1.tag, opt::kCalendarMode, "3")) line = &era;
        if (!line) return;
        // Only a changed line goes to the window, once a minute.
        if (m.label1.caption == *line) return;
        m.label1.caption = *line;
        MarkMemoChanged(p, slot);
        ShowMemoParts(m, MemoPart::Text);
    });
}

}  // namespace kamiba
