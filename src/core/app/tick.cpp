// The periodic tick: clocks and macros at every tick, calendars once per date change.
#include "app/handlers.h"
#include "calendar/calendar.h"
#include "calendar/clock.h"
#include "common/format_value.h"
#include "macro/macro.h"

namespace kamiba {

void OnTick(Program& p) {
    RefreshClocks(p);
    RefreshMacroMemos(p);
    // Any change of the date counts, also one backwards.
    const std::string today = FormatValue(p.platform.Now(), "yyyymmdd");
    if (today == p.LastTickDate) return;
    p.LastTickDate = today;
    RefreshTextCalendars(p);
    RefreshPictureCalendars(p);
}

}  // namespace kamiba
