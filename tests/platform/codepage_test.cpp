// The code-page layer on its own: the two conversions as the program relies on them, on Windows
// and on Linux alike.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/codepage.h"

namespace quorvel::platform {
namespace {

using ::testing::ElementsAreArray;
using namespace std::literals;

// Converts the whole of `input` (terminator included when `input` holds it) with a measured
// buffer, and checks that measuring and converting agree.
std::u16string ToWide(unsigned codePage, std::string_view input) {
  // Measures first: a null buffer with size 0 asks only for the unit count, and because
  // `input.size()` is passed, a terminator is counted only when `input` holds one. A count of zero
  // or less returns a text no case expects, so a failed conversion shows up as a mismatch.
  const int size =
      MultiByteToWideChar(codePage, 0, input.data(), static_cast<int>(input.size()), nullptr, 0);
  if (size <= 0) return u"<failed>";
  std::u16string out(static_cast<std::size_t>(size), u'\0');
  // Converts into exactly the measured size, so a call that writes fewer units than it measured is
  // caught here as well as in the compared text.
  EXPECT_EQ(MultiByteToWideChar(codePage, 0, input.data(), static_cast<int>(input.size()),
                                out.data(), size),
            size);
  return out;
}

// Follows the same two-step pattern as ToWide. With no default character given, the cases below
// show GBK using "?", and `usedDefault` goes to both calls, so the flag the caller reads is the
// one the second call leaves.
std::string ToMulti(unsigned codePage, std::u16string_view input, bool* usedDefault = nullptr) {
  const int size = WideCharToMultiByte(codePage, 0, input.data(), static_cast<int>(input.size()),
                                       nullptr, 0, nullptr, usedDefault);
  if (size <= 0) return "<failed>";
  std::string out(static_cast<std::size_t>(size), '\0');
  EXPECT_EQ(WideCharToMultiByte(codePage, 0, input.data(), static_cast<int>(input.size()),
                                out.data(), size, nullptr, usedDefault),
            size);
  return out;
}

struct ToWideCase {
  const char* name;
  unsigned codePage;
  std::string_view input;
  std::u16string_view expected;
};

// Code page 0 is expected to give the same units as 936, which holds only where the ANSI code page
// test passes.
TEST(MultiByteToWideChar, ConvertsTheCodePagesTheProgramUses) {
  const ToWideCase cases[] = {
      {"UTF-8 Chinese", 65001, "\xE4\xB8\xAD\xE6\x96\x87", u"\u4E2D\u6587"},
      {"UTF-8 outside the BMP", 65001, "\xF0\x9F\x98\x80", u"\U0001F600"},
      {"UTF-8 ASCII", 65001, "share.txt", u"share.txt"},
      {"UTF-8 zero inside the counted input", 65001, std::string_view("a\0b", 3), u"a\0b"sv},
      {"GBK Chinese", 936, "\xD6\xD0\xCE\xC4", u"\u4E2D\u6587"},
      {"GBK right single quote", 936, "\xA1\xAF", u"\u2019"},
      {"GBK euro sign", 936, "\x80", u"\u20AC"},
      {"ANSI code page is GBK", 0, "\xD6\xD0", u"\u4E2D"},
      // Invalid UTF-8 becomes U+FFFD and the text goes on after it.
      {"UTF-8 stray continuation byte", 65001, "a\x80z", u"a\uFFFDz"},
      {"UTF-8 cut sequence", 65001, "a\xE4\xB8z", u"a\uFFFDz"},
      {"UTF-8 cut four-byte sequence", 65001, "a\xF0\x9F\x98z", u"a\uFFFDz"},
      {"UTF-8 bytes that never occur", 65001, "\xFF\xFE", u"\uFFFD\uFFFD"},
      {"UTF-8 cut at the end", 65001, "a\xE4\xB8", u"a\uFFFD"},
      // An undecodable GBK pair becomes one "?".
      {"GBK lead byte with a bad trail byte", 936, "a\x81\x7Fz", u"a?z"},
  };
  // Each failure is labelled with the case name, because the inputs are raw bytes.
  for (const ToWideCase& c : cases) {
    EXPECT_EQ(ToWide(c.codePage, c.input), c.expected) << c.name;
  }
}

// With a length of -1, reading stops at the first zero and counts it: 'a', 'b' and the zero make
// 3. The fourth unit still reading 'X' shows that nothing after the terminator was written.
TEST(MultiByteToWideChar, ZeroTerminatedInputEndsAtTheFirstZeroAndCountsIt) {
  const char input[] = "ab\0cd";
  EXPECT_EQ(MultiByteToWideChar(65001, 0, input, -1, nullptr, 0), 3);
  char16_t out[8] = {u'X', u'X', u'X', u'X', u'X', u'X', u'X', u'X'};
  ASSERT_EQ(MultiByteToWideChar(65001, 0, input, -1, out, 8), 3);
  EXPECT_THAT(std::u16string_view(out, 4), ElementsAreArray(u"ab\0X"sv));
}

TEST(MultiByteToWideChar, NeverWritesPastTheBufferItIsGiven) {
  // Each ill-formed input measured, then converted into a buffer of exactly that size with
  // guard units after it.
  const std::string_view inputs[] = {"\xE4",
                                     "a\xE4",
                                     "\xF0\x9F",
                                     "\xED\xA0\x80",
                                     "\xC0\xAF",
                                     "\xF4\x90\x80\x80",
                                     "\xE4\xB8\xAD\xE6\x96"};
  for (const std::string_view input : inputs) {
    const std::string terminated(input);
    // The string is measured as zero-terminated, so the count includes the terminator's unit.
    const int size = MultiByteToWideChar(65001, 0, terminated.c_str(), -1, nullptr, 0);
    ASSERT_GT(size, 0);
    // The buffer has four spare 'G' units, but the call is told only `size`. Any unit written past
    // that would show up as a changed 'G'.
    std::vector<char16_t> out(static_cast<std::size_t>(size) + 4, u'G');
    EXPECT_EQ(MultiByteToWideChar(65001, 0, terminated.c_str(), -1, out.data(), size), size);
    EXPECT_THAT(std::u16string_view(out.data() + size, 4), ElementsAreArray(u"GGGG"sv));
  }
}

// "abc" needs 4 units with its terminator, so a room of 3 fails with 0. The fourth unit stays 'G',
// which shows the failed call kept to the room it was given; the first three units are not
// checked.
TEST(MultiByteToWideChar, FailsWithoutTheRoomItNeeds) {
  char16_t out[4] = {u'G', u'G', u'G', u'G'};
  EXPECT_EQ(MultiByteToWideChar(65001, 0, "abc", -1, out, 3), 0);
  EXPECT_THAT(std::u16string_view(out + 3, 1), ElementsAreArray(u"G"sv));
}

// The three calls fail for an input length of 0, for a null input and for code page 1234, which
// the layer does not know.
TEST(MultiByteToWideChar, RefusesEmptyInputAndUnknownCodePages) {
  char16_t out[4];
  EXPECT_EQ(MultiByteToWideChar(65001, 0, "abc", 0, out, 4), 0);
  EXPECT_EQ(MultiByteToWideChar(65001, 0, nullptr, -1, nullptr, 0), 0);
  EXPECT_EQ(MultiByteToWideChar(1234, 0, "abc", -1, nullptr, 0), 0);
}

struct ToMultiCase {
  const char* name;
  unsigned codePage;
  std::u16string_view input;
  std::string_view expected;
  bool usedDefault;
};

TEST(WideCharToMultiByte, ConvertsAndStandsInForWhatTheCodePageLacks) {
  const ToMultiCase cases[] = {
      {"Chinese in GBK", 936, u"\u4E2D\u6587", "\xD6\xD0\xCE\xC4", false},
      {"Chinese in the ANSI code page", 0, u"\u4E2D\u6587", "\xD6\xD0\xCE\xC4", false},
      {"right single quote in GBK", 936, u"\u2019", "\xA1\xAF", false},
      {"ASCII in GBK", 936, u"a.txt", "a.txt", false},
      {"Thai letter in GBK", 936, u"\u0E01\u4E2D", "?\xD6\xD0", true},
      {"unpaired surrogate in GBK", 936, u"\xD800z", "?z", true},
      {"pair outside the BMP in GBK", 936, u"\U0001F600", "??", true},
  };
  for (const ToMultiCase& c : cases) {
    // The flag starts as the opposite of the expected value, so a call that never sets it cannot
    // pass by accident.
    bool usedDefault = !c.usedDefault;
    EXPECT_EQ(ToMulti(c.codePage, c.input, &usedDefault), c.expected) << c.name;
    EXPECT_EQ(usedDefault, c.usedDefault) << c.name;
  }
}

// The third case checks that a lone low surrogate becomes the UTF-8 bytes of U+FFFD rather than a
// failure.
TEST(WideCharToMultiByte, WritesUtf8AndReplacesUnpairedSurrogates) {
  EXPECT_EQ(ToMulti(65001, u"\u4E2D\u6587"), "\xE4\xB8\xAD\xE6\x96\x87");
  EXPECT_EQ(ToMulti(65001, u"\U0001F600"), "\xF0\x9F\x98\x80");
  EXPECT_EQ(ToMulti(65001, u"a\xDC00"), "a\xEF\xBF\xBD");
}

TEST(WideCharToMultiByte, UsesTheDefaultCharacterItIsGiven) {
  // The default character is a zero-terminated string, of which a double-byte code page takes up
  // to two bytes: one byte, or a two-byte character such as the full-width question mark.
  char out[8] = {};
  // 'a', the Thai letter replaced by '#', and the terminator make 3 bytes.
  EXPECT_EQ(WideCharToMultiByte(936, 0, u"a\u0E01", -1, out, 8, "#", nullptr), 3);
  EXPECT_STREQ(out, "a#");
  bool usedDefault = false;
  // Each of the two Thai letters takes the two-byte default. With 'b' and the terminator that
  // comes to 2 + 1 + 2 + 1 = 6 bytes.
  EXPECT_EQ(WideCharToMultiByte(936, 0, u"\u0E01b\u0E02", -1, out, 8, "\xA3\xBF", &usedDefault), 6);
  EXPECT_STREQ(out,
               "\xA3\xBF"
               "b\xA3\xBF");
  EXPECT_TRUE(usedDefault);
}

TEST(WideCharToMultiByte, FailsWithoutTheRoomItNeedsAndNeverWritesPastTheBuffer) {
  // Two Chinese characters take two bytes each in 936, and with the terminator they need 5 bytes.
  EXPECT_EQ(WideCharToMultiByte(936, 0, u"\u4E2D\u6587", -1, nullptr, 0, nullptr, nullptr), 5);
  char out[8] = {'G', 'G', 'G', 'G', 'G', 'G', 'G', 'G'};
  // A room of 3 bytes is too small, so the call returns 0 and the bytes from index 3 on stay 'G'.
  EXPECT_EQ(WideCharToMultiByte(936, 0, u"\u4E2D\u6587", -1, out, 3, nullptr, nullptr), 0);
  EXPECT_EQ(std::string_view(out + 3, 5), "GGGGG");
  // Exactly 5 bytes fit. The text and its zero are written, and the last three guard bytes are
  // untouched.
  EXPECT_EQ(WideCharToMultiByte(936, 0, u"\u4E2D\u6587", -1, out, 5, nullptr, nullptr), 5);
  EXPECT_EQ(std::string_view(out, 8), std::string_view("\xD6\xD0\xCE\xC4\0GGG", 8));
}

}  // namespace
}  // namespace quorvel::platform
