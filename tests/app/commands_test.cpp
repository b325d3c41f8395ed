// The clipboard algorithms, the start-up prefill and the copy and browser commands, run against
// a fake platform that records every call: what is asked of the clipboard, in which order, and
// what reaches the message box and the shell.
#include "app/commands.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/boxes.h"
#include "app/clipboard_text.h"
#include "app/main_window.h"
#include "app/prefill.h"
#include "platform/clipboard.h"
#include "platform/shell.h"
#include "platform/ui.h"
#include "support/text_printing.h"

namespace quorvel {
namespace {

using platform::GlobalHandle;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing_support::T;

// ---- The fake platform -----------------------------------------------------------------------

struct FakePlatform {
  // Clipboard: its data (absent: no CF_TEXT), and the operations that fail.
  std::optional<std::string> clipboard;
  // Each flag makes the matching fake call fail: open returns false, alloc and set return kNone,
  // and lock returns nullptr. A test sets them before calling the code under test.
  bool openFails = false, allocFails = false, lockFails = false, setFails = false;
  // Block handle -> its bytes, with nothing after them (a std::string would add a zero byte).
  std::map<std::uintptr_t, std::vector<char>> blocks;
  // The handle counter only counts up, so no handle is reused within a test, and a block that is
  // never freed or handed over stays visible in `blocks`.
  std::uintptr_t nextBlock = 1;
  // Holds the names of the clipboard and memory calls in the order they came. GlobalSize and the
  // control, message and shell functions are not recorded, so ElementsAre checks see only the
  // clipboard steps.
  std::vector<std::string> calls;

  // Reading through operator[] makes a control that was never set read as the empty text.
  std::map<int, Text> controls;
  std::map<int, int> carets;                    // byte offsets; 0 where none is set
  std::vector<std::pair<Text, Text>> messages;  // text, caption
  std::vector<Text> opened;
};

// The platform functions below take no context, so they reach the running test's state through
// this pointer. It is set only between SetUp and TearDown, and any call outside that window
// dereferences null.
FakePlatform* fake = nullptr;

class WithFakePlatform : public ::testing::Test {
 protected:
  void SetUp() override { fake = &platform_; }
  void TearDown() override { fake = nullptr; }
  // Each test gets a fresh instance. Tests that assign `platform_ = {}` part-way start over on the
  // same object, so `fake` stays valid.
  FakePlatform platform_;
};

}  // namespace

namespace platform {

// Each fake records its name before doing anything else, so a call that fails still shows in
// `calls`.
bool OpenClipboard() {
  fake->calls.push_back("OpenClipboard");
  return !fake->openFails;
}
bool CloseClipboard() {
  fake->calls.push_back("CloseClipboard");
  return true;
}
// Emptying drops the data at once, so a write that fails later leaves no text at all.
bool EmptyClipboard() {
  fake->calls.push_back("EmptyClipboard");
  fake->clipboard.reset();
  return true;
}
// Only CF_TEXT is served. Every read copies the text into a new block, so two reads never share a
// block, and the reader does not free it.
GlobalHandle GetClipboardData(unsigned format) {
  fake->calls.push_back("GetClipboardData");
  if (format != kCfText || !fake->clipboard) return GlobalHandle::kNone;
  fake->blocks[fake->nextBlock].assign(fake->clipboard->begin(), fake->clipboard->end());
  return static_cast<GlobalHandle>(fake->nextBlock++);
}
// The clipboard takes the bytes as they are, including any zero byte the writer placed, and erases
// the block: after a successful write `blocks` is empty. On refusal the block stays, and the
// caller must free it. `at` throws for a handle that was never allocated.
GlobalHandle SetClipboardData(unsigned format, GlobalHandle memory) {
  fake->calls.push_back("SetClipboardData");
  if (fake->setFails || format != kCfText) return GlobalHandle::kNone;
  const std::vector<char>& block = fake->blocks.at(static_cast<std::uintptr_t>(memory));
  fake->clipboard = std::string(block.begin(), block.end());
  fake->blocks.erase(static_cast<std::uintptr_t>(memory));
  return memory;
}
// The flags and size go into the call record as decimal numbers. The expected size counts the zero
// byte, so "new" gives "GlobalAlloc 66 4". The block is zero-filled and exactly `bytes` long.
GlobalHandle GlobalAlloc(unsigned flags, std::size_t bytes) {
  fake->calls.push_back("GlobalAlloc " + std::to_string(flags) + " " + std::to_string(bytes));
  if (fake->allocFails) return GlobalHandle::kNone;
  fake->blocks[fake->nextBlock].assign(bytes, '\0');
  return static_cast<GlobalHandle>(fake->nextBlock++);
}
// Returns the block's own storage, which stays valid until the block is erased.
void* GlobalLock(GlobalHandle memory) {
  fake->calls.push_back("GlobalLock");
  if (fake->lockFails) return nullptr;
  return fake->blocks.at(static_cast<std::uintptr_t>(memory)).data();
}
bool GlobalUnlock(GlobalHandle) {
  fake->calls.push_back("GlobalUnlock");
  return false;
}
// It gives the block's exact length, the only bound on a block without a zero byte. Because it is
// not recorded, a reader may call it freely without changing the expected call lists.
std::size_t GlobalSize(GlobalHandle memory) {
  return fake->blocks.at(static_cast<std::uintptr_t>(memory)).size();
}
// Returns kNone, as the platform does when freeing succeeds.
GlobalHandle GlobalFree(GlobalHandle memory) {
  fake->calls.push_back("GlobalFree");
  fake->blocks.erase(static_cast<std::uintptr_t>(memory));
  return GlobalHandle::kNone;
}

Text GetControlText(int control) { return fake->controls[control]; }
void SetControlText(int control, const Text& text) { fake->controls[control] = text; }
// Start and end are equal: a caret with no selection.
EditSelection GetEditSelection(int control) {
  return {.start = fake->carets[control], .end = fake->carets[control]};
}
void ShowMessageBox(const Text& text, const Text& caption) {
  fake->messages.emplace_back(text, caption);
}
void ShellOpen(const Text& target) { fake->opened.push_back(target); }

}  // namespace platform

namespace {

// ---- Clipboard read ----------------------------------------------------------------------------

using ClipboardRead = WithFakePlatform;

// The eight-byte length is needed because the literal holds a zero at index 4, where a plain
// literal would end. The call list shows unlocking before closing and no EmptyClipboard.
TEST_F(ClipboardRead, TakesTheTextUpToItsZeroByteAndClosesTheClipboard) {
  platform_.clipboard = std::string("ab\xB8\xB4\0junk", 8);
  EXPECT_EQ(ReadClipboardText(), T("ab\xB8\xB4"));
  EXPECT_THAT(platform_.calls, ElementsAre("OpenClipboard", "GetClipboardData", "GlobalLock",
                                           "GlobalUnlock", "CloseClipboard"));
  EXPECT_TRUE(platform_.clipboard.has_value());  // reading leaves it as it was
}

TEST_F(ClipboardRead, NeverReadsPastTheEndOfDataWithoutAZeroByte) {
  platform_.clipboard = std::string("http://pan.baidu.com/s/1");  // its block holds no zero byte
  EXPECT_EQ(ReadClipboardText(), T("http://pan.baidu.com/s/1"));
}

// Each failure stage is shown. A failed open is not followed by a close. A clipboard with no text
// is still closed. A failed lock closes without unlocking.
TEST_F(ClipboardRead, GivesTheEmptyTextWhenItCannotReadTheText) {
  platform_.openFails = true;
  EXPECT_EQ(ReadClipboardText(), Text());
  EXPECT_THAT(platform_.calls, ElementsAre("OpenClipboard"));

  // Assigning `{}` resets every field, failures and records alike.
  platform_ = {};  // open, but no text on it
  EXPECT_EQ(ReadClipboardText(), Text());
  EXPECT_THAT(platform_.calls, ElementsAre("OpenClipboard", "GetClipboardData", "CloseClipboard"));

  platform_ = {};
  platform_.clipboard = "text";
  platform_.lockFails = true;
  EXPECT_EQ(ReadClipboardText(), Text());
  EXPECT_THAT(platform_.calls,
              ElementsAre("OpenClipboard", "GetClipboardData", "GlobalLock", "CloseClipboard"));
}

// ---- Clipboard write ---------------------------------------------------------------------------

using ClipboardWrite = WithFakePlatform;

// Six bytes are allocated: five of text plus the zero byte. The empty `blocks` shows the memory
// went to the clipboard.
TEST_F(ClipboardWrite, PlacesTheTextWithItsZeroByteInMovableZeroedMemory) {
  platform_.clipboard = "old";
  EXPECT_TRUE(WriteClipboardText(T("a\r\n\xB8\xB4")));
  EXPECT_EQ(platform_.clipboard, std::string("a\r\n\xB8\xB4\0", 6));
  EXPECT_THAT(platform_.calls,
              ElementsAre("OpenClipboard", "EmptyClipboard", "GlobalAlloc 66 6", "GlobalLock",
                          "GlobalUnlock", "SetClipboardData", "CloseClipboard"));
  EXPECT_THAT(platform_.blocks, IsEmpty());
}

TEST_F(ClipboardWrite, AClipboardThatCannotBeOpenedKeepsWhatItHeld) {
  platform_.clipboard = "old";
  platform_.openFails = true;
  EXPECT_FALSE(WriteClipboardText(T("new")));
  EXPECT_EQ(platform_.clipboard, "old");
  EXPECT_THAT(platform_.calls, ElementsAre("OpenClipboard"));
}

// The clipboard was emptied before allocating, so its old text is lost even though the write
// fails.
TEST_F(ClipboardWrite, WithoutMemoryTheClipboardIsLeftEmptyAndClosed) {
  platform_.clipboard = "old";
  platform_.allocFails = true;
  EXPECT_FALSE(WriteClipboardText(T("new")));
  EXPECT_FALSE(platform_.clipboard.has_value());
  EXPECT_THAT(platform_.calls,
              ElementsAre("OpenClipboard", "EmptyClipboard", "GlobalAlloc 66 4", "CloseClipboard"));
}

// Whether the clipboard refuses the memory or the lock fails, the block is freed before closing.
// After a failed lock there is no unlock.
TEST_F(ClipboardWrite, MemoryTheClipboardRefusesIsFreedAndReportedAsFailure) {
  platform_.setFails = true;
  EXPECT_FALSE(WriteClipboardText(T("new")));
  EXPECT_THAT(platform_.calls,
              ElementsAre("OpenClipboard", "EmptyClipboard", "GlobalAlloc 66 4", "GlobalLock",
                          "GlobalUnlock", "SetClipboardData", "GlobalFree", "CloseClipboard"));
  EXPECT_THAT(platform_.blocks, IsEmpty());

  platform_ = {};
  platform_.lockFails = true;
  EXPECT_FALSE(WriteClipboardText(T("new")));
  EXPECT_THAT(platform_.calls, ElementsAre("OpenClipboard", "EmptyClipboard", "GlobalAlloc 66 4",
                                           "GlobalLock", "GlobalFree", "CloseClipboard"));
}

// ---- Prefill -----------------------------------------------------------------------------------

struct PrefillCase {
  // Absent means the clipboard holds no text format.
  std::optional<std::string> clipboard;
  const char* shareBox;
};

class Prefill : public WithFakePlatform, public ::testing::WithParamInterface<PrefillCase> {};

// The result box must read empty afterwards in every case.
TEST_P(Prefill, TakesOnlyAShareAddressAndTakesItWhole) {
  platform_.clipboard = GetParam().clipboard;
  PrefillShareBox();
  EXPECT_EQ(platform_.controls[kShareBox], T(GetParam().shareBox));
  EXPECT_EQ(platform_.controls[kResultBox], Text());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Prefill,
    ::testing::Values(PrefillCase{"http://pan.baidu.com/", "http://pan.baidu.com/"},
                      PrefillCase{"http://pan.baidu.com/s/1abc\r\nsecond line\r\n",
                                  "http://pan.baidu.com/s/1abc\r\nsecond line\r\n"},
                      PrefillCase{"http://pan.baidu.com/s/ \xB7\xD6 ",
                                  "http://pan.baidu.com/s/ \xB7\xD6 "},
                      PrefillCase{"http://pan.baidu.com", ""},       // shorter than the prefix
                      PrefillCase{"https://pan.baidu.com/s/1", ""},  // another scheme
                      PrefillCase{"HTTP://pan.baidu.com/s/1", ""},   // letter case counts
                      PrefillCase{"http://PAN.baidu.com/s/1", ""},
                      PrefillCase{" http://pan.baidu.com/s/1", ""},  // a space before it
                      PrefillCase{"", ""},                           // empty text
                      PrefillCase{std::nullopt, ""}));               // no text at all (a picture)

// Even when the clipboard cannot be read, what the user typed is not cleared.
TEST_F(WithFakePlatform, PrefillLeavesTheShareBoxAloneWhenTheClipboardCannotBeOpened) {
  platform_.openFails = true;
  platform_.controls[kShareBox] = T("typed");
  PrefillShareBox();
  EXPECT_EQ(platform_.controls[kShareBox], T("typed"));
}

// ---- Copy --------------------------------------------------------------------------------------

using Copy = WithFakePlatform;

// Clicking twice per text shows that each copy repeats the write and confirms again. Texts of only
// spaces or only a line break show that any non-empty text is copied, followed by its zero byte.
TEST_F(Copy, CopiesAnyTextTheResultBoxHoldsAndConfirmsEachTime) {
  for (const char* text :
       {"http:\\\\d.pcs.baidu.com\\file\\x?fid=1", "  ", "\r\n", "line 1\r\nline 2"}) {
    platform_.controls[kResultBox] = T(text);
    platform_.messages.clear();
    CopyResult();
    CopyResult();
    EXPECT_EQ(platform_.clipboard, std::string(text) + '\0');
    ASSERT_EQ(platform_.messages.size(), 2u) << text;
    // "复制成功！" with the full-width exclamation mark A3 A1, under "友情提示".
    EXPECT_EQ(platform_.messages[1].first, T("\xB8\xB4\xD6\xC6\xB3\xC9\xB9\xA6\xA3\xA1"));
    EXPECT_EQ(platform_.messages[1].second, T("\xD3\xD1\xC7\xE9\xCC\xE1\xCA\xBE"));
    EXPECT_EQ(platform_.controls[kResultBox], T(text));  // the box is only read
  }
}

// An empty result box causes no clipboard call at all, not even an open, and no message.
TEST_F(Copy, DoesNothingForAnEmptyBoxAndShowsNothingWhenTheWriteFails) {
  platform_.clipboard = "old";
  CopyResult();
  EXPECT_THAT(platform_.calls, IsEmpty());
  EXPECT_THAT(platform_.messages, IsEmpty());

  platform_.controls[kResultBox] = T("address");
  platform_.openFails = true;
  CopyResult();
  EXPECT_EQ(platform_.clipboard, "old");
  EXPECT_THAT(platform_.messages, IsEmpty());
}

// ---- Browser -----------------------------------------------------------------------------------

class Browser : public WithFakePlatform,
                public ::testing::WithParamInterface<std::pair<const char*, bool>> {};

// Whether it opens or not, the browser command never shows a message box.
TEST_P(Browser, HandsOnlyWebAddressesToTheShell) {
  const auto [text, opened] = GetParam();
  platform_.controls[kResultBox] = T(text);
  OpenResultInBrowser();
  if (opened) {
    EXPECT_THAT(platform_.opened, ElementsAre(T(text)));
  } else {
    EXPECT_THAT(platform_.opened, IsEmpty());
  }
  EXPECT_THAT(platform_.messages, IsEmpty());
}

// Each text that opens starts with "http:" in any letter case, backslashes included. Everything
// else stays with the program: empty text, "http" without a colon, a leading space, other schemes,
// file paths, plain words and the failure message.
INSTANTIATE_TEST_SUITE_P(
    Cases, Browser,
    ::testing::Values(std::pair{"http://d.pcs.baidu.com/file/x?fid=1", true},
                      std::pair{"http:\\\\d.pcs.baidu.com\\file\\x?fid=1", true},
                      std::pair{"hTtP:", true}, std::pair{"", false}, std::pair{"http", false},
                      std::pair{" http://host/", false}, std::pair{"httpx://host/", false},
                      std::pair{"file:///etc/passwd", false},
                      std::pair{"C:\\Windows\\System32\\calc.exe", false},
                      std::pair{"\\\\server\\share\\run.exe", false}, std::pair{"calc", false},
                      std::pair{"javascript:alert(1)", false},
                      // The failure message that a failed resolve leaves there.
                      std::pair{"\xBD\xE2\xCE\xF6\xCA\xA7\xB0\xDC\xA3\xBA\r\n", false}));

// A box of several lines hands over the line that holds the caret, and only a web address.
TEST_F(WithFakePlatform, TheBrowserButtonTakesTheCaretsLineOfSeveral) {
  // The first line is 10 bytes long, with CR LF at offsets 10 and 11, so the second line starts at
  // 12 and a caret at 15 lies inside it.
  const std::string three = "http://d/1\r\nhttp://d/22\r\nhttp://d/333";
  const std::string partial = "http://d/1\r\n\xBD\xE2\xCE\xF6\xCA\xA7\xB0\xDC\xA3\xBA";
  struct Case {
    const char* name;
    std::string text;
    int caret;
    std::optional<std::string> opened;
  };
  // In the last case the text is 12 bytes, so caret 12 sits on the empty line after the final
  // break and nothing opens.
  const Case cases[] = {
      {"the first line, where the caret starts", three, 0, "http://d/1"},
      {"at the end of the first line", three, 10, "http://d/1"},
      {"at the start of the second line", three, 12, "http://d/22"},
      {"inside the second line", three, 15, "http://d/22"},
      {"at the end of the text, as after Ctrl+End", three, static_cast<int>(three.size()),
       "http://d/333"},
      {"an address and a line of other text", "HTTPS://host/a\r\nsecond line", 0, "HTTPS://host/a"},
      {"the failure message under the addresses", partial, static_cast<int>(partial.size()),
       std::nullopt},
      {"the empty line after a last line break", "http://d/1\r\n", 12, std::nullopt},
  };
  // `platform_` persists across the loop, so each case clears `opened` and sets its own caret.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform_.opened.clear();
    platform_.controls[kResultBox] = T(c.text);
    platform_.carets[kResultBox] = c.caret;
    OpenResultInBrowser();
    if (c.opened) {
      EXPECT_THAT(platform_.opened, ElementsAre(T(*c.opened)));
    } else {
      EXPECT_THAT(platform_.opened, IsEmpty());
    }
  }
}

}  // namespace
}  // namespace quorvel
