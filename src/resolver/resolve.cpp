#include "resolver/resolve.h"

#include <optional>
#include <utility>

#include "resolver/codepage.h"
#include "resolver/extraction_code.h"
#include "resolver/unescape.h"
#include "textkit/markers.h"
#include "textkit/number.h"
#include "web/web_request.h"

namespace quorvel {

Text ResolveFailureMessage() {
  return ConcatText({
      // 解析失败：
      "\xBD\xE2\xCE\xF6\xCA\xA7\xB0\xDC\xA3\xBA",
      "\r\n",
      // 原因1
      "\xD4\xAD\xD2\xF2"
      "1",
      "\r\n",
      // 该文件短时间重复解析3次以上就会失败，请过一会儿在来重新解析该地址。
      "\xB8\xC3\xCE\xC4\xBC\xFE\xB6\xCC\xCA\xB1\xBC\xE4\xD6\xD8\xB8\xB4\xBD\xE2\xCE\xF6"
      "3\xB4\xCE\xD2\xD4\xC9\xCF\xBE\xCD\xBB\xE1\xCA\xA7\xB0\xDC\xA3\xAC\xC7\xEB\xB9\xFD\xD2\xBB"
      "\xBB\xE1\xB6\xF9\xD4\xDA\xC0\xB4\xD6\xD8\xD0\xC2\xBD\xE2\xCE\xF6\xB8\xC3\xB5\xD8\xD6\xB7"
      "\xA1\xA3",
      "\r\n",
      // 原因2：
      "\xD4\xAD\xD2\xF2"
      "2\xA3\xBA",
      "\r\n",
      // 该地址有可能已经失效，请重新更换地址。
      "\xB8\xC3\xB5\xD8\xD6\xB7\xD3\xD0\xBF\xC9\xC4\xDC\xD2\xD1\xBE\xAD\xCA\xA7\xD0\xA7\xA3\xAC"
      "\xC7\xEB\xD6\xD8\xD0\xC2\xB8\xFC\xBB\xBB\xB5\xD8\xD6\xB7\xA1\xA3",
  });
}

Text FetchText(const Text& url) { return BytesToText(WebRequest(url)); }

namespace {

// The size text of the answer as a count of bytes; none when the answer holds no size, or one
// that is not a whole number that fits.
std::optional<std::int64_t> SizeInBytes(const Text& size) {
  if (size.empty()) return std::nullopt;
  const double bytes = ToNumber(size);
  if (!(bytes >= 0 && bytes < 9.2e18)) return std::nullopt;
  return static_cast<std::int64_t>(bytes);
}

}  // namespace

Text UsableAddress(const Text& shown) { return ReplaceText(shown, "\\", "/"); }

namespace {

// Everything from the share page on: its values, the endpoint's request and its answer. The page
// is in code page 936; `extraKey` goes at the end of the request (empty for none).
ResolvedShare ResolvePage(Text page936, const Text& apiHost, const Text& extraKey) {
  ResolvedShare share;
  share.page = std::move(page936);

  // The six values the endpoint wants, as the page's script data spells them. A missing one is
  // empty and the request still goes out: the endpoint then says what is wrong.
  const Text& page = share.page;
  const Text sign = TextBetween(page, "\"sign\":\"", "\",\"");
  const Text timestamp = TextBetween(page, "\"timestamp\":", ",\"");
  const Text app_id = TextBetween(page, "\"app_id\":\"", "\",\"");
  const Text fs_id = TextBetween(page, "\"fs_id\":", ",\"");
  const Text shareid = TextBetween(page, "\"shareid\":", ",\"");
  const Text uk = TextBetween(page, "\"uk\":", ",\"");

  const Text request = ConcatText({
      "http://",
      apiHost,
      "/api/sharedownload?sign=",
      sign,
      "&timestamp=",
      timestamp,
      "&bdstoken=&channel=chunlei&clienttype=0&web=1&app_id=",
      app_id,
      "&encrypt=0&fid_list=%5B",
      fs_id,
      "%5D&primaryid=",
      shareid,
      "&product=share&uk=",
      uk,
      extraKey,
  });
  // The answer is ASCII JSON and is searched as it arrives.
  const Text answer = FetchText(request);

  share.errorNumber = TextBetween(answer, "errno\":", ",");
  if (CompareText(share.errorNumber, "0") != 0) {
    const bool valuesMissing = sign.empty() || timestamp.empty() || app_id.empty() ||
                               fs_id.empty() || shareid.empty() || uk.empty();
    share.failure = page.empty()     ? ResolveFailure::kNoPage
                    : valuesMissing  ? ResolveFailure::kNoValues
                    : answer.empty() ? ResolveFailure::kNoAnswer
                                     : ResolveFailure::kEndpointError;
    return share;
  }
  share.accepted = true;

  share.fileName = UnescapeName(TextBetween(answer, "server_filename\":\"", "\","));
  share.md5 = TextBetween(answer, "\"md5\":\"", "\",");
  const Text size = TextBetween(answer, "size\":", ",");
  share.sizeBytes = SizeInBytes(size);
  share.size = ConcatText({NumberToText(RoundNumber(ToNumber(size) / 1024000, 2)), "M"});

  // The link comes with its slashes escaped ("\/"); dropping every "/" leaves the backslashes,
  // which browsers on Windows read as slashes.
  share.address =
      ReplaceMany(TextBetween(answer, "dlink\":\"", "\","), std::nullopt, 0, false, "/", "");
  if (share.address.empty()) share.failure = ResolveFailure::kNoLink;
  return share;
}

ResolvedShare Failed(ResolveFailure failure, Text errorNumber = Text()) {
  ResolvedShare share;
  share.failure = failure;
  share.errorNumber = std::move(errorNumber);
  return share;
}

}  // namespace

ResolvedShare ResolveShare(const Text& shareAddress, const Text& apiHost) {
  // The share page, as UTF-8 from the service, searched in code page 936 like every other text.
  return ResolvePage(Utf8ToLocal(FetchText(shareAddress)), apiHost, Text());
}

ResolvedShare ResolveShareWithCode(const Text& shareAddress, const Text& code,
                                   const Text& apiHost) {
  SharePageFetch fetched = FetchSharePage(shareAddress);
  if (fetched.locked) {
    if (code.empty()) return Failed(ResolveFailure::kNeedsCode);
    const CodeVerdict verdict = VerifyExtractionCode(shareAddress, code);
    switch (verdict.check) {
      case CodeCheck::kAccepted:
        break;
      case CodeCheck::kWrong:
        return Failed(ResolveFailure::kWrongCode, verdict.errorNumber);
      case CodeCheck::kCaptcha:
        return Failed(ResolveFailure::kCaptcha, verdict.errorNumber);
      case CodeCheck::kRefused:
      case CodeCheck::kNoAnswer:
        return Failed(ResolveFailure::kCodeRefused, verdict.errorNumber);
    }
    // With the unlocking cookie in the store, the address gives the share page.
    fetched.page = FetchText(shareAddress);
  }
  const Text extraKey = code.empty() ? Text() : ExtraKey(shareAddress);
  return ResolvePage(Utf8ToLocal(fetched.page), apiHost, extraKey);
}

}  // namespace quorvel
