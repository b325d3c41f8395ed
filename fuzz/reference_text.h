// The text primitives written the plain way: one walk in character units from the start, trying
// every unit start. The library's own searches skip ahead with a byte search and look back to
// decide where units begin; the fuzz targets compare the two.
#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "textkit/text.h"

namespace quorvel::fuzz::reference {

// Returns the 1-based byte position of the first match, or -1. A start of 1 or less searches from
// byte 0, and the walk moves by UnitLength, so a match is only tried at unit starts. For example,
// "abc" with start 2 begins at byte 1. An empty sought gives 1 whatever the start, as long as the
// start lies inside the text.
inline int FindText(const Text& text, const Text& sought, int start, bool ignoreCase) {
  const std::string_view s = text.view();
  const std::size_t from = start <= 1 ? 0 : static_cast<std::size_t>(start) - 1;
  if (from >= s.size()) return -1;
  if (sought.empty()) return 1;
  for (std::size_t i = from; i < s.size(); i += UnitLength(s, i)) {
    if (SameAt(s, i, sought.view(), ignoreCase)) return static_cast<int>(i) + 1;
  }
  return -1;
}

// A given start keeps only the first start−1 bytes, so start 5 searches bytes 0 to 3, and any
// start of 1 or less finds nothing. The walk goes forward from byte 0 and keeps the position of
// the last unit start that matches.
inline int FindTextReverse(const Text& text, const Text& sought, std::optional<int> start,
                           bool ignoreCase) {
  std::string_view s = text.view();
  if (start.has_value()) {
    if (*start <= 1) return -1;
    s = s.substr(0, std::min(s.size(), static_cast<std::size_t>(*start) - 1));
  }
  if (s.empty()) return -1;
  if (sought.empty()) return 1;
  int last = -1;
  for (std::size_t i = 0; i < s.size(); i += UnitLength(s, i)) {
    if (SameAt(s, i, sought.view(), ignoreCase)) last = static_cast<int>(i) + 1;
  }
  return last;
}

// A negative or absent count means no limit, and a count of 0 returns the text unchanged. Bytes
// before the start are copied as they are. Once the count is reached, the rest of the text is
// copied as it stands.
inline Text ReplaceText(const Text& text, const Text& sought, const Text& replacement, int start,
                        std::optional<int> count, bool caseSensitive) {
  const std::string_view s = text.view();
  const std::size_t from = start <= 1 ? 0 : static_cast<std::size_t>(start) - 1;
  const bool limited = count.has_value() && *count >= 0;
  if (s.empty() || sought.empty() || from >= s.size() || (limited && *count == 0)) return text;
  std::string out(s.substr(0, from));
  std::size_t i = from;
  int replaced = 0;
  while (i < s.size()) {
    if (SameAt(s, i, sought.view(), !caseSensitive)) {
      out += replacement.str();
      // Skipping the whole sought text means matches never overlap. For example, "aaa" with sought
      // "aa" is replaced once, and the last "a" is kept.
      i += sought.size();
      if (limited && ++replaced == *count) break;
      continue;
    }
    out += s.substr(i, UnitLength(s, i));
    i += UnitLength(s, i);
  }
  out += s.substr(i);
  return Text(std::move(out));
}

// The separator is matched with case. Stopping at the count drops the rest of the text: "a,b,c"
// split on "," with count 1 gives {"a"}.
inline TextArray SplitText(const Text& text, const Text& separator, std::optional<int> count) {
  TextArray pieces;
  const std::string_view s = text.view();
  if (s.empty() || (count.has_value() && *count <= 0)) return pieces;
  if (separator.empty()) return {text};
  std::size_t pieceStart = 0;
  std::size_t i = 0;
  while (i < s.size()) {
    if (SameAt(s, i, separator.view(), false)) {
      pieces.emplace_back(s.substr(pieceStart, i - pieceStart));
      i += separator.size();
      pieceStart = i;
      if (count.has_value() && static_cast<int>(pieces.size()) == *count) return pieces;
      continue;
    }
    i += UnitLength(s, i);
  }
  // A trailing piece is added only when it is not empty, so "a," gives {"a"} while ",a" gives {"",
  // "a"}.
  if (pieceStart < s.size()) pieces.emplace_back(s.substr(pieceStart));
  return pieces;
}

// A space unit is an ASCII space or the two-byte unit 0xA1 0xA1.
inline bool IsSpaceUnit(std::string_view s, std::size_t i) {
  return s[i] == ' ' || (UnitLength(s, i) == 2 && s[i] == '\xA1' && s[i + 1] == '\xA1');
}

// Leading space units are skipped. The end is then set to the start of the last run of space
// units, but only if the text ends in that run. For example, "a  b  " becomes "a  b".
inline Text TrimBoth(const Text& text) {
  const std::string_view s = text.view();
  std::size_t begin = 0;
  while (begin < s.size() && IsSpaceUnit(s, begin)) begin += UnitLength(s, begin);
  std::size_t end = s.size();
  bool inRun = false;
  for (std::size_t i = begin; i < s.size(); i += UnitLength(s, i)) {
    if (!IsSpaceUnit(s, i)) {
      inRun = false;
    } else if (!inRun) {
      inRun = true;
      end = i;
    }
  }
  // Leaves the end at the text's size when the last unit is not a space.
  if (!inRun) end = s.size();
  return Text(s.substr(begin, end - begin));
}

inline Text RemoveSpaces(const Text& text) {
  const std::string_view s = text.view();
  std::string kept;
  for (std::size_t i = 0; i < s.size(); i += UnitLength(s, i)) {
    if (!IsSpaceUnit(s, i)) kept += s.substr(i, UnitLength(s, i));
  }
  return Text(std::move(kept));
}

// Only the first byte of each unit goes through FoldAscii. The second byte of a two-byte unit is
// never changed, even when it looks like an ASCII letter.
inline Text ToLower(const Text& text) {
  std::string s = text.str();
  for (std::size_t i = 0; i < s.size(); i += UnitLength(s, i)) s[i] = FoldAscii(s[i]);
  return Text(std::move(s));
}

}  // namespace quorvel::fuzz::reference
