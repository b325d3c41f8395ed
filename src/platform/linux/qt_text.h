// Texts crossing into Qt and back, through the code-page service: the window shows and gives back
// the same characters as the Windows build, and characters that code page 936 lacks become '?'.
#pragma once

#include <QString>
#include <string_view>

#include "platform/wide_text.h"

namespace quorvel::platform::qt {

inline QString FromText(std::string_view bytes) {
  const std::u16string units = WideFromText(bytes);
  return QString::fromUtf16(units.data(), static_cast<qsizetype>(units.size()));
}

inline Text ToText(const QString& text) {
  return TextFromWide(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                          static_cast<std::size_t>(text.size())));
}

}  // namespace quorvel::platform::qt
