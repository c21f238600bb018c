// The calling thread's call stack, as text. Any number of threads may ask at once.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Text.h"

struct TStackFrame {
    std::uintptr_t address = 0;
    AnsiString module;
    std::uintptr_t offset = 0;  ///< Of the address within the module.
    // Empty or 0 where the debug information does not have them:
    AnsiString function;
    AnsiString file;
    int line = 0;
};

/// Innermost frame first.
using TEurekaStackList = std::vector<TStackFrame>;

/// Level 0 is the function that calls this one.
std::unique_ptr<TEurekaStackList> GetCallStackByLevels(int firstLevel, int maxLevels);

/// Adds a row for each frame; nothing for an absent list.
void CallStackToStrings(const TEurekaStackList* stack, TStringList& lines);

/// Gives back the debug information read so far. The next call stack reads it again.
void ReleaseCallStackSymbols();

namespace Platform {

/// The readable form of a C++ symbol; any other name as it stands.
AnsiString Demangle(const char* symbol);

/// For Demangle, under the symbols' lock: __cxa_demangle with a large stack; null if there is none.
char* DemangleLongName(const char* symbol);

}  // namespace Platform
