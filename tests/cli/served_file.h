// The file that the command line's download tests have the fake service serve, and the
// endpoint's answer that names it.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>

namespace quorvel::cli {

// A few hundred kilobytes of every byte value, and their md5.
inline std::string FileBytes() {
  std::string bytes(300000, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    bytes[i] = static_cast<char>((i * 7 + i / 256) % 256);
  }
  return bytes;
}
inline constexpr char kFileMd5[] = "07ce78c6751154bf7d8b781cad7a1c83";

// Whether `saved` (a file's bytes, or none) is FileBytes(); said in a few words either way.
inline ::testing::AssertionResult HoldsTheFile(const std::optional<std::string>& saved) {
  if (!saved) return ::testing::AssertionFailure() << "there is no such file";
  if (*saved != FileBytes()) {
    return ::testing::AssertionFailure() << "it holds " << saved->size() << " other bytes";
  }
  return ::testing::AssertionSuccess();
}

// The endpoint's answer for a file of 300000 bytes at `link`, named `escapedName` (as the service
// writes a name in JSON), with the slashes of the link escaped as the service does.
inline std::string AnswerFor(const std::string& link, const std::string& md5,
                             const std::string& escapedName) {
  std::string escaped;
  for (const char c : link) escaped += c == '/' ? std::string("\\/") : std::string(1, c);
  return R"({"errno":0,"list":[{"dlink":")" + escaped + R"(","server_filename":")" + escapedName +
         R"(","size":300000,"md5":")" + md5 + R"(","isdir":0}]})";
}

}  // namespace quorvel::cli
