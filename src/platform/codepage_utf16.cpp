// Whole texts to and from UTF-16 over the two conversion functions, measuring first and then
// converting into a buffer of the measured size. The same on both platforms.
#include <climits>
#include <string>

#include "platform/codepage.h"

namespace quorvel::platform {

std::u16string CodePageToUtf16(std::string_view text, unsigned codePage) {
  if (text.empty() || text.size() > INT_MAX) return {};
  const int length = static_cast<int>(text.size());
  const int size = MultiByteToWideChar(codePage, 0, text.data(), length, nullptr, 0);
  if (size <= 0) return {};
  std::u16string units(static_cast<std::size_t>(size), u'\0');
  const int written = MultiByteToWideChar(codePage, 0, text.data(), length, units.data(), size);
  units.resize(static_cast<std::size_t>(written > 0 ? written : 0));
  return units;
}

Text Utf16ToCodePage(std::u16string_view units, unsigned codePage) {
  if (units.empty() || units.size() > INT_MAX) return Text();
  const int length = static_cast<int>(units.size());
  const int size =
      WideCharToMultiByte(codePage, 0, units.data(), length, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return Text();
  std::string bytes(static_cast<std::size_t>(size), '\0');
  const int written =
      WideCharToMultiByte(codePage, 0, units.data(), length, bytes.data(), size, nullptr, nullptr);
  bytes.resize(static_cast<std::size_t>(written > 0 ? written : 0));
  return Text(std::move(bytes));
}

}  // namespace quorvel::platform
