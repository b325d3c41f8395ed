/*
 * Table tests for TextBetween and ReplaceMany: each case's strings are turned into Text with T,
 * the result is compared with the expected text, and the case name is streamed into the failure
 * message. The TextBetween cases cover where markers are searched, empty markers, a four-byte
 * escape in a marker that matches a quote in the text, and two-byte units where a marker must not
 * match at a unit's second byte. The ReplaceMany cases cover pair order, count, start position and
 * case folding.
 */
#include "textkit/markers.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/text_printing.h"

namespace quorvel {
namespace {

using testing_support::T;

constexpr char kQuoteEscape[] = "#\xD2\xFD\xBA\xC5";  // "#引号"

TEST(TextBetweenTest, Cases) {
  struct Case {
    const char* name;
    std::string text, startMarker, endMarker;
    std::string expected;
  };
  const std::string answer = R"({"errno":0,"sign":"5f1a","timestamp":1494806400})";
  // The end marker is searched only after the start marker ends: in "abab" with "ab" and "ba",
  // only "ab" follows the start, so the result is empty. An empty start marker takes the text from
  // its beginning up to the first end marker ("abc" from "abc]d]"), while an empty end marker
  // gives empty. In "\xB0A=1;A=2;" the first "A=" is the second byte of a unit, so only "A=2"
  // counts.
  const Case cases[] = {
      {"value", answer, R"("sign":")", R"(",")", "5f1a"},
      {"number value", answer, R"("timestamp":)", "}", "1494806400"},
      {"first start, next end", "[a][b]", "[", "]", "a"},
      {"end only before start", "]x[y", "[", "]", ""},
      {"end right after start", "[]x]", "[", "]", ""},
      {"start marker ends the text", "ab[", "[", "]", ""},
      {"start missing", "abc", "[", "]", ""},
      {"end missing", "a[bc", "[", "]", ""},
      {"empty end marker", "a[bc", "[", "", ""},
      {"empty start marker", "abc]d]", "", "]", "abc"},
      {"empty text", "", "", "]", ""},
      {"markers overlap in text", "abab", "ab", "ba", ""},
      {"escape stands for a quote", answer,
       std::string(kQuoteEscape) + "sign" + kQuoteEscape + ":" + kQuoteEscape,
       std::string(kQuoteEscape) + ",", "5f1a"},
      {"escape bytes in text are not a quote", std::string("x") + kQuoteEscape + "v\"", "\"", "\"",
       ""},
      // "A" in 中A... : the ASCII byte after 0xB0 is the second byte of a character.
      {"marker not matched at a second byte",
       "\xB0"
       "A=1;A=2;",
       "A=", ";", "2"},
      {"two-byte markers",
       "\xA1\xB6"
       "title"
       "\xA1\xB7",
       "\xA1\xB6", "\xA1\xB7", "title"},
  };
  for (const Case& c : cases) {
    // The streamed name tells which table row failed, since every row runs under one test.
    EXPECT_EQ(TextBetween(T(c.text), T(c.startMarker), T(c.endMarker)), T(c.expected)) << c.name;
  }
}

TEST(TextBetweenTest, StartPositionAndIgnoreCase) {
  const Text text("<a>1</a><A>2</A>");
  // A start of 2 skips the "<a>" at byte 1, so only "<A>" at byte 9 is left, and it matches only
  // when case is ignored.
  EXPECT_EQ(TextBetween(text, "<a>", "</a>", 2), Text()) << "only <A> from 2, exact";
  EXPECT_EQ(TextBetween(text, "<a>", "</a>", 2, true), T("2"));
  EXPECT_EQ(TextBetween(text, "<a>", "</a>", 0), T("1"));
  // A negative start behaves like start 0 and searches the whole text, while 99 lies past the end
  // and gives empty.
  EXPECT_EQ(TextBetween(text, "<a>", "</a>", -5), T("1"));
  EXPECT_EQ(TextBetween(text, "<a>", "</a>", 99), Text());
}

TEST(ReplaceManyTest, Cases) {
  struct Case {
    const char* name;
    std::string text;
    std::optional<int> count;
    int startPosition;
    bool caseSensitive;
    std::string find1, with1, find2, with2, find3, with3;
    std::string expected;
  };
  // Pairs run in order, each on the previous output: "abc" becomes "bbc" after a→b, then "ccc"
  // after b→c. A count limits each pair separately, so count 1 with "/" and "-" turns "a/b/c-d-e"
  // into "ab/cd-e". Start 3 in "/a/b" leaves the first slash. An empty find skips its pair, but
  // the later pairs still run.
  const Case cases[] = {
      {"removes every slash", "http:\\/\\/d.example\\/file?x=1", std::nullopt, 0, false, "\\/", "",
       "", "", "", "", "http:d.examplefile?x=1"},
      {"single slash", "a/b//c/", std::nullopt, 0, false, "/", "", "", "", "", "", "abc"},
      {"pairs in order", "abc", std::nullopt, 0, false, "a", "b", "b", "c", "", "", "ccc"},
      {"later pairs see earlier output", "x", std::nullopt, 0, false, "x", "yy", "yy", "z", "z",
       "!", "!"},
      {"ignores case", "Ab-aB", std::nullopt, 0, false, "ab", "_", "", "", "", "", "_-_"},
      {"case sensitive", "Ab-ab", std::nullopt, 0, true, "ab", "_", "", "", "", "", "Ab-_"},
      {"count 0", "a/b/c", 0, 0, false, "/", "", "", "", "", "", "a/b/c"},
      {"count 1 per pair", "a/b/c-d-e", 1, 0, false, "/", "", "-", "", "", "", "ab/cd-e"},
      {"negative count is every occurrence", "a/b/c", -1, 0, false, "/", "", "", "", "", "", "abc"},
      {"start position", "/a/b", std::nullopt, 3, false, "/", "", "", "", "", "", "/ab"},
      {"start past end", "a/b", std::nullopt, 9, false, "/", "", "", "", "", "", "a/b"},
      {"empty find changes nothing", "a/b", std::nullopt, 0, false, "", "x", "/", "+", "", "",
       "a+b"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReplaceMany(T(c.text), c.count, c.startPosition, c.caseSensitive, T(c.find1),
                          T(c.with1), T(c.find2), T(c.with2), T(c.find3), T(c.with3)),
              T(c.expected))
        << c.name;
  }
}

TEST(ReplaceManyTest, UsesAllFivePairs) {
  // All five pairs are applied, one digit each, from start position 1.
  EXPECT_EQ(ReplaceMany("12345", std::nullopt, 1, false, "1", "a", "2", "b", "3", "c", "4", "d",
                        "5", "e"),
            T("abcde"));
}

}  // namespace
}  // namespace quorvel
