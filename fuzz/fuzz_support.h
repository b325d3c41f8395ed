// What the fuzz targets share: reading a fuzzer input as a few option bytes and a list of texts,
// stopping on a failed property, and the character-unit walk written out plainly.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "textkit/text.h"

namespace quorvel::fuzz {

// Stops the run and names the property that failed; libFuzzer keeps the input as a crash.
[[noreturn]] inline void Fail(const char* file, int line, const char* property) {
  std::fprintf(stderr, "\n%s:%d: property failed: %s\n", file, line, property);
  std::abort();
}

#define FUZZ_CHECK(condition)                                                \
  do {                                                                       \
    if (!(condition)) ::quorvel::fuzz::Fail(__FILE__, __LINE__, #condition); \
  } while (false)

// A fuzzer input: `optionBytes` bytes of options at the front, then texts separated by zero bytes.
// A Text never holds a zero byte, so zero is the natural separator, and every text reaches the
// operations whole. Missing option bytes read as 0 and missing texts as the empty text.
class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size, std::size_t optionBytes) {
    const std::size_t head = size < optionBytes ? size : optionBytes;
    options_.assign(data, data + head);
    const std::string_view rest(reinterpret_cast<const char*>(data) + head, size - head);
    std::size_t begin = 0;
    while (true) {
      const std::size_t zero = rest.find('\0', begin);
      texts_.emplace_back(rest.substr(begin, zero == std::string_view::npos ? zero : zero - begin));
      if (zero == std::string_view::npos) break;
      begin = zero + 1;
    }
  }

  std::uint8_t Byte(std::size_t i) const { return i < options_.size() ? options_[i] : 0; }
  bool Flag(std::size_t byte, int bit) const { return (Byte(byte) >> bit) & 1; }
  std::uint16_t Word(std::size_t i) const {
    return static_cast<std::uint16_t>(Byte(i) | (Byte(i + 1) << 8));
  }
  const Text& text(std::size_t i) const {
    static const Text kEmpty;
    return i < texts_.size() ? texts_[i] : kEmpty;
  }

 private:
  std::vector<std::uint8_t> options_;
  std::vector<Text> texts_;
};

// A position or count argument from three option bytes: mostly near the text (-1 to length + 1),
// sometimes an extreme of int or a raw 16-bit value.
inline int PickInt(const Input& in, std::size_t byte, int length) {
  const std::uint8_t selector = in.Byte(byte);
  const std::uint16_t raw = in.Word(byte + 1);
  switch (selector % 16) {
    case 0:
      return INT_MIN;
    case 1:
      return INT_MAX;
    case 2:
      return INT_MAX - 1;
    case 3:
      return static_cast<std::int16_t>(raw);
    default:
      return static_cast<int>(raw % static_cast<unsigned>(length + 3)) - 1;
  }
}

inline bool NoZero(const Text& text) { return text.view().find('\0') == std::string_view::npos; }

inline bool NoZero(const TextArray& texts) {
  for (const Text& text : texts) {
    if (!NoZero(text)) return false;
  }
  return true;
}

inline bool IsHigh(char c) { return static_cast<unsigned char>(c) >= 0x80; }

// The length of the unit that begins at index i of s: two bytes for a byte of 0x80 or above with
// a byte after it, one otherwise.
inline std::size_t UnitLength(std::string_view s, std::size_t i) {
  return IsHigh(s[i]) && i + 1 < s.size() ? 2 : 1;
}

// Whether index p of s begins a unit of the walk that starts at index `from`.
inline bool BeginsUnit(std::string_view s, std::size_t from, std::size_t p) {
  std::size_t i = from;
  while (i < p) i += UnitLength(s, i);
  return i == p;
}

inline char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// Whether the bytes of s at index p are `sought`, ASCII case folded on both sides when asked.
inline bool SameAt(std::string_view s, std::size_t p, std::string_view sought, bool ignoreCase) {
  if (p > s.size() || s.size() - p < sought.size()) return false;
  for (std::size_t k = 0; k < sought.size(); ++k) {
    const char a = s[p + k], b = sought[k];
    if (ignoreCase ? FoldAscii(a) != FoldAscii(b) : a != b) return false;
  }
  return true;
}

// Whether `sought` (not empty) stands at a unit start of the walk from the first byte of s.
inline bool HoldsAtUnitStart(std::string_view s, std::string_view sought) {
  for (std::size_t i = 0; i < s.size(); i += UnitLength(s, i)) {
    if (SameAt(s, i, sought, false)) return true;
  }
  return false;
}

inline bool IsAscii(std::string_view s) {
  for (char c : s) {
    if (IsHigh(c)) return false;
  }
  return true;
}

inline Text Join(const TextArray& pieces, const Text& separator) {
  std::string joined;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (i > 0) joined += separator.str();
    joined += pieces[i].str();
  }
  return Text(std::move(joined));
}

inline bool EndsWith(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

}  // namespace quorvel::fuzz
