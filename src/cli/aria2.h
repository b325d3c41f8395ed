// A running aria2, driven over its JSON-RPC interface: handing it a download and following that
// download. Each call is one POST through the program's web request routine; the share's cookies
// are not sent along.
#pragma once

#include <cstdint>
#include <string>

#include "textkit/text.h"

namespace quorvel::cli {

// Where aria2 listens and how it lets callers in.
struct Aria2Rpc {
  Text url{};            // its JSON-RPC address, such as "http://127.0.0.1:6800/jsonrpc"
  std::string secret{};  // its rpc-secret (UTF-8); empty when it has none
};

// aria2.addUri's outcome: the new download's gid, or why there is none.
struct Aria2Added {
  std::string gid{};
  std::string error{};  // a readable reason; empty when the download was added
};

// Adds a download of `uri`, saved under the name `out` in the folder `dir` (all UTF-8). An empty
// `out` or `dir` is left out of the call: aria2 then picks the name from the address, or saves
// into its own folder.
Aria2Added AddUri(const Aria2Rpc& rpc, const std::string& uri, const std::string& out,
                  const std::string& dir);

// What aria2.tellStatus says of a download.
struct Aria2Status {
  std::string status{};          // "active", "waiting", "paused", "error", "complete" or "removed"
  std::int64_t totalLength = 0;  // 0 while aria2 does not know it yet
  std::int64_t completedLength = 0;
  std::string path{};          // where the (first) file is saved, UTF-8, as aria2 names it
  std::string errorMessage{};  // aria2's own reason when the status is "error"
  std::string error{};         // why the call itself failed; empty when it worked

  // Whether the download has come to an end, well or not.
  bool finished() const { return status == "complete" || status == "error" || status == "removed"; }
};

Aria2Status TellStatus(const Aria2Rpc& rpc, const std::string& gid);

}  // namespace quorvel::cli
