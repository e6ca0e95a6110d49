// Console utilities (see gcutil.h).
#include "runtime/base/gcutil.h"

#include "platform/os/os.h"

// Converts the current OS time to calendar fields and copies them into out, storing the year as an
// offset from 1900 (2004 becomes 104).
void getDateTime(tm* out) {
    OSCalendarTime calendar;
    OSTicksToCalendarTime(OSGetTime(), &calendar);
    out->tm_sec = calendar.sec;
    out->tm_min = calendar.min;
    out->tm_hour = calendar.hour;
    out->tm_mday = calendar.mday;
    out->tm_mon = calendar.mon;
    out->tm_year = calendar.year - 1900;
    out->tm_wday = calendar.wday;
    out->tm_yday = calendar.yday;
    out->tm_isdst = 0;
}
