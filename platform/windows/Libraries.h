// What the Windows files ask about loaded modules.
#pragma once

#include <windows.h>

#include "platform/Text.h"

namespace Platform {

/// Full path of a loaded module, or of the executable for null; empty when the system has none.
inline AnsiString ModulePath(HMODULE module) {
    for (DWORD capacity = MAX_PATH;; capacity *= 2) {
        DWORD length = 0;
        const AnsiString buffer = AnsiString::Build(
            capacity, [&](char* out) { length = GetModuleFileNameA(module, out, capacity); });
        if (length < capacity) return {buffer.c_str(), length};
    }
}

/// Looks up an export, as the type that `entry` has. False when the library lacks it.
template <class TFunction>
bool FindEntry(HMODULE library, const char* name, TFunction*& entry) {
    entry = reinterpret_cast<TFunction*>(reinterpret_cast<void*>(GetProcAddress(library, name)));
    return entry != nullptr;
}

}  // namespace Platform
