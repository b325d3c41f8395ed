// The resolve button: resolves the share in the share box and shows what came of it.
//
// A share of one file (or a page whose file list cannot be read as a list) gives the one download
// address. A share of several files, or of a folder, gives every file's address, one a line
// (CR LF between lines, none after the last), in the share's order: folders depth-first, each in
// the order the service lists its entries. When the service refuses part-way, the addresses
// obtained stay, and the failure message follows on the lines under them.
#pragma once

#include <memory>
#include <vector>

#include "resolver/resolve.h"
#include "textkit/text.h"

namespace quorvel {

// What the program keeps between two clicks of the resolve button: the last share page, converted
// to code page 936, and the address shown by the last successful resolve.
struct ResolverState {
  Text sharePage;
  Text resolvedAddress;
};

// The resolve button's handler, run to its end on the calling thread. Reads the share box,
// resolves it against the endpoint on `apiHost` (a share text with an extraction code, in the
// address or after 提取码 or 密码, is unlocked with it first; the address of the page that asks
// for the code stands for the share's own; any other text is used as the address unchanged),
// shows the converted share page in the result box and then replaces it with the download
// address (or addresses), or with the failure message when the endpoint did not answer "0".
// Updates `state.sharePage` on every run and `state.resolvedAddress` only when the run succeeded.
void ResolveShareLink(ResolverState& state, const Text& apiHost = kApiHost);

// The resolve button of the running window: ResolveShareLink's run on a thread of its own, so
// that the window goes on drawing and answering while a folder's listing and link requests are
// under way. While it works the result box says how far it got (ProgressText); at the end it gets
// the share page and then the result, as from ResolveShareLink. The window's timer kTimer, which
// runs while a run is under way, brings what the thread found to the window.
class ResolveButton {
 public:
  static constexpr int kTimer = 1;
  // How often the timer brings the run's news to the result box.
  static constexpr unsigned kTimerMilliseconds = 100;

  explicit ResolveButton(Text apiHost = Text(kApiHost));
  // A run under way is stopped before its next request; waits for the request under way, which
  // the request time limits bound.
  ~ResolveButton();
  ResolveButton(const ResolveButton&) = delete;
  ResolveButton& operator=(const ResolveButton&) = delete;

  // The click handler: starts a run for the share box's text, unless one is under way.
  void Click();
  // The window's timer handler: shows the run's progress, or its result once it has ended.
  void OnTimer(int timer);

  bool Running() const { return run_ != nullptr; }
  const ResolverState& State() const { return state_; }

 private:
  struct Run;
  void Finish();

  Text apiHost_;
  ResolverState state_;
  std::unique_ptr<Run> run_;  // while a run is under way
};

// What the result box shows while a walk is under way, in code page 936: while folders are being
// listed "正在读取文件列表：已找到 N 个文件" (N files found so far), then
// "正在获取下载地址：D / T" (D of the T files done).
Text ProgressText(const WalkProgress& progress);

// The five-line failure message shown in the result box, in code page 936.
Text ResolveFailureMessage();

// A download address as the result box shows it: with every "/" written as "\", which browsers
// on Windows read as slashes (the link answer's "\/" with the "/" dropped).
//   ShownAddress("http://d.example/f") == "http:\\\\d.example\\f"
Text ShownAddress(const Text& address);

}  // namespace quorvel
