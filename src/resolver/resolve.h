// Resolving a share: from what the user gave (a share's address, and its extraction code if it
// has one) to the download address of each of its files, with the file's path, name, size and
// md5. Plain data only: how a file or a failure looks to the user belongs to the window and the
// command line.
//
// The exchange with the service. Every request goes with the session's cookies (the platform's
// store) and the default agent.
//   1. The share page, at the address given. Its script data holds the values the service wants
//      (sign, timestamp, app_id, shareid, uk) and "file_list", the share's top-level entries.
//   2. A share of one file (or a page whose list cannot be read as a list) is resolved with one
//      request to the endpoint "http://API_HOST/api/sharedownload" built from the page's values
//      (the first "fs_id" of the page in "fid_list"); the answer gives the link and the file's
//      name, size and md5.
//   3. A share of several files, or of a folder, is walked: each folder listed page by page
//      ("ORIGIN/share/list", ORIGIN the share address's scheme, host and port), depth-first in
//      the service's order, and its files' links asked for several at a time (the endpoint
//      request with several ids in "fid_list"), each as soon as enough files are waiting. These
//      requests name the share address as Referer. The link answer's order is the service's own:
//      links are matched to files by fs_id.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "resolver/extraction_code.h"
#include "textkit/text.h"

namespace quorvel {

// The host of the service's share-download endpoint, reached over plain HTTP.
inline constexpr char kApiHost[] = "pan.baidu.com";

// Why a share, or one file of it, has no download address.
enum class ResolveFailure {
  kNone,           // resolved: the endpoint gave the download link
  kNoPage,         // the share page could not be fetched (or came with a 5xx status)
  kNotFound,       // the share page answered 404 or 410: the share does not exist
  kNoValues,       // the share page lacks one or more of the values the endpoint needs
  kNoAnswer,       // the service could not be reached, or answered with nothing or a 5xx status
  kCutShort,       // an answer (or the share page) stopped before its end
  kEndpointError,  // the service answered with an error number other than "0" (-20: too often)
  kNoLink,         // the service answered "0" but gave no download link for the file
  // Shares protected by an extraction code:
  kNeedsCode,    // the share wants a code and none was given
  kWrongCode,    // the service said the code is not the share's
  kCaptcha,      // the service wants a captcha after too many tries
  kCodeRefused,  // the service refused the code otherwise (`errorNumber` says how), or gave no
                 // answer
  kStopped,      // the caller stopped the walk (ResolveOptions::beforeRequest) before a request
};

// Whether the same request may succeed a while later: a refusal or silence of the moment.
bool IsMomentary(ResolveFailure failure);

// One file of a share (or, with `folder`, a folder that could not be listed).
struct ShareFile {
  std::string path{};                  // within the share, "/" between folders; UTF-8
  std::string name{};                  // the file's own name, UTF-8
  std::optional<std::int64_t> size{};  // bytes; none when the service gave none
  std::string md5{};                   // as the service gave it
  Text fsId{};                         // the service's file id
  // The download address, slashes as in any address; empty when there is none.
  std::string address{};
  ResolveFailure failure = ResolveFailure::kNone;
  Text errorNumber{};   // with kEndpointError: the service's error number
  int httpStatus = 0;   // the status of the answer that failed, when one came
  bool folder = false;  // a folder whose entries could not (all) be listed

  bool ok() const { return failure == ResolveFailure::kNone; }
};

// What became of the share as a whole. Files are reported one by one as they are resolved.
struct ShareOutcome {
  ResolveFailure failure = ResolveFailure::kNone;  // why the run stopped; kNone: it ended
  Text errorNumber{};                              // with kEndpointError, kWrongCode, ...
  int httpStatus = 0;     // the status of the answer that failed, when one came
  Text page{};            // the last share page fetched, converted to code page 936
  bool accepted = false;  // a one-file share: the endpoint answered with the error number "0"

  bool ok() const { return failure == ResolveFailure::kNone; }
};

using FileSink = std::function<void(const ShareFile&)>;
using PathFilter = std::function<bool(std::string_view path)>;

// How far a walk has got.
struct WalkProgress {
  std::size_t filesFound = 0;  // files listed so far (those `wanted` accepts)
  std::size_t filesDone = 0;   // of them, those reported to the sink, with a link or without
  bool allListed = false;      // every folder is listed: `filesFound` is the share's count
};
using ProgressHook = std::function<bool(const WalkProgress&)>;

struct ResolveOptions {
  Text apiHost = kApiHost;
  // Check each answer before reading it: no link request when the page lacks its values, an
  // answer cut short or with a 5xx status read as silence of the moment, 404 and 410 as a share
  // that does not exist. Off: the share page is fetched as it stands (redirects followed when
  // there is no code) and every answer is read as it came.
  bool checkAnswers = true;
  // List the files without asking for any link (their `address` stays empty, `failure` kNone).
  bool listOnly = false;
  // Resolve only the page's first "fs_id", with the one request, whatever its file list holds.
  bool firstFileOnly = false;
  // Only files whose path this accepts are resolved and reported (all when empty); folders that
  // `mayHoldWanted` rejects are not listed.
  PathFilter wanted{};
  PathFilter mayHoldWanted{};
  // Called on the resolving thread before each listing and link request of a walk (not before
  // the share page, nor for a share of one file), with how far the walk has got. When it returns
  // false the walk stops there, with kStopped, as after a failed request: a caller on another
  // thread ends a walk without waiting for more than the request under way.
  ProgressHook beforeRequest{};
};

// A share's resolve, which can go on after the service refused for a while: Run reports every
// file it resolves to `sink` and stops when the share is done or a request failed; called again,
// it goes on with the files still without a link and the folders still unlisted, never starting
// over (a share of one file is resolved again whole).
class ShareResolver {
 public:
  ShareResolver(ShareText share, ResolveOptions options);
  ~ShareResolver();
  ShareResolver(ShareResolver&&) noexcept;
  ShareResolver& operator=(ShareResolver&&) noexcept;

  ShareOutcome Run(const FileSink& sink);

  // After a run that stopped: every file still waiting reported to `sink` with the outcome's
  // failure, and every folder not yet listed as a ShareFile with `folder` set.
  void GiveUp(const ShareOutcome& outcome, const FileSink& sink);

  // Whether the last run stopped part-way through a walk (files or folders are waiting).
  bool HasWaiting() const;

 private:
  struct Walk;
  std::unique_ptr<Walk> walk_;
};

// One run of a ShareResolver, and GiveUp when it stopped.
ShareOutcome ResolveShare(const ShareText& share, const ResolveOptions& options,
                          const FileSink& sink);

// A plain GET of `url` with the default headers, the platform's cookie handling, redirects
// followed and a direct connection; the body up to its first zero byte. The empty text when
// nothing could be fetched.
Text FetchText(const Text& url);

// The address as the link answer writes it between "dlink\":\"" and "\"," with its "\/" and any
// other backslash written as "/": the form a download manager or a browser takes.
//   UsableLink("http:\\/\\/d.example\\/f") == "http://d.example/f"
Text UsableLink(const Text& dlink);

}  // namespace quorvel
