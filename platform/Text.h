// Putting texts together.
#pragma once

#include <cstdarg>
#include <initializer_list>
#include <span>
#include <string_view>

#include "Quillo/System.h"

using System::AnsiString;

/// Pieces that stand for one text, in their order.
using TPieces = std::span<const std::string_view>;

inline std::string_view View(const AnsiString& text) { return {text.c_str(), text.Length()}; }

std::size_t TotalLength(TPieces pieces);
void CopyPieces(TPieces pieces, char* out);
AnsiString Join(TPieces pieces);
inline AnsiString Join(std::initializer_list<std::string_view> pieces) {
    return Join(TPieces(pieces));
}

/// printf into a text of any length; a null format gives the empty text.
/// Raises Exception when the C library rejects the format.
AnsiString FormatArguments(const char* format, std::va_list arguments);

/// A list of lines, read back as one text.
class TStringList {
public:
    void Add(std::string_view line) { m_sText = Join({View(m_sText), line, "\r\n"}); }

    /// All lines, each followed by CR LF.
    const AnsiString& Text() const { return m_sText; }

private:
    AnsiString m_sText;
};
