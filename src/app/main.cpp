// Quorvel: one window that turns a share page's address into the shared file's download address.
#include "app/commands.h"
#include "app/main_window.h"
#include "app/resolve_button.h"

int main() {
  // Keeps the last share page and the last result from start-up to exit; a run still under way
  // when the window closes ends with the request it is waiting for.
  quorvel::ResolveButton resolveButton;
  return quorvel::RunMainWindow(
      {
          .resolve = [&resolveButton] { resolveButton.Click(); },
          .copy = quorvel::CopyResult,
          .openInBrowser = quorvel::OpenResultInBrowser,
      },
      [&resolveButton](int timer) { resolveButton.OnTimer(timer); });
}
