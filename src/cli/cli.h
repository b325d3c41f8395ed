// The command-line program: resolves shares given as arguments or on standard input, prints what
// it found or writes it for another downloader (aria2's input file, curl), and can hand each
// download to a running aria2 with the headers its host wants.
#pragma once

#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "cli/messages.h"
#include "resolver/resolve.h"
#include "textkit/text.h"

namespace quorvel::cli {

// Where the program reads and writes, and in which code pages. main() fills it from the console;
// tests fill it with string streams.
struct Console {
  std::istream& in;
  std::ostream& out;
  std::ostream& err;
  unsigned argumentCodePage = 65001;  // of the arguments
  unsigned inputCodePage = 65001;     // of the lines read from `in`
  unsigned outputCodePage = 65001;    // of the texts written to `out` and `err`; --json is UTF-8
  bool errorIsTerminal = false;       // progress as one redrawn bar rather than a line per step
  // The messages for people in the user's language; empty: in English.
  Translate translate{};
};

inline constexpr int kExitOk = 0;      // every file resolved (and every download completed)
inline constexpr int kExitFailed = 1;  // at least one did not
inline constexpr int kExitUsage = 2;   // the arguments are not a valid command line

// Runs the program on the arguments that follow its name, resolving against the endpoint on
// `apiHost`, and returns its exit status.
int RunCli(std::span<const std::string> args, const Console& console,
           const Text& apiHost = kApiHost);

// Why a share or a file has no download address (`errorNumber` the service's, when it gave one;
// `httpStatus` the status of the answer that failed, 0 for none); nullopt for kNone.
std::optional<Message> FailureReason(ResolveFailure failure, const Text& errorNumber,
                                     int httpStatus);

// The failure's code for scripts, the same in every language, such as "needs_code"; empty for
// kNone.
std::string_view FailureCode(ResolveFailure failure);

}  // namespace quorvel::cli
