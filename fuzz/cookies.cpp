// MergeCookies and its helpers CookieName, HasCookie, DedupePieces and FindInArray.
//
// Input: the old cookie list, the received one, a cookie name and a separator, separated by zero
// bytes.
#include "web/cookies.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "textkit/text.h"

using namespace quorvel;
using namespace quorvel::fuzz;

namespace {

bool Contains(const TextArray& items, const Text& value) {
  return std::find(items.begin(), items.end(), value) != items.end();
}

bool Deleted(const Text& item) { return EndsWith(item.view(), "=deleted"); }

// What the merge promises, checked where every byte is a character of its own (ASCII): there
// the list splits back into exactly the items it was joined from.
void CheckMergedList(const Text& merged, const TextArray& oldItems, const TextArray& newItems) {
  const TextArray pieces = SplitText(merged, "; ");
  TextArray newNames;
  for (const Text& item : newItems) newNames.push_back(CookieName(item));

  bool oldSeen = false;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const Text& piece = pieces[i];
    // Each item once; none that deletes a cookie; no space left.
    FUZZ_CHECK(std::find(pieces.begin(), pieces.begin() + static_cast<std::ptrdiff_t>(i), piece) ==
               pieces.begin() + static_cast<std::ptrdiff_t>(i));
    FUZZ_CHECK(!Deleted(piece));
    FUZZ_CHECK(piece.view().find(' ') == std::string_view::npos);
    // The received items first, then old ones whose name did not come with them.
    if (Contains(newItems, piece)) {
      FUZZ_CHECK(!oldSeen);
    } else {
      FUZZ_CHECK(Contains(oldItems, piece));
      FUZZ_CHECK(!Contains(newNames, CookieName(piece)));
      oldSeen = true;
    }
  }
  // Nothing received is lost, and of the old items the first of each name not received stays.
  for (const Text& item : newItems) {
    if (!item.empty() && !Deleted(item)) FUZZ_CHECK(Contains(pieces, item));
  }
  TextArray oldNames;
  for (const Text& item : oldItems) {
    const Text name = CookieName(item);
    const bool first = !Contains(oldNames, name);
    oldNames.push_back(name);
    if (first && !item.empty() && !Deleted(item) && !Contains(newNames, name)) {
      FUZZ_CHECK(Contains(pieces, item));
    }
  }
  // The items are joined by "; " with none at the end, unless an empty item came last.
  if (EndsWith(merged.view(), "; ")) {
    FUZZ_CHECK(Contains(newItems, Text()) || Contains(oldItems, Text()));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Input in(data, size, 0);
  const Text& oldIn = in.text(0);
  const Text& newIn = in.text(1);
  const Text& name = in.text(2);
  const Text& separator = in.text(3);

  Text oldCookies = oldIn;
  Text newCookies = newIn;
  const Text merged = MergeCookies(oldCookies, newCookies);
  FUZZ_CHECK(NoZero(merged));
  FUZZ_CHECK(merged == oldCookies);
  FUZZ_CHECK(newCookies == RemoveSpaces(newIn));
  if (IsAscii(oldIn.view()) && IsAscii(newIn.view())) {
    CheckMergedList(merged, SplitText(RemoveSpaces(oldIn), ";"), SplitText(newCookies, ";"));
  }

  // CookieName: the trimmed text before the first "=".
  const Text cookieName = CookieName(oldIn);
  FUZZ_CHECK(NoZero(cookieName));
  FUZZ_CHECK(FindText(cookieName, "=") == -1);
  FUZZ_CHECK(TrimBoth(cookieName) == cookieName);
  const int equals = FindText(oldIn, "=");
  FUZZ_CHECK(cookieName == TrimBoth(equals == -1 ? oldIn : TextLeft(oldIn, equals - 1)));

  // HasCookie and FindInArray over the items of the received list.
  const TextArray items = SplitText(newIn, ";");
  bool named = false;
  for (const Text& item : items) named = named || CookieName(item) == name;
  FUZZ_CHECK(HasCookie(items, name) == named);
  const int index = FindInArray(items, name);
  if (index == -1) {
    FUZZ_CHECK(!Contains(items, name));
  } else {
    FUZZ_CHECK(index >= 1 && static_cast<std::size_t>(index) <= items.size());
    FUZZ_CHECK(items[static_cast<std::size_t>(index) - 1] == name);
    FUZZ_CHECK(std::find(items.begin(), items.end(), name) - items.begin() == index - 1);
  }

  // DedupePieces: each piece once, in the order of first occurrence.
  const Text deduped = DedupePieces(oldIn, separator);
  FUZZ_CHECK(NoZero(deduped));
  if (IsAscii(oldIn.view())) {
    const TextArray pieces = SplitText(DedupePieces(oldIn, "; "), "; ");
    const TextArray original = SplitText(oldIn, "; ");
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      FUZZ_CHECK(Contains(original, pieces[i]));
      FUZZ_CHECK(std::count(pieces.begin(), pieces.end(), pieces[i]) == 1);
    }
    for (const Text& piece : original) {
      // An empty piece that ends up last goes with the separator before it.
      FUZZ_CHECK(Contains(pieces, piece) || piece.empty());
    }
  }
  return 0;
}
