#include "cli/file_names.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "cli/download.h"

namespace quorvel::cli {
namespace {

// NTFS takes 255 UTF-16 units in a component; Linux file systems take 255 bytes (NAME_MAX).
constexpr std::size_t kMaxUnits = 255;
// A longer tail after the last "." is not taken for an extension (see the header).
constexpr std::size_t kMaxExtensionUnits = 32;

// One character of a UTF-8 text: its code point and its length in bytes. A byte that does not
// begin a well-formed sequence (overlong, a surrogate, beyond U+10FFFF, cut short) is a character
// of one byte that is not `valid`.
struct Utf8Char {
  char32_t code;
  std::size_t size;
  bool valid;
};

Utf8Char CharAt(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return {lead, 1, true};
  std::size_t size = 0;
  char32_t code = 0;
  char32_t least = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    size = 2, code = lead & 0x1F, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    size = 3, code = lead & 0x0F, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    size = 4, code = lead & 0x07, least = 0x10000;
  } else {
    return {0xFFFD, 1, false};
  }
  if (at + size > text.size()) return {0xFFFD, 1, false};
  for (std::size_t i = 1; i < size; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return {0xFFFD, 1, false};
    code = (code << 6) | (byte(i) & 0x3F);
  }
  if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
    return {0xFFFD, 1, false};
  }
  return {code, size, true};
}

void AppendUtf8(std::string& text, char32_t code) {
  if (code < 0x80) {
    text += static_cast<char>(code);
  } else if (code < 0x800) {
    text += static_cast<char>(0xC0 | (code >> 6));
    text += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    text += static_cast<char>(0xE0 | (code >> 12));
    text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    text += static_cast<char>(0xF0 | (code >> 18));
    text += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// The length of one character in the units of `rules`.
std::size_t Units(const Utf8Char& c, NameRules rules) {
  if (rules == NameRules::kPosix) return c.size;
  return c.code > 0xFFFF ? 2 : 1;
}

std::size_t Units(std::string_view text, NameRules rules) {
  std::size_t units = 0;
  for (std::size_t at = 0; at < text.size();) {
    const Utf8Char c = CharAt(text, at);
    units += Units(c, rules);
    at += c.size;
  }
  return units;
}

// The longest beginning of `text` that is at most `limit` units and ends where a character ends.
std::string_view Cut(std::string_view text, std::size_t limit, NameRules rules) {
  std::size_t units = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    const Utf8Char c = CharAt(text, at);
    if (units + Units(c, rules) > limit) break;
    units += Units(c, rules);
    at += c.size;
  }
  return text.substr(0, at);
}

// Where the extension of `name` begins, or npos when it has none (see the header).
std::size_t ExtensionAt(std::string_view name, NameRules rules) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return std::string_view::npos;
  if (Units(name.substr(dot), rules) > kMaxExtensionUnits) return std::string_view::npos;
  return dot;
}

// Each character that Windows does not take in a name, with the full-width form that replaces it.
constexpr std::array<std::pair<char, char32_t>, 7> kFullWidth = {{
    {'<', U'＜'},
    {'>', U'＞'},
    {':', U'：'},
    {'"', U'＂'},
    {'|', U'｜'},
    {'?', U'？'},
    {'*', U'＊'},
}};

// `name` with the characters Windows does not take in their full-width forms, and each byte that
// is not UTF-8 as U+FFFD.
std::string WithWindowsCharacters(std::string_view name) {
  std::string replaced;
  replaced.reserve(name.size());
  for (std::size_t at = 0; at < name.size();) {
    const Utf8Char c = CharAt(name, at);
    const auto* full = std::find_if(kFullWidth.begin(), kFullWidth.end(), [&](const auto& pair) {
      return char32_t(pair.first) == c.code;
    });
    if (full != kFullWidth.end()) {
      AppendUtf8(replaced, full->second);
    } else if (!c.valid) {
      AppendUtf8(replaced, 0xFFFD);
    } else {
      replaced.append(name.substr(at, c.size));
    }
    at += c.size;
  }
  return replaced;
}

// `name` without the dots and spaces at its end, which Windows drops from a name it is given.
std::string_view WithoutTrailingDotsAndSpaces(std::string_view name) {
  const std::size_t last = name.find_last_not_of(". ");
  return last == std::string_view::npos ? std::string_view() : name.substr(0, last + 1);
}

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [&](char x, char y) { return lower(x) == lower(y); });
}

// Whether Windows reads `name` as a device: one of its names, alone or before a "." (spaces
// between them too), in any case. Windows takes the superscript digits for COM and LPT as well.
bool IsDeviceName(std::string_view name) {
  std::string_view base = name.substr(0, name.find('.'));
  base = base.substr(0, base.find_last_not_of(' ') + 1);
  // CONIN$ and CONOUT$ are the console's input and output to CreateFile.
  for (const std::string_view device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"}) {
    if (EqualIgnoringAsciiCase(base, device)) return true;
  }
  if (base.size() < 4) return false;
  const std::string_view port = base.substr(0, 3);
  if (!EqualIgnoringAsciiCase(port, "COM") && !EqualIgnoringAsciiCase(port, "LPT")) return false;
  const std::string_view digit = base.substr(3);
  return (digit.size() == 1 && digit[0] >= '0' && digit[0] <= '9') || digit == "¹" ||
         digit == "²" || digit == "³";
}

// `name` cut to the units a component may have: before its extension, or at its end when it has
// none. Under kWindows the dots and spaces that the cut leaves at the end are dropped.
std::string Fit(std::string_view name, NameRules rules) {
  if (Units(name, rules) <= kMaxUnits) return std::string(name);
  const std::size_t extensionAt = ExtensionAt(name, rules);
  if (extensionAt != std::string_view::npos) {
    const std::string_view extension = name.substr(extensionAt);
    return std::string(Cut(name.substr(0, extensionAt), kMaxUnits - Units(extension, rules), rules))
        .append(extension);
  }
  std::string_view cut = Cut(name, kMaxUnits, rules);
  if (rules == NameRules::kWindows) cut = WithoutTrailingDotsAndSpaces(cut);
  return std::string(cut);
}

std::string SafeWindowsName(std::string_view name) {
  const std::string replaced = WithWindowsCharacters(name);
  std::string safe = Fit(WithoutTrailingDotsAndSpaces(replaced), NameRules::kWindows);
  if (safe.empty()) return "download";
  // After the cut, which can make one ("CON" and 300 spaces and "x").
  if (IsDeviceName(safe)) safe = Fit("_" + safe, NameRules::kWindows);
  return safe;
}

// `name` with " (number)" before its extension (or at its end when it has none, or when it is a
// folder's), cut before it to stay within the units of a component.
std::string WithNumber(std::string_view name, int number, bool folder, NameRules rules) {
  const std::string suffix = " (" + std::to_string(number) + ")";
  const std::size_t extensionAt = folder ? std::string_view::npos : ExtensionAt(name, rules);
  const std::string_view stem = name.substr(0, extensionAt);
  const std::string_view extension =
      extensionAt == std::string_view::npos ? std::string_view() : name.substr(extensionAt);
  const std::size_t room = kMaxUnits - Units(suffix, rules) - Units(extension, rules);
  return std::string(Cut(stem, room, rules)).append(suffix).append(extension);
}

std::vector<std::string_view> Components(std::string_view path) {
  std::vector<std::string_view> components;
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    if (end > start) components.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return components;
}

std::string Join(std::string_view folder, std::string_view name) {
  if (folder.empty()) return std::string(name);
  return std::string(folder).append("/").append(name);
}

// Windows' upper-case table, as groups of characters that Windows takes for one (see
// scripts/make-case-table.py): every `step`-th character from `first` to `last` stands for the
// character `delta` from it.
struct CaseRun {
  char16_t first;
  char16_t last;
  int step;
  int delta;
};
constexpr CaseRun kCaseRuns[] = {
#include "cli/file_names_case.inc"
};

// The character that stands for `code` and every character that Windows takes for the same.
char32_t FoldCase(char32_t code) {
  if (code > 0xFFFF) return code;
  const auto* run = std::lower_bound(std::begin(kCaseRuns), std::end(kCaseRuns), code,
                                     [](const CaseRun& r, char32_t c) { return r.last < c; });
  if (run == std::end(kCaseRuns) || code < run->first) return code;
  if ((code - run->first) % run->step != 0) return code;
  return static_cast<char32_t>(static_cast<int>(code) + run->delta);
}

}  // namespace

NameRules NativeNameRules() {
#ifdef _WIN32
  return NameRules::kWindows;
#else
  return NameRules::kPosix;
#endif
}

std::optional<NameRules> ParseNameRules(std::string_view name) {
  if (name == "windows") return NameRules::kWindows;
  if (name == "posix") return NameRules::kPosix;
  return std::nullopt;
}

std::string SafeName(std::string_view component, NameRules rules) {
  const std::string safe = SafeFileName(component);
  if (rules == NameRules::kWindows) return SafeWindowsName(safe);
  return Fit(safe, rules);
}

std::string SafePath(std::string_view path, NameRules rules) {
  std::string safe;
  for (const std::string_view component : Components(path)) {
    safe = Join(safe, SafeName(component, rules));
  }
  return safe.empty() ? "download" : safe;
}

std::string SavePaths::Claim(std::string_view path) {
  const std::string safe = SafePath(path, rules_);
  const std::vector<std::string_view> components = Components(safe);

  // The folders, each where an earlier path put it, or under a number when a file has its path.
  std::string asked;
  std::string folder;
  for (std::size_t i = 0; i + 1 < components.size(); ++i) {
    asked = Join(asked, components[i]);
    const auto [known, added] = moved_.try_emplace(Key(asked));
    if (added) {
      std::string given = Join(folder, components[i]);
      for (int number = 2; files_.count(Key(given)) != 0; ++number) {
        given = Join(folder, WithNumber(components[i], number, true, rules_));
      }
      folders_.insert(Key(given));
      known->second = std::move(given);
    }
    folder = known->second;
  }

  // The file, under the lowest number not yet taken by a file or a folder. The numbers tried for
  // this path before stay taken, so the search goes on from the last one.
  const std::string_view name = components.back();
  std::string given = Join(folder, name);
  int& number = nextNumber_.try_emplace(Key(given), 2).first->second;
  while (files_.count(Key(given)) != 0 || folders_.count(Key(given)) != 0) {
    given = Join(folder, WithNumber(name, number++, false, rules_));
  }
  files_.insert(Key(given));
  return given;
}

std::string SavePaths::Key(std::string_view path) const {
  if (rules_ == NameRules::kPosix) return std::string(path);
  std::string key;
  key.reserve(path.size());
  for (std::size_t at = 0; at < path.size();) {
    const Utf8Char c = CharAt(path, at);
    AppendUtf8(key, FoldCase(c.code));
    at += c.size;
  }
  return key;
}

}  // namespace quorvel::cli
