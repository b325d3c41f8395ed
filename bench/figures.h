// Runs a benchmark program and, after Google Benchmark's own table, prints each figure beside its
// baseline as a ratio, with the goal it is held to:
//
//   figure                                         time   baseline   ratio  goal
//   ReplaceText beside a std::string replace    346.2 us   340.7 us    1.02  <= 1.50 met
//
// Times are CPU time of the benchmark's thread per iteration; with --benchmark_repetitions the
// median is used.
#pragma once

#include <string>
#include <vector>

namespace quorvel::bench {

// `measured` beside `baseline`, two benchmark names as Google Benchmark prints them
// ("BM_SplitText", "BM_PageCuts/mib:4"). Each time is divided by its `per` before the ratio is
// taken, so that a figure can be compared per unit of work (per MiB of two page sizes).
struct Ratio {
  std::string label;
  std::string measured;
  std::string baseline;
  double goal;  // the ratio must not exceed it; 0: shown for comparison only
  double measuredPer = 1;
  double baselinePer = 1;
};

// `measured` on its own against a time limit.
struct Limit {
  std::string label;
  std::string measured;
  double goalMilliseconds;
};

struct Figures {
  std::vector<Ratio> ratios{};
  std::vector<Limit> limits{};
};

// Runs the benchmarks the command line selects and prints the figures whose benchmarks ran.
// Returns the program's exit code: 0, or 1 when the command line was not understood.
int RunAndPrint(int argc, char** argv, const Figures& figures);

}  // namespace quorvel::bench
