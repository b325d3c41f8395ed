// A small HTTP/1.1 server for tests, listening on 127.0.0.1 at a port of its own choosing.
//
//   HttpServer server([](const HttpRequest& request) {
//     return HttpResponse{.headers = {{"Set-Cookie", "a=1"}}, .body = "hello"};
//   });
//   WebRequest(Text(server.Url("/page?x=1")));
//   EXPECT_EQ(server.Requests().at(0).target, "/page?x=1");
//
// Every request is recorded as it arrived (method, target, headers, body) before the handler sees
// it, and the handler's answer is sent back byte for byte: the status line, the handler's header
// lines in its order and spelling, then "Content-Length" (unless the handler gave one) and
// "Connection: close", an empty line and the body. Each connection carries one request. A request
// with "Expect: 100-continue" gets the interim 100 answer first. The server also answers a proxy's
// requests: the target is then the absolute address or, for CONNECT, "host:port".
//
// An answer can also go out the way a faulty server or network sends it (`Delivery`). The server
// then holds the connection open, quiet or trickling, until the client gives up or the server is
// destroyed, so a client without a time limit would hang the test.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace quorvel::testing_support {

using HeaderFields = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
  std::string method;
  std::string target;
  std::string version;
  HeaderFields headers;  // in the order received, names as spelt
  std::string body;

  // The value of the first header of that name, matched in any case.
  std::optional<std::string> Header(std::string_view name) const;
  // The values of every header of that name, in order.
  std::vector<std::string> HeaderValues(std::string_view name) const;
};

// How an answer reaches the client.
enum class Delivery {
  kWhole,         // all of it, then the connection is closed
  kSilent,        // nothing: the connection stays open and quiet
  kResetMidBody,  // the header block and the first half of the body, then a reset (RST)
  kStallMidBody,  // the header block and the first half of the body, then silence
  kTrickle,       // the header block, then the body 8 bytes every 10 ms, never faster
  kPauseMidBody,  // the header block and the first half of the body, then the rest unless the
                  // client leaves within 5 s: whether it wanted the whole body (BodyBytesSent)
  kPaced,         // the header block, then the body at `bytesPerSecond`, never faster, cut off
                  // (the connection closed) once `cutAfter` has passed; BodyBytesSent counts it
};

struct HttpResponse {
  int status = 200;
  std::string reason = "OK";
  HeaderFields headers{};
  std::string body{};
  Delivery delivery = Delivery::kWhole;
  // With Delivery::kPaced: the pace, and how long after the header block the answer is cut off.
  std::size_t bytesPerSecond = 0;
  std::chrono::milliseconds cutAfter{};
};

class HttpServer {
 public:
  using Handler = std::function<HttpResponse(const HttpRequest&)>;

  // Starts listening at once; the handler runs on the server's own thread.
  explicit HttpServer(Handler handler);
  // Stops accepting, ends the connection in progress and waits for the thread.
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  int port() const { return port_; }
  // "127.0.0.1:<port>", as a proxy setting.
  std::string HostPort() const;
  // "http://127.0.0.1:<port>" followed by `pathAndQuery`.
  std::string Url(std::string_view pathAndQuery = "/") const;

  // The requests received so far, in order.
  std::vector<HttpRequest> Requests() const;
  // For each answer delivered with a pause or a pace (Delivery::kPauseMidBody, kPaced), in
  // order, how many bytes of its body went out. The server is still at an answer after the client
  // has left, so this waits until `answers` answers have been counted, or for 10 s at most.
  std::vector<std::size_t> BodyBytesSent(std::size_t answers) const;
  // The number of connections accepted so far, with or without a complete request.
  int Connections() const { return connections_; }

 private:
  struct Listener;

  void Run();
  void Serve(std::intptr_t connection);
  // Sends `response` as its delivery asks; false when the connection is to be dropped at once.
  bool Deliver(std::intptr_t connection, const HttpResponse& response);

  Handler handler_;
  std::unique_ptr<Listener> listener_;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<int> connections_{0};
  mutable std::mutex mutex_;
  mutable std::condition_variable answered_;
  std::vector<HttpRequest> requests_;
  std::vector<std::size_t> bodiesSent_;
  std::thread thread_;
};

// A port on 127.0.0.1 at which nothing listens (it was free a moment ago).
int ClosedLocalPort();

// Whether something accepts connections at `port` on 127.0.0.1.
bool LocalPortOpen(int port);

}  // namespace quorvel::testing_support
