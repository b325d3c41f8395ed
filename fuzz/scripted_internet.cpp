/*
 * Stands in for the WinInet calls and checks each argument with FUZZ_CHECK. Each handle is a heap
 * Handle of one kind, counted in the shared openHandles from Open until InternetCloseHandle. A
 * connection handle carries its host and port into every request opened on it. HttpOpenRequestA
 * records the request, and HttpSendRequestA binds it to the scripted answer matching its place in
 * send order. The query and read calls then hand out that answer's body in pieces and its headers
 * in one block.
 */
#include "scripted_internet.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>

#include "fuzz_support.h"
#include "platform/internet.h"

namespace quorvel::fuzz {

// One function-local static shared by every input; the target clears it itself before each run.
ScriptedInternet& Scripted() {
  static ScriptedInternet internet;
  return internet;
}

namespace {

// Each call checks through As that a handle is of the kind it expects.
enum class Kind { kInternet, kConnection, kRequest };

// A handle points at one of these; the request ones know their request and answer.
struct Handle {
  Kind kind;
  std::string host;
  std::uint16_t port = 0;
  std::size_t request = 0;  // index into Scripted().requests
  std::size_t answer = 0;   // index into Scripted().answers, once sent
  std::size_t read = 0;     // body bytes handed out so far
  // Set by HttpSendRequestA, which fails its check if a request is sent twice.
  bool sent = false;
};

// The count goes up here and down only in InternetCloseHandle, so a count of zero after a run
// means every handle was closed.
Handle* Open(Handle handle) {
  ++Scripted().openHandles;
  return new Handle(std::move(handle));  // released by InternetCloseHandle
}

// Fails the check on a null handle or on a handle of the wrong kind.
Handle* As(platform::HINTERNET handle, Kind kind) {
  FUZZ_CHECK(handle != nullptr);
  auto* h = static_cast<Handle*>(handle);
  FUZZ_CHECK(h->kind == kind);
  return h;
}

// A request sent after the scripted answers run out gets an empty body and empty headers. For
// example, with two answers, the third request sent reads nothing.
const ScriptedAnswer& AnswerOf(const Handle& request) {
  static const ScriptedAnswer kNone;
  const std::vector<ScriptedAnswer>& answers = Scripted().answers;
  return request.answer < answers.size() ? answers[request.answer] : kNone;
}

// A string argument must end in a zero within reach; strlen under AddressSanitizer checks it.
std::string Arg(const char* text) { return text == nullptr ? std::string() : std::string(text); }

}  // namespace
}  // namespace quorvel::fuzz

namespace quorvel::platform {

using fuzz::As;
using fuzz::Handle;
using fuzz::Kind;
using fuzz::Scripted;

HINTERNET InternetOpenA(const char* agent, std::uint32_t accessType, const char* proxy,
                        const char* proxyBypass, std::uint32_t) {
  // The copies are dropped; they only make each string be read up to its zero byte.
  fuzz::Arg(agent);
  fuzz::Arg(proxy);
  fuzz::Arg(proxyBypass);
  FUZZ_CHECK(accessType == INTERNET_OPEN_TYPE_DIRECT || accessType == INTERNET_OPEN_TYPE_PROXY);
  return fuzz::Open(Handle{Kind::kInternet, {}, 0, 0, 0, 0, false});
}

HINTERNET InternetConnectA(HINTERNET internet, const char* serverName, INTERNET_PORT serverPort,
                           const char* userName, const char* password, std::uint32_t service,
                           std::uint32_t, std::uintptr_t) {
  As(internet, Kind::kInternet);
  fuzz::Arg(userName);
  fuzz::Arg(password);
  FUZZ_CHECK(service == INTERNET_SERVICE_HTTP);
  return fuzz::Open(Handle{Kind::kConnection, fuzz::Arg(serverName), serverPort, 0, 0, 0, false});
}

HINTERNET HttpOpenRequestA(HINTERNET connect, const char* verb, const char* objectName,
                           const char* version, const char* referrer, const char** acceptTypes,
                           std::uint32_t, std::uintptr_t) {
  const Handle* connection = As(connect, Kind::kConnection);
  fuzz::Arg(version);
  fuzz::Arg(referrer);
  FUZZ_CHECK(acceptTypes == nullptr);
  fuzz::RecordedRequest request;
  request.host = connection->host;
  request.port = connection->port;
  request.verb = fuzz::Arg(verb);
  request.object = fuzz::Arg(objectName);
  Scripted().requests.push_back(request);
  // The handle's request index is the request just pushed.
  return fuzz::Open(Handle{Kind::kRequest, {}, 0, Scripted().requests.size() - 1, 0, 0, false});
}

bool HttpSendRequestA(HINTERNET request, const char* headers, std::uint32_t headersLength,
                      const void* optional, std::uint32_t optionalLength) {
  Handle* h = As(request, Kind::kRequest);
  FUZZ_CHECK(!h->sent);
  fuzz::RecordedRequest& sent = Scripted().requests[h->request];
  if (headers != nullptr) {
    // A length of 0xFFFFFFFF means the headers are read up to their zero byte.
    sent.headers =
        headersLength == 0xFFFFFFFF ? std::string(headers) : std::string(headers, headersLength);
  }
  if (optional != nullptr && optionalLength > 0) {
    // The body must be readable in full.
    std::string body(static_cast<const char*>(optional), optionalLength);
  }
  // The answer index is the number of requests already sent, so answers follow send order. If
  // request B is sent before request A, B gets answers[0].
  std::size_t answered = 0;
  for (const fuzz::RecordedRequest& r : Scripted().requests) answered += r.sent;
  sent.sent = true;
  h->sent = true;
  h->answer = answered;
  return true;
}

bool InternetQueryDataAvailable(HINTERNET file, std::uint32_t* numberOfBytesAvailable,
                                std::uint32_t flags, std::uintptr_t context) {
  const Handle* h = As(file, Kind::kRequest);
  FUZZ_CHECK(h->sent && numberOfBytesAvailable != nullptr && flags == 0 && context == 0);
  const std::string& body = fuzz::AnswerOf(*h).body;
  *numberOfBytesAvailable =
      static_cast<std::uint32_t>(std::min(body.size() - h->read, Scripted().piece));
  return true;
}

bool InternetReadFile(HINTERNET file, void* buffer, std::uint32_t numberOfBytesToRead,
                      std::uint32_t* numberOfBytesRead) {
  Handle* h = As(file, Kind::kRequest);
  FUZZ_CHECK(h->sent && buffer != nullptr && numberOfBytesRead != nullptr);
  const std::string& body = fuzz::AnswerOf(*h).body;
  // Takes the smallest of what is left, the caller's buffer size and piece.
  const std::size_t count = std::min(
      {body.size() - h->read, static_cast<std::size_t>(numberOfBytesToRead), Scripted().piece});
  std::memcpy(buffer, body.data() + h->read, count);
  h->read += count;
  *numberOfBytesRead = static_cast<std::uint32_t>(count);
  return true;
}

bool HttpQueryInfoA(HINTERNET request, std::uint32_t infoLevel, void* buffer,
                    std::uint32_t* bufferLength, std::uint32_t* index) {
  const Handle* h = As(request, Kind::kRequest);
  FUZZ_CHECK(h->sent && infoLevel == HTTP_QUERY_RAW_HEADERS_CRLF && bufferLength != nullptr);
  FUZZ_CHECK(index == nullptr);
  const std::string& block = fuzz::AnswerOf(*h).headers;
  // If the buffer is too small, the call asks for the block plus its zero byte and fails. For a
  // 10-byte block and a length of 5, it sets 11 and returns false. On success, the length leaves
  // out the zero byte.
  if (*bufferLength < block.size() + 1) {
    *bufferLength = static_cast<std::uint32_t>(block.size() + 1);
    return false;
  }
  std::memcpy(buffer, block.c_str(), block.size() + 1);
  *bufferLength = static_cast<std::uint32_t>(block.size());
  return true;
}

bool InternetSetOptionA(HINTERNET internet, std::uint32_t option, const void* buffer,
                        std::uint32_t bufferLength) {
  // Only request handles are accepted; the timeout value is read and then ignored.
  As(internet, Kind::kRequest);
  FUZZ_CHECK(option == INTERNET_OPTION_CONNECT_TIMEOUT || option == INTERNET_OPTION_SEND_TIMEOUT ||
             option == INTERNET_OPTION_RECEIVE_TIMEOUT);
  FUZZ_CHECK(buffer != nullptr && bufferLength == sizeof(std::uint32_t));
  std::uint32_t milliseconds = 0;
  std::memcpy(&milliseconds, buffer, sizeof milliseconds);
  return true;
}

// Every exchange here is answered at once; the program's own limits are kept.
RequestTimeLimits TimeLimits() { return kRequestTimeLimits; }

bool InternetCloseHandle(HINTERNET handle) {
  // A null handle returns false and leaves the count alone.
  if (handle == nullptr) return false;
  std::unique_ptr<Handle> closed(static_cast<Handle*>(handle));
  --Scripted().openHandles;
  return true;
}

// The fuzzed exchanges set no cookies that a request could read back: the store is empty.
bool InternetGetCookieA(const char* url, const char* cookieName, char* /*cookieData*/,
                        std::uint32_t* size) {
  // Always reports an empty store: size 0 and false.
  FUZZ_CHECK(url != nullptr && cookieName == nullptr && size != nullptr);
  *size = 0;
  return false;
}

}  // namespace quorvel::platform
