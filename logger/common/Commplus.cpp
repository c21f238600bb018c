#include "logger/common/Commplus.h"

#include <charconv>

#include "platform/DateTime.h"

AnsiString DateTimeText(System::TDateTime value) {
    char text[MaxDateTimeTextLength];
    return {text, static_cast<std::size_t>(WriteDateTimeText(value, text) - text)};
}

// By hand: this runs for every line, and printf would cost more than the message itself.
char* WriteDateTimeText(System::TDateTime value, char* out) {
    const Platform::TDateTimeParts parts = Platform::SplitDateTime(value);
    out = std::to_chars(out, out + MaxDateTimeTextLength, parts.year).ptr;
    const auto add = [&out](char separator, unsigned number) {
        *out++ = separator;
        *out++ = static_cast<char>('0' + number / 10);
        *out++ = static_cast<char>('0' + number % 10);
    };
    add('-', parts.month);
    add('-', parts.day);
    add('T', parts.hour);
    add(':', parts.minute);
    add(':', parts.second);
    return out;
}
