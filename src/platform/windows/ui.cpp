// The main window on Windows: a plain USER window with standard EDIT and BUTTON controls (those of
// the common controls of version 6, which the program's manifest asks for), drawn at the DPI of
// the monitor it is on.
#include "platform/ui.h"

#include <windows.h>
// Needs <windows.h> before it.
#include <ole2.h>

#include <algorithm>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/windows/bind_by_name.h"
#include "platform/windows/codepage_wstring.h"

namespace quorvel::platform {
namespace {

using windows::TextToWstring;
using windows::WstringToText;

constexpr wchar_t kWindowClass[] = L"QuorvelMainWindow";
// Control identifiers start above IDOK and IDCANCEL, which the dialog keys send.
constexpr int kFirstControlId = 100;
constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
// Sent before WM_DPICHANGED to windows of per-monitor awareness v2 (Windows 10 1703); the headers
// declare it only for that version.
constexpr UINT kGetDpiScaledSize = 0x02E4;  // WM_GETDPISCALEDSIZE

struct GdiObjectDeleter {
  void operator()(HGDIOBJ object) const { DeleteObject(object); }
};
using OwnedFont = std::unique_ptr<std::remove_pointer_t<HFONT>, GdiObjectDeleter>;
struct IconDeleter {
  void operator()(HICON icon) const { DestroyIcon(icon); }
};
using OwnedIcon = std::unique_ptr<std::remove_pointer_t<HICON>, IconDeleter>;

// The one main window of the program.
struct MainWindow {
  HWND window = nullptr;
  WindowDescription description{};
  WindowEvents events;
  std::vector<HWND> controls;
  HWND lastFocus = nullptr;
  // What the window shows at its DPI: the GUI font made for that DPI (null where the stock font
  // serves) and the icons of the matching sizes.
  OwnedFont scaledFont;
  OwnedIcon bigIcon, smallIcon;
};

MainWindow& TheWindow() {
  static MainWindow main;
  return main;
}

// --- Display scale ---
// The description's pixels are those of 96 DPI. Windows 10 1607 and later give each window the DPI
// of its monitor (GetDpiForWindow) and the frame and metrics for any DPI; Windows 8.1 gives the
// monitor's DPI (GetDpiForMonitor) but the frame and metrics of the system DPI only; older
// versions have one DPI for the whole system. Each newer function is bound where it exists.

constexpr int kBaseDpi = USER_DEFAULT_SCREEN_DPI;

// `pixels` at 96 DPI shown at `dpi`: rounded to the nearest pixel, halves away from zero.
int Scaled(int pixels, int dpi) { return MulDiv(pixels, dpi, kBaseDpi); }

// The DPI for which Windows made the stock objects and answers GetSystemMetrics.
int SystemDpi() {
  using GetDpiForSystemFn = UINT WINAPI();
  static auto* const getDpiForSystem =
      windows::BindIfPresent<GetDpiForSystemFn>("user32.dll", "GetDpiForSystem");
  if (getDpiForSystem != nullptr) return static_cast<int>(getDpiForSystem());
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi;
}

int WindowDpi(HWND window) {
  using GetDpiForWindowFn = UINT WINAPI(HWND);
  static auto* const getDpiForWindow =
      windows::BindIfPresent<GetDpiForWindowFn>("user32.dll", "GetDpiForWindow");
  if (getDpiForWindow != nullptr) return static_cast<int>(getDpiForWindow(window));
  using GetDpiForMonitorFn = HRESULT WINAPI(HMONITOR, int, UINT*, UINT*);
  static auto* const getDpiForMonitor =
      windows::BindIfPresent<GetDpiForMonitorFn>("shcore.dll", "GetDpiForMonitor");
  constexpr int kEffectiveDpi = 0;  // MDT_EFFECTIVE_DPI
  UINT x = 0, y = 0;
  if (getDpiForMonitor != nullptr &&
      SUCCEEDED(getDpiForMonitor(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), kEffectiveDpi,
                                 &x, &y))) {
    return static_cast<int>(y);
  }
  return SystemDpi();
}

// A system metric at `dpi`; where Windows gives metrics for its system DPI only, that one scaled.
int MetricAt(int index, int dpi) {
  using GetSystemMetricsForDpiFn = int WINAPI(int, UINT);
  static auto* const getSystemMetricsForDpi =
      windows::BindIfPresent<GetSystemMetricsForDpiFn>("user32.dll", "GetSystemMetricsForDpi");
  if (getSystemMetricsForDpi != nullptr) return getSystemMetricsForDpi(index, dpi);
  return MulDiv(GetSystemMetrics(index), dpi, SystemDpi());
}

// The outer size of the main window at `dpi`: the description's client area, scaled, inside the
// frame that Windows draws at that DPI.
SIZE FrameSizeAt(const WindowDescription& description, int dpi) {
  RECT frame{0, 0, Scaled(description.ClientWidth(), dpi), Scaled(description.ClientHeight(), dpi)};
  using AdjustWindowRectExForDpiFn = BOOL WINAPI(RECT*, DWORD, BOOL, DWORD, UINT);
  static auto* const adjustForDpi =
      windows::BindIfPresent<AdjustWindowRectExForDpiFn>("user32.dll", "AdjustWindowRectExForDpi");
  if (adjustForDpi != nullptr) {
    adjustForDpi(&frame, kWindowStyle, FALSE, 0, static_cast<UINT>(dpi));
  } else {
    AdjustWindowRectEx(&frame, kWindowStyle, FALSE, 0);
  }
  return {frame.right - frame.left, frame.bottom - frame.top};
}

// DEFAULT_GUI_FONT at `dpi`. Windows makes the stock font for the system DPI, which serves as it
// is there; at any other DPI the same font with its height scaled. Null for the stock font.
OwnedFont GuiFontAt(int dpi) {
  const int systemDpi = SystemDpi();
  if (dpi == systemDpi) return nullptr;
  LOGFONTW font{};
  if (GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font) != sizeof font) {
    return nullptr;
  }
  font.lfHeight = MulDiv(font.lfHeight, dpi, systemDpi);
  return OwnedFont(CreateFontIndirectW(&font));
}

// The program's icon at `size` pixels: the resource's image of that size, or the nearest scaled.
OwnedIcon ProgramIconAt(int size) {
  return OwnedIcon(static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), L"DEFAULT_ICON",
                                                 IMAGE_ICON, size, size, LR_DEFAULTCOLOR)));
}

HWND ControlWindow(int control) {
  const MainWindow& main = TheWindow();
  if (main.window == nullptr || control < 0 || control >= static_cast<int>(main.controls.size())) {
    return nullptr;
  }
  return main.controls[static_cast<std::size_t>(control)];
}

HWND CreateControl(HWND parent, const ControlDescription& control, int id) {
  DWORD style = WS_CHILD | WS_VISIBLE | (control.tabStop ? WS_TABSTOP : 0);
  DWORD exStyle = 0;
  const wchar_t* windowClass = L"BUTTON";
  switch (control.kind) {
    case ControlKind::kGroupBox:
      style |= BS_GROUPBOX;
      break;
    case ControlKind::kPushButton:
      style |= BS_PUSHBUTTON | BS_CENTER | BS_VCENTER | BS_MULTILINE;
      break;
    case ControlKind::kEditBox: {
      const EditSettings& edit = control.edit;
      windowClass = L"EDIT";
      exStyle = WS_EX_CLIENTEDGE;
      style |= edit.centred ? ES_CENTER : ES_LEFT;
      if (edit.multiLine) style |= ES_MULTILINE;
      if (edit.autoHScroll) style |= ES_AUTOHSCROLL;
      if (edit.autoVScroll) style |= ES_AUTOVSCROLL;
      if (edit.wantReturn) style |= ES_WANTRETURN;
      if (edit.verticalScrollBar) style |= WS_VSCROLL;
      break;
    }
  }
  // Made at the description's place; LayOut gives it its place and font at the window's DPI.
  const std::wstring text = TextToWstring(control.text);
  HWND child = CreateWindowExW(exStyle, windowClass, text.c_str(), style, control.x, control.y,
                               control.width, control.height, parent,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                               GetModuleHandleW(nullptr), nullptr);
  if (child == nullptr) return nullptr;
  if (control.kind == ControlKind::kEditBox) SendMessageW(child, EM_SETLIMITTEXT, 0, 0);
  return child;
}

// Places the controls, and gives them the GUI font and the window its icons, for `dpi`. What was
// made for the DPI before is destroyed once nothing uses it any more.
void LayOut(MainWindow& main, int dpi) {
  OwnedFont scaledFont = GuiFontAt(dpi);
  HFONT font = scaledFont != nullptr ? scaledFont.get()
                                     : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  for (std::size_t i = 0; i < main.controls.size(); ++i) {
    const ControlDescription& control = main.description.controls[i];
    MoveWindow(main.controls[i], Scaled(control.x, dpi), Scaled(control.y, dpi),
               Scaled(control.width, dpi), Scaled(control.height, dpi), TRUE);
    SendMessageW(main.controls[i], WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  }
  main.scaledFont = std::move(scaledFont);

  OwnedIcon bigIcon = ProgramIconAt(MetricAt(SM_CXICON, dpi));
  OwnedIcon smallIcon = ProgramIconAt(MetricAt(SM_CXSMICON, dpi));
  SendMessageW(main.window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon.get()));
  SendMessageW(main.window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon.get()));
  main.bigIcon = std::move(bigIcon);
  main.smallIcon = std::move(smallIcon);
}

// Gives the window its frame for its DPI and centres it on the primary screen.
void PlaceCentred(const MainWindow& main) {
  const SIZE frame = FrameSizeAt(main.description, WindowDpi(main.window));
  SetWindowPos(main.window, nullptr, (GetSystemMetrics(SM_CXSCREEN) - frame.cx) / 2,
               (GetSystemMetrics(SM_CYSCREEN) - frame.cy) / 2, frame.cx, frame.cy,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

HWND FirstTabStop() {
  const MainWindow& main = TheWindow();
  for (std::size_t i = 0; i < main.controls.size(); ++i) {
    if (main.description.controls[i].tabStop) return main.controls[i];
  }
  return nullptr;
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  MainWindow& main = TheWindow();
  switch (message) {
    case WM_CREATE: {
      main.window = window;
      int id = kFirstControlId;
      for (const ControlDescription& control : main.description.controls) {
        HWND child = CreateControl(window, control, id++);
        if (child == nullptr) return -1;  // CreateWindowExW fails
        main.controls.push_back(child);
      }
      LayOut(main, WindowDpi(window));
      if (main.events.ready) main.events.ready();
      return 0;
    }
    case kGetDpiScaledSize:  // the outer size for the new DPI, before WM_DPICHANGED suggests it
      // Windows would scale the whole outer size; the frame of the new DPI around the scaled
      // client area is what the controls need.
      *reinterpret_cast<SIZE*>(lParam) = FrameSizeAt(main.description, static_cast<int>(wParam));
      return TRUE;
    case WM_DPICHANGED: {  // moved to a monitor of another scale, or the scale changed
      const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
      SetWindowPos(window, nullptr, suggested->left, suggested->top,
                   suggested->right - suggested->left, suggested->bottom - suggested->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      LayOut(main, HIWORD(wParam));
      return 0;
    }
    case WM_COMMAND: {
      const int control = LOWORD(wParam) - kFirstControlId;
      if (HIWORD(wParam) == BN_CLICKED && ControlWindow(control) != nullptr &&
          main.description.controls[static_cast<std::size_t>(control)].kind ==
              ControlKind::kPushButton &&
          main.events.clicked) {
        main.events.clicked(control);
      }
      return 0;
    }
    case WM_TIMER:
      if (main.events.timer) main.events.timer(static_cast<int>(wParam));
      return 0;
    case WM_CTLCOLOREDIT:  // black on white, whatever the colour scheme
      SetTextColor(reinterpret_cast<HDC>(wParam), RGB(0, 0, 0));
      SetBkColor(reinterpret_cast<HDC>(wParam), RGB(255, 255, 255));
      return reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
    case WM_NEXTDLGCTL: {
      // The multi-line result box answers Tab and Shift+Tab, which the dialog manager of the
      // message loop hands it, by asking its parent for the next tab stop as in a dialog; a plain
      // window's default procedure would ignore that.
      HWND next = LOWORD(lParam) != 0 ? reinterpret_cast<HWND>(wParam)
                                      : GetNextDlgTabItem(window, GetFocus(), wParam != 0);
      if (next != nullptr) SetFocus(next);
      return 0;
    }
    case WM_ACTIVATE:  // keep the focused control across deactivation
      if (LOWORD(wParam) == WA_INACTIVE) main.lastFocus = GetFocus();
      return 0;
    case WM_SETFOCUS: {
      HWND focus = main.lastFocus != nullptr && IsChild(window, main.lastFocus) ? main.lastFocus
                                                                                : FirstTabStop();
      if (focus != nullptr) SetFocus(focus);
      return 0;
    }
    case WM_DESTROY:
      main.window = nullptr;
      main.controls.clear();
      main.lastFocus = nullptr;
      PostQuitMessage(0);
      return 0;
    case WM_NCDESTROY:  // the controls are gone: their font and the window's icons can go
      main.scaledFont.reset();
      main.bigIcon.reset();
      main.smallIcon.reset();
      return DefWindowProcW(window, message, wParam, lParam);
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

bool RegisterWindowClass() {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof existing;
  if (GetClassInfoExW(instance, kWindowClass, &existing)) return true;
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  // The class's icons at the system's sizes; each window gets its own at its DPI (LayOut).
  windowClass.hIcon = static_cast<HICON>(
      LoadImageW(instance, L"DEFAULT_ICON", IMAGE_ICON, GetSystemMetrics(SM_CXICON),
                 GetSystemMetrics(SM_CYICON), LR_DEFAULTCOLOR | LR_SHARED));
  windowClass.hIconSm = static_cast<HICON>(
      LoadImageW(instance, L"DEFAULT_ICON", IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                 GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR | LR_SHARED));
  windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
  windowClass.lpszClassName = kWindowClass;
  return RegisterClassExW(&windowClass) != 0;
}

void DestroyMainWindow() {
  if (TheWindow().window != nullptr) DestroyWindow(TheWindow().window);
}

}  // namespace

struct GuiThread::State {
  bool oleInitialised = false;
};

GuiThread::GuiThread(std::string_view) : state_(std::make_unique<State>()) {  // always a desktop
  const HRESULT ole = OleInitialize(nullptr);
  state_->oleInitialised = SUCCEEDED(ole);
  // The working directory becomes the folder that holds the executable.
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return;
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  if (const auto slash = path.find_last_of(L"\\/"); slash != std::wstring::npos) {
    path.resize(slash == 2 && path[1] == L':' ? slash + 1 : slash);  // keep "C:\" whole
    SetCurrentDirectoryW(path.c_str());
  }
}

GuiThread::~GuiThread() {
  DestroyMainWindow();
  if (state_->oleInitialised) OleUninitialize();
}

bool CreateMainWindow(const WindowDescription& description, WindowEvents events) {
  DestroyMainWindow();
  MSG quit;  // a destroyed window posts WM_QUIT; it must not end the new window's loop
  PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
  if (!RegisterWindowClass()) return false;
  MainWindow& main = TheWindow();
  main.description = description;
  main.events = std::move(events);
  const std::wstring caption = TextToWstring(description.caption);
  // Made hidden on the primary screen, with the frame for the system's DPI; its own DPI, that of
  // the monitor it is on, is known once it exists.
  const SIZE frame = FrameSizeAt(description, SystemDpi());
  HWND window = CreateWindowExW(0, kWindowClass, caption.c_str(), kWindowStyle,
                                (GetSystemMetrics(SM_CXSCREEN) - frame.cx) / 2,
                                (GetSystemMetrics(SM_CYSCREEN) - frame.cy) / 2, frame.cx, frame.cy,
                                nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (window == nullptr) return false;
  PlaceCentred(main);
  ShowWindow(window, SW_SHOWNORMAL);
  UpdateWindow(window);
  if (HWND first = FirstTabStop(); first != nullptr) SetFocus(first);
  return true;
}

void RunMessageLoop() {
  MSG message;
  while (TheWindow().window != nullptr && GetMessageW(&message, nullptr, 0, 0) > 0) {
    // Tab and Shift+Tab move between the tab stops as in a dialog.
    if (TheWindow().window != nullptr && IsDialogMessageW(TheWindow().window, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

Text GetControlText(int control) {
  HWND child = ControlWindow(control);
  if (child == nullptr) return Text();
  const int length = GetWindowTextLengthW(child);
  if (length <= 0) return Text();
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const int copied = GetWindowTextW(child, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
  return WstringToText(text);
}

void SetControlText(int control, const Text& text) {
  HWND child = ControlWindow(control);
  if (child == nullptr) return;
  SetWindowTextW(child, TextToWstring(text.view()).c_str());
}

EditSelection GetEditSelection(int control) {
  HWND child = ControlWindow(control);
  if (child == nullptr) return {};
  DWORD start = 0, end = 0;
  SendMessageW(child, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  // The control counts UTF-16 units; a program of code page 936 is given bytes of its text.
  const int length = GetWindowTextLengthW(child);
  std::wstring text(static_cast<std::size_t>(length > 0 ? length : 0) + 1, L'\0');
  text.resize(
      static_cast<std::size_t>(std::max(GetWindowTextW(child, text.data(), length + 1), 0)));
  const auto bytesBefore = [&text](DWORD units) {
    return static_cast<int>(WstringToText(std::wstring_view(text).substr(0, units)).size());
  };
  return {.start = bytesBefore(start), .end = bytesBefore(end)};
}

bool SetTimer(int timer, unsigned milliseconds) {
  HWND window = TheWindow().window;
  return window != nullptr &&
         ::SetTimer(window, static_cast<UINT_PTR>(timer), milliseconds, nullptr) != 0;
}

void KillTimer(int timer) {
  if (HWND window = TheWindow().window; window != nullptr) {
    ::KillTimer(window, static_cast<UINT_PTR>(timer));
  }
}

void ShowMessageBox(const Text& text, const Text& caption) {
  MessageBoxW(nullptr, TextToWstring(text.view()).c_str(), TextToWstring(caption.view()).c_str(),
              MB_OK | MB_TASKMODAL);
}

}  // namespace quorvel::platform
