// ResolveShare over a fuzzed share address, share page and endpoint answer. The internet layer is
// scripted by the input: it hands out the page to the first request and the answer to the second;
// the code-page layer (iconv) and the script host (Duktape) are the real Linux ones.
//
// Input: one option byte (the most body bytes one read hands out), then the share address, the
// page, the answer and a response header block, separated by "\n@@@\n". The bodies may hold any
// byte; an empty address stands for an ordinary share address.
#include "resolver/resolve.h"

#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "resolver/codepage.h"
#include "scripted_internet.h"
#include "textkit/text.h"

using namespace quorvel;
using namespace quorvel::fuzz;

namespace {

constexpr std::string_view kSeparator = "\n@@@\n";
constexpr char kEndpointPath[] = "/api/sharedownload?sign=";
constexpr char kFuzzApiHost[] = "api.fuzz.test";

std::vector<std::string> Parts(std::string_view rest, std::size_t count) {
  std::vector<std::string> parts;
  while (parts.size() + 1 < count) {
    const std::size_t at = rest.find(kSeparator);
    if (at == std::string_view::npos) break;
    parts.emplace_back(rest.substr(0, at));
    rest.remove_prefix(at + kSeparator.size());
  }
  parts.emplace_back(rest);
  parts.resize(count);
  return parts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::vector<std::string> parts =
      Parts(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1), 4);
  const Text address = parts[0].empty() ? Text("https://pan.baidu.com/s/1qYVtZ7A") : Text(parts[0]);
  const std::string& page = parts[1];
  const std::string& answer = parts[2];

  ScriptedInternet& internet = Scripted();
  internet = ScriptedInternet{};
  internet.piece = 1 + data[0] % 64 * 16;
  internet.answers = {{page, parts[3]}, {answer, parts[3]}};

  const ResolvedShare share = ResolveShare(address, kFuzzApiHost);

  // Every handle opened is closed.
  FUZZ_CHECK(internet.openHandles == 0);
  // No text holds a zero byte.
  for (const Text* text : {&share.page, &share.errorNumber, &share.address, &share.fileName,
                           &share.md5, &share.size}) {
    FUZZ_CHECK(NoZero(*text));
  }
  // A failure is one of the reasons, and only kNone means success.
  const int failure = static_cast<int>(share.failure);
  FUZZ_CHECK(failure >= static_cast<int>(ResolveFailure::kNone) &&
             failure <= static_cast<int>(ResolveFailure::kNoLink));
  FUZZ_CHECK(share.ok() == (share.failure == ResolveFailure::kNone));

  // The page request goes first, unless the address cannot be sent; the endpoint's request
  // always goes out when the page gave no values (an empty value cannot make it unsendable).
  // So with two requests the first fetched the page; with one, it did exactly when a page came.
  FUZZ_CHECK(internet.requests.size() == 1 || internet.requests.size() == 2);
  const bool pageFetched = internet.requests.size() == 2 || !share.page.empty();
  FUZZ_CHECK(share.page == (pageFetched ? Utf8ToLocal(Text(page)) : Text()));
  for (const RecordedRequest& request : internet.requests) {
    FUZZ_CHECK(request.sent && request.verb == "GET");
    FUZZ_CHECK(!request.object.empty() && request.object[0] == '/');
  }
  // The endpoint's request goes to the API host, whatever the page holds.
  if (internet.requests.size() == 2 || !pageFetched) {
    const RecordedRequest& endpoint = internet.requests.back();
    FUZZ_CHECK(endpoint.host == kFuzzApiHost && endpoint.port == 80);
    FUZZ_CHECK(endpoint.object.rfind(kEndpointPath, 0) == 0);
  }

  // Accepted exactly when the error number is "0"; only then is anything more read.
  FUZZ_CHECK(share.accepted == (share.errorNumber == Text("0")));
  if (!share.accepted) {
    FUZZ_CHECK(!share.ok());
    FUZZ_CHECK(share.address.empty() && share.fileName.empty() && share.md5.empty() &&
               share.size.empty() && !share.sizeBytes);
    FUZZ_CHECK((share.failure == ResolveFailure::kNoPage) == share.page.empty());
  } else {
    FUZZ_CHECK(share.failure == ResolveFailure::kNone || share.failure == ResolveFailure::kNoLink);
    FUZZ_CHECK(share.ok() == !share.address.empty());
    FUZZ_CHECK(EndsWith(share.size.view(), "M"));
    FUZZ_CHECK(!share.sizeBytes || *share.sizeBytes >= 0);
  }
  // The shown address has no "/" where a character begins, and the usable one no "\".
  FUZZ_CHECK(!HoldsAtUnitStart(share.address.view(), "/"));
  const Text usable = UsableAddress(share.address);
  FUZZ_CHECK(NoZero(usable));
  FUZZ_CHECK(!HoldsAtUnitStart(usable.view(), "\\"));
  return 0;
}
