// The internet client over libcurl, behaving as WinInet does for the calls the program makes.
//
// Handles are entries of one table, as WinInet keeps them; closing a handle closes the handles
// opened under it. HttpSendRequestA sends the request and waits until the final answer's header
// block is in, which it keeps for HttpQueryInfoA; the body then comes as InternetQueryDataAvailable
// and InternetReadFile ask for it, each driving the transfer until what it waits for has arrived.
// So only what has come and not yet been read is held here, never the whole of a large body.
//
// Not done here that WinInet would do:
//   - separate send and receive time-outs: libcurl has one stall limit for both (below);
//   - an exchange without a total limit: libcurl ends every one at TimeLimits().total;
//   - an answer with a header line over 100 KB: libcurl refuses it, so the request has no answer
//     and its body is lost;
//   - cookies kept on disk for later runs: the store lives in memory for the life of the process;
//   - a cache, or a connection kept open for a later request: each send makes a fresh transfer;
//   - the system's proxy settings and their discovery: INTERNET_OPEN_TYPE_PRECONFIG takes the
//     proxy variables of the environment, and "<local>" in a bypass list is left out;
//   - Windows' certificate store: TLS is checked as libcurl checks it by default;
//   - arguments the program never passes: user names and passwords, referrers, accept types,
//     contexts, the flags of InternetOpenA and InternetConnectA, and request flags other than
//     those below are ignored; services other than HTTP, options other than the three time-outs
//     and info levels other than HTTP_QUERY_RAW_HEADERS_CRLF fail.
//
// What the request flags ask for:
//   INTERNET_FLAG_RELOAD            nothing is ever answered from a cache (libcurl keeps none).
//   INTERNET_FLAG_NO_COOKIES        the process's cookie store is neither read nor written.
//   INTERNET_FLAG_NO_AUTO_REDIRECT  a redirect answer is the result; otherwise redirects are
//                                   followed: from http to http or https, from https to https
//                                   only, unless INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTP allows
//                                   falling back to plain http (a refused one ends the exchange).
//   INTERNET_FLAG_SECURE            TLS with libcurl's default certificate checks.
// Cookies live in memory for the life of the process. InternetGetCookieA reads that store,
// matching its cookies to an address by domain, path, secure-only and expiry.
//
// Time limits. The time-outs of InternetSetOptionA end an exchange as in WinInet: a connection
// not made within the connect time-out, or a wait for the network longer than the send or receive
// time-out. For the latter libcurl has one limit for both directions, a transfer slower than a
// byte a second for that long: it gets the shorter of the two, in whole seconds. Unset, the
// time-outs are those of kRequestTimeLimits. The layer also ends a transfer at the total limit of
// TimeLimits(): HttpSendRequestA waits for the answer's header block, and a read for the bytes it
// asks for, out of reach of the caller's deadline between reads, so that a server that trickles
// its answer cannot hold either for ever. An exchange ended by a limit keeps what a failed
// transfer keeps (below).
#include <curl/curl.h>
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/internet.h"

namespace quorvel::platform {
namespace {

constexpr long kMaxRedirects = 30;

// The time-outs of a handle, in milliseconds, as InternetSetOptionA sets them.
struct TimeOuts {
  std::uint32_t connect = kRequestTimeLimits.connect;
  std::uint32_t send = kRequestTimeLimits.stall;
  std::uint32_t receive = kRequestTimeLimits.stall;

  // The member that `option` sets; null for any other option.
  std::uint32_t* Of(std::uint32_t option) {
    switch (option) {
      case INTERNET_OPTION_CONNECT_TIMEOUT:
        return &connect;
      case INTERNET_OPTION_SEND_TIMEOUT:
        return &send;
      case INTERNET_OPTION_RECEIVE_TIMEOUT:
        return &receive;
      default:
        return nullptr;
    }
  }
};

void LimitTime(CURL* easy, const TimeOuts& timeOuts) {
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeOuts.connect));
  const std::uint32_t stall = std::min(timeOuts.send, timeOuts.receive);
  curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME,
                   std::max(1L, static_cast<long>((stall + 999) / 1000)));
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(TimeLimits().total));
}

// libcurl's global state and the one cookie store of the process, made at the first request and
// released at exit.
class Curl {
 public:
  static Curl& Get() {
    static Curl curl;
    return curl;
  }
  CURLSH* cookieStore() const { return cookies_.get(); }

 private:
  struct GlobalState {
    GlobalState() { curl_global_init(CURL_GLOBAL_DEFAULT); }
    ~GlobalState() { curl_global_cleanup(); }
  };
  struct ShareCleanup {
    void operator()(CURLSH* share) const { curl_share_cleanup(share); }
  };

  Curl() : cookies_(curl_share_init()) {
    curl_share_setopt(cookies_.get(), CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
  }

  GlobalState global_;  // first made, last released
  std::unique_ptr<CURLSH, ShareCleanup> cookies_;
};

struct HeaderList {
  struct Free {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
  };
  std::unique_ptr<curl_slist, Free> list;
  void Append(const std::string& line) {
    curl_slist* grown = curl_slist_append(list.get(), line.c_str());
    if (grown != nullptr) {
      static_cast<void>(list.release());
      list.reset(grown);
    }
  }
};

// Collects the header block of the final answer: every status line starts a new block (an
// interim 100 answer, a followed redirect), lines after the empty line (trailers) are not part
// of it, and every line ends in CR LF whatever the server used. The body's bytes wait in `body`
// until they are read; libcurl hands over a followed redirect's body to no one.
struct Answer {
  std::string headers{};
  bool headersComplete = false;
  bool bodyStarted = false;
  std::string body{};
  std::size_t bodyRead = 0;  // bytes of `body` already read

  std::size_t Unread() const { return body.size() - bodyRead; }
  void DropRead() {
    body.erase(0, bodyRead);
    bodyRead = 0;
  }
};

std::size_t OnHeaderLine(char* data, std::size_t size, std::size_t count, void* user) {
  auto& answer = *static_cast<Answer*>(user);
  std::string_view line(data, size * count);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  if (line.starts_with("HTTP/")) {
    answer.headers.clear();
    answer.headersComplete = false;
    answer.body.clear();
    answer.bodyRead = 0;
  } else if (answer.headersComplete) {
    return size * count;
  }
  answer.headers.append(line).append("\r\n");
  if (line.empty()) answer.headersComplete = true;
  return size * count;
}

std::size_t OnBodyData(char* data, std::size_t size, std::size_t count, void* user) {
  auto& answer = *static_cast<Answer*>(user);
  answer.body.append(data, size * count);
  answer.bodyStarted = true;
  return size * count;
}

// One transfer under way, driven a step at a time through a multi handle of its own: libcurl's
// handles and what its callbacks fill in, at an address of its own, since the callbacks keep
// pointing at it.
class Transfer {
 public:
  struct EasyCleanup {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
  };
  struct MultiCleanup {
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
  };

  Transfer() : easy_(curl_easy_init()), multi_(curl_multi_init()) {
    if (easy_) {
      curl_easy_setopt(easy_.get(), CURLOPT_HEADERFUNCTION, OnHeaderLine);
      curl_easy_setopt(easy_.get(), CURLOPT_HEADERDATA, &answer_);
      curl_easy_setopt(easy_.get(), CURLOPT_WRITEFUNCTION, OnBodyData);
      curl_easy_setopt(easy_.get(), CURLOPT_WRITEDATA, &answer_);
    }
  }
  ~Transfer() {
    if (started_) curl_multi_remove_handle(multi_.get(), easy_.get());
  }
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;

  bool ok() const { return easy_ && multi_; }
  CURL* easy() const { return easy_.get(); }
  Answer& answer() { return answer_; }
  // The header lines sent, which libcurl reads from this list until the transfer ends.
  HeaderList& sentHeaders() { return sentHeaders_; }

  bool Start() {
    started_ = curl_multi_add_handle(multi_.get(), easy_.get()) == CURLM_OK;
    return started_;
  }

  // Drives the transfer until `enough` holds or it has ended; false when it ended.
  template <typename Enough>
  bool RunUntil(Enough enough) {
    while (!done_ && !enough()) {
      int running = 0;
      if (curl_multi_perform(multi_.get(), &running) != CURLM_OK) running = 0;
      if (running == 0) {
        int queued = 0;
        if (const CURLMsg* message = curl_multi_info_read(multi_.get(), &queued);
            message != nullptr && message->msg == CURLMSG_DONE) {
          result_ = message->data.result;
        }
        done_ = true;
      } else if (!enough()) {
        curl_multi_poll(multi_.get(), nullptr, 0, 1000, nullptr);
      }
    }
    return !done_;
  }

  bool done() const { return done_; }
  CURLcode result() const { return result_; }

 private:
  std::unique_ptr<CURL, EasyCleanup> easy_;
  std::unique_ptr<CURLM, MultiCleanup> multi_;
  Answer answer_;
  HeaderList sentHeaders_;
  bool started_ = false;
  bool done_ = false;
  CURLcode result_ = CURLE_OK;
};

struct Session {
  std::string agent;
  std::uint32_t accessType;
  std::string proxy;
  std::string proxyBypass;
};

struct Connection {
  std::string host;
  INTERNET_PORT port;
};

struct Request {
  std::string verb;
  std::string objectName;
  std::string version;
  std::uint32_t flags;
  // The answer, once sent: its header block, and the transfer its body comes from.
  bool answered = false;
  std::string headers{};
  std::unique_ptr<Transfer> transfer{};
};

struct Entry {
  HINTERNET parent;
  std::variant<Session, Connection, Request> object;
  TimeOuts timeOuts;  // the parent's when the handle was opened, unless set since
};

// Every open handle of the process.
class HandleTable {
 public:
  static HandleTable& Get() {
    static HandleTable table;
    return table;
  }

  HINTERNET Add(HINTERNET parent, std::variant<Session, Connection, Request> object) {
    // Handle values are small numbers, never null and never reused.
    next_ += 4;
    const auto handle = reinterpret_cast<HINTERNET>(next_);
    const TimeOuts* const inherited = TimeOutsOf(parent);
    entries_.emplace(handle, Entry{parent, std::move(object), inherited ? *inherited : TimeOuts{}});
    return handle;
  }

  TimeOuts* TimeOutsOf(HINTERNET handle) {
    const auto it = entries_.find(handle);
    return it == entries_.end() ? nullptr : &it->second.timeOuts;
  }

  template <typename T>
  T* Find(HINTERNET handle) {
    const auto it = entries_.find(handle);
    return it == entries_.end() ? nullptr : std::get_if<T>(&it->second.object);
  }

  HINTERNET ParentOf(HINTERNET handle) const {
    const auto it = entries_.find(handle);
    return it == entries_.end() ? nullptr : it->second.parent;
  }

  bool Close(HINTERNET handle) {
    if (handle == nullptr || !entries_.contains(handle)) return false;
    std::vector<HINTERNET> children;
    for (const auto& [child, entry] : entries_) {
      if (entry.parent == handle) children.push_back(child);
    }
    for (HINTERNET child : children) Close(child);
    entries_.erase(handle);
    return true;
  }

 private:
  std::uintptr_t next_ = 0xC0;
  std::map<HINTERNET, Entry> entries_;
};

std::vector<std::string_view> SplitList(std::string_view list, std::string_view separators) {
  std::vector<std::string_view> items;
  std::size_t start = 0;
  while (start <= list.size()) {
    const std::size_t end = std::min(list.find_first_of(separators, start), list.size());
    if (end > start) items.push_back(list.substr(start, end - start));
    start = end + 1;
  }
  return items;
}

// The proxy of a WinInet proxy list for the scheme ("http" or "https"): an entry "scheme=server"
// for that scheme, else a plain entry "server". Empty when the list names none: go direct.
std::string ProxyFor(std::string_view list, std::string_view scheme) {
  std::string plain;
  for (std::string_view entry : SplitList(list, " ;")) {
    const std::size_t equals = entry.find('=');
    if (equals == std::string_view::npos) {
      if (plain.empty()) plain = entry;
    } else if (entry.substr(0, equals) == scheme) {
      return std::string(entry.substr(equals + 1));
    }
  }
  return plain;
}

// A WinInet bypass list ("host;*.domain;<local>") as libcurl's: "*.domain" becomes "domain",
// which libcurl matches with its subdomains. "<local>" (names without a dot) has no equivalent
// and is left out.
std::string NoProxyFor(std::string_view bypass) {
  std::string hosts;
  for (std::string_view entry : SplitList(bypass, " ;,")) {
    if (entry == "<local>") continue;
    if (entry.starts_with("*.")) entry.remove_prefix(2);
    if (!hosts.empty()) hosts += ',';
    hosts += entry;
  }
  return hosts;
}

bool HasHeader(const std::vector<std::string>& lines, std::string_view name) {
  for (const std::string& line : lines) {
    if (line.size() > name.size() && line[name.size()] == ':' &&
        strncasecmp(line.data(), name.data(), name.size()) == 0) {
      return true;
    }
  }
  return false;
}

// The caller's header lines: split at line ends, without empty lines and lines that are no
// header (no ":").
std::vector<std::string> HeaderLines(std::string_view block) {
  std::vector<std::string> lines;
  for (std::string_view line : SplitList(block, "\r\n")) {
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0) continue;
    if (line.find_first_not_of(' ', colon + 1) == std::string_view::npos) {
      // libcurl's way of sending a header with an empty value.
      lines.push_back(std::string(line.substr(0, colon)) + ";");
    } else {
      lines.emplace_back(line);
    }
  }
  return lines;
}

// The address libcurl is given: spaces in the object name are escaped, as WinInet does.
std::string AddressOf(const Connection& connection, const Request& request, bool secure) {
  INTERNET_PORT port = connection.port;
  if (port == INTERNET_DEFAULT_PORT) {
    port = secure ? INTERNET_DEFAULT_HTTPS_PORT : INTERNET_DEFAULT_HTTP_PORT;
  }
  std::string address = secure ? "https://" : "http://";
  address += connection.host;
  address += ':';
  address += std::to_string(port);
  if (!request.objectName.starts_with('/')) address += '/';
  for (char c : request.objectName) {
    if (c == ' ') {
      address += "%20";
    } else {
      address += c;
    }
  }
  return address;
}

// Whether libcurl reads `address` with `host` as its host: a name holding "?", "#", "@" and the
// like would otherwise lead it to another host than the one asked for.
bool HostIsAsGiven(const std::string& address, const std::string& host) {
  struct Free {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
  };
  std::unique_ptr<CURLU, Free> url(curl_url());
  if (!url || curl_url_set(url.get(), CURLUPART_URL, address.c_str(), 0) != CURLUE_OK) {
    return false;
  }
  char* parsed = nullptr;
  if (curl_url_get(url.get(), CURLUPART_HOST, &parsed, 0) != CURLUE_OK) return false;
  const bool same = strcasecmp(parsed, host.c_str()) == 0;
  curl_free(parsed);
  return same;
}

// The address, the protocols, the HTTP version, the time limits and the agent.
void ConfigureTransfer(CURL* easy, const std::string& address, const Session& session,
                       const Request& request, const TimeOuts& timeOuts) {
  curl_easy_setopt(easy, CURLOPT_URL, address.c_str());
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_PATH_AS_IS, 1L);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  const long httpVersion =
      request.version == "HTTP/1.0" ? CURL_HTTP_VERSION_1_0 : CURL_HTTP_VERSION_1_1;
  curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, httpVersion);
  LimitTime(easy, timeOuts);
  if (!session.agent.empty()) curl_easy_setopt(easy, CURLOPT_USERAGENT, session.agent.c_str());
}

// Redirects are followed unless the flags say not: from http to http or https, from https to
// https only unless INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTP allows plain http.
void FollowRedirects(CURL* easy, std::uint32_t flags, bool secure) {
  if ((flags & INTERNET_FLAG_NO_AUTO_REDIRECT) != 0) return;
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
  const bool mayLeaveTls = !secure || (flags & INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTP) != 0;
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, mayLeaveTls ? "http,https" : "https");
}

// The process's cookie store, unless the flags keep it out.
void UseCookieStore(CURL* easy, CURLSH* cookieStore, std::uint32_t flags) {
  if ((flags & INTERNET_FLAG_NO_COOKIES) != 0) return;
  // The shared store, with the cookie engine switched on ("" names no file to read).
  curl_easy_setopt(easy, CURLOPT_SHARE, cookieStore);
  curl_easy_setopt(easy, CURLOPT_COOKIEFILE, "");
}

// The proxy of the session, and no proxy's answer to CONNECT among the answer's headers.
void ChooseProxy(CURL* easy, const Session& session, bool secure) {
  switch (session.accessType) {
    case INTERNET_OPEN_TYPE_PROXY: {
      const std::string proxy = ProxyFor(session.proxy, secure ? "https" : "http");
      curl_easy_setopt(easy, CURLOPT_PROXY, proxy.c_str());
      if (!proxy.empty()) {
        curl_easy_setopt(easy, CURLOPT_NOPROXY, NoProxyFor(session.proxyBypass).c_str());
      }
      break;
    }
    case INTERNET_OPEN_TYPE_DIRECT:
      // Also keeps libcurl from taking a proxy out of the environment.
      curl_easy_setopt(easy, CURLOPT_PROXY, "");
      break;
    default:
      // The system's settings: for libcurl, the proxy variables of the environment.
      break;
  }
  curl_easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
}

// The verb, and the body: a HEAD request has none; a POST, or any verb given a body, sends
// `body`; any other verb goes without one.
void SetBody(CURL* easy, const std::string& verb, std::string_view body, bool hasBody) {
  if (verb == "HEAD") {
    curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
  } else if (verb == "POST" || hasBody) {
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, body.empty() ? "" : body.data());
    if (verb != "POST") curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, verb.c_str());
  } else if (verb != "GET") {
    curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, verb.c_str());
  }
}

// The caller's lines go out as given. libcurl's own Accept, Content-Type and Expect lines, which
// WinInet would not add, are left out.
void SetHeaderLines(Transfer& transfer, std::string_view headerBlock) {
  const std::vector<std::string> lines = HeaderLines(headerBlock);
  HeaderList& sent = transfer.sentHeaders();
  for (const std::string& line : lines) sent.Append(line);
  for (const char* name : {"Accept", "Content-Type", "Expect"}) {
    if (!HasHeader(lines, name)) sent.Append(std::string(name) + ":");
  }
  curl_easy_setopt(transfer.easy(), CURLOPT_HTTPHEADER, sent.list.get());
}

// Runs the transfer until the final answer's body begins, or the transfer ends without one. A
// transfer that fails part-way keeps the answer's headers and the part of the body that came.
// Redirects without end leave no answer, as in WinInet. An answered request keeps the transfer,
// for its body to be read.
bool RunToAnswer(std::unique_ptr<Transfer> transfer, Request& request) {
  if (!transfer->Start()) return false;
  const Answer& answer = transfer->answer();
  transfer->RunUntil([&answer] { return answer.bodyStarted; });
  request.answered = answer.headersComplete &&
                     !(transfer->done() && transfer->result() == CURLE_TOO_MANY_REDIRECTS);
  if (request.answered) {
    request.headers = answer.headers;
    request.transfer = std::move(transfer);
  }
  return request.answered;
}

// The exchange of HttpSendRequestA: a transfer set up from the session, the connection and the
// request, run until the answer is in.
bool Exchange(const Session& session, const Connection& connection, Request& request,
              const TimeOuts& timeOuts, std::string_view headerBlock, std::string_view body,
              bool hasBody) {
  // First of all: libcurl wants its global state made before any other of its calls.
  CURLSH* const cookieStore = Curl::Get().cookieStore();
  const bool secure = (request.flags & INTERNET_FLAG_SECURE) != 0;
  const std::string address = AddressOf(connection, request, secure);
  if (!HostIsAsGiven(address, connection.host)) return false;

  auto transfer = std::make_unique<Transfer>();
  if (!transfer->ok()) return false;
  CURL* const easy = transfer->easy();
  ConfigureTransfer(easy, address, session, request, timeOuts);
  FollowRedirects(easy, request.flags, secure);
  UseCookieStore(easy, cookieStore, request.flags);
  ChooseProxy(easy, session, secure);
  SetBody(easy, request.verb, body, hasBody);
  SetHeaderLines(*transfer, headerBlock);
  return RunToAnswer(std::move(transfer), request);
}

// One cookie of the store, from libcurl's line of it in the cookie-file format:
// "[#HttpOnly_]domain TAB subdomains-too TAB path TAB secure TAB expiry TAB name TAB value", where a
// domain cookie's domain is written with a leading dot.
struct StoredCookie {
  std::string domain;  // lower case, without a leading dot
  bool subdomains = false;
  std::string path;
  bool secure = false;
  bool httpOnly = false;
  long long expiry = 0;  // seconds since 1970; 0 for a cookie of the session
  std::string name;
  std::string value;
};

std::optional<StoredCookie> ParseCookieLine(std::string_view line) {
  constexpr std::string_view kHttpOnly = "#HttpOnly_";
  StoredCookie cookie;
  if (line.starts_with(kHttpOnly)) {
    cookie.httpOnly = true;
    line.remove_prefix(kHttpOnly.size());
  }
  std::vector<std::string_view> fields;
  for (std::size_t start = 0;;) {
    const std::size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab == std::string_view::npos ? tab : tab - start));
    if (tab == std::string_view::npos) break;
    start = tab + 1;
  }
  if (fields.size() != 7) return std::nullopt;
  std::string_view domain = fields[0];
  while (domain.starts_with('.')) domain.remove_prefix(1);
  cookie.domain.assign(domain);
  for (char& c : cookie.domain) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  cookie.subdomains = fields[1] == "TRUE";
  cookie.path.assign(fields[2]);
  cookie.secure = fields[3] == "TRUE";
  cookie.expiry = std::strtoll(std::string(fields[4]).c_str(), nullptr, 10);
  cookie.name.assign(fields[5]);
  cookie.value.assign(fields[6]);
  return cookie;
}

// Every cookie of the store, expired ones included.
std::vector<StoredCookie> StoredCookies() {
  std::vector<StoredCookie> cookies;
  Transfer reader;
  if (!reader.ok()) return cookies;
  curl_easy_setopt(reader.easy(), CURLOPT_SHARE, Curl::Get().cookieStore());
  curl_easy_setopt(reader.easy(), CURLOPT_COOKIEFILE, "");
  curl_slist* lines = nullptr;
  if (curl_easy_getinfo(reader.easy(), CURLINFO_COOKIELIST, &lines) != CURLE_OK) return cookies;
  for (const curl_slist* line = lines; line != nullptr; line = line->next) {
    if (auto cookie = ParseCookieLine(line->data)) cookies.push_back(std::move(*cookie));
  }
  curl_slist_free_all(lines);
  return cookies;
}

// The parts of an address that decide which cookies go with it.
struct CookieTarget {
  bool secure = false;
  std::string host;  // lower case
  std::string path;  // "/" when the address has none
};

std::optional<CookieTarget> CookieTargetOf(const char* url) {
  struct Free {
    void operator()(CURLU* handle) const { curl_url_cleanup(handle); }
  };
  std::unique_ptr<CURLU, Free> parsed(curl_url());
  if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url, 0) != CURLUE_OK) {
    return std::nullopt;
  }
  const auto part = [&parsed](CURLUPart which) -> std::optional<std::string> {
    char* text = nullptr;
    if (curl_url_get(parsed.get(), which, &text, 0) != CURLUE_OK) return std::nullopt;
    std::string value(text);
    curl_free(text);
    return value;
  };
  const std::optional<std::string> scheme = part(CURLUPART_SCHEME);
  std::optional<std::string> host = part(CURLUPART_HOST);
  if (!scheme || !host || (*scheme != "http" && *scheme != "https")) return std::nullopt;
  for (char& c : *host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::string path = part(CURLUPART_PATH).value_or("/");
  if (!path.starts_with('/')) path = "/";
  return CookieTarget{*scheme == "https", std::move(*host), std::move(path)};
}

// Whether a browser sends `cookie` with a request for `target` (domain and path matching as the
// cookie rules of the web have them).
bool CookieGoesTo(const StoredCookie& cookie, const CookieTarget& target, long long now) {
  if (cookie.httpOnly || cookie.name.empty()) return false;
  if (cookie.secure && !target.secure) return false;
  if (cookie.expiry != 0 && cookie.expiry <= now) return false;
  const bool domainMatches =
      target.host == cookie.domain ||
      (cookie.subdomains && target.host.size() > cookie.domain.size() &&
       target.host.ends_with(cookie.domain) &&
       target.host[target.host.size() - cookie.domain.size() - 1] == '.');
  if (!domainMatches) return false;
  const std::string& path = cookie.path.empty() ? std::string("/") : cookie.path;
  return target.path == path ||
         (target.path.starts_with(path) &&
          (path.ends_with('/') || target.path[path.size()] == '/'));
}

}  // namespace

HINTERNET InternetOpenA(const char* agent, std::uint32_t accessType, const char* proxy,
                        const char* proxyBypass, std::uint32_t /*flags*/) {
  constexpr std::uint32_t kPreconfigWithoutAutoProxy = 4;
  if (accessType != INTERNET_OPEN_TYPE_PRECONFIG && accessType != INTERNET_OPEN_TYPE_DIRECT &&
      accessType != INTERNET_OPEN_TYPE_PROXY && accessType != kPreconfigWithoutAutoProxy) {
    return nullptr;
  }
  Session session{agent != nullptr ? agent : "", accessType, "", ""};
  if (accessType == INTERNET_OPEN_TYPE_PROXY) {
    if (proxy == nullptr || *proxy == '\0') return nullptr;
    session.proxy = proxy;
    if (proxyBypass != nullptr) session.proxyBypass = proxyBypass;
  }
  return HandleTable::Get().Add(nullptr, std::move(session));
}

HINTERNET InternetConnectA(HINTERNET internet, const char* serverName, INTERNET_PORT serverPort,
                           const char* /*userName*/, const char* /*password*/,
                           std::uint32_t service, std::uint32_t /*flags*/,
                           std::uintptr_t /*context*/) {
  HandleTable& handles = HandleTable::Get();
  if (handles.Find<Session>(internet) == nullptr) return nullptr;
  if (serverName == nullptr || *serverName == '\0' || service != INTERNET_SERVICE_HTTP) {
    return nullptr;
  }
  return handles.Add(internet, Connection{serverName, serverPort});
}

HINTERNET HttpOpenRequestA(HINTERNET connect, const char* verb, const char* objectName,
                           const char* version, const char* /*referrer*/,
                           const char** /*acceptTypes*/, std::uint32_t flags,
                           std::uintptr_t /*context*/) {
  HandleTable& handles = HandleTable::Get();
  if (handles.Find<Connection>(connect) == nullptr) return nullptr;
  Request request{
      .verb = verb != nullptr && *verb != '\0' ? verb : "GET",
      .objectName = objectName != nullptr ? objectName : "",
      .version = version != nullptr && *version != '\0' ? version : "HTTP/1.1",
      .flags = flags,
  };
  return handles.Add(connect, std::move(request));
}

bool HttpSendRequestA(HINTERNET request, const char* headers, std::uint32_t headersLength,
                      const void* optional, std::uint32_t optionalLength) {
  HandleTable& handles = HandleTable::Get();
  Request* const sent = handles.Find<Request>(request);
  if (sent == nullptr) return false;
  const HINTERNET connectionHandle = handles.ParentOf(request);
  const Connection* const connection = handles.Find<Connection>(connectionHandle);
  const Session* const session = handles.Find<Session>(handles.ParentOf(connectionHandle));
  if (connection == nullptr || session == nullptr) return false;

  std::string_view block;
  if (headers != nullptr) {
    block = headersLength == 0xFFFFFFFF ? std::string_view(headers)
                                        : std::string_view(headers, headersLength);
  }
  const bool hasBody = optional != nullptr && optionalLength > 0;
  const std::string_view body =
      hasBody ? std::string_view(static_cast<const char*>(optional), optionalLength)
              : std::string_view();

  sent->answered = false;
  sent->headers.clear();
  sent->transfer.reset();
  return Exchange(*session, *connection, *sent, *handles.TimeOutsOf(request), block, body, hasBody);
}

bool InternetQueryDataAvailable(HINTERNET file, std::uint32_t* numberOfBytesAvailable,
                                std::uint32_t /*flags*/, std::uintptr_t /*context*/) {
  if (numberOfBytesAvailable == nullptr) return false;
  *numberOfBytesAvailable = 0;
  Request* const request = HandleTable::Get().Find<Request>(file);
  if (request == nullptr || !request->answered) return false;
  // What has come and not been read; when nothing has, the transfer goes on until something
  // comes or it ends.
  const Answer& answer = request->transfer->answer();
  request->transfer->RunUntil([&answer] { return answer.Unread() > 0; });
  *numberOfBytesAvailable =
      static_cast<std::uint32_t>(std::min<std::size_t>(answer.Unread(), 0xFFFFFFFF));
  // As WinInet, a body that ended in a failure (a reset, a broken chunk, the time limit) says so
  // once everything that did come has been read.
  const Transfer& transfer = *request->transfer;
  return answer.Unread() > 0 || !transfer.done() || transfer.result() == CURLE_OK;
}

bool InternetReadFile(HINTERNET file, void* buffer, std::uint32_t numberOfBytesToRead,
                      std::uint32_t* numberOfBytesRead) {
  if (numberOfBytesRead == nullptr) return false;
  *numberOfBytesRead = 0;
  Request* const request = HandleTable::Get().Find<Request>(file);
  if (request == nullptr || !request->answered || buffer == nullptr) return false;
  // The transfer goes on until as many bytes as asked for have come in, or it ends. What has been
  // read is dropped before more comes, so that only the unread part is ever held.
  Answer& answer = request->transfer->answer();
  if (answer.Unread() < numberOfBytesToRead) {
    answer.DropRead();
    request->transfer->RunUntil(
        [&answer, numberOfBytesToRead] { return answer.Unread() >= numberOfBytesToRead; });
  }
  const std::size_t count = std::min<std::size_t>(numberOfBytesToRead, answer.Unread());
  std::memcpy(buffer, answer.body.data() + answer.bodyRead, count);
  answer.bodyRead += count;
  if (answer.Unread() == 0) answer.DropRead();
  *numberOfBytesRead = static_cast<std::uint32_t>(count);
  return true;
}

bool HttpQueryInfoA(HINTERNET request, std::uint32_t infoLevel, void* buffer,
                    std::uint32_t* bufferLength, std::uint32_t* /*index*/) {
  const Request* const queried = HandleTable::Get().Find<Request>(request);
  if (queried == nullptr || bufferLength == nullptr || !queried->answered ||
      infoLevel != HTTP_QUERY_RAW_HEADERS_CRLF) {
    return false;
  }
  const std::size_t needed = queried->headers.size() + 1;
  if (buffer == nullptr || *bufferLength < needed) {
    *bufferLength = static_cast<std::uint32_t>(needed);
    return false;
  }
  std::memcpy(buffer, queried->headers.c_str(), needed);
  *bufferLength = static_cast<std::uint32_t>(queried->headers.size());
  return true;
}

bool InternetCloseHandle(HINTERNET handle) { return HandleTable::Get().Close(handle); }

bool InternetSetOptionA(HINTERNET internet, std::uint32_t option, const void* buffer,
                        std::uint32_t bufferLength) {
  TimeOuts* const timeOuts = HandleTable::Get().TimeOutsOf(internet);
  std::uint32_t* const value = timeOuts != nullptr ? timeOuts->Of(option) : nullptr;
  if (value == nullptr || buffer == nullptr || bufferLength != sizeof *value) return false;
  std::memcpy(value, buffer, sizeof *value);
  return true;
}

bool InternetGetCookieA(const char* url, const char* cookieName, char* cookieData,
                        std::uint32_t* size) {
  if (url == nullptr || cookieName != nullptr || size == nullptr) return false;
  const std::optional<CookieTarget> target = CookieTargetOf(url);
  if (!target) return false;
  std::vector<StoredCookie> cookies = StoredCookies();
  const long long now = static_cast<long long>(std::time(nullptr));
  std::erase_if(cookies, [&](const StoredCookie& cookie) {
    return !CookieGoesTo(cookie, *target, now);
  });
  if (cookies.empty()) return false;
  // Longer paths first, as browsers send them; the store's order otherwise.
  std::stable_sort(cookies.begin(), cookies.end(), [](const auto& a, const auto& b) {
    return a.path.size() > b.path.size();
  });
  std::string text;
  for (const StoredCookie& cookie : cookies) {
    if (!text.empty()) text += "; ";
    text += cookie.name + "=" + cookie.value;
  }
  const auto needed = static_cast<std::uint32_t>(std::min<std::size_t>(text.size() + 1, 0xFFFFFFFF));
  if (cookieData == nullptr) {
    *size = needed;
    return true;
  }
  if (*size < needed) {
    *size = needed;
    return false;
  }
  std::memcpy(cookieData, text.c_str(), needed);
  *size = needed - 1;
  return true;
}

}  // namespace quorvel::platform
