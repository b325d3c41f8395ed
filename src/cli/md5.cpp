/*
 * Computes MD5 digests of byte strings and files. Md5 buffers input in `buffer_` until it holds a
 * full 64-byte block, then folds that block into the four 32-bit words of `state_` through
 * Transform, while `length_` counts every byte added. HexDigest pads a copy of the object, so the
 * object itself can keep taking data afterwards. Md5Hex hashes one string in a single call, and
 * FileMd5Hex streams a file through Update in 64 KiB chunks.
 */
#include "cli/md5.h"

#include <algorithm>
#include <bit>
#include <filesystem>
#include <fstream>
#include <vector>

namespace quorvel::cli {
namespace {

// The per-step left rotations and the sine-derived constants of RFC 1321, section 3.4.
constexpr std::array<int, 64> kShift = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                                        5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                                        4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                                        6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

constexpr std::array<std::uint32_t, 64> kSine = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

std::uint32_t LoadLittleEndian(const std::uint8_t* bytes) {
  return std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 | std::uint32_t{bytes[2]} << 16 |
         std::uint32_t{bytes[3]} << 24;
}

}  // namespace

// These are the four starting words that RFC 1321 sets for the state before any block is
// processed.
Md5::Md5() : state_{0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476} {}

void Md5::Transform(const std::uint8_t* block) {
  std::array<std::uint32_t, 16> words{};
  // The block's 64 bytes become sixteen words, each read little-endian as MD5 requires.
  for (std::size_t i = 0; i < words.size(); ++i) words[i] = LoadLittleEndian(block + 4 * i);
  std::uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
  for (std::size_t step = 0; step < 64; ++step) {
    std::uint32_t mixed = 0;
    std::size_t word = 0;
    // There are four rounds of 16 steps, each with its own mixing function and order of words; for
    // example, step 17 uses word (5*17+1)%16 = 6.
    if (step < 16) {
      mixed = (b & c) | (~b & d);
      word = step;
    } else if (step < 32) {
      mixed = (d & b) | (~d & c);
      word = (5 * step + 1) % 16;
    } else if (step < 48) {
      mixed = b ^ c ^ d;
      word = (3 * step + 5) % 16;
    } else {
      mixed = c ^ (b | ~d);
      word = (7 * step) % 16;
    }
    const std::uint32_t rotated = std::rotl(a + mixed + kSine[step] + words[word], kShift[step]);
    // The registers shift roles each step, so the value just mixed into b becomes c, then d, then
    // a in the steps that follow.
    a = d;
    d = c;
    c = b;
    b += rotated;
  }
  // The block's result is added to the state left by earlier blocks, so the digest depends on
  // every block in order.
  state_[0] += a;
  state_[1] += b;
  state_[2] += c;
  state_[3] += d;
}

void Md5::Update(std::span<const std::uint8_t> data) {
  // These are the bytes still waiting in the buffer from earlier calls; after 70 bytes, 6 are
  // waiting, and a call adding 58 fills the block and runs Transform.
  std::size_t filled = length_ % 64;
  length_ += data.size();
  while (!data.empty()) {
    const std::size_t take = std::min(data.size(), 64 - filled);
    std::copy_n(data.begin(), take, buffer_.begin() + static_cast<std::ptrdiff_t>(filled));
    data = data.subspan(take);
    filled += take;
    if (filled == 64) {
      Transform(buffer_.data());
      filled = 0;
    }
  }
}

void Md5::Update(std::string_view data) {
  Update(std::span(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()));
}

std::string Md5::HexDigest() const {
  // A 1 bit, zeros up to 56 bytes past a block boundary, then the length in bits.
  Md5 copy = *this;
  const std::uint64_t bits = length_ * 8;
  std::array<std::uint8_t, 72> padding{0x80};
  const std::size_t filled = length_ % 64;
  // The count includes the 0x80 byte, and it brings the message to 56 past a block boundary before
  // the 8 length bytes. With 10 bytes filled, 46 are added and one block follows; with 60 filled,
  // 60 are added, giving 120 + 8 = 128, which is two blocks.
  const std::size_t zeros = filled < 56 ? 56 - filled : 120 - filled;
  copy.Update(std::span(padding.data(), zeros));
  std::array<std::uint8_t, 8> lengthBytes{};
  // The message length in bits is written least significant byte first.
  for (std::size_t i = 0; i < 8; ++i) lengthBytes[i] = static_cast<std::uint8_t>(bits >> (8 * i));
  copy.Update(lengthBytes);

  constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  // Each state word is written low byte first, and each byte as its high digit then its low digit.
  for (const std::uint32_t word : copy.state_) {
    for (int byte = 0; byte < 4; ++byte) {
      const auto value = static_cast<std::uint8_t>(word >> (8 * byte));
      hex += kDigits[value >> 4];
      hex += kDigits[value & 0x0F];
    }
  }
  return hex;
}

std::string Md5Hex(std::string_view data) {
  Md5 md5;
  md5.Update(data);
  return md5.HexDigest();
}

std::optional<std::string> FileMd5Hex(std::string_view utf8Path) {
  try {
    const std::filesystem::path path(std::u8string(utf8Path.begin(), utf8Path.end()));
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    Md5 md5;
    std::vector<char> chunk(64 * 1024);
    while (file) {
      file.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
      // The last read can stop short of a full chunk; gcount still passes the bytes it did get.
      md5.Update(std::string_view(chunk.data(), static_cast<std::size_t>(file.gcount())));
    }
    // If reading stopped for any reason other than end of file, the data is incomplete and no
    // digest is given.
    if (!file.eof()) return std::nullopt;
    return md5.HexDigest();
  } catch (const std::exception&) {
    // A path that is not valid UTF-8 cannot name a file here.
    return std::nullopt;
  }
}

}  // namespace quorvel::cli
