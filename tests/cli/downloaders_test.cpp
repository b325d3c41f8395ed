// The exports run by the downloaders they are written for: the aria2 input file by `aria2c -i`,
// the curl lines by sh with a real curl, each in a folder of its own, against the fake share
// service under the test hosts' names, whose download host wants the session's agent and the
// cookie the share page set for the whole site.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "cli/cli.h"
#include "cli/options.h"
#include "linux_side.h"
#include "served_file.h"
#include "support/fake_share_service.h"
#include "support/fake_shares.h"

namespace quorvel::cli {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing_support::FakeShareService;

// A name built to break out of every place it goes: a quote, command substitutions, a line break
// followed by an option line of the aria2 input file, slashes and a backslash. As the service
// escapes it, and as it is saved. (No double quote: the Windows test could not open the file.)
constexpr char kHostileEscaped[] =
    R"(it's $(touch ran-1) `touch ran-2`\n  dir=\/tmp\/escaped\\..\/x.bin)";
constexpr char kHostileSaved[] = "it's $(touch ran-1) `touch ran-2`_  dir=_tmp_escaped_.._x.bin";

struct Downloader {
  const char* name;
  Format format;
  // The command that runs the export `file` in the current folder.
  std::string (*command)(const std::string& file);

  friend void PrintTo(const Downloader& downloader, std::ostream* out) { *out << downloader.name; }
};

const Downloader kDownloaders[] = {
    {"aria2c -i", Format::kAria2,
     [](const std::string& file) {
       // The local host table is read only without asynchronous DNS.
       return "aria2c --no-conf --quiet --async-dns=false --disable-ipv6=true "
              "--file-allocation=none --dir=. -i " +
              file;
     }},
    {"sh with curl", Format::kCurl, [](const std::string& file) { return "sh " + file; }},
};

class DownloadersTest : public ::testing::TestWithParam<Downloader> {
 protected:
  void SetUp() override {
    folder_ = MakeFolder();
    scripts_ = MakeFolder();
  }
  void TearDown() override {
    RemoveFolder(folder_);
    RemoveFolder(scripts_);
  }

  // Exports the hosted share in the downloader's format, runs the export in the folder and
  // returns the downloader's exit status.
  int ExportAndRun() { return ExportAndRun({service_.HostedShareUrl()}, service_.HostedApiHost()); }

  // The same for the share and options `args`, the endpoint at `apiHost`.
  int ExportAndRun(std::vector<std::string> args, const std::string& apiHost) {
    args.insert(args.begin(), {"--format", GetParam().format == Format::kAria2 ? "aria2" : "curl"});
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;
    const Console console{.in = in, .out = out, .err = err};
    EXPECT_EQ(RunCli(args, console, Text(apiHost)), kExitOk) << err.str();
    const std::string file = scripts_ + "/export";
    EXPECT_TRUE(WriteFile(file, out.str()));
    return RunShell("cd " + folder_ + " && " + GetParam().command(file));
  }

  FakeShareService service_;
  std::string folder_;   // where the downloader saves
  std::string scripts_;  // where the export is kept
};

TEST_P(DownloadersTest, SaveTheFileWholeUnderItsName) {
  const std::string address = service_.ServeGuardedFile(FileBytes()) + "?fid=1&dstime=2";
  service_.SetAnswer(AnswerFor(address, kFileMd5, R"(\u6d4b\u8bd5 file.bin)"));
  EXPECT_EQ(ExportAndRun(), 0);
  EXPECT_THAT(FolderEntries(folder_), ElementsAre("测试 file.bin"));
  EXPECT_TRUE(HoldsTheFile(ReadFile(folder_ + "/测试 file.bin")));
  EXPECT_THAT(service_.StrayCookies(), IsEmpty());
}

// The name neither runs as shell code nor becomes an option or a path: the file lands in the
// folder under a harmless name, and nothing else appears there.
TEST_P(DownloadersTest, AHostileNameSavesHarmlesslyAndRunsNothing) {
  const std::string address = service_.ServeGuardedFile(FileBytes());
  service_.SetAnswer(AnswerFor(address, kFileMd5, kHostileEscaped));
  EXPECT_EQ(ExportAndRun(), 0);
  EXPECT_THAT(FolderEntries(folder_), ElementsAre(kHostileSaved));
  EXPECT_TRUE(HoldsTheFile(ReadFile(folder_ + "/" + kHostileSaved)));
}

// Every file of a folder share lands in its folder, whole, under the Windows rules for names:
// folders named to climb out ("..") or to break the export apart (a backslash, a line break
// followed by an option line, a command substitution), and two names that become one.
TEST_P(DownloadersTest, AFolderShareSavesEveryFileInItsFolder) {
  const std::vector<std::pair<std::string, std::string>> tree = {
      {"readme.txt", "read me"},
      {"../up.txt", "up"},
      {"a\\b/c.txt", "c"},
      {"x\n  dir=/tmp/escaped/y.bin", "y"},
      {"$(touch ran-3)/e.txt", "e"},
      {"照片/2024/a:b.txt", "colon"},
      {"照片/2024/a：b.txt", "full-width colon"},
  };
  const std::string url =
      service_.AddShare(testing_support::FakeShare{.id = "Hostile", .tree = tree});
  EXPECT_EQ(ExportAndRun({"--names", "windows", url}, service_.ApiHost()), 0);

  const std::string listing = scripts_ + "/saved";
  ASSERT_EQ(RunShell("cd " + folder_ + " && find . -type f | LC_ALL=C sort >" + listing), 0);
  EXPECT_EQ(ReadFile(listing).value_or(""),
            "./$(touch ran-3)/e.txt\n"
            "./a_b/c.txt\n"
            "./download/up.txt\n"
            "./readme.txt\n"
            "./x_  dir=/tmp/escaped/y.bin\n"
            "./照片/2024/a：b (2).txt\n"
            "./照片/2024/a：b.txt\n");
  EXPECT_EQ(ReadFile(folder_ + "/x_  dir=/tmp/escaped/y.bin"), "y");
  EXPECT_EQ(ReadFile(folder_ + "/download/up.txt"), "up");
  EXPECT_EQ(ReadFile(folder_ + "/照片/2024/a：b.txt"), "colon");
  EXPECT_EQ(ReadFile(folder_ + "/照片/2024/a：b (2).txt"), "full-width colon");
}

INSTANTIATE_TEST_SUITE_P(Exports, DownloadersTest, ::testing::ValuesIn(kDownloaders),
                         [](const auto& info) {
                           return info.param.format == Format::kAria2 ? std::string("Aria2")
                                                                      : std::string("Curl");
                         });

}  // namespace
}  // namespace quorvel::cli
