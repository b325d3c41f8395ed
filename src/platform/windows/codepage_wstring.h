// The W functions' strings (16-bit wchar_t on Windows) to and from the program's texts in code
// page 936, through the shared UTF-16 conversions of platform/codepage.h.
#pragma once

#include <string>
#include <string_view>

#include "platform/codepage.h"

namespace quorvel::platform::windows {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "the W functions take UTF-16 units");

// The code page 936 `bytes` as a W function's string; as CodePageToUtf16.
inline std::wstring TextToWstring(std::string_view bytes) {
  const std::u16string units = CodePageToUtf16(bytes);
  return std::wstring(units.begin(), units.end());
}

// A W function's string in code page 936; as Utf16ToCodePage.
inline Text WstringToText(std::wstring_view wide) {
  return Utf16ToCodePage(std::u16string(wide.begin(), wide.end()));
}

}  // namespace quorvel::platform::windows
