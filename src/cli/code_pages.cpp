#include "cli/code_pages.h"

#include "platform/codepage.h"

namespace quorvel::cli {
namespace {

std::string Convert(std::string_view bytes, unsigned from, unsigned to) {
  if (from == to) return std::string(bytes);
  return platform::Utf16ToCodePage(platform::CodePageToUtf16(bytes, from), to).str();
}

}  // namespace

Text CodePageToLocal(std::string_view bytes, unsigned codePage) {
  return Text(Convert(bytes, codePage, platform::kCodePageGbk));
}

std::string LocalToCodePage(const Text& text, unsigned codePage) {
  return Convert(text.view(), platform::kCodePageGbk, codePage);
}

std::string CodePageToUtf8(std::string_view bytes, unsigned codePage) {
  return Convert(bytes, codePage, platform::kCodePageUtf8);
}

std::string Utf8ToCodePage(std::string_view utf8, unsigned codePage) {
  return Convert(utf8, platform::kCodePageUtf8, codePage);
}

}  // namespace quorvel::cli
