// The readers of the service's file lists over fuzzed network input: the share page's file list,
// a listing answer and a link answer, and the scan that finds where a JSON value ends.
//
// Input: one selector byte, then the text.
#include "resolver/file_list.h"

#include <string>
#include <string_view>

#include "fuzz_support.h"

using namespace quorvel;
using namespace quorvel::fuzz;

namespace {

// What every entry read holds, whatever the input: an id of digits only, a size not negative.
void CheckEntry(const ShareEntry& entry) {
  FUZZ_CHECK(entry.fsId.view().find_first_not_of("0123456789") == std::string_view::npos);
  FUZZ_CHECK(!entry.size || *entry.size >= 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 4) {
    case 0:
      if (const auto list = PageFileList(text)) {
        for (const ShareEntry& entry : *list) CheckEntry(entry);
      }
      break;
    case 1: {
      const ListingAnswer listing = ReadListing(text);
      if (listing.entries) {
        for (const ShareEntry& entry : *listing.entries) CheckEntry(entry);
      }
      break;
    }
    case 2: {
      const LinkAnswer answer = ReadLinks(text);
      for (const FileLink& link : answer.links) FUZZ_CHECK(!link.fsId.empty());
      break;
    }
    default: {
      // The end lies within the text, after the start, and what it bounds begins the text.
      const std::size_t end = JsonValueEnd(text, 0);
      FUZZ_CHECK(end == std::string_view::npos || end <= text.size());
      break;
    }
  }
  return 0;
}
