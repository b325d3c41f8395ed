// Code-page conversion on the platform's side, all of it declared in this header:
//   - MultiByteToWideChar and WideCharToMultiByte, the two Windows functions that turn multibyte
//     text in a code page into UTF-16 and back, with their arguments and results (kernel32's own
//     on Windows, iconv and tables on Linux);
//   - Utf8ToCodePageDirect, a conversion from UTF-8 in one step, which only the Linux layer offers;
//   - CodePageToUtf16 and Utf16ToCodePage, whole texts to and from UTF-16 over the two functions,
//     the same on both platforms (codepage_utf16.cpp).
// The window toolkits' strings cross over the last two: std::wstring in
// windows/codepage_wstring.h, QString in linux/codepage_qstring.h. The portable core's own
// conversions (MultiToWide, WideToMulti, Utf8ToLocal) are in resolver/codepage.h.
//
// Code pages are Windows code-page numbers. The program uses 65001 (UTF-8), 936 (simplified
// Chinese, GBK) and 0 (the system's ANSI code page, which is 936 on the systems the program is
// made for). UTF-16 units are char16_t.
//
// The two Windows functions read `inputLength` units, or up to and including the first zero unit
// when it is -1. With an output size of 0 they write nothing and return the size the output needs;
// otherwise they write the output and return its size. They return 0 when the input is empty, a
// parameter is invalid, the code page is unknown or the output does not fit; what the output
// buffer then holds is unspecified (Windows may have written part of the output). Input that the
// code page cannot represent does not stop a conversion: it turns into a default character.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "textkit/text.h"

namespace quorvel::platform {

inline constexpr unsigned kCodePageAnsi = 0;      // CP_ACP
inline constexpr unsigned kCodePageUtf8 = 65001;  // CP_UTF8
inline constexpr unsigned kCodePageGbk = 936;

// `multiByte` in `codePage` to UTF-16, into `wide` (room for `wideSize` units). Byte sequences
// that are not valid in the code page become the code page's default character (U+FFFD for
// UTF-8).
int MultiByteToWideChar(unsigned codePage, std::uint32_t flags, const char* multiByte,
                        int multiByteLength, char16_t* wide, int wideSize);

// The default character handed to WideCharToMultiByte: none (nullptr), or a string literal of one
// byte or, for a double-byte code page such as 936, of two. Windows reads the default character as
// a zero-terminated string, up to two bytes of it in a double-byte code page, so the address of a
// lone char would let it read past that char. Only a literal converts to this type.
class DefaultChar {
 public:
  constexpr DefaultChar(std::nullptr_t = nullptr) noexcept {}
  template <std::size_t N>
  requires(N == 2 || N == 3) consteval DefaultChar(const char (&literal)[N]) : text_(literal) {
    if (literal[N - 1] != '\0') NotZeroTerminated();  // not constant: does not compile
  }

  constexpr const char* get() const noexcept { return text_; }

 private:
  static void NotZeroTerminated();
  const char* text_ = nullptr;
};

// UTF-16 `wide` to `codePage`, into `multiByte` (room for `multiByteSize` bytes). A character
// the code page lacks becomes `defaultChar` (none: the code page's own, "?" for 936), and
// `*usedDefaultChar` (when not null) tells whether that happened. For UTF-8 both must be null;
// unpaired surrogates then become U+FFFD.
int WideCharToMultiByte(unsigned codePage, std::uint32_t flags, const char16_t* wide,
                        int wideLength, char* multiByte, int multiByteSize, DefaultChar defaultChar,
                        bool* usedDefaultChar);

// `utf8` read as UTF-8 and written in `codePage` in one step, where the platform offers that step:
// the same bytes as MultiByteToWideChar from UTF-8 followed by WideCharToMultiByte to `codePage`
// with its own default character, up to the first zero. Nullopt where it does not, and the caller
// goes through UTF-16 with the two functions above. Windows offers no such step; the Linux layer
// offers it for GBK (936 and 0).
std::optional<Text> Utf8ToCodePageDirect(std::string_view utf8, unsigned codePage);

// The bytes of `text`, read in `codePage`, as UTF-16 units (no terminator). Byte sequences that
// the code page does not know become its default character. Empty for empty input or when the code
// page cannot convert at all.
std::u16string CodePageToUtf16(std::string_view text, unsigned codePage = kCodePageGbk);

// The UTF-16 `units` in `codePage`. Characters the code page lacks become its default character
// ("?" in 936); the text ends before a zero unit, like every Text. The empty text for empty input
// or when the code page cannot convert at all.
//
//   Utf16ToCodePage(u"\u4E2D\u0E01") == "\xD6\xD0?"    (in 936, which lacks U+0E01)
//   Utf16ToCodePage(u"\u4E2D", kCodePageUtf8) == "\xE4\xB8\xAD"
Text Utf16ToCodePage(std::u16string_view units, unsigned codePage = kCodePageGbk);

}  // namespace quorvel::platform
