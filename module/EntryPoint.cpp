#include "module/EntryPoint.h"

#include <iterator>

#include "platform/Host.h"

int DllEntryPoint(void* /*instance*/, std::uint32_t reason, void* /*reserved*/) {
    // By ELoaderEvent.
    static constexpr const char* Texts[] = {
        "Quillo.dll DLL_PROCESS_DETACH",
        "Quillo.dll DLL_PROCESS_ATTACH",
        "Quillo.dll DLL_THREAD_ATTACH",
        "Quillo.dll DLL_THREAD_DETACH",
    };
    if (reason < std::size(Texts)) Platform::WriteDebugChannel(Texts[reason]);
    return 1;
}
