// The main window's checks that exist on Windows only: the frame's size, the class's background
// and icon resource, and the styles and font of the USER controls beyond what the window driver
// reads from them. The behaviours both platforms share are in window_test.cpp.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>

#include "window_driver.h"

namespace quorvel::testing_support {
namespace {

class MainWindowOnWindows : public WindowTest {};

TEST_F(MainWindowOnWindows, IsAFrameOf560By366OnTheButtonFaceWithTheProgramsIcon) {
  ASSERT_TRUE(window_.Open());
  HWND window = window_.NativeWindow();
  RECT frame;
  GetWindowRect(window, &frame);
  EXPECT_EQ(frame.right - frame.left, 560);
  EXPECT_EQ(frame.bottom - frame.top, 366);
  RECT client;
  GetClientRect(window, &client);
  std::printf("client area %ldx%ld\n", client.right, client.bottom);
  EXPECT_EQ(GetClassLongPtrW(window, GCLP_HBRBACKGROUND), COLOR_BTNFACE + 1);
  // The icon resource: its 32-pixel image is the big icon, its 16-pixel one the small icon.
  EXPECT_EQ(IconSize(reinterpret_cast<HICON>(GetClassLongPtrW(window, GCLP_HICON))), 32);
  EXPECT_EQ(IconSize(reinterpret_cast<HICON>(GetClassLongPtrW(window, GCLP_HICONSM))), 16);
}

TEST_F(MainWindowOnWindows, ControlsHaveTheirStylesTheDefaultGuiFontAndEditBoxesASunkenEdge) {
  ASSERT_TRUE(window_.Open());
  constexpr LONG kPushButton = BS_CENTER | BS_VCENTER | BS_MULTILINE;  // caption centred, wrapped
  constexpr LONG kNoneInAnEditBox = ES_UPPERCASE | ES_LOWERCASE | ES_NOHIDESEL;
  struct Expected {
    int control;
    LONG styles;        // all of them set
    LONG absentStyles;  // none of them set
    bool sunkenEdge;    // WS_EX_CLIENTEDGE
  };
  const Expected controls[] = {
      {kShareFrame, 0, 0, false},
      {kShareBox, 0, kNoneInAnEditBox, true},
      {kResultFrame, 0, 0, false},
      {kResultBox, ES_AUTOVSCROLL | ES_WANTRETURN, kNoneInAnEditBox, true},
      {kResolveButton, kPushButton, 0, false},
      {kCopyButton, kPushButton, 0, false},
      {kBrowserButton, kPushButton, 0, false},
  };
  for (const Expected& expected : controls) {
    SCOPED_TRACE(MainWindowDescription().controls[expected.control].id);
    HWND control = window_.NativeControl(expected.control);
    const LONG style = GetWindowLongW(control, GWL_STYLE);
    EXPECT_EQ(style & expected.styles, expected.styles);
    EXPECT_EQ(style & expected.absentStyles, 0);
    EXPECT_EQ((GetWindowLongW(control, GWL_EXSTYLE) & WS_EX_CLIENTEDGE) != 0, expected.sunkenEdge);
    EXPECT_EQ(SendMessageW(control, WM_GETFONT, 0, 0),
              reinterpret_cast<LRESULT>(GetStockObject(DEFAULT_GUI_FONT)));
  }
}

// The manifest asks for the common controls of version 6, whose buttons take the visual style.
// Only those buttons answer BCM_GETIDEALSIZE (with the size their caption needs); USER's own
// buttons answer 0.
TEST_F(MainWindowOnWindows, TheButtonsAreThoseOfTheCommonControlsOfVersion6) {
  ASSERT_TRUE(window_.Open());
  constexpr UINT kGetIdealSize = 0x1601;  // BCM_GETIDEALSIZE
  for (int control : {kShareFrame, kResultFrame, kResolveButton, kCopyButton, kBrowserButton}) {
    SCOPED_TRACE(MainWindowDescription().controls[control].id);
    SIZE ideal{};
    EXPECT_TRUE(SendMessageW(window_.NativeControl(control), kGetIdealSize, 0,
                             reinterpret_cast<LPARAM>(&ideal)));
  }
}

// Tab in the multi-line result box, handed to it by the dialog manager of the program's message
// loop (IsDialogMessageW), leaves it for the next tab stop, as Tab does from every other control:
// the box asks its parent with WM_NEXTDLGCTL, as it would ask a dialog. Shift+Tab asks for the
// stop before it.
TEST_F(MainWindowOnWindows, TabLeavesTheResultBoxThroughTheMessageLoopsDialogManager) {
  ASSERT_TRUE(window_.Open());
  HWND resultBox = window_.NativeControl(kResultBox);
  window_.Type(kResultBox, "typed");
  ASSERT_EQ(window_.FocusedControl(), kResultBox);
  MSG tab{};
  tab.hwnd = resultBox;
  tab.message = WM_KEYDOWN;
  tab.wParam = VK_TAB;
  tab.lParam = 0x000F0001;  // one press of the key with scan code 15
  EXPECT_TRUE(IsDialogMessageW(window_.NativeWindow(), &tab));
  EXPECT_EQ(window_.FocusedControl(), kResolveButton);
  EXPECT_EQ(window_.ControlText(kResultBox), "typed");  // no tab inserted

  SetFocus(resultBox);
  SendMessageW(window_.NativeWindow(), WM_NEXTDLGCTL, 1, 0);
  EXPECT_EQ(window_.FocusedControl(), kShareBox);
}

}  // namespace
}  // namespace quorvel::testing_support
