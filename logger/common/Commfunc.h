#pragma once

#include "platform/Text.h"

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
