// Code-page conversion by kernel32's own functions, bound by name at their first call.
#include "platform/codepage.h"

#include <windows.h>

#include "platform/windows/bind_by_name.h"

namespace quorvel::platform {

// The reinterpret_casts below treat char16_t and WCHAR buffers as the same units, which holds only
// while both are 16 bits wide; otherwise the build stops here.
static_assert(sizeof(char16_t) == sizeof(WCHAR));

int MultiByteToWideChar(unsigned codePage, std::uint32_t flags, const char* multiByte,
                        int multiByteLength, char16_t* wide, int wideSize) {
  // Bound once, at the first call; if kernel32 lacks the function, BindByName ends the program
  // instead of returning null.
  static auto* const convert =
      windows::BindByName<decltype(::MultiByteToWideChar)>("kernel32.dll", "MultiByteToWideChar");
  return convert(codePage, flags, multiByte, multiByteLength, reinterpret_cast<LPWSTR>(wide),
                 wideSize);
}

int WideCharToMultiByte(unsigned codePage, std::uint32_t flags, const char16_t* wide,
                        int wideLength, char* multiByte, int multiByteSize, DefaultChar defaultChar,
                        bool* usedDefaultChar) {
  static auto* const convert =
      windows::BindByName<decltype(::WideCharToMultiByte)>("kernel32.dll", "WideCharToMultiByte");
  // A local BOOL stands between the caller's bool and the system's flag. The system is given a
  // flag only when the caller asked for one.
  BOOL usedDefault = FALSE;
  const int result =
      convert(codePage, flags, reinterpret_cast<LPCWCH>(wide), wideLength, multiByte, multiByteSize,
              defaultChar.get(), usedDefaultChar != nullptr ? &usedDefault : nullptr);
  if (usedDefaultChar != nullptr) *usedDefaultChar = usedDefault != FALSE;
  return result;
}

// Windows converts from UTF-8 through UTF-16 only.
std::optional<Text> Utf8ToCodePageDirect(std::string_view /*utf8*/, unsigned /*codePage*/) {
  // Always empty, so callers go from UTF-8 to the code page through UTF-16.
  return std::nullopt;
}

}  // namespace quorvel::platform
