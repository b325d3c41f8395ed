#include "cli/code_pages.h"

#include "platform/codepage.h"

namespace quorvel::cli {
namespace {

// `bytes` from code page `from` into code page `to`, through UTF-16 unless the two are the same.
std::string Recode(std::string_view bytes, unsigned from, unsigned to) {
  if (from == to) return std::string(bytes);
  return platform::Utf16ToCodePage(platform::CodePageToUtf16(bytes, from), to).str();
}

}  // namespace

Text CodePageToLocal(std::string_view bytes, unsigned codePage) {
  return Text(Recode(bytes, codePage, platform::kCodePageGbk));
}

std::string LocalToCodePage(const Text& text, unsigned codePage) {
  return Recode(text.view(), platform::kCodePageGbk, codePage);
}

std::string CodePageToUtf8(std::string_view bytes, unsigned codePage) {
  return Recode(bytes, codePage, platform::kCodePageUtf8);
}

std::string Utf8ToCodePage(std::string_view utf8, unsigned codePage) {
  return Recode(utf8, platform::kCodePageUtf8, codePage);
}

}  // namespace quorvel::cli
