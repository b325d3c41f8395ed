// The command line's options.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quorvel::cli {

// The options as given. Values are the argument's bytes, in the command line's code page.
struct Options {
  bool help = false;
  bool version = false;
  bool json = false;
  std::optional<std::string> aria2{};  // --aria2: aria2's JSON-RPC address
  std::string aria2Secret{};           // --aria2-secret
  std::string dir{};                   // --dir
  std::string code{};                  // --code: the extraction code of shares given without one
  bool wait = false;
  std::vector<std::string> shares{};  // the SHARE-URL arguments, in order
};

// The options, or the one-line reason why the arguments are not a valid command line.
struct ParsedOptions {
  Options options;
  std::string error{};  // empty when the arguments were valid
};

// Reads the arguments that follow the program's name. An option's value is either the next
// argument ("--dir /tmp") or follows an "=" ("--dir=/tmp"); "--" ends the options, and every
// argument after it is a share. The last of a repeated option counts. Unknown options, a missing
// or empty value, a value given to an option without one, a --code that is not four ASCII letters
// or digits, and --aria2-secret, --dir or --wait without --aria2 are errors.
ParsedOptions ParseOptions(std::span<const std::string> args);

}  // namespace quorvel::cli
