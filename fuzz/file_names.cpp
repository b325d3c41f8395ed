// The paths files are saved under, from any names: each made safe by SafePath is one that the
// rules' file system takes as it is, and SavePaths gives the paths of one run apart from each
// other, a file never where a folder of another is.
//
// Input: one option byte (bit 0: the Windows rules, else the POSIX ones), then the paths of one
// run, separated by zero bytes.
#include "cli/file_names.h"

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"

using namespace quorvel;
using namespace quorvel::cli;
using namespace quorvel::fuzz;

namespace {

// Whether `s` is well-formed UTF-8 (no overlong forms, surrogates or code points past U+10FFFF).
bool IsUtf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
    std::size_t n = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (b(0) < 0x80) {
      n = 1;
    } else if (b(0) >= 0xC2 && b(0) <= 0xDF) {
      n = 2;
    } else if (b(0) >= 0xE0 && b(0) <= 0xEF) {
      n = 3;
      if (b(0) == 0xE0) low = 0xA0;
      if (b(0) == 0xED) high = 0x9F;
    } else if (b(0) >= 0xF0 && b(0) <= 0xF4) {
      n = 4;
      if (b(0) == 0xF0) low = 0x90;
      if (b(0) == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    if (i + n > s.size()) return false;
    for (std::size_t k = 1; k < n; ++k) {
      const unsigned char lo = k == 1 ? low : 0x80, hi = k == 1 ? high : 0xBF;
      if (b(k) < lo || b(k) > hi) return false;
    }
    i += n;
  }
  return true;
}

// UTF-16 units of well-formed UTF-8: one for each byte that begins a character, and one more for
// a four-byte character.
std::size_t Utf16Units(std::string_view s) {
  std::size_t units = 0;
  for (const char c : s) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte & 0xC0) != 0x80) ++units;
    if (byte >= 0xF0) ++units;
  }
  return units;
}

std::string Upper(std::string_view s) {
  std::string upper(s);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return upper;
}

bool IsDevice(std::string_view name) {
  std::string base = Upper(name.substr(0, name.find('.')));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  static const std::set<std::string> kDevices = {
      "CON",  "PRN",  "AUX",  "NUL",  "CONIN$", "CONOUT$", "COM0", "COM1", "COM2", "COM3", "COM4",
      "COM5", "COM6", "COM7", "COM8", "COM9",   "LPT0",    "LPT1", "LPT2", "LPT3", "LPT4", "LPT5",
      "LPT6", "LPT7", "LPT8", "LPT9", "COM¹",   "COM²",    "COM³", "LPT¹", "LPT²", "LPT³"};
  return kDevices.count(base) != 0;
}

std::vector<std::string_view> Split(std::string_view path) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t slash = path.find('/', start);
    parts.push_back(path.substr(start, slash == std::string_view::npos ? slash : slash - start));
    if (slash == std::string_view::npos) return parts;
    start = slash + 1;
  }
}

// Every component of `path` is a name the rules' file system takes as it is.
void CheckSafe(std::string_view path, NameRules rules) {
  for (const std::string_view name : Split(path)) {
    FUZZ_CHECK(!name.empty() && name != "." && name != "..");
    for (const char c : name) {
      const auto byte = static_cast<unsigned char>(c);
      FUZZ_CHECK(byte >= 0x20 && byte != 0x7F && c != '\\');
    }
    if (rules == NameRules::kPosix) {
      FUZZ_CHECK(name.size() <= 255);
      continue;
    }
    FUZZ_CHECK(IsUtf8(name));
    FUZZ_CHECK(Utf16Units(name) <= 255);
    FUZZ_CHECK(name.find_first_of("<>:\"|?*") == std::string_view::npos);
    FUZZ_CHECK(name.back() != '.' && name.back() != ' ');
    FUZZ_CHECK(!IsDevice(name));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Input in(data, size, 1);
  const NameRules rules = in.Flag(0, 0) ? NameRules::kWindows : NameRules::kPosix;
  // Under the Windows rules names are compared without case; ASCII case at least.
  const auto key = [&](std::string_view path) {
    return rules == NameRules::kWindows ? Upper(path) : std::string(path);
  };

  SavePaths run(rules);
  std::set<std::string> files;
  std::set<std::string> folders;
  for (std::size_t i = 0; i < 16; ++i) {
    const std::string_view asked = in.text(i).view();
    if (i > 0 && asked.empty()) break;

    const std::string safe = SafePath(asked, rules);
    CheckSafe(safe, rules);
    FUZZ_CHECK(SafePath(safe, rules) == safe);

    const std::string given = run.Claim(asked);
    CheckSafe(given, rules);
    FUZZ_CHECK(files.insert(key(given)).second);
    FUZZ_CHECK(folders.count(key(given)) == 0);
    for (std::size_t slash = given.find('/'); slash != std::string::npos;
         slash = given.find('/', slash + 1)) {
      const std::string folder = key(given.substr(0, slash));
      FUZZ_CHECK(files.count(folder) == 0);
      folders.insert(folder);
    }
  }
  return 0;
}
