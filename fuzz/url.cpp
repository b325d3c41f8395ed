// UrlHost, UrlPort and UrlPath over any address.
//
// Input: option bytes [flags, dot count], then the address. Flags: bit 0 mainDomain, bit 1 the
// dot count is given (label mode). The dot count byte is read as a signed number, with -128 and
// 127 standing for the extremes of int.
#include "web/url.h"

#include <climits>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "textkit/text.h"

using namespace quorvel;
using namespace quorvel::fuzz;

namespace {

// The number of "." that begin a unit, the last byte left out.
int DotsBeforeTheLastByte(std::string_view s) {
  int dots = 0;
  for (std::size_t i = 0; i + 1 < s.size(); i += UnitLength(s, i)) dots += s[i] == '.';
  return dots;
}

int DotsAtUnitStarts(std::string_view s) {
  int dots = 0;
  for (std::size_t i = 0; i < s.size(); i += UnitLength(s, i)) dots += s[i] == '.';
  return dots;
}

// Whether the integer reader may read a number from a text that begins with `c` although it is
// no digit: white space and a sign are skipped, and a high byte may begin a full-width digit.
bool MayBeginANumber(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r') || c == '+' || c == '-' || IsHigh(c);
}

// The text before the first ":" that begins a unit.
Text BeforeColon(const Text& host) {
  const int colon = FindText(host, ":");
  return colon == -1 ? host : TextLeft(host, colon - 1);
}

void CheckHost(const Text& url, bool mainDomain, std::optional<int> dotCount) {
  const Text withPort = UrlHost(url, mainDomain, true, dotCount);
  const Text host = UrlHost(url, mainDomain, false, dotCount);
  FUZZ_CHECK(NoZero(withPort) && NoZero(host));
  // Lower case throughout: every cut the operation makes falls where a unit of the lowered
  // address begins.
  FUZZ_CHECK(ToLower(withPort) == withPort);
  // The port goes at the first ":"; the host holds none and no "/".
  FUZZ_CHECK(host == BeforeColon(withPort));
  FUZZ_CHECK(!HoldsAtUnitStart(host.view(), ":"));
  FUZZ_CHECK(!HoldsAtUnitStart(withPort.view(), "/"));
  if (!dotCount) {
    if (mainDomain) {
      // The last two labels: at most the one "." between them.
      FUZZ_CHECK(DotsAtUnitStarts(withPort.view()) <= 1);
    } else {
      // What stands between the scheme and the next "/" of the lowered address.
      FUZZ_CHECK(ToLower(url).view().find(withPort.view()) != std::string_view::npos);
    }
    return;
  }
  // Label mode keeps the last dotCount + 1 labels (+ 2 without mainDomain), or all of them when
  // there are no more; a "." in the last byte does not count.
  const Text all = UrlHost(url, true, true, INT_MAX);
  FUZZ_CHECK(EndsWith(all.view(), withPort.view()));
  const long long kept =
      static_cast<long long>(*dotCount < 0 ? 0 : *dotCount) + (mainDomain ? 0 : 1);
  const int dots = DotsBeforeTheLastByte(withPort.view());
  if (withPort != all) {
    FUZZ_CHECK(dots == kept);
    FUZZ_CHECK(EndsWith(all.view(), "." + withPort.str()));
  } else {
    FUZZ_CHECK(dots <= kept);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Input in(data, size, 2);
  const Text& url = in.text(0);
  const auto dotByte = static_cast<std::int8_t>(in.Byte(1));
  const int dots = dotByte == INT8_MIN ? INT_MIN : dotByte == INT8_MAX ? INT_MAX : dotByte;
  const std::optional<int> dotCount = in.Flag(0, 1) ? std::optional<int>(dots) : std::nullopt;

  CheckHost(url, in.Flag(0, 0), dotCount);
  CheckHost(url, false, std::nullopt);

  // The path begins with "/"; it is the address's own end, in its own case, right after the
  // host (and port): the lowered address ends with the host and the lowered path, or, when it
  // has no "/" after the host, with the host alone.
  const Text path = UrlPath(url);
  FUZZ_CHECK(NoZero(path));
  FUZZ_CHECK(!path.empty() && path.view().front() == '/');
  const Text withPort = UrlHost(url, false, true);
  const Text lowered = ToLower(url);
  const bool pathOfTheAddress = EndsWith(url.view(), path.view()) &&
                                EndsWith(lowered.view(), withPort.str() + ToLower(path).str());
  const bool noPath = path == Text("/") && EndsWith(lowered.view(), withPort.view());
  FUZZ_CHECK(pathOfTheAddress || noPath);

  // The port: the digits after the host's last ":", else the scheme's.
  const int port = UrlPort(url);
  const int colon = FindTextReverse(withPort, ":");
  if (colon == -1) {
    FUZZ_CHECK(port == (ToLower(TextLeft(url, 5)) == Text("https") ? 443 : 80));
  } else {
    // Only up to five digits with a value that is a port: longer runs are another matter.
    const std::string_view after = withPort.view().substr(static_cast<std::size_t>(colon));
    std::size_t digits = 0;
    while (digits < after.size() && after[digits] >= '0' && after[digits] <= '9') ++digits;
    // (A high byte after the digits may be a full-width digit that the reader takes along.)
    if (digits > 0 && digits <= 5 && (digits == after.size() || !IsHigh(after[digits]))) {
      const int value = std::stoi(std::string(after.substr(0, digits)));
      if (value <= 65535) FUZZ_CHECK(port == value);
    } else if (digits == 0 && (after.empty() || !MayBeginANumber(after[0]))) {
      FUZZ_CHECK(port == 0);
    }
  }
  return 0;
}
