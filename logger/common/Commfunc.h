#pragma once

#include <cerrno>

#include "platform/Text.h"

/// Leaves errno as it found it. Each step of an operation that takes a format holds one, so that
/// "%m" and the host both see the host's own, and a call that only meets its gate pays nothing.
class TErrnoScope {
public:
    ~TErrnoScope() { errno = m_nBefore; }

private:
    const int m_nBefore = errno;
};

/// printf into a new text of any length; a null format gives the empty text.
/// Raises Exception when the C library rejects the format.
[[gnu::format(printf, 1, 2)]] AnsiString FormatText(const char* format, ...);

/// Full path of the host's executable, not of this library.
AnsiString GetHostModulePath();

/// Sends the text unchanged to the debug channel.
void OutputDebugText(const AnsiString& text);

/// printf to the debug channel or to standard output. They report a lack of memory, among other
/// things, so they never raise: a long text for which there is no room goes out cut short.
[[gnu::format(printf, 1, 2)]] void OutputDebugFormat(const char* format, ...);
[[gnu::format(printf, 1, 2)]] void OutputConsoleFormat(const char* format, ...);
