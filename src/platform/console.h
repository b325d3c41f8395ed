// The console: whether a standard stream is one, and the code pages in which the console reads
// and writes text. On Windows these are the kernel32 functions of the same names; on Linux a
// terminal stands in for the console, and it speaks UTF-8.
#pragma once

namespace quorvel::platform {

enum class StandardStream { kInput, kOutput, kError };

// Whether `stream` is attached to a console (GetConsoleMode on its standard handle succeeds);
// on Linux, whether it is a terminal. False for a pipe, a file or a closed stream.
bool IsConsole(StandardStream stream);

// The code page in which the console shows what the program writes; 0 when the program has no
// console. 65001 (UTF-8) on Linux.
unsigned GetConsoleOutputCP();

// The code page in which the console hands typed input to the program; 0 when the program has
// no console. 65001 (UTF-8) on Linux.
unsigned GetConsoleCP();

// The code page of the arguments that main() receives: the ANSI code page (0) on Windows, in
// which the C runtime converts the command line; 65001 (UTF-8) on Linux.
unsigned ArgumentCodePage();

}  // namespace quorvel::platform
