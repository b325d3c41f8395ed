// Texts crossing into Qt and back, through the shared UTF-16 conversions of platform/codepage.h:
// the window shows and gives back the same characters as the Windows build, and characters that
// code page 936 lacks become '?'.
#pragma once

#include <QString>
#include <string_view>

#include "platform/codepage.h"

namespace quorvel::platform::qt {

// The code page 936 `bytes` as a QString; as CodePageToUtf16.
inline QString TextToQString(std::string_view bytes) {
  const std::u16string units = CodePageToUtf16(bytes);
  return QString::fromUtf16(units.data(), static_cast<qsizetype>(units.size()));
}

// `text` in code page 936; as Utf16ToCodePage.
inline Text QStringToText(const QString& text) {
  return Utf16ToCodePage(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                             static_cast<std::size_t>(text.size())));
}

}  // namespace quorvel::platform::qt
