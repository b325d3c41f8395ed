// How much memory one WebRequest of a large body costs, beside the body's size.
//
//   body_memory serve <bytes>   serves a body of that many bytes at an address on 127.0.0.1, which
//                               it prints on a line of its own; it serves until it is ended.
//   body_memory <address>       fetches the address once and prints how far the process's peak
//                               memory rose above what it used just before (the resident set on
//                               Linux, the working set on Windows), in bytes and as a multiple of
//                               the body's size.
//
// The server runs in a process of its own, so that the body it sends is not counted. One
// measurement per process: a peak, once reached, stays.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "support/http_server.h"
#include "textkit/text.h"
#include "web/web_request.h"

#ifdef _WIN32
#include <windows.h>
// windows.h first.
#include <psapi.h>
#else
#include <fstream>
#endif

namespace {

struct Memory {
  double current;  // bytes in use now
  double peak;     // the most ever in use
};

#ifdef _WIN32
std::optional<Memory> ReadMemory() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return std::nullopt;
  return Memory{static_cast<double>(counters.WorkingSetSize),
                static_cast<double>(counters.PeakWorkingSetSize)};
}

void ResetPeak() {}
#else
std::optional<Memory> ReadMemory() {
  std::ifstream status("/proc/self/status");
  std::optional<double> current, peak;
  for (std::string line; std::getline(status, line);) {
    const double kib = std::strtod(line.c_str() + line.find(':') + 1, nullptr);
    if (line.starts_with("VmRSS:")) current = kib * 1024;
    if (line.starts_with("VmHWM:")) peak = kib * 1024;
  }
  if (!current || !peak) return std::nullopt;
  return Memory{*current, *peak};
}

// The peak starts again from what is in use now.
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }
#endif

int Serve(std::size_t size) {
  std::string body(size, '\0');
  for (std::size_t i = 0; i < size; ++i) body[i] = static_cast<char>('a' + i % 26);
  quorvel::testing_support::HttpServer server(
      [&body](const quorvel::testing_support::HttpRequest&) {
        return quorvel::testing_support::HttpResponse{.body = body};
      });
  std::printf("%s\n", server.Url("/body").c_str());
  std::fflush(stdout);
  for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

int Measure(const char* address) {
  const quorvel::Text url(address);
  ResetPeak();
  const std::optional<Memory> before = ReadMemory();
  const quorvel::Bytes body = quorvel::WebRequest(url);
  const std::optional<Memory> after = ReadMemory();
  if (!before || !after) {
    std::fprintf(stderr, "body_memory: the process's memory cannot be read\n");
    return 1;
  }
  if (body.empty()) {
    std::fprintf(stderr, "body_memory: no body came from %s\n", address);
    return 1;
  }
  const double size = static_cast<double>(body.size());
  const double growth = after->peak - before->current;
  std::printf("body %.1f MiB, peak memory +%.1f MiB = %.2f x the body\n", size / (1 << 20),
              growth / (1 << 20), growth / size);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "serve") {
    return Serve(static_cast<std::size_t>(std::strtoull(argv[2], nullptr, 10)));
  }
  if (argc == 2) return Measure(argv[1]);
  std::fprintf(stderr, "usage: body_memory serve <bytes> | body_memory <address>\n");
  return 2;
}
