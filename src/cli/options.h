// The command line's options.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "cli/file_names.h"
#include "cli/messages.h"

namespace quorvel::cli {

// What the program writes on standard output for each share.
enum class Format {
  kText,   // labelled lines for people
  kJson,   // one JSON object per share and line
  kAria2,  // an input file for `aria2c -i`
  kCurl,   // one curl command line per share
};

// The options as given. Values are the argument's bytes, in the command line's code page.
struct Options {
  bool help = false;
  bool version = false;
  Format format = Format::kText;       // --format; --json is --format json
  std::optional<std::string> aria2{};  // --aria2: aria2's JSON-RPC address
  std::string aria2Secret{};           // --aria2-secret
  std::string aria2SecretFile{};       // --aria2-secret-file: the file whose first line it is
  std::vector<std::pair<std::string, std::string>> aria2Options{};  // --aria2-option, in order
  std::string dir{};                                                // --dir
  std::string code{};       // --code: the extraction code of shares given without one
  std::string userAgent{};  // --user-agent: the download's agent; empty: the default
  bool wait = false;
  bool follow = false;                  // --follow: ask where the download address leads
  bool list = false;                    // --list: the files of each share, without their links
  std::vector<std::string> select{};    // --select: the patterns of the paths to take, in order
  NameRules names = NativeNameRules();  // --names: the rules of the names files are saved under
  int retry = 0;                        // --retry: more resolves of a refused share
  int retryWait = 60;                   // --retry-wait: seconds before the first of them
  int relink = 5;            // --relink: new links for a file whose download outlived its link
  bool relinkGiven = false;  // whether --relink was on the command line
  std::vector<std::string> shares{};  // the SHARE-URL arguments, in order
};

inline constexpr int kMaxRetries = 20;
inline constexpr int kMaxRetryWait = 86400;  // one day
inline constexpr int kMaxRelinks = 100;

// The options, or why the arguments are not a valid command line (its arguments in the command
// line's code page).
struct ParsedOptions {
  Options options;
  std::optional<Message> error{};  // nullopt when the arguments were valid
};

// Reads the arguments that follow the program's name. An option's value is either the next
// argument ("--dir /tmp") or follows an "=" ("--dir=/tmp"); "--" ends the options, and every
// argument after it is a share. The last of a repeated option counts, except --aria2-option and
// --select, which add one each time. Errors: unknown options, a missing or empty value, a value
// given to an option without one, a --code that is not four ASCII letters or digits, a --format
// other than text, json, aria2 or curl, a --names other than windows or posix, an --aria2-option
// that is not KEY=VALUE (KEY of ASCII letters, digits and "-"), a --retry other than 0 to
// kMaxRetries, a --retry-wait other than 0 to kMaxRetryWait or a --relink other than 0 to
// kMaxRelinks (decimal digits), both --aria2-secret and --aria2-secret-file, --aria2 with the
// aria2 or curl format, --aria2-secret, --aria2-secret-file, --dir or --wait without --aria2,
// --relink without --wait, --aria2-option without --aria2 or the aria2 format, and --list with
// --aria2, --follow or a format other than text and json.
ParsedOptions ParseOptions(std::span<const std::string> args);

}  // namespace quorvel::cli
