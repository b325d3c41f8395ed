// Resolving a share from end to end against a fake share service on 127.0.0.1, through the real
// internet client, code-page conversion and script host.
#include "resolver/resolve.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resolver/codepage.h"
#include "support/fake_share_service.h"
#include "support/http_server.h"
#include "support/resolve_all.h"
#include "support/text_printing.h"

namespace quorvel {
namespace {

using testing_support::FakeShareService;
using testing_support::ResolvedFiles;

// The service's answer for the share, as it spells it: escaped slashes and \u escapes.
constexpr char kSuccessAnswer[] =
    R"({"errno":0,"request_id":6140271318474937181,"server_time":1494835300,"list":[{)"
    R"("fs_id":123456789012345,"dlink":"http:\/\/d.pcs.test\/file\/0a1b2c?fid=1112219283-)"
    R"(250528-123456789012345&dstime=1494835300","server_filename":"\u6d4b\u8bd5\u6587\u4ef6.txt",)"
    R"("size":52428800,"md5":"8a5b5b8f7c0f6b0e4b3c2d1e0f9a8b7c","isdir":0}]})";

constexpr char kAddress[] =
    "http://d.pcs.test/file/0a1b2c?fid=1112219283-250528-123456789012345&dstime=1494835300";

constexpr char kEmptyValuesTarget[] =
    "/api/sharedownload?sign=&timestamp=&bdstoken=&channel=chunlei&clienttype=0&web=1&app_id="
    "&encrypt=0&fid_list=%5B%5D&primaryid=&product=share&uk=";

class ResolveShareTest : public ::testing::Test {
 protected:
  // As the window resolves: the one request, every answer read as it came.
  ResolvedFiles Resolve(const std::string& shareAddress) {
    return testing_support::ResolveAll(ShareText{.address = Text(shareAddress)},
                                       testing_support::WindowOptions(Text(service_.ApiHost())));
  }

  FakeShareService service_;
};

TEST_F(ResolveShareTest, FindsTheDownloadAddressNameSizeAndMd5OfAShare) {
  service_.SetAnswer(kSuccessAnswer);
  const ResolvedFiles share = Resolve(service_.ShareUrl());

  // The fake answers with the link only to the exact twelve-key query with the page's cookie.
  ASSERT_EQ(service_.ApiTargets(), std::vector<std::string>{FakeShareService::ExpectedApiTarget()});
  EXPECT_EQ(service_.Requests().back().Header("Cookie").value_or(""), service_.Cookie());

  EXPECT_TRUE(share.outcome.ok());
  EXPECT_TRUE(share.outcome.accepted);
  EXPECT_EQ(share.outcome.errorNumber, Text("0"));
  ASSERT_EQ(share.files.size(), 1u);
  const ShareFile& file = share.files[0];
  EXPECT_TRUE(file.ok());
  EXPECT_EQ(file.address, kAddress);
  EXPECT_EQ(file.name, "测试文件.txt");
  EXPECT_EQ(file.path, "测试文件.txt");
  EXPECT_EQ(file.md5, "8a5b5b8f7c0f6b0e4b3c2d1e0f9a8b7c");
  EXPECT_EQ(file.size, 52428800);
  EXPECT_EQ(file.fsId, Text("123456789012345"));

  // The page is kept in code page 936, not as the UTF-8 that arrived.
  EXPECT_NE(FindText(share.outcome.page, "\xB2\xE2\xCA\xD4\xCE\xC4\xBC\xFE.txt"), -1);
  EXPECT_EQ(FindText(share.outcome.page, Text("测试")), -1);
}

// The answer's bytes are read as code page 936, where 0x80 is the euro sign: an apostrophe after
// it must stay part of the name rather than end the script's literal (and the function).
TEST_F(ResolveShareTest, KeepsANameThatWouldEndTheUnescapeScriptAsItIs) {
  std::string answer = kSuccessAnswer;
  const std::string escapedName = R"(\u6d4b\u8bd5\u6587\u4ef6.txt)";
  answer.replace(answer.find(escapedName), escapedName.size(), "\x80';return 1}//\x80.txt");
  service_.SetAnswer(answer);
  const ResolvedFiles share = Resolve(service_.ShareUrl());

  EXPECT_TRUE(share.outcome.ok());
  EXPECT_EQ(share.First().name, "€';return 1}//€.txt");
}

TEST(UsableLink, DropsEverySlashAndTurnsEveryBackslashIntoOne) {
  EXPECT_EQ(UsableLink(Text(R"(http:\/\/d.pcs.test\/f?a=1)")), Text("http://d.pcs.test/f?a=1"));
  EXPECT_EQ(UsableLink(Text("http://d/f")), Text("http:df"));
  EXPECT_EQ(UsableLink(Text()), Text());
}

struct FailingAnswer {
  const char* what;
  const char* answer;
};

class EndpointErrorTest : public ResolveShareTest,
                          public ::testing::WithParamInterface<FailingAnswer> {};

TEST_P(EndpointErrorTest, IsAnErrorUnlessTheErrorNumberIsExactlyZero) {
  service_.SetAnswer(GetParam().answer);
  const ResolvedFiles share = Resolve(service_.ShareUrl());
  EXPECT_FALSE(share.outcome.accepted);
  EXPECT_EQ(share.outcome.failure, ResolveFailure::kEndpointError);
  EXPECT_TRUE(share.files.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Answers, EndpointErrorTest,
    ::testing::Values(
        FailingAnswer{"ErrorNumber", R"({"errno":-20,"request_id":1,"dlink":"http:\/\/x",})"},
        FailingAnswer{"ZeroThenBrace", R"({"request_id":1,"errno":0},{"dlink":"http:\/\/x",})"},
        FailingAnswer{"ZeroWithoutComma", R"({"request_id":1,"errno":0})"},
        FailingAnswer{"QuotedZero", R"({"errno":"0","dlink":"http:\/\/x",})"},
        // The marker has no leading quote: the first key that ends in errno counts.
        FailingAnswer{"LongerKeyFirst", R"({"show_errno":1,"errno":0,"dlink":"http:\/\/x",})"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(ResolveShareTest, ErrorNumberZeroWithoutALinkIsAcceptedWithoutAnAddress) {
  service_.SetAnswer(R"({"errno":0,"request_id":1,"list":[]})");
  const ResolvedFiles share = Resolve(service_.ShareUrl());
  EXPECT_TRUE(share.outcome.accepted);
  ASSERT_EQ(share.files.size(), 1u);
  EXPECT_EQ(share.files[0].failure, ResolveFailure::kNoLink);
  EXPECT_EQ(share.files[0].address, "");
}

TEST_F(ResolveShareTest, APageWithoutTheValuesAsksWithEmptyValues) {
  service_.SetAnswer(kSuccessAnswer);
  const ResolvedFiles share = Resolve(service_.PlainPageUrl());
  EXPECT_EQ(service_.ApiTargets(), std::vector<std::string>{kEmptyValuesTarget});
  EXPECT_EQ(share.outcome.failure, ResolveFailure::kNoValues);
  EXPECT_NE(FindText(share.outcome.page, "<title>"), -1);
}

TEST_F(ResolveShareTest, AnEmptyShareAddressStillAsksTheEndpoint) {
  const ResolvedFiles share = Resolve("");
  EXPECT_EQ(share.outcome.page, Text());
  EXPECT_EQ(service_.ApiTargets(), std::vector<std::string>{kEmptyValuesTarget});
  EXPECT_EQ(share.outcome.failure, ResolveFailure::kNoPage);
}

TEST_F(ResolveShareTest, AnUnreachableEndpointGivesNoAnswer) {
  service_.SetAnswer(kSuccessAnswer);
  const Text closed("127.0.0.1:" + std::to_string(testing_support::ClosedLocalPort()));
  const ResolvedFiles share = testing_support::ResolveAll(
      ShareText{.address = Text(service_.ShareUrl())}, testing_support::WindowOptions(closed));
  EXPECT_FALSE(share.outcome.accepted);
  EXPECT_EQ(share.outcome.errorNumber, Text());
  EXPECT_EQ(share.outcome.failure, ResolveFailure::kNoAnswer);
}

TEST(FetchText, EndsTheTextAtTheFirstZeroByteOfTheBody) {
  // WebRequest keeps every byte; a Text holds none of value zero.
  testing_support::HttpServer server([](const testing_support::HttpRequest&) {
    return testing_support::HttpResponse{.body = std::string("page\0rest", 9)};
  });
  EXPECT_EQ(FetchText(Text(server.Url("/zero"))), "page");
}

}  // namespace
}  // namespace quorvel
