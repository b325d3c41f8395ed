#include "linux_side.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

namespace quorvel::cli {
namespace {

// The path by which this program reaches the Unix path `path`.
std::filesystem::path Local(const std::string& path) {
#ifdef _WIN32
  const std::string onDriveZ = "Z:" + path;
  return std::filesystem::path(std::u8string(onDriveZ.begin(), onDriveZ.end()));
#else
  return std::filesystem::path(std::u8string(path.begin(), path.end()));
#endif
}

// A name no other test program picks at the same time.
std::string UniqueName() {
  static std::atomic<int> counter{0};
  std::random_device random;
  return std::to_string(random() % 100000000) + "-" + std::to_string(++counter);
}

}  // namespace

long StartShell(const std::string& command) {
  // A group, not a subshell: an "exec" in it replaces the shell itself, whose process id the
  // caller has.
  const std::string quiet = "{ " + command + "; } </dev/null >/dev/null 2>&1";
#ifdef _WIN32
  // Wine runs a Unix program named by its Unix path; it gives no handle to it back. The command
  // goes on Wine's command line in double quotes, which it must therefore not hold.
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

int RunShell(const std::string& command) {
#ifdef _WIN32
  // With no handle to wait on, the command runs from a script file of its own (so that it may
  // hold any character) and leaves its exit status in a second file, written whole by a rename.
  const std::string script = "/tmp/quorvel-sh-" + UniqueName();
  if (!WriteFile(script, command + "\n")) return -1;
  StartShell("sh " + script + "; echo $? >" + script + ".tmp; mv " + script + ".tmp " + script +
             ".status");
  std::optional<std::string> status;
  for (int i = 0; i < 1200 && !status; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    status = ReadFile(script + ".status");
  }
  std::error_code ignored;
  std::filesystem::remove(Local(script), ignored);
  std::filesystem::remove(Local(script + ".status"), ignored);
  return status && !status->empty() ? std::stoi(*status) : -1;
#else
  const long pid = StartShell(command);
  if (pid <= 0) return -1;
  int status = 0;
  if (waitpid(static_cast<pid_t>(pid), &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
#endif
}

std::string MakeFolder() {
  const std::string folder = "/tmp/quorvel-test-" + UniqueName();
  std::error_code ignored;
  std::filesystem::create_directories(Local(folder), ignored);
  return folder;
}

void RemoveFolder(const std::string& folder) {
#ifdef _WIN32
  // By the Linux side: Wine cannot remove a file whose name Windows does not allow.
  RunShell("rm -rf " + folder);
#else
  std::error_code ignored;
  std::filesystem::remove_all(Local(folder), ignored);
#endif
}

std::optional<std::string> ReadFile(const std::string& path) {
  std::ifstream file(Local(path), std::ios::binary);
  if (!file) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

bool WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream file(Local(path), std::ios::binary | std::ios::trunc);
  file << bytes;
  return static_cast<bool>(file.flush());
}

std::vector<std::string> FolderEntries(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(Local(folder), error)) {
    const std::u8string name = entry.path().filename().u8string();
    names.emplace_back(name.begin(), name.end());
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace quorvel::cli
