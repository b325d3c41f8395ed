// The W functions' strings (16-bit wchar_t on Windows) to and from the program's texts, through
// the shared UTF-16 conversions.
#pragma once

#include <string>
#include <string_view>

#include "platform/wide_text.h"

namespace quorvel::platform::windows {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "the W functions take UTF-16 units");

inline std::wstring WideFrom936(std::string_view bytes) {
  const std::u16string units = WideFromText(bytes);
  return std::wstring(units.begin(), units.end());
}

inline Text TextFromWide(std::wstring_view wide) {
  return platform::TextFromWide(std::u16string(wide.begin(), wide.end()));
}

}  // namespace quorvel::platform::windows
