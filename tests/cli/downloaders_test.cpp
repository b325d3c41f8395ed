// The exports run by the downloaders they are written for: the aria2 input file by `aria2c -i`,
// the curl lines by sh with a real curl, each in a folder of its own, against the fake share
// service under the test hosts' names, whose download host wants the session's agent and the
// cookie the share page set for the whole site.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "cli/options.h"
#include "linux_side.h"
#include "served_file.h"
#include "support/fake_share_service.h"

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
  int ExportAndRun() {
    const std::vector<std::string> args = {"--format",
                                           GetParam().format == Format::kAria2 ? "aria2" : "curl",
                                           service_.HostedShareUrl()};
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;
    const Console console{.in = in, .out = out, .err = err};
    EXPECT_EQ(RunCli(args, console, Text(service_.HostedApiHost())), kExitOk) << err.str();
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

INSTANTIATE_TEST_SUITE_P(Exports, DownloadersTest, ::testing::ValuesIn(kDownloaders),
                         [](const auto& info) {
                           return info.param.format == Format::kAria2 ? std::string("Aria2")
                                                                      : std::string("Curl");
                         });

}  // namespace
}  // namespace quorvel::cli
