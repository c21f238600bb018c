/*
 * Lets the module hold a loader reference to itself, found through the address of its own code,
 * until ReleaseModule.
 */
#include "platform/Module.h"

#include <windows.h>

namespace Platform {

void* RetainModule() {
    HMODULE self = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                       reinterpret_cast<const char*>(&RetainModule), &self);
    return self;
}

void ReleaseModule(void* reference) { FreeLibrary(static_cast<HMODULE>(reference)); }

}  // namespace Platform
