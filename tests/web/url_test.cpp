/*
 * Tests the URL helpers against case tables: UrlHost, UrlPort and UrlPath split an address,
 * UrlHost also trims a host to its last labels with an optional port, and PercentEncode and
 * PercentDecode must round-trip. Each table feeds one loop that checks every helper's result
 * against the expected fields, and the input is attached so a failure names its case. The cases
 * fix edge behavior: lowercased hosts, port 80 by default and 443 for https, port 0 for an empty
 * or non-numeric port, and malformed escapes left as they are.
 */
#include "web/url.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

#include "support/text_printing.h"

namespace quorvel {
namespace {

using testing_support::T;

// The host ends at '/' or ':' but not at '?', so "example.com?x=1" keeps its query in the host; a
// later "://", as in the go?to= case, is taken as the end of the scheme.
TEST(UrlTest, SplitsAddressesIntoHostPortAndPath) {
  const struct {
    Text url;
    Text host;
    int port;
    Text path;
  } cases[] = {
      {"HTTP://WEB.Example.COM:88/Dir/File?A=1", "web.example.com", 88, "/Dir/File?A=1"},
      {"example.com/a", "example.com", 80, "/a"},
      {"https://example.com", "example.com", 443, "/"},
      {"HTTPS://Example.com:8443/X", "example.com", 8443, "/X"},
      {"http://192.168.1.1:88", "192.168.1.1", 88, "/"},
      {"http://example.com?x=1", "example.com?x=1", 80, "/"},
      {"http://example.com:/", "example.com", 0, "/"},
      {"http://example.com:abc/", "example.com", 0, "/"},
      {"example.com/go?to=http://other/", "other", 80, "/"},
      {"", "", 80, "/"},
      {"http://", "", 80, "/"},
      // Hosts that also occur inside the scheme.
      {"http://t/x", "t", 80, "/x"},
      {"HTTPS://S/Dir", "s", 443, "/Dir"},
      {"http://p:8080/q/r", "p", 8080, "/q/r"},
      // A two-byte character keeps both bytes, even a second byte in 'A' to 'Z'; 中 in the path.
      {T("http://\xC4\x41.COM/\xD6\xD0"), T("\xC4\x41.com"), 80, T("/\xD6\xD0")},
  };
  for (const auto& c : cases) {
    // The trace tags all three expectations of a case with its URL.
    SCOPED_TRACE(::testing::PrintToString(c.url));
    EXPECT_EQ(UrlHost(c.url), c.host);
    EXPECT_EQ(UrlPort(c.url), c.port);
    EXPECT_EQ(UrlPath(c.url), c.path);
  }
}

TEST(UrlHostTest, ReducesToTheLastLabelsAndKeepsThePort) {
  const struct {
    Text url;
    bool mainDomain;
    bool keepPort;
    // With dotCount 1, "a.b.example.com" keeps 2 labels with mainDomain ("example.com") and 3
    // without; -3 acts like 0, and a count past the labels keeps the whole host.
    std::optional<int> dotCount;
    Text host;
  } cases[] = {
      // Address mode.
      {"http://example.com:88/", false, true, std::nullopt, "example.com:88"},
      {"http://web.example.com/", true, false, std::nullopt, "example.com"},
      {"http://web.example.com:88/", true, true, std::nullopt, "example.com:88"},
      {"http://localhost/", true, false, std::nullopt, "localhost"},
      {"http://192.168.1.1/", true, false, std::nullopt, "1.1"},
      // Label mode: dotCount + 1 labels with mainDomain, dotCount + 2 without.
      {"http://a.b.example.com/x", true, false, 1, "example.com"},
      {"http://a.b.example.com/x", false, false, 1, "b.example.com"},
      {"http://a.b.example.com/x", true, false, 0, "com"},
      {"http://a.b.example.com/x", false, false, 0, "example.com"},
      {"http://a.b.example.com/x", false, false, 2, "a.b.example.com"},
      {"http://a.b.example.com/x", true, false, 2, "b.example.com"},
      {"http://a.b.example.com/x", false, false, -3, "example.com"},
      {"http://a.b.example.com/x", true, false, std::numeric_limits<int>::max(), "a.b.example.com"},
      {"HTTPS://A.B.Example.com:8080/x", false, false, 0, "example.com"},
      {"HTTPS://A.B.Example.com:8080/x", false, true, 0, "example.com:8080"},
      {"web.example.com", true, false, 0, "com"},
      {"example.com.", true, false, 0, "com."},  // a dot in the last byte is never counted
      {"", true, false, 1, ""},
  };
  for (const auto& c : cases) {
    // value_or(-999) only marks an absent dotCount in the message.
    EXPECT_EQ(UrlHost(c.url, c.mainDomain, c.keepPort, c.dotCount), c.host)
        << ::testing::PrintToString(c.url) << " mainDomain " << c.mainDomain << " keepPort "
        << c.keepPort << " dotCount " << c.dotCount.value_or(-999);
  }
}

TEST(PercentEncodingTest, EncodesAllButTheUnreservedAndDecodesBack) {
  struct Case {
    const char* name;
    Text plain;
    Text encoded;
  };
  // Only a-z, A-Z, 0-9 and "-_.~" pass through; every other byte becomes %XX in uppercase hex, so
  // '{' is %7B and byte 0xB2 is %B2.
  const Case cases[] = {
      {"unreserved", "aZ09-_.~", "aZ09-_.~"},
      {"JSON", "{\"sekey\":\"aB3/x+9=\"}", "%7B%22sekey%22%3A%22aB3%2Fx%2B9%3D%22%7D"},
      {"space and percent", "a b%", "a%20b%25"},
      {"bytes of 0x80 and above", "\xB2\xE2\xFF", "%B2%E2%FF"},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PercentEncode(c.plain), c.encoded) << c.name;
    EXPECT_EQ(PercentDecode(c.encoded), c.plain) << c.name;
  }
}

// A '%' without two hex digits after it is copied unchanged, and '+' stays '+' rather than
// becoming a space.
TEST(PercentEncodingTest, DecodingLeavesWhatIsNoEscape) {
  EXPECT_EQ(PercentDecode("aB3%2fx%2B9%3d"), Text("aB3/x+9="));  // either case of hex
  EXPECT_EQ(PercentDecode("a+b"), Text("a+b"));
  EXPECT_EQ(PercentDecode("%"), Text("%"));
  EXPECT_EQ(PercentDecode("%4"), Text("%4"));
  EXPECT_EQ(PercentDecode("%zz%41"), Text("%zzA"));
  EXPECT_EQ(PercentDecode("a%00b"), Text("a%00b"));  // a text holds no zero byte
}

}  // namespace
}  // namespace quorvel
