/*
 * Imitates a file-sharing web service on one local HttpServer, routing on request paths and query
 * values, for tests of a downloader. Answer() is the server's callback and offers each request
 * first to TableAnswer(), which serves the shares added with AddShare(): their pages, verify,
 * listing and link APIs, and file bodies. It then falls back to a fixed share, a code-locked share
 * unlocked through Verify(), the sharedownload API, plain files, and guarded downloads in
 * Download(). The mutex guards the state that tests set or read while the server thread answers,
 * and request history is read back from the server. Counters kept on each table share drive
 * scripted failures: page failures, refused listings and links, busy or cut link answers, and
 * signs that wear out.
 */
#include "support/fake_share_service.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>
#include <thread>
#include <utility>

#include "support/expiring_download_host.h"
#include "support/md5.h"

namespace quorvel::testing_support {
namespace {

// Host names below appear in URLs and Host headers, but every URL built from them carries this one
// server's port.
constexpr char kSharePath[] = "/s/1aBcDeFgHi";
constexpr char kPlainPath[] = "/s/plain";
constexpr char kLockedPath[] = "/s/1LoCkEd";
constexpr char kLockedSurl[] = "LoCkEd";
constexpr char kCookieName[] = "BAIDUID";
constexpr char kUnlockCookieName[] = "BDCLND";
constexpr char kHostOnlyCookieName[] = "STOKEN";
constexpr char kParentDomain[] = "quorvel.test";
constexpr char kPanHost[] = "pan.quorvel.test";
constexpr char kDownloadHost[] = "d.pcs.quorvel.test";
constexpr char kCdnHost[] = "cdn.quorvel.test";
// Any target under this prefix goes to Download(), whatever its Host header.
constexpr char kGuardedPrefix[] = "/pcs/";

// A share page as the service serves it: UTF-8, Chinese text, and the values in its script data.
constexpr char kPageHead[] = R"(<!DOCTYPE html><html><head><meta charset="utf-8">)"
                             R"(<title>测试文件.txt_免费高速下载|分享无限制</title></head><body>)";
// Repeated by SharePage() until the page reaches the size asked for.
constexpr char kPageFiller[] =
    R"(<div class="file-name" title="测试文件.txt">测试文件.txt</div><div>文件大小：50M</div>)";
// ExpectedApiTarget() repeats this script's sign, timestamp, shareid, uk, app_id and fs_id, so the
// two must change together.
constexpr char kPageScript[] =
    R"(<script>var yunData = {}; yunData.setData({"loginstate":0,"sign":"5f1e0b7c9a3d",)"
    R"("timestamp":1494835200,"shareid":2788941530,"uk":1112219283,"bdstoken":null,)"
    R"("app_id":"250528","file_list":{"list":[{"fs_id":123456789012345,)"
    R"("server_filename":"测试文件.txt","size":52428800}]},"title":"分享"});</script>)"
    R"(<p>分享的文件已经被取消了 ——</p></body></html>)";

constexpr char kPlainPage[] =
    R"(<!DOCTYPE html><html><head><meta charset="utf-8"><title>页面不存在</title></head>)"
    R"(<body><p>啊哦，你所访问的页面不存在了。</p></body></html>)";

constexpr char kInitPage[] =
    R"(<!DOCTYPE html><html><head><meta charset="utf-8"><title>请输入提取码</title></head>)"
    R"(<body><form><input id="accessCode"></form></body></html>)";

// The answer to any malformed request, given with an ordinary JSON response rather than an error
// status.
constexpr char kWrongRequestAnswer[] = R"({"errno":2,"request_id":6140271318474937181})";

// The percent-encoding of a query value (all but A-Z, a-z, 0-9, "-", "_", ".", "~").
std::string PercentEncoded(std::string_view text) {
  constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // The cast keeps bytes above 127 from reaching isalnum as negative values; each byte of a
    // multi-byte UTF-8 character is encoded on its own.
    if (std::isalnum(byte) != 0 || c == '-' || c == '_' || c == '.' || c == '~') {
      encoded += c;
    } else {
      encoded += '%';
      // High nibble, then low nibble, in upper case: a space gives "%20".
      encoded += kHex[byte >> 4];
      encoded += kHex[byte & 0x0F];
    }
  }
  return encoded;
}

// Whether `target` is a verify request's, with its keys as the service's own pages send them.
bool IsVerifyTarget(const std::string& target) {
  // The target must start with the locked share's surl and a t parameter and end with exactly
  // these keys in this order, so a reordered query is refused.
  const std::string head = std::string("/share/verify?surl=") + kLockedSurl + "&t=";
  const std::string tail = "&channel=chunlei&web=1&app_id=250528&bdstoken=&clienttype=0";
  if (!target.starts_with(head) || !target.ends_with(tail)) return false;
  const std::string t = target.substr(head.size(), target.size() - head.size() - tail.size());
  // t must consist only of digits, at least 13 of them.
  return t.size() >= 13 && t.find_first_not_of("0123456789") == std::string::npos;
}

std::string SharePage(std::size_t size) {
  std::string page = kPageHead;
  // At least one filler goes in even when `size` is 0; more are added until the page with its
  // script comes to about `size` bytes or more.
  do {
    page += kPageFiller;
  } while (page.size() + sizeof kPageScript < size);
  return page + kPageScript;
}

std::string NextCookieValue() {
  // Static and atomic, so each service in one program gets a different value, even when built from
  // different threads.
  static std::atomic<int> counter{0};
  return "share" + std::to_string(++counter);
}

}  // namespace

FakeShareService::FakeShareService(std::size_t pageSize)
    : sharePage_(SharePage(pageSize)),
      cookieValue_(NextCookieValue()),
      server_([this](const HttpRequest& request) { return Answer(request); }) {
  // Unique across test programs too, since a platform's cookie store may outlive one program.
  std::lock_guard lock(mutex_);
  // Locked because the server already runs and its thread may be calling Answer(), which reads
  // cookieValue_.
  cookieValue_ += "p" + std::to_string(server_.port());
  // A value with characters that the service percent-encodes in its cookies.
  unlockValue_ = "aB3%2Fx%2B9%3D" + cookieValue_;
}

std::string FakeShareService::LockedShareUrl() const { return server_.Url(kLockedPath); }

std::string FakeShareService::UnlockCookieValue() const {
  std::lock_guard lock(mutex_);
  return unlockValue_;
}

std::string FakeShareService::ExpectedLockedApiTarget() const {
  // The cookie's value decoded: "aB3/x+9=" and the service's own suffix.
  const std::string sekey = "aB3/x+9=" + UnlockCookieValue().substr(14);
  // The extra value is a JSON object percent-encoded as a whole, so its quotes, braces and colon
  // all appear as %XX escapes.
  return ExpectedApiTarget() + "&extra=" + PercentEncoded("{\"sekey\":\"" + sekey + "\"}");
}

std::vector<HttpRequest> FakeShareService::VerifyRequests() const {
  std::vector<HttpRequest> verifies;
  for (const HttpRequest& request : server_.Requests()) {
    // Malformed verify requests are included, in arrival order.
    if (request.target.starts_with("/share/verify")) verifies.push_back(request);
  }
  return verifies;
}

std::string FakeShareService::ShareUrl() const { return server_.Url(kSharePath); }
std::string FakeShareService::PlainPageUrl() const { return server_.Url(kPlainPath); }
std::string FakeShareService::ApiHost() const { return server_.HostPort(); }

void FakeShareService::SetAnswer(std::string answer) {
  std::lock_guard lock(mutex_);
  answer_ = std::move(answer);
}

std::string FakeShareService::ServeFile(std::string bytes) {
  std::lock_guard lock(mutex_);
  // Paths are numbered from 1 in the order of serving; serving the same bytes twice gives two
  // paths.
  std::string path = "/file/" + std::to_string(files_.size() + 1);
  files_.emplace_back(path, std::move(bytes));
  return server_.Url(path);
}

std::string FakeShareService::Cookie() const {
  std::lock_guard lock(mutex_);
  return std::string(kCookieName) + "=" + cookieValue_;
}

std::string FakeShareService::HostedShareUrl() const {
  return "http://" + HostedApiHost() + kSharePath;
}

std::string FakeShareService::HostedApiHost() const {
  return std::string(kPanHost) + ":" + std::to_string(server_.port());
}

std::string FakeShareService::HostOnlyCookie() const {
  std::lock_guard lock(mutex_);
  return std::string(kHostOnlyCookieName) + "=host-" + cookieValue_;
}

std::string FakeShareService::SessionAgent() {
  // Download() refuses any request whose User-Agent differs from this string.
  return "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)";
}

std::string FakeShareService::ServeGuardedFile(std::string bytes) {
  std::lock_guard lock(mutex_);
  guardedFiles_.push_back(std::move(bytes));
  // The number in the path is the file's 1-based position in guardedFiles_.
  return "http://" + std::string(kDownloadHost) + ":" + std::to_string(server_.port()) +
         kGuardedPrefix + std::to_string(guardedFiles_.size());
}

std::string FakeShareService::ServeRedirectedFile(std::string bytes, std::string* target) {
  const std::string address = ServeGuardedFile(std::move(bytes));
  // The prefix is found after the host and port, so `path` is, for example, "/pcs/3".
  const std::string path = address.substr(address.find(kGuardedPrefix));
  *target = "http://" + std::string(kCdnHost) + ":" + std::to_string(server_.port()) + path;
  // Download() answers this "/go" address with a 302 to the same path on the CDN host, which is
  // the URL written to `target`; `target` must not be null.
  return address + "/go";
}

std::vector<std::string> FakeShareService::StrayCookies() const {
  std::lock_guard lock(mutex_);
  return strayCookies_;
}

std::vector<std::string> FakeShareService::DownloadRequests() const {
  std::vector<std::string> requests;
  for (const HttpRequest& request : server_.Requests()) {
    if (request.target.starts_with(kGuardedPrefix)) {
      // The Host header goes with the target so a test can tell the download host from the CDN
      // host for the same path.
      requests.push_back(request.Header("Host").value_or("") + " " + request.target);
    }
  }
  return requests;
}

void FakeShareService::RefuseNext(int count) {
  std::lock_guard lock(mutex_);
  // Replaces any count left over; each later well-formed sharedownload request uses one refusal
  // until none remain.
  refusals_ = count;
}

std::string FakeShareService::ExpectedApiTarget() {
  return "/api/sharedownload?sign=5f1e0b7c9a3d&timestamp=1494835200&bdstoken=&channel=chunlei"
         "&clienttype=0&web=1&app_id=250528&encrypt=0&fid_list=%5B123456789012345%5D"
         "&primaryid=2788941530&product=share&uk=1112219283";
}

std::vector<std::string> FakeShareService::ApiTargets() const {
  std::vector<std::string> targets;
  for (const HttpRequest& request : server_.Requests()) {
    if (request.target.starts_with("/api/")) targets.push_back(request.target);
  }
  return targets;
}

HttpResponse FakeShareService::Verify(const HttpRequest& request) {
  const HeaderFields json = {{"Content-Type", "application/json"}};
  const std::string referer = request.Header("Referer").value_or("");
  // The Referer must be the init page on this server's own host and port, and the body must be
  // exactly "pwd=", the code and the empty vcode fields.
  const bool wellFormed =
      request.method == "POST" && IsVerifyTarget(request.target) &&
      referer == "http://" + server_.HostPort() + "/share/init?surl=" + kLockedSurl &&
      request.Header("Content-Type") == "application/x-www-form-urlencoded" &&
      request.body.starts_with("pwd=") && request.body.ends_with("&vcode=&vcode_str=") &&
      request.body.size() == 4 + 4 + 18;
  if (!wellFormed) return HttpResponse{.headers = json, .body = kWrongRequestAnswer};
  std::lock_guard lock(mutex_);
  // The right code succeeds only while fewer than 3 wrong codes have come; after that even the
  // right one is refused.
  if (request.body.substr(4, 4) == LockedCode() && wrongCodes_ < 3) {
    return HttpResponse{.headers = {{"Content-Type", "application/json"},
                                    {"Set-Cookie", std::string(kUnlockCookieName) + "=" +
                                                       unlockValue_ + "; path=/"}},
                        .body = R"({"errno":0,"err_msg":"","request_id":6140271318474937182})"};
  }
  // Wrong attempts 1 to 3 get errno -9, and every later attempt gets -62: after three wrong codes,
  // the right one finds wrongCodes_ at 3, raises it to 4 and gets -62.
  if (++wrongCodes_ > 3) {
    return HttpResponse{.headers = json, .body = R"({"errno":-62,"request_id":1})"};
  }
  return HttpResponse{.headers = json, .body = R"({"errno":-9,"err_msg":"","request_id":1})"};
}

// A download host: the file only for the session's agent with the parent domain's cookie.
HttpResponse FakeShareService::Download(const HttpRequest& request) {
  // Read before locking, because Cookie() takes mutex_ itself and std::mutex cannot be locked
  // twice by one thread.
  const std::string parentCookie = Cookie();
  bool cookieBack = false;
  std::string sent = request.Header("Cookie").value_or("");
  std::lock_guard lock(mutex_);
  // Splits the Cookie header on ';' and trims leading spaces; every non-empty pair other than the
  // session cookie is kept in strayCookies_, so a test can see what else reached the download
  // host.
  for (std::size_t start = 0; start < sent.size();) {
    std::size_t end = sent.find(';', start);
    if (end == std::string::npos) end = sent.size();
    std::string item = sent.substr(start, end - start);
    item.erase(0, item.find_first_not_of(' '));
    if (item == parentCookie) {
      cookieBack = true;
    } else if (!item.empty()) {
      strayCookies_.push_back(item);
    }
    start = end + 1;
  }
  // A missing cookie or a different agent gets 403, even for a path that names no file.
  if (!cookieBack || request.Header("User-Agent") != SessionAgent()) {
    return HttpResponse{.status = 403, .reason = "Forbidden", .body = "forbidden"};
  }
  // The query is dropped, and a trailing "/go" marks a request to be redirected to the same file
  // number.
  std::string path = request.target.substr(0, request.target.find('?'));
  const bool redirect = path.ends_with("/go");
  if (redirect) path.resize(path.size() - 3);
  const std::string number = path.substr(std::string_view(kGuardedPrefix).size());
  // An empty or non-numeric number maps to index 0, which the next check turns into 404, as
  // "/pcs/0" is.
  const std::size_t index =
      number.empty() || number.find_first_not_of("0123456789") != std::string::npos
          ? 0
          : std::stoul(number);
  if (index == 0 || index > guardedFiles_.size()) {
    return HttpResponse{.status = 404, .reason = "Not Found", .body = "not found"};
  }
  // The redirect goes out only for an existing file, and its Location keeps the path without
  // "/go"; that request lands in Download() again, so it too needs the cookie and the agent.
  if (redirect) {
    return HttpResponse{.status = 302,
                        .reason = "Found",
                        .headers = {{"Location", "http://" + std::string(kCdnHost) + ":" +
                                                     std::to_string(server_.port()) + path}},
                        .body = "moved"};
  }
  return HttpResponse{.headers = {{"Content-Type", "application/octet-stream"}},
                      .body = guardedFiles_[index - 1]};
}

HttpResponse FakeShareService::Answer(const HttpRequest& request) {
  // Requests claimed by a table share never reach the fixed routes below.
  if (std::optional<HttpResponse> table = TableAnswer(request)) return std::move(*table);
  // Read before any lock is taken here, because Cookie() and UnlockCookieValue() take mutex_
  // themselves.
  const std::string cookie = Cookie();
  const std::string sent = request.Header("Cookie").value_or("");
  const HeaderFields html = {{"Content-Type", "text/html; charset=utf-8"}};
  const std::string path = request.target.substr(0, request.target.find('?'));
  if (request.target.starts_with(kGuardedPrefix)) return Download(request);
  // The exact share path with no query, or the locked path (query allowed) sent with the unlock
  // cookie, gets the full share page.
  if (request.target == kSharePath ||
      (path == kLockedPath && sent.find(std::string(kUnlockCookieName) + "=" +
                                        UnlockCookieValue()) != std::string::npos)) {
    HttpResponse page{.headers = html, .body = sharePage_};
    if (request.Header("Host").value_or("").starts_with(std::string(kPanHost) + ":")) {
      // As the service sets its cookies: one for every host of the site, one for this host.
      page.headers.emplace_back("Set-Cookie", cookie + "; domain=." + kParentDomain + "; path=/");
      page.headers.emplace_back("Set-Cookie", HostOnlyCookie() + "; path=/");
    } else {
      page.headers.emplace_back("Set-Cookie", cookie + "; path=/");
    }
    return page;
  }
  // The locked path without the unlock cookie redirects to the code-entry page and starts the
  // session.
  if (path == kLockedPath) {
    return HttpResponse{.status = 302,
                        .reason = "Found",
                        .headers = {{"Location", std::string("/share/init?surl=") + kLockedSurl},
                                    {"Set-Cookie", cookie + "; path=/"}}};
  }
  if (path == "/share/init") return HttpResponse{.headers = html, .body = kInitPage};
  if (path == "/share/verify") return Verify(request);
  if (request.target == kPlainPath) return HttpResponse{.headers = html, .body = kPlainPage};
  if (request.target.starts_with("/api/sharedownload")) {
    const HeaderFields json = {{"Content-Type", "application/json"}};
    // A substring search, so the session cookie may sit anywhere among others in the header.
    const bool cookieBack = sent.find(cookie) != std::string::npos;
    // Only these two exact strings are accepted; the same parameters in another order get the
    // malformed-request answer.
    const bool knownTarget =
        request.target == ExpectedApiTarget() || request.target == ExpectedLockedApiTarget();
    if (!knownTarget || !cookieBack) {
      return HttpResponse{.headers = json, .body = kWrongRequestAnswer};
    }
    std::lock_guard lock(mutex_);
    // Refusals are used only by well-formed requests: after RefuseNext(2), two errno -20 answers
    // come, then answer_.
    if (refusals_ > 0) {
      --refusals_;
      return HttpResponse{.headers = json, .body = R"({"errno":-20,"request_id":1})"};
    }
    return HttpResponse{.headers = json, .body = answer_};
  }
  // A /file/ path that was never served falls through to 404.
  if (request.target.starts_with("/file/")) {
    const std::string path = request.target.substr(0, request.target.find('?'));
    std::lock_guard lock(mutex_);
    for (const auto& [filePath, content] : files_) {
      if (filePath == path) {
        return HttpResponse{.headers = {{"Content-Type", "application/octet-stream"}},
                            .body = content};
      }
    }
  }
  return HttpResponse{.status = 404, .reason = "Not Found", .body = "not found"};
}

}  // namespace quorvel::testing_support

// ---- The table shares ---------------------------------------------------------------------------

namespace quorvel::testing_support {
namespace {

// The value of `key` in a query ("a=1&b=2"), percent-decoded; nullopt when absent.
std::optional<std::string> QueryValue(const std::string& target, const std::string& key) {
  const std::size_t query = target.find('?');
  if (query == std::string::npos) return std::nullopt;
  std::string_view rest = std::string_view(target).substr(query + 1);
  while (!rest.empty()) {
    const std::size_t end = std::min(rest.find('&'), rest.size());
    const std::string_view item = rest.substr(0, end);
    // Only the first pair named `key` counts; a pair without '=' never matches, and "a=" gives an
    // empty string, which is not the same as absent.
    if (item.substr(0, item.find('=')) == key && item.find('=') != std::string_view::npos) {
      std::string decoded;
      const std::string_view value = item.substr(item.find('=') + 1);
      for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '%' && i + 2 < value.size() + 0 && i + 2 <= value.size() - 1 + 1) {
          // Each escape is decoded as one byte from its two hex digits, so "%2F" becomes "/"; a
          // '+' stays as it is.
          decoded += static_cast<char>(std::stoi(std::string(value.substr(i + 1, 2)), nullptr, 16));
          i += 2;
        } else {
          decoded += value[i];
        }
      }
      return decoded;
    }
    // Steps past the '&'; the min keeps the last item from moving past the end.
    rest.remove_prefix(std::min(end + 1, rest.size()));
  }
  return std::nullopt;
}

// JSON as the service writes it: non-ASCII as \u escapes, "/" as "\/".
std::string ServiceJson(const nlohmann::json& value) {
  std::string json = value.dump(-1, ' ', true);
  std::string escaped;
  for (const char c : json) escaped += c == '/' ? std::string("\\/") : std::string(1, c);
  return escaped;
}

// The uk of every table share, which listings of subfolders must send back.
constexpr char kTableUk[] = "2233445566";
// Page size of listing answers and of the file list embedded in a share page; listing requests
// must ask for num=100.
constexpr std::size_t kListPage = 100;

}  // namespace

// One file or folder of a table share. A folder's children are indices into the same share's
// nodes, which stay valid because nodes are only ever appended.
struct FakeShareService::Node {
  std::string name{};
  std::string path{};       // within the share
  std::string ownerPath{};  // "/shared/" + path
  bool folder = false;
  std::string bytes{};
  // Decimal text from a counter shared by all services in the program, so ids never repeat across
  // shares.
  std::string fsId{};
  std::string md5{};
  std::vector<std::size_t> children{};  // indices into the share's nodes
};

// A share added with AddShare(): its nodes, the sign handed out by its latest page, and the
// per-share counters behind scripted failures.
struct FakeShareService::TableShare {
  FakeShare row;
  std::string shareId;
  std::vector<Node> nodes;  // nodes[0]: the top level
  // Raised on each page load, so a sign from an earlier load stops matching: share 3000000000 at
  // generation 2 has the sign "tbl3000000000g2".
  int generation = 0;       // of the page's sign
  int signUses = 0;         // link requests the current sign has served
  int linkRequests = 0;
  int listingRequests = 0;
  int pageRequests = 0;
  std::vector<std::string> dropped;  // missingOnce paths already left out
  std::string key;                   // the unlocking key (percent-encoded), for a coded share

  std::string Sign() const { return "tbl" + shareId + "g" + std::to_string(generation); }
  nlohmann::json Entry(const Node& node) const {
    // fs_id is sent as a JSON number though stored as text; folders report size 0 and an empty
    // md5.
    return {{"fs_id", std::stoull(node.fsId)},    {"server_filename", node.name},
            {"isdir", node.folder ? 1 : 0},       {"size", node.folder ? 0 : node.bytes.size()},
            {"md5", node.folder ? "" : node.md5}, {"path", node.ownerPath}};
  }
};

FakeShareService::~FakeShareService() = default;

std::string FakeShareService::AddShare(FakeShare row) {
  auto share = std::make_unique<TableShare>();
  std::lock_guard lock(mutex_);
  // Share ids count up from 3000000000 in the order of adding.
  share->shareId = std::to_string(3000000000ULL + tableShares_.size());
  share->key = "kEy%2F" + row.id + "%3D";
  // Node 0 is the root; since it is never anyone's child, the lookup below can use 0 to mean "none
  // found".
  share->nodes.push_back(Node{.name = "", .path = "", .ownerPath = "/shared", .folder = true});
  static std::atomic<unsigned long long> nextId{900000000000000ULL};
  // Walks `path` one segment at a time from the root, reusing a child with the same name and kind
  // and appending missing ones, and returns the last segment's index. For example, "a/b.txt" as a
  // file makes folder "a", then file "b.txt" under it.
  const auto nodeFor = [&share](const std::string& path, bool folder) -> std::size_t {
    std::size_t parent = 0;
    std::size_t start = 0;
    for (;;) {
      const std::size_t slash = path.find('/', start);
      const bool last = slash == std::string::npos || slash + 1 == path.size();
      const std::string name =
          path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
      // Every segment but the last is a folder, and a file and a folder with the same name are
      // kept as separate nodes.
      const bool isFolder = !last || folder;
      std::size_t found = 0;
      for (const std::size_t child : share->nodes[parent].children) {
        if (share->nodes[child].name == name && share->nodes[child].folder == isFolder)
          found = child;
      }
      if (found == 0) {
        Node node{.name = name,
                  .path = share->nodes[parent].path.empty()
                              ? name
                              : share->nodes[parent].path + "/" + name,
                  .folder = isFolder};
        node.ownerPath = "/shared/" + node.path;
        node.fsId = std::to_string(++nextId);
        share->nodes.push_back(std::move(node));
        found = share->nodes.size() - 1;
        share->nodes[parent].children.push_back(found);
      }
      if (last) return found;
      parent = found;
      start = slash + 1;
    }
  };
  for (const auto& [path, bytes] : row.tree) {
    // A key ending in '/' adds a possibly empty folder; any other key adds a file with its bytes
    // and MD5.
    const bool folder = path.ends_with('/');
    const std::size_t node = nodeFor(folder ? path.substr(0, path.size() - 1) : path, folder);
    if (!folder) {
      share->nodes[node].bytes = bytes;
      share->nodes[node].md5 = Md5Hex(bytes);
    }
  }
  // Moved only after the loop, which still reads row.tree.
  share->row = std::move(row);
  // Share pages live at "/s/1" followed by the row's id.
  const std::string url = server_.Url("/s/1" + share->row.id);
  tableShares_.push_back(std::move(share));
  return url;
}

std::string FakeShareService::FileLink(const std::string& id, const std::string& path) const {
  std::lock_guard lock(mutex_);
  for (const auto& share : tableShares_) {
    if (share->row.id != id) continue;
    for (const Node& node : share->nodes) {
      if (!node.folder && node.path == path) {
        // The same URL form TableLinks() gives when the row has no linkHost, and TableAnswer()
        // serves its /dl/ path; the result is empty when no file matches.
        return server_.Url("/dl/" + node.fsId) + "?fid=" + node.fsId;
      }
    }
  }
  return {};
}

std::vector<std::string> FakeShareService::TargetsStartingWith(const std::string& prefix) const {
  std::vector<std::string> targets;
  for (const HttpRequest& request : server_.Requests()) {
    if (request.target.starts_with(prefix)) targets.push_back(request.target);
  }
  return targets;
}

// nullopt hands the request back to Answer()'s fixed routes.
std::optional<HttpResponse> FakeShareService::TableAnswer(const HttpRequest& request) {
  const HeaderFields json = {{"Content-Type", "application/json"}};
  const std::string path = request.target.substr(0, request.target.find('?'));
  const std::string sent = request.Header("Cookie").value_or("");
  const std::string sessionCookie = Cookie();
  std::lock_guard lock(mutex_);
  // /dl/ bodies are served without cookie or Referer checks; an unknown fsId falls through to the
  // fixed routes, which answer 404.
  if (path.starts_with("/dl/")) {
    for (const auto& share : tableShares_) {
      for (const Node& node : share->nodes) {
        if (!node.folder && "/dl/" + node.fsId == path) {
          return HttpResponse{.headers = {{"Content-Type", "application/octet-stream"}},
                              .body = node.bytes};
        }
      }
    }
    return std::nullopt;
  }
  for (const auto& owned : tableShares_) {
    TableShare& share = *owned;
    const std::string shareUrl = server_.Url("/s/1" + share.row.id);
    const bool unlocked =
        share.row.code.empty() ||
        sent.find(std::string(kUnlockCookieName) + "=" + share.key) != std::string::npos;
    if (path == "/s/1" + share.row.id) {
      // Every page request is counted, including ones later redirected. With pageFailures 2, loads
      // 1 and 2 fail with pageStatus and load 3 is served.
      if (++share.pageRequests <= share.row.pageFailures) {
        return HttpResponse{.status = share.row.pageStatus,
                            .reason = share.row.pageStatus == 404 ? "Not Found" : "Unavailable",
                            .headers = {{"Content-Type", "text/html; charset=utf-8"}},
                            .body = kPlainPage};
      }
      // A coded share without its unlock cookie redirects to the init page with surl set to the
      // share id and sets the session cookie.
      if (!unlocked) {
        return HttpResponse{.status = 302,
                            .reason = "Found",
                            .headers = {{"Location", "/share/init?surl=" + share.row.id},
                                        {"Set-Cookie", sessionCookie + "; path=/"}}};
      }
      // Every page served starts a new sign generation and resets its use count, so links can only
      // be asked for with the newest page's sign.
      ++share.generation;
      share.signUses = 0;
      nlohmann::json list = nlohmann::json::array();
      // Only the first 100 top-level entries go into the page; the rest must come from
      // /share/list.
      for (const std::size_t child : share.nodes[0].children) {
        if (list.size() == kListPage) break;
        list.push_back(share.Entry(share.nodes[child]));
      }
      const std::string script =
          R"(<script>yunData.setData({"loginstate":0,"sign":")" + share.Sign() +
          R"(","timestamp":1494835200,"shareid":)" + share.shareId + R"(,"uk":)" + kTableUk +
          R"(,"bdstoken":null,"app_id":"250528","file_list":{"errno":0,"list":)" +
          ServiceJson(list) + R"(},"title":"分享"});</script>)";
      return HttpResponse{.headers = {{"Content-Type", "text/html; charset=utf-8"},
                                      {"Set-Cookie", sessionCookie + "; path=/"}},
                          .body = std::string(kPageHead) + kPageFiller + script + "</body></html>"};
    }
    if (path == "/share/verify" && QueryValue(request.target, "surl") == share.row.id) {
      // Matched by surl alone with no Referer or cookie check, and only the exact body with this
      // share's code unlocks it.
      if (request.body != "pwd=" + share.row.code + "&vcode=&vcode_str=") {
        return HttpResponse{.headers = json, .body = R"({"errno":-9})"};
      }
      std::string cookie = std::string(kUnlockCookieName) + "=" + share.key + "; path=/";
      if (share.row.httpOnlyKey) cookie += "; HttpOnly";
      return HttpResponse{.headers = {{"Content-Type", "application/json"}, {"Set-Cookie", cookie}},
                          .body = R"({"errno":0,"err_msg":"","randsk":")" + share.key + R"("})"};
    }
    // A request belongs to this share when it names it by shorturl, shareid or primaryid;
    // otherwise the next share is tried.
    const bool ours = QueryValue(request.target, "shorturl") == share.row.id ||
                      QueryValue(request.target, "shareid") == share.shareId ||
                      QueryValue(request.target, "primaryid") == share.shareId;
    if (!ours) continue;
    // Every request about the share names it as Referer (as a browser that opened it does: with
    // the query it was opened with, "?pwd=CODE" say) and carries the session's cookie.
    const std::string referer = request.Header("Referer").value_or("");
    const bool namesTheShare = referer == shareUrl || referer.starts_with(shareUrl + "?");
    // A coded share also refuses the request while the unlock cookie with its key is missing.
    if (!namesTheShare || sent.find(sessionCookie) == std::string::npos || !unlocked) {
      return HttpResponse{.headers = json, .body = kWrongRequestAnswer};
    }
    if (path == "/share/list") return TableList(share, request);
    // Any other path naming this share goes on to the next share and, failing those, to the fixed
    // routes.
    if (path == "/api/sharedownload") return TableLinks(share, request);
  }
  return std::nullopt;
}

HttpResponse FakeShareService::TableList(TableShare& share, const HttpRequest& request) {
  const HeaderFields json = {{"Content-Type", "application/json"}};
  if (share.row.listingDelayMs > 0) {
    // The sleep happens with mutex_ held by TableAnswer(), so any other answer that needs the lock
    // waits too.
    std::this_thread::sleep_for(std::chrono::milliseconds(share.row.listingDelayMs));
  }
  // Listing requests are numbered from 1, malformed ones included; refuseListings holds the
  // numbers to answer with errno -20.
  const int number = ++share.listingRequests;
  const auto& refusals = share.row.refuseListings;
  if (std::find(refusals.begin(), refusals.end(), number) != refusals.end()) {
    return HttpResponse{.headers = json, .body = R"({"errno":-20,"request_id":1})"};
  }
  const std::string& t = request.target;
  const bool root = QueryValue(t, "root") == "1";
  const bool wellFormed = QueryValue(t, "order") == "name" && QueryValue(t, "desc") == "0" &&
                          QueryValue(t, "showempty") == "0" && QueryValue(t, "web") == "1" &&
                          QueryValue(t, "num") == "100" && QueryValue(t, "channel") == "chunlei" &&
                          QueryValue(t, "clienttype") == "0" &&
                          QueryValue(t, "app_id") == "250528" && QueryValue(t, "bdstoken") == "" &&
                          (root ? !QueryValue(t, "dir") && !QueryValue(t, "uk")
                                : QueryValue(t, "uk") == kTableUk && !QueryValue(t, "shorturl"));
  const std::optional<std::string> page = QueryValue(t, "page");
  if (!wellFormed || !page || page->empty() ||
      page->find_first_not_of("0123456789") != std::string::npos) {
    return HttpResponse{.headers = json, .body = kWrongRequestAnswer};
  }
  const Node* folder = root ? &share.nodes[0] : nullptr;
  for (const Node& node : share.nodes) {
    if (!root && node.folder && QueryValue(t, "dir") == node.ownerPath) folder = &node;
  }
  // A dir matching no folder's ownerPath gets errno -7.
  if (folder == nullptr) return HttpResponse{.headers = json, .body = R"({"errno":-7})"};
  nlohmann::json list = nlohmann::json::array();
  // Pages count from 1, so page 2 covers children 100 to 199, and a page past the end gives an
  // empty list.
  const std::size_t first = (std::stoul(*page) - 1) * kListPage;
  for (std::size_t i = first; i < folder->children.size() && i < first + kListPage; ++i) {
    list.push_back(share.Entry(share.nodes[folder->children[i]]));
  }
  return HttpResponse{.headers = json,
                      .body = R"({"errno":0,"list":)" + ServiceJson(list) + R"(,"request_id":1})"};
}

HttpResponse FakeShareService::TableLinks(TableShare& share, const HttpRequest& request) {
  const HeaderFields json = {{"Content-Type", "application/json"}};
  const std::string& t = request.target;
  // Counts every link request, malformed ones included, and numbers it for busyLinks, refuseLinks
  // and cutLinks.
  const int number = ++share.linkRequests;
  std::string extra;
  // A coded share needs extra to be {"sekey":"…"} holding the percent-decoded key; an open share
  // must send no extra or an empty one.
  if (!share.row.code.empty()) {
    std::string decoded;
    for (std::size_t i = 0; i < share.key.size(); ++i) {
      if (share.key[i] == '%') {
        decoded += static_cast<char>(std::stoi(share.key.substr(i + 1, 2), nullptr, 16));
        i += 2;
      } else {
        decoded += share.key[i];
      }
    }
    extra = "{\"sekey\":\"" + decoded + "\"}";
  }
  const std::optional<std::string> ids = QueryValue(t, "fid_list");
  const bool wellFormed = QueryValue(t, "timestamp") == "1494835200" &&
                          QueryValue(t, "app_id") == "250528" && QueryValue(t, "uk") == kTableUk &&
                          QueryValue(t, "product") == "share" &&
                          QueryValue(t, "extra").value_or("") == extra && ids &&
                          ids->starts_with('[') && ids->ends_with(']');
  if (!wellFormed) return HttpResponse{.headers = json, .body = kWrongRequestAnswer};
  // errno 112 for a sign from an older page load, or once signLasts is positive and that many
  // requests have used this sign; with signLasts 2, two are served, then refused until the page is
  // loaded again.
  if (QueryValue(t, "sign") != share.Sign() ||
      (share.row.signLasts > 0 && share.signUses >= share.row.signLasts)) {
    return HttpResponse{.headers = json, .body = R"({"errno":112,"request_id":1})"};
  }
  // Counted before the busy and refusal checks, so those requests use up the sign as well.
  ++share.signUses;
  const auto numbered = [number](const std::vector<int>& numbers) {
    return std::find(numbers.begin(), numbers.end(), number) != numbers.end();
  };
  if (numbered(share.row.busyLinks)) {
    return HttpResponse{.status = 503, .reason = "Service Unavailable", .body = "busy"};
  }
  const auto& refusals = share.row.refuseLinks;
  if (std::find(refusals.begin(), refusals.end(), number) != refusals.end()) {
    return HttpResponse{.headers = json, .body = R"({"errno":-20,"request_id":1})"};
  }
  std::vector<std::string> asked;
  // Splits the text between the brackets on commas: "[11,22]" gives "11" and "22", while "[]"
  // gives nothing and is refused below.
  for (std::size_t start = 1; start < ids->size() - 1;) {
    const std::size_t end = std::min(ids->find(',', start), ids->size() - 1);
    asked.push_back(ids->substr(start, end - start));
    start = end + 1;
  }
  if (asked.empty() || static_cast<int>(asked.size()) > share.row.batchLimit) {
    return HttpResponse{.headers = json, .body = kWrongRequestAnswer};
  }
  // With reversed set, entries come back in the opposite order to the one asked.
  if (share.row.reversed) std::reverse(asked.begin(), asked.end());
  nlohmann::json list = nlohmann::json::array();
  for (const std::string& id : asked) {
    for (const Node& node : share.nodes) {
      if (node.fsId != id) continue;
      // A folder id anywhere in the batch makes the whole request malformed; ids that match no
      // node are skipped.
      if (node.folder) return HttpResponse{.headers = json, .body = kWrongRequestAnswer};
      const auto& missing = share.row.missingOnce;
      // Each path in missingOnce is left out of the first answer that asks for it and included in
      // later ones.
      if (std::find(missing.begin(), missing.end(), node.path) != missing.end() &&
          std::find(share.dropped.begin(), share.dropped.end(), node.path) == share.dropped.end()) {
        share.dropped.push_back(node.path);
        continue;
      }
      list.push_back({{"fs_id", std::stoull(node.fsId)},
                      {"dlink", share.row.linkHost != nullptr
                                    ? share.row.linkHost->Link(node.fsId, node.bytes)
                                    : server_.Url("/dl/" + node.fsId) + "?fid=" + node.fsId},
                      {"server_filename", node.name},
                      {"size", node.bytes.size()},
                      {"md5", node.md5}});
    }
  }
  return HttpResponse{
      .headers = json,
      .body = R"({"errno":0,"request_id":1,"list":)" + ServiceJson(list) + "}",
      .delivery = numbered(share.row.cutLinks) ? Delivery::kResetMidBody : Delivery::kWhole};
}

}  // namespace quorvel::testing_support
