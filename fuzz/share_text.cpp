// Reading a share and its extraction code out of any pasted text, and the percent-encoding that
// carries the unlocked share's key.
//
// Input: the text; then a second text for the percent-encoding round trip.
#include <string_view>

#include "fuzz_support.h"
#include "resolver/extraction_code.h"
#include "textkit/text.h"
#include "web/url.h"

using namespace quorvel;
using namespace quorvel::fuzz;

namespace {

void CheckShareText(const Text& text) {
  const ShareText share = ReadShareText(text);
  FUZZ_CHECK(NoZero(share.address) && NoZero(share.code));
  // The address is the whole text or a piece of it that holds no space, control byte or byte of
  // 0x80 and above, and begins with a web scheme.
  FUZZ_CHECK(text.view().find(share.address.view()) != std::string_view::npos);
  if (share.address != text) {
    FUZZ_CHECK(ToLower(TextLeft(share.address, 7)) == Text("http://") ||
               ToLower(TextLeft(share.address, 8)) == Text("https://"));
    for (const char c : share.address.view()) {
      const auto byte = static_cast<unsigned char>(c);
      FUZZ_CHECK(byte > 0x20 && byte < 0x7F);
    }
  }
  // A code is four ASCII letters or digits that stand in the text.
  if (!share.code.empty()) {
    FUZZ_CHECK(IsExtractionCode(share.code));
    FUZZ_CHECK(text.view().find(share.code.view()) != std::string_view::npos);
  }
  // Reading the address again finds the same address and, when it came from there, the same code.
  const ShareText again = ReadShareText(share.address);
  FUZZ_CHECK(again.address == share.address);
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
