/*
 * Reads the system's local time, always to the millisecond, whatever precision is asked for.
 */
#include <windows.h>

#include "platform/DateTime.h"

System::TDateTime Platform::CurrentDateTime(EPrecision /*precision*/) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    return JoinDateTime(
        {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond, now.wMilliseconds});
}
