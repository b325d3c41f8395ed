#include "aria2_daemon.h"

#include <chrono>
#include <filesystem>
#include <random>
#include <string_view>
#include <thread>
#include <vector>

#include "support/http_server.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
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

// Runs `command` with /bin/sh, its standard streams on /dev/null so that it holds none of the
// test's. The process id, or -1 when it is not known.
long StartShell(const std::string& command) {
  const std::string quiet = command + " </dev/null >/dev/null 2>&1";
#ifdef _WIN32
  // Wine runs a Unix program named by its Unix path; it gives no handle to it back.
  std::string commandLine = "/bin/sh -c \"" + quiet + "\"";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    return -1;
  }
  if (process.hThread != nullptr) CloseHandle(process.hThread);
  if (process.hProcess != nullptr) CloseHandle(process.hProcess);
  return -1;
#else
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);  // no socket of the test's
  std::string shell = "/bin/sh", dashC = "-c", script = quiet;
  std::vector<char*> argv = {shell.data(), dashC.data(), script.data(), nullptr};
  pid_t pid = -1;
  const int result = posix_spawn(&pid, "/bin/sh", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return result == 0 ? pid : -1;
#endif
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
  std::error_code ignored;
  std::filesystem::remove_all(std::filesystem::path(dir_), ignored);
  std::filesystem::remove(std::filesystem::path(dir_ + ".pid"), ignored);
#endif
}

std::string Aria2Daemon::RpcUrl() const {
  return "http://127.0.0.1:" + std::to_string(port_) + "/jsonrpc";
}

}  // namespace quorvel::cli
