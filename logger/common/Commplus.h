#pragma once

#include "platform/Text.h"

/// "%d-%02d-%02dT%02d:%02d:%02d" of the value, as in 2024-05-07T13:05:09.
AnsiString DateTimeText(System::TDateTime value);

/// The same text straight into a buffer, without a closing zero. Returns its end.
char* WriteDateTimeText(System::TDateTime value, char* out);
inline constexpr std::size_t MaxDateTimeTextLength = sizeof "-32767-05-07T13:05:09";
