// From the loader to DllEntryPoint:
//
//     ModuleStartup -> the C runtime's start-up code, with the static objects -> DllMain
#include <windows.h>

#include <cstdlib>

#include "ShareDefine/HeapRedirector.h"
#include "module/EntryPoint.h"
#include "platform/windows/Heap.h"

extern "C" BOOL WINAPI DllMainCRTStartup(HANDLE instance, DWORD reason, void* reserved);

namespace __gnu_cxx {  // NOLINT(bugprone-reserved-identifier)
/// Frees the C++ runtime's reserve for exceptions, which it otherwise leaves behind at an unload.
void __freeres() noexcept;  // NOLINT(bugprone-reserved-identifier)
}  // namespace __gnu_cxx

int (*const Platform::HeapRedirector)() = InitHeapRedirector;

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, void* reserved) {
    return DllEntryPoint(instance, reason, reserved);
}

/// The address that the loader calls. The heap is bound before all of the C runtime's start-up
/// and released after all of its clean-up, because both allocate and free.
extern "C" BOOL WINAPI ModuleStartup(HINSTANCE instance, DWORD reason, void* reserved) {
    const bool processEnds = reason == DLL_PROCESS_DETACH && reserved != nullptr;
    if (reason == DLL_PROCESS_ATTACH) Platform::BindHeap();
    if (processEnds) Platform::StopFreeing();

    const BOOL result = DllMainCRTStartup(instance, reason, reserved);

    if (reason == DLL_PROCESS_DETACH) {
        if (!processEnds) __gnu_cxx::__freeres();  // Its free goes past StopFreeing.
        Platform::ReleaseHeap();
    }
    return result;
}
