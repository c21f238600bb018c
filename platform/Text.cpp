#include "platform/Text.h"

#include <cstdio>

std::size_t TotalLength(TPieces pieces) {
    std::size_t length = 0;
    for (const std::string_view piece : pieces) length += piece.size();
    return length;
}

void CopyPieces(TPieces pieces, char* out) {
    for (const std::string_view piece : pieces) out += piece.copy(out, piece.size());
}

AnsiString Join(TPieces pieces) {
    return AnsiString::Build(TotalLength(pieces), [pieces](char* out) { CopyPieces(pieces, out); });
}

AnsiString FormatArguments(const char* format, std::va_list arguments) {
    if (format == nullptr) return {};

    // Most texts fit here, and then the pass that measures is the only one.
    char buffer[512];
    std::va_list firstPass;
    va_copy(firstPass, arguments);
    const int result = std::vsnprintf(buffer, sizeof buffer, format, firstPass);
    va_end(firstPass);
    if (result < 0) throw Exception("The C library rejected the format");

    const auto length = static_cast<std::size_t>(result);
    if (length < sizeof buffer) return {buffer, length};
    return AnsiString::Build(length, [&](char* out) {
        // The same format can still fail here: the C library allocates for wide fields.
        if (std::vsnprintf(out, length + 1, format, arguments) < 0) throw System::EOutOfMemory();
    });
}
