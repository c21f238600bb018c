// The process that we run in, and its ways of showing a text to a person.
#pragma once

#include "platform/Text.h"

namespace Platform {

/// Full path of the process's executable, of any length.
AnsiString ExecutablePath();

/// Sends the text as it stands to the debug channel: the debugger's output, or syslog.
void WriteDebugChannel(const char* text);

/// Whether the process has a console window, or a controlling terminal.
bool HasConsoleWindow();
/// Writes exactly these bytes to standard output, at once.
void WriteStandardOutput(const char* text);

/// A modal, top-most box with the error icon; where there is none, a line on standard error.
void ShowErrorBox(const char* title, const char* text);

}  // namespace Platform
