#include "resolver/extraction_code.h"

#include <chrono>
#include <string>
#include <string_view>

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
constexpr int kMostRedirects = 10;
constexpr int kCodeLength = 4;

bool IsAsciiAlnum(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The four letters or digits at the start of `s`; empty when there are fewer.
Text CodeAt(std::string_view s) {
  if (s.size() < kCodeLength) return Text();
  for (int i = 0; i < kCodeLength; ++i) {
    if (!IsAsciiAlnum(s[i])) return Text();
  }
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

// The code of a "pwd=" key in the address's query.
Text CodeInAddress(const Text& address) {
  const std::string_view s = address.view();
  const std::size_t query = s.find('?');
  if (query == std::string_view::npos) return Text();
  for (std::size_t key = query + 1; key < s.size();) {
    if (s.substr(key).starts_with("pwd=")) return CodeAt(s.substr(key + 4));
    const std::size_t next = s.find('&', key);
    if (next == std::string_view::npos) break;
    key = next + 1;
  }
  return Text();
}

// The first web address in `text`, up to a space, a control byte or a byte of 0x80 or above.
Text AddressIn(const Text& text) {
  const int http = FindText(text, "http://", 1, true);
  const int https = FindText(text, "https://", 1, true);
  const int start = http == -1 ? https : https == -1 ? http : std::min(http, https);
  if (start == -1) return text;
  const std::string_view s = text.view().substr(static_cast<std::size_t>(start - 1));
  std::size_t end = 0;
  while (end < s.size()) {
    const auto byte = static_cast<unsigned char>(s[end]);
    if (byte <= 0x20 || byte >= 0x7F) break;
    ++end;
  }
  return Text(s.substr(0, end));
}

// The value of the header `name` in a raw header block, trimmed; the name matched in any case.
Text HeaderField(const Text& headers, const Text& name) {
  const int at = FindText(headers, ConcatText({"\r\n", name, ":"}), 1, true);
  if (at == -1) return Text();
  const int start = at + 2;
  const int end = FindText(headers, "\r\n", start);
  return HeaderValue(TextMid(headers, start, (end == -1 ? TextLength(headers) + 1 : end) - start));
}

// The status of a raw header block ("HTTP/1.1 302 Found" gives 302); 0 when there is none.
int StatusOf(const Text& headers) {
  const std::string_view s = headers.view();
  if (!s.starts_with("HTTP/")) return 0;
  const std::size_t space = s.find(' ');
  if (space == std::string_view::npos || space + 4 > s.size()) return 0;
  int status = 0;
  for (std::size_t i = space + 1; i < space + 4; ++i) {
    if (s[i] < '0' || s[i] > '9') return 0;
    status = status * 10 + (s[i] - '0');
  }
  return status;
}

// `location` read against the address it came from: absolute, from the host's root, or beside
// the address's own path.
Text FollowLocation(const Text& from, const Text& location) {
  const Text lower = ToLower(location);
  if (TextLeft(lower, 7) == Text("http://") || TextLeft(lower, 8) == Text("https://")) {
    return location;
  }
  const int schemeEnd = FindText(from, "://");
  if (schemeEnd == -1) return location;
  if (TextLeft(location, 2) == Text("//")) return ConcatText({TextLeft(from, schemeEnd), location});
  const int pathStart = FindText(from, "/", schemeEnd + 3);
  const Text origin = pathStart == -1 ? from : TextLeft(from, pathStart - 1);
  if (TextLeft(location, 1) == Text("/")) return ConcatText({origin, location});
  const int queryStart = FindText(from, "?");
  const Text path = TextLeft(from, queryStart == -1 ? TextLength(from) : queryStart - 1);
  const int lastSlash = FindTextReverse(path, "/");
  const Text folder = lastSlash > schemeEnd + 2 ? TextLeft(path, lastSlash) : ConcatText({origin, "/"});
  return ConcatText({folder, location});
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
  ShareText share{.address = AddressIn(text), .code = Text()};
  share.code = CodeInAddress(share.address);
  if (share.code.empty()) share.code = CodeAfterWord(text, kExtractionCodeWord);
  if (share.code.empty()) share.code = CodeAfterWord(text, kPasswordWord);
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
    const Bytes body = WebRequest(address, 0, Text(), nullptr, nullptr, nullptr, &headers, true);
    const int status = StatusOf(headers);
    const Text location = HeaderField(headers, "Location");
    const bool redirect = (status == 301 || status == 302 || status == 303 || status == 307 ||
                           status == 308) &&
                          !location.empty();
    if (!redirect) return SharePageFetch{.page = BytesToText(body)};
    address = FollowLocation(address, location);
    if (FindText(ToLower(address), kCodePage) != -1) return SharePageFetch{.page = Text(), .locked = true};
  }
  return SharePageFetch{};
}

CodeVerdict VerifyExtractionCode(const Text& shareAddress, const Text& code) {
  const Text host = UrlHost(shareAddress, false, true);
  const Text surl = PercentEncode(ShareSurl(shareAddress));
  const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::system_clock::now().time_since_epoch());
  const Text url = ConcatText({"http://", host, "/share/verify?surl=", surl, "&t=",
                               Text(std::to_string(now.count())),
                               "&channel=chunlei&web=1&app_id=250528&bdstoken=&clienttype=0"});
  const Text body = ConcatText({"pwd=", PercentEncode(code), "&vcode=&vcode_str="});
  Text headers = ConcatText({"Referer: http://", host, kCodePage, "?surl=", surl});
  const Text answer = BytesToText(WebRequest(url, 1, body, nullptr, nullptr, &headers));

  CodeVerdict verdict{.errorNumber = ErrorNumberOf(answer)};
  if (answer.empty()) {
    verdict.check = CodeCheck::kNoAnswer;
  } else if (verdict.errorNumber == Text("0")) {
    verdict.check = CodeCheck::kAccepted;
  } else if (verdict.errorNumber == Text("-9")) {
    verdict.check = CodeCheck::kWrong;
  } else if (verdict.errorNumber == Text("-62")) {
    verdict.check = CodeCheck::kCaptcha;
  } else {
    verdict.check = CodeCheck::kRefused;
  }
  return verdict;
}

Text ExtraKey(const Text& shareAddress) {
  const Text cookie = StoredCookie(shareAddress, kUnlockCookie);
  if (cookie.empty()) return Text();
  const std::string json =
      "{\"sekey\":\"" + JsonStringContent(PercentDecode(cookie).view()) + "\"}";
  return ConcatText({"&extra=", PercentEncode(Text(json))});
}

}  // namespace quorvel
