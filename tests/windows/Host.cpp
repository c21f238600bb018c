#include "tests/support/Host.h"

#include <atomic>
#include <thread>

#include "tests/windows/StandInHeap.h"

using System::AnsiString;

void FailOnCrashOrHang() {
    // Left to itself, Wine may end only the thread that crashed.
    SetUnhandledExceptionFilter([](EXCEPTION_POINTERS*) -> LONG { KillThisProcess(); });

    // Running before the module is loaded, so that it causes no thread event.
    static std::atomic<bool> running = false;
    std::thread([] {
        running = true;
        Sleep(HangSeconds * 1000);
        KillThisProcess();
    }).detach();
    while (!running) Sleep(1);
}

void WatchDebugChannel() {
    AddVectoredExceptionHandler(1, [](EXCEPTION_POINTERS* raised) -> LONG {
        const EXCEPTION_RECORD& record = *raised->ExceptionRecord;
        if (record.ExceptionCode != DBG_PRINTEXCEPTION_C) return EXCEPTION_CONTINUE_SEARCH;
        Say("debug: %s", reinterpret_cast<const char*>(record.ExceptionInformation[1]));
        return EXCEPTION_CONTINUE_EXECUTION;
    });
}

static BOOL CALLBACK DismissOwnBox(HWND window, LPARAM dismissed) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    char title[MAX_PATH] = "";
    char text[MAX_PATH] = "";
    constexpr int TextControl = 0xFFFF;
    if (process != GetCurrentProcessId() || IsWindowVisible(window) == FALSE ||
        GetDlgItemTextA(window, TextControl, text, sizeof text) == 0) {
        return TRUE;
    }
    GetWindowTextA(window, title, sizeof title);
    Say("%s: %s", title, text);
    PostMessageA(window, WM_COMMAND, IDOK, 0);
    *reinterpret_cast<bool*>(dismissed) = true;
    return FALSE;
}

void WatchMessageBoxes() {
    // It must be ready first: while a module is being loaded, no other thread can start, nor load
    // the display's driver.
    static std::atomic<bool> running = false;
    std::thread([] {
        for (bool dismissed = false; !dismissed; Sleep(10)) {
            EnumWindows(DismissOwnBox, reinterpret_cast<LPARAM>(&dismissed));
            running = true;
        }
    }).detach();
    while (!running) Sleep(1);
}

void SetConsole(bool wanted) {
    HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    FreeConsole();
    if (wanted) AllocConsole();
    SetStdHandle(STD_OUTPUT_HANDLE, output);
}

void WriteOutput(const char* bytes, std::size_t size) {
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), bytes, static_cast<DWORD>(size), &written, nullptr);
}

void KillThisProcess() {
    TerminateProcess(GetCurrentProcess(), 9);
    std::abort();
}

namespace {

// The loader finds a stand-in heap in the current folder, when the test has put one there.
constexpr const char* HeapLibrary = "borlndmm";

/// All zero when the process has no stand-in. Leaves the library's load count as it was.
THeapCounts& Counts() {
    static THeapCounts none{};
    if (GetModuleHandleA(HeapLibrary) == nullptr) return none;
    const TModule heap(HeapLibrary);
    heap.Unload();
    return *heap.Find<THeapCounts*()>("Counts")();
}

bool Owns(const void* address) {
    PROCESS_HEAP_ENTRY block{};
    while (HeapWalk(Counts().heap, &block) != FALSE) {
        const auto into = static_cast<const char*>(address) - static_cast<char*>(block.lpData);
        if (into >= 0 && into < block.cbData) return true;
    }
    return false;
}

/// Makes the host's own texts come from the stand-in.
void BindHost() {
    static const TModule heap(HeapLibrary);
    System::TMemoryManager manager{};
    manager.GetMem = [](std::size_t size) {
        return heap.Find<void*(int)>("@Borlndmm@SysGetMem$qqri")(static_cast<int>(size));
    };
    manager.FreeMem = heap.Find<void(void*)>("@Borlndmm@SysFreeMem$qqrpv");
    System::SetMemoryManager(manager);
}

/// Texts cross in both directions, and the last outlives the module.
void Heap(const char* path, const char* host) {
    if (std::string(host) == "bound") BindHost();
    const TModule module(path);
    Quillo* const log = module.GetLog();
    const long ownAllocations = Counts().allocations;
    log->SetConsoleLevels({});
    log->Start("kept by the logger ", "app");
    log->Error("with a stack");
    {
        const AnsiString time = log->GetLastErrorTime();
        module.Log_Free();
        Say("references %ld, releases %ld", Counts().references, Counts().releases);
        module.Unload();
        Say("%s, releases %ld", module.IsLoaded() ? "loaded" : "unloaded", Counts().releases);
        Say("%s heap, text of %d", ownAllocations != 0 ? "shared" : "own", int(time.Length()));
    }
    Say("blocks left %ld", Counts().allocations - Counts().frees);

    int loads = 0;
    for (; GetModuleHandleA(HeapLibrary) != nullptr; ++loads)
        FreeLibrary(GetModuleHandleA(HeapLibrary));
    Say("loads %d", loads);
}

void Allocators(const char* path, const char*) {
    const TModule probe(path);
    const THeapCounts before = Counts();
    const char* const result = probe.Find<const char*()>("UseEveryAllocator")();
    const THeapCounts after = Counts();
    const int state = probe.Find<int()>("HeapState")();
    Say("state %d, %s", state, result);
    Say("allocations %ld, zeroed %ld, resizes %ld, frees %ld",
        after.allocations - before.allocations, after.zeroedAllocations,
        after.resizes - before.resizes, after.frees - before.frees);
    if (state != 2) return;
    // Cut to 32 bits, the first would be negative and the second a harmless 16.
    for (const std::size_t size : {0x8000'0000ULL, 0x1'0000'0010ULL}) {
        Say("%s", probe.Find<const char*(std::size_t)>("AskForTooMuch")(size));
    }
}

/// On a thread that has never raised an exception, and so has nothing set aside for one.
void HeapRunsOut(const char* path, const char*) {
    const TModule module(path);
    Quillo* const log = module.GetLog();
    log->SetConsoleLevels({});
    log->Start("", "app");
    log->Info("before");
    Counts().failAfter = 0;
    if (auto* const exhaust = module.Find<void()>("ExhaustRuntimeHeap")) {
        exhaust();
    } else {
        try {
            log->MarkErrorTime();
        } catch (const Exception& full) {
            // A std::exception_ptr would release it with the host's free.
            Say(Owns(&full) ? "exception on the shared heap" : "exception elsewhere");
        }
    }
    std::thread([log] { log->Info("raw %d", 1); }).join();
    module.Log_Free();
}

/// The system ends the threads, one of them in the middle of a call stack; then a plug-in logs.
void ErrorAtExit(const char* path, const char* plugIn) {
    Quillo* const log = TModule(path).GetLog();
    log->SetConsoleLevels({});
    TModule(plugIn).Find<void(Quillo*)>("FailAtExit")(log);
    auto* const symbolOptions = TModule("dbghelp").Find<DWORD()>("SymGetOptions");
    const DWORD ownOptions = symbolOptions();
    for (int i = 0; i < 3; ++i) {
        std::thread([log] {
            for (;;) log->Error("busy");
        }).detach();
    }
    while (symbolOptions() == ownOptions) Sleep(0);  // Until one of them holds the symbols' lock.
    std::exit(7);
}

void Fatal(const char* path, const char* probe) {
    WatchMessageBoxes();
    std::atexit([] { Say("exit routines ran"); });
    const TModule module(path);
    // Another library of that name than the one the module bound to, if it bound to any.
    if (std::string(probe) == "CheckAgain") SetDllDirectoryA(QUILLO_HEAPS "/complete");
    module.Find<void()>(probe)();
}

}  // namespace

TScenarios SystemScenarios() {
    return {{"heap", Heap},
            {"allocators", Allocators},
            {"heap-runs-out", HeapRunsOut},
            {"error-at-exit", ErrorAtExit},
            {"fatal", Fatal}};
}
