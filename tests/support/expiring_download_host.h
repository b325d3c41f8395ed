// A download host whose links expire, as the service's do after some hours (here after a few
// seconds), on 127.0.0.1. Each link carries the time it was made. The host answers a link that
// has expired with 403 and the service's JSON error, sends a file no faster than its pace, and
// cuts off an answer under way when the link it answers expires. It honours "Range: bytes=N-"
// and "bytes=N-M" (206 Partial Content), so that a downloader can go on from where it stopped.
//
//   ExpiringDownloadHost host(std::chrono::seconds(3), 1024 * 1024);
//   host.Link("42", bytes);  // "http://127.0.0.1:PORT/dl/42?issued=1500", 1.5 s after the start
//   // 3 s after it was made: 403 {"error_code":31360,"error_msg":"expire time out error"}
#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "support/http_server.h"

namespace quorvel::testing_support {

class ExpiringDownloadHost {
 public:
  // Links that last `linkLasts`; answers that send `bytesPerSecond`.
  ExpiringDownloadHost(std::chrono::milliseconds linkLasts, std::size_t bytesPerSecond);
  ExpiringDownloadHost(const ExpiringDownloadHost&) = delete;
  ExpiringDownloadHost& operator=(const ExpiringDownloadHost&) = delete;

  // A link to `bytes`, known as `id`, made now. The bytes of an id given before stay.
  std::string Link(const std::string& id, const std::string& bytes);

  // The body bytes of every answer so far, the ones refused included; an answer still going out
  // is waited for (10 s at most).
  std::size_t BodyBytesSent() const;

  // Every request received, in order.
  std::vector<HttpRequest> Requests() const { return server_.Requests(); }

 private:
  HttpResponse Answer(const HttpRequest& request);
  std::chrono::milliseconds Age() const;  // since the host started

  const std::chrono::milliseconds linkLasts_;
  const std::size_t bytesPerSecond_;
  const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  mutable std::mutex mutex_;
  std::map<std::string, std::string> files_;  // by id
  std::size_t pacedAnswers_ = 0;              // answers that send a file
  std::size_t refusedBytes_ = 0;              // the bodies of the refusals
  HttpServer server_;  // last: its thread may call Answer() as soon as it exists
};

}  // namespace quorvel::testing_support
