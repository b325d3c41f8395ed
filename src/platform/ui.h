// The window toolkit: one top-level window built from a description, its controls' texts, the
// message loop and the message box. Texts cross this interface in code page 936; each platform
// converts them to what its toolkit shows.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string_view>

#include "textkit/text.h"

namespace quorvel::platform {

enum class ControlKind { kGroupBox, kEditBox, kPushButton };

// How an edit box behaves, in the terms of the Windows edit styles that give each setting.
struct EditSettings {
  bool multiLine = false;          // ES_MULTILINE
  bool autoHScroll = false;        // ES_AUTOHSCROLL: one line scrolls sideways, no wrapping
  bool autoVScroll = false;        // ES_AUTOVSCROLL
  bool wantReturn = false;         // ES_WANTRETURN: Enter inserts a line break
  bool verticalScrollBar = false;  // WS_VSCROLL
  bool centred = false;            // ES_CENTER
};

// One child control of the window. Places are relative to the window's client area. Edit boxes
// have a sunken border and black text on white; push buttons are ordinary (not default) buttons
// with their caption centred and wrapped; group boxes only frame and label.
struct ControlDescription {
  std::string_view id;    // a stable ASCII name, e.g. for finding the control in tests
  std::string_view name;  // the control's name on its form, code page 936
  ControlKind kind;
  int x, y, width, height;
  std::string_view text;  // the text at start, code page 936
  bool tabStop;
  EditSettings edit;  // edit boxes only
};

// The frame that a description's outer size was drawn with: the classic frame of a fixed window
// with a caption at 96 DPI, 3-pixel borders and a 19-pixel caption bar.
struct ClassicFrame {
  int side, top, bottom;
};
inline constexpr ClassicFrame kClassicFrame{.side = 3, .top = 22, .bottom = 3};

// The main window: a fixed-size frame with a caption, a system menu and a close box only, the
// button-face background and the default GUI font, centred on the primary screen.
//
// Places and sizes are pixels at 96 DPI (100 %). A platform that knows the display's scale shows
// each of them multiplied by DPI / 96 and rounded to the nearest pixel, halves away from zero, so
// that 96 DPI keeps every pixel. The window gets the client area that the outer size leaves inside
// kClassicFrame (554 x 341 for 560 x 366), scaled, whatever frame the desktop draws around it, and
// is centred with the outer size it then has.
struct WindowDescription {
  std::string_view caption;  // code page 936
  int width, height;         // of the outer frame, drawn with kClassicFrame
  // In creation and tab order; a group box comes before the controls it frames and lies behind
  // them.
  std::span<const ControlDescription> controls;

  constexpr int ClientWidth() const { return width - 2 * kClassicFrame.side; }
  constexpr int ClientHeight() const { return height - kClassicFrame.top - kClassicFrame.bottom; }
};

struct WindowEvents {
  // Runs once, before any user input is handled, as soon as every control exists and the
  // clipboard can be read: at creation, except on a Wayland desktop, which hands the clipboard
  // only to the window with the keyboard focus; there when the window first gets the focus (or
  // at the first input, should any come before it).
  std::function<void()> ready;
  // A click on the push button at this index of the description's controls.
  std::function<void(int control)> clicked;
  // A tick of the window's timer of this id (SetTimer).
  std::function<void(int timer)> timer;
};

// Prepares the calling thread to be the program's GUI thread for as long as it lives: on Windows
// OLE is initialised and the working directory becomes the executable's folder. Its end destroys
// the main window if it still exists.
//
// Where there is no desktop to show a window on (a Linux program started from a text console or
// over ssh without a display), it writes `noDesktop` and a line break to standard error and ends
// the program with exit status 1 instead; it does not return then.
class GuiThread {
 public:
  explicit GuiThread(std::string_view noDesktop = "no desktop to show a window on");
  ~GuiThread();
  GuiThread(const GuiThread&) = delete;
  GuiThread& operator=(const GuiThread&) = delete;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Builds the one main window and its controls, centred on the primary screen, and shows it;
// `events.ready` runs before it returns, or later where WindowEvents says so. A window built
// before is destroyed first. False when the window could not be built. Needs a GuiThread.
bool CreateMainWindow(const WindowDescription& description, WindowEvents events);

// Handles messages until the user closes the main window.
void RunMessageLoop();

// The whole text of the control at `control` in code page 936 (lines separated by CR LF); the
// empty text when there is no window or no such control.
Text GetControlText(int control);

// Replaces the whole text of the control; does nothing when there is no window or no such control.
void SetControlText(int control, const Text& text);

// The place of the selection in an edit box, as EM_GETSEL gives it to a program of code page 936:
// byte offsets into the control's text in code page 936 (lines separated by CR LF), `start` at
// its first character and `end` after its last; both at the caret when nothing is selected.
struct EditSelection {
  int start = 0, end = 0;
};

// The selection of the edit box at `control`; {0, 0} when there is no window or no such box.
EditSelection GetEditSelection(int control);

// Starts the main window's timer `timer` (an id above 0), which from then on runs
// WindowEvents::timer with that id every `milliseconds` on the GUI thread, as the message loop
// gets to it, until KillTimer or the window's end; a timer of that id started before is replaced.
// False when there is no window.
bool SetTimer(int timer, unsigned milliseconds);

// Stops the main window's timer `timer`; does nothing when it is not running.
void KillTimer(int timer);

// A message box with one OK button and no icon, owned by no window and modal for the whole
// program; returns when the user dismisses it.
void ShowMessageBox(const Text& text, const Text& caption);

}  // namespace quorvel::platform
