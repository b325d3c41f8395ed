#include "cli/cli.h"

#include <chrono>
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
#include "cli/md5.h"
#include "cli/options.h"
#include "resolver/extraction_code.h"
#include "platform/codepage.h"

namespace quorvel::cli {
namespace {

using Json = nlohmann::ordered_json;
using platform::kCodePageUtf8;

constexpr char kProgram[] = "quorvel-cli";
constexpr auto kPollInterval = std::chrono::milliseconds(500);

constexpr char kHelp[] =
    R"(Usage: quorvel-cli [options] [SHARE-URL ...]
Turns the address of each share page into the shared file's name, size, md5 and direct download
address. Without a SHARE-URL the addresses are read from standard input, one a line. A share
protected by an extraction code is given with it: the address followed by ?pwd=CODE, the text
that the service's "copy link" button makes (the address, then 提取码 and the code), or --code.

  --json                one JSON object per share and line, in UTF-8
  --aria2 RPC-URL       hand each download to the aria2 listening at RPC-URL,
                        such as http://127.0.0.1:6800/jsonrpc
  --aria2-secret TOKEN  aria2's rpc-secret
  --code CODE           the extraction code of shares given without one (four
                        letters or digits); a code in the share's text wins
  --dir DIR             the folder aria2 saves into (default: aria2's own)
  --wait                follow each download to its end and check the saved file's md5
  --help                show this help
  --version             show the version

Exit status: 0 when every share resolved (with --aria2, every download was handed over, and
with --wait, completed with the service's md5), 1 when any did not, 2 for a usage error.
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

// How the saved file compares with the md5 the service gave.
enum class Md5Check { kNotChecked, kMatches, kDiffers, kNoMd5, kUnreadable };

// What became of a share's download in aria2.
struct Download {
  std::string gid{};
  Aria2Status last{};  // the last status seen, with --wait
  Md5Check check = Md5Check::kNotChecked;
};

// Everything the program found out about one share.
struct Outcome {
  std::string share{};  // as given, in UTF-8
  ResolvedShare resolved{};
  std::optional<Download> download{};
  std::string error{};  // UTF-8; empty when everything asked for worked
};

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
  Program(const Options& options, const Console& console, const Text& apiHost)
      : options_(options), console_(console), apiHost_(apiHost) {
    if (options.aria2) {
      rpc_ = Aria2Rpc{
          .url = CodePageToLocal(*options.aria2, console.argumentCodePage),
          .secret = CodePageToUtf8(options.aria2Secret, console.argumentCodePage),
      };
      dir_ = CodePageToUtf8(options.dir, console.argumentCodePage);
    }
  }

  // Resolves the share at `address` (in `codePage`), reports it and, with --aria2, hands it
  // over. Whether all of that worked.
  bool Process(std::string_view address, unsigned codePage) {
    Outcome outcome{.share = CodePageToUtf8(address, codePage)};
    const Text share = CodePageToLocal(address, codePage);
    // The share's own text may carry its extraction code; --code stands in for a missing one.
    ShareText given = ReadShareText(share);
    if (given.code.empty()) given.code = Text(options_.code);
    outcome.resolved = ResolveShareWithCode(given.address, given.code, apiHost_);
    outcome.error = FailureReason(outcome.resolved);
    if (outcome.error.empty()) {
      if (!options_.json) PrintShare(outcome.resolved);
      if (rpc_) HandOver(outcome);
    }
    if (options_.json) {
      PrintJson(outcome);
    } else if (!outcome.error.empty()) {
      console_.err << kProgram << ": " << Out(share) << ": " << OutUtf8(outcome.error) << std::endl;
    }
    return outcome.error.empty();
  }

 private:
  std::string Out(const Text& text) const { return LocalToCodePage(text, console_.outputCodePage); }
  std::string OutUtf8(std::string_view utf8) const {
    return Utf8ToCodePage(utf8, console_.outputCodePage);
  }

  // One "label: value" line of the default output; `value` is in the output's code page.
  void Line(std::string_view label, std::string_view value) const {
    console_.out << std::left << std::setw(9) << label << value << '\n';
  }

  void PrintShare(const ResolvedShare& share) {
    if (printed_) console_.out << '\n';
    printed_ = true;
    Line("name:", Out(share.fileName));
    Line("size:", share.size.str() + " (" + std::to_string(share.sizeBytes) + " bytes)");
    Line("md5:", Out(share.md5));
    Line("address:", Out(UsableAddress(share.address)));
    console_.out.flush();
  }

  void PrintJson(const Outcome& outcome) const {
    const ResolvedShare& share = outcome.resolved;
    Json line;
    line["share"] = outcome.share;
    line["ok"] = outcome.error.empty();
    line["address"] = OrNull(Utf8(UsableAddress(share.address)));
    line["name"] = OrNull(Utf8(share.fileName));
    line["size"] = share.accepted ? Json(share.sizeBytes) : Json(nullptr);
    line["md5"] = OrNull(Utf8(share.md5));
    if (!outcome.error.empty()) line["error"] = outcome.error;
    if (outcome.download) {
      const Download& download = outcome.download.value();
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

  // Hands the resolved download to aria2 and, with --wait, follows it and checks the file.
  void HandOver(Outcome& outcome) {
    const ResolvedShare& share = outcome.resolved;
    const Aria2Added added =
        AddUri(*rpc_, Utf8(UsableAddress(share.address)), SafeFileName(Utf8(share.fileName)), dir_);
    if (!added.error.empty()) {
      outcome.error = added.error;
      return;
    }
    Download& download = outcome.download.emplace(Download{.gid = added.gid});
    if (!options_.json) Line("aria2:", "added as " + added.gid);
    if (!options_.wait) {
      console_.out.flush();
      return;
    }

    download.last = Follow(added.gid, share.fileName.empty() ? added.gid : Out(share.fileName));
    const Aria2Status& last = download.last;
    if (!last.error.empty()) {
      outcome.error = last.error;
    } else if (last.status == "error") {
      outcome.error =
          "aria2 could not download the file: " +
          (last.errorMessage.empty() ? std::string("no reason given") : last.errorMessage);
    } else if (last.status != "complete") {
      outcome.error = "the download was removed from aria2";
    } else {
      if (!options_.json) Line("saved:", OutUtf8(last.path));
      download.check = CheckMd5(share.md5, last.path);
      if (download.check == Md5Check::kDiffers) {
        outcome.error = "the saved file's md5 differs from the service's";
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

  // Compares the md5 of the file at `path` with `expected` and says so in the default output.
  Md5Check CheckMd5(const Text& expected, const std::string& path) const {
    Md5Check check = Md5Check::kMatches;
    std::string verdict = "md5 matches";
    const std::optional<std::string> saved = FileMd5Hex(path);
    if (expected.empty()) {
      check = Md5Check::kNoMd5;
      verdict = "not checked: the service gave no md5";
    } else if (!saved) {
      check = Md5Check::kUnreadable;
      verdict = "not checked: the saved file could not be read";
    } else if (CompareText(ToLower(expected), Text(*saved)) != 0) {
      check = Md5Check::kDiffers;
      verdict = "md5 differs: the saved file's is " + *saved;
    }
    if (!options_.json) Line("check:", verdict);
    return check;
  }

  const Options& options_;
  const Console& console_;
  Text apiHost_;
  std::optional<Aria2Rpc> rpc_;
  std::string dir_;       // --dir in UTF-8
  bool printed_ = false;  // whether a share's lines are out already
};

}  // namespace

std::string FailureReason(const ResolvedShare& share) {
  switch (share.failure) {
    case ResolveFailure::kNone:
      return {};
    case ResolveFailure::kNoPage:
      return "the share page could not be fetched";
    case ResolveFailure::kNoValues:
      return "the share page lacks the values the service needs";
    case ResolveFailure::kNoAnswer:
      return "the service could not be reached";
    case ResolveFailure::kEndpointError:
      return share.errorNumber.empty()
                 ? "the service refused without an error number"
                 : "the service refused: error number " + Utf8(share.errorNumber);
    case ResolveFailure::kNoLink:
      return "the service gave no download link";
    case ResolveFailure::kNeedsCode:
      return "the share needs an extraction code";
    case ResolveFailure::kWrongCode:
      return "wrong extraction code";
    case ResolveFailure::kCaptcha:
      return "the service wants a captcha after too many tries; wait and try again later";
    case ResolveFailure::kCodeRefused:
      return share.errorNumber.empty()
                 ? "the service did not check the extraction code"
                 : "the service refused the extraction code: error number " +
                       Utf8(share.errorNumber);
  }
  return "the share could not be resolved";
}

std::string SafeFileName(std::string name) {
  for (char& c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || byte < 0x20 || byte == 0x7F) c = '_';
  }
  if (name == "." || name == "..") return {};
  return name;
}

int RunCli(std::span<const std::string> args, const Console& console, const Text& apiHost) {
  const ParsedOptions parsed = ParseOptions(args);
  if (!parsed.error.empty()) {
    const std::string line = Utf8ToCodePage(CodePageToUtf8(parsed.error, console.argumentCodePage),
                                            console.outputCodePage);
    console.err << kProgram << ": " << line << " (see --help)" << std::endl;
    return kExitUsage;
  }
  const Options& options = parsed.options;
  if (options.help) {
    console.out << kHelp << std::flush;
    return kExitOk;
  }
  if (options.version) {
    console.out << kProgram << ' ' << QUORVEL_VERSION << std::endl;
    return kExitOk;
  }

  Program program(options, console, apiHost);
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
