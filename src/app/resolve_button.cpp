#include "app/resolve_button.h"

#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <utility>

#include "app/boxes.h"
#include "platform/ui.h"
#include "resolver/codepage.h"
#include "resolver/extraction_code.h"

namespace quorvel {
namespace {

constexpr char kLineBreak[] = "\r\n";

// What a run found, for the result box.
struct Gathered {
  ShareOutcome outcome;
  std::vector<Text> shown{};  // the addresses obtained, as shown, in the share's order
  bool someFailed = false;    // a file or folder of the share went without a link

  // A share of one file whose endpoint answered "0", or a walk to its end.
  bool Succeeded() const { return outcome.accepted || outcome.ok(); }
};

// The share as the resolver takes it from the share box's text. A share text that carries an
// extraction code is unlocked first; any other text is the address, used as it stands, unless it
// names the page that asks for the code: that page holds no share, so the share's own address is
// asked for.
ShareText ShareOf(const Text& shareText) {
  const ShareText given = ReadShareText(shareText);
  return given.code.empty() && !given.fromCodePage ? ShareText{.address = shareText} : given;
}

// Resolves the share, calling `beforeRequest` before each request of a walk. A share of one
// file goes out as one request with the page's values as they stand, answers read as they come.
Gathered Resolve(const Text& shareText, const Text& apiHost, ProgressHook beforeRequest) {
  Gathered gathered;
  gathered.outcome = ResolveShare(
      ShareOf(shareText),
      ResolveOptions{
          .apiHost = apiHost, .checkAnswers = false, .beforeRequest = std::move(beforeRequest)},
      [&gathered](const ShareFile& file) {
        if (!file.ok() || file.address.empty()) {
          gathered.someFailed = true;
          return;
        }
        gathered.shown.push_back(ShownAddress(Utf8ToLocal(Text(file.address))));
      });
  return gathered;
}

// The result box's text after a run: a share of one file's address (empty when the answer held
// none); a walk's addresses, one a line; and the failure message when the run failed, under the
// addresses obtained before, or when a file went without its address.
Text ResultText(const Gathered& gathered) {
  if (gathered.outcome.accepted) return gathered.shown.empty() ? Text() : gathered.shown.front();
  std::string lines;
  for (const Text& address : gathered.shown) {
    if (!lines.empty()) lines += kLineBreak;
    lines += address.view();
  }
  if (gathered.outcome.ok() && !gathered.someFailed) return Text(lines);
  if (lines.empty()) return ResolveFailureMessage();
  return ConcatText({Text(lines), kLineBreak, ResolveFailureMessage()});
}

// The share page, and then the result, into the result box, as the one request has always shown
// them; the state keeps both.
void ShowResult(ResolverState& state, const Gathered& gathered) {
  state.sharePage = gathered.outcome.page;
  SetBoxText(Box::kResult, state.sharePage);
  const Text result = ResultText(gathered);
  if (gathered.Succeeded()) state.resolvedAddress = result;
  SetBoxText(Box::kResult, result);
}

}  // namespace

Text ResolveFailureMessage() {
  return ConcatText({
      // 解析失败：
      "\xBD\xE2\xCE\xF6\xCA\xA7\xB0\xDC\xA3\xBA",
      "\r\n",
      // 原因1
      "\xD4\xAD\xD2\xF2"
      "1",
      "\r\n",
      // 该文件短时间重复解析3次以上就会失败，请过一会儿在来重新解析该地址。
      "\xB8\xC3\xCE\xC4\xBC\xFE\xB6\xCC\xCA\xB1\xBC\xE4\xD6\xD8\xB8\xB4\xBD\xE2\xCE\xF6"
      "3\xB4\xCE\xD2\xD4\xC9\xCF\xBE\xCD\xBB\xE1\xCA\xA7\xB0\xDC\xA3\xAC\xC7\xEB\xB9\xFD\xD2\xBB"
      "\xBB\xE1\xB6\xF9\xD4\xDA\xC0\xB4\xD6\xD8\xD0\xC2\xBD\xE2\xCE\xF6\xB8\xC3\xB5\xD8\xD6\xB7"
      "\xA1\xA3",
      "\r\n",
      // 原因2：
      "\xD4\xAD\xD2\xF2"
      "2\xA3\xBA",
      "\r\n",
      // 该地址有可能已经失效，请重新更换地址。
      "\xB8\xC3\xB5\xD8\xD6\xB7\xD3\xD0\xBF\xC9\xC4\xDC\xD2\xD1\xBE\xAD\xCA\xA7\xD0\xA7\xA3\xAC"
      "\xC7\xEB\xD6\xD8\xD0\xC2\xB8\xFC\xBB\xBB\xB5\xD8\xD6\xB7\xA1\xA3",
  });
}

Text ShownAddress(const Text& address) { return ReplaceText(address, "/", "\\"); }

void ResolveShareLink(ResolverState& state, const Text& apiHost) {
  ShowResult(state, Resolve(GetBoxText(Box::kShare), apiHost, {}));
}

Text ProgressText(const WalkProgress& progress) {
  if (!progress.allListed) {
    return ConcatText({
        // 正在读取文件列表：已找到 N 个文件
        "\xD5\xFD\xD4\xDA\xB6\xC1\xC8\xA1\xCE\xC4\xBC\xFE\xC1\xD0\xB1\xED\xA3\xBA\xD2\xD1\xD5\xD2"
        "\xB5\xBD ",
        Text(std::to_string(progress.filesFound)),
        " \xB8\xF6\xCE\xC4\xBC\xFE",
    });
  }
  return ConcatText({
      // 正在获取下载地址：D / T
      "\xD5\xFD\xD4\xDA\xBB\xF1\xC8\xA1\xCF\xC2\xD4\xD8\xB5\xD8\xD6\xB7\xA3\xBA",
      Text(std::to_string(progress.filesDone)),
      " / ",
      Text(std::to_string(progress.filesFound)),
  });
}

// One run on its thread. The thread writes what it finds here; the window's timer reads it.
struct ResolveButton::Run {
  std::mutex mutex;
  std::optional<WalkProgress> progress;  // the latest, once a walk has begun
  std::optional<Gathered> result;        // once the run has ended
  Text shownProgress;                    // what the result box shows of it (GUI thread only)
  std::jthread thread;                   // last: stopped and joined before the rest goes
};

ResolveButton::ResolveButton(Text apiHost) : apiHost_(std::move(apiHost)) {}

ResolveButton::~ResolveButton() {
  if (run_ != nullptr) platform::KillTimer(kTimer);
}

void ResolveButton::Click() {
  if (run_ != nullptr) return;  // one run at a time
  run_ = std::make_unique<Run>();
  Run& run = *run_;
  run.thread = std::jthread([&run, shareText = GetBoxText(Box::kShare),
                             apiHost = apiHost_](std::stop_token stop) {
    Gathered gathered = Resolve(shareText, apiHost, [&run, &stop](const WalkProgress& progress) {
      const std::lock_guard lock(run.mutex);
      run.progress = progress;
      return !stop.stop_requested();
    });
    const std::lock_guard lock(run.mutex);
    run.result = std::move(gathered);
  });
  platform::SetTimer(kTimer, kTimerMilliseconds);
}

void ResolveButton::OnTimer(int timer) {
  if (timer != kTimer || run_ == nullptr) return;
  std::optional<WalkProgress> progress;
  bool ended = false;
  {
    const std::lock_guard lock(run_->mutex);
    ended = run_->result.has_value();
    progress = run_->progress;
  }
  if (ended) {
    Finish();
    return;
  }
  if (!progress) return;
  const Text text = ProgressText(*progress);
  if (text == run_->shownProgress) return;
  run_->shownProgress = text;
  SetBoxText(Box::kResult, text);
}

void ResolveButton::Finish() {
  platform::KillTimer(kTimer);
  run_->thread.join();  // its last step was the result: it has ended, or is about to
  const Gathered gathered = std::move(*run_->result);
  run_.reset();
  ShowResult(state_, gathered);
}

}  // namespace quorvel
