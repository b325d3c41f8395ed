#include "support/http_server.h"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <utility>

namespace quorvel::testing_support {
namespace {

#ifdef _WIN32
using NativeSocket = SOCKET;
constexpr NativeSocket kNoSocket = INVALID_SOCKET;
void CloseNative(NativeSocket s) { closesocket(s); }
constexpr int kSendFlags = 0;
constexpr int kShutWrite = SD_SEND;
#else
using NativeSocket = int;
constexpr NativeSocket kNoSocket = -1;
void CloseNative(NativeSocket s) { close(s); }
constexpr int kSendFlags = MSG_NOSIGNAL;
constexpr int kShutWrite = SHUT_WR;
#endif

constexpr auto kPoll = std::chrono::milliseconds(50);
// A client that goes quiet this long in the middle of a request is given up.
constexpr auto kIdleLimit = std::chrono::seconds(10);
// The pace of a trickling body: slow enough that no read fills up, fast enough for a byte-rate
// floor (1 byte a second) never to end it.
constexpr std::size_t kTrickleBytes = 8;
constexpr auto kTrickleInterval = std::chrono::milliseconds(10);
// How long a resetting server waits after the first half of the body, so that the client has
// read it before the reset arrives.
constexpr auto kBeforeReset = std::chrono::milliseconds(300);
// How long a pausing server waits for the client to leave before it sends the rest of the body:
// ample for a client that wants only part of it to read that part and close the connection.
constexpr auto kMidBodyPause = std::chrono::seconds(5);
// How often a paced answer sends what its pace allows by then.
constexpr auto kPaceStep = std::chrono::milliseconds(10);

// Winsock is started for each server and stopped with it.
struct SocketLibrary {
#ifdef _WIN32
  SocketLibrary() {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
  }
  ~SocketLibrary() { WSACleanup(); }
#endif
};

class Socket {
 public:
  explicit Socket(NativeSocket s = kNoSocket) : s_(s) {}
  ~Socket() {
    if (s_ != kNoSocket) CloseNative(s_);
  }
  Socket(Socket&& other) noexcept : s_(std::exchange(other.s_, kNoSocket)) {}
  Socket& operator=(Socket&& other) noexcept {
    std::swap(s_, other.s_);
    return *this;
  }
  NativeSocket get() const { return s_; }
  bool valid() const { return s_ != kNoSocket; }

 private:
  NativeSocket s_;
};

// Whether `s` becomes readable within one poll interval.
bool Readable(NativeSocket s) {
  fd_set set;
  FD_ZERO(&set);
  FD_SET(s, &set);
  timeval wait{0, static_cast<long>(std::chrono::microseconds(kPoll).count())};
  return select(static_cast<int>(s + 1), &set, nullptr, nullptr, &wait) > 0;
}

// Sends `bytes` until all have gone out or the connection fails; how many went out. A piece at a
// time, so that the count is right where a failed send does not say how much of its piece went.
std::size_t Send(NativeSocket s, std::string_view bytes) {
  constexpr std::size_t kPiece = 64 * 1024;
  std::size_t total = 0;
  while (total < bytes.size()) {
    const std::size_t piece = std::min(kPiece, bytes.size() - total);
    const int sent = send(s, bytes.data() + total, static_cast<int>(piece), kSendFlags);
    if (sent <= 0) break;
    total += static_cast<std::size_t>(sent);
  }
  return total;
}

bool SendAll(NativeSocket s, std::string_view bytes) { return Send(s, bytes) == bytes.size(); }

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// The request line and header lines of `head` (without the final empty line).
bool ParseHead(std::string_view head, HttpRequest& request) {
  std::size_t lineEnd = head.find("\r\n");
  const std::string_view requestLine = head.substr(0, lineEnd);
  const std::size_t firstSpace = requestLine.find(' ');
  const std::size_t lastSpace = requestLine.rfind(' ');
  if (firstSpace == std::string_view::npos || lastSpace == firstSpace) return false;
  request.method = requestLine.substr(0, firstSpace);
  request.target = requestLine.substr(firstSpace + 1, lastSpace - firstSpace - 1);
  request.version = requestLine.substr(lastSpace + 1);
  while (lineEnd != std::string_view::npos) {
    const std::size_t start = lineEnd + 2;
    lineEnd = head.find("\r\n", start);
    const std::string_view line = head.substr(start, lineEnd - start);
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    request.headers.emplace_back(line.substr(0, colon), Trim(line.substr(colon + 1)));
  }
  return true;
}

// The status line and header lines of `response`, with the empty line after them.
std::string Head(const HttpResponse& response) {
  std::string out = "HTTP/1.1 " + std::to_string(response.status) + " " + response.reason + "\r\n";
  bool hasLength = false;
  for (const auto& [name, value] : response.headers) {
    out += name + ": " + value + "\r\n";
    hasLength = hasLength || SameName(name, "Content-Length");
  }
  if (!hasLength) out += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
  return out + "Connection: close\r\n\r\n";
}

// Makes closing `s` send a reset instead of the usual end of the stream.
void ResetOnClose(NativeSocket s) {
  linger abort{};
  abort.l_onoff = 1;
  abort.l_linger = 0;
  setsockopt(s, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&abort), sizeof abort);
}

}  // namespace

std::optional<std::string> HttpRequest::Header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (SameName(key, name)) return value;
  }
  return std::nullopt;
}

std::vector<std::string> HttpRequest::HeaderValues(std::string_view name) const {
  std::vector<std::string> values;
  for (const auto& [key, value] : headers) {
    if (SameName(key, name)) values.push_back(value);
  }
  return values;
}

struct HttpServer::Listener {
  SocketLibrary library;
  Socket socket;
};

HttpServer::HttpServer(Handler handler)
    : handler_(std::move(handler)), listener_(std::make_unique<Listener>()) {
  Socket s(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  socklen_t length = sizeof address;
  if (!s.valid() || bind(s.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(s.get(), 16) != 0 ||
      getsockname(s.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    std::abort();  // a test machine without a loopback interface cannot run these tests
  }
  port_ = ntohs(address.sin_port);
  listener_->socket = std::move(s);
  thread_ = std::thread([this] { Run(); });
}

HttpServer::~HttpServer() {
  stopping_ = true;
  thread_.join();
}

std::string HttpServer::HostPort() const { return "127.0.0.1:" + std::to_string(port_); }

std::string HttpServer::Url(std::string_view pathAndQuery) const {
  return "http://" + HostPort() + std::string(pathAndQuery);
}

std::vector<HttpRequest> HttpServer::Requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::vector<std::size_t> HttpServer::BodyBytesSent(std::size_t answers) const {
  std::unique_lock lock(mutex_);
  answered_.wait_for(lock, kIdleLimit, [&] { return bodiesSent_.size() >= answers; });
  return bodiesSent_;
}

void HttpServer::Run() {
  while (!stopping_) {
    if (!Readable(listener_->socket.get())) continue;
    const NativeSocket accepted = accept(listener_->socket.get(), nullptr, nullptr);
    if (accepted == kNoSocket) continue;
    ++connections_;
    Serve(static_cast<std::intptr_t>(accepted));
  }
}

void HttpServer::Serve(std::intptr_t connection) {
  const Socket client(static_cast<NativeSocket>(connection));
  std::string received;
  std::size_t headEnd = std::string::npos;
  std::size_t bodyLength = 0;
  bool continued = false;
  HttpRequest request;
  auto lastData = std::chrono::steady_clock::now();

  for (;;) {
    if (headEnd == std::string::npos) {
      headEnd = received.find("\r\n\r\n");
      if (headEnd != std::string::npos) {
        if (!ParseHead(std::string_view(received).substr(0, headEnd), request)) return;
        const auto length = request.Header("Content-Length");
        bodyLength = length ? std::strtoul(length->c_str(), nullptr, 10) : 0;
      }
    }
    if (headEnd != std::string::npos) {
      const auto expect = request.Header("Expect");
      if (!continued && expect && SameName(*expect, "100-continue")) {
        continued = true;
        if (!SendAll(client.get(), "HTTP/1.1 100 Continue\r\n\r\n")) return;
      }
      if (received.size() - (headEnd + 4) >= bodyLength) break;
    }
    if (stopping_ || std::chrono::steady_clock::now() - lastData > kIdleLimit) return;
    if (!Readable(client.get())) continue;
    char chunk[16384];
    const int got = recv(client.get(), chunk, sizeof chunk, 0);
    if (got <= 0) return;
    received.append(chunk, static_cast<std::size_t>(got));
    lastData = std::chrono::steady_clock::now();
  }

  request.body = received.substr(headEnd + 4, bodyLength);
  {
    std::lock_guard lock(mutex_);
    requests_.push_back(request);
  }
  if (!Deliver(connection, handler_(request))) return;
  shutdown(client.get(), kShutWrite);
  // Let the client read the whole answer and close first, so that closing here cannot reset it.
  const auto closing = std::chrono::steady_clock::now();
  while (!stopping_ && std::chrono::steady_clock::now() - closing < std::chrono::seconds(2)) {
    if (!Readable(client.get())) continue;
    char chunk[4096];
    if (recv(client.get(), chunk, sizeof chunk, 0) <= 0) break;
  }
}

bool HttpServer::Deliver(std::intptr_t connection, const HttpResponse& response) {
  const auto s = static_cast<NativeSocket>(connection);
  const std::string_view body = response.body;
  const std::string_view half = body.substr(0, body.size() / 2);
  // Until the client closes its end (or the server stops), reading and dropping what it sends.
  const auto waitForTheClientToLeave = [&] {
    while (!stopping_) {
      if (!Readable(s)) continue;
      char chunk[4096];
      if (recv(s, chunk, sizeof chunk, 0) <= 0) return;
    }
  };
  // Whether the client closes its end within `wait` (or the server stops), reading and dropping
  // what it sends meanwhile.
  const auto clientLeavesWithin = [&](std::chrono::steady_clock::duration wait) {
    const auto end = std::chrono::steady_clock::now() + wait;
    while (!stopping_ && std::chrono::steady_clock::now() < end) {
      if (!Readable(s)) continue;
      char chunk[4096];
      if (recv(s, chunk, sizeof chunk, 0) <= 0) return true;
    }
    return stopping_.load();
  };
  switch (response.delivery) {
    case Delivery::kWhole:
      return SendAll(s, Head(response) + response.body);
    case Delivery::kPauseMidBody: {
      std::size_t sent = 0;
      if (SendAll(s, Head(response))) {
        sent = Send(s, half);
        if (sent == half.size() && !clientLeavesWithin(kMidBodyPause)) {
          sent += Send(s, body.substr(half.size()));
        }
      }
      {
        std::lock_guard lock(mutex_);
        bodiesSent_.push_back(sent);
      }
      answered_.notify_all();
      return sent == body.size();
    }
    case Delivery::kPaced: {
      const auto start = std::chrono::steady_clock::now();
      std::size_t sent = 0;
      if (SendAll(s, Head(response))) {
        while (sent < body.size() && !stopping_) {
          const auto elapsed = std::chrono::steady_clock::now() - start;
          if (elapsed >= response.cutAfter) break;
          // What the pace allows by now, never ahead of it (64-bit: a 32-bit size_t overflows).
          const std::uint64_t micros = static_cast<std::uint64_t>(
              std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count());
          const std::uint64_t due = std::min<std::uint64_t>(
              body.size(), std::uint64_t{response.bytesPerSecond} * micros / 1000000);
          if (due > sent) {
            const auto piece = static_cast<std::size_t>(due) - sent;
            const std::size_t went = Send(s, body.substr(sent, piece));
            sent += went;
            if (went < piece) break;
          } else {
            std::this_thread::sleep_for(kPaceStep);
          }
        }
      }
      {
        std::lock_guard lock(mutex_);
        bodiesSent_.push_back(sent);
      }
      answered_.notify_all();
      return sent == body.size();
    }
    case Delivery::kSilent:
      waitForTheClientToLeave();
      return false;
    case Delivery::kStallMidBody:
      if (SendAll(s, Head(response) + std::string(half))) waitForTheClientToLeave();
      return false;
    case Delivery::kResetMidBody:
      if (SendAll(s, Head(response) + std::string(half))) std::this_thread::sleep_for(kBeforeReset);
      ResetOnClose(s);
      return false;
    case Delivery::kTrickle:
      if (!SendAll(s, Head(response))) return false;
      for (std::size_t at = 0; at < body.size(); at += kTrickleBytes) {
        if (stopping_ || !SendAll(s, body.substr(at, kTrickleBytes))) return false;
        std::this_thread::sleep_for(kTrickleInterval);
      }
      return true;
  }
  return false;
}

int ClosedLocalPort() {
  [[maybe_unused]] const SocketLibrary library;
  const Socket s(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  bind(s.get(), reinterpret_cast<sockaddr*>(&address), sizeof address);
  getsockname(s.get(), reinterpret_cast<sockaddr*>(&address), &length);
  return ntohs(address.sin_port);
}

bool LocalPortOpen(int port) {
  [[maybe_unused]] const SocketLibrary library;
  const Socket s(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  return s.valid() && connect(s.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
}

}  // namespace quorvel::testing_support
