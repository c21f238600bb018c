// The logger behind the interface. It stands apart from Quillo.h so that hosts see none of it.
#pragma once

#include <array>
#include <atomic>
#include <set>

#include "logger/LineQueue.h"
#include "logger/LogFile.h"
#include "logger/Quillo.h"
#include "logger/common/Locks.h"

/// The time text, the day of the month and the hour, each from a fresh reading of the clock.
AnsiString NowText();
int CurrentDay();
int CurrentHour();

/// Called first thing for an Error or Fatal message of either family. Unset when Function is null.
struct TMessageHook {
    void (*Function)(void* context, const char* text);
    void* Context;
};

/// Any other number switches daily.
enum ERotateMode : std::int32_t { rmDaily, rmHourly, rmBySize };

/// The settings that have no setter. GetLog leaves all of them as they stand here.
struct TFixedSettings {
    bool enabled = true;
    AnsiString tag = {};  // NOLINT(readability-redundant-member-init): GCC warns without it.
    std::int32_t rotateMode = rmHourly;
    std::uint32_t maxFileSize = 200 * 1024 * 1024;
    TMessageHook messageHook = {};
};

/// The kinds of line, one for each row of the table in LineWriters.cpp.
enum ELineKind {
    lkDebug,
    lkInfo,
    lkWarn,
    lkPyError,
    lkError,
    lkFatal,
    lkLevelDebug,
    lkLevelPyWarn,
    lkLevelWarn,
    lkLevelDesignError,
    lkLevelPyError,
    lkLevelError,
    lkLevelFatal,
    LineKindCount
};

/// Declares no virtual operation of its own: the table must stay the interface's 49. Not final, so
/// that one operation calls another through that table, as a host would.
class TQuillo : public Quillo {
public:
    explicit TQuillo(const TFixedSettings& settings = {});
    ~TQuillo();

    // Lifetime.cpp, and the plain accessors
    void Destroy() override;
    void SetSpare(std::int32_t value) override { m_nSpare = value; }
    std::int32_t GetFatalTotal() override { return m_nFatalTotal; }
    std::int32_t GetErrorTotal() override { return m_nErrorTotal; }
    std::int32_t GetFailureTotal() override { return m_nFailureTotal; }
    System::TDateTime GetFirstFatalTime() override { return m_dtFirstFatal; }

    // FileSwitching.cpp
    void SetFileName(AnsiString name) override;
    const char* GetFileName() override;

    // Writing.cpp
    void Start(AnsiString folder, AnsiString name) override;
    std::int32_t GetQueueLength() override;

    // LevelOperations.cpp
    void Debug(AnsiString format, ...) override;
    void Info(AnsiString format, ...) override;
    void Warn(AnsiString format, ...) override;
    void PyError(AnsiString format, ...) override;
    void Error(AnsiString format, ...) override;
    void Fatal(AnsiString format, ...) override;
    void SetFileLevels(TFileLevels levels) override { m_setFileLevels = levels; }
    void WarnCode(std::int32_t code, AnsiString format, ...) override;
    void InfoCode(std::int32_t code, AnsiString format, ...) override;
    void PyErrorCode(std::int32_t code, AnsiString format, ...) override;
    void LogInfo(AnsiString format, ...) override;
    void LogDebug(AnsiString format, ...) override;
    void LogPyWarn(AnsiString format, ...) override;
    void LogWarn(AnsiString format, ...) override;
    void LogDesignError(AnsiString format, ...) override;
    void LogPyError(AnsiString format, ...) override;
    void LogError(AnsiString format, ...) override;
    void LogFatal(AnsiString format, ...) override;

    // LineWriters.cpp
    void SetConsoleLevels(TConsoleLevels levels) override;
    void SetDebugMode(std::int32_t mode) override { m_nDebugMode = mode; }
    void SetCaption(const char* caption) override;
    void SetLevelHook(TLevelHook hook) override;

    // Counters.cpp
    void ResetLevelCounts() override { ClearLevelCounts(); }
    std::int32_t GetInfoCount() override { return LevelCount(llInfo); }
    std::int32_t GetDebugCount() override { return LevelCount(llDebug); }
    std::int32_t GetPyWarnCount() override { return LevelCount(llPyWarn); }
    std::int32_t GetWarnCount() override { return LevelCount(llWarn); }
    std::int32_t GetDesignErrorCount() override { return LevelCount(llDesignError); }
    std::int32_t GetPyErrorCount() override { return LevelCount(llPyError); }
    std::int32_t GetErrorCount() override { return LevelCount(llError); }
    std::int32_t GetFatalCount() override { return LevelCount(llFatal); }
    std::int32_t GetLevelCount(std::int32_t level) override { return LevelCount(level); }
    std::uint64_t GetPackedCounts() override;

    // Times.cpp
    AnsiString GetLastErrorTime() override;
    void MarkErrorTime() override;
    AnsiString GetLastFatalTime() override;
    void MarkFatalTime() override;
    AnsiString GetLastPyErrorTime() override;
    void MarkPyErrorTime() override;

private:
    using TPrefixes = std::array<AnsiString, LineKindCount>;

    // FileSwitching.cpp
    AnsiString BuildLogPath(const AnsiString& name);
    AnsiString BuildErrorLogPath(const AnsiString& name);
    void SetErrorFileName(const AnsiString& name);
    void CheckRotation();
    bool AdvancePeriod();

    // Writing.cpp
    void SetLogRoot(const AnsiString& folder) { m_sLogRoot = folder; }
    void EnqueueLine(const AnsiString& prefix, const AnsiString& text);
    std::string_view TakeLine();
    bool WriteLine(std::string_view line);
    static std::uint32_t WriterThread(void* logger);
    void WriteFatalErrorFile(const AnsiString& prefix, const AnsiString& text);

    // LevelOperations.cpp
    bool Passes(EFileLevel level) const { return m_setFileLevels.load().Contains(level); }
    bool PrepareToLog();
    void DumpCallStack();

    // LineWriters.cpp
    static TPrefixes BuildPrefixes(const AnsiString& tag);
    std::int32_t IsDebugMode() const { return m_nDebugMode; }
    void WriteMessage(ELineKind kind, const AnsiString& text);
    void Echo(EConsoleLevel level, const AnsiString& text);
    void CallLevelHook(ELogLevel level, const AnsiString& text);
    void ShowMessageBox(const char* levelWord, const AnsiString& text);
    void DebugLine(const AnsiString& text) { WriteMessage(lkDebug, text); }
    void InfoLine(const AnsiString& text) { WriteMessage(lkInfo, text); }
    void WarnLine(const AnsiString& text) { WriteMessage(lkWarn, text); }
    void PyErrorLine(const AnsiString& text) { WriteMessage(lkPyError, text); }
    void ErrorLine(const AnsiString& text) { WriteMessage(lkError, text); }
    void FatalLine(const AnsiString& text) { WriteMessage(lkFatal, text); }
    void WarnCodeLine(std::int32_t code, const AnsiString& text);
    void InfoCodeLine(std::int32_t code, const AnsiString& text);
    void PyErrorCodeLine(std::int32_t code, const AnsiString& text);
    void ForwardInfoLine(const AnsiString& text) { InfoCodeLine(1, text); }
    void LevelInfoLine(const AnsiString& text) { InfoCodeLine(1, text); }
    void LevelDebugLine(const AnsiString& text) { WriteMessage(lkLevelDebug, text); }
    void LevelPyWarnLine(const AnsiString& text) { WriteMessage(lkLevelPyWarn, text); }
    void LevelWarnLine(const AnsiString& text) { WriteMessage(lkLevelWarn, text); }
    void LevelDesignErrorLine(const AnsiString& text) { WriteMessage(lkLevelDesignError, text); }
    void LevelPyErrorLine(const AnsiString& text) { WriteMessage(lkLevelPyError, text); }
    void LevelErrorLine(const AnsiString& text) { WriteMessage(lkLevelError, text); }
    void LevelFatalLine(const AnsiString& text) { WriteMessage(lkLevelFatal, text); }

    // Counters.cpp
    void Count(ELogLevel level);
    void ClearLevelCounts();
    std::int32_t LevelCount(std::int32_t level) const;

    // Lock order: m_csState may be held while one file lock is taken, never the other way round.
    // Every other lock is taken alone. None is held while a hook or a message box runs.

    // Fixed for the life of the object.
    const bool m_bEnabled;
    const AnsiString m_sTag;
    const std::int32_t m_nRotateMode;
    const std::uint32_t m_nMaxFileSize;
    const TMessageHook m_fnMessageHook;
    const TPrefixes m_asPrefixes;
    const std::int32_t m_nProcessId;

    // Shared without a lock.
    std::atomic<bool> m_bRunning = true;
    std::atomic<TFileLevels> m_setFileLevels{{flDebug, flInfo, flWarn, flError, flFatal}};
    std::atomic<TConsoleLevels> m_setConsoleLevels;
    std::atomic<std::int32_t> m_nDebugMode = 0;
    std::atomic<std::int32_t> m_nSpare = 0;
    std::atomic<std::int32_t> m_nFatalTotal = 0;
    std::atomic<std::int32_t> m_nErrorTotal = 0;
    std::atomic<std::int32_t> m_nFailureTotal = 0;
    std::atomic<System::TDateTime> m_dtFirstFatal = 0;
    std::array<std::atomic<std::int32_t>, llFatal> m_anLevelCounts{};

    // Guarded by m_csState, which stands last with the queue: every line writes to those two, and
    // would take the cache line from all who only read the fields above.
    std::atomic<std::int32_t> m_nLastHour;  ///< Date and hour. Also read without the lock.
    /// Sends the writer through m_csState before its next line; it reads this without the lock.
    /// Otherwise it could take m_csFile over and over ahead of a switch, which holds up everyone.
    std::atomic<bool> m_bWriterMustWait = false;
    std::int32_t m_nLastDay;
    AnsiString m_sLogRoot;
    AnsiString m_sBaseName;
    AnsiString m_sPathFileName;
    AnsiString m_sErrorRoot;
    AnsiString m_sErrorFolder;
    AnsiString m_sErrorBaseName;
    AnsiString m_sErrorPathFileName;
    struct TByBytes {
        bool operator()(const AnsiString& a, const AnsiString& b) const {
            return View(a) < View(b);
        }
    };
    std::set<AnsiString, TByBytes> m_setPaths;  ///< All that GetFileName may have pointed into.
    Platform::TLock m_csState;
    TLineQueue m_qLines;

    // Each lock guards what stands below it.
    Platform::TLock m_csErrorFile;
    TLogFile m_hErrorFile;

    Platform::TLock m_csErrorTime;
    AnsiString m_sLastErrorTime;

    Platform::TLock m_csFatalTime;
    AnsiString m_sLastFatalTime;

    Platform::TLock m_csPyErrorTime;
    AnsiString m_sLastPyErrorTime;

    Platform::TLock m_csSettings;  ///< Held only to copy: these two are too wide to be atomic.
    TLevelHook m_fnLevelHook{};
    char m_szCaption[30] = {};

    Platform::TLock m_csFile;
    TLogFile m_hFile;

    Platform::TThread m_hThread;
};
