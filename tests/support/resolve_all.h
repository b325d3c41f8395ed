// A share resolved whole for a test: the outcome and every file reported, in order.
#pragma once

#include <vector>

#include "resolver/resolve.h"

namespace quorvel::testing_support {

struct ResolvedFiles {
  ShareOutcome outcome;
  std::vector<ShareFile> files;

  // The first file reported, or an empty one.
  ShareFile First() const { return files.empty() ? ShareFile{} : files.front(); }
};

inline ResolvedFiles ResolveAll(const ShareText& share, const ResolveOptions& options) {
  ResolvedFiles resolved;
  resolved.outcome =
      ResolveShare(share, options, [&resolved](const ShareFile& f) { resolved.files.push_back(f); });
  return resolved;
}

// The window's way: the text as the address, the page's first file with the one request, every
// answer read as it came.
inline ResolveOptions WindowOptions(const Text& apiHost) {
  return ResolveOptions{.apiHost = apiHost, .checkAnswers = false, .firstFileOnly = true};
}

}  // namespace quorvel::testing_support
