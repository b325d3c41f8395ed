#include "web/web_request.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/internet.h"
#include "textkit/markers.h"
#include "textkit/number.h"
#include "web/cookies.h"
#include "web/url.h"

namespace quorvel {
namespace {

constexpr char kHttpVersion[] = "HTTP/1.1";
constexpr std::uint32_t kReadChunk = 1024;
constexpr int kHeaderBufferSize = 5000;

// One internet handle, closed when it goes out of scope, a null one included. Declared in the
// order internet, connection, request, the three are closed in the reverse order on every path.
class InternetHandle {
 public:
  explicit InternetHandle(platform::HINTERNET handle) : handle_(handle) {}
  ~InternetHandle() { platform::InternetCloseHandle(handle_); }
  InternetHandle(const InternetHandle&) = delete;
  InternetHandle& operator=(const InternetHandle&) = delete;

  platform::HINTERNET get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }

 private:
  platform::HINTERNET handle_;
};

// The port written in `url` fits in 16 bits. Its digits are judged as written, so that one with
// more digits than fit (4294967376) is not taken for the port they wrap around to (80). The port
// is read as UrlPort reads it: after the last ":" of the host part, leading white space, one sign,
// then decimal digits.
bool PortFits(const Text& url) {
  const Text host = UrlHost(url, false, true);
  const int colon = FindTextReverse(host, ":");
  if (colon == -1) return true;
  const Text port = ToHalfWidth(TextRight(host, TextLength(host) - colon));
  std::string_view s = port.view();
  while (!s.empty() && (s.front() == ' ' || (s.front() >= '\t' && s.front() <= '\r'))) {
    s.remove_prefix(1);
  }
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  std::uint32_t value = 0;
  for (; !s.empty() && s.front() >= '0' && s.front() <= '9'; s.remove_prefix(1)) {
    value = value * 10 + static_cast<std::uint32_t>(s.front() - '0');
    if (value > 0xFFFF) return false;
  }
  return !negative || value == 0;
}

// A control byte (DEL included) would end the request line or the Referer line early and let the
// rest of the address pass for header lines of its own; a port beyond 16 bits would reach another
// port.
bool CanBeSent(const Text& url) {
  const bool hasControlByte = std::any_of(url.view().begin(), url.view().end(),
                                          [](unsigned char c) { return c < 0x20 || c == 0x7F; });
  return !hasControlByte && PortFits(url);
}

// The client's time-outs for the exchange of `request`: a connection that is not made in time, or
// a send or receive that waits too long for the network, ends it.
void SetTimeOuts(platform::HINTERNET request, const platform::RequestTimeLimits& limits) {
  const auto set = [request](std::uint32_t option, std::uint32_t milliseconds) {
    platform::InternetSetOptionA(request, option, &milliseconds, sizeof milliseconds);
  };
  set(platform::INTERNET_OPTION_CONNECT_TIMEOUT, limits.connect);
  set(platform::INTERNET_OPTION_SEND_TIMEOUT, limits.stall);
  set(platform::INTERNET_OPTION_RECEIVE_TIMEOUT, limits.stall);
}

// The agent named by a "User-Agent:" line of the caller's, else the default one.
Text AgentFor(const Text& headers) {
  const int at = FindText(headers, "User-Agent:", 1, true);
  if (at == -1) return kDefaultAgent;
  Text agent = TrimBoth(TextBetween(headers, "User-Agent:", "\r\n"));
  if (agent.empty()) {
    // The line is the last one or spelt in another case: take the value of the line that holds
    // the name. On a one-line block such as "User-Agent: X" that is the value after the block's
    // first ":", and it never reaches into a following line.
    const int previousEnd = FindTextReverse(headers, "\r\n", at);
    const int lineStart = previousEnd == -1 ? 1 : previousEnd + 2;
    const int nextEnd = FindText(headers, "\r\n", at);
    const int lineEnd = nextEnd == -1 ? TextLength(headers) + 1 : nextEnd;
    agent = HeaderValue(TextMid(headers, lineStart, lineEnd - lineStart));
  }
  return agent;
}

// The caller's header lines completed with the default ones. The tests are case-sensitive and
// look at the block as built so far.
Text CompleteHeaderBlock(const Text& headers, const Text& url, const Text* sendCookies) {
  Text block = headers;
  if (block.empty()) {
    block = "Accept: */*";
  } else if (FindText(block, "Accept:") == -1) {
    block = ConcatText({block, "\r\nAccept: */*"});
  }
  if (FindText(block, "Referer:") == -1) block = ConcatText({block, "\r\nReferer: ", url});
  if (FindText(block, "Accept-Language:") == -1) {
    block = ConcatText({block, "\r\nAccept-Language: zh-cn"});
  }
  if (FindText(block, "Content-Type:") == -1) {
    block = ConcatText({block, "\r\nContent-Type: application/x-www-form-urlencoded"});
  }
  if (sendCookies != nullptr && !sendCookies->empty()) {
    block = ConcatText({block, "\r\nCookie: ", *sendCookies});
  }
  return block;
}

// "name=value" of every Set-Cookie line, without the attributes, joined by "; ".
Text CookiesSetBy(const Text& responseHeaders) {
  Text cookies;
  for (const Text& line : SplitText(responseHeaders, "\r\n")) {
    if (FindText(line, "Set-Cookie") == -1) continue;
    const Text cookie = FindText(line, ";") == -1
                            ? TrimBoth(ReplaceText(line, "Set-Cookie:", Text(), 1, std::nullopt,
                                                   /*caseSensitive=*/false))
                            : TrimBoth(TextBetween(line, "Set-Cookie:", ";"));
    cookies = ConcatText({cookies, cookie, "; "});
  }
  return TextLeft(cookies, TextLength(cookies) - 2);
}

// Whether `url` starts with "https", in any case.
bool IsSecure(const Text& url) { return CompareText(ToLower(TextLeft(url, 5)), "https") == 0; }

// The session, with the agent (none when empty): direct, or through `proxy`. A plain request
// names the proxy for plain HTTP only ("http=host:port"), a secure one for every protocol.
InternetHandle OpenInternet(const Text& agent, const Text& proxy, bool secure) {
  const char* agentArg = agent.empty() ? nullptr : agent.c_str();
  if (proxy.empty()) {
    return InternetHandle(platform::InternetOpenA(agentArg, platform::INTERNET_OPEN_TYPE_DIRECT,
                                                  nullptr, nullptr, 0));
  }
  const Text proxyList = secure ? proxy : ConcatText({"http=", proxy});
  return InternetHandle(platform::InternetOpenA(agentArg, platform::INTERNET_OPEN_TYPE_PROXY,
                                                proxyList.c_str(), "", 0));
}

// A connection to the host and port of `url` (port 0: the scheme's default).
InternetHandle Connect(const InternetHandle& internet, const Text& url) {
  const Text host = UrlHost(url);
  return InternetHandle(platform::InternetConnectA(
      internet.get(), host.c_str(), static_cast<platform::INTERNET_PORT>(UrlPort(url)), nullptr,
      nullptr, platform::INTERNET_SERVICE_HTTP, 0, 0));
}

// The request's flags. The platform's cookie store stays out of a request whose caller keeps the
// cookies itself.
std::uint32_t RequestFlags(bool secure, bool callerKeepsCookies, bool noRedirect) {
  std::uint32_t flags = platform::INTERNET_FLAG_RELOAD | platform::INTERNET_FLAG_NEED_FILE;
  if (callerKeepsCookies) flags |= platform::INTERNET_FLAG_NO_COOKIES;
  if (noRedirect) flags |= platform::INTERNET_FLAG_NO_AUTO_REDIRECT;
  flags |=
      secure ? platform::INTERNET_FLAG_SECURE : platform::INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTPS;
  return flags;
}

// The request for the path and query of `url`.
InternetHandle OpenRequest(const InternetHandle& connection, const Text& url, const Text& verb,
                           std::uint32_t flags) {
  const Text path = UrlPath(url);
  return InternetHandle(platform::HttpOpenRequestA(connection.get(), verb.c_str(), path.c_str(),
                                                   kHttpVersion, nullptr, nullptr, flags, 0));
}

// Sends the request with the header block. Method 0 sends no body; any other sends `*postBytes`,
// or, when that is empty or not given, the bytes of `postText`, which then go back into
// `*postBytes`.
void SendRequest(platform::HINTERNET request, const Text& block, int method, const Text& postText,
                 Bytes* postBytes) {
  const auto blockLength = static_cast<std::uint32_t>(block.size());
  if (method == 0) {
    platform::HttpSendRequestA(request, block.c_str(), blockLength, "", 0);
    return;
  }
  Bytes ownBody;
  Bytes& sent = postBytes != nullptr ? *postBytes : ownBody;
  if (sent.empty()) sent = ToBytes(postText);
  platform::HttpSendRequestA(request, block.c_str(), blockLength,
                             sent.empty() ? nullptr : sent.data(),
                             static_cast<std::uint32_t>(sent.size()));
}

// The body in chunks of at most 1024 bytes, each read taking only what has come in: a read of a
// full chunk would wait until all of it had come, and a server that trickles its body could hold
// each one for as long as it liked. So every wait is bounded by the receive time-out, and a body
// still coming in at `deadline` ends there, as if the next read had failed. Nothing more to come,
// or a failure, ends the body too, and so does reaching `limit`: no read asks for more than is
// left of it. `*failed` tells whether a failed query or the deadline ended it.
Bytes ReadBody(platform::HINTERNET request, std::chrono::steady_clock::time_point deadline,
               std::optional<std::size_t> limit, bool* failed) {
  Bytes body;
  *failed = false;
  while (!limit || body.size() < *limit) {
    std::uint32_t available = 0;
    if (!platform::InternetQueryDataAvailable(request, &available, 0, 0)) {
      *failed = true;
      break;
    }
    if (available == 0) break;
    std::uint32_t wanted = std::min(available, kReadChunk);
    if (limit) {
      wanted = static_cast<std::uint32_t>(std::min<std::size_t>(wanted, *limit - body.size()));
    }
    std::array<std::uint8_t, kReadChunk> chunk{};
    std::uint32_t delivered = 0;
    platform::InternetReadFile(request, chunk.data(), wanted, &delivered);
    if (delivered == 0) break;
    body.insert(body.end(), chunk.begin(), chunk.begin() + std::min(delivered, wanted));
    if (std::chrono::steady_clock::now() >= deadline) {
      *failed = !limit || body.size() < *limit;
      break;
    }
  }
  return body;
}

// Whether a body read to its end without a failure is as long as the block's "Content-Length"
// says (a block without one, or with one that is no number, has nothing to compare with).
bool LengthAsAnnounced(const Bytes& body, const Text& headers) {
  const Text field = HeaderField(headers, "Content-Length");
  const std::string_view length = field.view();
  if (length.empty() || length.find_first_not_of("0123456789") != std::string_view::npos ||
      length.size() > 18) {
    return true;
  }
  std::uint64_t announced = 0;
  for (const char digit : length) announced = announced * 10 + static_cast<unsigned>(digit - '0');
  return body.size() >= announced;
}

// The raw header block of the answer, each "Set-Cookie" name spelt so whatever its case. The
// block fits only together with its terminating zero; otherwise the 5000 spaces of the buffer stay.
Text ReadHeaders(platform::HINTERNET request) {
  std::string buffer(kHeaderBufferSize, ' ');
  std::uint32_t bufferLength = kHeaderBufferSize;
  platform::HttpQueryInfoA(request, platform::HTTP_QUERY_RAW_HEADERS_CRLF, buffer.data(),
                           &bufferLength, nullptr);
  return ReplaceText(Text(std::move(buffer)), "Set-Cookie", "Set-Cookie", 1, std::nullopt,
                     /*caseSensitive=*/false);
}

// What one exchange brought back.
struct Answer {
  Bytes body;
  Text headers;
  bool complete = false;
};

// One exchange with WebRequest's parameters: opens the session, the connection and the request,
// sends the request and reads the answer. Nullopt when a handle cannot be opened; the header
// block is written back only once the request is open. Returning closes the handles that were
// opened, in the order request, connection, internet (the reverse of their declaration).
std::optional<Answer> FetchAnswer(const Text& url, int method, const Text& postText,
                                  const Text* sendCookies, Text* extraHeaders, bool noRedirect,
                                  Bytes* postBytes, const Text& proxy,
                                  std::optional<std::size_t> bodyLimit) {
  const bool secure = IsSecure(url);
  const Text givenHeaders = extraHeaders != nullptr ? *extraHeaders : Text();

  const InternetHandle internet = OpenInternet(AgentFor(givenHeaders), proxy, secure);
  if (!internet) return std::nullopt;
  const InternetHandle connection = Connect(internet, url);
  if (!connection) return std::nullopt;
  const Text verb = method == 1 ? "POST" : "GET";
  const InternetHandle request =
      OpenRequest(connection, url, verb, RequestFlags(secure, sendCookies != nullptr, noRedirect));
  if (!request) return std::nullopt;
  const platform::RequestTimeLimits limits = platform::TimeLimits();
  SetTimeOuts(request.get(), limits);

  const Text block = CompleteHeaderBlock(givenHeaders, url, sendCookies);
  if (extraHeaders != nullptr) *extraHeaders = block;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limits.total);
  SendRequest(request.get(), block, method, postText, postBytes);

  Answer answer;
  bool failed = false;
  answer.body = ReadBody(request.get(), deadline, bodyLimit, &failed);
  answer.headers = ReadHeaders(request.get());
  const bool limitReached = bodyLimit && answer.body.size() >= *bodyLimit;
  answer.complete = limitReached || (!failed && LengthAsAnnounced(answer.body, answer.headers));
  return answer;
}

}  // namespace

Text HeaderValue(const Text& line) {
  const int colon = FindText(line, ":");
  if (colon == -1) return Text();
  return TrimBoth(TextRight(line, TextLength(line) - colon));
}

Bytes WebRequest(const Text& url, int method, const Text& postText, Text* sendCookies,
                 Text* receivedCookies, Text* extraHeaders, Text* responseHeaders, bool noRedirect,
                 Bytes* postBytes, const Text& proxy, std::optional<std::size_t> bodyLimit,
                 bool* complete) {
  if (complete != nullptr) *complete = false;
  if (!CanBeSent(url)) return Bytes();
  std::optional<Answer> answer = FetchAnswer(url, method, postText, sendCookies, extraHeaders,
                                             noRedirect, postBytes, proxy, bodyLimit);
  if (!answer) return Bytes();
  // FetchAnswer has closed the handles; the cookies come out of the header block it read.
  Text cookies = CookiesSetBy(answer->headers);
  if (sendCookies != nullptr) MergeCookies(*sendCookies, cookies);
  if (responseHeaders != nullptr) *responseHeaders = std::move(answer->headers);
  if (receivedCookies != nullptr) *receivedCookies = std::move(cookies);
  if (complete != nullptr) *complete = answer->complete;
  return std::move(answer->body);
}

int HttpStatus(const Text& headers) {
  const std::string_view s = headers.view();
  if (!s.starts_with("HTTP/")) return 0;
  const std::size_t space = s.find(' ');
  if (space == std::string_view::npos || space + 4 > s.size()) return 0;
  int status = 0;
  for (std::size_t i = space + 1; i < space + 4; ++i) {
    if (s[i] < '0' || s[i] > '9') return 0;
    status = status * 10 + (s[i] - '0');
  }
  return status;
}

Text HeaderField(const Text& headers, const Text& name) {
  const int at = FindText(headers, ConcatText({"\r\n", name, ":"}), 1, true);
  if (at == -1) return Text();
  const int start = at + 2;
  const int end = FindText(headers, "\r\n", start);
  return HeaderValue(TextMid(headers, start, (end == -1 ? TextLength(headers) + 1 : end) - start));
}

Text FollowLocation(const Text& from, const Text& location) {
  const Text lower = ToLower(location);
  if (TextLeft(lower, 7) == Text("http://") || TextLeft(lower, 8) == Text("https://")) {
    return location;
  }
  const int schemeEnd = FindText(from, "://");
  if (schemeEnd == -1) return location;
  if (TextLeft(location, 2) == Text("//")) return ConcatText({TextLeft(from, schemeEnd), location});
  const int pathStart = FindText(from, "/", schemeEnd + 3);
  const Text origin = pathStart == -1 ? from : TextLeft(from, pathStart - 1);
  if (TextLeft(location, 1) == Text("/")) return ConcatText({origin, location});
  const int queryStart = FindText(from, "?");
  const Text path = TextLeft(from, queryStart == -1 ? TextLength(from) : queryStart - 1);
  const int lastSlash = FindTextReverse(path, "/");
  const Text folder =
      lastSlash > schemeEnd + 2 ? TextLeft(path, lastSlash) : ConcatText({origin, "/"});
  return ConcatText({folder, location});
}

}  // namespace quorvel
