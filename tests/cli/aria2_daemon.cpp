#include "aria2_daemon.h"

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "linux_side.h"
#include "support/http_server.h"

#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace quorvel::cli {
namespace {

using namespace std::chrono_literals;

// Waits, for at most about ten seconds, until `ready` holds.
template <typename Ready>
bool WaitFor(Ready ready) {
  for (int i = 0; i < 200; ++i) {
    if (ready()) return true;
    std::this_thread::sleep_for(50ms);
  }
  return ready();
}

}  // namespace

Aria2Daemon::Aria2Daemon() : port_(testing_support::ClosedLocalPort()) {
  std::random_device random;
  const std::string tag = std::to_string(port_) + "-" + std::to_string(random() % 1000000);
  secret_ = "quorvel-" + tag;
  dir_ = "/tmp/quorvel-aria2-" + tag;
  // The shell leaves its process id behind and becomes aria2c.
  std::string command = "mkdir -p " + dir_ + " && echo $$ >" + dir_ +
                        ".pid && exec aria2c --enable-rpc --rpc-listen-all=false" +
                        " --rpc-listen-port=" + std::to_string(port_) + " --rpc-secret=" + secret_ +
                        " --dir=" + dir_ +
                        // The local host table is read only without asynchronous DNS.
                        " --async-dns=false --disable-ipv6=true --no-conf --quiet" +
                        " --file-allocation=none --split=1 --max-connection-per-server=1" +
                        // Never outlive a test run that failed to stop it.
                        " --stop=600";
#ifndef _WIN32
  command += " --stop-with-process=" + std::to_string(getpid());
#endif
  pid_ = StartShell(command);
  running_ = WaitFor([this] { return testing_support::LocalPortOpen(port_); });
}

Aria2Daemon::~Aria2Daemon() {
  // Killed rather than asked to shut down, which takes aria2 seconds.
#ifdef _WIN32
  StartShell("kill -9 $(cat " + dir_ + ".pid); rm -rf " + dir_ + " " + dir_ + ".pid");
  WaitFor([this] { return !testing_support::LocalPortOpen(port_); });
#else
  if (pid_ > 0) {
    kill(static_cast<pid_t>(pid_), SIGKILL);
    waitpid(static_cast<pid_t>(pid_), nullptr, 0);
  }
  RemoveFolder(dir_);
  std::error_code ignored;
  std::filesystem::remove(std::filesystem::path(dir_ + ".pid"), ignored);
#endif
}

std::string Aria2Daemon::RpcUrl() const {
  return "http://127.0.0.1:" + std::to_string(port_) + "/jsonrpc";
}

}  // namespace quorvel::cli
