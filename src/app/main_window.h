// The main window: what it looks like, which button runs which command, and the start-up sequence
// that opens it.
#pragma once

#include <functional>

#include "platform/ui.h"

namespace quorvel {

// Indices of the controls in MainWindowDescription().controls.
enum MainWindowControl : int {
  kShareFrame = 0,
  kShareBox = 1,
  kResultFrame = 2,
  kResultBox = 3,
  kResolveButton = 4,
  kCopyButton = 5,
  kBrowserButton = 6,
};

// The window, its caption, its outer size and its seven controls.
const platform::WindowDescription& MainWindowDescription();

// What the three buttons run. An empty handler makes its button do nothing.
struct ClickHandlers {
  std::function<void()> resolve;
  std::function<void()> copy;
  std::function<void()> openInBrowser;
};

// What the window's timers run (platform::SetTimer), given the timer's id.
using TimerHandler = std::function<void(int timer)>;

// Builds the main window centred on the screen, wires the buttons to `handlers` and its timers to
// `onTimer`, and fills the share box from the clipboard (PrefillShareBox) before any input is
// handled. False when the window could not be built. Needs a platform::GuiThread.
bool OpenMainWindow(ClickHandlers handlers, TimerHandler onTimer = {});

// The whole run: prepares the GUI thread, opens the main window and handles messages until the
// user closes it. Returns the process's exit code. Nothing is saved. Where there is no desktop to
// show the window on, says so in one line on standard error, naming quorvel-cli, and ends the
// program with exit status 1.
int RunMainWindow(ClickHandlers handlers, TimerHandler onTimer = {});

}  // namespace quorvel
