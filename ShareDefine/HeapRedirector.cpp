#include "ShareDefine/HeapRedirector.h"

#include "platform/windows/Heap.h"
#include "platform/windows/Libraries.h"

using namespace Platform;

namespace {

/// Never released: texts from its heap may outlive this module.
HMODULE s_hHeapLibrary = nullptr;

}  // namespace

void CheckHeapModule() {
    if (LoadLibraryA(SharedHeapLibrary) != s_hHeapLibrary) {
        EndProcessWithText(__FILE__ ": LoadLibrary != mmdll borlndmm failed");
    }
}

int InitHeapRedirector() {
    s_hHeapLibrary = GetModuleHandleA(SharedHeapLibrary);
    if (s_hHeapLibrary == nullptr) s_hHeapLibrary = LoadLibraryA(SharedHeapLibrary);
    if (s_hHeapLibrary == nullptr) return 0;
    CheckHeapModule();

    const System::TMemoryManager shared = FindSharedMemoryManager();
    void (*heapAddRef)() = nullptr;
    void (*heapRelease)() = nullptr;
    if (!FindEntry(s_hHeapLibrary, "@Borlndmm@HeapAddRef$qqrv", heapAddRef) ||
        !FindEntry(s_hHeapLibrary, "@Borlndmm@HeapRelease$qqrv", heapRelease)) {
        InstallHeapHooks(FallbackHooks(), hsIncompleteLibrary);
        return 1;
    }
    if (shared.GetMem == nullptr || shared.FreeMem == nullptr || shared.ReallocMem == nullptr) {
        EndProcessWithText(__FILE__ ": GetMem or FreeMem or ReallocMem from borlndmm failed");
    }
    if (HasAllocated() || HeapState() != hsNotBound) {
        EndProcessWithText(__FILE__
                           ": FATAL!!! memory has been allocated prior to heap redirector hook!");
    }

    InstallHeapHooks(ForwardingHooks(heapRelease), hsShared);
    System::SetMemoryManager(shared);
    heapAddRef();
    return 1;
}
