// An internet layer for the resolve target, linked in place of the real one: each request that is
// sent gets the next of the exchanges it was given, and every call is checked against what the
// WinInet functions require of their callers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quorvel::fuzz {

// One answer: the body handed out by InternetReadFile (pieces of at most `piece` bytes), and the
// raw header block that HttpQueryInfoA delivers.
struct FakeAnswer {
  std::string body;
  std::string headers;
};

// What one request asked for.
struct FakeRequest {
  std::string host;
  std::uint16_t port = 0;
  std::string verb;
  std::string object;
  std::string headers;
  bool sent = false;
};

struct FakeInternet {
  std::vector<FakeAnswer> answers;  // for the requests sent, in order; then empty answers
  std::size_t piece = 1024;         // the most bytes one InternetReadFile hands out

  std::vector<FakeRequest> requests;
  int openHandles = 0;
};

// The fake of the program; reset before each input.
FakeInternet& Fake();

}  // namespace quorvel::fuzz
