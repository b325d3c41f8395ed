// Drives the real main window as a user would, through each platform's own toolkit. The window
// tests describe a behaviour once (window_test.cpp); window_driver_linux.cpp (Qt Widgets on Qt's
// offscreen platform) and window_driver_windows.cpp (USER controls under Wine) carry it out, one
// file per platform with the same function names.
//
// Texts cross the driver in UTF-8, as the control, the clipboard or the message box shows them to
// the user, with lines separated by CR LF as a Windows edit box holds them. Each driver converts
// with its toolkit's own means and never through the program's code-page service, so that the
// program's conversions to and from code page 936 are checked as well. Controls are named by
// their index in MainWindowDescription().controls (kShareBox, kCopyButton, ...).
//
//   window_.Type(kShareBox, "typed 分");
//   GetBoxText(Box::kShare)  // "typed \xB7\xD6"
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/commands.h"
#include "app/main_window.h"
#include "platform/ui.h"

#ifdef _WIN32
#include <windows.h>
#else
class QWidget;
#endif

namespace quorvel::testing_support {

// A place in the window's client area.
struct Place {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Place&) const = default;
};

// The main window as the desktop shows it.
struct SeenWindow {
  std::string caption;
  bool visible = false;
  int left = 0, top = 0;                  // of the outer frame, on the screen
  int screenWidth = 0, screenHeight = 0;  // of the primary screen
  bool fixedSize = false;                 // the user cannot resize it
  bool closeBox = false, minimizeBox = false, maximizeBox = false;
};

// One control of the main window.
struct SeenControl {
  std::optional<platform::ControlKind> kind;  // nullopt for a control of any other kind
  Place place;
  std::string text;  // a group box's label, a button's caption, an edit box's contents
  bool visible = false, enabled = false;
  bool tabStop = false;        // Tab stops at it
  bool defaultButton = false;  // a push button that Enter presses
};

// How an edit box treats its text.
struct SeenEditBox {
  bool multiLine = false;
  bool centred = false;
  bool scrollsSideways = false;  // a long line scrolls sideways instead of wrapping
  bool verticalBar = false;      // a vertical scroll bar is always there
  bool horizontalBar = false;    // a horizontal scroll bar is there at times
  bool readOnly = false;
  bool hidesText = false;  // shows stand-ins for the characters, as a password box does
};

// A message box of the program, as it stood when the driver pressed its OK button.
struct SeenMessageBox {
  std::string text, caption;
  int buttons = 0;  // how many
  bool okButton = false;
  bool icon = false;
  bool ownedByAWindow = false;
  bool blocksTheMainWindow = false;  // the main window takes no input while the box is up
};

// How the window answered questions asked from another thread while it worked.
struct Answering {
  int asked = 0;
  int unanswered = 0;           // not answered within a second
  long long longestWaitMs = 0;  // the longest wait for an answer
};

class WindowDriver {
 public:
  // From now on records what the shell is asked to open, so that no browser starts.
  WindowDriver();
  // Closes the main window if it is open.
  ~WindowDriver();
  WindowDriver(const WindowDriver&) = delete;
  WindowDriver& operator=(const WindowDriver&) = delete;

  // The folder that holds the test program.
  static std::filesystem::path ProgramFolder();

  // Closes a window opened before, then opens the main window with `handlers` (by default the
  // program's own copy and browser commands and no resolve), finds its seven controls and, on
  // Linux, waits for the window to get the keyboard focus. False when the window could not be
  // opened, its controls are not all there or it got no focus.
  bool Open(ClickHandlers handlers = {.resolve = {},
                                      .copy = CopyResult,
                                      .openInBrowser = OpenResultInBrowser},
            TimerHandler onTimer = {});
  // Closes the main window as its close box does.
  void Close();
  // Handles the window's messages, as the program's message loop does, until `done` holds or
  // `milliseconds` have passed. Whether `done` held.
  bool WaitUntil(const std::function<bool()>& done, int milliseconds = 120'000);

  SeenWindow Window() const;
  SeenControl Control(int control) const;
  // For an edit box only.
  SeenEditBox EditBox(int control) const;
  // The control's text as it shows it (SeenControl::text).
  std::string ControlText(int control) const;

  // Clicks the control. When the click shows a message box, notes what it shows and presses its
  // OK button; nullopt when no message box came up.
  std::optional<SeenMessageBox> Click(int control);
  // Gives the control the focus and types `keys` into it, "\n" standing for the Enter key.
  void Type(int control, std::string_view keys);
  // Gives the control the focus and pastes the clipboard's text into it, as Ctrl+V does.
  void Paste(int control);
  // Presses Tab where the focus is.
  void PressTab();
  // Gives the control the focus and presses Ctrl+End, which takes an edit box's caret to the end.
  void PressCtrlEnd(int control);

  // From now on another thread asks the window for its caption every 100 ms and gives it a
  // second to answer each time: on Windows WM_GETTEXT sent with a time-out, as Windows itself
  // asks a window whether it hangs; on Linux a call queued to the GUI thread.
  void StartAsking();
  // Stops the asking; how the window answered.
  Answering StopAsking();
  // The control that has the keyboard focus; -1 when none of the seven has it.
  int FocusedControl() const;
  // Whether the main window takes the user's input (no modal box stands in its way).
  bool TakesInput() const;

  // The clipboard as other programs of the desktop fill and read it.
  void EmptyClipboard();
  void PutTextOnClipboard(std::string_view text);
  void PutPictureOnClipboard();
  // The clipboard's text; nullopt when it holds no text.
  std::optional<std::string> ClipboardText() const;

  // What the shell was asked to open since the driver was made, in order: on Windows the
  // program's argument to ShellOpen, on Linux the address the desktop's browser would receive.
  std::vector<std::string> ShellOpened() const;

  // The toolkit's own window and controls, for the checks that exist on one platform only.
#ifdef _WIN32
  HWND NativeWindow() const;
  HWND NativeControl(int control) const;
#else
  QWidget* NativeWindow() const;
  QWidget* NativeControl(int control) const;
#endif

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The fixture of every window test: one GUI thread for the suite, as the program has one, started
// away from the program's folder; a fresh driver for each test.
class WindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::filesystem::current_path(WindowDriver::ProgramFolder().root_path());
    gui_ = std::make_unique<platform::GuiThread>();
  }
  static void TearDownTestSuite() { gui_.reset(); }

  static inline std::unique_ptr<platform::GuiThread> gui_;
  WindowDriver window_;
};

#ifdef _WIN32
// The width of an icon's image; 0 for no icon.
int IconSize(HICON icon);
#endif

}  // namespace quorvel::testing_support
