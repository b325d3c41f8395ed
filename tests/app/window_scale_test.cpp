// The main window on Windows at the display's scale: its client area, frame and place, its
// controls' places, fonts and captions, and its icons at the DPI that Windows gives it, and what
// it does when it moves to a monitor of another scale. CTest runs this program under Wine at 96
// DPI, in the session of the other window tests, and at 120, 144 and 192 DPI in a session whose
// display it sets to each (QUORVEL_TEST_DPI names the DPI a run is meant to have).
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/boxes.h"
#include "app/resolve_button.h"
#include "support/fake_share_service.h"
#include "support/fake_shares.h"
#include "window_driver.h"

namespace quorvel::testing_support {
namespace {

constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;

// The description's pixels at `dpi`: scaled by dpi / 96, rounded to the nearest pixel.
int AtDpi(int pixels, int dpi) { return (pixels * dpi + 48) / 96; }

Place AtDpi(const platform::ControlDescription& control, int dpi) {
  return {AtDpi(control.x, dpi), AtDpi(control.y, dpi), AtDpi(control.width, dpi),
          AtDpi(control.height, dpi)};
}

// Functions of Windows 10 1607, which Wine 8 has.
template <typename Fn>
Fn* User32(const char* name) {
  return reinterpret_cast<Fn*>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), name)));
}

int DpiOf(HWND window) {
  static auto* const getDpiForWindow = User32<UINT WINAPI(HWND)>("GetDpiForWindow");
  return static_cast<int>(getDpiForWindow(window));
}

int MetricAt(int index, int dpi) {
  static auto* const getMetric = User32<int WINAPI(int, UINT)>("GetSystemMetricsForDpi");
  return getMetric(index, static_cast<UINT>(dpi));
}

// The outer size of a window of the main window's style around a client area of this size.
SIZE FrameAround(int clientWidth, int clientHeight, int dpi) {
  static auto* const adjust =
      User32<BOOL WINAPI(RECT*, DWORD, BOOL, DWORD, UINT)>("AdjustWindowRectExForDpi");
  RECT frame{0, 0, clientWidth, clientHeight};
  adjust(&frame, kWindowStyle, FALSE, 0, static_cast<UINT>(dpi));
  return {frame.right - frame.left, frame.bottom - frame.top};
}

SIZE FrameAtDpi(int dpi) {
  const platform::WindowDescription& window = MainWindowDescription();
  return FrameAround(AtDpi(window.ClientWidth(), dpi), AtDpi(window.ClientHeight(), dpi), dpi);
}

LOGFONTW FontOf(HGDIOBJ font) {
  LOGFONTW logFont{};
  GetObjectW(font, sizeof logFont, &logFont);
  return logFont;
}

std::string Rect(const RECT& rect) {
  return std::to_string(rect.left) + "," + std::to_string(rect.top) + " " +
         std::to_string(rect.right - rect.left) + "x" + std::to_string(rect.bottom - rect.top);
}

class MainWindowAtScale : public WindowTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(window_.Open());
    window = window_.NativeWindow();
    dpi = DpiOf(window);
  }

  // Each control at its scaled place, wholly inside `client`, in the GUI font at `atDpi`.
  void ExpectLaidOutAt(int atDpi, const RECT& client) {
    const HGDIOBJ stockFont = GetStockObject(DEFAULT_GUI_FONT);
    for (int i = 0; i < static_cast<int>(MainWindowDescription().controls.size()); ++i) {
      const platform::ControlDescription& description = MainWindowDescription().controls[i];
      SCOPED_TRACE(description.id);
      const Place place = window_.Control(i).place;
      EXPECT_EQ(place, AtDpi(description, atDpi));
      EXPECT_GE(place.x, 0);
      EXPECT_GE(place.y, 0);
      EXPECT_LE(place.x + place.width, client.right);
      EXPECT_LE(place.y + place.height, client.bottom);
      // Windows made the stock font for the display's DPI; at another, the same font scaled.
      const auto font =
          reinterpret_cast<HGDIOBJ>(SendMessageW(window_.NativeControl(i), WM_GETFONT, 0, 0));
      if (atDpi == dpi) {
        EXPECT_EQ(font, stockFont);
      } else {
        EXPECT_EQ(FontOf(font).lfHeight, MulDiv(FontOf(stockFont).lfHeight, atDpi, dpi));
        EXPECT_EQ(std::wstring(FontOf(font).lfFaceName), FontOf(stockFont).lfFaceName);
      }
    }
  }

  void ExpectIconsAt(int atDpi) {
    const auto icon = [this](WPARAM which) {
      return IconSize(reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, which, 0)));
    };
    EXPECT_EQ(icon(ICON_BIG), MetricAt(SM_CXICON, atDpi));
    EXPECT_EQ(icon(ICON_SMALL), MetricAt(SM_CXSMICON, atDpi));
    EXPECT_EQ(MetricAt(SM_CXICON, atDpi), AtDpi(32, atDpi));  // the resource has these sizes
  }

  HWND window = nullptr;
  int dpi = 0;
};

TEST_F(MainWindowAtScale, HasItsClientAreaScaledInTheFrameOfItsDpiCentred) {
  const char* expected = std::getenv("QUORVEL_TEST_DPI");
  ASSERT_NE(expected, nullptr) << "QUORVEL_TEST_DPI is not set";
  ASSERT_EQ(dpi, std::atoi(expected)) << "the display's DPI is not the one this run sets";

  RECT client{};
  GetClientRect(window, &client);
  EXPECT_EQ(client.right, AtDpi(554, dpi));
  EXPECT_EQ(client.bottom, AtDpi(341, dpi));
  RECT frame{};
  GetWindowRect(window, &frame);
  const SIZE size = FrameAtDpi(dpi);
  EXPECT_EQ(frame.right - frame.left, size.cx);
  EXPECT_EQ(frame.bottom - frame.top, size.cy);
  EXPECT_EQ(frame.left, (GetSystemMetrics(SM_CXSCREEN) - size.cx) / 2);
  EXPECT_EQ(frame.top, (GetSystemMetrics(SM_CYSCREEN) - size.cy) / 2);
}

TEST_F(MainWindowAtScale, EachControlHasItsPlaceScaledInsideTheClientAreaAndTheGuiFont) {
  RECT client{};
  GetClientRect(window, &client);
  ExpectLaidOutAt(dpi, client);
  ExpectIconsAt(dpi);
}

// A caption that does not fit wraps onto a second line that the button cuts off. The label has
// the button's width less its 3-D edge and the focus rectangle inside it, twice the edge a side.
TEST_F(MainWindowAtScale, EachButtonCaptionFitsOnOneLineInTheButtonsFont) {
  const int edge = MetricAt(SM_CXEDGE, dpi);
  for (int button : {kResolveButton, kCopyButton, kBrowserButton}) {
    SCOPED_TRACE(MainWindowDescription().controls[button].id);
    HWND control = window_.NativeControl(button);
    RECT inside{};
    GetClientRect(control, &inside);
    wchar_t caption[64] = {};
    GetWindowTextW(control, caption, 64);
    HDC dc = GetDC(control);
    const HGDIOBJ before =
        SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0)));
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    RECT label{0, 0, inside.right - 4 * edge, 0};
    DrawTextW(dc, caption, -1, &label, DT_CALCRECT | DT_WORDBREAK | DT_CENTER);
    SelectObject(dc, before);
    ReleaseDC(control, dc);
    EXPECT_EQ(label.bottom, metrics.tmHeight) << "the caption takes more than one line";
    EXPECT_LE(label.right, inside.right - 4 * edge);
    EXPECT_LE(label.bottom, inside.bottom - 2 * edge);
  }
}

// Windows tells a window of per-monitor awareness that its DPI changes (moved to a monitor of
// another scale, or the scale changed) with WM_DPICHANGED, after asking it for its outer size at
// the new DPI with WM_GETDPISCALEDSIZE. Wine has one DPI for every monitor and sends neither:
// the test sends them as Windows would.
TEST_F(MainWindowAtScale, OnAChangeOfDpiTakesTheSuggestedRectangleAndLaysItselfOutAgain) {
  constexpr UINT kGetDpiScaledSize = 0x02E4;     // WM_GETDPISCALEDSIZE
  for (int newDpi : {96, 120, 144, 192, dpi}) {  // back to its own at the end
    SCOPED_TRACE(std::to_string(newDpi) + " DPI");
    SIZE size{};
    EXPECT_TRUE(SendMessageW(window, kGetDpiScaledSize, static_cast<WPARAM>(newDpi),
                             reinterpret_cast<LPARAM>(&size)));
    EXPECT_EQ(size.cx, FrameAtDpi(newDpi).cx);
    EXPECT_EQ(size.cy, FrameAtDpi(newDpi).cy);

    const RECT suggested{40, 30, 40 + size.cx, 30 + size.cy};
    SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(newDpi, newDpi),
                 reinterpret_cast<LPARAM>(&suggested));
    RECT frame{};
    GetWindowRect(window, &frame);
    EXPECT_EQ(Rect(frame), Rect(suggested));
    // Wine keeps drawing the frame of its one DPI: the client area that Windows would leave
    // inside the suggested rectangle is the window's own, scaled to the new DPI.
    const RECT client{0, 0, AtDpi(554, newDpi), AtDpi(341, newDpi)};
    ExpectLaidOutAt(newDpi, client);
    ExpectIconsAt(newDpi);
  }
}

// A folder share's addresses in the result box at the display's scale: each begins a line of the
// box (a long one wraps onto more), the box shows the first from its top, and Ctrl+End takes the
// caret to the last, which the browser button then opens.
TEST_F(MainWindowAtScale, AFolderSharesAddressesEachBeginALineOfTheResultBox) {
  FakeShareService service;
  const std::string url = service.AddShare(
      FakeShare{.id = "Scaled", .tree = {{"x/1.txt", "1"}, {"x/2.txt", "2"}, {"y/3.txt", "3"}}});
  ResolveButton button{Text(service.ApiHost())};
  ASSERT_TRUE(window_.Open({.resolve = [&button] { button.Click(); },
                            .copy = CopyResult,
                            .openInBrowser = OpenResultInBrowser},
                           [&button](int timer) { button.OnTimer(timer); }));
  SetBoxText(Box::kShare, Text(url));
  window_.Click(kResolveButton);
  ASSERT_TRUE(window_.WaitUntil([&button] { return !button.Running(); }));

  std::vector<std::string> addresses;
  for (const char* path : {"x/1.txt", "x/2.txt", "y/3.txt"}) {
    addresses.push_back(ShownAddress(Text(service.FileLink("Scaled", path))).str());
  }
  EXPECT_EQ(window_.ControlText(kResultBox),
            addresses[0] + "\r\n" + addresses[1] + "\r\n" + addresses[2]);
  HWND box = window_.NativeControl(kResultBox);
  WPARAM start = 0;  // the addresses are ASCII: a byte is a character
  for (const std::string& address : addresses) {
    SCOPED_TRACE(address);
    const LRESULT line = SendMessageW(box, EM_LINEFROMCHAR, start, 0);
    EXPECT_EQ(SendMessageW(box, EM_LINEINDEX, static_cast<WPARAM>(line), 0),
              static_cast<LRESULT>(start));
    start += address.size() + 2;
  }
  EXPECT_EQ(SendMessageW(box, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
  window_.PressCtrlEnd(kResultBox);
  window_.Click(kBrowserButton);
  EXPECT_EQ(window_.ShellOpened(), std::vector<std::string>{addresses[2]});
}

}  // namespace
}  // namespace quorvel::testing_support
