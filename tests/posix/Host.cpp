#include "tests/support/Host.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <syslog.h>
#include <unistd.h>

#include <csignal>
#include <cstdarg>

static bool s_bWatchingDebugChannel = false;

// The program exports these two, so the module's calls arrive here and not at the system's log.
extern "C" [[gnu::visibility("default")]] void HostSyslog(int, const char*, ...) asm("syslog");
extern "C" [[gnu::visibility("default")]] void HostCheckedSyslog(int, int, const char*,
                                                                 ...) asm("__syslog_chk");

static void SayDebugText(int priority, const char* format, std::va_list arguments) {
    char text[1024];
    std::vsnprintf(text, sizeof text, format, arguments);
    if (s_bWatchingDebugChannel) Say("%s: %s", priority == LOG_DEBUG ? "debug" : "other", text);
}

void HostSyslog(int priority, const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    SayDebugText(priority, format, arguments);
    va_end(arguments);
}

void HostCheckedSyslog(int priority, int, const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    SayDebugText(priority, format, arguments);
    va_end(arguments);
}

void FailOnCrashOrHang() { alarm(HangSeconds); }

void WatchDebugChannel() { s_bWatchingDebugChannel = true; }

void WatchMessageBoxes() {}  // They are lines on standard error already.

void SetConsole(bool wanted) {
    if (setsid() < 0) std::abort();
    if (!wanted) return;
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (unlockpt(master) != 0 || open(ptsname(master), O_RDWR) < 0) std::abort();
}

void WriteOutput(const char* bytes, std::size_t size) {
    if (write(STDOUT_FILENO, bytes, size) < 0) std::abort();
}

void KillThisProcess() {
    raise(SIGKILL);
    std::abort();
}

namespace {

/// A closed pipe and a limit on file sizes, each with its signal left to end the process.
void DeadlyWrites(const char* path, const char*) {
    SetConsole(true);
    std::signal(SIGPIPE, SIG_DFL);
    const rlimit limit{0, 0};
    setrlimit(RLIMIT_FSIZE, &limit);
    const TModule module(path);
    module.GetLog()->Start("", "app");

    const int output = dup(STDOUT_FILENO);
    int ends[2];
    if (pipe(ends) != 0) std::abort();
    close(ends[0]);
    dup2(ends[1], STDOUT_FILENO);
    for (int i = 0; i < 3; ++i) module.GetLog()->LogError("too long for the file");
    dup2(output, STDOUT_FILENO);

    Say("%d failures", module.GetLog()->GetFailureTotal());
    module.Log_Free();
}

}  // namespace

TScenarios SystemScenarios() { return {{"deadly-writes", DeadlyWrites}}; }
