// The present time, and the times of the last Error, Fatal and PyError.
#include "logger/TQuillo.h"
#include "logger/common/Commfunc.h"
#include "logger/common/Commplus.h"
#include "platform/DateTime.h"

AnsiString NowText() { return DateTimeText(Platform::CurrentDateTime()); }
int CurrentDay() { return Platform::SplitDateTime(Platform::CurrentDateTime()).day; }
int CurrentHour() { return Platform::SplitDateTime(Platform::CurrentDateTime()).hour; }

namespace {

/// The clock is read under the lock, so that an earlier time never replaces a later one.
void Mark(Platform::TLock& lock, AnsiString& mark) {
    const TErrnoScope hostsErrno;
    const TLockObj hold(lock);
    mark = NowText();
}

AnsiString Read(Platform::TLock& lock, const AnsiString& mark) {
    const TLockObj hold(lock);
    return mark;
}

}  // namespace

void TQuillo::MarkErrorTime() { Mark(m_csErrorTime, m_sLastErrorTime); }
void TQuillo::MarkFatalTime() { Mark(m_csFatalTime, m_sLastFatalTime); }
void TQuillo::MarkPyErrorTime() { Mark(m_csPyErrorTime, m_sLastPyErrorTime); }

AnsiString TQuillo::GetLastErrorTime() { return Read(m_csErrorTime, m_sLastErrorTime); }
AnsiString TQuillo::GetLastFatalTime() { return Read(m_csFatalTime, m_sLastFatalTime); }
AnsiString TQuillo::GetLastPyErrorTime() { return Read(m_csPyErrorTime, m_sLastPyErrorTime); }
