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
#include "cli/messages.h"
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

// Without spaces, tabs and line breaks at either end.
std::string_view Trim(std::string_view text) {
  constexpr std::string_view kBlank = " \t\r\n\v\f";
  const std::size_t first = text.find_first_not_of(kBlank);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlank) - first + 1);
}

std::string Utf8(const Text& text) { return LocalToCodePage(text, kCodePageUtf8); }

// A text that reads the same in every language, such as a number.
Wording Verbatim(std::string text) { return {.english = text, .user = text}; }

// The columns a UTF-8 text takes on a terminal: two for each wide East Asian character (from
// U+1100 on, as CJK's ideographs and full-width forms), one for any other.
std::size_t Columns(std::string_view utf8) {
  std::size_t columns = 0;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto byte = static_cast<unsigned char>(utf8[i]);
    if ((byte & 0xC0) == 0x80) continue;  // a continuation byte
    const bool wide = byte >= 0xE2 || (byte == 0xE1 && i + 1 < utf8.size() &&
                                       static_cast<unsigned char>(utf8[i + 1]) >= 0x84);
    columns += wide ? 2 : 1;
  }
  return columns;
}

// Whether `bytes` is well-formed UTF-8: no stray or missing continuation byte, no overlong form,
// no surrogate and nothing past U+10FFFF.
bool IsUtf8(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    const std::size_t length = lead < 0x80   ? 1
                               : lead < 0xC2 ? 0
                               : lead < 0xE0 ? 2
                               : lead < 0xF0 ? 3
                               : lead < 0xF5 ? 4
                                             : 0;
    if (length == 0 || i + length > bytes.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80) return false;
    }
    const auto second = static_cast<unsigned char>(bytes[i + 1 < bytes.size() ? i + 1 : i]);
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) ||
        (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F)) {
      return false;
    }
    i += length;
  }
  return true;
}

// A UTF-8 value for JSON; null when it is empty.
Json OrNull(std::string value) { return value.empty() ? Json(nullptr) : Json(std::move(value)); }

// A duration as people say it: "45 s", "3 min 20 s", "2 h 13 min".
Message Spoken(std::chrono::steady_clock::duration duration) {
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(duration).count();
  if (seconds < 60) return {MessageId::kSeconds, {std::to_string(seconds)}};
  if (seconds < 3600) {
    return {MessageId::kMinutesSeconds,
            {std::to_string(seconds / 60), std::to_string(seconds % 60)}};
  }
  return {MessageId::kHoursMinutes,
          {std::to_string(seconds / 3600), std::to_string(seconds % 3600 / 60)}};
}

// How the saved file compares with the md5 the service gave, as aria2 found.
enum class Md5Check { kNotChecked, kMatches, kDiffers };

// What became of a share's download in aria2.
struct Aria2Download {
  std::string gid{};   // of the last download handed over for the file
  Aria2Status last{};  // the last status seen, with --wait
  Md5Check check = Md5Check::kNotChecked;
  int relinks = 0;  // the times the file was resolved again and handed over anew
};

// Everything the program found out about one file of a share (or about the share, when it
// failed before any file was known).
struct Outcome {
  std::string share{};  // as given, in UTF-8
  ShareFile file{};
  std::optional<Download> download{};              // for a resolved file
  std::chrono::steady_clock::time_point linked{};  // when the download's address was resolved
  std::string savedAs{};   // the path the download is saved at, when there is one
  std::string location{};  // with --follow: where the address leads; empty: nowhere
  std::optional<Aria2Download> aria2{};
  Wording error{};       // UTF-8; empty when everything asked for worked
  std::string reason{};  // the error's code for scripts, such as "needs_code"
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
  Progress(std::ostream& err, bool terminal, std::string label, const Wordings& wordings)
      : err_(err), terminal_(terminal), label_(std::move(label)), wordings_(wordings) {}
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

  std::string Figures(const Aria2Status& status) const {
    if (status.totalLength <= 0) {
      return wordings_.User({MessageId::kProgressBytes, {std::to_string(status.completedLength)}});
    }
    return wordings_.User({MessageId::kProgressShare,
                           {std::to_string(Percent(status)), std::to_string(status.completedLength),
                            std::to_string(status.totalLength)}});
  }

  std::ostream& err_;
  bool terminal_;
  std::string label_;
  const Wordings& wordings_;
  bool shown_ = false;
  bool drawn_ = false;
  Step last_{};
};

class Program {
 public:
  Program(const Options& options, const Console& console, const Text& apiHost, std::string secret)
      : options_(options),
        console_(console),
        wordings_(console.translate),
        savePaths_(options.names) {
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
                              .error = Word(FailureReason(outcome.failure, outcome.errorNumber,
                                                          outcome.httpStatus)),
                              .reason = std::string(FailureCode(outcome.failure))},
                      share);
      }
      return false;
    }
    if (reported == 0) {
      ReportFailure(Outcome{.share = shareUtf8,
                            .error = Word({select_.empty() ? MessageId::kNoFiles
                                                           : MessageId::kNoFileMatches}),
                            .reason = select_.empty() ? "no_files" : "no_match"},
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
  Wording Word(const Message& message) const { return wordings_.Word(message); }
  Wording Word(const std::optional<Message>& message) const {
    return message ? wordings_.Word(*message) : Wording{};
  }
  // A message for people, in the output's code page.
  std::string Say(const Message& message) const { return OutUtf8(wordings_.User(message)); }

  // Runs the resolve, and goes on with it after a wait while the service refuses (--retry).
  ShareOutcome Resolve(ShareResolver& resolver, const FileSink& sink, const Text& share) const {
    std::int64_t wait = options_.retryWait;
    for (int attempt = 1;; ++attempt) {
      ShareOutcome outcome = resolver.Run(sink);
      if (outcome.ok() || attempt > options_.retry || !IsMomentary(outcome.failure)) {
        return outcome;
      }
      console_.err << kProgram << ": " << Out(share) << ": "
                   << OutUtf8(wordings_
                                  .Word(MessageId::kRetrying,
                                        {RetryReason(outcome), Verbatim(std::to_string(wait)),
                                         Verbatim(std::to_string(attempt)),
                                         Verbatim(std::to_string(options_.retry))})
                                  .user)
                   << std::endl;
      std::this_thread::sleep_for(std::chrono::seconds(wait));
      wait *= 2;
    }
  }

  Wording RetryReason(const ShareOutcome& outcome) const {
    if (outcome.failure != ResolveFailure::kEndpointError) {
      return Word(FailureReason(outcome.failure, outcome.errorNumber, outcome.httpStatus));
    }
    return Word(outcome.errorNumber.empty()
                    ? Message{MessageId::kRetryRefused}
                    : Message{MessageId::kRetryRefusedNumber, {Utf8(outcome.errorNumber)}});
  }

  // Reports one file (or a folder that could not be listed); whether it came through.
  bool ProcessFile(Outcome outcome, const ShareText& given, const Text& share) {
    const ShareFile& file = outcome.file;
    outcome.error = Word(FailureReason(file.failure, file.errorNumber, file.httpStatus));
    outcome.reason = FailureCode(file.failure);
    if (file.folder && !outcome.error.empty()) {
      outcome.error = wordings_.Word(MessageId::kFolderNotListed, {outcome.error});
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
    if (rpc_) HandOver(outcome, given, share);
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
      console_.out << Aria2Comment(where + ": " + outcome.error.english) << std::flush;
    }
    PrintError(outcome, share);
  }

  void PrintError(const Outcome& outcome, const Text& share) const {
    console_.err << kProgram << ": " << Out(share) << ": ";
    if (!outcome.file.path.empty()) {
      console_.err << OutUtf8(WithoutControls(outcome.file.path)) << ": ";
    }
    console_.err << OutUtf8(outcome.error.user) << std::endl;
  }

  // Works out the download of a resolved file: the path it is saved at, and the rest as
  // PrepareDownload does.
  void Prepare(Outcome& outcome, const ShareText& given) {
    // No two files of the run are saved under one path.
    outcome.savedAs = savePaths_.Claim(SafeSavePath(outcome.file, options_.names));
    PrepareDownload(outcome, given);
  }

  // The download of the file's address at its path: with --follow, of where the address leads;
  // the headers for the address that is fetched.
  void PrepareDownload(Outcome& outcome, const ShareText& given) {
    const ShareFile& file = outcome.file;
    outcome.linked = std::chrono::steady_clock::now();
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

  // One "label: value" line of the text output, the values lined up after labels of up to eight
  // columns; `value` is in the output's code page.
  void Line(MessageId label, std::string_view value) const {
    const std::string text = wordings_.User({label});
    const std::size_t columns = Columns(text);
    console_.out << OutUtf8(text) << std::string(columns < 9 ? 9 - columns : 1, ' ') << value
                 << '\n';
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

  std::string SizeText(const ShareFile& file) const {
    if (!file.size) return Say({MessageId::kSizeUnknown});
    // As the window counts: units of 1024000 bytes, two decimals, then "M".
    const Text megabytes = NumberToText(RoundNumber(static_cast<double>(*file.size) / 1024000, 2));
    return Say({MessageId::kSize, {megabytes.str(), std::to_string(*file.size)}});
  }

  void PrintFile(const Outcome& outcome) {
    const ShareFile& file = outcome.file;
    if (printed_) console_.out << '\n';
    printed_ = true;
    Line(MessageId::kLabelPath, OutUtf8(WithoutControls(file.path)));
    Line(MessageId::kLabelName, OutUtf8(WithoutControls(file.name)));
    Line(MessageId::kLabelSize, SizeText(file));
    Line(MessageId::kLabelMd5, OutUtf8(WithoutControls(file.md5)));
    Line(MessageId::kLabelAddress, OutUtf8(SafeAddress(file.address)));
    if (outcome.savedAs != file.path) Line(MessageId::kLabelSavedAs, OutUtf8(outcome.savedAs));
    if (options_.follow) {
      Line(MessageId::kLabelLocation,
           outcome.location.empty() ? Say({MessageId::kNoRedirect}) : OutUtf8(outcome.location));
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
    if (!outcome.error.empty()) {
      line["error"] = outcome.error.english;
      line["reason"] = outcome.reason;
    }
    if (outcome.aria2) {
      const Aria2Download& download = outcome.aria2.value();
      Json aria2;
      aria2["gid"] = download.gid;
      aria2["relinks"] = download.relinks;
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

  // Hands the download to aria2 and, with --wait, follows it to its end, giving it a new link
  // each time it outlives the one it has (--relink).
  void HandOver(Outcome& outcome, const ShareText& given, const Text& share) {
    if (!Add(outcome)) return;
    if (TextFormat())
      Line(MessageId::kLabelAria2, Say({MessageId::kAddedAs, {outcome.aria2->gid}}));
    if (!options_.wait) {
      console_.out.flush();
      return;
    }
    Aria2Download& aria2 = *outcome.aria2;
    const std::string& path = outcome.file.path;
    const std::string label = path.empty() ? aria2.gid : OutUtf8(WithoutControls(path));
    std::optional<std::int64_t> hadBefore;  // the bytes aria2 had when the last link failed
    for (;;) {
      aria2.last = Follow(aria2.gid, label);
      if (!aria2.last.failedRemotely() || aria2.relinks >= options_.relink) break;
      // A fresh link that failed before it brought a byte has not expired: the host refuses the
      // file (another agent, a file gone), and would refuse every new link alike.
      if (hadBefore && aria2.last.completedLength <= *hadBefore) break;
      hadBefore = aria2.last.completedLength;
      if (!Relink(outcome, given, share, label)) {
        console_.out.flush();
        return;
      }
    }
    Conclude(outcome);
    console_.out.flush();
  }

  // Hands the prepared download to aria2; whether it took it (else outcome.error says why).
  bool Add(Outcome& outcome) {
    const Download& download = outcome.download.value();
    const Aria2Added added =
        AddUri(*rpc_, download.address, DownloadOptions(download, aria2Options_));
    if (added.error) {
      outcome.error = Word(*added.error);
      outcome.reason = "aria2_error";
      return false;
    }
    if (!outcome.aria2) outcome.aria2.emplace();
    outcome.aria2->gid = added.gid;
    return true;
  }

  // aria2 gave up on a download whose link has most likely expired: the download host refuses
  // an old link (403) and cuts off an answer under way when it expires. The file is resolved
  // again and aria2 given the fresh address, headers and cookies under the same path, where it
  // finds its control file and goes on from the bytes it has. Whether the download is under way
  // again; else outcome.error says why not (aria2 keeps the partial file either way).
  bool Relink(Outcome& outcome, const ShareText& given, const Text& share,
              const std::string& label) {
    const auto lasted = std::chrono::steady_clock::now() - outcome.linked;
    std::optional<ShareFile> again = ResolveAgain(outcome.file.path, given, share, outcome);
    if (!again) return false;
    if (!again->md5.empty() && !outcome.file.md5.empty() && again->md5 != outcome.file.md5) {
      // The bytes aria2 has are of another file: going on from them would mix the two.
      outcome.error = Word({MessageId::kRelinkFileChanged});
      outcome.reason = "link_expired";
      return false;
    }
    outcome.file.address = std::move(again->address);
    PrepareDownload(outcome, given);
    Aria2Download& aria2 = *outcome.aria2;
    ++aria2.relinks;
    console_.err << kProgram << ": "
                 << Say({MessageId::kRelinked,
                         {label, wordings_.User(Spoken(lasted)), std::to_string(aria2.relinks),
                          std::to_string(options_.relink)}})
                 << std::endl;
    if (!Add(outcome)) return false;
    if (TextFormat()) Line(MessageId::kLabelAria2, Say({MessageId::kAddedAgainAs, {aria2.gid}}));
    return true;
  }

  // The file at `path` resolved again on its own: the share's page (unlocked with the share's
  // code, if it has one), the folders on the file's path, and a link request for the file alone,
  // a refusal retried as --retry says. None when that failed, the outcome's error then saying why.
  std::optional<ShareFile> ResolveAgain(const std::string& path, const ShareText& given,
                                        const Text& share, Outcome& failed) const {
    ResolveOptions options = resolve_;
    options.wanted = [path](std::string_view wanted) { return wanted == path; };
    options.mayHoldWanted = [path](std::string_view folder) {
      return path.size() > folder.size() && path.starts_with(folder) && path[folder.size()] == '/';
    };
    std::optional<ShareFile> found;
    const FileSink sink = [&](const ShareFile& file) {
      if (!file.folder && file.path == path) found = file;
    };
    ShareResolver resolver(given, std::move(options));
    const ShareOutcome outcome = Resolve(resolver, sink, share);
    failed.reason = "link_expired";
    if (!outcome.ok() && !found) {
      failed.error = wordings_.Word(
          MessageId::kRelinkNotResolved,
          {Word(FailureReason(outcome.failure, outcome.errorNumber, outcome.httpStatus))});
      return std::nullopt;
    }
    if (!found) {
      failed.error = Word({MessageId::kRelinkGone});
      return std::nullopt;
    }
    if (!found->ok()) {
      failed.error = wordings_.Word(
          MessageId::kRelinkNoLink,
          {Word(FailureReason(found->failure, found->errorNumber, found->httpStatus))});
      return std::nullopt;
    }
    failed.reason.clear();
    return found;
  }

  // What the download's end means for the file: the error, or the lines that say it is saved.
  void Conclude(Outcome& outcome) const {
    const Download& download = outcome.download.value();
    Aria2Download& aria2 = *outcome.aria2;
    const Aria2Status& last = aria2.last;
    if (last.error) {
      outcome.error = Word(*last.error);
      outcome.reason = "aria2_error";
    } else if (last.checksumMismatch()) {
      // The service's md5 is known to be wrong for some large files: the file may still be good.
      aria2.check = Md5Check::kDiffers;
      if (TextFormat()) {
        Line(MessageId::kLabelSaved, OutUtf8(last.path));
        Line(MessageId::kLabelCheck, Say({MessageId::kMd5Differs}));
      }
      outcome.error = Word(last.path.empty() ? Message{MessageId::kMd5DiffersError}
                                             : Message{MessageId::kMd5DiffersErrorAt, {last.path}});
      outcome.reason = "md5_mismatch";
    } else if (last.status == "error") {
      outcome.error = Word(last.errorMessage.empty()
                               ? Message{MessageId::kDownloadFailedNoReason}
                               : Message{MessageId::kDownloadFailed, {last.errorMessage}});
      outcome.reason = "download_failed";
    } else if (last.status != "complete") {
      outcome.error = Word({MessageId::kDownloadRemoved});
      outcome.reason = "download_removed";
    } else {
      aria2.check = download.md5.empty() ? Md5Check::kNotChecked : Md5Check::kMatches;
      if (TextFormat()) {
        Line(MessageId::kLabelSaved, OutUtf8(last.path));
        Line(MessageId::kLabelCheck,
             Say({download.md5.empty() ? MessageId::kMd5NotChecked : MessageId::kMd5Matches}));
      }
    }
  }

  // Polls aria2 until the download has come to an end, or aria2 cannot tell.
  Aria2Status Follow(const std::string& gid, std::string label) const {
    Progress progress(console_.err, console_.errorIsTerminal, std::move(label), wordings_);
    for (;;) {
      Aria2Status status = TellStatus(*rpc_, gid);
      if (!status.error) progress.Show(status);
      if (status.error || status.finished()) return status;
      std::this_thread::sleep_for(kPollInterval);
    }
  }

  const Options& options_;
  const Console& console_;
  Wordings wordings_;
  ResolveOptions resolve_;
  std::vector<std::string> select_;  // the --select patterns, UTF-8
  SavePaths savePaths_;              // the paths the run's files are saved under
  std::optional<Aria2Rpc> rpc_;
  Aria2Options aria2Options_;  // dir and the --aria2-option pairs, UTF-8
  std::string agent_;          // the download's agent, UTF-8
  bool printed_ = false;       // whether a file's lines are out already
};

}  // namespace

std::optional<Message> FailureReason(ResolveFailure failure, const Text& errorNumber,
                                     int httpStatus) {
  const std::string status = std::to_string(httpStatus);
  switch (failure) {
    case ResolveFailure::kNone:
      return std::nullopt;
    case ResolveFailure::kNoPage:
      return httpStatus == 0 ? Message{MessageId::kNoPage}
                             : Message{MessageId::kNoPageStatus, {status}};
    case ResolveFailure::kNotFound:
      return httpStatus == 0 ? Message{MessageId::kNotFound}
                             : Message{MessageId::kNotFoundStatus, {status}};
    case ResolveFailure::kNoValues:
      return Message{MessageId::kNoValues};
    case ResolveFailure::kNoAnswer:
      return httpStatus == 0 ? Message{MessageId::kUnreachable}
                             : Message{MessageId::kNoAnswerStatus, {status}};
    case ResolveFailure::kEndpointError:
      return errorNumber.empty() ? Message{MessageId::kRefused}
                                 : Message{MessageId::kRefusedNumber, {Utf8(errorNumber)}};
    case ResolveFailure::kCutShort:
      return Message{MessageId::kCutShort};
    case ResolveFailure::kNoLink:
      return Message{MessageId::kNoLink};
    case ResolveFailure::kNeedsCode:
      return Message{MessageId::kNeedsCode};
    case ResolveFailure::kWrongCode:
      return Message{MessageId::kWrongCode};
    case ResolveFailure::kCaptcha:
      return Message{MessageId::kCaptcha};
    case ResolveFailure::kCodeRefused:
      return errorNumber.empty() ? Message{MessageId::kCodeNotChecked}
                                 : Message{MessageId::kCodeRefused, {Utf8(errorNumber)}};
    case ResolveFailure::kStopped:
      return Message{MessageId::kStopped};
  }
  return Message{MessageId::kNotResolved};
}

std::string_view FailureCode(ResolveFailure failure) {
  switch (failure) {
    case ResolveFailure::kNone:
      return {};
    case ResolveFailure::kNoPage:
      return "no_page";
    case ResolveFailure::kNotFound:
      return "not_found";
    case ResolveFailure::kNoValues:
      return "no_values";
    case ResolveFailure::kNoAnswer:
      return "no_answer";
    case ResolveFailure::kEndpointError:
      return "refused";
    case ResolveFailure::kCutShort:
      return "cut_short";
    case ResolveFailure::kNoLink:
      return "no_link";
    case ResolveFailure::kNeedsCode:
      return "needs_code";
    case ResolveFailure::kWrongCode:
      return "wrong_code";
    case ResolveFailure::kCaptcha:
      return "captcha";
    case ResolveFailure::kCodeRefused:
      return "code_refused";
    case ResolveFailure::kStopped:
      return "stopped";
  }
  return "unresolved";
}

namespace {

// The secret that --aria2-secret-file names: the file's first line, without its line end; or why
// it cannot be had, a usage error.
struct Secret {
  std::string token{};  // UTF-8
  std::optional<Message> error{};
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
    return {.error = Message{MessageId::kSecretUnreadable, {path}}};
  }
  head.resize(static_cast<std::size_t>(file.gcount()));
  const std::size_t end = head.find('\n');
  if (end == std::string::npos && head.size() > kMaxSecretLength) {
    return {.error = Message{MessageId::kSecretTooLong, {path, std::to_string(kMaxSecretLength)}}};
  }
  std::string token = head.substr(0, end);
  if (token.ends_with('\r')) token.pop_back();
  if (token.empty()) return {.error = Message{MessageId::kSecretEmpty, {path}}};
  return {.token = std::move(token)};
}

// The code page of a line read from standard input: UTF-8 when the line is valid UTF-8, as
// PowerShell 7 pipes text whatever the console's code page, else the console's input code page.
unsigned LineCodePage(std::string_view line, unsigned consoleCodePage) {
  return IsUtf8(line) ? kCodePageUtf8 : consoleCodePage;
}

}  // namespace

int RunCli(std::span<const std::string> args, const Console& console, const Text& apiHost) {
  const Wordings wordings(console.translate);
  const auto say = [&console](std::string_view utf8) {
    return Utf8ToCodePage(utf8, console.outputCodePage);
  };
  const auto usageError = [&](const Message& error) {
    console.err << kProgram << ": "
                << say(wordings.Word(MessageId::kUsageError, {wordings.Word(error)}).user)
                << std::endl;
    return kExitUsage;
  };
  const ParsedOptions parsed = ParseOptions(args);
  if (parsed.error) {
    Message error = *parsed.error;
    for (std::string& arg : error.args) arg = CodePageToUtf8(arg, console.argumentCodePage);
    return usageError(error);
  }
  const Options& options = parsed.options;
  if (options.help) {
    console.out << say(wordings.User({MessageId::kHelp})) << std::flush;
    return kExitOk;
  }
  if (options.version) {
    console.out << kProgram << ' ' << QUORVEL_VERSION << std::endl;
    return kExitOk;
  }
  Secret secret = ReadSecret(options, console.argumentCodePage);
  if (secret.error) return usageError(*secret.error);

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
      if (!program.Process(share, LineCodePage(share, console.inputCodePage))) allWorked = false;
    }
  }
  return allWorked ? kExitOk : kExitFailed;
}

}  // namespace quorvel::cli
