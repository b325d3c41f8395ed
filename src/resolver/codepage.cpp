#include "resolver/codepage.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "platform/codepage.h"

namespace quorvel {
namespace {

constexpr int kUtf8 = 65001;
constexpr int kGbk = 936;

}  // namespace

Bytes UnitsToBytes(std::u16string_view units) {
  if constexpr (std::endian::native == std::endian::little) {
    // The units' own bytes are already in the order wanted: one copy.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(units.data());
    return Bytes(bytes, bytes + units.size() * 2);
  }
  Bytes wide(units.size() * 2);
  for (std::size_t i = 0; i < units.size(); ++i) {
    wide[2 * i] = static_cast<std::uint8_t>(units[i] & 0xFF);
    wide[2 * i + 1] = static_cast<std::uint8_t>(units[i] >> 8);
  }
  return wide;
}

std::u16string BytesToUnits(const Bytes& wide) {
  // The first zero unit, looked for four units at a time: a 16-bit lane of `block` is zero
  // exactly when it is one of those found by (block - 1 per lane) & ~block & top bit per lane.
  const std::size_t whole = wide.size() / 2;
  std::size_t count = 0;
  for (; count + 4 <= whole; count += 4) {
    std::uint64_t block;
    std::memcpy(&block, wide.data() + 2 * count, 8);
    if (((block - 0x0001000100010001u) & ~block & 0x8000800080008000u) != 0) break;
  }
  while (count < whole && (wide[2 * count] | wide[2 * count + 1]) != 0) ++count;
  std::u16string units(count, u'\0');
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(units.data(), wide.data(), count * 2);
  } else {
    for (std::size_t i = 0; i < count; ++i) {
      units[i] = static_cast<char16_t>(wide[2 * i] | (wide[2 * i + 1] << 8));
    }
  }
  return units;
}

Bytes MultiToWide(const Text& text, std::optional<int> codePage) {
  const auto page = static_cast<unsigned>(codePage.value_or(kUtf8));
  const std::u16string units = platform::CodePageToUtf16(text.view(), page);
  if (units.empty()) return {};
  // With the terminating zero unit.
  return UnitsToBytes(std::u16string_view(units.c_str(), units.size() + 1));
}

Text WideToMulti(const Bytes& wide, std::optional<int> codePage) {
  const auto page = static_cast<unsigned>(codePage.value_or(0));
  if (wide.empty()) return {};
  // A copy that certainly ends in a zero unit, so that no conversion reads past `wide`.
  const std::u16string units = BytesToUnits(wide);
  // The size is measured in the ANSI code page while the conversion is done in `page`, which can
  // need more bytes; twice the measure is room for what the program converts. A conversion that
  // still does not fit fails and gives the empty text, never a text cut short.
  const int measured = platform::WideCharToMultiByte(platform::kCodePageAnsi, 0, units.c_str(), -1,
                                                     nullptr, 0, nullptr, nullptr);
  if (measured <= 0) return {};
  const int room = measured > INT_MAX / 2 ? INT_MAX : 2 * measured;
  const auto buffer = std::make_unique_for_overwrite<char[]>(static_cast<std::size_t>(room));
  const int written = platform::WideCharToMultiByte(page, 0, units.c_str(), -1, buffer.get(), room,
                                                    nullptr, nullptr);
  if (written <= 0) return {};
  // Up to the terminator, and never past what the conversion wrote.
  return Text(std::string_view(buffer.get(), static_cast<std::size_t>(std::min(written, room))));
}

Text Utf8ToLocal(const Text& text) {
  // Where the platform converts UTF-8 to code page 936 in one step, with the bytes the two
  // conversions through UTF-16 give, it does; a page of megabytes then needs no UTF-16 copy.
  if (std::optional<Text> local = platform::Utf8ToCodePageDirect(text.view(), kGbk)) {
    return *std::move(local);
  }
  return WideToMulti(MultiToWide(text), kGbk);
}

}  // namespace quorvel
