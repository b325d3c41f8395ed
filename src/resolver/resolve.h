// Resolving a share: from a share page's address to the shared file's download address, its name,
// size and md5. Knows nothing of the window; the resolve button and the command line both show
// what it finds.
#pragma once

#include <cstdint>
#include <optional>

#include "textkit/text.h"

namespace quorvel {

// The host of the service's share-download endpoint, reached over plain HTTP.
inline constexpr char kApiHost[] = "pan.baidu.com";

// Why a resolve gave no download address.
enum class ResolveFailure {
  kNone,           // resolved: the endpoint gave the download link
  kNoPage,         // the share page could not be fetched
  kNoValues,       // the share page lacks one or more of the six values the endpoint needs
  kNoAnswer,       // the endpoint could not be reached, or answered with nothing
  kEndpointError,  // the endpoint answered with an error number other than "0"
  kNoLink,         // the error number was "0" but the answer holds no download link
  // Shares protected by an extraction code:
  kNeedsCode,    // the share wants a code and none was given
  kWrongCode,    // the service said the code is not the share's
  kCaptcha,      // the service wants a captcha after too many tries
  kCodeRefused,  // the service refused the code otherwise (`errorNumber` says how), or gave no
                 // answer
};

// What one resolve found. The request to the endpoint goes out even when the page or its values
// are missing: the endpoint then says what is wrong, and `failure` names the first cause.
struct ResolvedShare {
  Text page;              // the share page, converted to code page 936; empty when none came
  bool accepted = false;  // the endpoint answered with the error number "0"
  Text errorNumber;       // the endpoint's error number as written; empty when there was none
  Text address;           // the download link with every "/" removed, as the window shows it
  Text fileName;          // the server's file name, its escapes decoded
  Text md5;
  Text size;  // in units of 1024000 bytes, two decimals, followed by "M"
  // The size as the endpoint gave it; none when it gave none, or not a whole number that fits.
  std::optional<std::int64_t> sizeBytes;
  ResolveFailure failure = ResolveFailure::kNone;

  bool ok() const { return failure == ResolveFailure::kNone; }
};

// Fetches the page at `shareAddress` (used as it is), cuts its six values, asks the endpoint on
// `apiHost` and reads its answer.
ResolvedShare ResolveShare(const Text& shareAddress, const Text& apiHost = kApiHost);

// As ResolveShare, for a share that may be protected by an extraction code (resolver/
// extraction_code.h). The page's redirects are followed one at a time; when they lead to the page
// that asks for the code, `code` is checked with the service and the page fetched again. With a
// code, the endpoint's request carries the unlocked share's key "extra" after "uk". A protected
// share fails with kNeedsCode without a code, and with kWrongCode, kCaptcha or kCodeRefused when
// the service did not take it; `page` is then empty and no request goes to the endpoint.
ResolvedShare ResolveShareWithCode(const Text& shareAddress, const Text& code,
                                   const Text& apiHost = kApiHost);

// A plain GET of `url` with the default headers, the platform's cookie handling, redirects
// followed and a direct connection; the body up to its first zero byte. The empty text when
// nothing could be fetched.
Text FetchText(const Text& url);

// The five-line failure message shown in the result box, in code page 936.
Text ResolveFailureMessage();

// The address as shown (`ResolvedShare::address`) with every backslash turned back into the slash
// it stood before, the form a download manager or a browser outside Windows takes.
Text UsableAddress(const Text& shown);

}  // namespace quorvel
