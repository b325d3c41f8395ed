// The resolve button's handler: what it writes into the boxes, in which order, and what it keeps
// between clicks. The boxes are plain texts here that remember every text set into them; the
// window's own tests drive the same handler through the real window.
#include "app/resolve_button.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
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

}  // namespace

namespace platform {
Text GetControlText(int control) { return boxes[control]; }
void SetControlText(int control, const Text& text) {
  boxes[control] = text;
  textsSet[control].push_back(text);
}
}  // namespace platform

namespace {

using ::testing::ElementsAre;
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
      Utf8ToLocal(Text("链接: " + locked + " 提取码: x7k2 复制这段内容后打开手机App，操作更方便哦")),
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
       "链接: http://HOST/share/init?surl=LoCkEd 提取码: x7k2 复制这段内容后打开手机App，操作更方便哦",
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
      EXPECT_EQ(service.ApiTargets(), std::vector<std::string>{FakeShareService::ExpectedApiTarget()})
          << form.name;
    }
    for (const HttpRequest& request : service.Requests()) {
      EXPECT_FALSE(request.target.starts_with("/share/init")) << form.name;
    }
  }
}

}  // namespace
}  // namespace quorvel
