// Times the unit-walking text primitives over a 1 MiB page of mixed ASCII and code-page-936 text.
// Each stands beside a byte-wise std::string_view version that does the same work and builds the
// same result, ignoring character units, as its baseline: a find for the searches, a replace into
// a std::string for ReplaceText, a split into a std::vector<std::string> for SplitText.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "figures.h"
#include "pages.h"
#include "textkit/markers.h"
#include "textkit/text.h"

namespace quorvel {
namespace {

constexpr std::size_t kPageSize = 1 << 20;
constexpr std::string_view kStartMarker = "\"sign\":\"";
constexpr std::string_view kEndMarker = "\",\"";

// The page holds no double quote, so the one value near its end is the only place the markers
// meet.
const Text& Page() {
  static const Text page(bench::MakeLocalPage(
      kPageSize,
      std::string(kStartMarker) + "5f1a9c" + std::string(kEndMarker) + "timestamp\":1494806400}"));
  return page;
}

// Every occurrence of `sought` replaced by `replacement`, left to right, without overlaps.
std::string ReplaceAll(std::string_view text, std::string_view sought,
                       std::string_view replacement) {
  std::string result;
  result.reserve(text.size());
  std::size_t pos = 0;
  for (std::size_t found = text.find(sought); found != std::string_view::npos;
       found = text.find(sought, pos)) {
    result.append(text.substr(pos, found - pos));
    result.append(replacement);
    pos = found + sought.size();
  }
  result.append(text.substr(pos));
  return result;
}

// The pieces between separators; a trailing separator gives no empty last piece.
std::vector<std::string> SplitAll(std::string_view text, std::string_view separator) {
  std::vector<std::string> pieces;
  std::size_t pos = 0;
  for (std::size_t found = text.find(separator); found != std::string_view::npos;
       found = text.find(separator, pos)) {
    pieces.emplace_back(text.substr(pos, found - pos));
    pos = found + separator.size();
  }
  if (pos < text.size()) pieces.emplace_back(text.substr(pos));
  return pieces;
}

void SetBytes(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(Page().size()));
}

// ---- Baselines -------------------------------------------------------------------------------

void BM_Baseline_FindMarker(benchmark::State& state) {
  const std::string_view page = Page().view();
  for (auto _ : state) benchmark::DoNotOptimize(page.find(kStartMarker));
  SetBytes(state);
}
BENCHMARK(BM_Baseline_FindMarker);

void BM_Baseline_FindBetween(benchmark::State& state) {
  const std::string_view page = Page().view();
  for (auto _ : state) {
    const std::size_t start = page.find(kStartMarker) + kStartMarker.size();
    benchmark::DoNotOptimize(page.substr(start, page.find(kEndMarker, start) - start));
  }
  SetBytes(state);
}
BENCHMARK(BM_Baseline_FindBetween);

void BM_Baseline_ReplaceSlashes(benchmark::State& state) {
  const std::string_view page = Page().view();
  for (auto _ : state) benchmark::DoNotOptimize(ReplaceAll(page, "/", ""));
  SetBytes(state);
}
BENCHMARK(BM_Baseline_ReplaceSlashes);

void BM_Baseline_SplitCommas(benchmark::State& state) {
  const std::string_view page = Page().view();
  for (auto _ : state) benchmark::DoNotOptimize(SplitAll(page, ","));
  SetBytes(state);
}
BENCHMARK(BM_Baseline_SplitCommas);

// ---- Primitives ------------------------------------------------------------------------------

void BM_FindText(benchmark::State& state) {
  const Text marker(kStartMarker);
  const bool ignoreCase = state.range(0) != 0;
  for (auto _ : state) benchmark::DoNotOptimize(FindText(Page(), marker, 1, ignoreCase));
  SetBytes(state);
}
BENCHMARK(BM_FindText)->ArgName("ignoreCase")->Arg(0)->Arg(1);

void BM_TextBetween(benchmark::State& state) {
  const Text start(kStartMarker);
  const Text end(kEndMarker);
  for (auto _ : state) benchmark::DoNotOptimize(TextBetween(Page(), start, end));
  SetBytes(state);
}
BENCHMARK(BM_TextBetween);

void BM_ReplaceText(benchmark::State& state) {
  const Text slash("/");
  const bool caseSensitive = state.range(0) != 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ReplaceText(Page(), slash, Text(), 1, std::nullopt, caseSensitive));
  }
  SetBytes(state);
}
BENCHMARK(BM_ReplaceText)->ArgName("caseSensitive")->Arg(1)->Arg(0);

void BM_SplitText(benchmark::State& state) {
  const Text comma(",");
  for (auto _ : state) benchmark::DoNotOptimize(SplitText(Page(), comma));
  SetBytes(state);
}
BENCHMARK(BM_SplitText);

}  // namespace
}  // namespace quorvel

int main(int argc, char** argv) {
  using quorvel::bench::Ratio;
  const quorvel::bench::Figures figures{
      .ratios = {
          Ratio{"FindText beside string_view::find", "BM_FindText/ignoreCase:0",
                "BM_Baseline_FindMarker", 1.5},
          Ratio{"FindText ignoring case beside string_view::find", "BM_FindText/ignoreCase:1",
                "BM_Baseline_FindMarker", 1.5},
          Ratio{"TextBetween beside two string_view::find", "BM_TextBetween",
                "BM_Baseline_FindBetween", 1.5},
          Ratio{"ReplaceText beside a std::string replace", "BM_ReplaceText/caseSensitive:1",
                "BM_Baseline_ReplaceSlashes", 1.5},
          Ratio{"ReplaceText ignoring case beside a std::string replace",
                "BM_ReplaceText/caseSensitive:0", "BM_Baseline_ReplaceSlashes", 1.5},
          Ratio{"SplitText beside a split into std::vector<std::string>", "BM_SplitText",
                "BM_Baseline_SplitCommas", 1.5},
      }};
  return quorvel::bench::RunAndPrint(argc, argv, figures);
}
