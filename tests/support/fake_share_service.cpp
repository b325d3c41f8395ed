#include "support/fake_share_service.h"

#include <atomic>
#include <cctype>
#include <string_view>
#include <utility>

namespace quorvel::testing_support {
namespace {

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
constexpr char kGuardedPrefix[] = "/pcs/";

// A share page as the service serves it: UTF-8, Chinese text, and the values in its script data.
constexpr char kPageHead[] = R"(<!DOCTYPE html><html><head><meta charset="utf-8">)"
                             R"(<title>测试文件.txt_免费高速下载|分享无限制</title></head><body>)";
constexpr char kPageFiller[] =
    R"(<div class="file-name" title="测试文件.txt">测试文件.txt</div><div>文件大小：50M</div>)";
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

constexpr char kWrongRequestAnswer[] = R"({"errno":2,"request_id":6140271318474937181})";

// The percent-encoding of a query value (all but A-Z, a-z, 0-9, "-", "_", ".", "~").
std::string PercentEncoded(std::string_view text) {
  constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) != 0 || c == '-' || c == '_' || c == '.' || c == '~') {
      encoded += c;
    } else {
      encoded += '%';
      encoded += kHex[byte >> 4];
      encoded += kHex[byte & 0x0F];
    }
  }
  return encoded;
}

// Whether `target` is a verify request's, with its keys as the service's own pages send them.
bool IsVerifyTarget(const std::string& target) {
  const std::string head = std::string("/share/verify?surl=") + kLockedSurl + "&t=";
  const std::string tail = "&channel=chunlei&web=1&app_id=250528&bdstoken=&clienttype=0";
  if (!target.starts_with(head) || !target.ends_with(tail)) return false;
  const std::string t = target.substr(head.size(), target.size() - head.size() - tail.size());
  return t.size() >= 13 && t.find_first_not_of("0123456789") == std::string::npos;
}

std::string SharePage(std::size_t size) {
  std::string page = kPageHead;
  do {
    page += kPageFiller;
  } while (page.size() + sizeof kPageScript < size);
  return page + kPageScript;
}

std::string NextCookieValue() {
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
  return ExpectedApiTarget() + "&extra=" + PercentEncoded("{\"sekey\":\"" + sekey + "\"}");
}

std::vector<HttpRequest> FakeShareService::VerifyRequests() const {
  std::vector<HttpRequest> verifies;
  for (const HttpRequest& request : server_.Requests()) {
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
  return "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)";
}

std::string FakeShareService::ServeGuardedFile(std::string bytes) {
  std::lock_guard lock(mutex_);
  guardedFiles_.push_back(std::move(bytes));
  return "http://" + std::string(kDownloadHost) + ":" + std::to_string(server_.port()) +
         kGuardedPrefix + std::to_string(guardedFiles_.size());
}

std::string FakeShareService::ServeRedirectedFile(std::string bytes, std::string* target) {
  const std::string address = ServeGuardedFile(std::move(bytes));
  const std::string path = address.substr(address.find(kGuardedPrefix));
  *target = "http://" + std::string(kCdnHost) + ":" + std::to_string(server_.port()) + path;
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
      requests.push_back(request.Header("Host").value_or("") + " " + request.target);
    }
  }
  return requests;
}

void FakeShareService::RefuseNext(int count) {
  std::lock_guard lock(mutex_);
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
  const bool wellFormed =
      request.method == "POST" && IsVerifyTarget(request.target) &&
      referer == "http://" + server_.HostPort() + "/share/init?surl=" + kLockedSurl &&
      request.Header("Content-Type") == "application/x-www-form-urlencoded" &&
      request.body.starts_with("pwd=") && request.body.ends_with("&vcode=&vcode_str=") &&
      request.body.size() == 4 + 4 + 18;
  if (!wellFormed) return HttpResponse{.headers = json, .body = kWrongRequestAnswer};
  std::lock_guard lock(mutex_);
  if (request.body.substr(4, 4) == LockedCode() && wrongCodes_ < 3) {
    return HttpResponse{.headers = {{"Content-Type", "application/json"},
                                    {"Set-Cookie", std::string(kUnlockCookieName) + "=" +
                                                       unlockValue_ + "; path=/"}},
                        .body = R"({"errno":0,"err_msg":"","request_id":6140271318474937182})"};
  }
  if (++wrongCodes_ > 3) {
    return HttpResponse{.headers = json, .body = R"({"errno":-62,"request_id":1})"};
  }
  return HttpResponse{.headers = json, .body = R"({"errno":-9,"err_msg":"","request_id":1})"};
}

// A download host: the file only for the session's agent with the parent domain's cookie.
HttpResponse FakeShareService::Download(const HttpRequest& request) {
  const std::string parentCookie = Cookie();
  bool cookieBack = false;
  std::string sent = request.Header("Cookie").value_or("");
  std::lock_guard lock(mutex_);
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
  if (!cookieBack || request.Header("User-Agent") != SessionAgent()) {
    return HttpResponse{.status = 403, .reason = "Forbidden", .body = "forbidden"};
  }
  std::string path = request.target.substr(0, request.target.find('?'));
  const bool redirect = path.ends_with("/go");
  if (redirect) path.resize(path.size() - 3);
  const std::string number = path.substr(std::string_view(kGuardedPrefix).size());
  const std::size_t index =
      number.empty() || number.find_first_not_of("0123456789") != std::string::npos
          ? 0
          : std::stoul(number);
  if (index == 0 || index > guardedFiles_.size()) {
    return HttpResponse{.status = 404, .reason = "Not Found", .body = "not found"};
  }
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
  const std::string cookie = Cookie();
  const std::string sent = request.Header("Cookie").value_or("");
  const HeaderFields html = {{"Content-Type", "text/html; charset=utf-8"}};
  const std::string path = request.target.substr(0, request.target.find('?'));
  if (request.target.starts_with(kGuardedPrefix)) return Download(request);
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
    const bool cookieBack = sent.find(cookie) != std::string::npos;
    const bool knownTarget =
        request.target == ExpectedApiTarget() || request.target == ExpectedLockedApiTarget();
    if (!knownTarget || !cookieBack) {
      return HttpResponse{.headers = json, .body = kWrongRequestAnswer};
    }
    std::lock_guard lock(mutex_);
    if (refusals_ > 0) {
      --refusals_;
      return HttpResponse{.headers = json, .body = R"({"errno":-20,"request_id":1})"};
    }
    return HttpResponse{.headers = json, .body = answer_};
  }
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
