/*
 * Plays one scenario, chosen by name, against the module at the given path and prints what it
 * observes through Say. main adds the system's own scenarios to the table and arms the watch for
 * crashes and hangs before it runs one. The scenarios here load the module through TModule, which
 * does not unload by itself, so each decides whether the module is unloaded, left to the exit of
 * the process or cut off by a kill.
 */
#include "tests/support/Host.h"

#include <atomic>
#include <chrono>
#include <cstdarg>
#include <thread>

void Say(const char* format, ...) {
    char line[2048];
    std::va_list arguments;
    va_start(arguments, format);
    const int length = std::vsnprintf(line, sizeof line - 1, format, arguments);
    va_end(arguments);
    // Takes the place of the terminating null, as WriteOutput is given the size.
    line[length] = '\n';
    WriteOutput(line, length + 1);
}

namespace {

void Pause(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void SayLoaded(const TModule& module) { Say(module.IsLoaded() ? "loaded" : "unloaded"); }

Quillo* QuietLog(const TModule& module) {
    Quillo* const log = module.GetLog();
    log->SetConsoleLevels({});
    return log;
}

void Events(const char* path, const char*) {
    // Set before the load, so that texts from the loading itself are printed too.
    WatchDebugChannel();
    const TModule module(path);
    std::thread([] { Say("host thread"); }).join();
    Quillo* const log = QuietLog(module);
    Pause(50);
    Say("Start");
    log->Start("", "app");
    log->Error("with a stack");
    module.Log_Free();
    Say("unload");
    module.Unload();
    SayLoaded(module);
}

void LeaveLoaded(const char* path, const char*) {
    WatchDebugChannel();
    const TModule module(path);
    Say("exit");
}

void UnloadWithoutLogFree(const char* path, const char* how) {
    const TModule module(path);
    Quillo* const log = QuietLog(module);
    // Looked up while the module is surely loaded, since it is called after Unload.
    auto* const logFree = module.Find<void()>("Log_Free");
    log->Start("", "app");
    module.Unload();
    Pause(20);
    SayLoaded(module);
    log->Info("after the unload");

    if (std::string(how) == "reload") {
        const TModule again(path);
        Say(again.GetLog() == log ? "same logger" : "another logger");
        again.Log_Free();
        again.Unload();
    } else {
        logFree();
    }
    SayLoaded(module);
}

/// Returns while other threads are in the middle of every kind of logging.
void ExitWhileLogging(const char* path, const char*) {
    // The temporary has no destructor that unloads, so log stays valid.
    Quillo* const log = QuietLog(TModule(path));
    log->Start("", "app");
    log->Error("reads the symbols");
    for (const auto operation : {&Quillo::Info, &Quillo::LogError, &Quillo::Error}) {
        // Captures by value, as the detached thread outlives this function's variables.
        std::thread([=] {
            for (;;) (log->*operation)("busy");
        }).detach();
    }
    Pause(30);
    Say("exit");
}

void KilledWhileLogging(const char* path, const char*) {
    Quillo* const log = QuietLog(TModule(path));
    log->Start("", "app");
    static std::atomic<int> returned = 0;
    std::thread([log] {
        // Counts after the call returns: a printed 500 means that the calls for 0 to 499 had
        // returned before the kill.
        for (;; ++returned) log->LogError("%d", returned.load());
    }).detach();
    while (returned < 500) Pause(1);
    Say("%d", returned.load());
    KillThisProcess();
}

void Echo(const char* path, const char* console) {
    SetConsole(std::string(console) == "console");
    Quillo* const log = TModule(path).GetLog();
    // Without a newline, so it may wait in the C library's buffer. The kill below flushes nothing,
    // so it then shows only if something flushed it earlier.
    std::printf("host's own ");
    log->Info("%d%%", 1);
    log->Warn("not by default");
    log->SetConsoleLevels({clWarn});
    log->Warn("2");
    KillThisProcess();  // Nothing is flushed.
}

void Box(const char* path, const char*) {
    WatchMessageBoxes();
    const TModule module(path);
    Quillo* const log = QuietLog(module);
    log->SetCaption("Shop");
    log->SetDebugMode(1);
    log->LogFatal("out of %s", "boxes");
    Say("returned");
    module.Log_Free();
}

}  // namespace

int main(int argc, char** argv) {
    TScenarios scenarios{
        {"events", Events},
        {"leave-loaded", LeaveLoaded},
        {"unload-without-log-free", UnloadWithoutLogFree},
        {"exit-while-logging", ExitWhileLogging},
        {"killed-while-logging", KilledWhileLogging},
        {"echo", Echo},
        {"box", Box},
    };
    scenarios.merge(SystemScenarios());
    if (argc < 3) return 2;
    FailOnCrashOrHang();
    // at throws for an unknown name.
    scenarios.at(argv[1])(argv[2], argc > 3 ? argv[3] : "");
}
