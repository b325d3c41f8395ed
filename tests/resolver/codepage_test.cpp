// MultiToWide, WideToMulti and Utf8ToLocal over the real code-page layer.
#include "resolver/codepage.h"

#include <gtest/gtest.h>

#include <string>

#include "support/text_printing.h"

namespace quorvel {
namespace {

using testing_support::AsBytes;
using testing_support::T;
using namespace std::literals;

TEST(Utf8ToLocal, ConvertsUtf8PagesToCodePage936) {
  struct Case {
    const char* name;
    Text utf8;
    Text expected;
  };
  const Case cases[] = {
      {"two Chinese characters", T("\xE4\xB8\xAD\xE6\x96\x87"), T("\xD6\xD0\xCE\xC4")},  // 中文
      {"ASCII stays byte for byte", T("<a href=\"/s/1x\">x</a>"), T("<a href=\"/s/1x\">x</a>")},
      {"empty", T(""), T("")},
      {"Thai letter becomes ?", T("a\xE0\xB8\x81z"), T("a?z")},  // ก
      {"stray continuation byte", T("a\x80z"), T("a?z")},
      {"sequence cut in the middle", T("a\xE4\xB8z"), T("a?z")},
      {"sequence cut at the end", T("ab\xE4\xB8"), T("ab?")},
      {"lead byte at the end", T("ab\xE4"), T("ab?")},
      {"bytes that never occur in UTF-8",
       T("\xFF\xFE"
         "ab"),
       T("??ab")},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8ToLocal(c.utf8), c.expected) << c.name;
}

TEST(Utf8ToLocal, ConvertsALongPageWhole) {
  std::string utf8, expected;
  for (int i = 0; i < 40000; ++i) {
    utf8 +=
        "\xE4\xB8\xAD"
        "a";  // 中a
    expected +=
        "\xD6\xD0"
        "a";
  }
  EXPECT_EQ(Utf8ToLocal(Text(std::move(utf8))), Text(std::move(expected)));
}

// Where the platform converts UTF-8 to code page 936 in one step, the bytes must be those of the
// way through UTF-16, whatever the input holds.
TEST(Utf8ToLocal, GivesTheBytesOfTheConversionsThroughUtf16) {
  std::string mixed;
  for (int i = 0; i < 300; ++i) {
    // ASCII runs of every length around the eight bytes taken at a time, between characters of
    // two, three and four bytes and broken sequences.
    mixed.append(static_cast<std::size_t>(i % 19), static_cast<char>('a' + i % 26));
    const char* const pieces[] = {"\xE4\xB8\xAD", "\xC2\xA9",     "\xF0\x9F\x98\x80", "\xE4\xB8",
                                  "\x80",         "\xEF\xBF\xBD", "\xE2\x82\xAC",     "\xC2\x80"};
    mixed.append(pieces[i % 8]);
  }
  const std::string inputs[] = {
      "\xE4\xB8\xAD\xE6\x96\x87",  // Chinese
      "share.txt",
      "a\xE0\xB8\x81z",                        // Thai, which 936 lacks
      "\xF0\x9F\x98\x80",                      // outside the BMP: a surrogate pair
      "\xED\xA0\x80\xC0\xAF\xF4\x90\x80\x80",  // surrogate, overlong, beyond U+10FFFF
      "ab\xE4\xB8",
      "\xFF\xFE\xFD",
      "\xEF\xBF\xBD\xE2\x82\xAC\xC2\x80",  // U+FFFD, the euro sign, U+0080
      mixed,
  };
  for (const std::string& input : inputs) {
    const Text utf8(input);
    EXPECT_EQ(Utf8ToLocal(utf8), WideToMulti(MultiToWide(utf8), 936))
        << testing::PrintToString(utf8);
  }
}

TEST(MultiToWide, GivesLittleEndianUnitsWithTheTerminator) {
  EXPECT_EQ(MultiToWide(T("a\xE4\xB8\xAD")), AsBytes("a\0\x2D\x4E\0\0"sv));
  EXPECT_EQ(MultiToWide(T("\xD6\xD0"), 936), AsBytes("\x2D\x4E\0\0"sv));
  EXPECT_EQ(MultiToWide(T("\xD6\xD0"), 0), AsBytes("\x2D\x4E\0\0"sv));
  EXPECT_EQ(MultiToWide(T("")), Bytes());
  EXPECT_EQ(MultiToWide(T("abc"), 1234), Bytes());
}

TEST(WideToMulti, ReadsUpToTheFirstZeroUnitAndNeverPastTheEnd) {
  struct Case {
    const char* name;
    Bytes wide;
    std::optional<int> codePage;
    Text expected;
  };
  const Case cases[] = {
      {"ANSI code page by default", AsBytes("\x2D\x4E\x87\x65\0\0"sv), std::nullopt,
       T("\xD6\xD0\xCE\xC4")},
      {"a zero unit ends the text", AsBytes("a\0\0\0b\0\0\0"sv), 936, T("a")},
      {"no zero unit at all", AsBytes("\x2D\x4E"sv), 936, T("\xD6\xD0")},
      {"a final odd byte is no unit", AsBytes("a\0b"sv), 936, T("a")},
      {"only a terminator", AsBytes("\0\0"sv), 936, T("")},
      {"empty", Bytes(), 936, T("")},
      {"Thai letter becomes ?", AsBytes("\x01\x0E\0\0"sv), 936, T("?")},
      {"UTF-8 within twice the ANSI measure", AsBytes("\x2D\x4E\x87\x65\0\0"sv), 65001,
       T("\xE4\xB8\xAD\xE6\x96\x87")},
      {"unknown code page", AsBytes("a\0\0\0"sv), 1234, T("")},
  };
  for (const Case& c : cases) EXPECT_EQ(WideToMulti(c.wide, c.codePage), c.expected) << c.name;
}

TEST(WideToMulti, GivesNothingRatherThanACutTextWhenTheConversionOutgrowsTheMeasure) {
  // Three Thai letters measure 4 bytes in code page 936 ("???" and the terminator), so the
  // buffer holds 8, but UTF-8 needs 10. The conversion fails; a prefix of it must not leak out.
  const Bytes thai = AsBytes("\x01\x0E\x02\x0E\x03\x0E\0\0"sv);  // กขค
  EXPECT_EQ(WideToMulti(thai, 65001), Text());
  // One letter just fits: 2 bytes measured, room for 4, and UTF-8 needs 4 with the terminator.
  EXPECT_EQ(WideToMulti(AsBytes("\x01\x0E\0\0"sv), 65001), T("\xE0\xB8\x81"));
}

}  // namespace
}  // namespace quorvel
