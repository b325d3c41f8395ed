#include "cli/select.h"

#include <algorithm>
#include <cstddef>

namespace quorvel::cli {
namespace {

std::vector<std::string_view> Components(std::string_view path) {
  std::vector<std::string_view> parts;
  for (std::size_t start = 0; start <= path.size();) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start) parts.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// The length of the UTF-8 sequence that begins with `lead` (1 for a byte that begins none).
std::size_t SequenceLength(unsigned char lead) {
  if (lead >= 0xF0 && lead < 0xF8) return 4;
  if (lead >= 0xE0) return lead < 0xF0 ? 3 : 1;
  if (lead >= 0xC0) return 2;
  return 1;
}

// One component against a pattern component of "*", "?" and literal characters.
bool ComponentMatches(std::string_view pattern, std::string_view name) {
  if (pattern.empty()) return name.empty();
  if (pattern.front() == '*') {
    for (std::size_t skip = 0; skip <= name.size(); ++skip) {
      if (ComponentMatches(pattern.substr(1), name.substr(skip))) return true;
    }
    return false;
  }
  if (name.empty()) return false;
  if (pattern.front() == '?') {
    const std::size_t length =
        std::min(SequenceLength(static_cast<unsigned char>(name.front())), name.size());
    return ComponentMatches(pattern.substr(1), name.substr(length));
  }
  return pattern.front() == name.front() && ComponentMatches(pattern.substr(1), name.substr(1));
}

// Whether pattern[i..] matches path[j..]: whole (`prefix` false: a pattern that ends early has
// matched a folder above the rest of the path), or as a folder's start (`prefix` true: the path
// may end first, since more lies under it).
bool Matches(const std::vector<std::string_view>& pattern, std::size_t i,
             const std::vector<std::string_view>& path, std::size_t j, bool prefix) {
  if (i == pattern.size()) return j > 0 || path.empty();
  if (j == path.size() && prefix) return true;
  if (pattern[i] == "**") {
    return Matches(pattern, i + 1, path, j, prefix) ||
           (j < path.size() && Matches(pattern, i, path, j + 1, prefix));
  }
  if (j == path.size()) return false;
  return ComponentMatches(pattern[i], path[j]) && Matches(pattern, i + 1, path, j + 1, prefix);
}

}  // namespace

bool PathMatches(std::string_view pattern, std::string_view path) {
  return Matches(Components(pattern), 0, Components(path), 0, false);
}

bool FolderMayHold(std::string_view pattern, std::string_view folder) {
  return Matches(Components(pattern), 0, Components(folder), 0, true);
}

bool AnyPathMatches(const std::vector<std::string>& patterns, std::string_view path) {
  return patterns.empty() || std::any_of(patterns.begin(), patterns.end(), [path](const auto& p) {
           return PathMatches(p, path);
         });
}

bool AnyFolderMayHold(const std::vector<std::string>& patterns, std::string_view folder) {
  return patterns.empty() || std::any_of(patterns.begin(), patterns.end(), [folder](const auto& p) {
           return FolderMayHold(p, folder);
         });
}

}  // namespace quorvel::cli
