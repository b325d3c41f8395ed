// A real aria2 for tests: Debian's aria2c, started on 127.0.0.1 with an RPC secret and saving
// into a new folder under /tmp, and shut down again through its RPC interface. Under Wine the
// Windows test program starts the same Linux aria2c, which Wine runs as a Unix program; the
// folder is then reached through Wine's drive Z:, the Unix root.
//
//   Aria2Daemon aria2;
//   ASSERT_TRUE(aria2.running());
//   RunCli({"--aria2", aria2.RpcUrl(), "--aria2-secret", aria2.secret(), ...});
#pragma once

#include <string>

namespace quorvel::cli {

class Aria2Daemon {
 public:
  // Starts aria2c and waits until its RPC port accepts connections.
  Aria2Daemon();
  // Stops aria2, waits for its port to close and removes the folder.
  ~Aria2Daemon();
  Aria2Daemon(const Aria2Daemon&) = delete;
  Aria2Daemon& operator=(const Aria2Daemon&) = delete;

  bool running() const { return running_; }
  // "http://127.0.0.1:<port>/jsonrpc"
  std::string RpcUrl() const;
  const std::string& secret() const { return secret_; }
  // The folder it saves into, as a Unix path: aria2 names its files under it.
  const std::string& dir() const { return dir_; }

 private:
  int port_;
  std::string secret_;
  std::string dir_;
  bool running_ = false;
  long pid_ = -1;  // the process on Linux; unknown under Wine
};

}  // namespace quorvel::cli
