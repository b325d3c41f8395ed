// A download as the command line hands it on: what makes each part safe, and the exact aria2
// input file entry and curl command line. That a real sh, curl and aria2c take them so is
// checked in downloaders_test.cpp.
#include "cli/download.h"

#include <gtest/gtest.h>

#include <string>

namespace quorvel::cli {
namespace {

// Each slash, backslash and control character (CR, LF, DEL, tab) becomes one "_", so
// "../../.bashrc" keeps its dots but loses both separators and cannot climb out; an empty name,
// "." and ".." become "download", while "..." is left as it is.
TEST(SafeFileName, KeepsTheNameInsideItsFolder) {
  const struct {
    std::string name;
    std::string safe;
  } cases[] = {
      {"测试文件.txt", "测试文件.txt"},
      {"../../.bashrc", ".._.._.bashrc"},
      {"a\\b\r\nc\x7F\t", "a_b__c__"},
      {"x\n  dir=/etc", "x_  dir=_etc"},
      {"it's $(id) `id`.bin", "it's $(id) `id`.bin"},  // harmless in a name; quoted where it goes
      {"", "download"},
      {".", "download"},
      {"..", "download"},
      {"...", "..."},
      {"/", "_"},
  };
  for (const auto& c : cases) EXPECT_EQ(SafeFileName(c.name), c.safe) << c.name;
}

TEST(SafeAddress, EncodesWhatCouldEndTheAddressOrMakeItAnotherArgument) {
  const struct {
    std::string address;
    std::string safe;
  } cases[] = {
      {"http://d.example/f?a=1&b=%41", "http://d.example/f?a=1&b=%41"},
      {"http://d.example/a b\tc", "http://d.example/a%20b%09c"},
      {"http://d.example/\r\n  out=x", "http://d.example/%0D%0A%20%20out=x"},
      {"http://d.example/\x7F\x01", "http://d.example/%7F%01"},
      {"http://d.example/测试", "http://d.example/测试"},
      {"@/etc/passwd", "%40/etc/passwd"},
      {"http://u@d.example/", "http://u@d.example/"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(SafeAddress(c.address), c.safe) << c.address;
}

// The argument goes inside single quotes, where sh expands nothing; each quote in it becomes '\''
// (close, escaped quote, reopen), so "it's" gives 'it'\''s', and an empty argument still gives the
// single word ''.
TEST(ShellQuote, GivesOneWordThatTheShellTakesLiterally) {
  const struct {
    std::string argument;
    std::string quoted;
  } cases[] = {
      {"plain", "'plain'"},
      {"", "''"},
      {"it's", R"('it'\''s')"},
      {"''", R"(''\'''\''')"},
      {"$(id) `id` \"x\" \\ ; & | * ?", "'$(id) `id` \"x\" \\ ; & | * ?'"},
      {"a\nb", "'a\nb'"},
  };
  for (const auto& c : cases) EXPECT_EQ(ShellQuote(c.argument), c.quoted) << c.argument;
}

// Control characters are removed from the agent and cookie, so "Agent\r\nX-Evil: 1" stays one
// header value and cannot start a second header; the referer's space is encoded as SafeAddress
// does it.
TEST(MakeDownload, StripsControlsFromHeadersAndKeepsAnMd5OfThirtyTwoHexDigitsOnly) {
  const Download download = MakeDownload("http://d.example/f", "a.bin", "Agent\r\nX-Evil: 1",
                                         "http://pan.example/s/1 x", "A=1;\r\n B=2", "");
  EXPECT_EQ(download.userAgent, "AgentX-Evil: 1");
  EXPECT_EQ(download.referer, "http://pan.example/s/1%20x");
  EXPECT_EQ(download.cookie, "A=1; B=2");
  EXPECT_EQ(download.md5, "");

  // An md5 is kept, lower-cased, only when it is exactly 32 hexadecimal digits; 31 or 33 digits, a
  // "g" or a line break inside all give "", which means no checksum is passed on.
  const struct {
    std::string given;
    std::string kept;
  } md5s[] = {
      {"8A5B5B8F7C0F6B0E4B3C2D1E0F9A8B7C", "8a5b5b8f7c0f6b0e4b3c2d1e0f9a8b7c"},
      {"8a5b5b8f7c0f6b0e4b3c2d1e0f9a8b7", ""},
      {"8a5b5b8f7c0f6b0e4b3c2d1e0f9a8b7cd", ""},
      {"8a5b5b8f7c0f6b0e4b3c2d1e0f9a8b7g", ""},
      {"8a5b5b8f7c0f6b0e\n4b3c2d1e0f9a8b7", ""},
  };
  for (const auto& c : md5s) {
    EXPECT_EQ(MakeDownload("http://d/", "f", "A", "http://p/", "", c.given).md5, c.kept) << c.given;
  }
}

// A download with every part: its aria2 entry and curl line, exactly; without a cookie and an
// md5 their lines are left out.
TEST(Exports, WriteEachPartOnceInItsPlace) {
  // The name holds a space and a quote, so the curl line shows ShellQuote behind the "./" prefix,
  // while the aria2 entry writes it unquoted after "out=".
  const Download full =
      MakeDownload("http://d.example/f?a=1", "测试 it's.bin", "Agent/1.0", "http://pan.example/s/1",
                   "A=1; B=2", "8a5b5b8f7c0f6b0e4b3c2d1e0f9a8b7c");
  // Extra options follow the download's own lines, and the CR LF inside an option's value is
  // dropped, so "  dir=/etc" stays part of the header line instead of becoming an option line of
  // its own.
  EXPECT_EQ(Aria2InputEntry(full, {{"split", "16"}, {"header", "X-A: 1\r\n  dir=/etc"}}),
            "http://d.example/f?a=1\n"
            "  out=测试 it's.bin\n"
            "  user-agent=Agent/1.0\n"
            "  header=Referer: http://pan.example/s/1\n"
            "  header=Cookie: A=1; B=2\n"
            "  checksum=md5=8a5b5b8f7c0f6b0e4b3c2d1e0f9a8b7c\n"
            "  split=16\n"
            "  header=X-A: 1  dir=/etc\n");
  EXPECT_EQ(CurlCommand(full),
            "curl --globoff --location --fail --create-dirs --output './测试 it'\\''s.bin'"
            " --header 'User-Agent: Agent/1.0' --header 'Referer: http://pan.example/s/1'"
            " --header 'Cookie: A=1; B=2' --url 'http://d.example/f?a=1'");

  // With an empty name, cookie and md5, the name falls back to "download", and the cookie and
  // checksum lines, like the curl cookie header, are left out.
  const Download bare = MakeDownload("http://d.example/f", "", "Agent", "http://p/s/2", "", "");
  EXPECT_EQ(
      Aria2InputEntry(bare),
      "http://d.example/f\n  out=download\n  user-agent=Agent\n  header=Referer: http://p/s/2\n");
  EXPECT_EQ(CurlCommand(bare),
            "curl --globoff --location --fail --create-dirs --output './download' --header 'User-Agent: Agent'"
            " --header 'Referer: http://p/s/2' --url 'http://d.example/f'");
  // The line break in the text is removed, so a refusal reason that names an option stays inside
  // the one "#" line.
  EXPECT_EQ(Aria2Comment("http://p/s/3\n  dir=/etc: refused"),
            "# http://p/s/3  dir=/etc: refused\n");
}

}  // namespace
}  // namespace quorvel::cli
