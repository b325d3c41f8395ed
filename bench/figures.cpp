/*
 * Runs the benchmarks the command line selects and then prints the figures built from their times.
 * Collector passes every run on to Google Benchmark's console table and keeps each benchmark's CPU
 * seconds per iteration. RunAndPrint then looks up each Ratio's and each Limit's benchmarks by
 * name and skips any that did not run, so a filter prints only the figures it fully covers.
 */
#include "figures.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <optional>
#include <string>

namespace quorvel::bench {
namespace {

// Google Benchmark's console output, and the CPU time of every benchmark that ran, in seconds
// per iteration.
class Collector : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    // The base reporter prints first, so the console table is the same as without the collector.
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      // The adjusted time is in the run's own unit; dividing by that unit's multiplier gives
      // seconds, e.g. 346.2 in microseconds is 346.2 / 1e6 = 0.0003462 s.
      const double seconds =
          run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
      const std::string name = run.run_name.str();
      if (run.run_type == Run::RT_Aggregate) {
        if (run.aggregate_name == "median") medians_[name] = seconds;
      } else {
        // try_emplace keeps only the first repetition's time; later repetitions of the same name
        // leave it as it is.
        firsts_.try_emplace(name, seconds);
      }
    }
  }

  // A median, present only when repetitions produced aggregates, wins over the first repetition's
  // time.
  std::optional<double> Seconds(const std::string& name) const {
    if (const auto it = medians_.find(name); it != medians_.end()) return it->second;
    if (const auto it = firsts_.find(name); it != firsts_.end()) return it->second;
    return std::nullopt;
  }

 private:
  std::map<std::string, double> medians_;
  std::map<std::string, double> firsts_;
};

// Picks the unit by size: 2.5 gives "2.50 s", 0.0025 gives "2.50 ms", 0.00025 gives "250.0 us".
std::string Duration(double seconds) {
  char text[32];
  if (seconds >= 1) {
    std::snprintf(text, sizeof text, "%.2f s", seconds);
  } else if (seconds >= 1e-3) {
    std::snprintf(text, sizeof text, "%.2f ms", seconds * 1e3);
  } else {
    std::snprintf(text, sizeof text, "%.1f us", seconds * 1e6);
  }
  return text;
}

}  // namespace

int RunAndPrint(int argc, char** argv, const Figures& figures) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Collector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  benchmark::Shutdown();

  bool headed = false;
  // Prints the header once, just before the first row, so that nothing follows the console table
  // when no figure's benchmarks ran.
  const auto head = [&headed] {
    if (headed) return;
    std::printf("\n%-64s %10s %10s %7s  %s\n", "figure", "time", "baseline", "ratio", "goal");
    headed = true;
  };
  for (const Ratio& ratio : figures.ratios) {
    const std::optional<double> measured = collector.Seconds(ratio.measured);
    const std::optional<double> baseline = collector.Seconds(ratio.baseline);
    if (!measured || !baseline) continue;
    head();
    // Each time is first divided by its per, e.g. 640 ms over 64 against 8 ms over 1 gives 10 / 8
    // = 1.25.
    const double value = (*measured / ratio.measuredPer) / (*baseline / ratio.baselinePer);
    std::printf("%-64s %10s %10s %7.2f  ", ratio.label.c_str(),
                Duration(*measured / ratio.measuredPer).c_str(),
                Duration(*baseline / ratio.baselinePer).c_str(), value);
    // A goal of 0 marks a figure shown for comparison only, with "-" in place of a verdict.
    if (ratio.goal > 0) {
      std::printf("<= %.2f %s\n", ratio.goal, value <= ratio.goal ? "met" : "MISSED");
    } else {
      std::printf("-\n");
    }
  }
  for (const Limit& limit : figures.limits) {
    const std::optional<double> measured = collector.Seconds(limit.measured);
    if (!measured) continue;
    head();
    const double limitSeconds = limit.goalMilliseconds / 1e3;
    // The ratio column here is the time over its limit, e.g. 1.5 ms against 3 ms shows 0.50.
    std::printf("%-64s %10s %10s %7.2f  <= %s %s\n", limit.label.c_str(),
                Duration(*measured).c_str(), "-", *measured / limitSeconds,
                Duration(limitSeconds).c_str(), *measured <= limitSeconds ? "met" : "MISSED");
  }
  return 0;
}

}  // namespace quorvel::bench
