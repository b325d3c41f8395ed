// SplitText, and the other walks in character units: TrimBoth, RemoveSpaces, ToLower; with the
// cuts by byte count beside them.
//
// Input: option bytes [flags, count selector, count low, count high], then the text, the separator
// and a replacement for the separators, separated by zero bytes. Flags: bit 0 a count is given,
// bit 1 the default separator "," is used.
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "reference_text.h"
#include "textkit/text.h"

using namespace quorvel;
using namespace quorvel::fuzz;

namespace {

bool StartsWithSpaceUnit(std::string_view s) { return !s.empty() && reference::IsSpaceUnit(s, 0); }

bool EndsWithSpaceUnit(std::string_view s) {
  bool last = false;
  for (std::size_t i = 0; i < s.size(); i += UnitLength(s, i)) last = reference::IsSpaceUnit(s, i);
  return last;
}

bool HoldsSpaceUnit(std::string_view s) {
  for (std::size_t i = 0; i < s.size(); i += UnitLength(s, i)) {
    if (reference::IsSpaceUnit(s, i)) return true;
  }
  return false;
}

void CheckSplit(const Text& text, const Text& separator, std::optional<int> count,
                const Text& replacement) {
  const TextArray pieces = SplitText(text, separator, count);
  FUZZ_CHECK(NoZero(pieces));
  FUZZ_CHECK(pieces == reference::SplitText(text, separator, count));
  if (text.empty() || (count && *count <= 0)) {
    FUZZ_CHECK(pieces.empty());
    return;
  }
  if (separator.empty()) {
    FUZZ_CHECK(pieces == TextArray{text});
    return;
  }
  // No piece holds the separator: the walk over a piece forms the same units as the walk over
  // the text did there.
  for (const Text& piece : pieces) FUZZ_CHECK(FindText(piece, separator) == -1);
  // The pieces joined by the separator give the text back; a final separator gives no piece, so
  // it is the one thing that may be missing. With a count they give the start of the text.
  const Text joined = Join(pieces, separator);
  if (count) {
    FUZZ_CHECK(text.view().substr(0, joined.size()) == joined.view());
    FUZZ_CHECK(static_cast<int>(pieces.size()) <= *count);
    return;
  }
  const bool finalSeparator = joined != text;
  if (finalSeparator) FUZZ_CHECK(ConcatText({joined, separator}) == text);
  // Splitting and replacing walk alike: the separators that split the text are the ones that an
  // exact replacement replaces.
  const Text replaced = ReplaceText(text, separator, replacement, 1, std::nullopt, true);
  FUZZ_CHECK(replaced ==
             ConcatText({Join(pieces, replacement), finalSeparator ? replacement : Text()}));
}

void CheckTrimAndSpaces(const Text& text) {
  const Text trimmed = TrimBoth(text);
  FUZZ_CHECK(NoZero(trimmed));
  FUZZ_CHECK(trimmed == reference::TrimBoth(text));
  FUZZ_CHECK(!StartsWithSpaceUnit(trimmed.view()) && !EndsWithSpaceUnit(trimmed.view()));
  FUZZ_CHECK(text.view().find(trimmed.view()) != std::string_view::npos);
  FUZZ_CHECK(TrimBoth(trimmed) == trimmed);

  const Text removed = RemoveSpaces(text);
  FUZZ_CHECK(NoZero(removed));
  FUZZ_CHECK(removed == reference::RemoveSpaces(text));
  FUZZ_CHECK(!HoldsSpaceUnit(removed.view()));
  FUZZ_CHECK(RemoveSpaces(removed) == removed);
  FUZZ_CHECK(RemoveSpaces(trimmed) == removed);
}

void CheckLower(const Text& text) {
  const Text lowered = ToLower(text);
  FUZZ_CHECK(NoZero(lowered));
  FUZZ_CHECK(lowered == reference::ToLower(text));
  FUZZ_CHECK(lowered.size() == text.size());
  FUZZ_CHECK(ToLower(lowered) == lowered);
  // Lower-casing is what the folded search ignores: the lowered text is found in the text.
  FUZZ_CHECK(text.empty() || FindText(text, lowered, 1, true) == 1);
}

void CheckCuts(const Text& text, int n) {
  const std::string_view s = text.view();
  const std::size_t keep = n <= 0 ? 0 : std::min(s.size(), static_cast<std::size_t>(n));
  FUZZ_CHECK(TextLeft(text, n).view() == s.substr(0, keep));
  FUZZ_CHECK(TextRight(text, n).view() == s.substr(s.size() - keep));
  const Text mid = TextMid(text, n, n);
  if (n < 1 || static_cast<std::size_t>(n) > s.size()) {
    FUZZ_CHECK(mid.empty());
  } else {
    FUZZ_CHECK(mid.view() ==
               s.substr(static_cast<std::size_t>(n) - 1, static_cast<std::size_t>(n)));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Input in(data, size, 4);
  const Text& text = in.text(0);
  const Text separator = in.Flag(0, 1) ? Text(",") : in.text(1);
  const std::optional<int> count =
      in.Flag(0, 0) ? std::optional<int>(PickInt(in, 1, TextLength(text))) : std::nullopt;

  CheckSplit(text, separator, count, in.text(2));
  CheckTrimAndSpaces(text);
  CheckLower(text);
  CheckCuts(text, PickInt(in, 1, TextLength(text)));
  return 0;
}
