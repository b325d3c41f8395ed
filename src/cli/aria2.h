// A running aria2, driven over its JSON-RPC interface: handing it a download and following that
// download. Each call is one POST through the program's web request routine, which sends no
// cookie of the store to aria2; the download's own headers go in the options of aria2.addUri.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/messages.h"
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
  std::optional<Message> error{};  // why not; nullopt when the download was added
};

// Adds a download of `uri` with aria2's `options` (UTF-8 names and values, as
// DownloadOptions gives them, "dir" among them where wanted). Each option goes in as a string,
// except "header", whose values go in together as an array, in order.
Aria2Added AddUri(const Aria2Rpc& rpc, const std::string& uri,
                  const std::vector<std::pair<std::string, std::string>>& options);

// What aria2.tellStatus says of a download.
struct Aria2Status {
  std::string status{};          // "active", "waiting", "paused", "error", "complete" or "removed"
  std::int64_t totalLength = 0;  // 0 while aria2 does not know it yet
  std::int64_t completedLength = 0;
  std::string path{};              // where the (first) file is saved, UTF-8, as aria2 names it
  std::string errorCode{};         // aria2's code for how the download ended: "0" when well
  std::string errorMessage{};      // aria2's own reason when the status is "error"
  std::optional<Message> error{};  // why the call itself failed; nullopt when it worked

  // Whether the download has come to an end, well or not.
  bool finished() const { return status == "complete" || status == "error" || status == "removed"; }
  // Whether the download ended because the file's checksum was not the one given with it; aria2
  // keeps the file.
  bool checksumMismatch() const { return status == "error" && errorCode == "32"; }
  // Whether the download ended with an error that another address of the file may mend: not a
  // checksum mismatch, nor a fault of the files on this side (a full disk, a file that cannot be
  // opened, created or written, a control file of another piece size, the same file in use).
  bool failedRemotely() const;
};

Aria2Status TellStatus(const Aria2Rpc& rpc, const std::string& gid);

}  // namespace quorvel::cli
