// WebRequest through the real internet client (libcurl, or WinInet under Wine) against local
// servers that misbehave: a refused connection, a reset or a stall in the middle of the body, a
// server that never answers or trickles for ever, header blocks too large for the buffer, redirect
// loops, and answers that are no success or not what the client asked for.
//
// The program's time limits are replaced by limits of seconds (below), so that a fault that only
// a limit ends is over quickly. The tests assert what comes back, never how long it took; a limit
// that failed to end an exchange shows as the test program timing out.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "no_answer.h"
#include "platform/internet.h"
#include "support/http_server.h"
#include "support/text_printing.h"
#include "support/wine.h"
#include "textkit/markers.h"
#include "web/web_request.h"

namespace quorvel::platform {

// In place of the program's limits (time_limits.cpp, which is then not linked).
RequestTimeLimits TimeLimits() { return {.connect = 2'000, .stall = 1'000, .total = 3'000}; }

}  // namespace quorvel::platform

namespace quorvel {
namespace {

using testing::IsEmpty;
using testing::StartsWith;
using testing_support::AsBytes;
using testing_support::Delivery;
using testing_support::ExpectNoAnswerHeaders;
using testing_support::HttpRequest;
using testing_support::HttpResponse;
using testing_support::HttpServer;
using testing_support::RunningUnderWine;

// A body in which every prefix differs from every other of its length: a b c ... z a b ...
std::string Letters(std::size_t size) {
  std::string letters;
  for (std::size_t i = 0; i < size; ++i) letters += static_cast<char>('a' + i % 26);
  return letters;
}

struct Outcome {
  Bytes body;
  Text responseHeaders = "stale";
  Text receivedCookies = "stale";
};

Outcome Fetch(const std::string& url, bool noRedirect = false) {
  Outcome out;
  out.body = WebRequest(Text(url), 0, Text(), nullptr, &out.receivedCookies, nullptr,
                        &out.responseHeaders, noRedirect);
  return out;
}

Outcome FetchFrom(const HttpResponse& response, bool noRedirect = false) {
  HttpServer server([&](const HttpRequest&) { return response; });
  return Fetch(server.Url("/fault"), noRedirect);
}

void ExpectNoAnswer(const Outcome& out) {
  EXPECT_THAT(out.body, IsEmpty());
  EXPECT_EQ(out.receivedCookies, "");
  ExpectNoAnswerHeaders(out.responseHeaders);
}

TEST(WebRequestFaults, NoAnswerGivesTheEmptyBodyAndNoHeaders) {
  {
    SCOPED_TRACE("connection refused");
    ExpectNoAnswer(Fetch("http://127.0.0.1:" + std::to_string(testing_support::ClosedLocalPort())));
  }
  {
    SCOPED_TRACE("accepted, but not a byte in answer: the receive time-out ends it");
    ExpectNoAnswer(FetchFrom({.body = "never sent", .delivery = Delivery::kSilent}));
  }
}

TEST(WebRequestFaults, BodyCutShortGivesWhatWasReadBeforeTheFault) {
  struct Case {
    const char* name;
    Delivery delivery;
    std::size_t sentBeforeTheFault;
  };
  const std::string body = Letters(4000);
  const Case cases[] = {
      {"reset after half the body", Delivery::kResetMidBody, body.size() / 2},
      // The receive time-out ends it; under libcurl, whose byte-rate floor reacts slowly, maybe
      // the total limit first.
      {"silent after half the body", Delivery::kStallMidBody, body.size() / 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome out = FetchFrom({.body = body, .delivery = c.delivery});
    EXPECT_THAT(out.body, testing::Not(IsEmpty()));
    EXPECT_LE(out.body.size(), c.sentBeforeTheFault);
    EXPECT_EQ(out.body, AsBytes(body.substr(0, out.body.size())));
    EXPECT_THAT(out.responseHeaders.str(), StartsWith("HTTP/1.1 200 OK\r\n"));
  }
}

TEST(WebRequestFaults, BodyTrickledForEverEndsAtTheTotalLimit) {
  // Fast enough that neither the receive time-out nor a byte-rate floor ends it, and far too
  // long to arrive within the total limit (8 bytes every 10 ms: 4 MB take over an hour).
  const std::string body = Letters(4 << 20);
  const Outcome out = FetchFrom({.body = body, .delivery = Delivery::kTrickle});
  EXPECT_THAT(out.body, testing::Not(IsEmpty()));
  EXPECT_LT(out.body.size(), body.size());
  EXPECT_EQ(out.body, AsBytes(body.substr(0, out.body.size())));
  EXPECT_THAT(out.responseHeaders.str(), StartsWith("HTTP/1.1 200 OK\r\n"));
}

TEST(WebRequestFaults, AnswersThatAreNoSuccessOrNotAskedForComeBackAsTheyCame) {
  // The bytes of "a" compressed with gzip, sent although the request asked for no encoding.
  const std::string gzip(
      "\x1F\x8B\x08\x00\x00\x00\x00\x00\x00\x03\x4B\x04\x00\x43\xBE\xB7\xE8"
      "\x01\x00\x00\x00",
      21);
  struct Case {
    const char* name;
    HttpResponse response;
    const char* statusLine;
  };
  const Case cases[] = {
      {"404 with a body",
       {.status = 404, .reason = "Not Found", .body = "no such share"},
       "HTTP/1.1 404 Not Found\r\n"},
      {"zero bytes in the body", {.body = std::string("a\0b\0\0c", 6)}, "HTTP/1.1 200 OK\r\n"},
      {"gzip unasked",
       {.headers = {{"Content-Encoding", "gzip"}}, .body = gzip},
       "HTTP/1.1 200 OK\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome out = FetchFrom(c.response);
    EXPECT_EQ(out.body, AsBytes(c.response.body));
    EXPECT_THAT(out.responseHeaders.str(), StartsWith(c.statusLine));
  }
}

TEST(WebRequestFaults, RedirectLoopEndsWithoutAnAnswerUnlessNoRedirectStopsIt) {
  HttpServer server([](const HttpRequest&) {
    return HttpResponse{
        .status = 302, .reason = "Found", .headers = {{"Location", "/loop"}}, .body = "again"};
  });

  const Outcome stopped = Fetch(server.Url("/loop"), /*noRedirect=*/true);
  EXPECT_EQ(stopped.body, AsBytes("again"));
  EXPECT_THAT(stopped.responseHeaders.str(), StartsWith("HTTP/1.1 302 Found\r\n"));
  EXPECT_EQ(TextBetween(stopped.responseHeaders, "Location: ", "\r\n"), "/loop");
  EXPECT_EQ(server.Requests().size(), 1u);

  if (RunningUnderWine()) {
    GTEST_SKIP() << "Wine's WinInet follows a redirect loop without end, so the request would "
                    "never return (libcurl gives up after 30 redirects)";
  }
  ExpectNoAnswer(Fetch(server.Url("/loop")));
  EXPECT_GT(server.Requests().size(), 2u);
}

TEST(WebRequestFaults, HeaderLineTooLongForTheBuffer) {
  for (const std::size_t length : {std::size_t{6'000}, std::size_t{200'000}}) {
    SCOPED_TRACE(length);
    const Outcome out =
        FetchFrom({.headers = {{"X-Long", std::string(length, 'x')}}, .body = "kept"});
    if (RunningUnderWine()) {
      // Wine's WinInet cuts a header line after about 4 KB, so the block fits the buffer.
      EXPECT_EQ(out.body, AsBytes("kept"));
      EXPECT_THAT(out.responseHeaders.str(), StartsWith("HTTP/1.1 200 OK\r\nX-Long: xxxx"));
      EXPECT_LT(out.responseHeaders.size(), 5000u);
    } else if (length <= 100 * 1024) {
      EXPECT_EQ(out.body, AsBytes("kept"));
      EXPECT_EQ(out.responseHeaders, BlankText(5000));
    } else {
      // libcurl refuses a single header line of more than 100 KB and ends the exchange: no
      // answer at all, the body lost with it (a difference listed in the README).
      ExpectNoAnswer(out);
    }
  }
}

}  // namespace
}  // namespace quorvel
