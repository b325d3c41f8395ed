// Handing downloads to a real aria2: the test starts aria2c on 127.0.0.1, the fake share service
// serves the file at the address its answer gives, and aria2 downloads it through the address
// the resolver returned.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "aria2_daemon.h"
#include "cli/cli.h"
#include "cli/md5.h"
#include "support/fake_share_service.h"
#include "support/http_server.h"

namespace quorvel::cli {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using testing_support::FakeShareService;

// 测试.bin, as the service escapes it.
constexpr char kEscapedName[] = R"(\u6d4b\u8bd5.bin)";
constexpr char kName[] = "测试.bin";

// A few hundred kilobytes of every byte value.
std::string Content() {
  std::string bytes(300000, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<char>((i * 7 + i / 256) % 256);
  return bytes;
}

// The endpoint's answer for a file at `link`, with the slashes escaped as the service does.
std::string AnswerFor(const std::string& link, const std::string& md5,
                      const std::string& escapedName = kEscapedName) {
  std::string escaped;
  for (const char c : link) escaped += c == '/' ? std::string("\\/") : std::string(1, c);
  return R"({"errno":0,"list":[{"dlink":")" + escaped + R"(","server_filename":")" + escapedName +
         R"(","size":300000,"md5":")" + md5 + R"(","isdir":0}]})";
}

// The file's bytes, or nothing when there is no such file.
std::optional<std::string> ReadFile(const std::string& utf8Path) {
  std::ifstream file(std::filesystem::path(std::u8string(utf8Path.begin(), utf8Path.end())),
                     std::ios::binary);
  if (!file) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// aria2's gids are 16 hexadecimal digits.
bool IsGid(std::string_view text) {
  return text.size() == 16 && std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

// The gid on the "aria2:" line of the default output; empty when there is none.
std::string AddedGid(const std::string& out) {
  constexpr std::string_view kLine = "\naria2:   added as ";
  const std::size_t at = out.find(kLine);
  if (at == std::string::npos) return {};
  const std::size_t start = at + kLine.size();
  return out.substr(start, out.find('\n', start) - start);
}

class Aria2Test : public ::testing::Test {
 protected:
  // One aria2 for all cases, started before any server of theirs exists.
  static void SetUpTestSuite() { aria2_ = std::make_unique<Aria2Daemon>(); }
  static void TearDownTestSuite() { aria2_.reset(); }

  void SetUp() override {
    ASSERT_TRUE(aria2_->running()) << "aria2c did not start";
    fileAddress_ = service_.ServeFile(Content()) + "?fid=1&dstime=2";
  }

  // The aria2 options followed by `more`.
  std::vector<std::string> Args(std::vector<std::string> more) const {
    std::vector<std::string> args = {"--aria2",        aria2_->RpcUrl(), "--aria2-secret",
                                     aria2_->secret(), "--dir",          aria2_->dir()};
    args.insert(args.end(), more.begin(), more.end());
    return args;
  }

  int Run(const std::vector<std::string>& args) {
    const Console console{.in = in_, .out = out_, .err = err_, .errorIsTerminal = terminal_};
    return RunCli(args, console, Text(service_.ApiHost()));
  }

  static std::unique_ptr<Aria2Daemon> aria2_;
  FakeShareService service_;
  std::string fileAddress_;
  bool terminal_ = false;
  std::istringstream in_;
  std::ostringstream out_;
  std::ostringstream err_;
};

std::unique_ptr<Aria2Daemon> Aria2Test::aria2_;

TEST_F(Aria2Test, DownloadsTheFileAndFindsItsMd5Matching) {
  service_.SetAnswer(AnswerFor(fileAddress_, Md5Hex(Content())));
  EXPECT_EQ(Run(Args({"--wait", service_.ShareUrl()})), kExitOk) << err_.str();

  const std::string saved = aria2_->dir() + "/" + kName;
  EXPECT_EQ(ReadFile(saved), Content());
  // aria2 asked for exactly the address the resolver returned.
  const std::vector<testing_support::HttpRequest> requests = service_.Requests();
  EXPECT_EQ(requests.back().target, fileAddress_.substr(fileAddress_.find("/file/")));

  EXPECT_THAT(out_.str(), HasSubstr("address: " + fileAddress_ + "\n"));
  EXPECT_TRUE(IsGid(AddedGid(out_.str()))) << out_.str();
  EXPECT_THAT(out_.str(), EndsWith("saved:   " + saved + "\ncheck:   md5 matches\n"));
  // Not a terminal: a line for each step, the last one the end.
  EXPECT_THAT(err_.str(), EndsWith(std::string("quorvel-cli: ") + kName +
                                   ": complete, 100% (300000 of 300000 bytes)\n"));
}

TEST_F(Aria2Test, AnotherMd5ThanTheServicesIsAFailure) {
  const std::string wrong = "0123456789abcdef0123456789abcdef";
  service_.SetAnswer(AnswerFor(fileAddress_, wrong, R"(other.bin)"));
  terminal_ = true;
  EXPECT_EQ(Run(Args({"--json", "--wait", service_.ShareUrl()})), kExitFailed);

  const nlohmann::json line = nlohmann::json::parse(out_.str(), nullptr, false);
  EXPECT_EQ(line["ok"], false);
  EXPECT_EQ(line["md5"], wrong);
  EXPECT_EQ(line["error"], "the saved file's md5 differs from the service's");
  ASSERT_TRUE(line["aria2"].is_object()) << out_.str();
  EXPECT_TRUE(IsGid(line["aria2"]["gid"].get<std::string>()));
  EXPECT_EQ(line["aria2"]["status"], "complete");
  EXPECT_EQ(line["aria2"]["path"], aria2_->dir() + "/other.bin");
  EXPECT_EQ(line["aria2"]["md5_match"], false);
  EXPECT_EQ(ReadFile(aria2_->dir() + "/other.bin"), Content());
  // On a terminal: one bar, redrawn in place, its line ended at the end.
  const std::string progress = err_.str();
  EXPECT_THAT(progress, StartsWith("\r["));
  EXPECT_THAT(progress, HasSubstr("] 100% (300000 of 300000 bytes)"));
  EXPECT_THAT(progress, EndsWith("\n"));
  EXPECT_EQ(std::count(progress.begin(), progress.end(), '\n'), 1);
}

TEST_F(Aria2Test, ANameCannotLeaveTheFolder) {
  service_.SetAnswer(AnswerFor(fileAddress_, Md5Hex(Content()), R"(..\/..\/escape.bin)"));
  EXPECT_EQ(Run(Args({"--wait", service_.ShareUrl()})), kExitOk) << err_.str();
  EXPECT_EQ(ReadFile(aria2_->dir() + "/.._.._escape.bin"), Content());
}

TEST_F(Aria2Test, WithoutWaitTheDownloadIsOnlyHandedOver) {
  service_.SetAnswer(AnswerFor(fileAddress_, Md5Hex(Content()), R"(handed.bin)"));
  EXPECT_EQ(Run(Args({service_.ShareUrl()})), kExitOk) << err_.str();
  const std::string gid = AddedGid(out_.str());
  EXPECT_TRUE(IsGid(gid));
  EXPECT_THAT(out_.str(), EndsWith("\naria2:   added as " + gid + "\n"));
  EXPECT_EQ(err_.str(), "");
}

TEST_F(Aria2Test, ADownloadThatFailsInAria2IsAFailure) {
  const std::string missing = fileAddress_.substr(0, fileAddress_.find("/file/")) + "/file/none";
  service_.SetAnswer(AnswerFor(missing, Md5Hex(Content()), R"(missing.bin)"));
  EXPECT_EQ(Run(Args({"--wait", service_.ShareUrl()})), kExitFailed);
  EXPECT_THAT(err_.str(), HasSubstr("quorvel-cli: " + service_.ShareUrl() +
                                    ": aria2 could not download the file: "));
}

TEST_F(Aria2Test, ARefusingOrMissingAria2KeepsTheResolvedShareAndSaysWhy) {
  service_.SetAnswer(AnswerFor(fileAddress_, Md5Hex(Content())));
  const std::string closed =
      "http://127.0.0.1:" + std::to_string(testing_support::ClosedLocalPort()) + "/jsonrpc";
  const struct {
    std::string url;
    std::string reason;
  } cases[] = {
      {aria2_->RpcUrl(), "aria2 refused: Unauthorized"},  // the secret is wrong
      {closed, "aria2 could not be reached"},
      {service_.ShareUrl(), "aria2 gave an answer that is not JSON-RPC"},
  };
  for (const auto& [url, reason] : cases) {
    SCOPED_TRACE(url);
    out_.str("");
    err_.str("");
    EXPECT_EQ(Run({"--aria2", url, "--aria2-secret", "wrong", "--wait", service_.ShareUrl()}),
              kExitFailed);
    EXPECT_THAT(out_.str(), HasSubstr("address: " + fileAddress_ + "\n"));
    EXPECT_EQ(err_.str(), "quorvel-cli: " + service_.ShareUrl() + ": " + reason + "\n");
  }
}

}  // namespace
}  // namespace quorvel::cli
