// The command line with shares of several files and folders, in-process against the test
// service's table of shares: a record for each file as its link comes, --list and --select, a
// refusal part-way with and without --retry, answers cut short or refused by status, and the
// names files are saved under.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "support/fake_share_service.h"
#include "support/md5.h"

namespace quorvel::cli {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing_support::FakeShare;
using testing_support::FakeShareService;
using testing_support::Md5Hex;

// A small folder share: a file at the top, a folder with a file and a folder in it.
const std::vector<std::pair<std::string, std::string>> kTree = {
    {"readme.txt", "read me"},
    {"照片/a.jpg", "jpeg a"},
    {"照片/2024/b.jpg", "jpeg b"},
    {"notes/c.txt", "text c"},
};

class FoldersTest : public ::testing::Test {
 protected:
  int Run(std::vector<std::string> args) {
    out_.str("");
    err_.str("");
    std::istringstream in;
    const Console console{.in = in, .out = out_, .err = err_};
    return RunCli(args, console, Text(service_.ApiHost()));
  }

  std::vector<nlohmann::json> JsonLines() const {
    std::vector<nlohmann::json> lines;
    std::istringstream stream(out_.str());
    for (std::string line; std::getline(stream, line);) lines.push_back(nlohmann::json::parse(line));
    return lines;
  }

  std::vector<std::string> Field(const char* key) const {
    std::vector<std::string> values;
    for (const nlohmann::json& line : JsonLines()) {
      const auto value = line.find(key);
      values.push_back(value != line.end() && value->is_string() ? value->get<std::string>()
                                                                  : "null");
    }
    return values;
  }

  std::size_t LinkRequests() const { return service_.TargetsStartingWith("/api/").size(); }

  FakeShareService service_;
  std::ostringstream out_;
  std::ostringstream err_;
};

TEST_F(FoldersTest, EveryFileIsARecordWithItsPathInTheSharesOrder) {
  const std::string url = service_.AddShare(FakeShare{.id = "Tree", .tree = kTree});
  ASSERT_EQ(Run({"--json", url}), kExitOk) << err_.str();
  EXPECT_THAT(Field("path"),
              ElementsAre("readme.txt", "照片/a.jpg", "照片/2024/b.jpg", "notes/c.txt"));
  EXPECT_THAT(Field("name"), ElementsAre("readme.txt", "a.jpg", "b.jpg", "c.txt"));
  EXPECT_THAT(Field("saved_as"), ElementsAre("readme.txt", "照片/a.jpg", "照片/2024/b.jpg", "notes/c.txt"));
  EXPECT_EQ(JsonLines()[1]["md5"], Md5Hex("jpeg a"));
  EXPECT_EQ(JsonLines()[1]["size"], 6);

  ASSERT_EQ(Run({url}), kExitOk);
  EXPECT_THAT(out_.str(), HasSubstr("path:    照片/2024/b.jpg\nname:    b.jpg\nsize:    0M (6 bytes)\n"));
}

TEST_F(FoldersTest, ListShowsTheFilesWithoutAskingForALink) {
  const std::string url = service_.AddShare(FakeShare{.id = "Listed", .tree = kTree});
  ASSERT_EQ(Run({"--list", url}), kExitOk) << err_.str();
  EXPECT_EQ(out_.str(), "7  " + Md5Hex("read me") + "  readme.txt\n6  " + Md5Hex("jpeg a") +
                            "  照片/a.jpg\n6  " + Md5Hex("jpeg b") + "  照片/2024/b.jpg\n6  " +
                            Md5Hex("text c") + "  notes/c.txt\n");
  ASSERT_EQ(Run({"--list", "--json", url}), kExitOk);
  EXPECT_THAT(Field("address"), ElementsAre("null", "null", "null", "null"));
  EXPECT_EQ(LinkRequests(), 0u);
}

TEST_F(FoldersTest, SelectTakesTheMatchingFilesOnly) {
  const std::string url = service_.AddShare(FakeShare{.id = "Select", .tree = kTree});
  const struct {
    std::vector<std::string> patterns;
    std::vector<std::string> paths;
  } cases[] = {
      {{"照片"}, {"照片/a.jpg", "照片/2024/b.jpg"}},
      {{"**/*.jpg"}, {"照片/a.jpg", "照片/2024/b.jpg"}},
      {{"*/?.jpg"}, {"照片/a.jpg"}},
      {{"*.txt", "notes/**"}, {"readme.txt", "notes/c.txt"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"--json"};
    for (const std::string& pattern : c.patterns) {
      args.push_back("--select");
      args.push_back(pattern);
    }
    args.push_back(url);
    EXPECT_EQ(Run(args), kExitOk) << c.patterns[0];
    EXPECT_EQ(Field("path"), c.paths) << c.patterns[0];
  }
  EXPECT_EQ(Run({"--select", "*.mp3", url}), kExitFailed);
  EXPECT_EQ(err_.str(), "quorvel-cli: " + url + ": no file of the share matches --select\n");
}

// The service takes one id a request (the first two requests find that out) and refuses the
// fifth: the files resolved before it are out, the rest fail with the reason; with --retry the
// run goes on with the rest only.
TEST_F(FoldersTest, ARefusalPartWayKeepsWhatResolvedAndRetryGoesOnWithTheRest) {
  FakeShare row{.id = "Refuse", .tree = kTree, .batchLimit = 1, .refuseLinks = {5}};
  const std::string url = service_.AddShare(row);
  EXPECT_EQ(Run({"--json", url}), kExitFailed);
  EXPECT_THAT(Field("path"),
              ElementsAre("readme.txt", "照片/a.jpg", "照片/2024/b.jpg", "notes/c.txt"));
  EXPECT_THAT(Field("error"), ElementsAre("null", "null", "the service refused: error number -20",
                                          "the service refused: error number -20"));

  row.id = "Retry";
  const std::string again = service_.AddShare(row);
  const std::size_t before = LinkRequests();
  EXPECT_EQ(Run({"--retry", "1", "--retry-wait", "0", again}), kExitOk) << err_.str();
  EXPECT_EQ(err_.str(), "quorvel-cli: " + again +
                            ": refused (error number -20); trying again in 0 s (1 of 1)\n");
  // Two that found the batch, four files, one refusal; and one share page.
  EXPECT_EQ(LinkRequests() - before, 7u);
  EXPECT_EQ(service_.TargetsStartingWith("/s/1Retry").size(), 1u);
}

// What an answer says is read only from a whole answer with a good status.
TEST_F(FoldersTest, AnswersCutShortOrRefusedByStatusAreToldApart) {
  const struct {
    const char* what;
    FakeShare share;
    std::string reason;   // without --retry
    bool mended = false;  // by --retry 1
  } cases[] = {
      {"cut short", FakeShare{.id = "Cut", .tree = kTree, .cutLinks = {1}},
       "the service's answer was cut short", true},
      {"busy", FakeShare{.id = "Busy", .tree = kTree, .busyLinks = {1}},
       "the service did not answer (HTTP status 503)", true},
      {"page busy", FakeShare{.id = "PageBusy", .tree = kTree, .pageStatus = 502, .pageFailures = 1},
       "the share page could not be fetched (HTTP status 502)", true},
      {"gone", FakeShare{.id = "Gone", .tree = kTree, .pageStatus = 404, .pageFailures = 9},
       "the share does not exist (HTTP status 404)", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakeShare once = c.share;
    const std::string url = service_.AddShare(once);
    EXPECT_EQ(Run({url}), kExitFailed);
    EXPECT_THAT(err_.str(), HasSubstr(": " + c.reason + "\n"));
    EXPECT_THAT(out_.str(), ::testing::Not(HasSubstr("address:")));

    FakeShare twice = c.share;
    twice.id += "Again";
    const std::string again = service_.AddShare(twice);
    EXPECT_EQ(Run({"--retry", "1", "--retry-wait", "0", again}), c.mended ? kExitOk : kExitFailed)
        << err_.str();
    if (!c.mended) {
      EXPECT_EQ(service_.TargetsStartingWith("/s/1" + twice.id).size(), 1u);
    }
  }
}

TEST_F(FoldersTest, APageWithoutItsValuesAsksForNoLink) {
  EXPECT_EQ(Run({service_.PlainPageUrl()}), kExitFailed);
  EXPECT_EQ(LinkRequests(), 0u);
}

// Names that Windows cannot take, under --names windows; two that would become one are kept
// apart; the service's own path stays in "path".
TEST_F(FoldersTest, SavedAsFollowsTheNameRulesAndKeepsEveryFileApart) {
  const std::string url = service_.AddShare(FakeShare{
      .id = "Names",
      .tree = {{"a:b.txt", "1"}, {"a：b.txt", "2"}, {"A.TXT", "3"}, {"a.txt", "4"}, {"CON.txt", "5"},
               {"dots./x?.txt", "6"}, {"..\\up/y.txt", "7"}}});
  ASSERT_EQ(Run({"--json", "--names", "windows", url}), kExitOk) << err_.str();
  EXPECT_THAT(Field("path"), ElementsAre("a:b.txt", "a：b.txt", "A.TXT", "a.txt", "CON.txt",
                                         "dots./x?.txt", "..\\up/y.txt"));
  EXPECT_THAT(Field("saved_as"), ElementsAre("a：b.txt", "a：b (2).txt", "A.TXT", "a (2).txt",
                                             "_CON.txt", "dots/x？.txt", ".._up/y.txt"));
  ASSERT_EQ(Run({"--names", "posix", url}), kExitOk);
  EXPECT_THAT(out_.str(), HasSubstr("path:    a.txt\nname:    a.txt\n"));
  EXPECT_THAT(out_.str(), HasSubstr("saved as: .._up/y.txt\n"));
  EXPECT_EQ(Run({"--names", "dos", url}), kExitUsage);
}

}  // namespace
}  // namespace quorvel::cli
