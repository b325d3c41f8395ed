// What a run of the command line over a large folder share costs: the requests it makes, beside
// the fewest the service's answers allow; the CPU of the whole run; and its peak memory, which
// should not grow with the share (a file is held only while it waits for its link).
//
//   share_bench serve <files> <batch>   serves a share of that many files in 10 folders (each
//                                       file a few bytes) from a service that takes at most
//                                       <batch> ids a link request; prints the share's address
//                                       and the service's host on one line, then, once standard
//                                       input ends, the requests it was sent:
//                                       "requests: <all> pages: <n> listings: <n> links: <n>"
//   share_bench run <share> <host>      runs `quorvel-cli --json <share>` against the service at
//                                       <host> and prints "files: <n> cpu: <seconds> peak: <bytes>"
//                                       (the process's peak resident set)
//
// The service runs in a process of its own, so that the share it holds is not counted.
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "support/fake_share_service.h"
#include "support/fake_shares.h"
#include "textkit/text.h"

namespace {

using quorvel::testing_support::FakeShare;
using quorvel::testing_support::FakeShareService;

constexpr int kFolders = 10;

int Serve(int files, int batch) {
  FakeShare share{.id = "Bench", .tree = {}, .batchLimit = batch};
  for (int i = 0; i < files; ++i) {
    share.tree.emplace_back(
        "folder " + std::to_string(i % kFolders) + "/file " + std::to_string(i) + ".bin",
        "bytes of " + std::to_string(i));
  }
  FakeShareService service;
  const std::string url = service.AddShare(std::move(share));
  std::cout << url << ' ' << service.ApiHost() << std::endl;
  for (std::string line; std::getline(std::cin, line);) {
  }
  std::cout << "requests: " << service.Requests().size()
            << " pages: " << service.TargetsStartingWith("/s/").size()
            << " listings: " << service.TargetsStartingWith("/share/list").size()
            << " links: " << service.TargetsStartingWith("/api/").size() << std::endl;
  return 0;
}

// Counts the lines written to it and keeps nothing.
class LineCounter : public std::streambuf {
 public:
  long lines() const { return lines_; }

 protected:
  int overflow(int c) override {
    if (c == '\n') ++lines_;
    return c == traits_type::eof() ? 0 : c;
  }

 private:
  long lines_ = 0;
};

int Run(const std::string& share, const std::string& host) {
  LineCounter counter;
  std::ostream out(&counter);
  std::istringstream in;
  std::ostringstream err;
  const quorvel::cli::Console console{.in = in, .out = out, .err = err};
  const std::vector<std::string> args = {"--json", share};
  const int status = quorvel::cli::RunCli(args, console, quorvel::Text(host));
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const double cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  std::cout << "files: " << counter.lines() << " cpu: " << cpu
            << " peak: " << static_cast<long long>(usage.ru_maxrss) * 1024 << std::endl;
  if (status != quorvel::cli::kExitOk) std::cerr << err.str();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 3 && args[0] == "serve") {
    return Serve(std::atoi(args[1].c_str()), std::atoi(args[2].c_str()));
  }
  if (args.size() == 3 && args[0] == "run") return Run(args[1], args[2]);
  std::cerr << "usage: share_bench serve <files> <batch> | share_bench run <share> <host>\n";
  return 2;
}
