// WebRequest against the recording fake of the internet client: the exact calls it makes, the
// flag word, the header block, the body it sends, and what it writes back.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "recording_internet.h"
#include "support/text_printing.h"
#include "web/web_request.h"

namespace quorvel {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing_support::AsBytes;
using testing_support::Fake;
using testing_support::RecordingInternet;
using testing_support::T;

// The agent as the fake prints it, quoted; InternetOpenA receives it whenever the given header
// lines hold no User-Agent line.
constexpr char kDefaultAgentArg[] = R"x("Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)")x";
// The block the fake delivers unless a test sets another; tests that read the response headers
// expect this text back unchanged.
constexpr char kOk[] = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n";

// Each test starts from a fresh fake that answers with kOk. Tests that loop over cases call SetUp
// again for each case, so every request's handles are again h1, h2, h3 and the recorded calls hold
// that request alone.
class WebRequestFake : public testing::Test {
 protected:
  void SetUp() override {
    // Assigning a new RecordingInternet clears the recorded calls and the handle counter along
    // with every answer switch.
    Fake() = RecordingInternet{};
    Fake().rawHeaders = kOk;
  }

  // The recorded call that begins with `name`; fails the test when there is none.
  static std::string CallOf(const std::string& name) {
    // The first match is returned, which is enough for names called once per request;
    // InternetReadFile and InternetQueryDataAvailable repeat, so tests count those themselves.
    for (const std::string& call : Fake().calls) {
      // The appended "(" makes a name match only the whole function name, not a longer name that
      // begins with it.
      if (call.starts_with(name + "(")) return call;
    }
    // FAIL() cannot be used here because it returns from a function with no value; ADD_FAILURE
    // records the failure, and the empty string then also fails the caller's comparison.
    ADD_FAILURE() << "no call of " << name;
    return {};
  }
};

// A header block as the fake shows it: quoted, with \r and \n written out.
std::string Shown(const std::string& block) {
  // Only \r and \n are escaped, so this agrees with the fake's quoting only for blocks free of
  // quotes, backslashes and other control bytes, which holds for every block these tests build.
  std::string shown = "\"";
  for (char c : block) {
    shown += c == '\r' ? "\\r" : c == '\n' ? "\\n" : std::string(1, c);
  }
  return shown + "\"";
}

TEST_F(WebRequestFake, WithEveryOptionOmittedMakesTheseCallsInThisOrder) {
  // Three pieces: a short one, one of 1500 bytes that is longer than a single read so it arrives
  // in two, and one holding a zero byte, which must not cut the body short.
  Fake().bodyPieces = {"he", std::string(1500, 'x'), std::string("\0z", 2)};
  // The host goes to InternetConnectA in lower case with the port 88 taken from the address, while
  // the path and query keep their case; the Referer line carries the address exactly as given.
  const std::string url = "HTTP://WEB.Example.COM:88/Dir/File?A=1";
  const Bytes body = WebRequest(Text(url));

  EXPECT_EQ(body, AsBytes("he" + std::string(1500, 'x') + std::string("\0z", 2)));
  // With no header lines given, the block holds just the four default lines joined by \r\n, with
  // no \r\n after the last; its length in bytes is the header length passed to HttpSendRequestA.
  const std::string block = "Accept: */*\r\nReferer: " + url +
                            "\r\nAccept-Language: zh-cn"
                            "\r\nContent-Type: application/x-www-form-urlencoded";
  // h1 comes from InternetOpenA, h2 from InternetConnectA and h3 from HttpOpenRequestA, so every
  // query, read and option concerns the request handle.
  const std::string query = "InternetQueryDataAvailable(h3, &n, 0, 0)";
  // Each read is handed a zero-filled buffer of exactly the size asked for.
  const auto read = [](int size) {
    const std::string n = std::to_string(size);
    return "InternetReadFile(h3, [" + n + " zero bytes], " + n + ", &n)";
  };
  // The last query reports nothing left, so no read follows it. The header query comes after the
  // body, and the handles close innermost first: h3, h2, then h1.
  EXPECT_THAT(
      Fake().calls,
      ElementsAre(std::string("InternetOpenA(") + kDefaultAgentArg + ", 1, null, null, 0)",
                  R"(InternetConnectA(h1, "web.example.com", 88, null, null, 3, 0, 0))",
                  R"(HttpOpenRequestA(h2, "GET", "/Dir/File?A=1", "HTTP/1.1", null, null, )"
                  "0x80004010, 0)",
                  // The time-outs: 30 s to connect, 60 s for each send and each receive.
                  "InternetSetOptionA(h3, 2, &30000, 4)", "InternetSetOptionA(h3, 5, &60000, 4)",
                  "InternetSetOptionA(h3, 6, &60000, 4)",
                  "HttpSendRequestA(h3, " + Shown(block) + ", " + std::to_string(block.size()) +
                      R"(, "", 0))",
                  // What has come in, at most 1024 bytes at a time: "he", then 1024 and 476 bytes
                  // of the 1500, then the last two, then nothing more.
                  query, read(2), query, read(1024), query, read(476), query, read(2), query,
                  "HttpQueryInfoA(h3, 22, [5000 spaces], 5000, null)", "InternetCloseHandle(h3)",
                  "InternetCloseHandle(h2)", "InternetCloseHandle(h1)"));
}

// One address, the two switches, and the flag word, printed in hex, that HttpOpenRequestA must
// receive for them.
struct FlagCase {
  const char* url;
  bool givesCookies;
  bool noRedirect;
  const char* flags;
};

TEST_F(WebRequestFake, FlagWordFollowsSchemeCookiesAndRedirect) {
  // The words follow from http's 0x80004010: https has 0x800000 where http has 0x4000, giving
  // 0x80800010; given cookies add 0x80000 and noRedirect adds 0x200000. So https with both is
  // 0x80800010 + 0x80000 + 0x200000 = 0x80A80010. The scheme is compared without regard to case,
  // and an address without one is treated as http.
  const FlagCase cases[] = {
      {"http://a.example/", false, false, "0x80004010"},
      {"https://a.example/", false, false, "0x80800010"},
      {"HTTPS://a.example/", false, false, "0x80800010"},
      {"a.example/", false, false, "0x80004010"},
      {"http://a.example/", true, false, "0x80084010"},
      {"http://a.example/", false, true, "0x80204010"},
      {"https://a.example/", true, true, "0x80A80010"},
  };
  for (const FlagCase& c : cases) {
    SCOPED_TRACE(std::string(c.url) + (c.givesCookies ? " cookies" : "") +
                 (c.noRedirect ? " noRedirect" : ""));
    // The fixture runs SetUp once per TEST_F, so each case resets the fake by hand.
    SetUp();
    Text cookies;
    // Only whether a sendCookies pointer is given changes the flags; the text stays empty.
    WebRequest(c.url, 0, Text(), c.givesCookies ? &cookies : nullptr, nullptr, nullptr, nullptr,
               c.noRedirect);
    EXPECT_EQ(CallOf("HttpOpenRequestA"),
              std::string(R"(HttpOpenRequestA(h2, "GET", "/", "HTTP/1.1", null, null, )") +
                  c.flags + ", 0)");
  }
}

TEST_F(WebRequestFake, PortComesFromTheAddressOrItsScheme) {
  // With no port, the scheme gives 80 or 443. An empty port after the colon gives 0, and leading
  // zeros are read as a decimal number: "0000000000000080" gives 80. 65535 is the largest port
  // accepted; 65536 is refused in the test of refused addresses.
  const std::pair<const char*, const char*> cases[] = {
      {"http://a.example/", R"("a.example", 80,)"},
      {"https://a.example/", R"("a.example", 443,)"},
      {"http://a.example:8443/", R"("a.example", 8443,)"},
      {"http://a.example:/", R"("a.example", 0,)"},
      {"http://a.example:65535/", R"("a.example", 65535,)"},
      {"http://a.example:0000000000000080/", R"("a.example", 80,)"},
  };
  for (const auto& [url, expected] : cases) {
    SCOPED_TRACE(url);
    SetUp();
    WebRequest(url);
    // The expected text runs from the host to the comma after the port, so a port such as 80
    // cannot match inside 8443.
    EXPECT_THAT(CallOf("InternetConnectA"), testing::HasSubstr(expected));
  }
}

// The values every out-parameter holds before a call that must leave them alone.
struct OutParameters {
  // Each field holds a distinct, non-empty value, so that a clear or an overwrite by WebRequest is
  // seen.
  Text sendCookies = "keep=1";
  Text receivedCookies = "old=2";
  Text extraHeaders = "X-Keep: 3";
  Text responseHeaders = "previous";
  Bytes postBytes;

  // The fullest call: method 1 with a post text and every out-pointer given; postBytes starts
  // empty.
  Bytes Call(const Text& url) {
    return WebRequest(url, 1, "text", &sendCookies, &receivedCookies, &extraHeaders,
                      &responseHeaders, false, &postBytes);
  }
  void ExpectUntouched() const {
    EXPECT_EQ(sendCookies, "keep=1");
    EXPECT_EQ(receivedCookies, "old=2");
    EXPECT_EQ(extraHeaders, "X-Keep: 3");
    EXPECT_EQ(responseHeaders, "previous");
    // An empty postBytes afterwards also shows that the post text was never copied into it, which
    // a completed POST does.
    EXPECT_THAT(postBytes, IsEmpty());
  }
};

TEST_F(WebRequestFake, HandleNotObtainedClosesWhatWasOpenedAndWritesNothing) {
  const std::string open = std::string("InternetOpenA(") + kDefaultAgentArg + ", 1, null, null, 0)";
  const std::string connect = R"(InternetConnectA(h1, "a.example", 80, null, null, 3, 0, 0))";
  const std::string request =
      R"(HttpOpenRequestA(h2, "POST", "/", "HTTP/1.1", null, null, 0x80084010, 0))";
  // A member pointer into the fake selects the one switch that fails, next to the exact calls
  // expected for that failure.
  struct Case {
    bool RecordingInternet::*fails;
    std::vector<std::string> calls;
  };
  // The failed open records InternetCloseHandle(null) first, then every handle already given out
  // is closed, innermost first. The request uses POST because the method is 1, and its flag word
  // 0x80084010 is http's with 0x80000 for the given cookies.
  const Case cases[] = {
      {&RecordingInternet::failOpen, {open, "InternetCloseHandle(null)"}},
      {&RecordingInternet::failConnect,
       {open, connect, "InternetCloseHandle(null)", "InternetCloseHandle(h1)"}},
      {&RecordingInternet::failRequest,
       {open, connect, request, "InternetCloseHandle(null)", "InternetCloseHandle(h2)",
        "InternetCloseHandle(h1)"}},
  };
  for (const Case& c : cases) {
    // The number of expected calls differs for each case, so it names the case.
    SCOPED_TRACE(c.calls.size());
    SetUp();
    Fake().*c.fails = true;
    // A body is ready, so any read made after the failure would show among the calls.
    Fake().bodyPieces = {"never read"};
    OutParameters out;
    EXPECT_THAT(out.Call("http://a.example/"), IsEmpty());
    EXPECT_EQ(Fake().calls, c.calls);
    out.ExpectUntouched();
  }
}

TEST_F(WebRequestFake, AddressWithControlByteOrImpossiblePortIsNotSent) {
  // Refused: any byte below 0x20, or 0x7F, anywhere in the address, the scheme included, and any
  // port outside 0 to 65535, however many digits it has.
  const std::string refused[] = {
      "http://a.example/x\r\nX-Injected: 1",
      "http://a.example/x\nHost: b.example",
      "http://a.example/\r",
      "http://a.example/\ta",
      "http://a.example/\x01",
      "\x1fhttp://a.example/",
      "http://a.example/\x7F",
      "http://a.example:65536/",
      "http://a.example:-1/",
      // Digits that wrap around 32 bits to 80 and to 0.
      "http://127.0.0.1:4294967376/",
      "http://a.example:4294967296/",
      "http://a.example:99999999999999999999999/",
  };
  for (const std::string& url : refused) {
    SCOPED_TRACE(url);
    SetUp();
    OutParameters out;
    EXPECT_THAT(out.Call(Text(url)), IsEmpty());
    // Not even InternetOpenA is called, so the address is checked before anything is opened and
    // nothing needs closing.
    EXPECT_THAT(Fake().calls, IsEmpty());
    out.ExpectUntouched();
  }
}

TEST_F(WebRequestFake, SendFailureStillReadsClosesAndMerges) {
  // Without a header block, the header query fails and leaves its buffer untouched.
  Fake().rawHeaders.reset();  // no answer
  Text sendCookies = "a=1;b=2";
  Text receivedCookies = "stale";
  Text responseHeaders;
  const Bytes body = WebRequest("http://a.example/", 0, Text(), &sendCookies, &receivedCookies,
                                nullptr, &responseHeaders);
  EXPECT_THAT(body, IsEmpty());
  // The untouched 5000-space buffer comes back as the response headers.
  EXPECT_EQ(responseHeaders, BlankText(5000));
  // "stale" is cleared rather than kept, because no Set-Cookie line could be read.
  EXPECT_EQ(receivedCookies, "");
  // The given cookies are still rewritten: "a=1;b=2" comes back as "a=1; b=2", so the merge runs
  // even when nothing was received.
  EXPECT_EQ(sendCookies, "a=1; b=2");
  // Only the closing calls are checked, together with h1 coming last, so the exact order of the
  // earlier calls does not matter here.
  EXPECT_THAT(Fake().calls,
              testing::IsSupersetOf({"InternetCloseHandle(h3)", "InternetCloseHandle(h2)",
                                     "InternetCloseHandle(h1)"}));
  EXPECT_EQ(Fake().calls.back(), "InternetCloseHandle(h1)");
}

TEST_F(WebRequestFake, BodyStillComingWhenTheTimeIsUpEndsAsAFailedReadWould) {
  // A total of 0 ms has already passed when the first read returns, so no second read is made even
  // though the fake still holds a piece.
  Fake().limits.total = 0;  // up by the time the first read returns
  Fake().bodyPieces = {"first", "never read"};
  Fake().rawHeaders = "HTTP/1.1 200 OK\r\nSet-Cookie: a=1\r\n\r\n";
  Text receivedCookies;
  Text responseHeaders;
  EXPECT_EQ(WebRequest("http://a.example/", 0, Text(), nullptr, &receivedCookies, nullptr,
                       &responseHeaders),
            AsBytes("first"));
  EXPECT_EQ(
      std::count_if(Fake().calls.begin(), Fake().calls.end(),
                    [](const std::string& call) { return call.starts_with("InternetReadFile("); }),
      1);
  // Headers and cookies are still read after the time limit cut the body short.
  EXPECT_EQ(responseHeaders, T(*Fake().rawHeaders));
  EXPECT_EQ(receivedCookies, "a=1");
  EXPECT_EQ(Fake().calls.back(), "InternetCloseHandle(h1)");
}

// With a body limit no read asks for more than is left of it, and none is made once it is
// reached; the header block is still read.
TEST_F(WebRequestFake, BodyLimitStopsReadingThere) {
  struct Case {
    std::size_t limit;
    std::string body;
    std::vector<int> reads;  // the sizes InternetReadFile is asked for
  };
  // Each read asks for at most what is left of the limit. With 3, the first read asks for 2 bytes
  // ("he") and the next for 1, which the fake cuts from the 1500-byte piece. With 1027, the reads
  // ask for 2, 1024 and 1. A limit of 0 makes no read at all, and a limit larger than the
  // 1502-byte body reads as if there were none.
  const Case cases[] = {
      {0, "", {}},
      {3, "hex", {2, 1}},
      {1026, "he" + std::string(1024, 'x'), {2, 1024}},
      {1027, "he" + std::string(1025, 'x'), {2, 1024, 1}},
      {5000, "he" + std::string(1500, 'x'), {2, 1024, 476}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.limit);
    SetUp();
    Fake().bodyPieces = {"he", std::string(1500, 'x')};
    Text headers;
    // true is noRedirect, Text() gives no proxy, and the last argument is the body limit.
    EXPECT_EQ(WebRequest("http://a.example/", 0, Text(), nullptr, nullptr, nullptr, &headers,
                         true, nullptr, Text(), c.limit),
              AsBytes(c.body));
    std::vector<int> reads;
    for (const std::string& call : Fake().calls) {
      if (!call.starts_with("InternetReadFile(")) continue;
      // The size asked for is the number just before ", &n)"; it is found from the right, so the
      // buffer text "[N zero bytes]" earlier in the call is skipped.
      const std::size_t count = call.rfind(", &n)");
      reads.push_back(std::stoi(call.substr(call.rfind(", ", count - 1) + 2)));
    }
    EXPECT_EQ(reads, c.reads);
    EXPECT_EQ(headers, Text(kOk));
    EXPECT_EQ(Fake().calls.back(), "InternetCloseHandle(h1)");
  }
}

// The header lines given, the cookies (null: no sendCookies pointer), the agent as InternetOpenA
// shows it, and the block expected back in extraHeaders.
struct BlockCase {
  const char* extraHeaders;
  const char* cookies;  // null: sendCookies omitted
  const char* agentArg;
  std::string block;
};

TEST_F(WebRequestFake, HeaderBlockIsCompletedWithTheDefaultLines) {
  const std::string url = "http://a.example/p";
  const std::string tail = "\r\nReferer: " + url +
                           "\r\nAccept-Language: zh-cn"
                           "\r\nContent-Type: application/x-www-form-urlencoded";
  // The given lines come first, then whichever of Accept, Referer, Accept-Language and
  // Content-Type they lack, then a Cookie line when the given cookies are non-empty. A name is
  // found in the given lines only in its exact case for Accept, since "accept:" still gets an
  // Accept line, but in any case for the User-Agent that becomes the agent. An empty User-Agent
  // value gives a null agent, and a given Cookie line is kept with a second one added after it.
  const BlockCase cases[] = {
      {"", nullptr, kDefaultAgentArg, "Accept: */*" + tail},
      {"User-Agent: X", nullptr, R"("X")", "User-Agent: X\r\nAccept: */*" + tail},
      {"Accept: text/html", nullptr, kDefaultAgentArg, "Accept: text/html" + tail},
      {"accept: text/html", nullptr, kDefaultAgentArg, "accept: text/html\r\nAccept: */*" + tail},
      {"Content-Type: text/plain", nullptr, kDefaultAgentArg,
       "Content-Type: text/plain\r\nAccept: */*\r\nReferer: " + url + "\r\nAccept-Language: zh-cn"},
      {"Referer: http://r.example/\r\nAccept-Language: en", nullptr, kDefaultAgentArg,
       "Referer: http://r.example/\r\nAccept-Language: en\r\nAccept: */*"
       "\r\nContent-Type: application/x-www-form-urlencoded"},
      {"", "", kDefaultAgentArg, "Accept: */*" + tail},
      {"Cookie: z=9", "a=1; b=2", kDefaultAgentArg,
       "Cookie: z=9\r\nAccept: */*" + tail + "\r\nCookie: a=1; b=2"},
      // The agent: the value of the User-Agent line, also when it is the last line or spelt in
      // another case, and never more than that line.
      {"User-Agent: A\r\nX-B: 1", nullptr, R"("A")",
       "User-Agent: A\r\nX-B: 1\r\nAccept: */*" + tail},
      {"X-B: 1\r\nUser-Agent: B", nullptr, R"("B")",
       "X-B: 1\r\nUser-Agent: B\r\nAccept: */*" + tail},
      {"user-agent: C\r\nX-D: 2", nullptr, R"("C")",
       "user-agent: C\r\nX-D: 2\r\nAccept: */*" + tail},
      {"User-Agent:", nullptr, "null", "User-Agent:\r\nAccept: */*" + tail},
  };
  for (const BlockCase& c : cases) {
    SCOPED_TRACE(c.extraHeaders);
    SetUp();
    Text extraHeaders = c.extraHeaders;
    // The cookies are given only when the case has a text for them; an empty text adds no Cookie
    // line.
    Text cookies = c.cookies != nullptr ? c.cookies : "";
    WebRequest(Text(url), 0, Text(), c.cookies != nullptr ? &cookies : nullptr, nullptr,
               &extraHeaders);
    EXPECT_EQ(extraHeaders, Text(c.block));
    EXPECT_EQ(CallOf("InternetOpenA"),
              std::string("InternetOpenA(") + c.agentArg + ", 1, null, null, 0)");
    // The header length passed must be the completed block's size, and no body is sent.
    EXPECT_THAT(CallOf("HttpSendRequestA"),
                testing::HasSubstr(", " + std::to_string(c.block.size()) + R"(, "", 0))"));
  }
}

TEST_F(WebRequestFake, BodyIsSentForEveryMethodButZero) {
  struct Case {
    int method;
    const char* postText;
    std::string postBytes;  // given as this, "" meaning given empty
    const char* verb;
    std::string sentBody;  // as the fake shows it
    std::string postBytesAfter;
  };
  // Method 0 is GET with nothing sent, whatever it is given. Method 1 is POST, and any other
  // value, such as 2 or 7, sends the body under GET. Non-empty postBytes are sent instead of
  // postText and kept; empty ones are filled with the text that was sent. A POST with neither text
  // nor bytes passes null and 0, while GET shows an empty quoted text.
  const Case cases[] = {
      {0, "a=1", "", "GET", R"("", 0)", ""},
      {1, "a=1", "", "POST", R"("a=1", 3)", "a=1"},
      {2, "a=1", "", "GET", R"("a=1", 3)", "a=1"},
      {7, "a=1", "", "GET", R"("a=1", 3)", "a=1"},
      {1, "a=1", std::string("b\0c", 3), "POST", R"("b\x00c", 3)", std::string("b\0c", 3)},
      {0, "", std::string("b\0c", 3), "GET", R"("", 0)", std::string("b\0c", 3)},
      {1, "", "", "POST", "null, 0", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "method " << c.method << " postText " << c.postText);
    SetUp();
    // An empty string gives empty Bytes, which still counts as postBytes given.
    Bytes postBytes = AsBytes(c.postBytes);
    WebRequest("http://a.example/", c.method, c.postText, nullptr, nullptr, nullptr, nullptr, false,
               &postBytes);
    EXPECT_THAT(CallOf("HttpOpenRequestA"),
                testing::StartsWith(std::string("HttpOpenRequestA(h2, \"") + c.verb + "\""));
    EXPECT_THAT(CallOf("HttpSendRequestA"), testing::EndsWith(", " + c.sentBody + ")"));
    EXPECT_EQ(postBytes, AsBytes(c.postBytesAfter));
  }
}

TEST_F(WebRequestFake, ProxyIsMarkedForPlainHttpOnly) {
  // With a proxy, InternetOpenA gets access type 3, the proxy and an empty bypass list. For http
  // the proxy is prefixed "http="; for https, upper-case scheme included, it goes as given.
  WebRequest("http://a.example/", 0, Text(), nullptr, nullptr, nullptr, nullptr, false, nullptr,
             "10.9.8.7:3128");
  EXPECT_EQ(CallOf("InternetOpenA"), std::string("InternetOpenA(") + kDefaultAgentArg +
                                         R"(, 3, "http=10.9.8.7:3128", "", 0))");
  // SetUp by hand clears the first request's calls, so CallOf finds the second request's open.
  SetUp();
  WebRequest("HTTPS://a.example/", 0, Text(), nullptr, nullptr, nullptr, nullptr, false, nullptr,
             "10.9.8.7:3128");
  EXPECT_EQ(CallOf("InternetOpenA"),
            std::string("InternetOpenA(") + kDefaultAgentArg + R"(, 3, "10.9.8.7:3128", "", 0))");
}

TEST_F(WebRequestFake, SetCookieLinesGiveNormalisedHeadersAndReceivedCookies) {
  Fake().rawHeaders =
      "HTTP/1.1 200 OK\r\nSet-Cookie: a=1; path=/\r\nset-cookie: b=2\r\n"
      "SET-COOKIE: c=3;Path=/x\r\nX-Other: 4\r\n\r\n";
  Text received;
  Text headers;
  WebRequest("http://a.example/", 0, Text(), nullptr, &received, nullptr, &headers);
  // Only the names of the Set-Cookie lines are rewritten to one spelling; their values and every
  // other line stay as they came.
  EXPECT_EQ(headers,
            "HTTP/1.1 200 OK\r\nSet-Cookie: a=1; path=/\r\nSet-Cookie: b=2\r\n"
            "Set-Cookie: c=3;Path=/x\r\nX-Other: 4\r\n\r\n");
  // The name=value part of each line, up to its first ';', joined by "; " in the order the lines
  // came.
  EXPECT_EQ(received, "a=1; b=2; c=3");

  SetUp();
  Fake().rawHeaders = "HTTP/1.1 200 OK\r\nX-Other: 4\r\n\r\n";
  WebRequest("http://a.example/", 0, Text(), nullptr, &received, nullptr, &headers);
  // "received" still held the first request's cookies; a response without Set-Cookie clears it.
  EXPECT_EQ(received, "");
}

TEST_F(WebRequestFake, GivenCookiesTakeTheReceivedOnesMerged) {
  Fake().rawHeaders = "HTTP/1.1 200 OK\r\nSet-Cookie: b=3; path=/\r\nSet-Cookie: c=4\r\n\r\n";
  Text cookies = "a=1; b=2";
  Text received;
  WebRequest("http://a.example/", 0, Text(), &cookies, &received);
  // The received cookies come first and the given ones follow only when their name was not
  // received: b=2 gives way to b=3, while a=1 is kept.
  EXPECT_EQ(cookies, "b=3; c=4; a=1");
  // With sendCookies given, the received text is joined by ';' without a space, unlike the
  // previous test where it was not given.
  EXPECT_EQ(received, "b=3;c=4");
  // The Cookie line carries the given text as it was before the merge.
  EXPECT_THAT(CallOf("HttpSendRequestA"), testing::HasSubstr(R"(\r\nCookie: a=1; b=2")"));
}

TEST_F(WebRequestFake, HeaderBlockThatDoesNotFitLeavesSpacesAndNoCookies) {
  const std::string head = "HTTP/1.1 200 OK\r\nSet-Cookie: a=1\r\nX-Pad: ";
  // Builds a block of exactly `size` bytes by padding the X-Pad value: the head, the padding, and
  // the 4 bytes of "\r\n\r\n".
  const auto blockOf = [&](std::size_t size) {
    return head + std::string(size - head.size() - 4, 'p') + "\r\n\r\n";
  };
  Fake().bodyPieces = {"body"};
  // 5000 bytes plus the terminating zero do not fit the 5000-byte buffer, so the query fails; 4999
  // bytes fit exactly.
  Fake().rawHeaders = blockOf(5000);
  Text received = "stale";
  Text headers;
  EXPECT_EQ(WebRequest("http://a.example/", 0, Text(), nullptr, &received, nullptr, &headers),
            AsBytes("body"));
  // The failed query leaves spaces and no cookies, yet the body was still returned.
  EXPECT_EQ(headers, BlankText(5000));
  EXPECT_EQ(received, "");

  SetUp();
  Fake().rawHeaders = blockOf(4999);
  WebRequest("http://a.example/", 0, Text(), nullptr, &received, nullptr, &headers);
  EXPECT_EQ(headers, Text(blockOf(4999)));
  EXPECT_EQ(received, "a=1");
}

// Only the first colon separates, so "a:88" keeps its own. The value is trimmed of spaces and also
// of the bytes around v in the second case, but a tab or \r at either end stays, as the last case
// shows. No colon, or nothing after it, gives an empty text.
TEST(HeaderValue, IsTheTrimmedTextAfterTheFirstColon) {
  EXPECT_EQ(HeaderValue("Host: a:88"), "a:88");
  EXPECT_EQ(HeaderValue(T("Name:\xA1\xA1 v \xA1\xA1")), "v");
  EXPECT_EQ(HeaderValue("Name:"), "");
  EXPECT_EQ(HeaderValue("no colon"), "");
  EXPECT_EQ(HeaderValue(""), "");
  EXPECT_EQ(HeaderValue("X:\tv\r"), "\tv\r");
}

}  // namespace
}  // namespace quorvel
