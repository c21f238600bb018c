#include "platform/CallStack.h"

#include <backtrace.h>
#include <cxxabi.h>
#include <link.h>
#include <sys/mman.h>
#include <ucontext.h>
#include <unwind.h>

#include <cerrno>
#include <mutex>

#include "platform/Host.h"
#include "platform/posix/Shields.h"

namespace {

struct TMapping {
    void* address;
    std::size_t size;
    TMapping* next;
};

// No destructors here: threads of the host may still be logging while the process exits.
std::mutex g_SymbolsLock;
backtrace_state* g_pSymbols = nullptr;  // guarded by g_SymbolsLock, like the next three
unsigned long long g_nSymbolsGeneration = 0;
bool g_bSymbolsIncomplete = false;
TMapping* g_pMappings = nullptr;  // all the memory that g_pSymbols holds

void DropSymbols() {
    g_pSymbols = nullptr;
    g_bSymbolsIncomplete = false;
    while (g_pMappings != nullptr) {
        const std::unique_ptr<TMapping> mapping(g_pMappings);
        g_pMappings = mapping->next;
        munmap(mapping->address, mapping->size);
    }
}

/// Changes whenever a module is loaded or unloaded.
unsigned long long ModuleGeneration() {
    unsigned long long generation = 0;
    dl_iterate_phdr(
        [](dl_phdr_info* module, std::size_t, void* result) {
            *static_cast<unsigned long long*>(result) = module->dlpi_adds + module->dlpi_subs;
            return 1;
        },
        &generation);
    return generation;
}

/// libbacktrace never tries a file again, so after a passing shortage we start afresh.
void NoteError(void* /*data*/, const char* /*message*/, int error) {
    if (error == ENOMEM || error == EMFILE || error == ENFILE) g_bSymbolsIncomplete = true;
}

/// libbacktrace knows only the modules that were there when it first looked.
backtrace_state* CurrentSymbols() {
    const unsigned long long generation = ModuleGeneration();
    if (g_pSymbols == nullptr || g_bSymbolsIncomplete || generation != g_nSymbolsGeneration) {
        DropSymbols();
        g_pSymbols = backtrace_create_state(nullptr, /*threaded=*/0, NoteError, nullptr);
        g_nSymbolsGeneration = generation;
    }
    return g_pSymbols;
}

/// A frame with its address, module and offset. dladdr would do, but it scans every symbol of the
/// module, and waits for a thread that is running a module's constructors.
TStackFrame Locate(std::uintptr_t address, const AnsiString& executable) {
    struct TSearch {
        std::uintptr_t address;
        std::uintptr_t base = 0;
        const char* name = nullptr;
    } search{address};
    dl_iterate_phdr(
        [](dl_phdr_info* module, std::size_t, void* data) {
            auto& search = *static_cast<TSearch*>(data);
            const std::uintptr_t offset = search.address - module->dlpi_addr;
            for (const auto& segment : std::span(module->dlpi_phdr, module->dlpi_phnum)) {
                if (segment.p_type != PT_LOAD || offset - segment.p_vaddr >= segment.p_memsz) {
                    continue;
                }
                search.base = module->dlpi_addr;
                search.name = module->dlpi_name;
                return 1;
            }
            return 0;
        },
        &search);

    TStackFrame frame;
    frame.address = address;
    frame.module = search.name != nullptr && *search.name == '\0' ? executable : search.name;
    frame.offset = address - search.base;
    return frame;
}

/// Adds the frame, and before it one more for each function that is inlined at its address.
void AddNamedFrames(backtrace_state* symbols, const TStackFrame& frame, TEurekaStackList& stack) {
    struct TPlace {
        const char* function;
        const char* file;
        int line;
    };
    // Plain data, so that no exception has to pass through libbacktrace. Innermost first.
    struct TPlaces {
        TPlace at[32];
        std::size_t count;
    } places{};

    if (symbols != nullptr) {
        const auto addPlace = [](void* data, std::uintptr_t, const char* file, int line,
                                 const char* function) {
            auto& places = *static_cast<TPlaces*>(data);
            if (places.count < std::size(places.at)) ++places.count;
            places.at[places.count - 1] = {function, file, line};
            return 0;
        };
        backtrace_pcinfo(symbols, frame.address, addPlace, NoteError, &places);
    }
    if (places.count == 0) places.count = 1;

    // The symbol table has the names that the debug information lacks or gives without their scope.
    const char*& outermost = places.at[places.count - 1].function;
    if (symbols != nullptr && (outermost == nullptr || std::strncmp(outermost, "_Z", 2) != 0)) {
        const auto setName = [](void* data, std::uintptr_t, const char* name, std::uintptr_t,
                                std::uintptr_t) {
            if (name != nullptr) *static_cast<const char**>(data) = name;
        };
        backtrace_syminfo(symbols, frame.address, setName, NoteError, &outermost);
    }

    for (const TPlace& place : std::span(places.at, places.count)) {
        stack.push_back({frame.address, frame.module, frame.offset,
                         Platform::Demangle(place.function), place.file, place.line});
    }
}

}  // namespace

// libbacktrace has no call that frees what it has read, which can be tens of megabytes. The build
// therefore sends its mmap and munmap here (see cmake/Libbacktrace.cmake), under g_SymbolsLock.
extern "C" void* QuilloMapSymbols(void* hint, std::size_t size, int protection, int flags, int file,
                                  off_t offset) {
    std::unique_ptr<TMapping> mapping(new (std::nothrow) TMapping{nullptr, size, g_pMappings});
    if (mapping == nullptr) return MAP_FAILED;
    mapping->address = mmap(hint, size, protection, flags, file, offset);
    if (mapping->address == MAP_FAILED) return MAP_FAILED;
    g_pMappings = mapping.release();
    return g_pMappings->address;
}

/// Frees the pages but keeps the addresses, so that DropSymbols never unmaps what is not ours.
extern "C" int QuilloUnmapSymbols(void* address, std::size_t size) {
    return madvise(address, size, MADV_DONTNEED);
}

// On a stack of our own, as nothing tells how much room a fibre has left.
char* Platform::DemangleLongName(const char* symbol) {
    static char stack[2 << 20];  // Only the pages that get used take memory.
    static ucontext_t caller, demangler;
    static const char* pending;
    static char* readable;
    const auto run = [] {
        readable = abi::__cxa_demangle(pending, nullptr, nullptr, nullptr);
        pending = nullptr;
    };
    pending = symbol;
    getcontext(&demangler);
    demangler.uc_stack.ss_sp = stack;
    demangler.uc_stack.ss_size = sizeof stack;
    demangler.uc_link = &caller;
    sigfillset(&demangler.uc_sigmask);  // The host's handlers expect the host's stack.
    makecontext(&demangler, run, 0);
    getcontext(&caller);  // Not swapcontext, at which a host's AddressSanitizer prints a warning.
    if (pending != nullptr) setcontext(&demangler);
    return readable;
}

[[gnu::noinline]] std::unique_ptr<TEurekaStackList> GetCallStackByLevels(int firstLevel,
                                                                         int maxLevels) {
    const auto limit = static_cast<std::size_t>(maxLevels);
    struct TWalk {
        int skip;
        std::vector<std::uintptr_t> addresses;
    } walk{firstLevel + 1, {}};
    walk.addresses.reserve(limit);
    _Unwind_Backtrace(
        [](_Unwind_Context* context, void* data) {
            auto& walk = *static_cast<TWalk*>(data);
            int interrupted = 0;
            const std::uintptr_t next = _Unwind_GetIPInfo(context, &interrupted);
            if (next == 0 || walk.addresses.size() == walk.addresses.capacity()) {
                return _URC_END_OF_STACK;
            }
            // A return address may belong to the next line already; the call lies just before it.
            if (walk.skip-- <= 0) walk.addresses.push_back(interrupted != 0 ? next : next - 1);
            return _URC_NO_REASON;
        },
        &walk);

    auto stack = std::make_unique<TEurekaStackList>();
    const AnsiString executable = Platform::ExecutablePath();
    const Platform::TCancelShield shield;
    const std::lock_guard lock(g_SymbolsLock);
    backtrace_state* const symbols = CurrentSymbols();
    for (const std::uintptr_t address : walk.addresses) {
        AddNamedFrames(symbols, Locate(address, executable), *stack);
    }
    if (stack->size() > limit) stack->resize(limit);
    return stack;
}

void ReleaseCallStackSymbols() {
    const std::lock_guard lock(g_SymbolsLock);
    DropSymbols();
}
