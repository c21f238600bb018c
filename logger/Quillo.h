// Quillo: a logger that a host loads as one module. This header is all that a host includes,
// whether it links the library or loads it at run time.
//
// Conventions, which hold for every operation:
//
// Positions   Hosts call by position, so the numbers below never change: operation n is entry n
//             of a table of exactly 49, counted from 1.
// Threads     Any thread may call anything at any time, except that no call may overlap Log_Free.
//             An operation runs on the caller's thread; only the main log has a thread of its own.
// Formats     A format follows printf and must match its arguments. Text from outside goes through
//             "%s". A format that the C library rejects is logged as it stands. "%m" gives
//             the caller's errno, which an operation that takes a format leaves as it was.
// Lines       Prefix, local time, process id, thread id and message, joined by tabs; then CR LF.
// Texts       Passed and returned by value. Either side may release any text, at any time.
// Failures    A line that cannot be written is reported on the debug channel, never to the caller.
//             What can reach the caller is std::bad_alloc, and what its own hook throws.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "Quillo/System.h"

/// The levels of the counted family, LogInfo to LogFatal.
enum ELogLevel : std::int32_t {
    llInfo = 1,
    llDebug,
    llPyWarn,
    llWarn,
    llDesignError,
    llPyError,
    llError,
    llFatal
};

/// The gates of the first family, Debug to Fatal. PyError passes through flWarn.
enum EFileLevel : std::int32_t { flDebug = 1, flInfo, flWarn, flError, flFatal };

/// The levels that can be echoed to standard output.
enum EConsoleLevel : std::int32_t { clDebug, clInfo, clWarn, clPyError, clError, clFatal };

/// A set in one byte, with bit n for member n: `TFileLevels{flError, flFatal}`.
template <class TMember, TMember First, TMember Last>
struct TLevelSet {
    std::uint8_t Bits = 0;

    constexpr TLevelSet() = default;
    constexpr TLevelSet(std::initializer_list<TMember> members) {
        for (const TMember member : members) Bits |= Bit(member);
    }

    constexpr bool Contains(TMember member) const { return (Bits & Bit(member)) != 0; }

private:
    static constexpr std::uint8_t Bit(TMember member) {
        return static_cast<std::uint8_t>(member >= First && member <= Last ? 1 << member : 0);
    }
};

using TFileLevels = TLevelSet<EFileLevel, flDebug, flFatal>;
using TConsoleLevels = TLevelSet<EConsoleLevel, clDebug, clFatal>;

/// A host's function, and a context that it gets back untouched. Unset when Function is null.
struct TLevelHook {
    void (*Function)(void* context, std::int32_t level, const char* text);
    void* Context;
};

/// The logger. GetLog gives the one object, and Log_Free ends it.
class Quillo {
public:
    /// 1. Runs ~Quillo and frees the object; the same as Log_Free, which is the one to call.
    /// (A virtual destructor would take two entries with some compilers.)
    virtual void Destroy() = 0;

    /// 2. Moves both logs to another base name; an empty one stands for the executable's file
    /// name. The main log that is left takes the extension ".log". Lines still queued go to the
    /// new file.
    virtual void SetFileName(System::AnsiString name) = 0;

    // The first family. A level that the file level set lacks is not logged or echoed. The
    // text in quotes is the line's prefix.

    /// 3. "Debug:"
    virtual void Debug(System::AnsiString format, ...) = 0;
    /// 4. "Info:()". An empty message is not logged.
    virtual void Info(System::AnsiString format, ...) = 0;
    /// 5. "warn:"
    virtual void Warn(System::AnsiString format, ...) = 0;
    /// 6. "pyError:". Passes through flWarn, and marks the PyError time if it does.
    virtual void PyError(System::AnsiString format, ...) = 0;
    /// 7. "Error: ()". The message and the call stack are in the error log when the call returns.
    /// Counts in GetErrorTotal and marks the Error time even when flError keeps the message out.
    virtual void Error(System::AnsiString format, ...) = 0;
    /// 8. "Fatal: ()". As Error, with its own total and time. Does not end the process.
    virtual void Fatal(System::AnsiString format, ...) = 0;
    /// 9. All five levels at first.
    virtual void SetFileLevels(TFileLevels levels) = 0;
    /// 10. Does nothing in a process without a console. At first clInfo, clPyError, clError and
    /// clFatal with a console, and none without.
    virtual void SetConsoleLevels(TConsoleLevels levels) = 0;

    /// 11. Stores the value, which nothing reads.
    virtual void SetSpare(std::int32_t value) = 0;

    // As Warn, Info and PyError, but past the file level set and without a time mark. The code is
    // not used, and an empty message is not logged.

    /// 12. "warn:"
    virtual void WarnCode(std::int32_t code, System::AnsiString format, ...) = 0;
    /// 13. "Info:()"
    virtual void InfoCode(std::int32_t code, System::AnsiString format, ...) = 0;
    /// 14. "pyError:"
    virtual void PyErrorCode(std::int32_t code, System::AnsiString format, ...) = 0;

    /// 15. Opens both logs under `folder`, which needs its closing separator, and lets the writer
    /// thread run. Lines logged earlier have waited in the queue; errors among them have also gone
    /// to an error log below the current folder.
    virtual void Start(System::AnsiString folder, System::AnsiString name) = 0;

    /// 16. Calls of Fatal; LogFatal does not count here.
    virtual std::int32_t GetFatalTotal() = 0;
    /// 17. Calls of Error; LogError does not count here.
    virtual std::int32_t GetErrorTotal() = 0;
    /// 18. Failed writes to the error log, and exceptions in the writer thread. Failed writes to
    /// the main log do not count here.
    virtual std::int32_t GetFailureTotal() = 0;
    /// 19. When Fatal was first called, or 0.
    virtual System::TDateTime GetFirstFatalTime() = 0;
    /// 20. Lines that the writer thread has not yet taken. The queue has no limit.
    virtual std::int32_t GetQueueLength() = 0;
    /// 21. Path of the open main log, or "" before the first. Valid until Log_Free.
    virtual const char* GetFileName() = 0;

    // The counted family. No level set keeps its messages out of the logs.

    /// 22. Sets the eight counters to 0.
    virtual void ResetLevelCounts() = 0;
    /// 23. "Info:()". An empty message is counted, but not logged.
    virtual void LogInfo(System::AnsiString format, ...) = 0;
    /// 24. "Debug:()". Neither logged nor counted outside debug mode.
    virtual void LogDebug(System::AnsiString format, ...) = 0;
    /// 25. "PyWarn:()"
    virtual void LogPyWarn(System::AnsiString format, ...) = 0;
    /// 26. "Warn:()"
    virtual void LogWarn(System::AnsiString format, ...) = 0;
    /// 27. "DesignError:()". In the error log when the call returns. In debug mode it also shows a
    /// message box.
    virtual void LogDesignError(System::AnsiString format, ...) = 0;
    /// 28. "PyError:()". As LogDesignError; also marks the PyError time and calls the level hook.
    virtual void LogPyError(System::AnsiString format, ...) = 0;
    /// 29. "Error:()". As LogPyError, with the Error time.
    virtual void LogError(System::AnsiString format, ...) = 0;
    /// 30. "Fatal:()". As LogPyError, with the Fatal time. Does not end the process.
    virtual void LogFatal(System::AnsiString format, ...) = 0;

    // Calls of the counted family since the last reset. A count above 255 reads as 255.

    /// 31.
    virtual std::int32_t GetInfoCount() = 0;
    /// 32.
    virtual std::int32_t GetDebugCount() = 0;
    /// 33.
    virtual std::int32_t GetPyWarnCount() = 0;
    /// 34.
    virtual std::int32_t GetWarnCount() = 0;
    /// 35.
    virtual std::int32_t GetDesignErrorCount() = 0;
    /// 36.
    virtual std::int32_t GetPyErrorCount() = 0;
    /// 37.
    virtual std::int32_t GetErrorCount() = 0;
    /// 38.
    virtual std::int32_t GetFatalCount() = 0;
    /// 39. The count of an ELogLevel; 0 for any other number.
    virtual std::int32_t GetLevelCount(std::int32_t level) = 0;
    /// 40. The count of level n in byte n - 1, for the levels 2 to 8. The lowest byte is 0.
    virtual std::uint64_t GetPackedCounts() = 0;

    /// 41. Anything but 0 turns on LogDebug and the message boxes.
    virtual void SetDebugMode(std::int32_t mode) = 0;
    /// 42. Its first 29 characters begin the titles of the message boxes. Null is the empty one.
    virtual void SetCaption(const char* caption) = 0;

    // The local time of the last mark, as "2024-05-07T13:05:09", or "" before the first. Both
    // families make the marks, and so may the host.

    /// 43.
    virtual System::AnsiString GetLastErrorTime() = 0;
    /// 44.
    virtual void MarkErrorTime() = 0;
    /// 45.
    virtual System::AnsiString GetLastFatalTime() = 0;
    /// 46.
    virtual void MarkFatalTime() = 0;
    /// 47.
    virtual System::AnsiString GetLastPyErrorTime() = 0;
    /// 48.
    virtual void MarkPyErrorTime() = 0;

    /// 49. LogPyError, LogError and LogFatal call the hook with their level and message, once that
    /// is in the error log. No lock is held, so the hook may log. If it raises Exception, the
    /// operation logs its raw format as a second message, which calls the hook again.
    virtual void SetLevelHook(TLevelHook hook) = 0;

protected:
    ~Quillo() = default;
};

#ifdef _WIN32
#define QUILLO_EXPORT extern "C"
#else
#define QUILLO_EXPORT extern "C" __attribute__((visibility("default")))
#endif

/// The process's one logger, created by the first call. The module stays loaded for as long as
/// the logger exists. Throws the int -1 when the writer thread cannot be created.
QUILLO_EXPORT Quillo* GetLog();

/// Writes every queued line, closes the logs and destroys the logger, if there is one. If no log
/// was ever named, the queued lines are reported as lost. It waits for the writer thread, so on
/// Windows it must not be called from DllMain.
QUILLO_EXPORT void Log_Free();

#undef QUILLO_EXPORT
