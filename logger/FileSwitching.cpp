// What the two logs are called, and when they move on to new files.
#include <utility>

#include "logger/TQuillo.h"
#include "logger/common/Commfunc.h"
#include "platform/DateTime.h"

namespace {

using Platform::PathSeparator;
using Platform::TDateTimeParts;

AnsiString NameOrHost(const AnsiString& name) {
    if (!name.IsEmpty()) return name;
    return Join({Platform::ExtractFileName(View(GetHostModulePath()))});
}

/// 2024-05/app_Log/07/ for the kind "Log".
AnsiString DayFolder(const TDateTimeParts& now, const AnsiString& name, const char* kind) {
    return FormatText("%4d-%02d%c%s_%s%c%02d%c", now.year, now.month, PathSeparator, name.c_str(),
                      kind, PathSeparator, now.day, PathSeparator);
}

AnsiString Stamp(const TDateTimeParts& now, std::int32_t rotateMode) {
    switch (rotateMode) {
        case rmHourly:
            return FormatText("%4d-%02d-%02d-%02d", now.year, now.month, now.day, now.hour);
        case rmBySize:
            return FormatText("%4d-%02d-%02d-%02d-%d-%d", now.year, now.month, now.day, now.hour,
                              now.minute, now.millisecond);
        default:
            return FormatText("%4d-%02d-%02d", now.year, now.month, now.day);
    }
}

std::int32_t CurrentHourNumber() {
    return Platform::HourNumber(Platform::CurrentDateTime(Platform::prSecond));
}

}  // namespace

/// Under m_csState. Creates the path's folder.
AnsiString TQuillo::BuildLogPath(const AnsiString& name) {
    const AnsiString base = NameOrHost(name);
    const TDateTimeParts now = Platform::SplitDateTime(Platform::CurrentDateTime());
    const AnsiString belowRoot = m_nRotateMode == rmHourly
                                     ? DayFolder(now, base, "Log")
                                     : FormatText("%s_Log%c", base.c_str(), PathSeparator);
    const AnsiString folder = Join({View(m_sLogRoot), View(belowRoot)});
    EnsureFolder(folder);
    return Join({View(folder), base.c_str(), "(", View(Stamp(now, m_nRotateMode)), ").txt"});
}

/// Under m_csState. Creates the path's folder.
AnsiString TQuillo::BuildErrorLogPath(const AnsiString& name) {
    const TDateTimeParts now = Platform::SplitDateTime(Platform::CurrentDateTime());
    const AnsiString belowRoot =
        m_nRotateMode == rmHourly ? DayFolder(now, NameOrHost(name), "ErrorLog") : AnsiString();
    m_sErrorFolder = Join({View(m_sErrorRoot), View(belowRoot)});
    EnsureFolder(m_sErrorFolder);
    return Join({View(m_sErrorFolder), View(Stamp(now, m_nRotateMode)), ".log"});
}

void TQuillo::SetFileName(AnsiString name) {
    if (!m_bEnabled) return;
    const TLockObj state(m_csState);
    m_bWriterMustWait = true;
    const AnsiString path = BuildLogPath(name);
    OutputDebugFormat("Quillo::SetFileName m_sPathFileName = %s name = %s", m_sPathFileName.c_str(),
                      path.c_str());
    if (path != m_sPathFileName) {
        // What needs memory comes first, so that a lack of it leaves the old file in use.
        const AnsiString finishedPath = Platform::ChangeFileExt(View(m_sPathFileName), ".log");
        m_sPathFileName = *m_setPaths.insert(path).first;
        m_sBaseName = name;
        const TLockObj file(m_csFile);
        m_hFile.Switch(path, finishedPath);
    }
    SetErrorFileName(name);
}

void TQuillo::SetErrorFileName(const AnsiString& name) {
    if (!m_bEnabled) return;
    const TLockObj state(m_csState);
    const AnsiString path = BuildErrorLogPath(name);
    if (path == m_sErrorPathFileName) return;
    m_sErrorBaseName = name;
    m_sErrorPathFileName = path;
    const TLockObj file(m_csErrorFile);
    m_hErrorFile.Switch(path);
}

const char* TQuillo::GetFileName() {
    const TLockObj state(m_csState);
    return m_sPathFileName.c_str();
}

void TQuillo::CheckRotation() {
    if (!m_bEnabled) return;
    // No lock while the hour is unchanged. A thread that gets past here during a switch still
    // waits for it, when it queues its line.
    if (m_nRotateMode == rmHourly && CurrentHourNumber() == m_nLastHour) return;

    const TLockObj state(m_csState);
    if (!AdvancePeriod()) return;
    SetFileName(m_sBaseName);
    SetErrorFileName(m_sErrorBaseName);
}

/// Under m_csState. Whether the files are due to be switched; a new hour or day says so once.
bool TQuillo::AdvancePeriod() {
    switch (m_nRotateMode) {
        case rmHourly: {
            const std::int32_t hour = CurrentHourNumber();
            return m_nLastHour.exchange(hour) != hour;
        }
        case rmBySize: {
            m_bWriterMustWait = true;
            const TLockObj file(m_csFile);
            const std::optional<std::uint64_t> size = m_hFile.Size();
            return !size || static_cast<std::uint32_t>(*size) >= m_nMaxFileSize;
        }
        default: {
            const int day = CurrentDay();
            return std::exchange(m_nLastDay, day) != day;
        }
    }
}
