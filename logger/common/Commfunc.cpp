#include "logger/common/Commfunc.h"

#include <cstdio>

#include "platform/Host.h"

namespace {

void Output(void (*write)(const char*), const char* format, std::va_list arguments) {
    std::va_list again;
    va_copy(again, arguments);
    try {
        write(FormatArguments(format, arguments).c_str());
    } catch (const Exception&) {
        char beginning[1024] = "";
        std::vsnprintf(beginning, sizeof beginning, format, again);
        write(beginning);
    }
    va_end(again);
}

}  // namespace

AnsiString FormatText(const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    AnsiString text = FormatArguments(format, arguments);
    va_end(arguments);
    return text;
}

AnsiString GetHostModulePath() { return Platform::ExecutablePath(); }

void OutputDebugText(const AnsiString& text) { Platform::WriteDebugChannel(text.c_str()); }

void OutputDebugFormat(const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    Output(Platform::WriteDebugChannel, format, arguments);
    va_end(arguments);
}

void OutputConsoleFormat(const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    Output(Platform::WriteStandardOutput, format, arguments);
    va_end(arguments);
}
