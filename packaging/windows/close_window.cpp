// Waits for a visible top-level window with the given caption and closes it as its close box
// would (WM_SYSCOMMAND with SC_CLOSE).
//   quorvel_close_window.exe CAPTION [SECONDS]
// Exits with 0 once it asked the window to close, 1 when no such window showed within SECONDS
// (60 when left out), 2 on wrong arguments.
#include <windows.h>

#include <cstdlib>

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) return 2;
  const int seconds = argc == 3 ? std::atoi(argv[2]) : 60;
  for (int tenths = 0; tenths < seconds * 10; ++tenths) {
    HWND window = FindWindowA(nullptr, argv[1]);
    if (window != nullptr && IsWindowVisible(window)) {
      PostMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
      return 0;
    }
    Sleep(100);
  }
  return 1;
}
