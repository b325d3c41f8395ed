/*
 * Builds fixed pseudo-random benchmark pages. Both page makers start their own Sequence from the
 * same seed, so each call with the same arguments gives the same bytes. MakeLocalPage mixes ASCII
 * runs with two-byte code page 936 pairs. MakeSharePage mixes markup pieces with UTF-8 text from
 * AppendUtf8 and ends with kShareScript.
 */
#include "pages.h"

#include <cstdint>

namespace quorvel::bench {
namespace {

// A linear congruential sequence: Next(range) is in [0, range).
class Sequence {
 public:
  std::uint32_t Next(std::uint32_t range) {
    state_ = state_ * 1664525u + 1013904223u;
    // Range must not be 0. Only the upper 24 bits of the state are used, because the low bits of
    // such a sequence repeat soonest.
    return (state_ >> 8) % range;
  }

 private:
  std::uint32_t state_ = 20170515;
};

// Writes at most three bytes, so it covers code points below 0x10000, which is all its callers
// pass; e.g. 0x4E00 gives E4 B8 80.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

constexpr std::string_view kShareScript =
    R"(<script>var yunData = {}; yunData.setData({"loginstate":0,"sign":"5f1e0b7c9a3d",)"
    R"("timestamp":1494835200,"shareid":2788941530,"uk":1112219283,"bdstoken":null,)"
    R"("app_id":"250528","file_list":{"list":[{"fs_id":123456789012345,)"
    R"("server_filename":"测试文件.txt","size":52428800}]},"title":"分享"});</script>)"
    R"(</body></html>)";

}  // namespace

std::string MakeLocalPage(std::size_t size, std::string_view tail) {
  Sequence random;
  constexpr std::string_view ascii = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJ0123456789 <>=/,.-_:;";
  std::string page;
  page.reserve(size);
  // Stops once page, tail and 2 reach size; one run adds at most 16 bytes, so the result is
  // between size - 2 and size + 13 bytes, or just the tail when the tail alone is that long.
  while (page.size() + tail.size() + 2 < size) {
    if (random.Next(3) == 0) {
      for (std::uint32_t n = 1 + random.Next(8); n > 0; --n) {
        if (random.Next(5) == 0) {  // A character whose second byte is ASCII (0x40 to 0x7E).
          // The lead byte is 0x81 to 0xA0, the second 0x40 to 0x7E.
          page.push_back(static_cast<char>(0x81 + random.Next(0x20)));
          page.push_back(static_cast<char>(0x40 + random.Next(0x3F)));
        } else {
          // The lead byte is 0xB0 to 0xD7, the second 0xA1 to 0xFE, neither of them ASCII.
          page.push_back(static_cast<char>(0xB0 + random.Next(0x28)));
          page.push_back(static_cast<char>(0xA1 + random.Next(0x5E)));
        }
      }
    } else {
      for (std::uint32_t n = 1 + random.Next(16); n > 0; --n) {
        page.push_back(ascii[random.Next(ascii.size())]);
      }
    }
  }
  page.append(tail);
  return page;
}

std::string MakeSharePage(std::size_t size) {
  Sequence random;
  constexpr std::string_view markup[] = {R"(<div class="file-name" title=")",
                                         R"(">)",
                                         "</div>",
                                         R"(<a href="/s/1aBcDeFgHi" )",
                                         R"(target="_blank">)",
                                         "</a>",
                                         "<span>",
                                         "</span>",
                                         R"(<li class="item">)",
                                         "</li>",
                                         R"(<img src="/img/icon.png" alt=")",
                                         "\n  ",
                                         R"({"id":)",
                                         ",",
                                         R"("name":")",
                                         R"("},)"};
  constexpr char32_t punctuation[] = {0xFF0C, 0x3002, 0xFF1A, 0x201C, 0x201D, 0x2014, 0xFF08};
  // The filler stops near size minus the script's length, so the whole page ends up near size;
  // when size is no larger than the script, the page is the header followed by the script.
  const std::size_t body = size > kShareScript.size() ? size - kShareScript.size() : 0;
  std::string page = R"(<!DOCTYPE html><html><head><meta charset="utf-8"></head><body>)";
  page.reserve(size + 64);
  while (page.size() < body) {
    for (std::uint32_t n = 1 + random.Next(4); n > 0; --n) {
      page.append(markup[random.Next(std::size(markup))]);
    }
    for (std::uint32_t n = 1 + random.Next(12); n > 0; --n) {
      // CJK unified ideographs, every one of them in code page 936, and now and then a mark.
      AppendUtf8(page, random.Next(8) == 0 ? punctuation[random.Next(std::size(punctuation))]
                                           : 0x4E00 + random.Next(0x9FA5 - 0x4E00));
    }
  }
  page.append(kShareScript);
  return page;
}

}  // namespace quorvel::bench
