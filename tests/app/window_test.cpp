// The main window as the user meets it, alike on both platforms: its look, its controls, the
// boxes' texts in code page 936, the share address taken from the clipboard at start and what the
// three buttons do. Each platform's window driver (window_driver.h) clicks, types and reads; the
// checks that exist on one platform only are in window_windows_test.cpp and window_linux_test.cpp.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/boxes.h"
#include "app/resolve_button.h"
#include "resolver/codepage.h"
#include "support/fake_share_service.h"
#include "support/fake_shares.h"
#include "support/text_printing.h"
#include "window_driver.h"

namespace quorvel::testing_support {
namespace {

using platform::ControlKind;
using ::testing::ElementsAre;
using ::testing::StartsWith;

class MainWindow : public WindowTest {};

// ---- The program's resolve button: every file of a share ----

using Tree = std::vector<std::pair<std::string, std::string>>;

// Files and their bytes, named after their paths.
Tree Files(const std::string& folder, int count) {
  Tree tree;
  for (int i = 0; i < count; ++i) {
    const std::string path = folder + "/f" + std::to_string(1000 + i).substr(1) + ".txt";
    tree.emplace_back(path, "bytes of " + path);
  }
  return tree;
}

Tree Joined(std::initializer_list<Tree> parts) {
  Tree tree;
  for (const Tree& part : parts) tree.insert(tree.end(), part.begin(), part.end());
  return tree;
}

// A folder share of 252 files in nested folders, in the order the service lists them: a file, a
// folder of 120 (two listing pages), a folder of two folders and a file, and a last folder.
Tree NestedTree() {
  return Joined({{{"readme.txt", "read me"}},
                 Files("a", 120),
                 Files("b/c", 60),
                 Files("b/d", 40),
                 {{"b/e.txt", "e"}},
                 Files("z", 30)});
}

// The result box's lines for the files of the table share `id` (`count` of them from the first,
// or all), as the window shows them: code page 936, CR LF between lines.
Text Lines(const FakeShareService& service, const std::string& id, const Tree& tree,
           std::size_t count = SIZE_MAX) {
  std::string lines;
  for (std::size_t i = 0; i < tree.size() && i < count; ++i) {
    if (!lines.empty()) lines += "\r\n";
    lines += ShownAddress(Text(service.FileLink(id, tree[i].first))).view();
  }
  return Text(lines);
}

// The window as the program opens it: its resolve button resolves on a thread of its own and
// shows the news on the window's timer.
class ProgramWindow : public MainWindow {
 protected:
  bool OpenWithTheProgramsButton() {
    return window_.Open({.resolve = [this] { button_->Click(); },
                         .copy = CopyResult,
                         .openInBrowser = OpenResultInBrowser},
                        [this](int timer) {
                          if (button_) button_->OnTimer(timer);
                        });
  }

  // Puts `shareText` into the share box, clicks the resolve button and handles the window's
  // messages until the run has ended.
  void Resolve(const std::string& shareText) {
    SetBoxText(Box::kShare, Utf8ToLocal(Text(shareText)));
    window_.Click(kResolveButton);
    ASSERT_TRUE(window_.WaitUntil([this] { return !button_->Running(); }));
  }

  FakeShareService service_;
  std::optional<ResolveButton> button_{std::in_place, Text(service_.ApiHost())};
};

// What the shell is asked to open for a web address: Windows hands the result box's text over as
// it stands, backslashes and all (its browsers read them as slashes); the Linux desktop's browser
// gets the address with slashes in its path.
struct ShellTarget {
  const char* onWindows;
  const char* onLinux;

  std::string Here() const {
#ifdef _WIN32
    return onWindows;
#else
    return onLinux;
#endif
  }
};

TEST_F(MainWindow, RunsInTheProgramsFolder) {
  EXPECT_EQ(std::filesystem::current_path(), WindowDriver::ProgramFolder());
}

TEST_F(MainWindow, IsAFixedWindowWithACloseBoxOnlyCentredOnThePrimaryScreen) {
  ASSERT_TRUE(window_.Open());
  const SeenWindow window = window_.Window();
  EXPECT_EQ(window.caption, "Quorvel 2017/05/15 By Dathmere");
  EXPECT_TRUE(window.visible);
  // The outer frame is 560 x 366.
  EXPECT_EQ(window.left, (window.screenWidth - 560) / 2);
  EXPECT_EQ(window.top, (window.screenHeight - 366) / 2);
  EXPECT_TRUE(window.fixedSize);
  EXPECT_TRUE(window.closeBox);
  EXPECT_FALSE(window.minimizeBox);
  EXPECT_FALSE(window.maximizeBox);
}

TEST_F(MainWindow, HasTheSevenControlsAtTheirPlacesWithTheirTexts) {
  ASSERT_TRUE(window_.Open());
  struct Expected {
    int control;
    ControlKind kind;
    Place place;
    const char* text;
    bool tabStop;
  };
  const Expected controls[] = {
      {kShareFrame, ControlKind::kGroupBox, {5, 5, 545, 60}, "分享地址", false},
      {kShareBox, ControlKind::kEditBox, {12, 24, 532, 30}, "", true},
      {kResultFrame, ControlKind::kGroupBox, {5, 72, 545, 224}, "获取结果", false},
      {kResultBox, ControlKind::kEditBox, {12, 88, 532, 200}, "", true},
      {kResolveButton, ControlKind::kPushButton, {56, 304, 128, 30}, "获取下载地址", true},
      {kCopyButton, ControlKind::kPushButton, {204, 304, 128, 30}, "复制地址到剪切板", true},
      {kBrowserButton, ControlKind::kPushButton, {352, 304, 128, 30}, "使用浏览器下载", true},
  };
  for (const Expected& expected : controls) {
    SCOPED_TRACE(MainWindowDescription().controls[expected.control].id);
    const SeenControl control = window_.Control(expected.control);
    EXPECT_EQ(control.kind, expected.kind);
    EXPECT_EQ(control.place, expected.place);
    EXPECT_EQ(control.text, expected.text);
    EXPECT_TRUE(control.visible);
    EXPECT_TRUE(control.enabled);
    EXPECT_EQ(control.tabStop, expected.tabStop);
    EXPECT_FALSE(control.defaultButton);  // Enter presses no button
  }
}

TEST_F(MainWindow, TheShareBoxIsOneCentredLineAndTheResultBoxWrapsWithAVerticalBarOnly) {
  ASSERT_TRUE(window_.Open());
  struct Expected {
    int control;
    SeenEditBox box;
  };
  const Expected boxes[] = {
      {kShareBox, {.multiLine = false, .centred = true, .scrollsSideways = true}},
      {kResultBox, {.multiLine = true, .centred = false, .verticalBar = true}},
  };
  for (const auto& [control, expected] : boxes) {
    SCOPED_TRACE(MainWindowDescription().controls[control].id);
    const SeenEditBox box = window_.EditBox(control);
    EXPECT_EQ(box.multiLine, expected.multiLine);
    EXPECT_EQ(box.centred, expected.centred);
    EXPECT_EQ(box.scrollsSideways, expected.scrollsSideways);
    EXPECT_EQ(box.verticalBar, expected.verticalBar);
    EXPECT_EQ(box.horizontalBar, expected.horizontalBar);
    EXPECT_FALSE(box.readOnly);
    EXPECT_FALSE(box.hidesText);
  }
}

TEST_F(MainWindow, TabGoesThroughTheBoxesAndThenTheButtons) {
  ASSERT_TRUE(window_.Open());
  EXPECT_EQ(window_.FocusedControl(), kShareBox);
  window_.Type(kResultBox, "typed");
  for (int next : {kResolveButton, kCopyButton, kBrowserButton, kShareBox, kResultBox}) {
    window_.PressTab();
    EXPECT_EQ(window_.FocusedControl(), next);
  }
  EXPECT_EQ(window_.ControlText(kResultBox), "typed");  // Tab inserts nothing
}

TEST_F(MainWindow, WhatTheUserTypesReachesTheProgramInCodePage936) {
  ASSERT_TRUE(window_.Open());
  struct Case {
    const char* name;
    int control;
    Box box;
    std::string keys;  // "\n" is Enter
    std::string expected;
  };
  const Case cases[] = {
      {"Chinese", kShareBox, Box::kShare, "typed 分", "typed \xB7\xD6"},
      {"a long line stays whole", kShareBox, Box::kShare, std::string(2000, 'x'),
       std::string(2000, 'x')},
      {"Enter breaks the line in the result box", kResultBox, Box::kResult, "one\n二",
       "one\r\n\xB6\xFE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetBoxText(c.box, Text());
    window_.Type(c.control, c.keys);
    EXPECT_EQ(GetBoxText(c.box), T(c.expected));
  }
}

TEST_F(MainWindow, BoxTextsShowAsTheSameCharactersAndComeBackAlike) {
  ASSERT_TRUE(window_.Open());
  struct Case {
    const char* name;
    Box box;
    int control;
    const char* text;   // code page 936, as the program sets and reads it
    const char* shown;  // what the box shows
  };
  // In this order, so that each box is emptied after it held text.
  const Case cases[] = {
      {"lines in the result box", Box::kResult, kResultBox,
       "\xBD\xE2\xCE\xF6\xCA\xA7\xB0\xDC\xA3\xBA\r\nline 2\r\n", "解析失败：\r\nline 2\r\n"},
      {"a line break stays in the one-line share box", Box::kShare, kShareBox, "a\r\nb", "a\r\nb"},
      {"empty share box", Box::kShare, kShareBox, "", ""},
      {"empty result box", Box::kResult, kResultBox, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetBoxText(c.box, T(c.text));
    EXPECT_EQ(window_.ControlText(c.control), c.shown);
    EXPECT_EQ(GetBoxText(c.box), T(c.text));
  }
}

TEST_F(MainWindow, TakesAShareAddressFromTheClipboardAtStart) {
  enum class Holds { kNothing, kText, kPicture };
  struct Case {
    const char* name;
    Holds holds;
    const char* clipboard;
    const char* shareBox;
  };
  const Case cases[] = {
      {"the share host alone", Holds::kText, "http://pan.baidu.com/", "http://pan.baidu.com/"},
      {"lines, kept whole", Holds::kText, "http://pan.baidu.com/s/1x\r\n分\r\n",
       "http://pan.baidu.com/s/1x\r\n分\r\n"},
      {"https", Holds::kText, "https://pan.baidu.com/s/1x", ""},
      {"capitals", Holds::kText, "HTTP://PAN.BAIDU.COM/s/1x", ""},
      {"a space first", Holds::kText, " http://pan.baidu.com/s/1x", ""},
      {"nothing", Holds::kNothing, nullptr, ""},
      {"only a picture", Holds::kPicture, nullptr, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    switch (c.holds) {
      case Holds::kNothing:
        window_.EmptyClipboard();
        break;
      case Holds::kText:
        window_.PutTextOnClipboard(c.clipboard);
        break;
      case Holds::kPicture:
        window_.PutPictureOnClipboard();
        break;
    }
    ASSERT_TRUE(window_.Open());
    EXPECT_EQ(window_.ControlText(kShareBox), c.shareBox);
    // Reading left the clipboard alone.
    const std::optional<std::string> text = window_.ClipboardText();
    EXPECT_EQ(text,
              c.holds == Holds::kText ? std::optional<std::string>(c.clipboard) : std::nullopt);
  }
}

TEST_F(MainWindow, CopyPutsTheResultBoxOnTheClipboardAndSaysSoInAModalBox) {
  ASSERT_TRUE(window_.Open());
  window_.Type(kResultBox, "http:\\\\d.pcs.baidu.com\\file\\a?fid=1\n第二行");
  const std::string typed = "http:\\\\d.pcs.baidu.com\\file\\a?fid=1\r\n第二行";
  for (const char* click : {"first click", "second click"}) {
    SCOPED_TRACE(click);
    window_.PutTextOnClipboard("old");
    const std::optional<SeenMessageBox> box = window_.Click(kCopyButton);
    ASSERT_TRUE(box.has_value());
    EXPECT_EQ(box->text, "复制成功！");
    EXPECT_EQ(box->caption, "友情提示");
    EXPECT_EQ(box->buttons, 1);
    EXPECT_TRUE(box->okButton);
    EXPECT_FALSE(box->icon);
    EXPECT_FALSE(box->ownedByAWindow);
    EXPECT_TRUE(box->blocksTheMainWindow);
    EXPECT_EQ(window_.ClipboardText(), typed);
    EXPECT_TRUE(window_.TakesInput());
    EXPECT_EQ(window_.ControlText(kResultBox), typed);
  }
}

TEST_F(MainWindow, CopyOfAnEmptyResultBoxDoesNothing) {
  ASSERT_TRUE(window_.Open());
  window_.PutTextOnClipboard("old");
  EXPECT_FALSE(window_.Click(kCopyButton).has_value()) << "a message box came up";
  EXPECT_EQ(window_.ClipboardText(), "old");
}

TEST_F(MainWindow, TheBrowserButtonOpensOnlyWebAddresses) {
  ASSERT_TRUE(window_.Open());
  struct Case {
    const char* name;
    const char* resultBox;
    std::optional<ShellTarget> opened;
  };
  const Case cases[] = {
      {"web address with backslashes", "http:\\\\d.pcs.baidu.com\\file\\a.zip?fid=1\\2&x=y",
       ShellTarget{"http:\\\\d.pcs.baidu.com\\file\\a.zip?fid=1\\2&x=y",
                   "http://d.pcs.baidu.com/file/a.zip?fid=1%5C2&x=y"}},
      {"capitals", "HTTPS://host/x", ShellTarget{"HTTPS://host/x", "https://host/x"}},
      {"empty", "", std::nullopt},
      {"file address", "file:///etc/passwd", std::nullopt},
      {"Linux program", "/usr/bin/xterm", std::nullopt},
      {"Windows program", "C:\\Windows\\notepad.exe", std::nullopt},
      {"network path", "\\\\server\\share", std::nullopt},
  };
  std::size_t openedBefore = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetBoxText(Box::kResult, T(c.resultBox));
    window_.Click(kBrowserButton);
    const std::vector<std::string> opened = window_.ShellOpened();
    ASSERT_EQ(opened.size(), openedBefore + (c.opened ? 1 : 0));
    if (c.opened) {
      EXPECT_EQ(opened.back(), c.opened->Here());
    }
    openedBefore = opened.size();
  }
}

TEST_F(MainWindow, EachButtonRunsTheHandlerItsCallerGave) {
  std::vector<std::string> clicks;
  ASSERT_TRUE(window_.Open({.resolve = [&] { clicks.push_back("resolve"); },
                            .copy = [&] { clicks.push_back("copy"); },
                            .openInBrowser = [&] { clicks.push_back("browser"); }}));
  for (int control : {kResolveButton, kBrowserButton, kCopyButton, kShareFrame}) {
    window_.Click(control);
  }
  EXPECT_THAT(clicks, ElementsAre("resolve", "browser", "copy"));
}

TEST_F(MainWindow, TheResolveButtonShowsTheDownloadAddressOrWhyNot) {
  FakeShareService service;
  service.SetAnswer(
      R"({"errno":0,"request_id":1,"list":[{"fs_id":123456789012345,"dlink":"http:\/\/d.pcs.test\/file\/a?fid=1","server_filename":"a.txt","size":1024000,"md5":"m","isdir":0}]})");
  ResolverState state;
  ASSERT_TRUE(window_.Open({.resolve = [&] { ResolveShareLink(state, Text(service.ApiHost())); },
                            .copy = CopyResult,
                            .openInBrowser = OpenResultInBrowser}));
  window_.Type(kShareBox, service.ShareUrl());
  window_.Click(kResolveButton);
  EXPECT_EQ(window_.ControlText(kResultBox), R"(http:\\d.pcs.test\file\a?fid=1)");
  window_.Click(kBrowserButton);
  const ShellTarget address{R"(http:\\d.pcs.test\file\a?fid=1)", "http://d.pcs.test/file/a?fid=1"};
  EXPECT_THAT(window_.ShellOpened(), ElementsAre(address.Here()));

  service.SetAnswer(R"({"errno":-9,"request_id":2})");
  window_.Click(kResolveButton);
  EXPECT_EQ(GetBoxText(Box::kResult), ResolveFailureMessage());
  EXPECT_THAT(window_.ControlText(kResultBox), StartsWith("解析失败："));
}

// A share protected by an extraction code resolves from each form the user may type or paste into
// the share box: the address with its code, or the text the service's "copy link" button makes.
// A wrong code gets the failure message.
TEST_F(MainWindow, AProtectedShareResolvesFromTheTextThatCarriesItsCode) {
  FakeShareService service;
  service.SetAnswer(
      R"({"errno":0,"request_id":1,"list":[{"fs_id":123456789012345,"dlink":"http:\/\/d.pcs.test\/file\/a?fid=1","server_filename":"a.txt","size":1024000,"md5":"m","isdir":0}]})");
  ResolverState state;
  const ClickHandlers handlers{.resolve = [&] { ResolveShareLink(state, Text(service.ApiHost())); },
                               .copy = CopyResult,
                               .openInBrowser = OpenResultInBrowser};
  const std::string locked = service.LockedShareUrl();
  struct Form {
    const char* name;
    std::string text;
    bool pasted;
    const char* result;
  };
  // The wrong code first: once the share is unlocked, the session's cookie opens it.
  const Form forms[] = {
      {"a wrong code, pasted", "链接: " + locked + " 提取码: aaaa", true, "解析失败："},
      {"the address with its code, typed", locked + "?pwd=x7k2", false,
       R"(http:\\d.pcs.test\file\a?fid=1)"},
      {"the copied text, typed",
       "链接: " + locked + " 提取码: x7k2 复制这段内容后打开手机App，操作更方便哦", false,
       R"(http:\\d.pcs.test\file\a?fid=1)"},
      {"the copied text with full-width colons, pasted", "链接：" + locked + " 提取码：x7k2", true,
       R"(http:\\d.pcs.test\file\a?fid=1)"},
  };
  for (const Form& form : forms) {
    ASSERT_TRUE(window_.Open(handlers));
    if (form.pasted) {
      window_.PutTextOnClipboard(form.text);
      window_.Paste(kShareBox);
    } else {
      window_.Type(kShareBox, form.text);
    }
    EXPECT_EQ(window_.ControlText(kShareBox), form.text) << form.name;
    window_.Click(kResolveButton);
    EXPECT_THAT(window_.ControlText(kResultBox), StartsWith(form.result)) << form.name;
  }
  EXPECT_EQ(service.ApiTargets(), std::vector<std::string>(3, service.ExpectedLockedApiTarget()));
}

TEST_F(ProgramWindow, ShowsOneAddressForAShareOfOneFileAndEveryAddressForSeveral) {
  service_.SetAnswer(
      R"({"errno":0,"request_id":1,"list":[{"fs_id":123456789012345,"dlink":"http:\/\/d.pcs.test\/file\/a?fid=1","server_filename":"a.txt","size":1024000,"md5":"m","isdir":0}]})");
  const Tree several = {{"b.txt", "b"}, {"测试.txt", "c"}, {"a.txt", "a"}};
  const std::string severalUrl = service_.AddShare(FakeShare{.id = "Several", .tree = several});
  ASSERT_TRUE(OpenWithTheProgramsButton());
  struct Case {
    const char* name;
    std::string url;
    Text result;
  };
  const Case cases[] = {
      {"one file", service_.ShareUrl(), Text(R"(http:\\d.pcs.test\file\a?fid=1)")},
      {"three files, in the share's order, no line break after the last", severalUrl,
       Lines(service_, "Several", several)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Resolve(c.url);
    EXPECT_EQ(GetBoxText(Box::kResult), c.result);
    EXPECT_EQ(button_->State().resolvedAddress, c.result);
  }
  // The one-file share took the one request, as it always has.
  EXPECT_EQ(service_.ApiTargets().front(), FakeShareService::ExpectedApiTarget());
}

TEST_F(ProgramWindow, ListsEveryFileOfAFolderShareOfHundredsInNestedFoldersAndCopiesThemAll) {
  const Tree tree = NestedTree();
  ASSERT_EQ(tree.size(), 252u);
  const std::string url = service_.AddShare(FakeShare{.id = "Nested", .tree = tree});
  ASSERT_TRUE(OpenWithTheProgramsButton());
  Resolve(url);
  const Text lines = Lines(service_, "Nested", tree);
  EXPECT_EQ(GetBoxText(Box::kResult), lines);
  window_.PutTextOnClipboard("old");
  const std::optional<SeenMessageBox> copied = window_.Click(kCopyButton);
  ASSERT_TRUE(copied.has_value());
  EXPECT_EQ(copied->text, "复制成功！");
  EXPECT_EQ(window_.ClipboardText(), lines.str());
}

// The browser button opens the line that holds the caret: the first until the user moves it,
// the last after Ctrl+End.
TEST_F(ProgramWindow, TheBrowserButtonOpensTheFirstLineAndTheLastAfterCtrlEnd) {
  const Tree tree = {{"x/1.txt", "1"}, {"x/2.txt", "2"}, {"y/3.txt", "3"}};
  const std::string url = service_.AddShare(FakeShare{.id = "Caret", .tree = tree});
  ASSERT_TRUE(OpenWithTheProgramsButton());
  Resolve(url);
  const auto target = [this](const std::string& path) {
    const std::string link = service_.FileLink("Caret", path);
    return ShellTarget{ShownAddress(Text(link)).c_str(), link.c_str()}.Here();
  };
  window_.Click(kBrowserButton);
  window_.PressCtrlEnd(kResultBox);
  window_.Click(kBrowserButton);
  EXPECT_THAT(window_.ShellOpened(), ElementsAre(target("x/1.txt"), target("y/3.txt")));
}

TEST_F(ProgramWindow, ARefusalPartWayShowsTheAddressesObtainedAndTheMessageUnderThem) {
  const Tree tree = Files("d", 4);
  // One id per link request: the first two find that limit, the next three give a link each,
  // the sixth is refused.
  const std::string url = service_.AddShare(
      FakeShare{.id = "Refused", .tree = tree, .batchLimit = 1, .refuseLinks = {6}});
  ASSERT_TRUE(OpenWithTheProgramsButton());
  Resolve(url);
  EXPECT_EQ(GetBoxText(Box::kResult),
            ConcatText({Lines(service_, "Refused", tree, 3), "\r\n", ResolveFailureMessage()}));
}

// A folder share protected by a code, from the text the service's "copy link" button makes,
// pasted, and from the address with the code in it, typed.
TEST_F(ProgramWindow, AFolderShareResolvesFromAPastedTextWithItsCode) {
  const Tree tree = Joined({Files("in", 3), Files("in/deeper", 2)});
  const std::string copied =
      service_.AddShare(FakeShare{.id = "CodedA", .tree = tree, .code = "q9w8"});
  const std::string typed =
      service_.AddShare(FakeShare{.id = "CodedB", .tree = tree, .code = "k3j4"});
  ASSERT_TRUE(OpenWithTheProgramsButton());

  window_.PutTextOnClipboard("链接: " + copied +
                             " 提取码: q9w8 复制这段内容后打开手机App，操作更方便哦");
  SetBoxText(Box::kShare, Text());
  window_.Paste(kShareBox);
  window_.Click(kResolveButton);
  ASSERT_TRUE(window_.WaitUntil([this] { return !button_->Running(); }));
  EXPECT_EQ(GetBoxText(Box::kResult), Lines(service_, "CodedA", tree));

  Resolve(typed + "?pwd=k3j4");
  EXPECT_EQ(GetBoxText(Box::kResult), Lines(service_, "CodedB", tree));
}

// While the service holds each listing answer back for a second, the window answers every
// question asked of it from another thread within a second, and says how far the run got.
TEST_F(ProgramWindow, AnswersWhileTheServiceHoldsEachListingBackAndSaysHowFarItGot) {
  const Tree tree = Joined({Files("p", 2), Files("q", 2), Files("r", 2)});
  const std::string url =
      service_.AddShare(FakeShare{.id = "Slow", .tree = tree, .listingDelayMs = 1000});
  ASSERT_TRUE(OpenWithTheProgramsButton());
  SetBoxText(Box::kShare, Text(url));
  window_.StartAsking();
  window_.Click(kResolveButton);
  window_.Click(kResolveButton);  // a second click while it works starts nothing
  std::vector<std::string> seen;
  ASSERT_TRUE(window_.WaitUntil([&] {
    const std::string text = window_.ControlText(kResultBox);
    if (seen.empty() || seen.back() != text) seen.push_back(text);
    return !button_->Running();
  }));
  const Answering answering = window_.StopAsking();
  std::printf("asked %d times, longest wait for an answer %lld ms\n", answering.asked,
              answering.longestWaitMs);
  RecordProperty("longestWaitMs", std::to_string(answering.longestWaitMs));
  EXPECT_GT(answering.asked, 0);
  EXPECT_EQ(answering.unanswered, 0);
  EXPECT_THAT(seen, ::testing::Contains("正在读取文件列表：已找到 2 个文件"));
  EXPECT_EQ(GetBoxText(Box::kResult), Lines(service_, "Slow", tree));
  EXPECT_EQ(service_.TargetsStartingWith("/s/1Slow").size(), 1u);
}

// Closed while it works: the run ends with the request under way, and no other goes out.
TEST_F(ProgramWindow, ClosedWhileItWorksTheRunEndsWithTheRequestUnderWay) {
  const Tree tree =
      Joined({Files("p", 2), Files("q", 2), Files("r", 2), Files("s", 2), Files("t", 2)});
  const std::string url =
      service_.AddShare(FakeShare{.id = "Closed", .tree = tree, .listingDelayMs = 1000});
  ASSERT_TRUE(OpenWithTheProgramsButton());
  SetBoxText(Box::kShare, Text(url));
  window_.Click(kResolveButton);
  ASSERT_TRUE(window_.WaitUntil(
      [this] { return window_.ControlText(kResultBox).starts_with("正在读取文件列表"); }));
  window_.Close();
  const std::size_t listedBefore = service_.TargetsStartingWith("/share/list").size();
  button_.reset();  // as the program ends once its window is closed
  const std::size_t listed = service_.TargetsStartingWith("/share/list").size();
  EXPECT_LE(listed, listedBefore + 1);
  EXPECT_LT(listed, 5u);
  EXPECT_TRUE(service_.TargetsStartingWith("/api/sharedownload").empty());
}

}  // namespace
}  // namespace quorvel::testing_support
