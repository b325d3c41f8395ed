#include "resolver/extraction_code.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "textkit/markers.h"
#include "web/cookie_store.h"
#include "web/url.h"
#include "web/web_request.h"

namespace quorvel {
namespace {

constexpr char kExtractionCodeWord[] = "\xCC\xE1\xC8\xA1\xC2\xEB";  // 提取码
constexpr char kPasswordWord[] = "\xC3\xDC\xC2\xEB";                // 密码
constexpr char kFullWidthColon[] = "\xA3\xBA";                      // ：
constexpr char kFullWidthSpace[] = "\xA1\xA1";
constexpr char kUnlockCookie[] = "BDCLND";
constexpr char kCodePage[] = "/share/init";
constexpr char kCodePageQuery[] = "/share/init?";
constexpr char kSharePath[] = "/s/";
constexpr int kMostRedirects = 10;
constexpr int kCodeLength = 4;

bool IsAsciiAlnum(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The four letters or digits at the start of `s`; empty when there are fewer, or more: the
// service's codes are four characters, so a fifth makes the run no code of its, nor its first four.
Text CodeAt(std::string_view s) {
  if (s.size() < kCodeLength) return Text();
  for (int i = 0; i < kCodeLength; ++i) {
    if (!IsAsciiAlnum(s[i])) return Text();
  }
  if (s.size() > kCodeLength && IsAsciiAlnum(s[kCodeLength])) return Text();
  return Text(s.substr(0, kCodeLength));
}

// The code after `word` in `text`, past spaces and one colon.
Text CodeAfterWord(const Text& text, const Text& word) {
  const int at = FindText(text, word);
  if (at == -1) return Text();
  std::string_view rest = text.view().substr(static_cast<std::size_t>(at - 1) + word.size());
  const auto skipSpaces = [&rest] {
    for (;;) {
      if (rest.starts_with(' ')) {
        rest.remove_prefix(1);
      } else if (rest.starts_with(kFullWidthSpace)) {
        rest.remove_prefix(2);
      } else {
        return;
      }
    }
  };
  skipSpaces();
  if (rest.starts_with(':')) {
    rest.remove_prefix(1);
  } else if (rest.starts_with(kFullWidthColon)) {
    rest.remove_prefix(2);
  }
  skipSpaces();
  return CodeAt(rest);
}

// The value of the key `key` ("pwd=", with its "=") where it begins the query of `address` or
// follows a "&" after that, up to the next "&" or "#"; nullopt when no key is `key`.
std::optional<std::string_view> QueryValue(std::string_view address, std::string_view key) {
  const std::size_t query = address.find('?');
  if (query == std::string_view::npos) return std::nullopt;
  for (std::size_t at = query + 1; at < address.size();) {
    if (address.substr(at).starts_with(key)) {
      const std::string_view value = address.substr(at + key.size());
      return value.substr(0, value.find_first_of("&#"));
    }
    const std::size_t next = address.find('&', at);
    if (next == std::string_view::npos) break;
    at = next + 1;
  }
  return std::nullopt;
}

// The code of a "pwd=" key in the address's query.
Text CodeInAddress(const Text& address) {
  const std::optional<std::string_view> code = QueryValue(address.view(), "pwd=");
  return code ? CodeAt(*code) : Text();
}

// How long the address at the start of `s` is: up to a space, a control byte or a byte of 0x80
// or above, where pasted text goes on.
std::size_t AddressLength(std::string_view s) {
  std::size_t end = 0;
  while (end < s.size()) {
    const auto byte = static_cast<unsigned char>(s[end]);
    if (byte <= 0x20 || byte >= 0x7F) break;
    ++end;
  }
  return end;
}

bool IsHostByte(char c) { return IsAsciiAlnum(c) || c == '-' || c == '.'; }
bool IsShareIdByte(char c) { return IsAsciiAlnum(c) || c == '-' || c == '_'; }

// Where the host that ends at `end` in `s` begins, when what stands before `end` looks like one:
// letters, digits, "-" and "." with a "." inside and a letter or digit at both ends, a ":" and a
// port's digits after it if any, at the start of `s` or after a space, a control byte, a byte of
// 0x80 or above or a ":" (as in "链接:"). nullopt otherwise, so that words of the pasted text or
// a path are not taken for a host.
std::optional<std::size_t> HostBefore(std::string_view s, std::size_t end) {
  std::size_t hostEnd = end;
  while (hostEnd > 0 && s[hostEnd - 1] >= '0' && s[hostEnd - 1] <= '9') --hostEnd;
  hostEnd = hostEnd < end && hostEnd > 0 && s[hostEnd - 1] == ':' ? hostEnd - 1 : end;
  std::size_t start = hostEnd;
  while (start > 0 && IsHostByte(s[start - 1])) --start;
  const std::string_view host = s.substr(start, hostEnd - start);
  if (host.empty() || !IsAsciiAlnum(host.front()) || !IsAsciiAlnum(host.back()) ||
      host.find('.') == std::string_view::npos) {
    return std::nullopt;
  }
  if (start > 0) {
    const auto before = static_cast<unsigned char>(s[start - 1]);
    if (before > 0x20 && before < 0x7F && before != ':') return std::nullopt;
  }
  return start;
}

// The first share address written without its scheme, as chat programs copy it: a host, then
// "/s/" and a letter, digit, "-" or "_" of the share's id, or "/share/init?"; "http://" is put in
// front. Empty when the text holds none.
Text SchemelessAddressIn(const Text& text) {
  const std::string_view s = text.view();
  for (std::size_t slash = s.find('/'); slash != std::string_view::npos;
       slash = s.find('/', slash + 1)) {
    const std::string_view rest = s.substr(slash);
    const bool share = rest.starts_with(kSharePath) && rest.size() > 3 && IsShareIdByte(rest[3]);
    if (!share && !rest.starts_with(kCodePageQuery)) continue;
    const std::optional<std::size_t> host = HostBefore(s, slash);
    if (!host) continue;
    const std::string_view address = s.substr(*host);
    return ConcatText({"http://", Text(address.substr(0, AddressLength(address)))});
  }
  return Text();
}

// The first web address in `text`, up to a space, a control byte or a byte of 0x80 or above;
// when there is none, a share address without its scheme; else the whole text.
Text AddressIn(const Text& text) {
  const int http = FindText(text, "http://", 1, true);
  const int https = FindText(text, "https://", 1, true);
  const int start = http == -1 ? https : https == -1 ? http : std::min(http, https);
  if (start == -1) {
    const Text schemeless = SchemelessAddressIn(text);
    return schemeless.empty() ? text : schemeless;
  }
  const std::string_view s = text.view().substr(static_cast<std::size_t>(start - 1));
  return Text(s.substr(0, AddressLength(s)));
}

// For the address of the page that asks for a share's code, "SCHEME://HOST/share/init?surl=ID"
// (more keys in the query are ignored), the share's own address "SCHEME://HOST/s/1ID", on the
// same host and port; empty for any other address (a text that is no address among them), and
// when the id holds anything but letters, digits, "-" and "_".
Text ShareOfCodePage(const Text& address) {
  const std::string_view s = address.view();
  const std::size_t scheme = s.find("://");
  if (scheme == std::string_view::npos) return Text();
  const Text name = ToLower(Text(s.substr(0, scheme)));
  if (name != Text("http") && name != Text("https")) return Text();
  const std::size_t path = s.find('/', scheme + 3);
  if (path == std::string_view::npos || !s.substr(path).starts_with(kCodePageQuery)) return Text();
  const std::optional<std::string_view> id = QueryValue(s.substr(path), "surl=");
  if (!id || id->empty() || !std::ranges::all_of(*id, IsShareIdByte)) return Text();
  return ConcatText({Text(s.substr(0, path)), kSharePath, "1", Text(*id)});
}

// The error number of an answer, as written after "errno": (a sign and digits).
Text ErrorNumberOf(const Text& answer) {
  const int at = FindText(answer, "\"errno\":");
  if (at == -1) return Text();
  std::string_view s = answer.view().substr(static_cast<std::size_t>(at - 1) + 8);
  while (s.starts_with(' ')) s.remove_prefix(1);
  std::size_t end = s.starts_with('-') ? 1 : 0;
  while (end < s.size() && s[end] >= '0' && s[end] <= '9') ++end;
  if (end == 0 || (end == 1 && s.starts_with('-'))) return Text();
  return Text(s.substr(0, end));
}

// `text` as the content of a JSON string.
std::string JsonStringContent(std::string_view text) {
  constexpr char kHex[] = "0123456789abcdef";
  std::string json;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      json += '\\';
      json += c;
    } else if (byte < 0x20) {
      json += "\\u00";
      json += kHex[byte >> 4];
      json += kHex[byte & 0x0F];
    } else {
      json += c;
    }
  }
  return json;
}

}  // namespace

bool IsExtractionCode(const Text& code) {
  return code.size() == kCodeLength && CodeAt(code.view()) == code;
}

ShareText ReadShareText(const Text& text) {
  ShareText share{.address = AddressIn(text), .code = Text(), .fromCodePage = false};
  share.code = CodeInAddress(share.address);
  if (share.code.empty()) share.code = CodeAfterWord(text, kExtractionCodeWord);
  if (share.code.empty()) share.code = CodeAfterWord(text, kPasswordWord);
  // The page that asks for the code is no share page: the share is asked for at its own address,
  // which the service's verify request, its Referer and the share page all go by.
  Text own = ShareOfCodePage(share.address);
  if (!own.empty()) {
    share.address = std::move(own);
    share.fromCodePage = true;
  }
  return share;
}

Text ShareSurl(const Text& shareAddress) {
  const int at = FindText(shareAddress, "/s/");
  if (at == -1) return Text();
  const std::string_view rest = shareAddress.view().substr(static_cast<std::size_t>(at + 2));
  std::string_view id = rest.substr(0, rest.find_first_of("?#/"));
  if (id.starts_with('1')) id.remove_prefix(1);
  return Text(id);
}

SharePageFetch FetchSharePage(const Text& shareAddress) {
  Text address = shareAddress;
  for (int hop = 0; hop <= kMostRedirects; ++hop) {
    Text headers;
    bool complete = false;
    const Bytes body = WebRequest(address, 0, Text(), nullptr, nullptr, nullptr, &headers, true,
                                  nullptr, Text(), std::nullopt, &complete);
    const int status = HttpStatus(headers);
    const Text location = HeaderField(headers, "Location");
    const bool redirect = (status == 301 || status == 302 || status == 303 || status == 307 ||
                           status == 308) &&
                          !location.empty();
    if (!redirect) {
      return SharePageFetch{
          .page = BytesToText(body), .locked = false, .status = status, .complete = complete};
    }
    address = FollowLocation(address, location);
    if (FindText(ToLower(address), kCodePage) != -1) return SharePageFetch{.page = Text(), .locked = true};
  }
  return SharePageFetch{};
}

CodeVerdict VerifyExtractionCode(const Text& shareAddress, const Text& code) {
  const Text origin = ShareOrigin(shareAddress);
  const Text surl = PercentEncode(ShareSurl(shareAddress));
  const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::system_clock::now().time_since_epoch());
  const Text url = ConcatText({origin, "/share/verify?surl=", surl, "&t=",
                               Text(std::to_string(now.count())),
                               "&channel=chunlei&web=1&app_id=250528&bdstoken=&clienttype=0"});
  const Text body = ConcatText({"pwd=", PercentEncode(code), "&vcode=&vcode_str="});
  Text headers = ConcatText({"Referer: ", origin, kCodePage, "?surl=", surl});
  const Text answer = BytesToText(WebRequest(url, 1, body, nullptr, nullptr, &headers));

  CodeVerdict verdict{.errorNumber = ErrorNumberOf(answer)};
  if (answer.empty()) {
    verdict.check = CodeCheck::kNoAnswer;
  } else if (verdict.errorNumber == Text("0")) {
    verdict.check = CodeCheck::kAccepted;
    // The key is in the answer; the cookie that carries it too may be one the store keeps to
    // its requests (HttpOnly), so it is read only when the answer has none.
    verdict.key = TextBetween(answer, "\"randsk\":\"", "\"");
    if (verdict.key.empty()) verdict.key = StoredCookie(shareAddress, kUnlockCookie);
  } else if (verdict.errorNumber == Text("-9")) {
    verdict.check = CodeCheck::kWrong;
  } else if (verdict.errorNumber == Text("-62")) {
    verdict.check = CodeCheck::kCaptcha;
  } else {
    verdict.check = CodeCheck::kRefused;
  }
  return verdict;
}

Text ShareOrigin(const Text& shareAddress) {
  const bool secure = ToLower(TextLeft(TrimBoth(shareAddress), 6)) == Text("https:");
  return ConcatText({secure ? "https://" : "http://", UrlHost(shareAddress, false, true)});
}

Text ExtraKey(const Text& key) {
  if (key.empty()) return Text();
  const std::string json = "{\"sekey\":\"" + JsonStringContent(PercentDecode(key).view()) + "\"}";
  return ConcatText({"&extra=", PercentEncode(Text(json))});
}

}  // namespace quorvel
