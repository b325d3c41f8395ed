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
#include "support/text_printing.h"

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
  for (const Text& text : {Text(locked), Text(locked + "?pwd=aaaa")}) {
    Click(text);
    EXPECT_EQ(boxes[kResultBox], ResolveFailureMessage()) << text.str();
  }
  EXPECT_EQ(state_.resolvedAddress, Text());
}

}  // namespace
}  // namespace quorvel
