// The platform's cookie store as the command line reads it: which of the cookies that answers set
// a request for an address carries. Runs where the test hosts' names lead to 127.0.0.1
// (tests/support/with_test_hosts.sh), so that cookies can be set for a parent domain.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "support/http_server.h"
#include "support/text_printing.h"
#include "support/wine.h"
#include "textkit/text.h"
#include "web/cookie_store.h"
#include "web/web_request.h"

namespace quorvel {
namespace {

using testing_support::HttpRequest;
using testing_support::HttpResponse;
using testing_support::HttpServer;

// The items of a cookie text, sorted: the store's order is the platform's own.
std::vector<std::string> Items(const Text& cookies) {
  std::vector<std::string> items;
  for (const Text& item : SplitText(cookies, "; ")) items.push_back(item.str());
  std::sort(items.begin(), items.end());
  return items;
}

// Cookies as a share page sets them: one for the whole parent domain, one for its own host only,
// one under a path, one secure-only, one already expired and one for scripts' eyes never. The
// same answer also comes from the server as "localhost": libcurl takes a loopback host for a
// secure origin and keeps the secure-only cookie it sets over plain http, which it refuses from
// pan.quorvel.test, so that the store holds one on Linux too.
class CookieStoreTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    static HttpServer server([](const HttpRequest&) {
      return HttpResponse{.headers = {
                              {"Set-Cookie", "WIDE=w1; domain=.quorvel.test; path=/"},
                              {"Set-Cookie", "HOST=h1; path=/"},
                              {"Set-Cookie", "DEEP=d1; path=/sub"},
                              {"Set-Cookie", "SAFE=s1; path=/; secure"},
                              {"Set-Cookie", "GONE=g1; path=/; expires=Thu, 01 Jan 1970 00:00:01 GMT"},
                              {"Set-Cookie", "HIDDEN=x1; path=/; HttpOnly"},
                          }};
    });
    port_ = server.port();
    WebRequest(Text(Url("pan.quorvel.test", "/s/1abc")));
    WebRequest(Text(Url("localhost", "/")));
  }

  static std::string Url(const std::string& host, const std::string& path,
                         const std::string& scheme = "http") {
    return scheme + "://" + host + ":" + std::to_string(port_) + path;
  }

  static inline int port_ = 0;
};

// Wine's WinInet differs from Windows' in two ways here: it gives out secure-only cookies for
// plain http addresses too, and a cookie's path does not match that very path, only what lies
// below it.
TEST_F(CookieStoreTest, PicksTheCookiesABrowserWouldSend) {
  using Cookies = std::vector<std::string>;
  struct Case {
    const char* name;
    std::string url;
    Cookies cookies;
    std::optional<Cookies> underWine = std::nullopt;
  };
  const Case cases[] = {
      {"the host that set them", Url("pan.quorvel.test", "/"), {"HOST=h1", "WIDE=w1"},
       Cookies{"HOST=h1", "SAFE=s1", "WIDE=w1"}},
      {"another host of the domain", Url("d.pcs.quorvel.test", "/file/1"), {"WIDE=w1"}},
      {"the domain itself", Url("quorvel.test", "/"), {"WIDE=w1"}},
      {"a host that only ends with the domain's name", Url("xquorvel.test", "/"), {}},
      {"under the cookie's path", Url("pan.quorvel.test", "/sub/f"),
       {"DEEP=d1", "HOST=h1", "WIDE=w1"}, Cookies{"DEEP=d1", "HOST=h1", "SAFE=s1", "WIDE=w1"}},
      {"the path itself", Url("pan.quorvel.test", "/sub"), {"DEEP=d1", "HOST=h1", "WIDE=w1"},
       Cookies{"HOST=h1", "SAFE=s1", "WIDE=w1"}},
      {"a path that only begins alike", Url("pan.quorvel.test", "/subway"), {"HOST=h1", "WIDE=w1"},
       Cookies{"HOST=h1", "SAFE=s1", "WIDE=w1"}},
      {"another site", Url("other.test", "/"), {}},
      {"the host of a secure-only cookie, over https", Url("localhost", "/", "https"),
       {"HOST=h1", "SAFE=s1"}},
      {"that host over plain http", Url("localhost", "/"), {"HOST=h1"},
       Cookies{"HOST=h1", "SAFE=s1"}},
  };
  for (const Case& c : cases) {
    const Cookies& expected =
        testing_support::RunningUnderWine() && c.underWine ? *c.underWine : c.cookies;
    EXPECT_EQ(Items(StoredCookies(Text(c.url))), expected) << c.name;
  }
}

TEST_F(CookieStoreTest, ReadsOneCookieByName) {
  EXPECT_EQ(StoredCookie(Text(Url("pan.quorvel.test", "/")), "HOST"), Text("h1"));
  EXPECT_EQ(StoredCookie(Text(Url("d.pcs.quorvel.test", "/")), "HOST"), Text());
  EXPECT_EQ(StoredCookie(Text(Url("pan.quorvel.test", "/")), "HOS"), Text());
}

TEST_F(CookieStoreTest, NothingForWhatIsNoWebAddress) {
  EXPECT_EQ(StoredCookies(""), Text());
  EXPECT_EQ(StoredCookies("pan.quorvel.test/"), Text());
}

}  // namespace
}  // namespace quorvel
