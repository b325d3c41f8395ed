#include "cli/cli.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <istream>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string_view>
#include <thread>
#include <utility>

#include "cli/aria2.h"
#include "cli/code_pages.h"
#include "cli/download.h"
#include "cli/options.h"
#include "cli/select.h"
#include "platform/codepage.h"
#include "resolver/extraction_code.h"
#include "textkit/markers.h"
#include "textkit/number.h"
#include "web/cookie_store.h"
#include "web/web_request.h"

namespace quorvel::cli {
namespace {

using Json = nlohmann::ordered_json;
using platform::kCodePageUtf8;

constexpr char kProgram[] = "quorvel-cli";
constexpr auto kPollInterval = std::chrono::milliseconds(500);
// What --follow reads of a download address that answers with the file itself rather than a
// redirect: enough for any error page, never the file.
constexpr std::size_t kFollowBodyLimit = 64 * 1024;
// The longest first line of --aria2-secret-file that is read.
constexpr std::size_t kMaxSecretLength = 4096;

constexpr char kHelp[] =
    R"(Usage: quorvel-cli [options] [SHARE-URL ...]
Turns the address of each share page into the name, size, md5 and direct download address of
every file of the share, in every folder. Without a SHARE-URL the addresses are read from
standard input, one a line. A share protected by an extraction code is given with it: the
address followed by ?pwd=CODE, the text that the service's "copy link" button makes (the
address, then 提取码 and the code), or --code.

  --format FORMAT       what to write for each file: text (the default), json (one
                        JSON object per file and line, in UTF-8), aria2 (an input file
                        for aria2c -i) or curl (one curl command line per file); files
                        are saved at their paths in the share, folders included
  --json                the same as --format json
  --user-agent TEXT     the agent the download sends (default: the one the resolve used)
  --follow              ask where the download address leads and fetch the file there
  --retry N             go on with a share the service refused or did not answer up to
                        N more times (default 0), with the files still without a link
  --retry-wait SECONDS  wait before the first of them (default 60), twice as long before
                        each next one
  --code CODE           the extraction code of shares given without one (four
                        letters or digits); a code in the share's text wins
  --list                list each share's files (path, size, md5) without asking for
                        their links
  --select PATTERN      take only the files whose path matches PATTERN: * and ? within
                        a folder's name, ** across folders; a folder takes everything
                        in it (repeatable)
  --aria2 RPC-URL       hand each download to the aria2 listening at RPC-URL,
                        such as http://127.0.0.1:6800/jsonrpc
  --aria2-secret-file FILE
                        aria2's rpc-secret: the first line of FILE
  --aria2-secret TOKEN  aria2's rpc-secret on the command line, where every user of the
                        machine can read it: prefer --aria2-secret-file
  --aria2-option KEY=VALUE
                        an option of aria2 for each download, such as split=16 (with
                        --aria2 or --format aria2; repeatable)
  --dir DIR             the folder aria2 saves into (default: aria2's own)
  --names RULES         the rules the saved files' names follow: windows (the
                        characters < > : " | ? * in their full-width forms, no name
                        ending in a dot or space, no device name such as CON) or
                        posix; the default is the program's own system's
  --wait                follow each download to its end; aria2 checks the file's md5
  --help                show this help
  --version             show the version

Every download goes with the headers its host wants: the agent, the share as referer, and the
cookies this run's requests were given for the download's host.

A folder share, every file into ./photos and its folders, checked by aria2:
  quorvel-cli --format aria2 'https://pan.baidu.com/s/1AbCdEf?pwd=x7k2' > share.txt
  aria2c --dir photos -i share.txt

Exit status: 0 when every selected file of every share got its link (with --aria2, every
download was handed over, and with --wait, completed with the service's md5), 1 when any did
not, 2 for a usage error.
)";

// Without spaces, tabs and line breaks at either end.
std::string_view Trim(std::string_view text) {
  constexpr std::string_view kBlank = " \t\r\n\v\f";
  const std::size_t first = text.find_first_not_of(kBlank);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlank) - first + 1);
}

std::string Utf8(const Text& text) { return LocalToCodePage(text, kCodePageUtf8); }

// A UTF-8 value for JSON; null when it is empty.
Json OrNull(std::string value) { return value.empty() ? Json(nullptr) : Json(std::move(value)); }

// How the saved file compares with the md5 the service gave, as aria2 found.
enum class Md5Check { kNotChecked, kMatches, kDiffers };

// What became of a share's download in aria2.
struct Aria2Download {
  std::string gid{};
  Aria2Status last{};  // the last status seen, with --wait
  Md5Check check = Md5Check::kNotChecked;
};

// Everything the program found out about one file of a share (or about the share, when it
// failed before any file was known).
struct Outcome {
  std::string share{};  // as given, in UTF-8
  ShareFile file{};
  std::optional<Download> download{};  // for a resolved file
  std::string savedAs{};               // the path the download is saved at, when there is one
  std::string location{};              // with --follow: where the address leads; empty: nowhere
  std::optional<Aria2Download> aria2{};
  std::string error{};  // UTF-8; empty when everything asked for worked
};

// Where a file would be saved under `rules`, relative to the folder saved into: its folders, then
// its own name as one component (a name holding "/" stays one file), each made safe.
std::string SafeSavePath(const ShareFile& file, NameRules rules) {
  std::string_view folders = file.path;
  if (!file.name.empty() && folders.ends_with(file.name)) folders.remove_suffix(file.name.size());
  if (!folders.ends_with('/')) return SafeName(file.name.empty() ? file.path : file.name, rules);
  folders.remove_suffix(1);
  return SafePath(folders, rules) + "/" + SafeName(file.name, rules);
}

// A download's progress on the error stream: one bar redrawn in place on a terminal, else a line
// for each step that shows something new.
class Progress {
 public:
  Progress(std::ostream& err, bool terminal, std::string label)
      : err_(err), terminal_(terminal), label_(std::move(label)) {}
  ~Progress() { End(); }
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  void Show(const Aria2Status& status) {
    const Step step{status.status, status.completedLength, status.totalLength};
    if (shown_ && step == last_) return;
    shown_ = true;
    last_ = step;
    if (terminal_) {
      err_ << '\r' << Bar(status) << ' ' << Figures(status) << "    " << std::flush;
      drawn_ = true;
    } else {
      err_ << kProgram << ": " << label_ << ": " << status.status << ", " << Figures(status)
           << std::endl;
    }
  }

  // Ends the bar's line.
  void End() {
    if (drawn_) err_ << std::endl;
    drawn_ = false;
  }

 private:
  struct Step {
    std::string status{};
    std::int64_t completed;
    std::int64_t total;
    bool operator==(const Step&) const = default;
  };

  static int Percent(const Aria2Status& status) {
    if (status.totalLength <= 0) return 0;
    const double share = static_cast<double>(status.completedLength) / status.totalLength;
    return share >= 1 ? 100 : static_cast<int>(share * 100);
  }

  static std::string Bar(const Aria2Status& status) {
    constexpr int kWidth = 30;
    const int filled = Percent(status) * kWidth / 100;
    return "[" + std::string(filled, '#') + std::string(kWidth - filled, '-') + "]";
  }

  static std::string Figures(const Aria2Status& status) {
    if (status.totalLength <= 0) return std::to_string(status.completedLength) + " bytes";
    return std::to_string(Percent(status)) + "% (" + std::to_string(status.completedLength) +
           " of " + std::to_string(status.totalLength) + " bytes)";
  }

  std::ostream& err_;
  bool terminal_;
  std::string label_;
  bool shown_ = false;
  bool drawn_ = false;
  Step last_{};
};

class Program {
 public:
  Program(const Options& options, const Console& console, const Text& apiHost, std::string secret)
      : options_(options), console_(console), savePaths_(options.names) {
    const unsigned codePage = console.argumentCodePage;
    if (options.aria2) {
      rpc_ =
          Aria2Rpc{.url = CodePageToLocal(*options.aria2, codePage), .secret = std::move(secret)};
      if (!options.dir.empty())
        aria2Options_.emplace_back("dir", CodePageToUtf8(options.dir, codePage));
    }
    for (const auto& [name, value] : options.aria2Options) {
      aria2Options_.emplace_back(name, CodePageToUtf8(value, codePage));
    }
    for (const std::string& pattern : options.select) {
      select_.push_back(CodePageToUtf8(pattern, codePage));
    }
    agent_ = options.userAgent.empty() ? std::string(kDefaultAgent)
                                       : CodePageToUtf8(options.userAgent, codePage);
    resolve_.apiHost = apiHost;
    resolve_.listOnly = options.list;
    if (!select_.empty()) {
      resolve_.wanted = [this](std::string_view path) { return AnyPathMatches(select_, path); };
      resolve_.mayHoldWanted = [this](std::string_view path) {
        return AnyFolderMayHold(select_, path);
      };
    }
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // Resolves the share at `address` (in `codePage`), reporting each of its files in the chosen
  // format as soon as its link is known and, with --aria2, handing it over. Whether all of that
  // worked for every file.
  bool Process(std::string_view address, unsigned codePage) {
    const std::string shareUtf8 = CodePageToUtf8(address, codePage);
    const Text share = CodePageToLocal(address, codePage);
    // The share's own text may carry its extraction code; --code stands in for a missing one.
    ShareText given = ReadShareText(share);
    if (given.code.empty()) given.code = Text(options_.code);

    bool allWorked = true;
    int reported = 0;
    const FileSink sink = [&](const ShareFile& file) {
      ++reported;
      if (!ProcessFile(Outcome{.share = shareUtf8, .file = file}, given, share)) {
        allWorked = false;
      }
    };
    ShareResolver resolver(given, resolve_);
    const ShareOutcome outcome = Resolve(resolver, sink, share);
    if (!outcome.ok()) {
      resolver.GiveUp(outcome, sink);
      if (reported == 0) {
        // Nothing of the share is known: the share itself failed.
        ShareFile failed{.failure = outcome.failure, .errorNumber = outcome.errorNumber};
        ReportFailure(Outcome{.share = shareUtf8,
                              .file = std::move(failed),
                              .error = FailureReason(outcome.failure, outcome.errorNumber,
                                                     outcome.httpStatus)},
                      share);
      }
      return false;
    }
    if (reported == 0) {
      ReportFailure(Outcome{.share = shareUtf8,
                            .error = select_.empty() ? "the share holds no files"
                                                     : "no file of the share matches --select"},
                    share);
      return false;
    }
    return allWorked;
  }

 private:
  std::string Out(const Text& text) const { return LocalToCodePage(text, console_.outputCodePage); }
  std::string OutUtf8(std::string_view utf8) const {
    return Utf8ToCodePage(utf8, console_.outputCodePage);
  }
  bool TextFormat() const { return options_.format == Format::kText; }

  // Runs the resolve, and goes on with it after a wait while the service refuses (--retry).
  ShareOutcome Resolve(ShareResolver& resolver, const FileSink& sink, const Text& share) const {
    std::int64_t wait = options_.retryWait;
    for (int attempt = 1;; ++attempt) {
      ShareOutcome outcome = resolver.Run(sink);
      if (outcome.ok() || attempt > options_.retry || !IsMomentary(outcome.failure)) {
        return outcome;
      }
      console_.err << kProgram << ": " << Out(share) << ": " << RetryReason(outcome)
                   << "; trying again in " << wait << " s (" << attempt << " of " << options_.retry
                   << ")" << std::endl;
      std::this_thread::sleep_for(std::chrono::seconds(wait));
      wait *= 2;
    }
  }

  static std::string RetryReason(const ShareOutcome& outcome) {
    if (outcome.failure != ResolveFailure::kEndpointError) {
      return FailureReason(outcome.failure, outcome.errorNumber, outcome.httpStatus);
    }
    return outcome.errorNumber.empty() ? "refused (no error number)"
                                       : "refused (error number " + Utf8(outcome.errorNumber) + ")";
  }

  // Reports one file (or a folder that could not be listed); whether it came through.
  bool ProcessFile(Outcome outcome, const ShareText& given, const Text& share) {
    const ShareFile& file = outcome.file;
    outcome.error = FailureReason(file.failure, file.errorNumber, file.httpStatus);
    if (file.folder && !outcome.error.empty()) {
      outcome.error = "the folder could not be listed: " + outcome.error;
    }
    if (!outcome.error.empty()) {
      ReportFailure(outcome, share);
      return false;
    }
    if (options_.list) {
      if (options_.format == Format::kJson) {
        PrintJson(outcome);
      } else {
        PrintListed(file);
      }
      return true;
    }
    Prepare(outcome, given);
    Report(outcome);
    if (rpc_) HandOver(outcome);
    if (options_.format == Format::kJson) {
      PrintJson(outcome);
    } else if (!outcome.error.empty()) {
      PrintError(outcome, share);
    }
    return outcome.error.empty();
  }

  void ReportFailure(const Outcome& outcome, const Text& share) {
    if (options_.format == Format::kJson) {
      PrintJson(outcome);
      return;
    }
    if (options_.format == Format::kAria2) {
      const std::string where =
          outcome.file.path.empty() ? outcome.share : outcome.share + ": " + outcome.file.path;
      console_.out << Aria2Comment(where + ": " + outcome.error) << std::flush;
    }
    PrintError(outcome, share);
  }

  void PrintError(const Outcome& outcome, const Text& share) const {
    console_.err << kProgram << ": " << Out(share) << ": ";
    if (!outcome.file.path.empty()) {
      console_.err << OutUtf8(WithoutControls(outcome.file.path)) << ": ";
    }
    console_.err << OutUtf8(outcome.error) << std::endl;
  }

  // Works out the download of a resolved file: with --follow, where its address leads; the
  // headers for the address that is fetched.
  void Prepare(Outcome& outcome, const ShareText& given) {
    const ShareFile& file = outcome.file;
    std::string fetched = file.address;
    if (options_.follow) {
      const Text location = FinalAddress(Text(fetched));
      if (!location.empty()) {
        outcome.location = SafeAddress(location.str());
        fetched = location.str();
      }
    }
    // The cookies are those of the address fetched, so that a redirect to another site takes
    // none of this one's.
    // No two files of the run are saved under one path.
    outcome.savedAs = savePaths_.Claim(SafeSavePath(file, options_.names));
    outcome.download = MakeDownload(fetched, outcome.savedAs, agent_, Utf8(given.address),
                                    StoredCookies(Text(fetched)).str(), file.md5, options_.names);
  }

  // Where `address` leads: the Location of its answer, asked for without following it and with
  // no more of the body read than an error page needs; empty when the answer names none.
  static Text FinalAddress(const Text& address) {
    Text headers;
    static_cast<void>(WebRequest(address, 0, Text(), nullptr, nullptr, nullptr, &headers, true,
                                 nullptr, Text(), kFollowBodyLimit));
    return TextBetween(headers, "Location: ", "\r\n");
  }

  // One "label: value" line of the text output; `value` is in the output's code page.
  void Line(std::string_view label, std::string_view value) const {
    std::string padded(label);
    padded.resize(std::max<std::size_t>(9, label.size() + 1), ' ');
    console_.out << padded << value << '\n';
  }

  // The resolved file in the text, aria2 or curl format.
  void Report(const Outcome& outcome) {
    const Download& download = outcome.download.value();
    switch (options_.format) {
      case Format::kText:
        PrintFile(outcome);
        break;
      case Format::kAria2:
        console_.out << Aria2InputEntry(download, aria2Options_) << std::flush;
        break;
      case Format::kCurl:
        console_.out << CurlCommand(download) << std::endl;
        break;
      case Format::kJson:
        break;
    }
  }

  static std::string SizeText(const ShareFile& file) {
    if (!file.size) return "unknown";
    // As the window counts: units of 1024000 bytes, two decimals, then "M".
    const Text megabytes = NumberToText(RoundNumber(static_cast<double>(*file.size) / 1024000, 2));
    return megabytes.str() + "M (" + std::to_string(*file.size) + " bytes)";
  }

  void PrintFile(const Outcome& outcome) {
    const ShareFile& file = outcome.file;
    if (printed_) console_.out << '\n';
    printed_ = true;
    Line("path:", OutUtf8(WithoutControls(file.path)));
    Line("name:", OutUtf8(WithoutControls(file.name)));
    Line("size:", SizeText(file));
    Line("md5:", OutUtf8(WithoutControls(file.md5)));
    Line("address:", OutUtf8(SafeAddress(file.address)));
    if (outcome.savedAs != file.path) Line("saved as:", OutUtf8(outcome.savedAs));
    if (options_.follow) {
      Line("location:", outcome.location.empty()
                            ? std::string("none: the address does not redirect")
                            : OutUtf8(outcome.location));
    }
    console_.out.flush();
  }

  // One line of --list: the size in bytes ("unknown" when the service gave none), the md5 ("-"
  // when none) and the path, two spaces between them.
  void PrintListed(const ShareFile& file) const {
    console_.out << (file.size ? std::to_string(*file.size) : std::string("unknown")) << "  "
                 << (file.md5.empty() ? std::string("-") : OutUtf8(WithoutControls(file.md5)))
                 << "  " << OutUtf8(WithoutControls(file.path)) << std::endl;
  }

  void PrintJson(const Outcome& outcome) const {
    const ShareFile& file = outcome.file;
    Json line;
    line["share"] = outcome.share;
    line["ok"] = outcome.error.empty();
    line["address"] = OrNull(file.address.empty() ? std::string() : SafeAddress(file.address));
    line["path"] = OrNull(file.path);
    line["name"] = OrNull(file.name);
    line["size"] = file.size ? Json(*file.size) : Json(nullptr);
    line["md5"] = OrNull(file.md5);
    if (!outcome.savedAs.empty()) line["saved_as"] = outcome.savedAs;
    line["headers"] = nullptr;
    if (outcome.download) {
      for (const auto& [name, value] : HeaderFields(*outcome.download))
        line["headers"][name] = value;
    }
    if (options_.follow) line["location"] = OrNull(outcome.location);
    if (!outcome.error.empty()) line["error"] = outcome.error;
    if (outcome.aria2) {
      const Aria2Download& download = outcome.aria2.value();
      Json aria2;
      aria2["gid"] = download.gid;
      if (options_.wait) {
        aria2["status"] = OrNull(download.last.status);
        aria2["path"] = OrNull(download.last.path);
        aria2["md5_match"] = download.check == Md5Check::kMatches   ? Json(true)
                             : download.check == Md5Check::kDiffers ? Json(false)
                                                                    : Json(nullptr);
      }
      line["aria2"] = std::move(aria2);
    }
    console_.out << line.dump(-1, ' ', false, Json::error_handler_t::replace) << std::endl;
  }

  // Hands the download to aria2 and, with --wait, follows it to its end.
  void HandOver(Outcome& outcome) {
    const Download& download = outcome.download.value();
    const Aria2Added added =
        AddUri(*rpc_, download.address, DownloadOptions(download, aria2Options_));
    if (!added.error.empty()) {
      outcome.error = added.error;
      return;
    }
    Aria2Download& aria2 = outcome.aria2.emplace(Aria2Download{.gid = added.gid});
    if (TextFormat()) Line("aria2:", "added as " + added.gid);
    if (!options_.wait) {
      console_.out.flush();
      return;
    }

    const std::string& path = outcome.file.path;
    aria2.last = Follow(added.gid, path.empty() ? added.gid : OutUtf8(WithoutControls(path)));
    const Aria2Status& last = aria2.last;
    if (!last.error.empty()) {
      outcome.error = last.error;
    } else if (last.checksumMismatch()) {
      // The service's md5 is known to be wrong for some large files: the file may still be good.
      aria2.check = Md5Check::kDiffers;
      if (TextFormat()) {
        Line("saved:", OutUtf8(last.path));
        Line("check:", "md5 differs from the service's; the file was kept");
      }
      outcome.error = "the downloaded file's md5 differs from the service's; the file was kept";
      if (!last.path.empty()) outcome.error += ": " + last.path;
    } else if (last.status == "error") {
      outcome.error =
          "aria2 could not download the file: " +
          (last.errorMessage.empty() ? std::string("no reason given") : last.errorMessage);
    } else if (last.status != "complete") {
      outcome.error = "the download was removed from aria2";
    } else {
      aria2.check = download.md5.empty() ? Md5Check::kNotChecked : Md5Check::kMatches;
      if (TextFormat()) {
        Line("saved:", OutUtf8(last.path));
        Line("check:", download.md5.empty() ? "not checked: the service gave no md5"
                                            : "md5 matches (checked by aria2)");
      }
    }
    console_.out.flush();
  }

  // Polls aria2 until the download has come to an end, or aria2 cannot tell.
  Aria2Status Follow(const std::string& gid, std::string label) const {
    Progress progress(console_.err, console_.errorIsTerminal, std::move(label));
    for (;;) {
      Aria2Status status = TellStatus(*rpc_, gid);
      if (status.error.empty()) progress.Show(status);
      if (!status.error.empty() || status.finished()) return status;
      std::this_thread::sleep_for(kPollInterval);
    }
  }

  const Options& options_;
  const Console& console_;
  ResolveOptions resolve_;
  std::vector<std::string> select_;  // the --select patterns, UTF-8
  SavePaths savePaths_;              // the paths the run's files are saved under
  std::optional<Aria2Rpc> rpc_;
  Aria2Options aria2Options_;  // dir and the --aria2-option pairs, UTF-8
  std::string agent_;          // the download's agent, UTF-8
  bool printed_ = false;       // whether a file's lines are out already
};

}  // namespace

std::string FailureReason(ResolveFailure failure, const Text& errorNumber, int httpStatus) {
  const std::string status =
      httpStatus == 0 ? std::string() : " (HTTP status " + std::to_string(httpStatus) + ")";
  switch (failure) {
    case ResolveFailure::kNone:
      return {};
    case ResolveFailure::kNoPage:
      return "the share page could not be fetched" + status;
    case ResolveFailure::kNotFound:
      return "the share does not exist" + status;
    case ResolveFailure::kNoValues:
      return "the share page lacks the values the service needs";
    case ResolveFailure::kNoAnswer:
      return httpStatus == 0 ? std::string("the service could not be reached")
                             : "the service did not answer" + status;
    case ResolveFailure::kEndpointError:
      return errorNumber.empty() ? "the service refused without an error number"
                                 : "the service refused: error number " + Utf8(errorNumber);
    case ResolveFailure::kCutShort:
      return "the service's answer was cut short";
    case ResolveFailure::kNoLink:
      return "the service gave no download link";
    case ResolveFailure::kNeedsCode:
      return "the share needs an extraction code";
    case ResolveFailure::kWrongCode:
      return "wrong extraction code";
    case ResolveFailure::kCaptcha:
      return "the service wants a captcha after too many tries; wait and try again later";
    case ResolveFailure::kCodeRefused:
      return errorNumber.empty()
                 ? "the service did not check the extraction code"
                 : "the service refused the extraction code: error number " + Utf8(errorNumber);
    case ResolveFailure::kStopped:
      return "stopped";
  }
  return "the share could not be resolved";
}

namespace {

// The secret that --aria2-secret-file names: the file's first line, without its line end. The
// error is a usage error's line.
struct Secret {
  std::string token{};  // UTF-8
  std::string error{};
};

Secret ReadSecret(const Options& options, unsigned codePage) {
  if (options.aria2SecretFile.empty()) {
    return {.token = CodePageToUtf8(options.aria2Secret, codePage)};
  }
  const std::string path = CodePageToUtf8(options.aria2SecretFile, codePage);
  std::ifstream file(std::filesystem::path(std::u8string(path.begin(), path.end())),
                     std::ios::binary);
  std::string head(kMaxSecretLength + 1, '\0');
  file.read(head.data(), static_cast<std::streamsize>(head.size()));
  if (file.bad() || (!file && !file.eof())) {
    return {.error = "cannot read the secret file '" + path + "'"};
  }
  head.resize(static_cast<std::size_t>(file.gcount()));
  const std::size_t end = head.find('\n');
  if (end == std::string::npos && head.size() > kMaxSecretLength) {
    return {.error = "the first line of the secret file '" + path + "' is over " +
                     std::to_string(kMaxSecretLength) + " bytes"};
  }
  std::string token = head.substr(0, end);
  if (token.ends_with('\r')) token.pop_back();
  if (token.empty()) {
    return {.error = "the secret file '" + path + "' holds no secret on its first line"};
  }
  return {.token = std::move(token)};
}

}  // namespace

int RunCli(std::span<const std::string> args, const Console& console, const Text& apiHost) {
  const auto usageError = [&console](std::string_view utf8) {
    console.err << kProgram << ": " << Utf8ToCodePage(utf8, console.outputCodePage)
                << " (see --help)" << std::endl;
    return kExitUsage;
  };
  const ParsedOptions parsed = ParseOptions(args);
  if (!parsed.error.empty()) {
    return usageError(CodePageToUtf8(parsed.error, console.argumentCodePage));
  }
  const Options& options = parsed.options;
  if (options.help) {
    // The help is UTF-8 (it names 提取码); written in the output's code page like every text.
    console.out << Utf8ToCodePage(kHelp, console.outputCodePage) << std::flush;
    return kExitOk;
  }
  if (options.version) {
    console.out << kProgram << ' ' << QUORVEL_VERSION << std::endl;
    return kExitOk;
  }
  Secret secret = ReadSecret(options, console.argumentCodePage);
  if (!secret.error.empty()) return usageError(secret.error);

  Program program(options, console, apiHost, std::move(secret.token));
  bool allWorked = true;
  if (!options.shares.empty()) {
    for (const std::string& share : options.shares) {
      if (!program.Process(Trim(share), console.argumentCodePage)) allWorked = false;
    }
  } else {
    // Blank lines are skipped; a line's surrounding blanks (a CR of a Windows line end too) go.
    std::string line;
    while (std::getline(console.in, line)) {
      const std::string_view share = Trim(line);
      if (share.empty()) continue;
      if (!program.Process(share, console.inputCodePage)) allWorked = false;
    }
  }
  return allWorked ? kExitOk : kExitFailed;
}

}  // namespace quorvel::cli
