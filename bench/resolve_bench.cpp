// Times what a resolve does besides searching:
//   - Utf8ToLocal over a 20 MiB share page, beside one iconv pass from UTF-8 to CP936 over the
//     same bytes;
//   - a share page's conversion and its six cuts, at 300 KiB and from 1 to 64 MiB, per MiB,
//     beside the same work done with iconv and std::string_view::find, and beside the least any
//     such work must do: touching the page's bytes (reading the page, writing its converted bytes
//     into fresh memory, reading those once per cut and once more);
//   - a whole resolve against the fake share service on 127.0.0.1 (real sockets, real internet
//     client, code-page layer and script host). Its time is the CPU time of the resolving thread;
//     the service answers on a thread of its own, which is not counted.
#include <benchmark/benchmark.h>
#include <iconv.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "figures.h"
#include "pages.h"
#include "resolver/codepage.h"
#include "resolver/resolve.h"
#include "support/fake_share_service.h"
#include "textkit/markers.h"
#include "textkit/text.h"

namespace quorvel {
namespace {

constexpr std::size_t kKiB = 1024;
constexpr std::size_t kMiB = 1024 * kKiB;
constexpr std::size_t kConversionPage = 20 * kMiB;

Text SharePage(std::size_t size) { return Text(bench::MakeSharePage(size)); }

void SetBytes(benchmark::State& state, std::size_t size) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(size));
}

// ---- Code-page conversion --------------------------------------------------------------------

struct IconvCloser {
  void operator()(iconv_t* cd) const {
    iconv_close(*cd);
    delete cd;
  }
};

void BM_Baseline_IconvUtf8ToCp936(benchmark::State& state) {
  const Text utf8 = SharePage(kConversionPage);
  const std::string_view page = utf8.view();
  const std::unique_ptr<iconv_t, IconvCloser> cd(new iconv_t(iconv_open("CP936", "UTF-8")));
  for (auto _ : state) {
    // Code page 936 never needs more bytes than UTF-8 for the same characters.
    std::string out(page.size(), '\0');
    char* in = const_cast<char*>(page.data());
    std::size_t inLeft = page.size();
    char* outPtr = out.data();
    std::size_t outLeft = out.size();
    if (iconv(*cd, &in, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) {
      state.SkipWithError("iconv failed");
      break;
    }
    out.resize(out.size() - outLeft);
    benchmark::DoNotOptimize(out);
  }
  SetBytes(state, page.size());
}
BENCHMARK(BM_Baseline_IconvUtf8ToCp936)->Unit(benchmark::kMillisecond);

void BM_Utf8ToLocal(benchmark::State& state) {
  const Text page = SharePage(kConversionPage);
  for (auto _ : state) benchmark::DoNotOptimize(Utf8ToLocal(page));
  SetBytes(state, page.size());
}
BENCHMARK(BM_Utf8ToLocal)->Unit(benchmark::kMillisecond);

// ---- A page's conversion and its six cuts -----------------------------------------------------

constexpr std::pair<std::string_view, std::string_view> kMarkers[] = {
    {"\"sign\":\"", "\",\""}, {"\"timestamp\":", ",\""}, {"\"app_id\":\"", "\",\""},
    {"\"fs_id\":", ",\""},    {"\"shareid\":", ",\""},   {"\"uk\":", ",\""}};

constexpr std::int64_t kPageSizesKiB[] = {300, 1024, 4 * 1024, 16 * 1024, 64 * 1024};

// Runs a benchmark once for each page size, in KiB, timed in milliseconds.
void OverPageSizes(benchmark::internal::Benchmark* b) {
  b->ArgName("kib")->Unit(benchmark::kMillisecond);
  for (const std::int64_t kib : kPageSizesKiB) b->Arg(kib);
}

// The same work with the standard tools: one iconv pass, then each value found byte-wise with
// std::string_view::find.
void BM_Baseline_PageCuts(benchmark::State& state) {
  const std::size_t size = static_cast<std::size_t>(state.range(0)) * kKiB;
  const Text utf8 = SharePage(size);
  const std::unique_ptr<iconv_t, IconvCloser> cd(new iconv_t(iconv_open("CP936", "UTF-8")));
  for (auto _ : state) {
    std::string page(utf8.size(), '\0');
    char* in = const_cast<char*>(utf8.c_str());
    std::size_t inLeft = utf8.size();
    char* outPtr = page.data();
    std::size_t outLeft = page.size();
    iconv(*cd, &in, &inLeft, &outPtr, &outLeft);
    page.resize(page.size() - outLeft);
    const std::string_view view = page;
    for (const auto& [start, end] : kMarkers) {
      const std::size_t from = view.find(start) + start.size();
      benchmark::DoNotOptimize(view.substr(from, view.find(end, from) - from));
    }
  }
  SetBytes(state, utf8.size());
}
BENCHMARK(BM_Baseline_PageCuts)->Apply(OverPageSizes);

// The least any conversion and six cuts must do: read the page once, write its converted bytes
// into fresh memory, and read them seven times (once as the text takes them, once per cut).
void BM_Baseline_PageTouch(benchmark::State& state) {
  const std::size_t size = static_cast<std::size_t>(state.range(0)) * kKiB;
  const Text utf8 = SharePage(size);
  const Text converted = Utf8ToLocal(utf8);
  for (auto _ : state) {
    benchmark::DoNotOptimize(std::memchr(utf8.c_str(), 1, utf8.size()));
    std::string page;
    page.reserve(utf8.size());
    page.append(converted.view());
    for (int pass = 0; pass < 7; ++pass) {
      benchmark::DoNotOptimize(std::memchr(page.data(), 1, page.size()));
    }
    benchmark::DoNotOptimize(page);
  }
  SetBytes(state, utf8.size());
}
BENCHMARK(BM_Baseline_PageTouch)->Apply(OverPageSizes);

void BM_PageCuts(benchmark::State& state) {
  const std::size_t size = static_cast<std::size_t>(state.range(0)) * kKiB;
  const Text utf8 = SharePage(size);
  for (auto _ : state) {
    const Text page = Utf8ToLocal(utf8);
    for (const auto& [start, end] : kMarkers) {
      benchmark::DoNotOptimize(TextBetween(page, Text(start), Text(end)));
    }
  }
  SetBytes(state, utf8.size());
}
BENCHMARK(BM_PageCuts)->Apply(OverPageSizes);

// ---- A whole resolve ---------------------------------------------------------------------------

constexpr char kSuccessAnswer[] =
    R"({"errno":0,"request_id":6140271318474937181,"server_time":1494835300,"list":[{)"
    R"("fs_id":123456789012345,"dlink":"http:\/\/d.pcs.test\/file\/0a1b2c?fid=1112219283-)"
    R"(250528-123456789012345&dstime=1494835300","server_filename":"\u6d4b\u8bd5\u6587\u4ef6.txt",)"
    R"("size":52428800,"md5":"8a5b5b8f7c0f6b0e4b3c2d1e0f9a8b7c","isdir":0}]})";

// range(0): the share page's size in KiB; 0 for the fake's own short page.
void BM_Resolve(benchmark::State& state) {
  testing_support::FakeShareService service(static_cast<std::size_t>(state.range(0)) * kKiB);
  service.SetAnswer(kSuccessAnswer);
  const ShareText share{.address = Text(service.ShareUrl())};
  const ResolveOptions options{.apiHost = Text(service.ApiHost())};
  const FileSink drop = [](const ShareFile& file) { benchmark::DoNotOptimize(file.address); };
  if (!ResolveShare(share, options, drop).ok()) {  // also makes the process's one-time set-up
    state.SkipWithError("the resolve failed");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(ResolveShare(share, options, drop));
}
BENCHMARK(BM_Resolve)->ArgName("kib")->Arg(0)->Arg(300)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorvel

int main(int argc, char** argv) {
  using quorvel::bench::Limit;
  using quorvel::bench::Ratio;
  const quorvel::bench::Figures figures{
      .ratios =
          {
              Ratio{"Utf8ToLocal (20 MiB) beside one iconv pass", "BM_Utf8ToLocal",
                    "BM_Baseline_IconvUtf8ToCp936", 2.0},
              Ratio{"page and six cuts (300 KiB) beside iconv and string_view::find",
                    "BM_PageCuts/kib:300", "BM_Baseline_PageCuts/kib:300", 1.0},
              Ratio{"page and six cuts (64 MiB) beside iconv and string_view::find",
                    "BM_PageCuts/kib:65536", "BM_Baseline_PageCuts/kib:65536", 1.0},
              Ratio{"page and six cuts, per MiB: 4 MiB beside 1 MiB", "BM_PageCuts/kib:4096",
                    "BM_PageCuts/kib:1024", 1.25, 4, 1},
              Ratio{"page and six cuts, per MiB: 16 MiB beside 1 MiB", "BM_PageCuts/kib:16384",
                    "BM_PageCuts/kib:1024", 1.25, 16, 1},
              Ratio{"page and six cuts, per MiB: 64 MiB beside 1 MiB", "BM_PageCuts/kib:65536",
                    "BM_PageCuts/kib:1024", 1.25, 64, 1},
              Ratio{"  the same for touching the page's bytes", "BM_Baseline_PageTouch/kib:65536",
                    "BM_Baseline_PageTouch/kib:1024", 0, 64, 1},
              Ratio{"  the same for iconv and string_view::find", "BM_Baseline_PageCuts/kib:65536",
                    "BM_Baseline_PageCuts/kib:1024", 0, 64, 1},
              Ratio{"page and six cuts (1 MiB) beside touching its bytes", "BM_PageCuts/kib:1024",
                    "BM_Baseline_PageTouch/kib:1024", 0},
              Ratio{"page and six cuts (64 MiB) beside touching its bytes", "BM_PageCuts/kib:65536",
                    "BM_Baseline_PageTouch/kib:65536", 0},
          },
      .limits =
          {
              Limit{"300 KiB page converted and its six values cut", "BM_PageCuts/kib:300", 1},
              Limit{"whole resolve, fake service, its short page (CPU)", "BM_Resolve/kib:0", 3},
              Limit{"whole resolve, fake service, 300 KiB page (CPU)", "BM_Resolve/kib:300", 3},
          },
  };
  return quorvel::bench::RunAndPrint(argc, argv, figures);
}
