// Shares of several files and of folders, walked against the test service's shares (a table of
// rows: the tree, the code, the service's limits and refusals), through the real platform layers.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resolver/resolve.h"
#include "support/fake_share_service.h"
#include "support/md5.h"
#include "support/resolve_all.h"
#include "support/text_printing.h"

namespace quorvel {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using testing_support::FakeShare;
using testing_support::FakeShareService;
using testing_support::Md5Hex;
using testing_support::ResolvedFiles;

// `count` files "DIR/fNNN.txt" (NNN from 000), each holding its own path.
std::vector<std::pair<std::string, std::string>> Files(const std::string& dir, int count) {
  std::vector<std::pair<std::string, std::string>> files;
  for (int i = 0; i < count; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "f%03d.txt", i);
    const std::string path = dir.empty() ? name : dir + "/" + name;
    files.emplace_back(path, "bytes of " + path);
  }
  return files;
}

std::vector<std::string> Paths(const ResolvedFiles& resolved) {
  std::vector<std::string> paths;
  for (const ShareFile& file : resolved.files) paths.push_back(file.path);
  return paths;
}

class ShareFilesTest : public ::testing::Test {
 protected:
  ResolvedFiles Resolve(const std::string& address, const char* code = "") {
    return testing_support::ResolveAll(ShareText{.address = Text(address), .code = Text(code)},
                                       ResolveOptions{.apiHost = Text(service_.ApiHost())});
  }
  std::size_t LinkRequests() const { return service_.TargetsStartingWith("/api/").size(); }
  std::size_t Listings() const { return service_.TargetsStartingWith("/share/list").size(); }

  // Every file reported has the link that serves its own bytes, and their md5.
  static void ExpectWhole(const ResolvedFiles& resolved) {
    for (const ShareFile& file : resolved.files) {
      EXPECT_TRUE(file.ok()) << file.path;
      EXPECT_THAT(file.address, ::testing::HasSubstr("/dl/" + file.fsId.str())) << file.path;
      EXPECT_EQ(file.md5, Md5Hex("bytes of " + file.path)) << file.path;
      EXPECT_EQ(file.size, static_cast<std::int64_t>(("bytes of " + file.path).size()));
    }
  }

  FakeShareService service_;
};

TEST_F(ShareFilesTest, SeveralFilesAtTheTopComeInTheSharesOrderFromOneRequest) {
  const std::string url = service_.AddShare(FakeShare{
      .id = "Several", .tree = {{"b.txt", "bytes of b.txt"}, {"测试.txt", "bytes of 测试.txt"},
                                {"a.txt", "bytes of a.txt"}}});
  const ResolvedFiles resolved = Resolve(url);
  EXPECT_TRUE(resolved.outcome.ok()) << static_cast<int>(resolved.outcome.failure);
  EXPECT_THAT(Paths(resolved), ElementsAre("b.txt", "测试.txt", "a.txt"));
  ExpectWhole(resolved);
  EXPECT_EQ(resolved.files[1].name, "测试.txt");
  EXPECT_EQ(LinkRequests(), 1u);
  EXPECT_EQ(Listings(), 0u);
}

// Folders depth-first in the service's order, a folder of 150 entries read in two pages, an empty
// folder and an empty file; no link request ever names a folder.
TEST_F(ShareFilesTest, NestedFoldersAreWalkedDepthFirstPageByPage) {
  FakeShare share{.id = "Nested", .tree = {}};
  share.tree = {{"top.txt", "bytes of top.txt"}};
  for (auto& file : Files("docs/big", 150)) share.tree.push_back(file);
  share.tree.push_back({"docs/empty/", ""});
  share.tree.push_back({"docs/zero.txt", ""});
  share.tree.push_back({"last.txt", "bytes of last.txt"});
  const ResolvedFiles resolved = Resolve(service_.AddShare(share));

  EXPECT_TRUE(resolved.outcome.ok());
  std::vector<std::string> expected = {"top.txt"};
  for (const auto& [path, bytes] : Files("docs/big", 150)) expected.push_back(path);
  expected.push_back("docs/zero.txt");
  expected.push_back("last.txt");
  EXPECT_THAT(Paths(resolved), ElementsAreArray(expected));
  for (const ShareFile& file : resolved.files) {
    EXPECT_TRUE(file.ok()) << file.path;
    if (file.path == "docs/zero.txt") {
      EXPECT_EQ(file.size, 0);
    }
  }
  // The page's list, then docs, docs/big (two pages), docs/empty.
  EXPECT_EQ(Listings(), 4u);
  for (const std::string& target : service_.TargetsStartingWith("/share/list")) {
    EXPECT_THAT(target, ::testing::HasSubstr("&dir=%2Fshared%2Fdocs")) << target;
  }
}

TEST_F(ShareFilesTest, MoreThanAHundredTopLevelEntriesAreListedWhole) {
  const ResolvedFiles resolved =
      Resolve(service_.AddShare(FakeShare{.id = "Wide", .tree = Files("", 230)}));
  EXPECT_TRUE(resolved.outcome.ok());
  EXPECT_EQ(resolved.files.size(), 230u);
  ExpectWhole(resolved);
  const std::vector<std::string> listings = service_.TargetsStartingWith("/share/list");
  ASSERT_EQ(listings.size(), 3u);
  EXPECT_TRUE(listings[0].starts_with("/share/list?shorturl=Wide&root=1&order=name&desc=0&"
                                      "showempty=0&web=1&page=1&num=100&channel=chunlei&"
                                      "clienttype=0&app_id=250528&bdstoken="))
      << listings[0];
}

// The service takes 20 ids a request (error number 2 for more), answers them last first, and
// leaves one out once: each file still gets its own link, asked for alone when it was missing.
TEST_F(ShareFilesTest, BatchesHalveToWhatTheServiceTakesAndLinksMatchByFileId) {
  const std::string url = service_.AddShare(FakeShare{.id = "Batch",
                                                       .tree = Files("d", 90),
                                                       .batchLimit = 20,
                                                       .reversed = true,
                                                       .missingOnce = {"d/f007.txt"}});
  const ResolvedFiles resolved = Resolve(url);
  EXPECT_TRUE(resolved.outcome.ok());
  EXPECT_EQ(resolved.files.size(), 90u);
  ExpectWhole(resolved);
  // The 90 waiting, then 80 and 40 refused (error number 2); then five requests of up to 20, and
  // one for the file left out, alone.
  EXPECT_EQ(LinkRequests(), 3u + 5u + 1u);
}

TEST_F(ShareFilesTest, AnExpiredSignIsRenewedFromTheSharePage) {
  const std::string url = service_.AddShare(
      FakeShare{.id = "Sign", .tree = Files("d", 60), .batchLimit = 10, .signLasts = 2});
  const ResolvedFiles resolved = Resolve(url);
  EXPECT_TRUE(resolved.outcome.ok());
  EXPECT_EQ(resolved.files.size(), 60u);
  ExpectWhole(resolved);
  EXPECT_GT(service_.TargetsStartingWith("/s/1Sign").size(), 2u);
}

// Refused part-way: the files resolved so far, the rest failed; run again, it goes on with the
// rest only.
TEST_F(ShareFilesTest, ARefusalPartWayStopsAndGoesOnWithTheRestOnly) {
  FakeShare row{.id = "Refused", .tree = Files("d", 50), .batchLimit = 10, .refuseLinks = {6}};
  const ResolvedFiles once = Resolve(service_.AddShare(row));
  EXPECT_EQ(once.outcome.failure, ResolveFailure::kEndpointError);
  EXPECT_EQ(once.outcome.errorNumber, Text("-20"));
  ASSERT_EQ(once.files.size(), 50u);
  for (std::size_t i = 0; i < once.files.size(); ++i) {
    EXPECT_EQ(once.files[i].ok(), i < 20) << once.files[i].path;
  }

  row.id = "Resumed";
  ShareResolver resolver(ShareText{.address = Text(service_.AddShare(row))},
                         ResolveOptions{.apiHost = Text(service_.ApiHost())});
  std::vector<ShareFile> files;
  const FileSink sink = [&files](const ShareFile& file) { files.push_back(file); };
  EXPECT_EQ(resolver.Run(sink).failure, ResolveFailure::kEndpointError);
  EXPECT_EQ(files.size(), 20u);
  EXPECT_TRUE(resolver.HasWaiting());
  EXPECT_TRUE(resolver.Run(sink).ok());
  ASSERT_EQ(files.size(), 50u);
  for (const ShareFile& file : files) EXPECT_TRUE(file.ok()) << file.path;
  // One share page only, and no file asked for twice.
  EXPECT_EQ(service_.TargetsStartingWith("/s/1Resumed").size(), 1u);
}

TEST_F(ShareFilesTest, ACodedFolderShareWithAnHttpOnlyKeyCookie) {
  const std::string url = service_.AddShare(FakeShare{
      .id = "Coded", .tree = Files("in", 3), .code = "q9w8", .httpOnlyKey = true});
  EXPECT_EQ(Resolve(url).outcome.failure, ResolveFailure::kNeedsCode);
  const ResolvedFiles resolved = Resolve(url, "q9w8");
  EXPECT_TRUE(resolved.outcome.ok()) << static_cast<int>(resolved.outcome.failure);
  EXPECT_EQ(resolved.files.size(), 3u);
  ExpectWhole(resolved);
}

TEST_F(ShareFilesTest, ListingAndSelectingAskForNoLinkOfWhatIsNotWanted) {
  FakeShare share{.id = "Pick", .tree = Files("photos", 5)};
  for (auto& file : Files("music", 5)) share.tree.push_back(file);
  const std::string url = service_.AddShare(share);

  const ResolvedFiles listed = testing_support::ResolveAll(
      ShareText{.address = Text(url)},
      ResolveOptions{.apiHost = Text(service_.ApiHost()), .listOnly = true});
  EXPECT_EQ(listed.files.size(), 10u);
  EXPECT_EQ(listed.files[0].address, "");
  EXPECT_EQ(listed.files[0].md5, Md5Hex("bytes of photos/f000.txt"));
  EXPECT_EQ(LinkRequests(), 0u);

  const std::size_t listedBefore = Listings();
  const ResolvedFiles picked = testing_support::ResolveAll(
      ShareText{.address = Text(url)},
      ResolveOptions{.apiHost = Text(service_.ApiHost()),
                     .wanted = [](std::string_view path) { return path.starts_with("photos/"); },
                     .mayHoldWanted = [](std::string_view path) { return path == "photos"; }});
  EXPECT_EQ(picked.files.size(), 5u);
  ExpectWhole(picked);
  // The music folder is not listed.
  const std::vector<std::string> listings = service_.TargetsStartingWith("/share/list");
  ASSERT_EQ(listings.size(), listedBefore + 1);
  EXPECT_THAT(listings.back(), ::testing::HasSubstr("photos"));
}

}  // namespace
}  // namespace quorvel
