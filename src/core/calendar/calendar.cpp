#include "calendar/calendar.h"

namespace kamiba {

// The calendar modes arrive with their feature; every caller already calls these where they belong.
void DrawPictureCalendar(Program&, int, int) {}
void RefreshPictureCalendars(Program&) {}
void RefreshTextCalendars(Program&) {}

}  // namespace kamiba
