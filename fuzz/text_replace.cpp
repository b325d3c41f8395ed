// ReplaceText and ReplaceBytes over any text, sought text and replacement.
//
// Input: option bytes [flags, start selector, start low, start high, count selector, count low,
// count high], then the text, the sought text and the replacement, separated by zero bytes.
// Flags: bit 0 case-sensitive, bit 1 a count is given.
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "reference_text.h"
#include "textkit/text.h"

using namespace quorvel;
using namespace quorvel::fuzz;

namespace {

Bytes AsBytes(const Text& text) { return Bytes(text.view().begin(), text.view().end()); }

// Byte-wise replacement, left to right, without overlaps.
Bytes ReplaceBytesPlainly(const Bytes& bytes, const Bytes& sought, const Bytes& replacement,
                          int start, std::optional<int> count) {
  const std::size_t from = start <= 1 ? 0 : static_cast<std::size_t>(start) - 1;
  if (bytes.empty() || sought.empty() || from >= bytes.size() || (count && *count <= 0)) {
    return bytes;
  }
  Bytes out(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(from));
  std::size_t i = from;
  int replaced = 0;
  while (i < bytes.size()) {
    if (bytes.size() - i >= sought.size() &&
        std::equal(sought.begin(), sought.end(), bytes.begin() + static_cast<std::ptrdiff_t>(i))) {
      out.insert(out.end(), replacement.begin(), replacement.end());
      i += sought.size();
      if (count && ++replaced == *count) break;
      continue;
    }
    out.push_back(bytes[i++]);
  }
  out.insert(out.end(), bytes.begin() + static_cast<std::ptrdiff_t>(i), bytes.end());
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Input in(data, size, 7);
  const Text& text = in.text(0);
  const Text& sought = in.text(1);
  const Text& replacement = in.text(2);
  const bool caseSensitive = in.Flag(0, 0);
  const int start = PickInt(in, 1, TextLength(text));
  const std::optional<int> count =
      in.Flag(0, 1) ? std::optional<int>(PickInt(in, 4, TextLength(text))) : std::nullopt;
  const std::string_view s = text.view();

  const Text result = ReplaceText(text, sought, replacement, start, count, caseSensitive);
  FUZZ_CHECK(NoZero(result));
  FUZZ_CHECK(result ==
             reference::ReplaceText(text, sought, replacement, start, count, caseSensitive));

  // The same result built from FindText: each search begins right after the previous match,
  // where the replacement's walk goes on.
  const std::size_t from = start <= 1 ? 0 : static_cast<std::size_t>(start) - 1;
  const bool limited = count.has_value() && *count >= 0;
  if (!s.empty() && !sought.empty() && from < s.size() && !(limited && *count == 0)) {
    std::string built(s.substr(0, from));
    std::size_t pos = from;
    for (int replaced = 0; !(limited && replaced == *count); ++replaced) {
      const int found = FindText(text, sought, static_cast<int>(pos) + 1, !caseSensitive);
      if (found == -1) break;
      const auto at = static_cast<std::size_t>(found) - 1;
      built += s.substr(pos, at - pos);
      built += replacement.str();
      pos = at + sought.size();
    }
    built += s.substr(pos);
    FUZZ_CHECK(result == Text(built));
  } else {
    FUZZ_CHECK(result == text);
  }

  // The bytes before the start are kept as they are.
  FUZZ_CHECK(result.view().substr(0, from) == s.substr(0, from));
  // Replacing a text by itself, matched exactly, changes nothing.
  FUZZ_CHECK(ReplaceText(text, sought, sought, start, count, true) == text);
  // Removing every one-byte character leaves none at a unit start: what is left are whole units
  // of the text, and they pair up as before.
  if (sought.size() == 1 && !IsHigh(sought.view()[0])) {
    const Text removed = ReplaceText(text, sought, Text(), 1, std::nullopt, true);
    FUZZ_CHECK(!HoldsAtUnitStart(removed.view(), sought.view()));
  }

  // ReplaceBytes works on bytes, without units or case.
  const Bytes bytes = AsBytes(text);
  const Bytes replaced = ReplaceBytes(bytes, AsBytes(sought), AsBytes(replacement), start, count);
  FUZZ_CHECK(replaced ==
             ReplaceBytesPlainly(bytes, AsBytes(sought), AsBytes(replacement), start, count));
  return 0;
}
