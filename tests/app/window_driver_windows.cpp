// The window driver on Windows: the real USER window under Wine. Clicks are BM_CLICK, typing is
// the WM_CHAR messages a key press brings, texts are read back with WM_GETTEXT; the clipboard and
// the message box are the real ones. Only the shell is faked: ShellOpen records its argument, so
// that no browser starts.
//
// Not done as a user's keyboard would:
//  - Keys do not pass through a message loop: typing goes to the control as WM_CHAR, and Tab moves
//    the focus to the tab stop that the dialog manager names.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <future>
#include <thread>

#include "platform/shell.h"
#include "window_driver.h"

namespace quorvel {
namespace {

// Where ShellOpen records, while a driver lives.
std::vector<Text>* shellTargets = nullptr;

}  // namespace

void platform::ShellOpen(const Text& target) {
  if (shellTargets != nullptr) shellTargets->push_back(target);
}

namespace testing_support {
namespace {

// Texts between UTF-8, UTF-16 and a code page, by Windows' own conversions.
std::wstring Wide(std::string_view bytes, UINT codePage) {
  if (bytes.empty()) return {};
  const int size = static_cast<int>(bytes.size());
  std::wstring wide(
      static_cast<std::size_t>(MultiByteToWideChar(codePage, 0, bytes.data(), size, nullptr, 0)),
      L'\0');
  MultiByteToWideChar(codePage, 0, bytes.data(), size, wide.data(), static_cast<int>(wide.size()));
  return wide;
}

std::string Narrow(std::wstring_view wide, UINT codePage) {
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  std::string bytes(static_cast<std::size_t>(WideCharToMultiByte(codePage, 0, wide.data(), size,
                                                                 nullptr, 0, nullptr, nullptr)),
                    '\0');
  WideCharToMultiByte(codePage, 0, wide.data(), size, bytes.data(), static_cast<int>(bytes.size()),
                      nullptr, nullptr);
  return bytes;
}

constexpr UINT kCodePage936 = 936;

std::wstring ClassOf(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return name;
}

std::string TextOf(HWND window) {
  const auto length = SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const auto copied =
      SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<std::size_t>(copied));
  return Narrow(text, CP_UTF8);
}

struct ChildList {
  HWND parent;
  std::vector<HWND> children;
};

BOOL CALLBACK AddDirectChild(HWND child, LPARAM list) {
  auto* found = reinterpret_cast<ChildList*>(list);
  if (GetAncestor(child, GA_PARENT) == found->parent) found->children.push_back(child);
  return TRUE;
}

// The window's own children, in the order they were created.
std::vector<HWND> ChildrenOf(HWND window) {
  ChildList list{window, {}};
  EnumChildWindows(window, AddDirectChild, reinterpret_cast<LPARAM>(&list));
  return list.children;
}

// A visible message box (dialog class #32770) of this process; null when there is none.
HWND FindMessageBox() {
  HWND box = nullptr;
  while ((box = FindWindowExW(nullptr, box, L"#32770", nullptr)) != nullptr) {
    DWORD process = 0;
    GetWindowThreadProcessId(box, &process);
    if (process == GetCurrentProcessId() && IsWindowVisible(box)) return box;
  }
  return nullptr;
}

SeenMessageBox See(HWND box, HWND mainWindow) {
  SeenMessageBox seen;
  seen.caption = TextOf(box);
  seen.okButton = GetDlgItem(box, IDOK) != nullptr && IsWindowVisible(GetDlgItem(box, IDOK));
  seen.ownedByAWindow = GetWindow(box, GW_OWNER) != nullptr;
  seen.blocksTheMainWindow = IsWindowEnabled(mainWindow) == FALSE;
  for (HWND child : ChildrenOf(box)) {
    if (!IsWindowVisible(child)) continue;
    if (ClassOf(child) == L"Button") ++seen.buttons;
    if (ClassOf(child) == L"Static") {
      if ((GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
        seen.icon = seen.icon || SendMessageW(child, STM_GETICON, 0, 0) != 0;
      } else if (!TextOf(child).empty()) {
        seen.text = TextOf(child);
      }
    }
  }
  return seen;
}

// On another thread: waits for a message box of this process, notes what it shows and presses its
// OK button. Gives up once `clickReturned`: a click that shows a box returns only after it is gone.
std::optional<SeenMessageBox> DismissMessageBox(HWND mainWindow,
                                                const std::atomic<bool>& clickReturned) {
  for (;;) {
    const bool returned = clickReturned;
    if (HWND box = FindMessageBox(); box != nullptr) {
      SeenMessageBox seen = See(box, mainWindow);
      PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
      return seen;
    }
    if (returned) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace

struct WindowDriver::State {
  HWND window = nullptr;
  std::vector<HWND> controls;
  std::vector<Text> shellTargets;
  // The asking thread and what it found.
  std::atomic<bool> stopAsking{false};
  Answering answering;
  std::thread asking;

  HWND Control(int control) const { return controls.at(static_cast<std::size_t>(control)); }

  void Close() {
    if (window != nullptr && IsWindow(window)) SendMessageW(window, WM_CLOSE, 0, 0);
    window = nullptr;
    controls.clear();
    MSG message;  // what the closed window left, its WM_QUIT included
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  }
};

WindowDriver::WindowDriver() : state_(std::make_unique<State>()) {
  shellTargets = &state_->shellTargets;
}

WindowDriver::~WindowDriver() {
  if (state_->asking.joinable()) StopAsking();
  state_->Close();
  shellTargets = nullptr;
}

std::filesystem::path WindowDriver::ProgramFolder() {
  wchar_t program[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, program, MAX_PATH);
  return std::filesystem::path(program).parent_path();
}

bool WindowDriver::Open(ClickHandlers handlers, TimerHandler onTimer) {
  state_->Close();
  if (!OpenMainWindow(std::move(handlers), std::move(onTimer))) return false;
  state_->window = FindWindowW(L"QuorvelMainWindow", nullptr);
  if (state_->window == nullptr) return false;
  state_->controls = ChildrenOf(state_->window);
  return state_->controls.size() == MainWindowDescription().controls.size();
}

SeenWindow WindowDriver::Window() const {
  HWND window = state_->window;
  RECT frame{};
  GetWindowRect(window, &frame);
  const LONG style = GetWindowLongW(window, GWL_STYLE);
  return {.caption = TextOf(window),
          .visible = IsWindowVisible(window) != FALSE,
          .left = frame.left,
          .top = frame.top,
          .screenWidth = GetSystemMetrics(SM_CXSCREEN),
          .screenHeight = GetSystemMetrics(SM_CYSCREEN),
          .fixedSize = (style & WS_THICKFRAME) == 0,
          .closeBox = (style & (WS_CAPTION | WS_SYSMENU)) == (WS_CAPTION | WS_SYSMENU),
          .minimizeBox = (style & WS_MINIMIZEBOX) != 0,
          .maximizeBox = (style & WS_MAXIMIZEBOX) != 0};
}

SeenControl WindowDriver::Control(int control) const {
  HWND child = state_->Control(control);
  const LONG style = GetWindowLongW(child, GWL_STYLE);
  const std::wstring windowClass = ClassOf(child);
  SeenControl seen;
  if (windowClass == L"Edit") seen.kind = platform::ControlKind::kEditBox;
  if (windowClass == L"Button") {
    switch (style & BS_TYPEMASK) {
      case BS_GROUPBOX:
        seen.kind = platform::ControlKind::kGroupBox;
        break;
      case BS_PUSHBUTTON:
      case BS_DEFPUSHBUTTON:
        seen.kind = platform::ControlKind::kPushButton;
        break;
      default:
        break;
    }
  }
  RECT place{};
  GetWindowRect(child, &place);
  MapWindowPoints(HWND_DESKTOP, state_->window, reinterpret_cast<POINT*>(&place), 2);
  seen.place = {place.left, place.top, place.right - place.left, place.bottom - place.top};
  seen.text = TextOf(child);
  seen.visible = IsWindowVisible(child) != FALSE;
  seen.enabled = IsWindowEnabled(child) != FALSE;
  seen.tabStop = (style & WS_TABSTOP) != 0;
  seen.defaultButton = windowClass == L"Button" && (style & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
  return seen;
}

SeenEditBox WindowDriver::EditBox(int control) const {
  const LONG style = GetWindowLongW(state_->Control(control), GWL_STYLE);
  return {.multiLine = (style & ES_MULTILINE) != 0,
          .centred = (style & ES_CENTER) != 0,
          .scrollsSideways = (style & ES_AUTOHSCROLL) != 0,
          .verticalBar = (style & WS_VSCROLL) != 0,
          .horizontalBar = (style & WS_HSCROLL) != 0,
          .readOnly = (style & ES_READONLY) != 0,
          .hidesText = (style & ES_PASSWORD) != 0};
}

std::string WindowDriver::ControlText(int control) const {
  return TextOf(state_->Control(control));
}

std::optional<SeenMessageBox> WindowDriver::Click(int control) {
  std::atomic<bool> clickReturned = false;
  auto dismissed =
      std::async(std::launch::async, DismissMessageBox, state_->window, std::cref(clickReturned));
  SendMessageW(state_->Control(control), BM_CLICK, 0, 0);  // returns once its message box is gone
  clickReturned = true;
  return dismissed.get();
}

void WindowDriver::Type(int control, std::string_view keys) {
  HWND edit = state_->Control(control);
  SetFocus(edit);
  for (wchar_t character : Wide(keys, CP_UTF8)) {
    SendMessageW(edit, WM_CHAR, character == L'\n' ? VK_RETURN : character, 1);
  }
}

void WindowDriver::Paste(int control) {
  HWND edit = state_->Control(control);
  SetFocus(edit);
  SendMessageW(edit, WM_PASTE, 0, 0);
}

// The focus goes to the next tab stop, where the dialog manager that the program's message loop
// lets handle Tab sends it. The key itself is not sent, since keys here pass through no message
// loop; that the result box, which asks its parent for the next stop, gets there too is checked
// on its own (window_windows_test.cpp).
void WindowDriver::PressTab() { SetFocus(GetNextDlgTabItem(state_->window, GetFocus(), FALSE)); }

void WindowDriver::Close() { state_->Close(); }

// The program's message loop, RunMessageLoop, for a while: messages sent from other threads are
// handled as the thread waits, posted ones as they are taken.
bool WindowDriver::WaitUntil(const std::function<bool()>& done, int milliseconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) continue;
      if (state_->window != nullptr && IsDialogMessageW(state_->window, &message)) continue;
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  return true;
}

// The edit box reads the Ctrl key's state as the keyboard left it: down for the key's message.
void WindowDriver::PressCtrlEnd(int control) {
  HWND edit = state_->Control(control);
  SetFocus(edit);
  BYTE keys[256] = {};
  GetKeyboardState(keys);
  const BYTE control_ = keys[VK_CONTROL];
  keys[VK_CONTROL] = 0x80;
  SetKeyboardState(keys);
  SendMessageW(edit, WM_KEYDOWN, VK_END, 1);
  SendMessageW(edit, WM_KEYUP, VK_END, 1 | (3u << 30));
  keys[VK_CONTROL] = control_;
  SetKeyboardState(keys);
}

void WindowDriver::StartAsking() {
  state_->stopAsking = false;
  state_->answering = {};
  state_->asking = std::thread([state = state_.get(), window = state_->window] {
    using Clock = std::chrono::steady_clock;
    while (!state->stopAsking) {
      wchar_t caption[128] = {};
      DWORD_PTR copied = 0;
      const Clock::time_point asked = Clock::now();
      const LRESULT answered = SendMessageTimeoutW(
          window, WM_GETTEXT, 128, reinterpret_cast<LPARAM>(caption), SMTO_NORMAL, 1000, &copied);
      ++state->answering.asked;
      if (answered == 0) ++state->answering.unanswered;
      const auto waited =
          std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - asked).count();
      state->answering.longestWaitMs = std::max<long long>(state->answering.longestWaitMs, waited);
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  });
}

Answering WindowDriver::StopAsking() {
  state_->stopAsking = true;
  // A question may wait for this thread: it is answered while the other one ends.
  WaitUntil([this] { return false; }, 300);
  state_->asking.join();
  return state_->answering;
}

int WindowDriver::FocusedControl() const {
  HWND focus = GetFocus();
  for (std::size_t i = 0; i < state_->controls.size(); ++i) {
    if (state_->controls[i] == focus) return static_cast<int>(i);
  }
  return -1;
}

bool WindowDriver::TakesInput() const { return IsWindowEnabled(state_->window) != FALSE; }

void WindowDriver::EmptyClipboard() {
  if (!::OpenClipboard(nullptr)) return;
  ::EmptyClipboard();
  ::CloseClipboard();
}

// As a program of code page 936 puts it there: CF_TEXT, from which Windows makes the other texts.
void WindowDriver::PutTextOnClipboard(std::string_view text) {
  const std::string bytes = Narrow(Wide(text, CP_UTF8), kCodePage936);
  if (!::OpenClipboard(nullptr)) return;
  ::EmptyClipboard();
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes.size() + 1);
  std::memcpy(GlobalLock(memory), bytes.c_str(), bytes.size() + 1);
  GlobalUnlock(memory);
  SetClipboardData(CF_TEXT, memory);
  ::CloseClipboard();
}

void WindowDriver::PutPictureOnClipboard() {
  if (!::OpenClipboard(nullptr)) return;
  ::EmptyClipboard();
  SetClipboardData(CF_BITMAP, CreateBitmap(1, 1, 1, 32, nullptr));
  ::CloseClipboard();
}

std::optional<std::string> WindowDriver::ClipboardText() const {
  if (!::OpenClipboard(nullptr)) return std::nullopt;
  std::optional<std::string> text;
  if (HANDLE data = GetClipboardData(CF_TEXT); data != nullptr) {
    text = Narrow(Wide(static_cast<const char*>(GlobalLock(data)), kCodePage936), CP_UTF8);
    GlobalUnlock(data);
  }
  ::CloseClipboard();
  return text;
}

std::vector<std::string> WindowDriver::ShellOpened() const {
  std::vector<std::string> opened;
  for (const Text& target : state_->shellTargets) {
    opened.push_back(Narrow(Wide(target.view(), kCodePage936), CP_UTF8));
  }
  return opened;
}

HWND WindowDriver::NativeWindow() const { return state_->window; }

HWND WindowDriver::NativeControl(int control) const { return state_->Control(control); }

int IconSize(HICON icon) {
  ICONINFO info{};
  if (icon == nullptr || !GetIconInfo(icon, &info)) return 0;
  BITMAP bitmap{};
  GetObjectW(info.hbmColor != nullptr ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
  if (info.hbmColor != nullptr) DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  return bitmap.bmWidth;
}

}  // namespace testing_support
}  // namespace quorvel
