// The runtime's allocator. The DLL is linked so that malloc, calloc, realloc and free, and with
// them new and delete, pass every request through the hooks below.
//
// All of this is set once, under the loader's lock, before any other code of the module runs.
#pragma once

#include <cstddef>

#include "Quillo/System.h"

namespace Platform {

inline constexpr const char* SharedHeapLibrary = "borlndmm";

struct THeapHooks {
    void (*free)(void* block);
    void* (*allocate)(std::size_t size);
    void* (*resize)(void* block, std::size_t size);
    void (*release)();  ///< May be null.
};

enum EHeapState {
    hsNotBound = 0,
    hsShared = 2,
    hsIncompleteLibrary = 3,
    hsNoLibrary = 4,
};

/// Chooses the heap at the module's first request; 0 when there is no shared library. The module
/// defines it.
extern int (*const HeapRedirector)();

EHeapState HeapState();
/// The first-allocation mark: set once the redirector has returned.
bool HasAllocated();

/// Looks up the shared library's six allocation entries. An entry that is missing is null, or one
/// of ours where we can stand in for it.
System::TMemoryManager FindSharedMemoryManager();

/// To the entries that FindSharedMemoryManager found.
THeapHooks ForwardingHooks(void (*heapRelease)());
/// To whichever memory manager serves the texts at the moment of each request.
THeapHooks FallbackHooks();
void InstallHeapHooks(const THeapHooks& hooks, EHeapState state);

/// Makes the first request, if the start-up code has made none yet.
void BindHeap();
/// For the end of the process. The system has killed the other threads by then, perhaps inside
/// the shared heap and with its lock held, so a free could wait for ever.
void StopFreeing();
/// Calls the release hook.
void ReleaseHeap();

/// Shows the text in a message box, then ends the process at once with exit code 1.
[[noreturn]] void EndProcessWithText(const char* text);

}  // namespace Platform
