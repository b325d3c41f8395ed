// MD5 against the test suite of RFC 1321 and lengths around the padding's block boundary.
#include "cli/md5.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace quorvel::cli {
namespace {

// One case: the input bytes, and the lowercase hex digest that Md5Hex must return for them.
struct Vector {
  std::string message;
  const char* digest;
};

// The instantiations below supply the Vector values; each one becomes its own test.
class Md5VectorTest : public ::testing::TestWithParam<Vector> {};

TEST_P(Md5VectorTest, GivesTheKnownDigest) {
  EXPECT_EQ(Md5Hex(GetParam().message), GetParam().digest);
}

INSTANTIATE_TEST_SUITE_P(
    Rfc1321, Md5VectorTest,
    ::testing::Values(
        Vector{"", "d41d8cd98f00b204e9800998ecf8427e"},
        Vector{"a", "0cc175b9c0f1b6a831c399e269772661"},
        Vector{"abc", "900150983cd24fb0d6963f7d28e17f72"},
        Vector{"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        Vector{"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        Vector{"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
               "d174ab98d277d9f5a5611c2c9f419d9f"},
        Vector{"1234567890123456789012345678901234567890123456789012345678901234567890123456"
               "7890",
               "57edf4a22be3c955ac49da2e2107b67a"}));

// 55 bytes leave room for the length in the last block, 56 do not; 64 fill a block exactly.
INSTANTIATE_TEST_SUITE_P(
    PaddingBoundaries, Md5VectorTest,
    ::testing::Values(Vector{std::string(55, 'a'), "ef1772b6dff9a122358552954ad0df65"},
                      Vector{std::string(56, 'a'), "3b0c8ac703f828b04c6c197006d17218"},
                      Vector{std::string(63, 'a'), "b06521f39153d618550606be297466d5"},
                      Vector{std::string(64, 'a'), "014842d480b571495a4a0363793f7367"},
                      Vector{std::string(65, 'a'), "c743a45e0d2e6a95cb859adae0248435"}));

// Each byte is its index mod 251, so all values from 0 to 250 occur and the content differs from
// block to block.
std::string MillionBytes() {
  std::string bytes(1000000, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i % 251);
  return bytes;
}

constexpr char kMillionBytesDigest[] = "35efddb2811ce9ecbdfa17f18472e604";

// Feeding the bytes through Update in uneven pieces must give the same digest as the whole at
// once.
TEST(Md5, PiecesOfAnySizeGiveTheDigestOfTheWhole) {
  const std::string bytes = MillionBytes();
  Md5 md5;
  std::size_t at = 0;
  // Piece sizes cycle 0, 13, 104, 141, 0, … (for example (141·7+13) % 200 = 0). They include empty
  // updates and pieces shorter and longer than a 64-byte block. Each cycle advances 258 bytes, so
  // the loop ends.
  for (std::size_t piece = 0; at < bytes.size(); piece = (piece * 7 + 13) % 200) {
    // substr clamps the count at the end, so the last piece may be shorter than `piece`. Since at
    // < size, substr never throws.
    const std::string_view next = std::string_view(bytes).substr(at, piece);
    md5.Update(next);
    at += next.size();
  }
  EXPECT_EQ(md5.HexDigest(), kMillionBytesDigest);
  // Taking the digest does not end the computation.
  EXPECT_EQ(md5.HexDigest(), kMillionBytesDigest);
  // Updating after HexDigest continues from all earlier bytes, as if the digest had not been
  // taken.
  md5.Update("a");
  EXPECT_EQ(md5.HexDigest(), Md5Hex(bytes + "a"));
}

TEST(FileMd5Hex, ReadsTheWholeFileAndNothingWhenThereIsNone) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() /
      ("quorvel-md5-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  std::filesystem::create_directories(folder);
  // A non-ASCII file name, so the path must reach FileMd5Hex as UTF-8 bytes.
  const std::filesystem::path file = folder / u8"文件.bin";
  // The temporary stream is closed at the end of this statement, so the file is complete before it
  // is read.
  std::ofstream(file, std::ios::binary) << MillionBytes();

  // Copies each char8_t into a char, giving the path's UTF-8 bytes as a std::string.
  const std::u8string path = file.u8string();
  EXPECT_EQ(FileMd5Hex(std::string(path.begin(), path.end())), kMillionBytesDigest);
  const std::u8string missing = (folder / "missing").u8string();
  EXPECT_EQ(FileMd5Hex(std::string(missing.begin(), missing.end())), std::nullopt);
  const std::u8string directory = folder.u8string();
  // A directory yields no digest, just as a missing file does.
  EXPECT_EQ(FileMd5Hex(std::string(directory.begin(), directory.end())), std::nullopt);
  // A path that is not valid UTF-8 also yields nothing.
  EXPECT_EQ(FileMd5Hex("\xFF\xFE not UTF-8"), std::nullopt);
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace quorvel::cli
