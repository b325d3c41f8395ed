// The console on Linux: a terminal, taken to speak UTF-8 as Debian's terminals do.
//
// Not done here that kernel32 would do:
//   - the console's code pages: GetConsoleOutputCP and GetConsoleCP give 65001 also without a
//     terminal (Windows gives 0 without a console), and the terminal's own encoding is not asked;
//   - the ANSI code page of the arguments: they are taken to be UTF-8, whatever the locale.
#include "platform/console.h"

#include <unistd.h>

#include "platform/codepage.h"

namespace quorvel::platform {

bool IsConsole(StandardStream stream) {
  const int fd = stream == StandardStream::kInput    ? STDIN_FILENO
                 : stream == StandardStream::kOutput ? STDOUT_FILENO
                                                     : STDERR_FILENO;
  return isatty(fd) == 1;
}

unsigned GetConsoleOutputCP() { return kCodePageUtf8; }

unsigned GetConsoleCP() { return kCodePageUtf8; }

unsigned ArgumentCodePage() { return kCodePageUtf8; }

}  // namespace quorvel::platform
