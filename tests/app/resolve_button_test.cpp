// The resolve button's handler: what it writes into the boxes, in which order, and what it keeps
// between clicks. The boxes are plain texts here that remember every text set into them; the
// window's own tests drive the same handler through the real window.
#include "app/resolve_button.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/main_window.h"
#include "platform/ui.h"
#include "resolver/codepage.h"
#include "support/fake_share_service.h"
#include "support/http_server.h"
#include "support/text_printing.h"
#include "textkit/markers.h"

namespace quorvel {
namespace {

std::map<int, Text> boxes;                  // control index -> text
std::map<int, std::vector<Text>> textsSet;  // control index -> every text set, in order
std::set<int> timersRunning;

}  // namespace

namespace platform {
Text GetControlText(int control) { return boxes[control]; }
void SetControlText(int control, const Text& text) {
  boxes[control] = text;
  textsSet[control].push_back(text);
}
EditSelection GetEditSelection(int) { return {}; }
bool SetTimer(int timer, unsigned) {
  timersRunning.insert(timer);
  return true;
}
void KillTimer(int timer) { timersRunning.erase(timer); }
}  // namespace platform

namespace {

using ::testing::ElementsAre;
using ::testing::SizeIs;
using testing_support::FakeShare;
using testing_support::FakeShareService;
using testing_support::HttpRequest;

constexpr char kAnswer[] =
    R"({"errno":0,"list":[{"dlink":"http:\/\/d.test\/f?x=1","server_filename":"f.txt",)"
    R"("size":1024000,"md5":"m",}]})";

class ResolveButtonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    boxes.clear();
    textsSet.clear();
    timersRunning.clear();
  }

  // The result box's lines for the files at `paths` of the table share `id`, as shown.
  Text Lines(const std::string& id, const std::vector<std::string>& paths) const {
    std::string lines;
    for (const std::string& path : paths) {
      if (!lines.empty()) lines += "\r\n";
      lines += ShownAddress(Text(service_.FileLink(id, path))).view();
    }
    return Text(lines);
  }

  void Click(const std::string& shareAddress) { Click(Text(shareAddress)); }
  void Click(const Text& shareText) {
    boxes[kShareBox] = shareText;
    textsSet.clear();
    ResolveShareLink(state_, Text(service_.ApiHost()));
  }

  FakeShareService service_;
  ResolverState state_;
};

TEST(ResolveFailureMessage, IsTheFiveLinesInCodePage936) {
  EXPECT_EQ(ResolveFailureMessage(),
            Utf8ToLocal("解析失败：\r\n原因1\r\n"
                        "该文件短时间重复解析3次以上就会失败，请过一会儿在来重新解析该地址。\r\n"
                        "原因2：\r\n该地址有可能已经失效，请重新更换地址。"));
}

// The link as the answer writes it, "\/" for each "/", with every "/" dropped.
TEST(ShownAddress, IsTheLinkWithItsSlashesDropped) {
  const Text link(R"(http:\/\/d.pcs.test\/file\/0a?fid=1-2&dstime=3)");
  EXPECT_EQ(ShownAddress(Text(UsableLink(link))),
            ReplaceMany(link, std::nullopt, 0, false, "/", ""));
  EXPECT_EQ(ShownAddress(Text("http://d/f")), Text("http:\\\\d\\f"));
  EXPECT_EQ(ShownAddress(Text()), Text());
}

TEST_F(ResolveButtonTest, ShowsThePageAndThenTheAddress) {
  service_.SetAnswer(kAnswer);
  Click(service_.ShareUrl());
  ASSERT_EQ(textsSet[kResultBox].size(), 2u);
  EXPECT_EQ(textsSet[kResultBox][0], state_.sharePage);
  EXPECT_NE(FindText(state_.sharePage, "\"shareid\":"), -1);
  EXPECT_EQ(textsSet[kResultBox][1], Text("http:\\\\d.test\\f?x=1"));
  EXPECT_EQ(state_.resolvedAddress, Text("http:\\\\d.test\\f?x=1"));
  EXPECT_TRUE(textsSet[kShareBox].empty());  // the share box is only read
}

TEST_F(ResolveButtonTest, AFailureShowsTheMessageAndKeepsTheLastAddress) {
  service_.SetAnswer(kAnswer);
  Click(service_.ShareUrl());
  service_.SetAnswer(R"({"errno":-9,"request_id":2})");
  Click(service_.ShareUrl());
  EXPECT_THAT(textsSet[kResultBox], ElementsAre(state_.sharePage, ResolveFailureMessage()));
  EXPECT_EQ(state_.resolvedAddress, Text("http:\\\\d.test\\f?x=1"));
}

TEST_F(ResolveButtonTest, AnEmptyShareBoxEmptiesThePageAndShowsTheMessage) {
  state_.sharePage = "earlier page";
  Click(Text());
  EXPECT_EQ(state_.sharePage, Text());
  EXPECT_THAT(textsSet[kResultBox], ElementsAre(Text(), ResolveFailureMessage()));
}

TEST_F(ResolveButtonTest, ErrorNumberZeroWithoutALinkEmptiesTheResult) {
  state_.resolvedAddress = "http:\\\\earlier";
  service_.SetAnswer(R"({"errno":0,"request_id":1,"list":[]})");
  Click(service_.ShareUrl());
  EXPECT_EQ(boxes[kResultBox], Text());
  EXPECT_EQ(state_.resolvedAddress, Text());
}

// A share protected by an extraction code resolves from each form the share box may hold: the
// code in the address, or the text the service's "copy link" button makes (in code page 936, as
// the box holds it).
TEST_F(ResolveButtonTest, AProtectedShareResolvesWithItsCodeInTheBox) {
  service_.SetAnswer(kAnswer);
  const std::string locked = service_.LockedShareUrl();
  const Text forms[] = {
      Text(locked + "?pwd=x7k2"),
      Utf8ToLocal(
          Text("链接: " + locked + " 提取码: x7k2 复制这段内容后打开手机App，操作更方便哦")),
      Utf8ToLocal(Text("链接：" + locked + " 提取码：x7k2")),
      Utf8ToLocal(Text(locked + "\r\n密码:x7k2")),
  };
  for (const Text& form : forms) {
    state_.resolvedAddress = Text();
    Click(form);
    EXPECT_EQ(boxes[kResultBox], Text("http:\\\\d.test\\f?x=1")) << form.str();
    EXPECT_EQ(state_.resolvedAddress, Text("http:\\\\d.test\\f?x=1"));
  }
  EXPECT_EQ(service_.ApiTargets(),
            std::vector<std::string>(std::size(forms), service_.ExpectedLockedApiTarget()));
}

TEST_F(ResolveButtonTest, AProtectedShareWithoutItsCodeShowsTheMessage) {
  const std::string locked = service_.LockedShareUrl();
  for (const Text& text : {Text(locked), Text(locked + "?pwd=aaaa"),
                           Text("http://" + service_.ApiHost() + "/share/init?surl=LoCkEd")}) {
    Click(text);
    EXPECT_EQ(boxes[kResultBox], ResolveFailureMessage()) << text.str();
  }
  EXPECT_EQ(state_.resolvedAddress, Text());
}

// The other ways a share's address is written: the address of the page that asks for the code,
// as the browser shows it, and the address without its scheme, as chat programs copy it. Each
// resolves at the share's own address (".../s/1..."): without a code the share that needs none,
// with one the protected share, which a service of its own keeps locked until that code comes.
// The page asking for the code is never fetched.
TEST_F(ResolveButtonTest, ResolvesEachWayAShareAddressIsWritten) {
  struct Form {
    const char* name;
    const char* text;  // HOST stands for the service's "127.0.0.1:<port>"
    bool withCode;
  };
  const Form forms[] = {
      {"the code page", "http://HOST/share/init?surl=aBcDeFgHi", false},
      {"the code page, no scheme", "HOST/share/init?surl=aBcDeFgHi", false},
      {"no scheme", "HOST/s/1aBcDeFgHi", false},
      {"the code page and the copied code",
       "链接: http://HOST/share/init?surl=LoCkEd 提取码: x7k2 "
       "复制这段内容后打开手机App，操作更方便哦",
       true},
      {"the code page with the code in it", "http://HOST/share/init?surl=LoCkEd&pwd=x7k2", true},
      {"the code page, no scheme, and the code", "HOST/share/init?surl=LoCkEd 密码: x7k2", true},
      {"no scheme, the copied text",
       "链接: HOST/s/1LoCkEd 提取码: x7k2 复制这段内容后打开手机App，操作更方便哦", true},
      {"no scheme, full-width colons, no spaces", "链接：HOST/s/1LoCkEd提取码：x7k2", true},
      {"no scheme, the code in the address", "HOST/s/1LoCkEd?pwd=x7k2", true},
  };
  for (const Form& form : forms) {
    FakeShareService service;
    service.SetAnswer(kAnswer);
    const std::string host = service.ApiHost();
    std::string text = form.text;
    text.replace(text.find("HOST"), 4, host);
    state_.resolvedAddress = Text();
    boxes[kShareBox] = Utf8ToLocal(Text(text));
    ResolveShareLink(state_, Text(host));

    EXPECT_EQ(boxes[kResultBox], Text("http:\\\\d.test\\f?x=1")) << form.name;
    EXPECT_EQ(state_.resolvedAddress, Text("http:\\\\d.test\\f?x=1")) << form.name;
    const std::vector<HttpRequest> verifies = service.VerifyRequests();
    if (form.withCode) {
      ASSERT_EQ(verifies.size(), 1u) << form.name;
      EXPECT_EQ(verifies[0].Header("Referer"), "http://" + host + "/share/init?surl=LoCkEd");
      EXPECT_EQ(service.ApiTargets(), std::vector<std::string>{service.ExpectedLockedApiTarget()})
          << form.name;
    } else {
      EXPECT_TRUE(verifies.empty()) << form.name;
      EXPECT_EQ(service.ApiTargets(),
                std::vector<std::string>{FakeShareService::ExpectedApiTarget()})
          << form.name;
    }
    for (const HttpRequest& request : service.Requests()) {
      EXPECT_FALSE(request.target.starts_with("/share/init")) << form.name;
    }
  }
}

// A share of several files, or of folders: every file's address, one a line, in the share's
// order (folders depth-first), with no line break after the last.
TEST_F(ResolveButtonTest, ListsEveryFileOfAShareOfSeveralOrOfFolders) {
  const std::vector<std::pair<std::string, std::string>> tree = {{"b.txt", "b"},
                                                                 {"in/c.txt", "c"},
                                                                 {"in/deeper/d.txt", "d"},
                                                                 {"in/e.txt", "e"},
                                                                 {"a.txt", "a"}};
  Click(service_.AddShare(FakeShare{.id = "Several", .tree = tree}));
  const Text lines =
      Lines("Several", {"b.txt", "in/c.txt", "in/deeper/d.txt", "in/e.txt", "a.txt"});
  EXPECT_THAT(textsSet[kResultBox], ElementsAre(state_.sharePage, lines));
  EXPECT_EQ(state_.resolvedAddress, lines);
  EXPECT_FALSE(lines.view().ends_with("\r\n"));
}

// Refused part-way: the addresses obtained, then the failure message on the lines under them.
TEST_F(ResolveButtonTest, ARefusalPartWayKeepsTheAddressesObtainedAboveTheMessage) {
  // One id per link request: the first two requests find that limit, the next three give a link
  // each, the sixth is refused.
  Click(
      service_.AddShare(FakeShare{.id = "Refused",
                                  .tree = {{"d/1", "1"}, {"d/2", "2"}, {"d/3", "3"}, {"d/4", "4"}},
                                  .batchLimit = 1,
                                  .refuseLinks = {6}}));
  EXPECT_EQ(boxes[kResultBox],
            ConcatText({Lines("Refused", {"d/1", "d/2", "d/3"}), "\r\n", ResolveFailureMessage()}));
  EXPECT_EQ(state_.resolvedAddress, Text());
}

TEST(ProgressText, SaysHowManyFilesWereFoundAndThenHowManyAreDone) {
  EXPECT_EQ(ProgressText({.filesFound = 120, .filesDone = 0, .allListed = false}),
            Utf8ToLocal(Text("正在读取文件列表：已找到 120 个文件")));
  EXPECT_EQ(ProgressText({.filesFound = 252, .filesDone = 100, .allListed = true}),
            Utf8ToLocal(Text("正在获取下载地址：100 / 252")));
}

// The program's button: the run goes on a thread of its own while the caller's timer ticks; the
// result box says how far it got and, at the end, shows the page and the addresses as the
// handler run to its end does. A second click while it works starts nothing.
TEST_F(ResolveButtonTest, TheProgramsButtonResolvesOnAThreadOfItsOwnAndShowsHowFarItGot) {
  std::vector<std::pair<std::string, std::string>> tree;
  std::vector<std::string> paths;
  for (const char* folder : {"x/", "y/", "z/"}) {
    for (const char* file : {"1", "2"}) {
      tree.emplace_back(std::string(folder) + file, file);
      paths.push_back(tree.back().first);
    }
  }
  const std::string url =
      service_.AddShare(FakeShare{.id = "Slow", .tree = tree, .listingDelayMs = 100});
  ResolveButton button{Text(service_.ApiHost())};
  boxes[kShareBox] = Text(url);
  button.Click();
  EXPECT_TRUE(button.Running());
  EXPECT_THAT(timersRunning, ElementsAre(ResolveButton::kTimer));
  button.Click();
  while (button.Running()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    button.OnTimer(ResolveButton::kTimer);
  }
  EXPECT_THAT(timersRunning, ::testing::IsEmpty());
  const std::vector<Text>& shown = textsSet[kResultBox];
  ASSERT_THAT(shown, SizeIs(::testing::Ge(3u)));
  EXPECT_EQ(shown[0], Utf8ToLocal(Text("正在读取文件列表：已找到 0 个文件")));
  EXPECT_EQ(shown[shown.size() - 2], button.State().sharePage);
  EXPECT_EQ(shown.back(), Lines("Slow", paths));
  EXPECT_EQ(button.State().resolvedAddress, shown.back());
  EXPECT_THAT(service_.TargetsStartingWith("/s/1Slow"), SizeIs(1u));
}

}  // namespace
}  // namespace quorvel
