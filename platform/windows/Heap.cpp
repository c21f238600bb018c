/*
 * Routes the module's C allocation calls through g_Hooks, a table of function pointers that can be
 * exchanged while the module runs. It starts with first-use routines, which have the real hooks
 * installed and then repeat the call through them. Those hooks lead either to the shared library's
 * heap, by way of g_Shared, or to the current System memory manager. FindSharedMemoryManager has
 * to fill g_Shared before the forwarding hooks are used.
 */
#include "platform/windows/Heap.h"

#include <windows.h>

#include <climits>

#include "platform/Files.h"
#include "platform/windows/Libraries.h"

namespace Platform {
namespace {

// The shared library takes sizes as int. A larger one is out of memory, and is not cut short.
struct {
    void* (*getMem)(int size);
    void (*freeMem)(void* block);
    void* (*reallocMem)(void* block, int size);
    void* (*allocMem)(int size);
} g_Shared;

void* SharedGetMem(std::size_t size) {
    return size <= INT_MAX ? g_Shared.getMem(static_cast<int>(size)) : nullptr;
}

void* SharedReallocMem(void* block, std::size_t size) {
    return size <= INT_MAX ? g_Shared.reallocMem(block, static_cast<int>(size)) : nullptr;
}

void* Zeroed(void* block, std::size_t size) {
    return block != nullptr ? std::memset(block, 0, size) : nullptr;
}

void* SharedAllocMem(std::size_t size) {
    // Without an entry for zeroed memory, a plain block is cleared here; Zeroed passes on the null
    // of a refused size.
    if (g_Shared.allocMem == nullptr) return Zeroed(SharedGetMem(size), size);
    return size <= INT_MAX ? g_Shared.allocMem(static_cast<int>(size)) : nullptr;
}

bool RefuseExpectedLeak(void* /*block*/) { return false; }

// Only the first three members are filled, because THooksOver uses no others.
System::TMemoryManager SharedManager() {
    return {SharedGetMem, g_Shared.freeMem, SharedReallocMem, nullptr, nullptr, nullptr};
}

/// Hooks over a memory manager, which give a null block and the size 0 their meaning in C.
template <System::TMemoryManager (*Manager)()>
struct THooksOver {
    static void Free(void* block) {
        if (block != nullptr) Manager().FreeMem(block);
    }

    // A size of 0 asks for one byte, so that malloc(0) still yields a block of its own.
    static void* Allocate(std::size_t size) { return Manager().GetMem(size != 0 ? size : 1); }

    static void* Resize(void* block, std::size_t size) {
        // As in C's realloc, a null block means a plain allocation, and the size 0 frees the block
        // and returns null.
        if (block == nullptr) return Allocate(size);
        if (size != 0) return Manager().ReallocMem(block, size);
        Free(block);
        return nullptr;
    }

    static THeapHooks With(void (*release)()) { return {Free, Allocate, Resize, release}; }
};

EHeapState g_nState = hsNotBound;
bool g_bAllocated = false;

const THeapHooks& FirstAllocation();

/// At load, the first-use routines.
constinit THeapHooks g_Hooks{
    [](void* block) { FirstAllocation().free(block); },
    [](std::size_t size) { return FirstAllocation().allocate(size); },
    [](void* block, std::size_t size) { return FirstAllocation().resize(block, size); },
    nullptr,
};

// Whatever HeapRedirector does, a nonzero result must mean that g_Hooks has been replaced by now.
// Otherwise the first-use routine would find itself in the table and call itself without end.
const THeapHooks& FirstAllocation() {
    if (HeapRedirector() == 0) InstallHeapHooks(FallbackHooks(), hsNoLibrary);
    g_bAllocated = true;
    return g_Hooks;
}

}  // namespace

EHeapState HeapState() { return g_nState; }

bool HasAllocated() { return g_bAllocated; }

System::TMemoryManager FindSharedMemoryManager() {
    HMODULE library = GetModuleHandleA(SharedHeapLibrary);
    System::TMemoryManager found{};
    if (FindEntry(library, "@Borlndmm@SysGetMem$qqri", g_Shared.getMem)) {
        // The wrapper, not the library's entry, since callers pass a size_t and the entry takes an
        // int.
        found.GetMem = SharedGetMem;
    }
    // The library's own routine, not one of ours: texts record it, and may outlive this module.
    if (FindEntry(library, "@Borlndmm@SysFreeMem$qqrpv", g_Shared.freeMem)) {
        found.FreeMem = g_Shared.freeMem;
    }
    if (FindEntry(library, "@Borlndmm@SysReallocMem$qqrpvi", g_Shared.reallocMem)) {
        found.ReallocMem = SharedReallocMem;
    }
    FindEntry(library, "@Borlndmm@SysAllocMem$qqri", g_Shared.allocMem);
    // Set whether or not the entry was found, as SharedAllocMem can make do with getMem.
    found.AllocMem = SharedAllocMem;
    if (!FindEntry(library, "@Borlndmm@SysRegisterExpectedMemoryLeak$qqrpi",
                   found.RegisterExpectedMemoryLeak)) {
        found.RegisterExpectedMemoryLeak = RefuseExpectedLeak;
    }
    if (!FindEntry(library, "@Borlndmm@SysUnregisterExpectedMemoryLeak$qqrpi",
                   found.UnregisterExpectedMemoryLeak)) {
        found.UnregisterExpectedMemoryLeak = RefuseExpectedLeak;
    }
    return found;
}

THeapHooks ForwardingHooks(void (*heapRelease)()) {
    return THooksOver<SharedManager>::With(heapRelease);
}

// The manager is asked for anew at each call, so a change of manager takes effect at once. There
// is nothing to release.
THeapHooks FallbackHooks() { return THooksOver<System::GetMemoryManager>::With(nullptr); }

void InstallHeapHooks(const THeapHooks& hooks, EHeapState state) {
    g_Hooks = hooks;
    g_nState = state;
}

// Freeing null does nothing to a heap, but as the first call it goes through FirstAllocation and
// so settles which hooks are used.
void BindHeap() { g_Hooks.free(nullptr); }

void StopFreeing() {
    // Only this entry changes: allocation goes on, and ReleaseHeap still finds its routine.
    // Installing hooks again would bring freeing back.
    g_Hooks.free = [](void* /*block*/) {};
}

void ReleaseHeap() {
    if (g_Hooks.release != nullptr) g_Hooks.release();
}

void EndProcessWithText(const char* text) {
    // On the stack: there may be no heap to ask.
    char path[32768] = "";
    GetModuleFileNameA(nullptr, path, sizeof path);
    // The title is the file name alone: for "C:\bin\host.exe" the folder part is 7 characters
    // long, and path + 7 is "host.exe".
    MessageBoxA(nullptr, text, path + ExtractFilePath(path).size(), MB_OK | MB_ICONERROR);
    // Unlike exit, this runs no destructors or exit handlers, which might ask for memory again.
    TerminateProcess(GetCurrentProcess(), 1);
    __builtin_unreachable();
}

// The linker's --wrap sends the C allocation functions here.
// NOLINTBEGIN(bugprone-reserved-identifier)
extern "C" void __wrap_free(void* block) { g_Hooks.free(block); }

extern "C" void* __wrap_malloc(std::size_t size) { return g_Hooks.allocate(size); }

extern "C" void* __wrap_realloc(void* block, std::size_t size) {
    return g_Hooks.resize(block, size);
}

extern "C" void* __wrap_calloc(std::size_t count, std::size_t each) {
    std::size_t size = 0;
    // A wrapped product would pass for a small request: 2^33 elements of 2^31 bytes come to 0 in
    // 64 bits, and the caller would get a single byte.
    if (__builtin_mul_overflow(count, each, &size)) return nullptr;
    return Zeroed(g_Hooks.allocate(size), size);
}
// NOLINTEND(bugprone-reserved-identifier)

}  // namespace Platform
