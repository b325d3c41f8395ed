// ResolveShare, as the window resolves, over a fuzzed share address, share page and endpoint
// answer. The internet layer is
// scripted by the input: it hands out the page to the first request and the answer to the second;
// the code-page layer (iconv) and the script host (Duktape) are the real Linux ones.
//
// Input: one option byte (the most body bytes one read hands out), then the share address, the
// page, the answer and a response header block, separated by "\n@@@\n". The bodies may hold any
// byte; an empty address stands for an ordinary share address.
#include "resolver/resolve.h"

#include <algorithm>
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

  // As the window resolves: the address as it stands, the one request for the page's first file,
  // every answer read as it came.
  std::vector<ShareFile> files;
  const ShareOutcome share = ResolveShare(
      ShareText{.address = address},
      ResolveOptions{.apiHost = kFuzzApiHost, .checkAnswers = false, .firstFileOnly = true},
      [&files](const ShareFile& file) { files.push_back(file); });

  // Every handle opened is closed.
  FUZZ_CHECK(internet.openHandles == 0);
  // No text holds a zero byte.
  FUZZ_CHECK(NoZero(share.page) && NoZero(share.errorNumber));
  // A failure is one of the reasons the window can meet, and only kNone means success.
  FUZZ_CHECK(share.failure == ResolveFailure::kNone || share.failure == ResolveFailure::kNoPage ||
             share.failure == ResolveFailure::kNoValues ||
             share.failure == ResolveFailure::kNoAnswer ||
             share.failure == ResolveFailure::kEndpointError);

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

  // Accepted exactly when the error number is "0"; only then is a file reported.
  FUZZ_CHECK(share.accepted == (share.errorNumber == Text("0")));
  FUZZ_CHECK(share.accepted == share.ok());
  if (!share.accepted) {
    FUZZ_CHECK(files.empty());
    FUZZ_CHECK((share.failure == ResolveFailure::kNoPage) == share.page.empty());
  } else {
    FUZZ_CHECK(files.size() == 1);
    const ShareFile& file = files[0];
    FUZZ_CHECK(file.failure == ResolveFailure::kNone || file.failure == ResolveFailure::kNoLink);
    FUZZ_CHECK(file.ok() == !file.address.empty());
    FUZZ_CHECK(file.path == file.name);
    FUZZ_CHECK(!file.size || *file.size >= 0);
    // Of an answer in ASCII, as the service's links are, the address has no "\" left: each became
    // the "/" it stood before. (Text functions read a byte of 0x80 or more together with the byte
    // after it, so a "\" right after such a byte is not one of its own and stays.)
    // (The endpoint's request is answered with the page's text when the page was not asked for.)
    const auto isAscii = [](const std::string& text) {
      return std::all_of(text.begin(), text.end(),
                         [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    };
    const bool ascii = isAscii(page) && isAscii(answer);
    FUZZ_CHECK(!ascii || file.address.find('\\') == std::string::npos);
    for (const std::string* text : {&file.address, &file.name, &file.md5}) {
      FUZZ_CHECK(text->find('\0') == std::string::npos);
    }
  }
  return 0;
}
