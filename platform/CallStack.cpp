#include "platform/CallStack.h"

#include <cxxabi.h>

#include <cinttypes>
#include <cstdio>

#include "platform/Files.h"

// #1 0x000055d0c0de1234 host+0x1234 Shop::Ship(int) at /src/Shop.cpp:42
void CallStackToStrings(const TEurekaStackList* stack, TStringList& lines) {
    if (stack == nullptr) return;
    int row = 0;
    for (const TStackFrame& frame : *stack) {
        char address[40];
        char offset[24];
        char line[16] = "";
        std::snprintf(address, sizeof address, "#%d 0x%016" PRIxPTR " ", row++, frame.address);
        std::snprintf(offset, sizeof offset, "+0x%" PRIxPTR, frame.offset);
        if (!frame.file.IsEmpty()) std::snprintf(line, sizeof line, ":%d", frame.line);
        const std::string_view module = Platform::ExtractFileName(View(frame.module));
        lines.Add(View(Join({address, module.empty() ? "?" : module, offset,
                             frame.function.IsEmpty() ? "" : " ", View(frame.function),
                             frame.file.IsEmpty() ? "" : " at ", View(frame.file), line})));
    }
}

AnsiString Platform::Demangle(const char* symbol) {
    // Without this test, a C function named "f" would be read as the type "float".
    if (symbol == nullptr || !std::string_view(symbol).starts_with("_Z")) return symbol;
    // The demangler takes up to 350 bytes of stack for each character, and a host may have 32 KB.
    constexpr std::size_t LongestShortName = 40;
    const std::unique_ptr<char, void (*)(void*)> readable(
        std::strlen(symbol) > LongestShortName
            ? DemangleLongName(symbol)
            : abi::__cxa_demangle(symbol, nullptr, nullptr, nullptr),
        std::free);
    return readable != nullptr ? readable.get() : symbol;
}
