// The program's messages from the string tables of its own resources (kernel32).
//
// Not done here that gettext would do:
//   - the locale's environment variables (LANGUAGE, LC_ALL, LC_MESSAGES, LANG): the user's UI
//     language chooses;
//   - the English text as a key: a message is found by its number alone.
#include "platform/messages.h"

#include <windows.h>

#include "platform/codepage.h"

namespace quorvel::platform {

MessageCatalog OpenMessageCatalog(std::string_view /*domain*/, std::string_view /*directory*/) {
  const LANGID user = ::GetUserDefaultUILanguage();
  const LANGID language = PRIMARYLANGID(user) == LANG_CHINESE
                              ? MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED)
                              : MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
  return {.language = language};
}

// As LoadStringW, in the catalog's language rather than the thread's (6 is RT_STRING, whose macro
// is spelt for the ANSI functions in a build without UNICODE): the strings are kept in
// blocks of 16, block N + 1 holding strings 16 N to 16 N + 15, each a count of UTF-16 units and
// then the units.
std::string CatalogText(const MessageCatalog& catalog, unsigned id, const char* english) {
  const HRSRC found = ::FindResourceExW(nullptr, MAKEINTRESOURCEW(6), MAKEINTRESOURCEW(id / 16 + 1),
                                        static_cast<WORD>(catalog.language));
  const HGLOBAL loaded = found != nullptr ? ::LoadResource(nullptr, found) : nullptr;
  const auto* block =
      static_cast<const WCHAR*>(loaded != nullptr ? ::LockResource(loaded) : nullptr);
  if (block == nullptr) return english;
  for (unsigned i = 0; i < id % 16; ++i) block += 1 + *block;
  if (*block == 0) return english;
  const std::u16string_view text(reinterpret_cast<const char16_t*>(block + 1), *block);
  return Utf16ToCodePage(text, kCodePageUtf8).str();
}

}  // namespace quorvel::platform
