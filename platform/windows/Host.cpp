#include "platform/Host.h"

#include <windows.h>

#include <cstdio>

#include "platform/windows/Libraries.h"

namespace Platform {

AnsiString ExecutablePath() { return ModulePath(nullptr); }

void WriteDebugChannel(const char* text) { OutputDebugStringA(text); }

bool HasConsoleWindow() { return GetConsoleWindow() != nullptr; }

void WriteStandardOutput(const char* text) {
    std::fflush(stdout);  // What the host wrote earlier comes first.
    // Past the C runtime, whose text mode would turn CR LF into CR CR LF.
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text, static_cast<DWORD>(std::strlen(text)),
              &written, nullptr);
}

void ShowErrorBox(const char* title, const char* text) {
    MessageBoxA(nullptr, text, title, MB_OK | MB_ICONERROR | MB_TOPMOST);
}

}  // namespace Platform
