// The script host on its own: the Script Control under Windows, Duktape on Linux. Both must offer
// the same four services with the same results.
#include "platform/script_host.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/wine.h"

namespace quorvel::platform {
namespace {

// COM for the duration of one test.
class ScriptHostTest : public ::testing::Test {
 protected:
  // An HRESULT of zero or more is success, which covers COM already being initialized on the
  // thread. Each success is balanced by the CoUninitialize in TearDown.
  void SetUp() override { ASSERT_GE(CoInitialize(), 0); }
  void TearDown() override { CoUninitialize(); }

  // A JScript host that has run `statement`.
  static ScriptHost HostThatRan(std::u16string_view statement) {
    // Uses EXPECT rather than ASSERT because the helper returns a value. A failed step is
    // recorded, and the host is still returned for the test to use.
    ScriptHost host(u"ScriptControl");
    EXPECT_TRUE(host.created());
    EXPECT_TRUE(host.SetLanguage(u"JScript"));
    EXPECT_TRUE(host.ExecuteStatement(statement));
    return host;
  }
};

TEST_F(ScriptHostTest, RunsAFunctionThatAStatementDefined) {
  struct Case {
    std::u16string_view statement;
    std::u16string_view expected;
  };
  // The script decodes the escapes and unescape calls. A true result comes back as "-1", and a
  // function with no return gives an empty text, unlike the null result in the next test, which
  // gives nothing.
  const Case cases[] = {
      {u"function f(){return 'plain';}", u"plain"},
      {u"function f(){return '\\u4e2d\\/%41';}", u"\u4E2D/%41"},
      {u"function f(){return unescape('%41%u6587%2f');}", u"A\u6587/"},
      {u"function f(){return '\u4E2D\u2019';}", u"\u4E2D\u2019"},
      {u"function f(){return '\\ud83d\\ude00' + '\U0001F600';}", u"\U0001F600\U0001F600"},
      {u"function f(){return unescape('%uD83D') + 'x';}", u"\xD83Dx"},
      {u"function f(){return 6 * 7;}", u"42"},
      {u"function f(){return 1 < 2;}", u"-1"},
      {u"function f(){}", u""},
  };
  for (const Case& c : cases) {
    // A fresh host for each case, so no earlier definition of f remains.
    ScriptHost host = HostThatRan(c.statement);
    EXPECT_EQ(host.Run(u"f"), std::optional<std::u16string>(c.expected));
  }
}

TEST_F(ScriptHostTest, FailsForScriptsThatDoNotCompileOrThrow) {
  ScriptHost host(u"ScriptControl");
  ASSERT_TRUE(host.SetLanguage(u"JScript"));
  // The backslash escapes the closing quote, so the literal never ends and the statement does not
  // compile.
  EXPECT_FALSE(host.ExecuteStatement(u"function f(){var x='a\\';return x;}"));
  EXPECT_FALSE(host.ExecuteStatement(u"function f({"));
  // Neither statement compiled, so f is undefined.
  EXPECT_EQ(host.Run(u"f"), std::nullopt);
  // A throwing function still compiles: only running it fails.
  EXPECT_TRUE(host.ExecuteStatement(u"function g(){throw 1;}"));
  EXPECT_EQ(host.Run(u"g"), std::nullopt);
  EXPECT_TRUE(host.ExecuteStatement(u"function h(){return null;}"));
  EXPECT_EQ(host.Run(u"h"), std::nullopt);
  EXPECT_EQ(host.Run(u"missing"), std::nullopt);
}

TEST_F(ScriptHostTest, LineBreaksEndAStringLiteralTooEarly) {
  if (testing_support::RunningUnderWine()) {
    GTEST_SKIP() << "Wine's JScript accepts line breaks inside string literals";
  }
  // Line feed, carriage return and U+2028, the line separator.
  for (const std::u16string_view lineBreak : {u"\n", u"\r", u"\u2028"}) {
    ScriptHost host(u"ScriptControl");
    ASSERT_TRUE(host.SetLanguage(u"JScript"));
    std::u16string statement = u"function f(){var x='a";
    statement.append(lineBreak).append(u"b';return x;}");
    EXPECT_FALSE(host.ExecuteStatement(statement));
  }
}

// The second host cannot see the first host's f, and the first still runs f after the second host
// exists.
TEST_F(ScriptHostTest, EachHostObjectStartsAfresh) {
  ScriptHost first = HostThatRan(u"function f(){return 'first';}");
  ScriptHost second(u"ScriptControl");
  ASSERT_TRUE(second.SetLanguage(u"JScript"));
  EXPECT_EQ(second.Run(u"f"), std::nullopt);
  EXPECT_EQ(first.Run(u"f"), std::optional<std::u16string>(u"first"));
}

// An identifier that creates no object leaves the host unusable. Every later call fails, and none
// crashes.
TEST_F(ScriptHostTest, UnknownIdentifiersCreateNothingAndEveryCallThenFails) {
  ScriptHost host(u"Quorvel.NoSuchObject");
  EXPECT_FALSE(host.created());
  EXPECT_FALSE(host.SetLanguage(u"JScript"));
  EXPECT_FALSE(host.ExecuteStatement(u"function f(){return 'x';}"));
  EXPECT_EQ(host.Run(u"f"), std::nullopt);
}

TEST_F(ScriptHostTest, AnUnknownLanguageIsRefused) {
  ScriptHost host(u"ScriptControl");
  ASSERT_TRUE(host.created());
  EXPECT_FALSE(host.SetLanguage(u"NoSuchScript"));
}

}  // namespace
}  // namespace quorvel::platform
