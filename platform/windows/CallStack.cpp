#include "platform/CallStack.h"

#include <windows.h>

#include <cxxabi.h>
#include <dbghelp.h>

#include "platform/windows/Libraries.h"

extern "C" BOOLEAN NTAPI RtlDllShutdownInProgress();  // In ntdll, but in none of the headers.

namespace {

// dbghelp is not thread-safe.
SRWLOCK g_SymbolsLock = SRWLOCK_INIT;
// A handle of our own to this process: dbghelp keeps its symbols by handle, and the host may be
// using the usual one. Guarded by g_SymbolsLock.
HANDLE g_hSymbols = nullptr;

/// Holds the lock, with our options in force: they are shared with the host.
class TSymbolsScope {
public:
    TSymbolsScope() {
        AcquireSRWLockExclusive(&g_SymbolsLock);
        m_nHostOptions = SymGetOptions();
        // Exact, or a module without a PDB file would have every frame named after an export.
        SymSetOptions(SYMOPT_LOAD_LINES | SYMOPT_UNDNAME | SYMOPT_FAIL_CRITICAL_ERRORS |
                      SYMOPT_NO_PROMPTS | SYMOPT_EXACT_SYMBOLS);
    }
    TSymbolsScope(const TSymbolsScope&) = delete;
    TSymbolsScope& operator=(const TSymbolsScope&) = delete;
    ~TSymbolsScope() {
        SymSetOptions(m_nHostOptions);
        ReleaseSRWLockExclusive(&g_SymbolsLock);
    }

private:
    DWORD m_nHostOptions;
};

bool OpenSymbols() {
    if (g_hSymbols != nullptr) return true;
    HANDLE self = GetCurrentProcess();
    HANDLE own = nullptr;
    if (DuplicateHandle(self, self, self, &own, 0, FALSE, DUPLICATE_SAME_ACCESS) == FALSE) {
        return false;
    }
    if (SymInitialize(own, nullptr, FALSE) == FALSE) {
        CloseHandle(own);
        return false;
    }
    g_hSymbols = own;
    return true;
}

/// A frame with its address, module and offset.
TStackFrame Locate(std::uintptr_t address) {
    TStackFrame frame;
    HMODULE module = nullptr;
    if (GetModuleHandleExA(
            GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
            reinterpret_cast<const char*>(address), &module) != FALSE) {
        frame.module = Platform::ModulePath(module);
    }
    frame.address = address;
    frame.offset = address - reinterpret_cast<std::uintptr_t>(module);
    return frame;
}

/// Reads the symbols of the frame's module, in place of those of a module that lay there before.
void LoadSymbols(const TStackFrame& frame) {
    const DWORD64 base = frame.address - frame.offset;
    IMAGEHLP_MODULE64 known{};
    known.SizeOfStruct = sizeof known;
    if (SymGetModuleInfo64(g_hSymbols, frame.address, &known) != FALSE) {
        if (known.BaseOfImage == base && lstrcmpiA(known.ImageName, frame.module.c_str()) == 0) {
            return;
        }
        SymUnloadModule64(g_hSymbols, known.BaseOfImage);
    }
    SymLoadModuleEx(g_hSymbols, nullptr, frame.module.c_str(), nullptr, base, 0, nullptr, 0);
}

void Name(TStackFrame& frame) {
    struct {
        SYMBOL_INFO info;
        char restOfName[MAX_SYM_NAME];
    } symbol{};
    symbol.info.SizeOfStruct = sizeof symbol.info;
    symbol.info.MaxNameLen = MAX_SYM_NAME;
    DWORD64 intoFunction = 0;
    if (SymFromAddr(g_hSymbols, frame.address, &intoFunction, &symbol.info) != FALSE) {
        frame.function = Platform::Demangle(symbol.info.Name);
    }

    IMAGEHLP_LINE64 place{};
    place.SizeOfStruct = sizeof place;
    DWORD intoLine = 0;
    if (SymGetLineFromAddr64(g_hSymbols, frame.address, &intoLine, &place) != FALSE) {
        frame.file = place.FileName;
        frame.line = static_cast<int>(place.LineNumber);
    }
}

}  // namespace

char* Platform::DemangleLongName(const char* symbol) {
    constexpr ULONG_PTR RoomNeeded = 512 << 10;  // Half of an ordinary thread's stack.
    ULONG_PTR low = 0;
    ULONG_PTR high = 0;
    GetCurrentThreadStackLimits(&low, &high);  // The fibre's, on one of the system's fibres.
    const auto here = reinterpret_cast<ULONG_PTR>(&low);
    if (here < low + RoomNeeded || here > high) return nullptr;
    return abi::__cxa_demangle(symbol, nullptr, nullptr, nullptr);
}

[[gnu::noinline]] std::unique_ptr<TEurekaStackList> GetCallStackByLevels(int firstLevel,
                                                                         int maxLevels) {
    std::vector<void*> returns(maxLevels);
    returns.resize(RtlCaptureStackBackTrace(firstLevel + 1, maxLevels, returns.data(), nullptr));

    // Before our lock is taken, because these calls may wait for the loader's.
    auto stack = std::make_unique<TEurekaStackList>();
    for (void* const next : returns) {
        if (next == nullptr) break;  // The thread's start; Wine walks on past it.
        // A return address may belong to the next line already; the call lies just before it.
        stack->push_back(Locate(reinterpret_cast<std::uintptr_t>(next) - 1));
    }

    // At the process's exit the system has ended the other threads, perhaps with our lock held.
    if (RtlDllShutdownInProgress() != FALSE) return stack;
    const TSymbolsScope scope;
    if (!OpenSymbols()) return stack;
    for (TStackFrame& frame : *stack) {
        if (frame.module.IsEmpty()) continue;
        LoadSymbols(frame);
        Name(frame);
    }
    return stack;
}

void ReleaseCallStackSymbols() {
    const TSymbolsScope scope;
    if (g_hSymbols == nullptr) return;
    SymCleanup(g_hSymbols);
    CloseHandle(g_hSymbols);
    g_hSymbols = nullptr;
}
