// The names under which the command line saves the files of a run (the exports and the hand-off
// to aria2): each made so that the file system of the chosen rules takes it as it is, and no two
// the same, so that no file of the run is saved over another.
//
// Names and paths are UTF-8. A path is a file's place within a share, its folders separated by
// "/" ("照片/2024/a:b.txt"); each piece between the "/" is a component. A component is measured in
// units: bytes under the POSIX rules, UTF-16 units under the Windows rules. Its extension is its
// last "." and what follows, when something comes before that "." and the extension is at most 32
// units long ("a.tar.gz": ".gz"; ".bashrc": none); a longer tail is part of the name.
//
// The rules for a component, in this order:
//   both      "/", "\" and control characters (below 0x20, and DEL) become "_"; "", "." and ".."
//             become "download" (SafeFileName in download.h);
//   kWindows  bytes that are not UTF-8 become U+FFFD, as Windows reads them, so that the name
//             compared here is the name the file gets; < > : " | ? * become their full-width forms
//             ＜ ＞ ： ＂ ｜ ？ ＊; trailing dots and spaces are dropped ("download" if nothing is
//             left); a device name gets "_" in front: CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM0
//             to COM9, LPT0 to LPT9 and COM¹ COM² COM³ LPT¹ LPT² LPT³, in any case, alone or
//             before a "." (with spaces before the "." too: "con .txt"), looked for after the cut
//             below, which can make one;
//   kPosix    bytes that are not UTF-8 stay as they are, each a character of its own;
//   both      a component longer than 255 units (NTFS's limit; NAME_MAX of Linux file systems) is
//             cut before its extension, and at the end when it has none, where a character
//             begins; under kWindows, dots and spaces the cut leaves at the end are dropped.
// SafeName and SafePath give their own results back unchanged.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace quorvel::cli {

enum class NameRules { kPosix, kWindows };

// The rules of the platform the program is built for: kWindows for Windows, kPosix elsewhere.
NameRules NativeNameRules();

// "windows" or "posix" as rules; anything else (other case, spaces, "") gives nullopt.
std::optional<NameRules> ParseNameRules(std::string_view name);

// `component` as a name that `rules` take, as described above. Never empty; never holds "/".
//   SafeName("a:b?.txt", NameRules::kWindows) == "a：b？.txt"
//   SafeName("con.txt", NameRules::kWindows) == "_con.txt"
//   SafeName("a:b?.txt", NameRules::kPosix) == "a:b?.txt"
std::string SafeName(std::string_view component, NameRules rules);

// `path` with each "/"-separated component made safe by SafeName; empty components (a leading,
// trailing or doubled "/") are dropped, and a path with none left is "download". Never empty,
// never begins or ends with "/", never holds "//".
//   SafePath("/照片//2024/a|b.txt", NameRules::kWindows) == "照片/2024/a｜b.txt"
//   SafePath("a/../b", NameRules::kPosix) == "a/download/b"
std::string SafePath(std::string_view path, NameRules rules);

// The paths that the files of one run are saved under, each claimed once. Two paths are equal
// when they are byte for byte under kPosix; under kWindows when they are without case as Windows
// compares names: each UTF-16 unit of the basic multilingual plane through Unicode's simple case
// mappings (so "A.txt" and "a.txt", "Ä" and "ä", "Σ", "σ" and "ς" are one; characters outside
// that plane are compared as they are, as NTFS does).
//
// A path that equals one claimed before gets a number in its last component: " (2)" before its
// extension, or at its end when it has none ("a.txt", "a (2).txt", "a (3).txt"; "README (2)"),
// the lowest that makes it unclaimed. Folders are compared as part of the whole path, so "A/x.txt"
// and "a/x.txt" under kWindows are "A/x.txt" and "A/x (2).txt" (the folder as first claimed). A
// file and a folder of the same path cannot both exist: a file whose path is a folder claimed
// before gets a number as above, and a folder whose path is a file claimed before gets one at
// its end ("x (2)/y.txt"), which every later path in that folder gets too.
class SavePaths {
 public:
  explicit SavePaths(NameRules rules) : rules_(rules) {}

  // SafePath(path) the first time that path (or a path equal to it) is claimed; with a number
  // as described above after that. A number is never given to a path claimed before, and a path
  // that is given a number is claimed itself: a later "a (2).txt" becomes "a (2) (2).txt". The
  // number keeps the component within 255 units, the name before it cut as SafeName cuts.
  //   Claim("a:b.txt") == "a：b.txt", then Claim("a：b.txt") == "a：b (2).txt" (kWindows)
  std::string Claim(std::string_view path);

 private:
  std::string Key(std::string_view path) const;

  NameRules rules_;
  std::set<std::string> files_;               // keys of the paths given for files
  std::set<std::string> folders_;             // keys of the folders of those paths
  std::map<std::string, std::string> moved_;  // key of a folder asked for -> folder given
  std::map<std::string, int> nextNumber_;     // key of a path asked for -> number to try next
};

}  // namespace quorvel::cli
