// FindText and FindTextReverse over any text and any sought text.
//
// Input: option bytes [flags, start selector, start low, start high], then the text and the
// sought text, separated by a zero byte. Flags: bit 0 ignore case, bit 1 the reverse search gets
// no start.
#include <optional>
#include <string_view>

#include "fuzz_support.h"
#include "reference_text.h"
#include "textkit/text.h"

using namespace quorvel;
using namespace quorvel::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Input in(data, size, 4);
  const Text& text = in.text(0);
  const Text& sought = in.text(1);
  const bool ignoreCase = in.Flag(0, 0);
  const int start = PickInt(in, 1, TextLength(text));
  const std::optional<int> reverseStart = in.Flag(0, 1) ? std::nullopt : std::optional<int>(start);
  const std::string_view s = text.view();
  const std::size_t m = sought.size();

  // Forward: the plain walk's answer; a found position holds the sought text at a unit start of
  // the walk that begins at `start`, at or after it.
  const int found = FindText(text, sought, start, ignoreCase);
  FUZZ_CHECK(found == reference::FindText(text, sought, start, ignoreCase));
  const std::size_t from = start <= 1 ? 0 : static_cast<std::size_t>(start) - 1;
  if (found != -1 && m > 0) {
    const auto p = static_cast<std::size_t>(found) - 1;
    FUZZ_CHECK(p >= from && p + m <= s.size());
    FUZZ_CHECK(SameAt(s, p, sought.view(), ignoreCase));
    FUZZ_CHECK(BeginsUnit(s, from, p));
  }
  // Bytes that do not occur at all are not found; bytes at the very start of the region are.
  if (m > 0 && !ignoreCase && s.find(sought.view(), from) == std::string_view::npos) {
    FUZZ_CHECK(found == -1);
  }
  if (m > 0 && from < s.size() && SameAt(s, from, sought.view(), ignoreCase)) {
    FUZZ_CHECK(found == static_cast<int>(from) + 1);
  }
  // An exact match is also a match without regard to case, so the folded search finds one no
  // later.
  const int exact = FindText(text, sought, start, false);
  const int folded = FindText(text, sought, start, true);
  if (exact != -1) FUZZ_CHECK(folded != -1 && folded <= exact);

  // Backward: the last match that lies wholly before `start`, found by the same walk from the
  // first byte.
  const int last = FindTextReverse(text, sought, reverseStart, ignoreCase);
  FUZZ_CHECK(last == reference::FindTextReverse(text, sought, reverseStart, ignoreCase));
  if (last != -1 && m > 0) {
    const auto p = static_cast<std::size_t>(last) - 1;
    FUZZ_CHECK(SameAt(s, p, sought.view(), ignoreCase));
    FUZZ_CHECK(BeginsUnit(s, 0, p));
    if (reverseStart) FUZZ_CHECK(static_cast<long long>(p + m) < *reverseStart);
  }
  // Over the whole text both walks are the same: one finds something exactly when the other
  // does, the first match no later than the last.
  const int first = FindText(text, sought, 1, ignoreCase);
  const int lastOfAll = FindTextReverse(text, sought, std::nullopt, ignoreCase);
  FUZZ_CHECK((first == -1) == (lastOfAll == -1));
  if (first != -1) FUZZ_CHECK(first <= lastOfAll);
  // Walking the matches backwards, each from the one after it, steps down strictly (the first
  // steps are enough: each is a walk over the text).
  if (m > 0) {
    int p = lastOfAll;
    for (int steps = 0; p != -1 && steps < 32; ++steps) {
      const int before = FindTextReverse(text, sought, p, ignoreCase);
      FUZZ_CHECK(before < p);
      p = before;
    }
  }
  return 0;
}
