// The command line in-process against a fake share service on 127.0.0.1, through the real
// internet client, code-page conversion and script host: its output in each form, its failures,
// standard input and its exit statuses.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "cli/options.h"
#include "served_file.h"
#include "support/fake_share_service.h"
#include "support/http_server.h"

namespace quorvel::cli {
namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::Not;
using testing_support::FakeShareService;

// The service's answer, as it spells it: escaped slashes and \u escapes (测试文件.txt).
constexpr char kAnswer[] =
    R"({"errno":0,"request_id":1,"list":[{"fs_id":123456789012345,)"
    R"("dlink":"http:\/\/d.pcs.test\/file\/0a1b2c?fid=1112219283-250528&dstime=1494835300",)"
    R"("server_filename":"\u6d4b\u8bd5\u6587\u4ef6.txt","size":52428800,)"
    R"("md5":"8a5b5b8f7c0f6b0e4b3c2d1e0f9a8b7c","isdir":0}]})";

constexpr char kAddress[] = "http://d.pcs.test/file/0a1b2c?fid=1112219283-250528&dstime=1494835300";

constexpr char kBlockUtf8[] =
    "path:    测试文件.txt\n"
    "name:    测试文件.txt\n"
    "size:    51.2M (52428800 bytes)\n"
    "md5:     8a5b5b8f7c0f6b0e4b3c2d1e0f9a8b7c\n"
    "address: http://d.pcs.test/file/0a1b2c?fid=1112219283-250528&dstime=1494835300\n";

class CliTest : public ::testing::Test {
 protected:
  // Runs the program on `args` with `input` on its standard input; the exit status.
  int Run(std::vector<std::string> args, const std::string& input = "") {
    return RunWith(args, input, service_.ApiHost());
  }

  int RunWith(const std::vector<std::string>& args, const std::string& input,
              const std::string& apiHost) {
    in_.clear();
    in_.str(input);
    const Console console{.in = in_,
                          .out = out_,
                          .err = err_,
                          .argumentCodePage = argumentCodePage_,
                          .inputCodePage = inputCodePage_,
                          .outputCodePage = outputCodePage_,
                          .translate = translate_};
    return RunCli(args, console, Text(apiHost));
  }

  // The lines of --json output, each parsed.
  std::vector<nlohmann::json> JsonLines() const {
    std::vector<nlohmann::json> lines;
    std::istringstream stream(out_.str());
    for (std::string line; std::getline(stream, line);) {
      lines.push_back(nlohmann::json::parse(line, nullptr, /*allow_exceptions=*/false));
    }
    return lines;
  }

  FakeShareService service_;
  unsigned argumentCodePage_ = 65001;
  unsigned inputCodePage_ = 65001;
  unsigned outputCodePage_ = 65001;
  Translate translate_{};
  std::istringstream in_;
  std::ostringstream out_;
  std::ostringstream err_;
};

TEST_F(CliTest, PrintsTheNameSizeMd5AndUsableAddressOfAShare) {
  service_.SetAnswer(kAnswer);
  EXPECT_EQ(Run({service_.ShareUrl()}), kExitOk);
  EXPECT_EQ(out_.str(), kBlockUtf8);
  EXPECT_EQ(err_.str(), "");
}

TEST_F(CliTest, WritesTextsInTheOutputCodePage) {
  service_.SetAnswer(kAnswer);
  outputCodePage_ = 936;
  EXPECT_EQ(Run({service_.ShareUrl()}), kExitOk);
  EXPECT_THAT(out_.str(), HasSubstr("name:    \xB2\xE2\xCA\xD4\xCE\xC4\xBC\xFE.txt\n"));
}

TEST_F(CliTest, JsonIsOneUtf8ObjectPerShareWhateverTheOutputCodePage) {
  service_.SetAnswer(kAnswer);
  outputCodePage_ = 936;
  EXPECT_EQ(Run({"--json", service_.ShareUrl(), service_.PlainPageUrl()}), kExitFailed);
  const std::vector<nlohmann::json> lines = JsonLines();
  ASSERT_EQ(lines.size(), 2u);
  // The download host's name is not the share page's: no cookie of the page's goes with it.
  EXPECT_EQ(
      lines[0],
      nlohmann::json::parse(
          R"({"share":")" + service_.ShareUrl() + R"(","ok":true,"address":")" + kAddress +
          R"(","path":"测试文件.txt","saved_as":"测试文件.txt","name":"测试文件.txt","size":52428800,)"
          R"("md5":"8a5b5b8f7c0f6b0e4b3c2d1e0f9a8b7c","headers":{"User-Agent":")" +
          FakeShareService::SessionAgent() + R"(","Referer":")" + service_.ShareUrl() + R"("}})"));
  // What the service did not give is null.
  EXPECT_EQ(lines[1],
            nlohmann::json::parse(
                R"({"share":")" + service_.PlainPageUrl() +
                R"(","ok":false,"address":null,"path":null,"name":null,"size":null,"md5":null,)"
                R"("headers":null,)"
                R"("error":"the share page lacks the values the service needs",)"
                R"("reason":"no_values"})"));
  EXPECT_EQ(err_.str(), "");
}

TEST_F(CliTest, ASizeTheAnswerDoesNotHoldIsUnknown) {
  std::string answer = kAnswer;
  answer.erase(answer.find(R"("size":52428800,)"), 16);
  service_.SetAnswer(answer);
  EXPECT_EQ(Run({service_.ShareUrl()}), kExitOk);
  EXPECT_THAT(out_.str(), HasSubstr("\nsize:    unknown\n"));
  out_.str("");
  EXPECT_EQ(Run({"--json", service_.ShareUrl()}), kExitOk);
  ASSERT_EQ(JsonLines().size(), 1u);
  EXPECT_EQ(JsonLines()[0]["size"], nullptr);
}

// --user-agent is the download's agent only: the page and the endpoint still get the usual one.
TEST_F(CliTest, UserAgentChangesTheDownloadsAgentOnly) {
  service_.SetAnswer(kAnswer);
  EXPECT_EQ(Run({"--json", "--user-agent", "Fetcher/2.0", service_.ShareUrl()}), kExitOk);
  ASSERT_EQ(JsonLines().size(), 1u);
  EXPECT_EQ(JsonLines()[0]["headers"]["User-Agent"], "Fetcher/2.0");
  for (const testing_support::HttpRequest& request : service_.Requests()) {
    EXPECT_EQ(request.Header("User-Agent"), FakeShareService::SessionAgent()) << request.target;
  }
}

// The export formats: an entry or a line for each resolved share, in UTF-8 whatever the output
// code page; a failed share is a comment of the aria2 input file, and a line on the error stream.
TEST_F(CliTest, ExportsWriteEachResolvedShareAndNameEachFailure) {
  service_.SetAnswer(kAnswer);
  outputCodePage_ = 936;
  const std::string failure =
      service_.PlainPageUrl() + ": the share page lacks the values the service needs";
  EXPECT_EQ(Run({"--format", "aria2", "--aria2-option", "split=4", service_.ShareUrl(),
                 service_.PlainPageUrl()}),
            kExitFailed);
  EXPECT_EQ(out_.str(), std::string(kAddress) + "\n  out=测试文件.txt\n  user-agent=" +
                            FakeShareService::SessionAgent() +
                            "\n  header=Referer: " + service_.ShareUrl() +
                            "\n  checksum=md5=8a5b5b8f7c0f6b0e4b3c2d1e0f9a8b7c\n  split=4\n# " +
                            failure + "\n");
  EXPECT_EQ(err_.str(), "quorvel-cli: " + failure + "\n");

  out_.str("");
  err_.str("");
  EXPECT_EQ(Run({"--format=curl", service_.ShareUrl(), service_.PlainPageUrl()}), kExitFailed);
  EXPECT_EQ(out_.str(),
            "curl --globoff --location --fail --create-dirs --output './测试文件.txt' --header "
            "'User-Agent: " +
                FakeShareService::SessionAgent() + "' --header 'Referer: " + service_.ShareUrl() +
                "' --url '" + kAddress + "'\n");
  EXPECT_EQ(err_.str(), "quorvel-cli: " + failure + "\n");
}

TEST_F(CliTest, RetriesARefusedShareWaitingTwiceAsLongEachTime) {
  service_.SetAnswer(kAnswer);
  service_.RefuseNext(2);
  EXPECT_EQ(Run({"--retry", "3", "--retry-wait", "1", service_.ShareUrl()}), kExitOk);
  EXPECT_EQ(out_.str(), kBlockUtf8);
  const std::string share = "quorvel-cli: " + service_.ShareUrl() + ": refused (error number -20)";
  EXPECT_EQ(err_.str(), share + "; trying again in 1 s (1 of 3)\n" + share +
                            "; trying again in 2 s (2 of 3)\n");
  EXPECT_EQ(service_.ApiTargets().size(), 3u);

  // Refused once more than it may be retried: the last refusal counts.
  err_.str("");
  out_.str("");
  service_.RefuseNext(2);
  EXPECT_EQ(Run({"--json", "--retry=1", "--retry-wait=1", service_.ShareUrl()}), kExitFailed);
  ASSERT_EQ(JsonLines().size(), 1u);
  EXPECT_EQ(JsonLines()[0]["error"], "the service refused: error number -20");
  EXPECT_EQ(err_.str(), share + "; trying again in 1 s (1 of 1)\n");
}

// What another try cannot mend is not tried again: a page without the values, an answer without
// a link, a missing or wrong code, a captcha.
TEST_F(CliTest, DoesNotRetryWhatWaitingCannotMend) {
  const struct {
    const char* what;
    const char* answer;
    std::vector<std::string> args;
  } cases[] = {
      {"no values", kAnswer, {service_.PlainPageUrl()}},
      {"no link", R"({"errno":0,"request_id":1,"list":[]})", {service_.ShareUrl()}},
      {"no code", kAnswer, {service_.LockedShareUrl()}},
      {"wrong code", kAnswer, {"--code", "aaaa", service_.LockedShareUrl()}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    service_.SetAnswer(c.answer);
    err_.str("");
    const std::size_t requests = service_.Requests().size();
    std::vector<std::string> args = {"--retry", "3", "--retry-wait", "1"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    EXPECT_EQ(Run(args), kExitFailed);
    EXPECT_THAT(err_.str(), Not(HasSubstr("trying again")));
    EXPECT_LE(service_.Requests().size() - requests, 3u);  // page, verify or endpoint: once each
  }
}

TEST_F(CliTest, ReadsSharesFromStandardInputSkippingBlankLines) {
  service_.SetAnswer(kAnswer);
  const std::string share = service_.ShareUrl();
  EXPECT_EQ(Run({}, "\n  " + share + "  \r\n\n\t\n" + share), kExitOk);
  EXPECT_EQ(service_.ApiTargets().size(), 2u);
  // The same file twice in one run is saved under two names, so neither download overwrites the
  // other.
  EXPECT_EQ(out_.str(), std::string(kBlockUtf8) + "\n" + kBlockUtf8 +
                            "saved as: \xE6\xB5\x8B\xE8\xAF\x95\xE6\x96\x87\xE4\xBB\xB6 (2).txt\n");
}

TEST_F(CliTest, ReadsArgumentsAndInputInTheirCodePages) {
  // A share that does not resolve is named on the error stream in the output code page: "测试"
  // given in one code page comes out in the other.
  const std::string share =
      "http://127.0.0.1:" + std::to_string(testing_support::ClosedLocalPort()) + "/s/";
  argumentCodePage_ = 65001;
  outputCodePage_ = 936;
  EXPECT_EQ(Run({share + "测试"}), kExitFailed);
  EXPECT_THAT(err_.str(), HasSubstr(share + "\xB2\xE2\xCA\xD4: "));

  err_.str("");
  inputCodePage_ = 936;
  outputCodePage_ = 65001;
  EXPECT_EQ(Run({}, share + "\xB2\xE2\xCA\xD4\n"), kExitFailed);
  EXPECT_THAT(err_.str(), HasSubstr(share + "测试: "));

  // JSON gives the share back as it came, in UTF-8.
  EXPECT_EQ(Run({"--json"}, share + "\xB2\xE2\xCA\xD4\n"), kExitFailed);
  ASSERT_EQ(JsonLines().size(), 1u);
  EXPECT_EQ(JsonLines()[0]["share"], share + "测试");
}

// A line of standard input is UTF-8 when it reads as UTF-8 (as PowerShell 7 pipes it, whatever the
// console's code page), else in the console's code page: the text the "copy link" button makes,
// with its 提取码, resolves in both.
TEST_F(CliTest, ReadsEachInputLineAsUtf8WhenItIsElseInTheConsoleCodePage) {
  service_.SetAnswer(kAnswer);
  inputCodePage_ = 936;
  const std::string locked = service_.LockedShareUrl();
  const std::string utf8 = "链接: " + locked + " 提取码: x7k2 复制这段内容\n";
  const std::string gbk =
      "\xC1\xB4\xBD\xD3: " + locked + " \xCC\xE1\xC8\xA1\xC2\xEB: x7k2 \xB8\xB4\xD6\xC6\n";
  EXPECT_EQ(Run({}, utf8 + gbk), kExitOk) << err_.str();
  EXPECT_EQ(out_.str(),
            std::string(kBlockUtf8) + "\n" + kBlockUtf8 + "saved as: 测试文件 (2).txt\n");
  EXPECT_EQ(service_.ApiTargets(), std::vector<std::string>(2, service_.ExpectedLockedApiTarget()));
}

// In another language the messages for people change, and nothing that is for programs does: the
// JSON (its "error" stays English) and the exports are the same bytes.
TEST_F(CliTest, SpeaksThroughItsTranslationsAndKeepsJsonAndExportsAsTheyAre) {
  service_.SetAnswer(kAnswer);
  const std::string share = service_.ShareUrl();
  const std::string plain = service_.PlainPageUrl();
  const auto outputs = [&](const std::vector<std::string>& args) {
    out_.str("");
    err_.str("");
    Run(args);
    return out_.str() + "\n--\n" + err_.str();
  };
  const std::vector<std::vector<std::string>> forPrograms = {
      {"--json", share, plain}, {"--format", "aria2", share, plain}, {"--format", "curl", share}};
  std::vector<std::string> english;
  for (const auto& args : forPrograms) english.push_back(outputs(args));

  translate_ = [](unsigned, const char* text) {
    const std::string english = text;
    if (english == "path:") return std::string("路径：");
    if (english == "size:") return std::string("大小：");
    if (english == "{0}M ({1} bytes)") return std::string("{0}M（{1} 字节）");
    if (english == "unknown option '{0}'") return std::string("未知选项“{0}”");
    if (english == "{0} (see --help)") return std::string("{0}（见 --help）");
    if (english == "the share page lacks the values the service needs") {
      return std::string("分享页面缺少服务所需的值");
    }
    return english;
  };
  for (std::size_t i = 0; i < forPrograms.size(); ++i) {
    const std::string translated = outputs(forPrograms[i]);
    EXPECT_EQ(translated.substr(0, translated.find("\n--\n")),
              english[i].substr(0, english[i].find("\n--\n")))
        << forPrograms[i][0];
  }
  // The labels are lined up by the columns they take: two for each Chinese character.
  EXPECT_THAT(
      outputs({share, plain}),
      AllOf(HasSubstr("路径：   测试文件.txt\n"), HasSubstr("大小：   51.2M（52428800 字节）\n"),
            HasSubstr("name:    测试文件.txt\n"),
            HasSubstr("quorvel-cli: " + plain + ": 分享页面缺少服务所需的值\n")));
  err_.str("");
  EXPECT_EQ(Run({"--frob"}), kExitUsage);
  EXPECT_EQ(err_.str(), "quorvel-cli: 未知选项“--frob”（见 --help）\n");
}

TEST_F(CliTest, AnyFailedShareMakesTheStatusOneAndTheOthersStillResolve) {
  service_.SetAnswer(kAnswer);
  EXPECT_EQ(Run({service_.PlainPageUrl(), service_.ShareUrl()}), kExitFailed);
  EXPECT_EQ(out_.str(), kBlockUtf8);
  EXPECT_EQ(err_.str(), "quorvel-cli: " + service_.PlainPageUrl() +
                            ": the share page lacks the values the service needs\n");
}

// Each way a protected share's code can be given: in the address, in the text the service's
// "copy link" button makes (as an argument and as a line of standard input), or with --code.
TEST_F(CliTest, ResolvesAProtectedShareWhereverItsCodeIsGiven) {
  service_.SetAnswer(kAnswer);
  const std::string locked = service_.LockedShareUrl();
  struct Form {
    const char* name;
    std::vector<std::string> args;
    std::string input;
  };
  const Form forms[] = {
      {"in the address", {locked + "?pwd=x7k2"}, ""},
      {"copied text",
       {"链接: " + locked + " 提取码: x7k2 复制这段内容后打开手机App，操作更方便哦"},
       ""},
      {"copied text, full-width colon", {"链接：" + locked + " 提取码：x7k2"}, ""},
      {"copied text on standard input", {}, "链接: " + locked + " 提取码: x7k2 复制这段内容\n"},
      {"--code", {"--code", "x7k2", locked}, ""},
      {"the text's code wins", {"--code=zzzz", locked + "?pwd=x7k2"}, ""},
  };
  for (const Form& form : forms) {
    out_.str("");
    err_.str("");
    EXPECT_EQ(Run(form.args, form.input), kExitOk) << form.name << ": " << err_.str();
    EXPECT_EQ(out_.str(), kBlockUtf8) << form.name;
  }
  EXPECT_EQ(service_.ApiTargets(),
            std::vector<std::string>(std::size(forms), service_.ExpectedLockedApiTarget()));
}

// The other ways a share's address is written: the address of the page that asks for the code,
// as the browser shows it, and the address without its scheme, as chat programs copy it. Each
// resolves at the share's own address, which the exports name as the Referer: without a code the
// share that needs none, with one the protected share, which a service of its own keeps locked
// until the code comes (the service takes the verify request only with the Referer its own page
// sends).
TEST_F(CliTest, ResolvesEachWayAShareAddressIsWritten) {
  constexpr char kOpen[] = "http://HOST/s/1aBcDeFgHi";
  constexpr char kLocked[] = "http://HOST/s/1LoCkEd";
  struct Form {
    const char* name;
    std::vector<std::string> args;  // HOST stands for the service's "127.0.0.1:<port>"
    std::string input;
    std::string share;  // the address the exports name, to which the text leads
  };
  const Form forms[] = {
      {"the code page", {"http://HOST/share/init?surl=aBcDeFgHi"}, "", kOpen},
      {"no scheme", {"HOST/s/1aBcDeFgHi"}, "", kOpen},
      {"the code page, no scheme, on standard input",
       {},
       "HOST/share/init?surl=aBcDeFgHi\n",
       kOpen},
      {"the code page and the copied code",
       {"链接: http://HOST/share/init?surl=LoCkEd 提取码: x7k2 "
        "复制这段内容后打开手机App，操作更方便哦"},
       "",
       kLocked},
      {"the code page with the code in it",
       {"http://HOST/share/init?surl=LoCkEd&pwd=x7k2"},
       "",
       kLocked},
      {"the code page and --code",
       {"--code", "x7k2", "http://HOST/share/init?surl=LoCkEd"},
       "",
       kLocked},
      {"no scheme, the copied text",
       {"链接: HOST/s/1LoCkEd 提取码: x7k2 复制这段内容后打开手机App，操作更方便哦"},
       "",
       kLocked},
      {"no scheme, full-width colons, no spaces",
       {"链接：HOST/s/1LoCkEd提取码：x7k2"},
       "",
       kLocked},
      // The address keeps its query, as it does with its scheme.
      {"no scheme, the code in the address",
       {"HOST/s/1LoCkEd?pwd=x7k2"},
       "",
       std::string(kLocked) + "?pwd=x7k2"},
      {"no scheme, the code page and the code, on standard input",
       {},
       "HOST/share/init?surl=LoCkEd 密码: x7k2\n",
       kLocked},
  };
  const auto withHost = [](std::string text, const std::string& host) {
    const std::size_t at = text.find("HOST");
    if (at != std::string::npos) text.replace(at, 4, host);
    return text;
  };
  for (const Form& form : forms) {
    FakeShareService service;
    service.SetAnswer(kAnswer);
    const std::string host = service.ApiHost();
    std::vector<std::string> args{"--format=curl"};
    for (const std::string& arg : form.args) args.push_back(withHost(arg, host));
    out_.str("");
    err_.str("");
    EXPECT_EQ(RunWith(args, withHost(form.input, host), host), kExitOk)
        << form.name << ": " << err_.str();
    EXPECT_EQ(out_.str(),
              "curl --globoff --location --fail --create-dirs --output './测试文件.txt' --header "
              "'User-Agent: " +
                  FakeShareService::SessionAgent() + "' --header 'Referer: " +
                  withHost(form.share, host) + "' --url '" + kAddress + "'\n")
        << form.name;
    const bool locked = form.share.starts_with(kLocked);
    EXPECT_EQ(service.VerifyRequests().size(), locked ? 1u : 0u) << form.name;
    EXPECT_EQ(service.ApiTargets(),
              std::vector<std::string>{locked ? service.ExpectedLockedApiTarget()
                                              : FakeShareService::ExpectedApiTarget()})
        << form.name;
    for (const testing_support::HttpRequest& request : service.Requests()) {
      EXPECT_FALSE(request.target.starts_with("/share/init")) << form.name;
    }
  }
}

TEST_F(CliTest, SaysWhatKeptAProtectedShareLocked) {
  const std::string locked = service_.LockedShareUrl();
  EXPECT_EQ(Run({locked}), kExitFailed);
  EXPECT_EQ(Run({"--code", "aaaa", locked, locked, locked, locked}), kExitFailed);
  EXPECT_EQ(err_.str(), "quorvel-cli: " + locked + ": the share needs an extraction code\n" +
                            "quorvel-cli: " + locked + ": wrong extraction code\n" +
                            "quorvel-cli: " + locked + ": wrong extraction code\n" +
                            "quorvel-cli: " + locked + ": wrong extraction code\n" +
                            "quorvel-cli: " + locked +
                            ": the service wants a captcha after too many tries; wait and try "
                            "again later\n");
  EXPECT_EQ(out_.str(), "");
}

// --follow asks a download address where it leads, wanting only the answer's headers and no more
// of its body than an error page would need. An address that answers with the file itself
// instead of a redirect leads nowhere. Its server sends half of the file and pauses: a client
// that has what it wants leaves then, and the rest never goes out; one that reads the whole body
// waits for the rest.
TEST_F(CliTest, FollowTakesLittleOfAnAddressThatAnswersWithTheFile) {
  const std::string file(1024 * 1024, 'f');
  testing_support::HttpServer download([&file](const testing_support::HttpRequest&) {
    return testing_support::HttpResponse{.body = file,
                                         .delivery = testing_support::Delivery::kPauseMidBody};
  });
  service_.SetAnswer(AnswerFor(download.Url("/file/1"), kFileMd5, "big.bin"));

  EXPECT_EQ(Run({"--follow", service_.ShareUrl()}), kExitOk) << err_.str();
  EXPECT_THAT(out_.str(), HasSubstr("\nlocation: none: the address does not redirect\n"));
  const std::vector<std::size_t> sent = download.BodyBytesSent(1);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_LT(sent[0], file.size());
}

struct Failure {
  const char* what;
  const char* answer;
  enum Where { kShare, kPlainPage, kNoPageServer, kNoEndpoint } where;
  const char* reason;
  const char* code;  // the JSON's "reason"
};

class CliFailureTest : public CliTest, public ::testing::WithParamInterface<Failure> {};

TEST_P(CliFailureTest, SaysWhyOnTheErrorStreamAndInJson) {
  service_.SetAnswer(GetParam().answer);
  const std::string closed = "127.0.0.1:" + std::to_string(testing_support::ClosedLocalPort());
  const std::string share = GetParam().where == Failure::kPlainPage ? service_.PlainPageUrl()
                            : GetParam().where == Failure::kNoPageServer
                                ? "http://" + closed + "/s/1"
                                : service_.ShareUrl();
  const std::string apiHost =
      GetParam().where == Failure::kNoEndpoint ? closed : service_.ApiHost();

  EXPECT_EQ(RunWith({share}, "", apiHost), kExitFailed);
  EXPECT_EQ(out_.str(), "");
  EXPECT_EQ(err_.str(), "quorvel-cli: " + share + ": " + GetParam().reason + "\n");

  out_.str("");
  EXPECT_EQ(RunWith({"--json", share}, "", apiHost), kExitFailed);
  ASSERT_EQ(JsonLines().size(), 1u);
  EXPECT_EQ(JsonLines()[0]["ok"], false);
  EXPECT_EQ(JsonLines()[0]["error"], GetParam().reason);
  EXPECT_EQ(JsonLines()[0]["reason"], GetParam().code);
  EXPECT_EQ(JsonLines()[0]["address"], nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Reasons, CliFailureTest,
    ::testing::Values(Failure{"NoPage", kAnswer, Failure::kNoPageServer,
                              "the share page could not be fetched", "no_page"},
                      Failure{"NoValues", kAnswer, Failure::kPlainPage,
                              "the share page lacks the values the service needs", "no_values"},
                      Failure{"NoAnswer", kAnswer, Failure::kNoEndpoint,
                              "the service could not be reached", "no_answer"},
                      Failure{"EndpointError", R"({"errno":-20,"request_id":1})", Failure::kShare,
                              "the service refused: error number -20", "refused"},
                      Failure{"NoErrorNumber", R"({"request_id":1})", Failure::kShare,
                              "the service refused without an error number", "refused"},
                      Failure{"NoLink", R"({"errno":0,"request_id":1,"list":[]})", Failure::kShare,
                              "the service gave no download link", "no_link"}),
    [](const auto& info) { return std::string(info.param.what); });

struct UsageError {
  const char* what;
  std::vector<std::string> args;
  const char* line;
};

class CliUsageTest : public CliTest, public ::testing::WithParamInterface<UsageError> {};

TEST_P(CliUsageTest, IsOneLineOnTheErrorStreamAndStatusTwo) {
  std::vector<std::string> args = GetParam().args;
  args.push_back(service_.ShareUrl());
  EXPECT_EQ(Run(args), kExitUsage);
  EXPECT_EQ(err_.str(), std::string("quorvel-cli: ") + GetParam().line + " (see --help)\n");
  EXPECT_EQ(out_.str(), "");
  EXPECT_TRUE(service_.Requests().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, CliUsageTest,
    ::testing::Values(
        UsageError{"Unknown", {"--frob"}, "unknown option '--frob'"},
        UsageError{"UnknownWithValue", {"--frob=1"}, "unknown option '--frob'"},
        UsageError{"UnknownShort", {"-x"}, "unknown option '-x'"},
        UsageError{"ValueOfAFlag", {"--json=yes"}, "option '--json' takes no value"},
        UsageError{"EmptyValue", {"--aria2="}, "option '--aria2' needs a value"},
        UsageError{"WaitAlone", {"--wait"}, "option '--wait' needs --aria2"},
        UsageError{"DirAlone", {"--dir", "/tmp"}, "option '--dir' needs --aria2"},
        UsageError{"SecretAlone", {"--aria2-secret=s"}, "option '--aria2-secret' needs --aria2"},
        UsageError{"ShortCode", {"--code", "x7k"}, "option '--code' needs four letters or digits"},
        UsageError{"LongCode", {"--code", "x7k2a"}, "option '--code' needs four letters or digits"},
        UsageError{"CodeOfOtherCharacters",
                   {"--code=x7k!"},
                   "option '--code' needs four letters or digits"},
        UsageError{"UnknownFormat",
                   {"--format", "xml"},
                   "option '--format' needs text, json, aria2 or curl"},
        UsageError{"Aria2OptionWithoutEquals",
                   {"--format=aria2", "--aria2-option", "split"},
                   "option '--aria2-option' needs KEY=VALUE, such as split=16"},
        UsageError{"Aria2OptionWithoutName",
                   {"--format=aria2", "--aria2-option", "=16"},
                   "option '--aria2-option' needs KEY=VALUE, such as split=16"},
        UsageError{"Aria2OptionAlone",
                   {"--aria2-option", "split=16"},
                   "option '--aria2-option' needs --aria2 or --format aria2"},
        UsageError{"Aria2WithAnExport",
                   {"--aria2", "http://a/jsonrpc", "--format", "curl"},
                   "option '--aria2' works with the text and json formats only"},
        UsageError{"TooManyRetries",
                   {"--retry", "21"},
                   "option '--retry' needs a whole number from 0 to 20"},
        UsageError{"RetryWaitInMinutes",
                   {"--retry-wait=1m"},
                   "option '--retry-wait' needs a whole number from 0 to 86400"},
        UsageError{
            "NegativeRetry", {"--retry=-1"}, "option '--retry' needs a whole number from 0 to 20"},
        UsageError{"TooManyRelinks",
                   {"--aria2", "http://a/jsonrpc", "--wait", "--relink", "101"},
                   "option '--relink' needs a whole number from 0 to 100"},
        // Without --wait nothing sees a download end, so nothing could give it a new link.
        UsageError{"RelinkWithoutWait",
                   {"--aria2", "http://a/jsonrpc", "--relink", "3"},
                   "option '--relink' needs --wait"},
        UsageError{
            "BothSecrets",
            {"--aria2", "http://a/jsonrpc", "--aria2-secret", "s", "--aria2-secret-file", "f"},
            "give '--aria2-secret' or '--aria2-secret-file', not both"},
        UsageError{"SecretFileMissing",
                   {"--aria2", "http://a/jsonrpc", "--aria2-secret-file", "/nonexistent/secret"},
                   "cannot read the secret file '/nonexistent/secret'"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(CliTest, AnOptionAtTheEndWithoutItsValueIsAUsageError) {
  EXPECT_EQ(Run({service_.ShareUrl(), "--aria2"}), kExitUsage);
  EXPECT_EQ(err_.str(), "quorvel-cli: option '--aria2' needs a value (see --help)\n");
}

TEST_F(CliTest, HelpAndVersionResolveNothing) {
  EXPECT_EQ(Run({"--help", service_.ShareUrl()}), kExitOk);
  EXPECT_THAT(out_.str(), HasSubstr("Usage: quorvel-cli [options] [SHARE-URL ...]\n"));
  EXPECT_THAT(out_.str(), HasSubstr("提取码"));
  // In the console's code page, as every text.
  out_.str("");
  outputCodePage_ = 936;
  EXPECT_EQ(Run({"--help"}), kExitOk);
  EXPECT_THAT(out_.str(), HasSubstr("\xCC\xE1\xC8\xA1\xC2\xEB"));
  out_.str("");
  EXPECT_EQ(Run({"--version"}), kExitOk);
  EXPECT_THAT(out_.str(), ::testing::MatchesRegex("quorvel-cli \\w+\\.\\w+\\.\\w+\n"));
  EXPECT_TRUE(service_.Requests().empty());
  EXPECT_EQ(err_.str(), "");
}

TEST_F(CliTest, NoSharesAtAllIsNoFailure) {
  EXPECT_EQ(Run({}, "\n \n"), kExitOk);
  EXPECT_EQ(out_.str(), "");
  EXPECT_TRUE(service_.Requests().empty());
}

TEST(ParseOptions, TakesValuesEitherWayAndEndsOptionsAtDoubleDash) {
  const std::vector<std::string> args = {
      "--aria2", "http://a/jsonrpc", "--aria2-secret=t=1", "--dir", "-d",
      "s1",      "--wait",           "--relink=0",         "--",    "--json",
      "-"};
  const ParsedOptions parsed = ParseOptions(args);
  ASSERT_FALSE(parsed.error);
  EXPECT_EQ(parsed.options.aria2, "http://a/jsonrpc");
  EXPECT_EQ(parsed.options.aria2Secret, "t=1");  // only the first "=" separates
  EXPECT_EQ(parsed.options.dir, "-d");           // a value may look like an option
  EXPECT_TRUE(parsed.options.wait);
  EXPECT_EQ(parsed.options.relink, 0);
  EXPECT_EQ(parsed.options.format, Format::kText);
  EXPECT_EQ(parsed.options.shares, (std::vector<std::string>{"s1", "--json", "-"}));
}

TEST(ParseOptions, AddsEachAria2OptionAndLetsTheLastFormatCount) {
  const std::vector<std::string> args = {"--format=curl",
                                         "--json",
                                         "--aria2",
                                         "http://a/jsonrpc",
                                         "--aria2-option",
                                         "split=16",
                                         "--aria2-option=header=X-A: b=c",
                                         "--retry",
                                         "0",
                                         "--retry-wait",
                                         "86400",
                                         "--follow",
                                         "--user-agent=A/1 (x)"};
  const ParsedOptions parsed = ParseOptions(args);
  ASSERT_FALSE(parsed.error);
  EXPECT_EQ(parsed.options.format, Format::kJson);
  EXPECT_EQ(parsed.options.aria2Options, (std::vector<std::pair<std::string, std::string>>{
                                             {"split", "16"}, {"header", "X-A: b=c"}}));
  EXPECT_EQ(parsed.options.retry, 0);
  EXPECT_EQ(parsed.options.retryWait, 86400);
  EXPECT_EQ(parsed.options.relink, 5);  // the default
  EXPECT_TRUE(parsed.options.follow);
  EXPECT_EQ(parsed.options.userAgent, "A/1 (x)");
}

}  // namespace
}  // namespace quorvel::cli
