// Handing downloads to a real aria2: the test starts aria2c on 127.0.0.1, and the fake share
// service, under the test hosts' names, serves the file from a download host that wants the
// session's agent and the cookie the share page set for the whole site. aria2 downloads it
// through the address the resolver returned, with the headers the program hands over, and
// checks its md5.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "aria2_daemon.h"
#include "cli/cli.h"
#include "linux_side.h"
#include "served_file.h"
#include "support/expiring_download_host.h"
#include "support/fake_share_service.h"
#include "support/fake_shares.h"
#include "support/http_server.h"
#include "web/web_request.h"

namespace quorvel::cli {
namespace {

using ::testing::Contains;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;
using testing_support::ExpiringDownloadHost;
using testing_support::FakeShareService;

// 测试.bin, as the service escapes it.
constexpr char kEscapedName[] = R"(\u6d4b\u8bd5.bin)";
constexpr char kName[] = "测试.bin";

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
    fileAddress_ = service_.ServeGuardedFile(FileBytes()) + "?fid=1&dstime=2";
  }

  // The aria2 options followed by `more`.
  std::vector<std::string> Args(std::vector<std::string> more) const {
    std::vector<std::string> args = {"--aria2",        aria2_->RpcUrl(), "--aria2-secret",
                                     aria2_->secret(), "--dir",          aria2_->dir()};
    args.insert(args.end(), more.begin(), more.end());
    return args;
  }

  int Run(const std::vector<std::string>& args) {
    return Run(args, apiHost_.empty() ? service_.HostedApiHost() : apiHost_);
  }

  int Run(const std::vector<std::string>& args, const std::string& apiHost) {
    const Console console{.in = in_, .out = out_, .err = err_, .errorIsTerminal = terminal_};
    return RunCli(args, console, Text(apiHost));
  }

  // aria2's options for the download `gid`, read back with aria2.getOption.
  static nlohmann::json OptionsOf(const std::string& gid) {
    const std::string call = nlohmann::json{{"jsonrpc", "2.0"},
                                            {"id", "test"},
                                            {"method", "aria2.getOption"},
                                            {"params", {"token:" + aria2_->secret(), gid}}}
                                 .dump();
    Bytes body(call.begin(), call.end());
    Text cookies;
    const Bytes answer = WebRequest(Text(aria2_->RpcUrl()), 1, Text(), &cookies, nullptr, nullptr,
                                    nullptr, false, &body);
    return nlohmann::json::parse(answer.begin(), answer.end(), nullptr, false)["result"];
  }

  static std::unique_ptr<Aria2Daemon> aria2_;
  FakeShareService service_;
  std::string fileAddress_;
  std::string apiHost_;  // empty: the service under the test hosts' names
  bool terminal_ = false;
  std::istringstream in_;
  std::ostringstream out_;
  std::ostringstream err_;
};

std::unique_ptr<Aria2Daemon> Aria2Test::aria2_;

TEST_F(Aria2Test, DownloadsWithTheSessionsHeadersAndAria2ChecksTheMd5) {
  service_.SetAnswer(AnswerFor(fileAddress_, kFileMd5, kEscapedName));
  terminal_ = true;
  EXPECT_EQ(Run(Args({"--wait", "--aria2-option", "split=16", "--aria2-option",
                      "max-connection-per-server=16", service_.HostedShareUrl()})),
            kExitOk)
      << err_.str();

  const std::string saved = aria2_->dir() + "/" + kName;
  EXPECT_TRUE(HoldsTheFile(ReadFile(saved)));
  // aria2 asked for exactly the address the resolver returned, and no cookie of the share page's
  // own host went with it.
  EXPECT_THAT(service_.DownloadRequests(),
              Contains(fileAddress_.substr(std::string_view("http://").size(),
                                           fileAddress_.find("/pcs/") - 7) +
                       " " + fileAddress_.substr(fileAddress_.find("/pcs/"))));
  EXPECT_THAT(service_.StrayCookies(), IsEmpty());

  EXPECT_THAT(out_.str(), HasSubstr("address: " + fileAddress_ + "\n"));
  const std::string gid = AddedGid(out_.str());
  EXPECT_TRUE(IsGid(gid)) << out_.str();
  EXPECT_THAT(out_.str(),
              EndsWith("saved:   " + saved + "\ncheck:   md5 matches (checked by aria2)\n"));
  // On a terminal: one bar, redrawn in place, its line ended at the end.
  const std::string progress = err_.str();
  EXPECT_THAT(progress, StartsWith("\r["));
  EXPECT_THAT(progress, HasSubstr("] 100% (300000 of 300000 bytes)"));
  EXPECT_THAT(progress, EndsWith("\n"));
  EXPECT_EQ(std::count(progress.begin(), progress.end(), '\n'), 1);

  const nlohmann::json options = OptionsOf(gid);
  EXPECT_EQ(options["out"], kName);
  EXPECT_EQ(options["user-agent"], FakeShareService::SessionAgent());
  EXPECT_EQ(options["header"],
            "Referer: " + service_.HostedShareUrl() + "\nCookie: " + service_.Cookie() + "\n");
  EXPECT_EQ(options["checksum"], std::string("md5=") + kFileMd5);
  EXPECT_EQ(options["split"], "16");
  EXPECT_EQ(options["max-connection-per-server"], "16");
}

// The service's md5 is wrong for some large files: aria2 reports the mismatch and keeps the file.
TEST_F(Aria2Test, AnotherMd5ThanTheServicesIsReportedAndTheFileKept) {
  const std::string wrong = "0123456789ABCDEF0123456789abcdef";
  service_.SetAnswer(AnswerFor(fileAddress_, wrong, "other.bin"));
  EXPECT_EQ(Run(Args({"--json", "--wait", service_.HostedShareUrl()})), kExitFailed);

  const std::string kept = aria2_->dir() + "/other.bin";
  const nlohmann::json line = nlohmann::json::parse(out_.str(), nullptr, false);
  EXPECT_EQ(line["ok"], false);
  EXPECT_EQ(line["md5"], wrong);
  EXPECT_EQ(line["error"],
            "the downloaded file's md5 differs from the service's; the file was kept: " + kept);
  ASSERT_TRUE(line["aria2"].is_object()) << out_.str();
  EXPECT_TRUE(IsGid(line["aria2"]["gid"].get<std::string>()));
  EXPECT_EQ(line["aria2"]["status"], "error");
  EXPECT_EQ(line["aria2"]["path"], kept);
  EXPECT_EQ(line["aria2"]["md5_match"], false);
  EXPECT_TRUE(HoldsTheFile(ReadFile(kept)));
}

// With --follow the program asks the download host where the address leads and hands aria2 the
// address it names, on another host of the site; aria2 fetches the file there.
TEST_F(Aria2Test, FollowReportsWhereTheAddressLeadsAndTheFileComesFromThere) {
  std::string target;
  const std::string redirecting = service_.ServeRedirectedFile(FileBytes(), &target);
  service_.SetAnswer(AnswerFor(redirecting, kFileMd5, "followed.bin"));
  EXPECT_EQ(Run(Args({"--follow", "--wait", service_.HostedShareUrl()})), kExitOk) << err_.str();

  EXPECT_THAT(out_.str(), HasSubstr("address: " + redirecting + "\nlocation: " + target + "\n"));
  // Not a terminal: a line for each step, the last one the end.
  EXPECT_THAT(err_.str(), EndsWith("quorvel-cli: followed.bin: complete, 100% (300000 of 300000 "
                                   "bytes)\n"));
  EXPECT_TRUE(HoldsTheFile(ReadFile(aria2_->dir() + "/followed.bin")));
  // The redirecting address was asked once, by the program; aria2 went to the target.
  const std::string targetPath = target.substr(target.find("/pcs/"));
  const std::vector<std::string> requests = service_.DownloadRequests();
  EXPECT_EQ(std::count_if(requests.begin(), requests.end(),
                          [](const std::string& r) { return r.ends_with("/go"); }),
            1);
  EXPECT_THAT(requests, Contains(EndsWith(targetPath)));
  EXPECT_THAT(service_.StrayCookies(), IsEmpty());
}

// The download host refuses another agent: the headers are what lets the download through.
TEST_F(Aria2Test, AnotherAgentIsRefusedByTheDownloadHost) {
  service_.SetAnswer(AnswerFor(fileAddress_, kFileMd5, "refused.bin"));
  // (Without new links: the service's page names another file than its answer, so that this
  // share's file cannot be resolved again.)
  EXPECT_EQ(
      Run(Args({"--wait", "--relink=0", "--user-agent", "Other/1.0", service_.HostedShareUrl()})),
      kExitFailed);
  EXPECT_THAT(err_.str(), HasSubstr("quorvel-cli: " + service_.HostedShareUrl() +
                                    ": refused.bin: aria2 could not download the file: "));
}

// Every file of a folder share goes to aria2, each into its folder and checked, under the names
// Windows takes: what a Linux run feeding an aria2 on a Windows machine asks for.
TEST_F(Aria2Test, EveryFileOfAFolderShareIsSavedUnderTheNamesAsked) {
  const std::vector<std::pair<std::string, std::string>> tree = {
      {"top?.txt", "top"},
      {"照片/CON.txt", "device"},
      {"照片/a:b.txt", "colon"},
      {"照片/A：B.txt", "the same name on Windows"},
  };
  const std::string url =
      service_.AddShare(testing_support::FakeShare{.id = "Names", .tree = tree});
  ASSERT_EQ(Run(Args({"--json", "--wait", "--names", "windows", url}), service_.ApiHost()), kExitOk)
      << err_.str();

  const std::string saved[] = {"top？.txt", "照片/_CON.txt", "照片/a：b.txt", "照片/A：B (2).txt"};
  std::vector<nlohmann::json> lines;
  std::istringstream stream(out_.str());
  for (std::string line; std::getline(stream, line);) lines.push_back(nlohmann::json::parse(line));
  ASSERT_EQ(lines.size(), tree.size()) << out_.str();
  for (std::size_t i = 0; i < tree.size(); ++i) {
    SCOPED_TRACE(tree[i].first);
    EXPECT_EQ(lines[i]["path"], tree[i].first);
    EXPECT_EQ(lines[i]["saved_as"], saved[i]);
    EXPECT_EQ(lines[i]["aria2"]["status"], "complete");
    EXPECT_EQ(lines[i]["aria2"]["md5_match"], true);
    EXPECT_EQ(lines[i]["aria2"]["path"], aria2_->dir() + "/" + saved[i]);
    EXPECT_EQ(ReadFile(aria2_->dir() + "/" + saved[i]), tree[i].second);
  }
}

TEST_F(Aria2Test, ANameCannotLeaveTheFolder) {
  service_.SetAnswer(AnswerFor(fileAddress_, kFileMd5, R"(..\/..\/escape.bin)"));
  EXPECT_EQ(Run(Args({"--wait", service_.HostedShareUrl()})), kExitOk) << err_.str();
  EXPECT_TRUE(HoldsTheFile(ReadFile(aria2_->dir() + "/.._.._escape.bin")));
}

// Without --wait the download is only handed over; the secret comes from a file this time.
TEST_F(Aria2Test, WithoutWaitTheDownloadIsOnlyHandedOver) {
  service_.SetAnswer(AnswerFor(fileAddress_, kFileMd5, "handed.bin"));
  const std::string folder = MakeFolder();
  ASSERT_TRUE(WriteFile(folder + "/secret", aria2_->secret() + "\r\nnot the secret\n"));
  EXPECT_EQ(Run({"--aria2", aria2_->RpcUrl(), "--aria2-secret-file", folder + "/secret",
                 service_.HostedShareUrl()}),
            kExitOk)
      << err_.str();
  RemoveFolder(folder);
  const std::string gid = AddedGid(out_.str());
  EXPECT_TRUE(IsGid(gid));
  EXPECT_THAT(out_.str(), EndsWith("\naria2:   added as " + gid + "\n"));
  EXPECT_EQ(err_.str(), "");
}

TEST_F(Aria2Test, ADownloadThatFailsInAria2IsAFailure) {
  const std::string missing = fileAddress_.substr(0, fileAddress_.find("/pcs/")) + "/pcs/999";
  service_.SetAnswer(AnswerFor(missing, kFileMd5, "missing.bin"));
  EXPECT_EQ(Run(Args({"--wait", "--relink=0", service_.HostedShareUrl()})), kExitFailed);
  EXPECT_THAT(err_.str(), HasSubstr("quorvel-cli: " + service_.HostedShareUrl() +
                                    ": missing.bin: aria2 could not download the file: "));
}

TEST_F(Aria2Test, ARefusingOrMissingAria2KeepsTheResolvedShareAndSaysWhy) {
  service_.SetAnswer(AnswerFor(fileAddress_, kFileMd5, kEscapedName));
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
    EXPECT_EQ(Run({"--aria2", url, "--aria2-secret", "wrong", "--wait", service_.HostedShareUrl()}),
              kExitFailed);
    EXPECT_THAT(out_.str(), HasSubstr("address: " + fileAddress_ + "\n"));
    EXPECT_EQ(err_.str(),
              "quorvel-cli: " + service_.HostedShareUrl() + ": " + kName + ": " + reason + "\n");
  }
}

// The service's links expire after hours, and a slow download outlives its link: the download
// host then cuts off the answer under way and refuses the link (403). Here links last 3 s and
// the host sends 1 MiB a second, so that one link carries less than 3 MiB of a 6 MiB file.
constexpr std::size_t kMebibyte = 1024 * 1024;

// `size` bytes of every value, in no short cycle.
std::string Pattern(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 31 + i / 4093) % 256);
  return bytes;
}

// The JSON lines of the output, each parsed.
std::vector<nlohmann::json> JsonLines(const std::string& out) {
  std::vector<nlohmann::json> lines;
  std::istringstream stream(out);
  for (std::string line; std::getline(stream, line);) {
    lines.push_back(nlohmann::json::parse(line, nullptr, false));
  }
  return lines;
}

TEST_F(Aria2Test, ADownloadThatOutlivesItsLinkGoesOnFromItsBytesWithANewLink) {
  ExpiringDownloadHost host(std::chrono::seconds(3), kMebibyte);
  const std::string big = Pattern(6 * kMebibyte);
  const std::string small = Pattern(kMebibyte / 2);
  const std::string share =
      service_.AddShare({.id = "expiring",
                         .tree = {{"folder/big.bin", big}, {"folder/small.bin", small}},
                         .linkHost = &host});
  apiHost_ = service_.ApiHost();
  EXPECT_EQ(Run(Args({"--json", "--wait", share})), kExitOk) << err_.str();

  EXPECT_TRUE(ReadFile(aria2_->dir() + "/folder/big.bin") == big);
  EXPECT_TRUE(ReadFile(aria2_->dir() + "/folder/small.bin") == small);
  EXPECT_EQ(FolderEntries(aria2_->dir() + "/folder"),
            (std::vector<std::string>{"big.bin", "small.bin"}));  // no control file left
  const std::vector<nlohmann::json> lines = JsonLines(out_.str());
  ASSERT_EQ(lines.size(), 2u) << out_.str();
  for (const nlohmann::json& line : lines) {
    SCOPED_TRACE(line.dump());
    EXPECT_EQ(line["ok"], true);
    EXPECT_EQ(line["aria2"]["status"], "complete");
    EXPECT_EQ(line["aria2"]["md5_match"], true);
  }
  // A link carries under half the big file: it took three links at least. The small file's link
  // came with the big file's first one and had expired before its turn.
  EXPECT_EQ(lines[0]["path"], "folder/big.bin");
  EXPECT_GE(lines[0]["aria2"]["relinks"].get<int>(), 2);
  EXPECT_GE(lines[1]["aria2"]["relinks"].get<int>(), 1);
  EXPECT_THAT(err_.str(), HasSubstr("quorvel-cli: folder/big.bin: the link expired after "));
  EXPECT_THAT(err_.str(), HasSubstr("; resolved again (2 of 5)\n"));
  EXPECT_THAT(err_.str(), HasSubstr("quorvel-cli: folder/small.bin: the link expired after "));

  // Each new link was asked for that file alone.
  const std::vector<std::string> linkRequests = service_.TargetsStartingWith("/api/sharedownload");
  ASSERT_GE(linkRequests.size(), 4u);
  for (std::size_t i = 1; i < linkRequests.size(); ++i) {
    EXPECT_THAT(linkRequests[i], Not(HasSubstr("%2C"))) << linkRequests[i];
  }
  // aria2 went on from the bytes it had: the host sent little more than the files once.
  const double files = static_cast<double>(big.size() + small.size());
  const double ratio = static_cast<double>(host.BodyBytesSent()) / files;
  std::cout << "bytes sent by the download host / bytes of the files: " << ratio << std::endl;
  EXPECT_GE(ratio, 1.0);
  EXPECT_LE(ratio, 1.25);
}

// A file that outlives every link it is given ends after --relink new ones, as a failure, its
// partial file and aria2's control file kept for a later run to go on from. A link refused from
// its first byte on has not expired: one new link refused alike ends the tries.
TEST_F(Aria2Test, ALinkThatKeepsFailingEndsTheDownloadAndTheBytesAreKept) {
  const std::string big = Pattern(6 * kMebibyte);
  apiHost_ = service_.ApiHost();
  const struct {
    std::string folder;
    std::chrono::milliseconds linkLasts;
    std::vector<std::string> relink;
    int relinks;
  } cases[] = {
      {"once", std::chrono::seconds(3), {"--relink", "1"}, 1},  // two links carry under 6 MiB
      {"never", std::chrono::seconds(3), {"--relink=0"}, 0},
      {"refused", std::chrono::seconds(0), {}, 1},
  };
  for (const auto& [folder, linkLasts, relink, relinks] : cases) {
    SCOPED_TRACE(folder);
    out_.str("");
    err_.str("");
    ExpiringDownloadHost host(linkLasts, kMebibyte);
    const std::string share =
        service_.AddShare({.id = folder, .tree = {{folder + "/big.bin", big}}, .linkHost = &host});
    std::vector<std::string> args = {"--json", "--wait", share};
    args.insert(args.end(), relink.begin(), relink.end());
    EXPECT_EQ(Run(Args(args)), kExitFailed);

    const nlohmann::json line = nlohmann::json::parse(out_.str(), nullptr, false);
    EXPECT_EQ(line["ok"], false) << out_.str();
    EXPECT_THAT(line["error"].get<std::string>(),
                StartsWith("aria2 could not download the file: "));
    EXPECT_EQ(line["aria2"]["status"], "error");
    EXPECT_EQ(line["aria2"]["relinks"], relinks);
    if (relinks > 0) {
      EXPECT_THAT(err_.str(), HasSubstr("; resolved again (1 of "));
    } else {
      EXPECT_THAT(err_.str(), Not(HasSubstr("resolved again")));
    }
    if (linkLasts.count() > 0) {
      const std::optional<std::string> kept = ReadFile(aria2_->dir() + "/" + folder + "/big.bin");
      ASSERT_TRUE(kept.has_value());
      EXPECT_LT(kept->size(), big.size());
      EXPECT_TRUE(big.starts_with(*kept));
      EXPECT_TRUE(ReadFile(aria2_->dir() + "/" + folder + "/big.bin.aria2").has_value());
    }
  }
}

}  // namespace
}  // namespace quorvel::cli
