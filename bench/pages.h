// Pages the benchmarks work on, made from a fixed pseudo-random sequence so that every run sees
// the same bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quorvel::bench {

// About `size` bytes in code page 936: markup-like ASCII runs and two-byte characters, some of
// them with an ASCII second byte. It holds no double quote; it ends with `tail`.
std::string MakeLocalPage(std::size_t size, std::string_view tail);

// About `size` bytes of UTF-8 as a share page looks: HTML markup with its quotes, and runs of
// Chinese text and full-width punctuation, all of it characters that code page 936 has. It ends
// with the script data that holds the six values a resolve cuts out.
std::string MakeSharePage(std::size_t size);

}  // namespace quorvel::bench
