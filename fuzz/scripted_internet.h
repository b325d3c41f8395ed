// The internet layer of the resolve target, linked in place of the real one and scripted by the
// fuzzer's input: each request that is sent gets the next of the answers the input holds, every
// request is recorded for the target's checks, and every call is checked against what the WinInet
// functions require of their callers. Nothing goes to a network.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quorvel::fuzz {

// One answer: the body handed out by InternetReadFile (pieces of at most `piece` bytes), and the
// raw header block that HttpQueryInfoA delivers.
struct ScriptedAnswer {
  std::string body;
  std::string headers;
};

// What one request asked for.
struct RecordedRequest {
  std::string host;
  std::uint16_t port = 0;
  std::string verb;
  std::string object;
  std::string headers;
  bool sent = false;
};

struct ScriptedInternet {
  std::vector<ScriptedAnswer> answers;  // for the requests sent, in order; then empty answers
  std::size_t piece = 1024;             // the most bytes one InternetReadFile hands out

  std::vector<RecordedRequest> requests;
  int openHandles = 0;
};

// The one scripted internet of the program; the target resets it before each input.
ScriptedInternet& Scripted();

}  // namespace quorvel::fuzz
