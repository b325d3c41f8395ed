/*
 * Serves stored byte strings over a local HttpServer at links that carry their own issue time, in
 * milliseconds since the host was built. Link() stores the bytes under an id and builds the URL.
 * The server's thread calls Answer(), which reads the id and issue time back out of the target and
 * refuses an expired link with 403 and a JSON body. Otherwise it sends the whole file or one
 * requested range, paced, and cut off when the link's time runs out. The mutex guards the file map
 * and the two counters that BodyBytesSent() adds to the server's own tally.
 */
#include "support/expiring_download_host.h"

#include <algorithm>
#include <charconv>
#include <numeric>
#include <optional>
#include <string_view>
#include <utility>

namespace quorvel::testing_support {
namespace {

constexpr char kExpired[] = R"({"error_code":31360,"error_msg":"expire time out error"})";

// The decimal number that `text` is, whole; none otherwise.
std::optional<std::size_t> Number(std::string_view text) {
  std::size_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Rejects empty text, text from_chars cannot parse or that overflows size_t, and any trailing
  // characters, so "12a" and "-3" both give none.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The bytes that a Range header asks for of a file of `size` bytes, as first and last; the whole
// file without the header; none for a range that cannot be served.
std::optional<std::pair<std::size_t, std::size_t>> Wanted(const HttpRequest& request,
                                                          std::size_t size) {
  const std::optional<std::string> range = request.Header("Range");
  // Without a Range header the whole file is wanted: for 10 bytes, 0 to 9.
  if (!range) return std::pair<std::size_t, std::size_t>{0, size - 1};
  // Only the first of several comma-separated ranges is read, so "bytes=0-3,8-9" is served as
  // "bytes=0-3".
  const std::string_view asked = std::string_view(*range).substr(0, range->find(','));
  if (!asked.starts_with("bytes=")) return std::nullopt;
  const std::size_t dash = asked.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  // A suffix range such as "bytes=-5" leaves the first number empty, which Number() rejects, so it
  // is refused.
  const std::optional<std::size_t> first = Number(asked.substr(6, dash - 6));
  const std::string_view lastText = asked.substr(dash + 1);
  std::optional<std::size_t> last = lastText.empty() ? size - 1 : Number(lastText);
  // For a 10-byte file, "bytes=4-99" becomes 4 to 9 because the last byte is clamped to size - 1,
  // while "bytes=10-" and "bytes=5-3" give none.
  if (!first || !last || *first >= size || *last < *first) return std::nullopt;
  return std::pair{*first, std::min(*last, size - 1)};
}

}  // namespace

ExpiringDownloadHost::ExpiringDownloadHost(std::chrono::milliseconds linkLasts,
                                           std::size_t bytesPerSecond)
    : linkLasts_(linkLasts),
      bytesPerSecond_(bytesPerSecond),
      server_([this](const HttpRequest& request) { return Answer(request); }) {}

// The steady clock keeps ages, and so the times in links, unaffected by changes to the wall clock.
std::chrono::milliseconds ExpiringDownloadHost::Age() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                               start_);
}

std::string ExpiringDownloadHost::Link(const std::string& id, const std::string& bytes) {
  {
    std::lock_guard lock(mutex_);
    files_.try_emplace(id, bytes);
  }
  // The file is stored before the URL is returned, so a request on the link always finds it; the
  // issue time is the host's age now.
  return server_.Url("/dl/" + id + "?issued=" + std::to_string(Age().count()));
}

std::size_t ExpiringDownloadHost::BodyBytesSent() const {
  std::size_t answers = 0;
  std::size_t refused = 0;
  {
    std::lock_guard lock(mutex_);
    answers = pacedAnswers_;
    refused = refusedBytes_;
  }
  // Paced answers are counted by the server, while refusals are not paced, so their bodies come
  // from refusedBytes_ instead.
  const std::vector<std::size_t> sent = server_.BodyBytesSent(answers);
  return std::accumulate(sent.begin(), sent.end(), refused);
}

HttpResponse ExpiringDownloadHost::Answer(const HttpRequest& request) {
  const std::string& target = request.target;
  const std::size_t query = target.find("?issued=");
  // Everything after "?issued=" must be a whole number; a missing issue time, or trailing text
  // after it, leads to 404.
  const std::optional<std::size_t> issued =
      query == std::string::npos ? std::nullopt
                                 : Number(std::string_view(target).substr(query + 8));
  std::lock_guard lock(mutex_);
  // The id is the text between "/dl/" and the query; a file is reached only with both a known id
  // and an issue time.
  const auto file = target.starts_with("/dl/") && issued ? files_.find(target.substr(4, query - 4))
                                                         : files_.end();
  if (file == files_.end()) {
    return HttpResponse{.status = 404, .reason = "Not Found", .body = "not found"};
  }
  // Time left is issue time + lifetime - age: issued at 1500 ms, lasting 3000 ms, asked at 4000 ms
  // leaves 500 ms, which becomes the paced body's cut-off.
  const auto left = std::chrono::milliseconds(*issued) + linkLasts_ - Age();
  if (left <= std::chrono::milliseconds(0)) {
    // sizeof counts the closing null, hence the minus one, so the tally equals the body's length.
    refusedBytes_ += sizeof kExpired - 1;
    return HttpResponse{.status = 403,
                        .reason = "Forbidden",
                        .headers = {{"Content-Type", "application/json"}},
                        .body = kExpired};
  }
  const std::string& bytes = file->second;
  const auto range = Wanted(request, bytes.size());
  if (!range) {
    return HttpResponse{.status = 416,
                        .reason = "Range Not Satisfiable",
                        .headers = {{"Content-Range", "bytes */" + std::to_string(bytes.size())}}};
  }
  const auto [first, last] = *range;
  // The body is the inclusive range, last - first + 1 bytes; the server paces it and stops sending
  // once `left` has passed.
  HttpResponse answer{
      .headers = {{"Content-Type", "application/octet-stream"}, {"Accept-Ranges", "bytes"}},
      .body = bytes.substr(first, last - first + 1),
      .delivery = Delivery::kPaced,
      .bytesPerSecond = bytesPerSecond_,
      .cutAfter = left};
  // Only a request with a Range header gets 206 and Content-Range; without one the answer keeps
  // HttpResponse's default status.
  if (request.Header("Range")) {
    answer.status = 206;
    answer.reason = "Partial Content";
    answer.headers.emplace_back("Content-Range", "bytes " + std::to_string(first) + "-" +
                                                     std::to_string(last) + "/" +
                                                     std::to_string(bytes.size()));
  }
  // Only answers that carry a file are counted here; 404 and 416 answers enter neither tally.
  ++pacedAnswers_;
  return answer;
}

}  // namespace quorvel::testing_support
