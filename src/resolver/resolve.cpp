#include "resolver/resolve.h"

#include <algorithm>
#include <deque>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/codepage.h"
#include "resolver/codepage.h"
#include "resolver/file_list.h"
#include "resolver/unescape.h"
#include "textkit/markers.h"
#include "textkit/number.h"
#include "web/cookie_store.h"
#include "web/url.h"
#include "web/web_request.h"

namespace quorvel {
namespace {

// How many ids the first link request of a walk carries. The service takes only so many and
// answers a longer list with error number 2; each such answer halves the batch, so the first one
// is a multiple of the likely limits (160, 80, 40, 20, 10, ...).
constexpr std::size_t kFirstBatch = 160;
// Entries on a page: of the share page's list (a full one means there may be more), and of each
// listing request.
constexpr std::size_t kPageEntries = 100;
// Renewals of the page's sign in a row without a link obtained in between, before the walk takes
// error number 112 for a refusal.
constexpr int kMostRenewals = 3;
constexpr char kUnlockCookie[] = "BDCLND";

// One answer, as far as the checks of ResolveOptions::checkAnswers need it.
struct Reply {
  Text body;
  int status = 0;
  bool complete = false;
};

// A GET of `url` with the default headers and, when `referer` is given, that Referer.
Reply Get(const Text& url, const Text& referer = Text()) {
  Text headers = referer.empty() ? Text() : ConcatText({"Referer: ", referer});
  Text response;
  Reply reply;
  reply.body =
      BytesToText(WebRequest(url, 0, Text(), nullptr, nullptr, referer.empty() ? nullptr : &headers,
                             &response, false, nullptr, Text(), std::nullopt, &reply.complete));
  reply.status = HttpStatus(response);
  return reply;
}

// What is wrong with a reply, if anything: a share that does not exist (404, 410), silence of
// the moment (`silence`: nothing, a 5xx status), or a body cut short; nothing is read from any of
// them.
std::optional<ResolveFailure> Trouble(const Reply& reply, ResolveFailure silence) {
  if (reply.status == 404 || reply.status == 410) return ResolveFailure::kNotFound;
  if (reply.body.empty() || reply.status >= 500) return silence;
  if (!reply.complete) return ResolveFailure::kCutShort;
  return std::nullopt;
}

// The values the endpoint wants, as the page's script data spells them (in code page 936).
struct PageValues {
  Text sign{}, timestamp{}, appId{}, fsId{}, shareId{}, uk{};

  bool HasShareValues() const {
    return !sign.empty() && !timestamp.empty() && !appId.empty() && !shareId.empty() && !uk.empty();
  }
};

PageValues ValuesOf(const Text& page) {
  return PageValues{
      .sign = TextBetween(page, "\"sign\":\"", "\",\""),
      .timestamp = TextBetween(page, "\"timestamp\":", ",\""),
      .appId = TextBetween(page, "\"app_id\":\"", "\",\""),
      .fsId = TextBetween(page, "\"fs_id\":", ",\""),
      .shareId = TextBetween(page, "\"shareid\":", ",\""),
      .uk = TextBetween(page, "\"uk\":", ",\""),
  };
}

// The endpoint's request for the files whose ids `idList` holds (joined by "%2C").
Text LinkRequest(const Text& apiHost, const PageValues& values, const Text& idList,
                 const Text& extraKey) {
  return ConcatText({
      "http://",
      apiHost,
      "/api/sharedownload?sign=",
      values.sign,
      "&timestamp=",
      values.timestamp,
      "&bdstoken=&channel=chunlei&clienttype=0&web=1&app_id=",
      values.appId,
      "&encrypt=0&fid_list=%5B",
      idList,
      "%5D&primaryid=",
      values.shareId,
      "&product=share&uk=",
      values.uk,
      extraKey,
  });
}

std::string Utf8(const Text& local) {
  return platform::Utf16ToCodePage(platform::CodePageToUtf16(local.view(), platform::kCodePageGbk),
                                   platform::kCodePageUtf8)
      .str();
}

// The size text of an answer as a count of bytes; none when the answer holds no size, or one
// that is not a whole number that fits.
std::optional<std::int64_t> SizeInBytes(const Text& size) {
  if (size.empty()) return std::nullopt;
  const double bytes = ToNumber(size);
  if (!(bytes >= 0 && bytes < 9.2e18)) return std::nullopt;
  return static_cast<std::int64_t>(bytes);
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  return folder.empty() ? name : folder + "/" + name;
}

// A folder of the walk, its entries read a page at a time.
struct Folder {
  std::string path{};       // within the share; empty for the top level
  std::string ownerPath{};  // the owner's path, as the listing wants it ("dir")
  bool root = false;        // the top level, listed in the root form
  int nextPage = 1;
  bool allPagesRead = false;
  std::deque<ShareEntry> entries{};  // read and not yet walked
};

// A file waiting for its link.
struct WaitingFile {
  std::string path;
  ShareEntry entry;
};

ShareFile FileOf(const WaitingFile& waiting) {
  return ShareFile{.path = waiting.path,
                   .name = waiting.entry.name,
                   .size = waiting.entry.size,
                   .md5 = waiting.entry.md5,
                   .fsId = waiting.entry.fsId,
                   .address = {},
                   .failure = ResolveFailure::kNone,
                   .errorNumber = {},
                   .httpStatus = 0,
                   .folder = false};
}

}  // namespace

bool IsMomentary(ResolveFailure failure) {
  return failure == ResolveFailure::kEndpointError || failure == ResolveFailure::kNoAnswer ||
         failure == ResolveFailure::kNoPage || failure == ResolveFailure::kCutShort;
}

Text FetchText(const Text& url) { return BytesToText(WebRequest(url)); }

Text UsableLink(const Text& dlink) {
  return ReplaceText(ReplaceMany(dlink, std::nullopt, 0, false, "/", ""), "\\", "/");
}

struct ShareResolver::Walk {
  ShareText share;
  ResolveOptions options;

  bool pageRead = false;  // the page's values and list are known
  Text page{};            // in code page 936
  PageValues values{};
  Text extraKey{};
  std::optional<ShareEntry> onlyFile{};  // a one-file share's entry, when its list could be read
  bool walking = false;                  // several files, or folders: the walk below
  std::vector<Folder> folders{};         // depth-first: the last is being listed
  std::deque<WaitingFile> waiting{};
  std::size_t batch = kFirstBatch;
  int renewals = 0;
  std::size_t filesFound = 0;  // files that joined `waiting`

  ShareOutcome Run(const FileSink& sink);
  void GiveUp(const ShareOutcome& outcome, const FileSink& sink);

  // The page.
  bool ReadPage(ShareOutcome& outcome);
  std::optional<Reply> FetchPage(ShareOutcome& outcome);
  // A share of one file, as one request.
  ShareOutcome RunOne(ShareOutcome outcome, const FileSink& sink);
  // The walk.
  ShareOutcome RunWalk(ShareOutcome outcome, const FileSink& sink);
  bool ListNextPage(Folder& folder, ShareOutcome& outcome, const FileSink& sink);
  bool ResolveWaiting(std::size_t atLeast, ShareOutcome& outcome, const FileSink& sink);
  bool AskLinks(std::size_t count, ShareOutcome& outcome, const FileSink& sink);
  // Before each request of the walk: whether the caller lets it go out (kStopped when not).
  bool MayAsk(ShareOutcome& outcome) const;
  bool Wanted(const std::string& path) const { return !options.wanted || options.wanted(path); }
};

std::optional<Reply> ShareResolver::Walk::FetchPage(ShareOutcome& outcome) {
  const Text& address = share.address;
  if (!options.checkAnswers && share.code.empty()) {
    // The page as the address gives it, redirects followed.
    return Reply{.body = FetchText(address), .status = 0, .complete = true};
  }
  SharePageFetch fetched = FetchSharePage(address);
  if (!fetched.locked) {
    // A code given for a share that this session unlocked before: its key is in the store.
    if (!share.code.empty() && extraKey.empty()) {
      extraKey = ExtraKey(StoredCookie(address, kUnlockCookie));
    }
    return Reply{.body = fetched.page, .status = fetched.status, .complete = fetched.complete};
  }
  if (share.code.empty()) {
    outcome.failure = ResolveFailure::kNeedsCode;
    return std::nullopt;
  }
  const CodeVerdict verdict = VerifyExtractionCode(address, share.code);
  outcome.errorNumber = verdict.errorNumber;
  switch (verdict.check) {
    case CodeCheck::kAccepted:
      break;
    case CodeCheck::kWrong:
      outcome.failure = ResolveFailure::kWrongCode;
      return std::nullopt;
    case CodeCheck::kCaptcha:
      outcome.failure = ResolveFailure::kCaptcha;
      return std::nullopt;
    case CodeCheck::kRefused:
    case CodeCheck::kNoAnswer:
      outcome.failure = ResolveFailure::kCodeRefused;
      return std::nullopt;
  }
  outcome.errorNumber = Text();
  extraKey = ExtraKey(verdict.key);
  // With the unlocking cookie in the store, the address gives the share page.
  if (!options.checkAnswers)
    return Reply{.body = FetchText(address), .status = 0, .complete = true};
  return Get(address);
}

bool ShareResolver::Walk::ReadPage(ShareOutcome& outcome) {
  std::optional<Reply> reply = FetchPage(outcome);
  if (!reply) return false;
  if (options.checkAnswers) {
    if (const auto trouble = Trouble(*reply, ResolveFailure::kNoPage)) {
      outcome.failure = *trouble;
      outcome.httpStatus = reply->status;
      return false;
    }
  }
  // The page, as UTF-8 from the service, is searched for its values in code page 936 like every
  // other text; its file list is JSON, read from the UTF-8 itself.
  page = Utf8ToLocal(reply->body);
  outcome.page = page;
  values = ValuesOf(page);
  if (pageRead) return true;  // a renewal of the sign: the walk goes on as it was

  std::optional<std::vector<ShareEntry>> list = PageFileList(reply->body.view());
  const bool severalOrFolders =
      list && (list->size() > 1 || std::any_of(list->begin(), list->end(),
                                               [](const ShareEntry& e) { return e.folder; }));
  walking = severalOrFolders && !options.firstFileOnly;
  onlyFile.reset();
  if (list && list->size() == 1 && !walking) onlyFile = list->front();
  if (walking) {
    folders.clear();
    waiting.clear();
    if (list->size() >= kPageEntries) {
      // The page holds the first entries only: the top level is listed whole.
      folders.push_back(Folder{.path = {}, .ownerPath = {}, .root = true});
    } else {
      folders.push_back(Folder{.allPagesRead = true,
                               .entries = std::deque<ShareEntry>(list->begin(), list->end())});
    }
  }
  pageRead = true;
  return true;
}

ShareOutcome ShareResolver::Walk::Run(const FileSink& sink) {
  ShareOutcome outcome;
  if (!pageRead) {
    if (!ReadPage(outcome)) return outcome;
  } else {
    outcome.page = page;
  }
  if (walking) return RunWalk(std::move(outcome), sink);
  return RunOne(std::move(outcome), sink);
}

ShareOutcome ShareResolver::Walk::RunOne(ShareOutcome outcome, const FileSink& sink) {
  // A share of one file is resolved again whole when asked again.
  pageRead = false;
  if (onlyFile && !Wanted(onlyFile->name)) return outcome;
  if (options.listOnly) {
    if (!onlyFile) {
      outcome.failure = ResolveFailure::kNoValues;
      return outcome;
    }
    sink(FileOf(WaitingFile{.path = onlyFile->name, .entry = *onlyFile}));
    return outcome;
  }
  if (options.checkAnswers && (!values.HasShareValues() || values.fsId.empty())) {
    // Every request counts against the service's limits: none goes out that cannot succeed.
    outcome.failure = ResolveFailure::kNoValues;
    return outcome;
  }

  // The values go in exactly as they were taken from the page. A missing one is empty and, when
  // answers are not checked, the request still goes out: the endpoint then says what is wrong.
  const Text request = LinkRequest(options.apiHost, values, values.fsId, extraKey);
  Text answer;
  if (options.checkAnswers) {
    const Reply reply = Get(request);
    if (const auto trouble = Trouble(reply, ResolveFailure::kNoAnswer)) {
      outcome.failure =
          *trouble == ResolveFailure::kNotFound ? ResolveFailure::kNoAnswer : *trouble;
      outcome.httpStatus = reply.status;
      return outcome;
    }
    answer = reply.body;
  } else {
    // The answer is ASCII JSON and is searched as it arrives.
    answer = FetchText(request);
  }

  outcome.errorNumber = TextBetween(answer, "errno\":", ",");
  if (CompareText(outcome.errorNumber, "0") != 0) {
    const bool valuesMissing = !values.HasShareValues() || values.fsId.empty();
    outcome.failure = page.empty()     ? ResolveFailure::kNoPage
                      : valuesMissing  ? ResolveFailure::kNoValues
                      : answer.empty() ? ResolveFailure::kNoAnswer
                                       : ResolveFailure::kEndpointError;
    return outcome;
  }
  outcome.accepted = true;

  ShareFile file;
  file.name = Utf8(UnescapeName(TextBetween(answer, "server_filename\":\"", "\",")));
  file.path = file.name;
  file.md5 = TextBetween(answer, "\"md5\":\"", "\",").str();
  file.size = SizeInBytes(TextBetween(answer, "size\":", ","));
  file.fsId = values.fsId;
  // The link comes with its slashes escaped ("\/").
  file.address = Utf8(UsableLink(TextBetween(answer, "dlink\":\"", "\",")));
  if (file.address.empty()) file.failure = ResolveFailure::kNoLink;
  if (!onlyFile && !Wanted(file.path)) return outcome;
  sink(file);
  return outcome;
}

ShareOutcome ShareResolver::Walk::RunWalk(ShareOutcome outcome, const FileSink& sink) {
  if (options.checkAnswers && !values.HasShareValues()) {
    outcome.failure = ResolveFailure::kNoValues;
    return outcome;
  }
  while (!folders.empty()) {
    Folder& folder = folders.back();
    if (folder.entries.empty()) {
      if (folder.allPagesRead) {
        folders.pop_back();
        continue;
      }
      if (!ListNextPage(folder, outcome, sink)) return outcome;
      continue;
    }
    ShareEntry entry = std::move(folder.entries.front());
    folder.entries.pop_front();
    std::string path = JoinPath(folder.path, entry.name);
    if (entry.folder) {
      if (options.mayHoldWanted && !options.mayHoldWanted(path)) continue;
      folders.push_back(Folder{.path = std::move(path), .ownerPath = entry.ownerPath});
      continue;
    }
    if (!Wanted(path)) continue;
    waiting.push_back(WaitingFile{.path = std::move(path), .entry = std::move(entry)});
    ++filesFound;
    if (!ResolveWaiting(batch, outcome, sink)) return outcome;
  }
  ResolveWaiting(1, outcome, sink);
  return outcome;
}

bool ShareResolver::Walk::MayAsk(ShareOutcome& outcome) const {
  if (!options.beforeRequest) return true;
  const WalkProgress progress{.filesFound = filesFound,
                              .filesDone = filesFound - waiting.size(),
                              .allListed = folders.empty()};
  if (options.beforeRequest(progress)) return true;
  outcome.failure = ResolveFailure::kStopped;
  return false;
}

bool ShareResolver::Walk::ListNextPage(Folder& folder, ShareOutcome& outcome,
                                       const FileSink& sink) {
  if (!MayAsk(outcome)) return false;
  const Text origin = ShareOrigin(share.address);
  const Text where =
      folder.root ? ConcatText({"shorturl=", PercentEncode(ShareSurl(share.address)), "&root=1"})
                  : ConcatText({"uk=", values.uk, "&shareid=", values.shareId});
  const Text dir =
      folder.root ? Text() : ConcatText({"&dir=", PercentEncode(Text(folder.ownerPath))});
  const Text url = ConcatText(
      {origin, "/share/list?", where, "&order=name&desc=0&showempty=0&web=1&page=",
       Text(std::to_string(folder.nextPage)), "&num=", Text(std::to_string(kPageEntries)), dir,
       "&channel=chunlei&clienttype=0&app_id=", values.appId, "&bdstoken="});
  const Reply reply = Get(url, share.address);
  if (const auto trouble = Trouble(reply, ResolveFailure::kNoAnswer)) {
    outcome.failure = *trouble == ResolveFailure::kNotFound ? ResolveFailure::kNoAnswer : *trouble;
    outcome.httpStatus = reply.status;
    return false;
  }
  ListingAnswer listing = ReadListing(reply.body.view());
  if (listing.errorNumber == Text("-20")) {
    outcome.failure = ResolveFailure::kEndpointError;
    outcome.errorNumber = listing.errorNumber;
    return false;
  }
  if (listing.errorNumber != Text("0") || !listing.entries) {
    // This folder fails; the rest of the share goes on.
    ShareFile failed{.path = folder.path,
                     .name = {},
                     .size = {},
                     .md5 = {},
                     .fsId = {},
                     .address = {},
                     .failure = listing.errorNumber.empty() || listing.errorNumber == Text("0")
                                    ? ResolveFailure::kNoAnswer
                                    : ResolveFailure::kEndpointError,
                     .errorNumber = listing.errorNumber,
                     .httpStatus = 0,
                     .folder = true};
    sink(failed);
    folder.allPagesRead = true;
    return true;
  }
  ++folder.nextPage;
  if (listing.entries->size() < kPageEntries) folder.allPagesRead = true;
  for (ShareEntry& entry : *listing.entries) folder.entries.push_back(std::move(entry));
  return true;
}

// Asks for links while at least `atLeast` files wait (or any do, for 1).
bool ShareResolver::Walk::ResolveWaiting(std::size_t atLeast, ShareOutcome& outcome,
                                         const FileSink& sink) {
  while (!waiting.empty() && waiting.size() >= std::min(atLeast, batch)) {
    if (options.listOnly || waiting.front().entry.fsId.empty()) {
      ShareFile file = FileOf(waiting.front());
      if (!options.listOnly) file.failure = ResolveFailure::kNoLink;
      waiting.pop_front();
      sink(file);
      continue;
    }
    if (!AskLinks(std::min(batch, waiting.size()), outcome, sink)) return false;
  }
  return true;
}

// One link request for the first `count` waiting files (fewer when one without an id comes
// first). Files that get a link, or are known to get none, are reported and leave the queue.
bool ShareResolver::Walk::AskLinks(std::size_t count, ShareOutcome& outcome, const FileSink& sink) {
  if (!MayAsk(outcome)) return false;
  std::size_t asked = 0;
  Text ids;
  for (; asked < count && !waiting[asked].entry.fsId.empty(); ++asked) {
    ids = asked == 0 ? waiting[asked].entry.fsId
                     : ConcatText({ids, "%2C", waiting[asked].entry.fsId});
  }
  const Reply reply = Get(LinkRequest(options.apiHost, values, ids, extraKey), share.address);
  if (const auto trouble = Trouble(reply, ResolveFailure::kNoAnswer)) {
    outcome.failure = *trouble == ResolveFailure::kNotFound ? ResolveFailure::kNoAnswer : *trouble;
    outcome.httpStatus = reply.status;
    return false;
  }
  const LinkAnswer answer = ReadLinks(reply.body.view());
  if (answer.errorNumber == Text("2") && asked > 1) {
    // Too many ids for one request: half as many from now on, halved again until it is fewer
    // than were asked for (so that the sizes tried stay those of the first batch halved).
    do {
      batch = std::max<std::size_t>(1, batch / 2);
    } while (batch >= asked && batch > 1);
    return true;
  }
  if (answer.errorNumber == Text("112") && renewals < kMostRenewals) {
    // The page's sign has expired (it lasts minutes): a fresh page gives a fresh one, and the
    // same files are asked for again.
    ++renewals;
    if (!ReadPage(outcome)) return false;
    if (options.checkAnswers && !values.HasShareValues()) {
      outcome.failure = ResolveFailure::kNoValues;
      return false;
    }
    return true;
  }
  if (answer.errorNumber != Text("0") && !(answer.errorNumber == Text("2") && asked == 1)) {
    outcome.failure =
        answer.errorNumber.empty() ? ResolveFailure::kNoAnswer : ResolveFailure::kEndpointError;
    outcome.errorNumber = answer.errorNumber;
    return false;
  }
  renewals = 0;

  std::unordered_map<std::string, std::string> links;
  for (const FileLink& link : answer.links) links.emplace(link.fsId.str(), link.address);
  for (std::size_t i = 0; i < asked; ++i) {
    const auto found = links.find(waiting.front().entry.fsId.str());
    ShareFile file = FileOf(waiting.front());
    if (answer.errorNumber == Text("2")) {
      // Refused even alone: this file's request is one the service will not take.
      file.failure = ResolveFailure::kEndpointError;
      file.errorNumber = answer.errorNumber;
    } else if (found != links.end() && !found->second.empty()) {
      file.address = found->second;
    } else if (asked > 1) {
      // Missing from a shared answer: asked for again on its own, keeping the share's order
      // (until it is reported: a renewed sign asks once more).
      for (const std::size_t before = waiting.size(); waiting.size() == before;) {
        if (!AskLinks(1, outcome, sink)) return false;
      }
      continue;
    } else {
      file.failure = ResolveFailure::kNoLink;
    }
    waiting.pop_front();
    sink(file);
  }
  return true;
}

void ShareResolver::Walk::GiveUp(const ShareOutcome& outcome, const FileSink& sink) {
  for (const WaitingFile& file : waiting) {
    ShareFile failed = FileOf(file);
    failed.failure = outcome.failure;
    failed.errorNumber = outcome.errorNumber;
    failed.httpStatus = outcome.httpStatus;
    sink(failed);
  }
  waiting.clear();
  for (const Folder& folder : folders) {
    for (const ShareEntry& entry : folder.entries) {
      const std::string path = JoinPath(folder.path, entry.name);
      if (entry.folder ? options.mayHoldWanted && !options.mayHoldWanted(path) : !Wanted(path)) {
        continue;
      }
      ShareFile failed = FileOf(WaitingFile{.path = path, .entry = entry});
      failed.failure = outcome.failure;
      failed.errorNumber = outcome.errorNumber;
      failed.httpStatus = outcome.httpStatus;
      failed.folder = entry.folder;
      sink(failed);
    }
    if (!folder.allPagesRead) {
      sink(ShareFile{.path = folder.path,
                     .name = {},
                     .size = {},
                     .md5 = {},
                     .fsId = {},
                     .address = {},
                     .failure = outcome.failure,
                     .errorNumber = outcome.errorNumber,
                     .httpStatus = outcome.httpStatus,
                     .folder = true});
    }
  }
  folders.clear();
  pageRead = false;
}

ShareResolver::ShareResolver(ShareText share, ResolveOptions options)
    : walk_(
          std::make_unique<Walk>(Walk{.share = std::move(share), .options = std::move(options)})) {}
ShareResolver::~ShareResolver() = default;
ShareResolver::ShareResolver(ShareResolver&&) noexcept = default;
ShareResolver& ShareResolver::operator=(ShareResolver&&) noexcept = default;

ShareOutcome ShareResolver::Run(const FileSink& sink) { return walk_->Run(sink); }

void ShareResolver::GiveUp(const ShareOutcome& outcome, const FileSink& sink) {
  walk_->GiveUp(outcome, sink);
}

bool ShareResolver::HasWaiting() const {
  return !walk_->waiting.empty() || !walk_->folders.empty();
}

ShareOutcome ResolveShare(const ShareText& share, const ResolveOptions& options,
                          const FileSink& sink) {
  ShareResolver resolver(share, options);
  ShareOutcome outcome = resolver.Run(sink);
  if (!outcome.ok()) resolver.GiveUp(outcome, sink);
  return outcome;
}

}  // namespace quorvel
