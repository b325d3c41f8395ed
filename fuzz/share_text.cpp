// Reading a share and its extraction code out of any pasted text, and the percent-encoding that
// carries the unlocked share's key.
//
// Input: the text; then a second text for the percent-encoding round trip.
#include <algorithm>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "resolver/extraction_code.h"
#include "textkit/text.h"
#include "web/url.h"

using namespace quorvel;
using namespace quorvel::fuzz;

namespace {

bool IsShareIdByte(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' ||
         c == '_';
}

// The address is the whole text, or an address the text writes: a piece of it, that piece with
// "http://" put in front when the text holds no scheme, or the share's own address made from such
// a piece that is the address of the page asking for the code.
void CheckAddress(const Text& text, const ShareText& share) {
  if (share.address == text) {
    FUZZ_CHECK(!share.fromCodePage);
    return;
  }
  const std::string_view s = text.view();
  const std::string_view address = share.address.view();
  // A piece that holds no space, control byte or byte of 0x80 and above, and begins with a web
  // scheme.
  FUZZ_CHECK(ToLower(TextLeft(share.address, 7)) == Text("http://") ||
             ToLower(TextLeft(share.address, 8)) == Text("https://"));
  for (const char c : address) {
    const auto byte = static_cast<unsigned char>(c);
    FUZZ_CHECK(byte > 0x20 && byte < 0x7F);
  }
  // "http://" is put in front only where the text holds no scheme at all.
  const bool schemeless =
      FindText(text, "http://", 1, true) == -1 && FindText(text, "https://", 1, true) == -1;
  if (schemeless) FUZZ_CHECK(address.starts_with("http://"));
  const std::string_view written = schemeless ? address.substr(7) : address;
  if (!share.fromCodePage) {
    FUZZ_CHECK(s.find(written) != std::string_view::npos);
    return;
  }
  // "SCHEME://HOST/s/1ID" from "SCHEME://HOST/share/init?...surl=ID...".
  const std::size_t path = address.find('/', address.find("://") + 3);
  FUZZ_CHECK(path != std::string_view::npos && address.substr(path).starts_with("/s/1"));
  const std::string_view id = address.substr(path + 4);
  FUZZ_CHECK(!id.empty() && std::ranges::all_of(id, IsShareIdByte));
  const std::string codePage(written.substr(0, written.size() - id.size() - 4));
  FUZZ_CHECK(s.find(codePage + "/share/init?") != std::string_view::npos);
  FUZZ_CHECK(s.find("surl=" + std::string(id)) != std::string_view::npos);
}

void CheckShareText(const Text& text) {
  const ShareText share = ReadShareText(text);
  FUZZ_CHECK(NoZero(share.address) && NoZero(share.code));
  CheckAddress(text, share);
  // A code is four ASCII letters or digits that stand in the text.
  if (!share.code.empty()) {
    FUZZ_CHECK(IsExtractionCode(share.code));
    FUZZ_CHECK(text.view().find(share.code.view()) != std::string_view::npos);
  }
  // Reading the address again finds the same address and, when it came from there, the same code;
  // the share's own address is no code page's.
  const ShareText again = ReadShareText(share.address);
  FUZZ_CHECK(again.address == share.address);
  FUZZ_CHECK(!again.fromCodePage);
  if (!again.code.empty()) FUZZ_CHECK(again.code == share.code);

  const Text surl = ShareSurl(share.address);
  FUZZ_CHECK(NoZero(surl));
  FUZZ_CHECK(surl.view().find_first_of("?#/") == std::string_view::npos);
}

void CheckPercentEncoding(const Text& text) {
  const Text encoded = PercentEncode(text);
  FUZZ_CHECK(IsAscii(encoded.view()));
  FUZZ_CHECK(encoded.view().find_first_of(" \r\n\t\"'&=+/{}") == std::string_view::npos);
  FUZZ_CHECK(PercentDecode(encoded) == text);
  const Text decoded = PercentDecode(text);
  FUZZ_CHECK(NoZero(decoded));
  FUZZ_CHECK(decoded.size() <= text.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Input in(data, size, 0);
  CheckShareText(in.text(0));
  CheckPercentEncoding(in.text(1));
  return 0;
}
