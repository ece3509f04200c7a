#pragma once

// A std::wstring holds UTF-16 code units, one per element, whatever the width of wchar_t;
// std::basic_string<short> holds the same units as 16-bit elements. Conversions are strict:
// malformed input throws utf8-cpp's exception (derived from std::exception) and returns nothing.
// Implemented in TextConversions.cpp.

#include <string>

#include "Core/Interfaces/Export.h"

namespace Zelvan {
namespace Core {

/// The UTF-8 form of all of the UTF-16 `text`.
ZELVAN_API std::string Utf8FromWstring(const std::wstring& text);
/// The UTF-8 form of the UTF-16 range [begin, end).
ZELVAN_API std::string Utf8FromWstring(const wchar_t* begin, const wchar_t* end);
/// The UTF-16 form of all of the UTF-8 `text`.
ZELVAN_API std::wstring WstringFromUtf8(const std::string& text);
/// The UTF-16 form of the UTF-8 range [begin, end).
ZELVAN_API std::wstring WstringFromUtf8(const char* begin, const char* end);
/// The UTF-16 form of all of the UTF-8 `text`, as 16-bit elements.
ZELVAN_API std::basic_string<short> Utf16FromUtf8(const std::string& text);
/// The UTF-8 form of all of the UTF-16 `text`.
ZELVAN_API std::string Utf8FromUtf16(const std::basic_string<short>& text);
/// The text of a new random (version 4) UUID: 36 lower-case characters in groups 8-4-4-4-12.
ZELVAN_API std::string GenerateStringUuid();

}  // namespace Core
}  // namespace Zelvan
