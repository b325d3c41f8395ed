// Which files of a share --select takes: shell-style patterns over the path within the share
// ("/" between folders). "*" matches any run of characters within one component, "?" one
// character (a whole UTF-8 sequence), "**" as a whole component any number of components (none
// too); every other character matches itself, case counting. A pattern that matches a folder
// takes everything under it. Slashes at either end of a pattern, and doubled ones, are ignored.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quorvel::cli {

// Whether the file at `path` or one of the folders above it matches `pattern`.
//   PathMatches("photos/*.jpg", "photos/a.jpg") == true
//   PathMatches("photos", "photos/2024/a.jpg") == true
//   PathMatches("**/*.txt", "a/b/c.txt") == true; PathMatches("*.txt", "a/c.txt") == false
bool PathMatches(std::string_view pattern, std::string_view path);

// Whether some path under the folder `folder` may match `pattern`: false only when none can.
//   FolderMayHold("photos/*.jpg", "photos") == true; FolderMayHold("photos/*.jpg", "music") == false
bool FolderMayHold(std::string_view pattern, std::string_view folder);

// The same for a list of patterns: any of them (every path when the list is empty).
bool AnyPathMatches(const std::vector<std::string>& patterns, std::string_view path);
bool AnyFolderMayHold(const std::vector<std::string>& patterns, std::string_view folder);

}  // namespace quorvel::cli
