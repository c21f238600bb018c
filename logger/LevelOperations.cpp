// The operations that take a format: what each does before its message goes to its line writer.
#include "logger/TQuillo.h"
#include "logger/common/Commfunc.h"
#include "platform/CallStack.h"
#include "platform/DateTime.h"

namespace {

constexpr int FirstStackLevel = 1;
constexpr int MaxStackLevels = 200;

/// Formats the message and writes it. If either raises Exception, writes the raw format instead.
template <class TWrite>
void FormatAndWrite(const AnsiString& format, std::va_list arguments, TWrite write) {
    const TErrnoScope hostsErrno;
    try {
        write(FormatArguments(format.c_str(), arguments));
    } catch (const Exception&) {
        write(format);
    }
}

}  // namespace

// A macro, because only the operation itself can reach its variable arguments.
#define FORMAT_INTO(writer, ...)                                                                  \
    do {                                                                                          \
        std::va_list arguments;                                                                   \
        va_start(arguments, format);                                                              \
        FormatAndWrite(format, arguments,                                                         \
                       [&](const AnsiString& text) { writer(__VA_ARGS__ __VA_OPT__(, ) text); }); \
        va_end(arguments);                                                                        \
    } while (false)

/// The steps between an operation's gate and its formatting. False when logging is disabled.
bool TQuillo::PrepareToLog() {
    const TErrnoScope hostsErrno;
    CheckRotation();
    return m_bEnabled;
}

// The first family

void TQuillo::Debug(AnsiString format, ...) {
    if (Passes(flDebug) && PrepareToLog()) FORMAT_INTO(DebugLine);
}

void TQuillo::Info(AnsiString format, ...) {
    if (Passes(flInfo) && PrepareToLog()) FORMAT_INTO(ForwardInfoLine);
}

void TQuillo::Warn(AnsiString format, ...) {
    if (Passes(flWarn) && PrepareToLog()) FORMAT_INTO(WarnLine);
}

void TQuillo::PyError(AnsiString format, ...) {
    if (!Passes(flWarn)) return;
    MarkPyErrorTime();
    if (PrepareToLog()) FORMAT_INTO(PyErrorLine);
}

void TQuillo::Error(AnsiString format, ...) {
    ++m_nErrorTotal;
    MarkErrorTime();
    if (!Passes(flError) || !PrepareToLog()) return;
    FORMAT_INTO(ErrorLine);
    DumpCallStack();
}

void TQuillo::Fatal(AnsiString format, ...) {
    ++m_nFatalTotal;
    MarkFatalTime();
    {
        const TErrnoScope hostsErrno;
        System::TDateTime none = 0;
        m_dtFirstFatal.compare_exchange_strong(none, Platform::CurrentDateTime());
    }
    if (!Passes(flFatal) || !PrepareToLog()) return;
    FORMAT_INTO(FatalLine);
    DumpCallStack();
}

// Not inlined, so that the first level is Error or Fatal and the second the host's call.
[[gnu::noinline]] void TQuillo::DumpCallStack() {
    const TErrnoScope hostsErrno;
    try {
        const auto stack = GetCallStackByLevels(FirstStackLevel, MaxStackLevels);
        TStringList lines;
        CallStackToStrings(stack.get(), lines);
        const AnsiString prefix = "OutputStack";
        EnqueueLine(prefix, lines.Text());
        WriteFatalErrorFile(prefix, lines.Text());
    } catch (const Exception&) {
        // The message itself is logged, and stands without its stack.
    } catch (const std::bad_alloc&) {
        // Likewise: the standard library's word for EOutOfMemory.
    }
}

// The code operations

void TQuillo::WarnCode(std::int32_t code, AnsiString format, ...) {
    FORMAT_INTO(WarnCodeLine, code);
}

void TQuillo::InfoCode(std::int32_t code, AnsiString format, ...) {
    FORMAT_INTO(InfoCodeLine, code);
}

void TQuillo::PyErrorCode(std::int32_t code, AnsiString format, ...) {
    FORMAT_INTO(PyErrorCodeLine, code);
}

// The counted family

void TQuillo::LogInfo(AnsiString format, ...) {
    Count(llInfo);
    if (PrepareToLog()) FORMAT_INTO(LevelInfoLine);
}

void TQuillo::LogDebug(AnsiString format, ...) {
    if (IsDebugMode() == 0) return;
    Count(llDebug);
    if (PrepareToLog()) FORMAT_INTO(LevelDebugLine);
}

void TQuillo::LogPyWarn(AnsiString format, ...) {
    Count(llPyWarn);
    if (PrepareToLog()) FORMAT_INTO(LevelPyWarnLine);
}

void TQuillo::LogWarn(AnsiString format, ...) {
    Count(llWarn);
    if (PrepareToLog()) FORMAT_INTO(LevelWarnLine);
}

void TQuillo::LogDesignError(AnsiString format, ...) {
    Count(llDesignError);
    if (PrepareToLog()) FORMAT_INTO(LevelDesignErrorLine);
}

void TQuillo::LogPyError(AnsiString format, ...) {
    Count(llPyError);
    MarkPyErrorTime();
    if (PrepareToLog()) FORMAT_INTO(LevelPyErrorLine);
}

void TQuillo::LogError(AnsiString format, ...) {
    Count(llError);
    MarkErrorTime();
    if (PrepareToLog()) FORMAT_INTO(LevelErrorLine);
}

void TQuillo::LogFatal(AnsiString format, ...) {
    Count(llFatal);
    MarkFatalTime();
    if (PrepareToLog()) FORMAT_INTO(LevelFatalLine);
}
