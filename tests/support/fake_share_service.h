// A stand-in for the cloud-storage service on 127.0.0.1: a share page and the share-download
// endpoint, answering as the real service does in the parts the resolver relies on.
//
//   FakeShareService service;
//   service.SetAnswer(R"({"errno":0,"list":[{"dlink":"http:\/\/d.test\/f","md5":"m",...}]})");
//   SetBoxText(Box::kShare, Text(service.ShareUrl()));
//   ResolveShareLink(state, Text(service.ApiHost()));
//
// The share page (UTF-8, with Chinese text around the six values in its script data) sets a
// cookie. The endpoint gives the configured answer only to a request that carries exactly the
// twelve-key query built from that page's values and sends that cookie back; any other request
// gets an error answer ({"errno":2,...}), as the real endpoint answers a wrong query.
//
// A second share is protected by an extraction code (LockedShareUrl(), LockedCode()), as the
// service guards one: its address redirects to "/share/init?surl=LoCkEd" until the cookie BDCLND
// is in the request; "POST /share/verify" with the right code sets that cookie and answers
// "errno":0, a wrong code answers -9, and after three wrong codes every code gets -62 (a captcha).
// With the cookie the address gives the share page, and the endpoint answers only a request that
// carries the extra key of that cookie after the twelve keys (ExpectedLockedApiTarget()). Verify
// requests that are not exactly as the service's own pages send them get {"errno":2}.
//
// Under the test hosts' names (a test added with TEST_HOSTS), the service is also reached as the
// real one is: the share page at HostedShareUrl() (pan.quorvel.test) sets its cookie for the
// whole parent domain (domain=.quorvel.test) and a second one (HostOnlyCookie()) for its own host
// only, and the endpoint is at HostedApiHost(). Files served with ServeGuardedFile() come from a
// download host of their own name (d.pcs.quorvel.test) that answers 403 unless the request
// carries the session's agent (SessionAgent()) and the parent domain's cookie, as the service's
// download hosts do; it also answers at a second name (cdn.quorvel.test), to which the address of
// ServeRedirectedFile() redirects. Every cookie other than the parent domain's that reaches a
// download host is recorded (StrayCookies()).
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/fake_shares.h"
#include "support/http_server.h"

namespace quorvel::testing_support {

class FakeShareService {
 public:
  // `pageSize`: the share page is padded to about that many bytes with more of its markup and
  // Chinese text ahead of the script data, as a long page is; 0 leaves it short.
  explicit FakeShareService(std::size_t pageSize = 0);
  ~FakeShareService();
  FakeShareService(const FakeShareService&) = delete;
  FakeShareService& operator=(const FakeShareService&) = delete;

  // The address of the share page with the six values.
  std::string ShareUrl() const;
  // The address of a share page that holds none of the values' markers.
  std::string PlainPageUrl() const;
  // The address of the share protected by an extraction code, and its code.
  std::string LockedShareUrl() const;
  static std::string LockedCode() { return "x7k2"; }
  // The value of the unlocking cookie (BDCLND) as the service sets it, percent-encoded; its
  // decoded form is what the endpoint wants as "sekey".
  std::string UnlockCookieValue() const;
  // The endpoint's target for the unlocked share: ExpectedApiTarget() and the extra key.
  std::string ExpectedLockedApiTarget() const;
  // "127.0.0.1:<port>": where the endpoint is.
  std::string ApiHost() const;

  // What the endpoint answers to a correct request from now on.
  void SetAnswer(std::string answer);

  // Serves `bytes` from now on, as a download server does, at an address of its own under
  // "/file/" (a query after it is ignored). Returns that address,
  // "http://127.0.0.1:<port>/file/<n>".
  std::string ServeFile(std::string bytes);

  // The share page under the name pan.quorvel.test, and the endpoint there ("host:port").
  std::string HostedShareUrl() const;
  std::string HostedApiHost() const;
  // The cookie the hosted share page sets for its own host only ("name=value").
  std::string HostOnlyCookie() const;
  // The agent the download hosts want: the one the program's requests name by default.
  static std::string SessionAgent();
  // Serves `bytes` from the guarded download host from now on. Returns the file's address,
  // "http://d.pcs.quorvel.test:<port>/pcs/<n>" (a query after it is ignored), which gives 403
  // to a request without the session's agent and the parent domain's cookie.
  std::string ServeGuardedFile(std::string bytes);
  // As ServeGuardedFile, but the address returned ("http://d.pcs.quorvel.test:<port>/pcs/<n>/go")
  // redirects (302) to the file at "http://cdn.quorvel.test:<port>/pcs/<n>", which it also
  // returns as `target`.
  std::string ServeRedirectedFile(std::string bytes, std::string* target);
  // The cookies other than the parent domain's that reached a download host, as "name=value".
  std::vector<std::string> StrayCookies() const;
  // The requests that reached a download host, in order, as "host target" (e.g.
  // "cdn.quorvel.test:8080 /pcs/1").
  std::vector<std::string> DownloadRequests() const;

  // The next `count` requests to the endpoint that would get the answer get a refusal
  // ({"errno":-20}) instead, as when a file was resolved too often in a short time.
  void RefuseNext(int count);

  // The endpoint's target (path and query) that the share page's values give.
  static std::string ExpectedApiTarget();
  // The cookie the share page sets ("name=value"), different for every service.
  std::string Cookie() const;
  // The verify requests received, in order.
  std::vector<HttpRequest> VerifyRequests() const;

  // Serves `share` (fake_shares.h) from now on; its address, "http://127.0.0.1:PORT/s/1ID".
  std::string AddShare(FakeShare share);
  // The download address that a link answer gives for the file at `path` of the table share
  // `id`, "http://127.0.0.1:PORT/dl/FSID?fid=FSID"; empty when there is no such file.
  std::string FileLink(const std::string& id, const std::string& path) const;
  // The targets of the requests, in order, whose path begins with `prefix` ("/share/list",
  // "/api/sharedownload", "/s/1ID").
  std::vector<std::string> TargetsStartingWith(const std::string& prefix) const;

  // Every request received, in order.
  std::vector<HttpRequest> Requests() const { return server_.Requests(); }
  // The targets of the requests to the endpoint, in order.
  std::vector<std::string> ApiTargets() const;

 private:
  HttpResponse Answer(const HttpRequest& request);
  HttpResponse Verify(const HttpRequest& request);
  HttpResponse Download(const HttpRequest& request);
  struct Node;
  struct TableShare;
  // The table shares' exchange; nullopt for a request that is not theirs.
  std::optional<HttpResponse> TableAnswer(const HttpRequest& request);
  HttpResponse TableList(TableShare& share, const HttpRequest& request);
  HttpResponse TableLinks(TableShare& share, const HttpRequest& request);

  const std::string sharePage_;
  mutable std::mutex mutex_;
  std::string answer_;
  std::string cookieValue_;
  std::string unlockValue_;
  int wrongCodes_ = 0;
  int refusals_ = 0;
  std::vector<std::pair<std::string, std::string>> files_;  // path and content
  std::vector<std::string> guardedFiles_;                   // the content of /pcs/<n> at n - 1
  std::vector<std::string> strayCookies_;
  std::vector<std::unique_ptr<TableShare>> tableShares_;
  HttpServer server_;  // last: its thread may call Answer() as soon as it exists
};

}  // namespace quorvel::testing_support
