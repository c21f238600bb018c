#include "tests/support/Host.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <syslog.h>
#include <ucontext.h>
#include <unistd.h>

#include <csignal>
#include <cstdarg>
#include <utility>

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

static Quillo* s_pLog = nullptr;

/// Each int in its mangled name is one character, and costs the demangler some 350 bytes of stack.
template <class... TInts>
[[gnu::noipa]] void Wide() {
    s_pLog->Error("error");
    s_pLog->Fatal("fatal");
}

template <std::size_t... Index>
void CallWide(std::index_sequence<Index...>) {
    Wide<decltype(int{Index})...>();
}

namespace {

void SmallStack(const char* path, const char* kind) {
    constexpr std::size_t Size = std::size_t{32} * 1024;
    const TModule module(path);
    s_pLog = module.GetLog();
    s_pLog->SetConsoleLevels({});
    static constexpr auto Work = [] {
        CallWide(std::make_index_sequence<27>());  // The longest that is demangled in place.
        CallWide(std::make_index_sequence<900>());
    };
    if (std::string(kind) == "thread") {
        pthread_attr_t small;
        pthread_attr_init(&small);
        pthread_attr_setstacksize(&small, Size);
        pthread_t thread;
        const auto run = [](void* none) { return Work(), none; };
        if (pthread_create(&thread, &small, run, nullptr) != 0) std::abort();
        pthread_join(thread, nullptr);
    } else {
        // Within the thread's own stack, whose limits therefore say nothing about the room.
        alignas(4096) char memory[4096 + Size];
        mprotect(memory, 4096, PROT_NONE);
        ucontext_t host;
        ucontext_t fibre;
        getcontext(&fibre);
        fibre.uc_stack = {memory + 4096, 0, Size};
        fibre.uc_link = &host;
        makecontext(&fibre, Work, 0);
        swapcontext(&host, &fibre);
        mprotect(memory, 4096, PROT_READ | PROT_WRITE);
    }
    module.Log_Free();
}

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

TScenarios SystemScenarios() {
    return {{"small-stack", SmallStack}, {"deadly-writes", DeadlyWrites}};
}
