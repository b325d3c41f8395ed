// The console through kernel32's own functions.
#include "platform/console.h"

#include <windows.h>

#include "platform/codepage.h"

namespace quorvel::platform {

// True only when the standard handle exists and GetConsoleMode accepts it. A stream redirected to
// a file or pipe fails that test and gives false.
bool IsConsole(StandardStream stream) {
  const DWORD which = stream == StandardStream::kInput    ? STD_INPUT_HANDLE
                      : stream == StandardStream::kOutput ? STD_OUTPUT_HANDLE
                                                          : STD_ERROR_HANDLE;
  const HANDLE handle = ::GetStdHandle(which);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
  DWORD mode = 0;
  return ::GetConsoleMode(handle, &mode) != FALSE;
}

unsigned GetConsoleOutputCP() { return ::GetConsoleOutputCP(); }

unsigned GetConsoleCP() { return ::GetConsoleCP(); }

// Arguments are always read in kCodePageAnsi, whatever code page the console uses.
unsigned ArgumentCodePage() { return kCodePageAnsi; }

}  // namespace quorvel::platform
