// The MD5 digest of some bytes, in lower-case hex: what the test service gives as a file's md5,
// so that a downloader can check the file it saved.
#pragma once

#include <string>
#include <string_view>

namespace quorvel::testing_support {

//   Md5Hex("") == "d41d8cd98f00b204e9800998ecf8427e"
std::string Md5Hex(std::string_view bytes);

}  // namespace quorvel::testing_support
