// Shares protected by an extraction code: reading the code from what people paste, and unlocking
// the share with the service (a fake one on 127.0.0.1, through the real platform layers).
#include "resolver/extraction_code.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resolver/codepage.h"
#include "resolver/resolve.h"
#include "support/fake_share_service.h"
#include "support/resolve_all.h"
#include "support/http_server.h"
#include "support/text_printing.h"

namespace quorvel {
namespace {

using testing_support::FakeShareService;
using testing_support::HttpRequest;

// The texts of the cases are written in UTF-8 here and read in code page 936, as the window and
// the command line hold them.
Text Local(const char* utf8) { return Utf8ToLocal(utf8); }

// Each row gives text as it might be pasted and what ReadShareText must find in it: the share
// address, the code, and whether the address was rebuilt from the page that asks for the code. The
// rows show that a code counts only when exactly four letters or digits follow the word or the pwd
// key. Five, six or three give no code, and a key that merely ends in pwd is not read. A full stop
// or other text right after the four still yields them.
TEST(ReadShareTextTest, FindsTheAddressAndTheCode) {
  const char* const kShare = "http://pan.baidu.com/s/1AbCdEf";
  struct Case {
    const char* name;
    const char* text;
    const char* address;
    const char* code;
    // Defaults to false, so every row that leaves it out also asserts that its address was not
    // rewritten from a code page.
    bool fromCodePage = false;
  };
  // When no share address is found, the whole text comes back as the address, as in "no address at
  // all", "empty" and the lookalike rows. A code can still be read from it. On
  // "/share/init?surl=ID" the address becomes "/s/1ID" on the same scheme and host; for example
  // "surl=Ab-C_d" gives "/s/1Ab-C_d" and keeps the port.
  const Case cases[] = {
      {"a bare address", kShare, kShare, ""},
      {"the code in the address", "http://pan.baidu.com/s/1AbCdEf?pwd=x7k2",
       "http://pan.baidu.com/s/1AbCdEf?pwd=x7k2", "x7k2"},
      {"the code after another key", "http://pan.baidu.com/s/1AbCdEf?from=a&pwd=X7K2&b=1",
       "http://pan.baidu.com/s/1AbCdEf?from=a&pwd=X7K2&b=1", "X7K2"},
      {"a key that only ends in pwd", "http://pan.baidu.com/s/1AbCdEf?xpwd=x7k2",
       "http://pan.baidu.com/s/1AbCdEf?xpwd=x7k2", ""},
      {"the copied text", "链接: http://pan.baidu.com/s/1AbCdEf 提取码: x7k2 复制这段内容后打开手机App，操作更方便哦",
       kShare, "x7k2"},
      {"full-width colon, no spaces", "链接：http://pan.baidu.com/s/1AbCdEf 提取码：x7k2", kShare,
       "x7k2"},
      {"no colon", "http://pan.baidu.com/s/1AbCdEf 提取码 x7k2", kShare, "x7k2"},
      {"full-width spaces", "http://pan.baidu.com/s/1AbCdEf　提取码：　x7k2", kShare, "x7k2"},
      {"the other word", "https://pan.baidu.com/s/1AbCdEf 密码:x7k2", "https://pan.baidu.com/s/1AbCdEf",
       "x7k2"},
      {"text right after the address and the code", "链接:http://pan.baidu.com/s/1AbCdEf提取码:x7k2复制",
       kShare, "x7k2"},
      {"a line break between them", "http://pan.baidu.com/s/1AbCdEf\r\n提取码: x7k2\r\n", kShare,
       "x7k2"},
      {"five after the word", "http://pan.baidu.com/s/1AbCdEf 提取码: x7k2a", kShare, ""},
      {"six after the other word", "http://pan.baidu.com/s/1AbCdEf 密码: x7k2ab", kShare, ""},
      {"five in the address", "http://pan.baidu.com/s/1AbCdEf?pwd=x7k2a",
       "http://pan.baidu.com/s/1AbCdEf?pwd=x7k2a", ""},
      {"punctuation right after the four", "http://pan.baidu.com/s/1AbCdEf 提取码: x7k2.", kShare,
       "x7k2"},
      {"fewer than four", "http://pan.baidu.com/s/1AbCdEf 提取码: x7k", kShare, ""},
      {"no letters or digits", "http://pan.baidu.com/s/1AbCdEf 提取码: 一二三四", kShare, ""},
      {"a scheme in capitals", "链接: HTTPS://pan.baidu.com/s/1AbCdEf 提取码: x7k2",
       "HTTPS://pan.baidu.com/s/1AbCdEf", "x7k2"},
      {"no address at all", "提取码: x7k2", "提取码: x7k2", "x7k2"},
      {"empty", "", "", ""},
      {"a list path after the address", "https://pan.baidu.com/s/1AbCdEf#list/path=%2F 提取码: x7k2",
       "https://pan.baidu.com/s/1AbCdEf#list/path=%2F", "x7k2"},

      // The page that asks for the code, as the browser shows it, stands for the share's own.
      {"the code page", "https://pan.baidu.com/share/init?surl=AbCdEf",
       "https://pan.baidu.com/s/1AbCdEf", "", true},
      {"the code page and the code", "链接: https://pan.baidu.com/share/init?surl=AbCdEf 提取码: x7k2",
       "https://pan.baidu.com/s/1AbCdEf", "x7k2", true},
      {"the code page on a port, more keys",
       "HTTP://Pan.Baidu.com:8080/share/init?from=a&surl=Ab-C_d&pwd=x7k2#list/path=%2F",
       "HTTP://Pan.Baidu.com:8080/s/1Ab-C_d", "x7k2", true},
      {"the code page without the share's id", "https://pan.baidu.com/share/init?from=a",
       "https://pan.baidu.com/share/init?from=a", ""},
      {"the code page with an empty id", "https://pan.baidu.com/share/init?surl=&pwd=x7k2",
       "https://pan.baidu.com/share/init?surl=&pwd=x7k2", "x7k2"},
      {"the code page with what is no id", "https://pan.baidu.com/share/init?surl=Ab%2F",
       "https://pan.baidu.com/share/init?surl=Ab%2F", ""},
      {"another page of the service", "https://pan.baidu.com/share/link?surl=AbCdEf",
       "https://pan.baidu.com/share/link?surl=AbCdEf", ""},

      // The address without its scheme, as chat programs copy it, gets "http://".
      {"no scheme", "pan.baidu.com/s/1AbCdEf", kShare, ""},
      {"no scheme, the copied text", "链接: pan.baidu.com/s/1AbCdEf 提取码: x7k2 复制这段内容", kShare,
       "x7k2"},
      {"no scheme, right after a colon", "链接:pan.baidu.com/s/1AbCdEf提取码:x7k2", kShare, "x7k2"},
      {"no scheme, after a full-width colon", "链接：pan.baidu.com/s/1AbCdEf　密码：x7k2", kShare,
       "x7k2"},
      {"no scheme, the code in the address", "pan.baidu.com/s/1AbCdEf?pwd=x7k2",
       "http://pan.baidu.com/s/1AbCdEf?pwd=x7k2", "x7k2"},
      {"no scheme, a port", "\t127.0.0.1:8080/s/1AbC\r\n", "http://127.0.0.1:8080/s/1AbC", ""},
      {"no scheme, the code page", "pan.baidu.com/share/init?surl=AbCdEf 提取码: x7k2", kShare,
       "x7k2", true},
      {"a scheme later in the text wins", "pan.baidu.com/s/1AbC 或 https://pan.baidu.com/s/1XyZ",
       "https://pan.baidu.com/s/1XyZ", ""},

      // Text that only resembles such an address is not one: it stays the whole text.
      {"no dot in the host", "看 docs/s/1AbC 提取码: x7k2", "看 docs/s/1AbC 提取码: x7k2", "x7k2"},
      {"a path before /s/", "pan.baidu.com/x/s/1AbC", "pan.baidu.com/x/s/1AbC", ""},
      {"another scheme", "ftp://pan.baidu.com/s/1AbC", "ftp://pan.baidu.com/s/1AbC", ""},
      {"a name before the host", "me@pan.baidu.com/s/1AbC", "me@pan.baidu.com/s/1AbC", ""},
      {"a host and nothing else", "pan.baidu.com 提取码: x7k2", "pan.baidu.com 提取码: x7k2", "x7k2"},
      {"a host and another path", "pan.baidu.com/disk/home", "pan.baidu.com/disk/home", ""},
      {"no id after /s/", "pan.baidu.com/s/ 提取码: x7k2", "pan.baidu.com/s/ 提取码: x7k2", "x7k2"},
      {"a dot at the host's end", "pan.baidu./s/1AbC", "pan.baidu./s/1AbC", ""},
      {"only a port", "链接:8080/s/1AbC", "链接:8080/s/1AbC", ""},
      {"a code page's path in text that is no address", "看 x://a/share/init?surl=AbC",
       "看 x://a/share/init?surl=AbC", ""},
  };
  // Text and expected address both go through Local, so they are compared as code page 936 bytes.
  // The code is compared as plain Text because every expected code here is ASCII.
  for (const Case& c : cases) {
    const ShareText share = ReadShareText(Local(c.text));
    EXPECT_EQ(share.address, Local(c.address)) << c.name;
    EXPECT_EQ(share.code, Text(c.code)) << c.name;
    EXPECT_EQ(share.fromCodePage, c.fromCodePage) << c.name;
  }
}

// ShareSurl takes the id after "/s/" and drops one leading "1". It stops at "?", "/" or "#", so
// "/s/1AbC/x#y" gives "AbC". An id without the leading one, as in "/s/AbC", stays whole, and an
// address with no "/s/" gives the empty Text.
TEST(ShareSurlTest, IsTheIdWithoutItsLeadingOne) {
  EXPECT_EQ(ShareSurl("http://pan.baidu.com/s/1AbCdEf"), Text("AbCdEf"));
  EXPECT_EQ(ShareSurl("http://pan.baidu.com/s/1AbCdEf?pwd=x7k2"), Text("AbCdEf"));
  EXPECT_EQ(ShareSurl("http://pan.baidu.com/s/1AbC/x#y"), Text("AbC"));
  EXPECT_EQ(ShareSurl("http://pan.baidu.com/s/AbC"), Text("AbC"));
  EXPECT_EQ(ShareSurl("http://pan.baidu.com/share/link"), Text());
}

// gtest builds a new fixture for each test, so each test gets its own FakeShareService. The verify
// and API requests it records therefore belong to that test alone.
class UnlockTest : public ::testing::Test {
 protected:
  // Sends API calls to the fake's host only and collects every file the resolver reports through
  // ResolveAll, with the code given as the share text's code.
  testing_support::ResolvedFiles Resolve(const std::string& address, const char* code) {
    return testing_support::ResolveAll(ShareText{.address = Text(address), .code = Text(code)},
                                       ResolveOptions{.apiHost = Text(service_.ApiHost())});
  }

  FakeShareService service_;
};

// A one-file answer with escaped slashes and a comma before the closing brace. The dlink must come
// back with "\/" turned into "/".
constexpr char kAnswer[] =
    R"({"errno":0,"list":[{"dlink":"http:\/\/d.test\/f?x=1","server_filename":"f.txt",)"
    R"("size":1024000,"md5":"m",}]})";

// A correct code makes one POST to /share/verify, carrying the code in a form body and a Referer
// naming the code page of the same surl. It is followed by exactly the one API request the fake
// expects for its locked share.
TEST_F(UnlockTest, VerifiesTheCodeAndAsksTheEndpointWithTheUnlockedKey) {
  service_.SetAnswer(kAnswer);
  const testing_support::ResolvedFiles share = Resolve(service_.LockedShareUrl(), "x7k2");
  EXPECT_TRUE(share.outcome.ok()) << static_cast<int>(share.outcome.failure);
  EXPECT_EQ(share.First().address, "http://d.test/f?x=1");

  const std::vector<HttpRequest> verifies = service_.VerifyRequests();
  ASSERT_EQ(verifies.size(), 1u);
  const HttpRequest& verify = verifies[0];
  EXPECT_EQ(verify.method, "POST");
  // Only the start and end of the target are fixed; the t= value between them is not checked.
  EXPECT_TRUE(verify.target.starts_with("/share/verify?surl=LoCkEd&t=")) << verify.target;
  EXPECT_TRUE(verify.target.ends_with("&channel=chunlei&web=1&app_id=250528&bdstoken=&clienttype=0"))
      << verify.target;
  EXPECT_EQ(verify.body, "pwd=x7k2&vcode=&vcode_str=");
  EXPECT_EQ(verify.Header("Referer"), "http://" + service_.ApiHost() + "/share/init?surl=LoCkEd");
  EXPECT_EQ(verify.Header("Content-Type"), "application/x-www-form-urlencoded");

  // The unlocked key reaches the API request inside extra, a URL-encoded sekey JSON. After a fixed
  // encoded prefix it holds the unlock cookie's value from its fifteenth character on
  // (substr(14)), and then the closing of the JSON.
  EXPECT_EQ(service_.ApiTargets(), std::vector<std::string>{service_.ExpectedLockedApiTarget()});
  EXPECT_TRUE(service_.ExpectedLockedApiTarget().ends_with(
      "&uk=1112219283&extra=%7B%22sekey%22%3A%22aB3%2Fx%2B9%3D" +
      service_.UnlockCookieValue().substr(14) + "%22%7D"));
}

// An empty code fails with kNeedsCode before anything is verified or asked of the endpoint.
TEST_F(UnlockTest, SaysWhatKeptTheShareLocked) {
  EXPECT_EQ(Resolve(service_.LockedShareUrl(), "").outcome.failure, ResolveFailure::kNeedsCode);
  EXPECT_TRUE(service_.VerifyRequests().empty());
  EXPECT_TRUE(service_.ApiTargets().empty());

  // Each of three wrong codes is verified and refused with error number -9 and no accepted answer.
  // The fake keeps this state across Resolve calls in one test, so the right code afterwards meets
  // kCaptcha and still no API request is made.
  for (int attempt = 1; attempt <= 3; ++attempt) {
    const ShareOutcome wrong = Resolve(service_.LockedShareUrl(), "aaaa").outcome;
    EXPECT_EQ(wrong.failure, ResolveFailure::kWrongCode) << attempt;
    EXPECT_EQ(wrong.errorNumber, Text("-9"));
    EXPECT_FALSE(wrong.accepted);
  }
  EXPECT_EQ(Resolve(service_.LockedShareUrl(), "x7k2").outcome.failure, ResolveFailure::kCaptcha);
  EXPECT_TRUE(service_.ApiTargets().empty());
}

// A share with no code skips verify entirely and asks the endpoint with the plain target the fake
// expects for an unlocked share.
TEST_F(UnlockTest, AShareWithoutACodeResolvesAsBefore) {
  service_.SetAnswer(kAnswer);
  const testing_support::ResolvedFiles share = Resolve(service_.ShareUrl(), "");
  EXPECT_TRUE(share.outcome.ok());
  EXPECT_TRUE(service_.VerifyRequests().empty());
  EXPECT_EQ(service_.ApiTargets(), std::vector<std::string>{FakeShareService::ExpectedApiTarget()});
}

// The share page's host is a local port from ClosedLocalPort. Even with a code given, the outcome
// is kNoPage, because the share page itself could not be fetched.
TEST_F(UnlockTest, AServiceThatCannotBeReachedGivesNoPage) {
  const std::string gone = "http://127.0.0.1:" + std::to_string(testing_support::ClosedLocalPort());
  EXPECT_EQ(Resolve(gone + "/s/1AbC", "x7k2").outcome.failure, ResolveFailure::kNoPage);
}

}  // namespace
}  // namespace quorvel
