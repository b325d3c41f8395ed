// MD5 message digests (RFC 1321): how a downloaded file is checked against the md5 that the
// service gives for it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quorvel::cli {

// A digest computed over data given in pieces of any size.
class Md5 {
 public:
  Md5();

  // Adds the next piece of the message.
  void Update(std::span<const std::uint8_t> data);
  void Update(std::string_view data);

  // The digest of everything added so far, as 32 lowercase hexadecimal digits. More data may
  // still be added afterwards.
  std::string HexDigest() const;

 private:
  void Transform(const std::uint8_t* block);

  std::array<std::uint32_t, 4> state_;
  std::array<std::uint8_t, 64> buffer_{};
  std::uint64_t length_ = 0;  // bytes added so far
};

// The digest of `data` as 32 lowercase hexadecimal digits.
std::string Md5Hex(std::string_view data);

// The digest of the file at `utf8Path` (a UTF-8 path) as 32 lowercase hexadecimal digits; nothing
// when the file cannot be opened or read to its end.
std::optional<std::string> FileMd5Hex(std::string_view utf8Path);

}  // namespace quorvel::cli
