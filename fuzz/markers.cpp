// TextBetween and ReplaceMany over any text, markers and pairs.
//
// Input: option bytes [flags, start selector, start low, start high, count selector, count low,
// count high], then the text, the start marker, the end marker and up to five find/replace pairs,
// separated by zero bytes. Flags: bit 0 ignore case (TextBetween), bit 1 a count is given, bit 2
// case-sensitive (ReplaceMany).
#include "textkit/markers.h"

#include <optional>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "textkit/text.h"

using namespace quorvel;
using namespace quorvel::fuzz;

namespace {

constexpr char kQuoteEscape[] = "#\xD2\xFD\xBA\xC5";  // "#引号", a double quote in a marker

Text Unescaped(const Text& marker) {
  return ReplaceText(marker, kQuoteEscape, "\"", 1, std::nullopt, true);
}

void CheckTextBetween(const Text& text, const Text& startMarker, const Text& endMarker,
                      int startPosition, bool ignoreCase) {
  const Text value = TextBetween(text, startMarker, endMarker, startPosition, ignoreCase);
  FUZZ_CHECK(NoZero(value));

  // The value stands right after the first start marker found from `startPosition`, and the
  // first end marker found from there stands right after the value.
  const Text start = Unescaped(startMarker);
  const Text end = Unescaped(endMarker);
  const int found = FindText(text, start, startPosition < 1 ? 1 : startPosition, ignoreCase);
  Text expected;
  if (found != -1) {
    const int a = found + TextLength(start);
    const int b = FindText(text, end, a, ignoreCase);
    if (b != -1) expected = TextMid(text, a, b - a);
  }
  FUZZ_CHECK(value == expected);
  if (endMarker.empty()) FUZZ_CHECK(value.empty());
  if (!value.empty()) {
    const std::string_view s = text.view();
    const auto a = static_cast<std::size_t>(found) - 1 + start.size();
    FUZZ_CHECK(s.substr(a, value.size()) == value.view());
    FUZZ_CHECK(SameAt(s, a + value.size(), end.view(), ignoreCase));
    // Exactly matched, start marker, value and end marker stand together in the text.
    if (!ignoreCase) {
      const std::string together = start.str() + value.str() + end.str();
      FUZZ_CHECK(s.find(together) != std::string_view::npos);
    }
  }
  // The escape and a plain double quote are the same marker.
  const Text plainStart = ReplaceText(startMarker, kQuoteEscape, "\"", 1, std::nullopt, true);
  FUZZ_CHECK(TextBetween(text, plainStart, endMarker, startPosition, ignoreCase) == value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Input in(data, size, 7);
  const Text& text = in.text(0);
  const int position = PickInt(in, 1, TextLength(text));

  CheckTextBetween(text, in.text(1), in.text(2), position, in.Flag(0, 0));

  // ReplaceMany is the five replacements one after the other, from the same start.
  const std::optional<int> count =
      in.Flag(0, 1) ? std::optional<int>(PickInt(in, 4, TextLength(text))) : std::nullopt;
  const bool caseSensitive = in.Flag(0, 2);
  // Each pair may multiply the length of the text (every byte replaced by a long text, and again
  // by the next pair); the pairs from the one that could take it beyond 64 KiB on are left empty.
  Text pairs[10];
  std::size_t longest = text.size();
  for (std::size_t i = 0; i < 10; i += 2) {
    const Text& find = in.text(3 + i);
    const Text& replaceWith = in.text(4 + i);
    if (!find.empty()) {
      longest += (longest / find.size() + 1) * replaceWith.size();
      if (longest > (1u << 16)) break;
    }
    pairs[i] = find;
    pairs[i + 1] = replaceWith;
  }
  const Text many =
      ReplaceMany(text, count, position, caseSensitive, pairs[0], pairs[1], pairs[2], pairs[3],
                  pairs[4], pairs[5], pairs[6], pairs[7], pairs[8], pairs[9]);
  FUZZ_CHECK(NoZero(many));
  Text expected = text;
  for (std::size_t i = 0; i < 10; i += 2) {
    expected = ReplaceText(expected, pairs[i], pairs[i + 1], position < 1 ? 1 : position, count,
                           caseSensitive);
  }
  FUZZ_CHECK(many == expected);

  // How the resolver cleans a download link: no "/" is left where a character begins.
  const Text link = ReplaceMany(text, std::nullopt, 0, false, "/", "");
  FUZZ_CHECK(!HoldsAtUnitStart(link.view(), "/"));
  return 0;
}
