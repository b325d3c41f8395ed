// The Linux code-page layer (MultiByteToWideChar and WideCharToMultiByte over iconv) and the
// conversions built on it: MultiToWide, WideToMulti and Utf8ToLocal.
//
// Input: option bytes [code page, second code page], then bytes of any value. The platform
// functions get all of them, zero bytes included, as multibyte text and as UTF-16 units; the
// program's conversions get the text before the first zero byte, and the bytes as UTF-16.
#include "platform/codepage.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "resolver/codepage.h"
#include "textkit/text.h"

using namespace quorvel;
using namespace quorvel::fuzz;
namespace platform = quorvel::platform;

namespace {

constexpr unsigned kUnknownCodePage = 437;

unsigned CodePage(std::uint8_t selector) {
  constexpr unsigned kPages[] = {platform::kCodePageUtf8, platform::kCodePageGbk,
                                 platform::kCodePageAnsi, kUnknownCodePage};
  return kPages[selector % 4];
}

bool Known(unsigned codePage) { return codePage != kUnknownCodePage; }

// Well-formed UTF-8 (zero bytes included), as Unicode defines it.
bool IsUtf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t n = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (c < 0x80) {
      ++i;
      continue;
    } else if (c >= 0xC2 && c <= 0xDF) {
      n = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
      n = 2;
      if (c == 0xE0) low = 0xA0;
      if (c == 0xED) high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      n = 3;
      if (c == 0xF0) low = 0x90;
      if (c == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    if (s.size() - i <= n) return false;
    for (std::size_t k = 1; k <= n; ++k) {
      const auto t = static_cast<unsigned char>(s[i + k]);
      if (t < low || t > high) return false;
      low = 0x80;
      high = 0xBF;
    }
    i += n + 1;
  }
  return true;
}

std::u16string Decode(unsigned codePage, std::string_view bytes) {
  const int n = platform::MultiByteToWideChar(codePage, 0, bytes.data(),
                                              static_cast<int>(bytes.size()), nullptr, 0);
  if (n <= 0) return {};
  std::u16string units(static_cast<std::size_t>(n), u'\0');
  FUZZ_CHECK(platform::MultiByteToWideChar(codePage, 0, bytes.data(),
                                           static_cast<int>(bytes.size()), units.data(), n) == n);
  return units;
}

std::string Encode(unsigned codePage, std::u16string_view units, bool* usedDefault) {
  const int m = platform::WideCharToMultiByte(
      codePage, 0, units.data(), static_cast<int>(units.size()), nullptr, 0, nullptr, usedDefault);
  if (m <= 0) return {};
  std::string bytes(static_cast<std::size_t>(m), '\0');
  FUZZ_CHECK(platform::WideCharToMultiByte(codePage, 0, units.data(),
                                           static_cast<int>(units.size()), bytes.data(), m, nullptr,
                                           usedDefault) == m);
  return bytes;
}

// The platform functions over multibyte text of any bytes.
void CheckDecode(unsigned codePage, std::string_view bytes) {
  const int n = platform::MultiByteToWideChar(codePage, 0, bytes.data(),
                                              static_cast<int>(bytes.size()), nullptr, 0);
  if (bytes.empty() || !Known(codePage)) {
    FUZZ_CHECK(n == 0);
    return;
  }
  // Bytes that cannot be decoded do not stop the conversion; no byte yields more than one unit.
  FUZZ_CHECK(n > 0 && static_cast<std::size_t>(n) <= bytes.size());
  const std::u16string units = Decode(codePage, bytes);
  FUZZ_CHECK(units.size() == static_cast<std::size_t>(n));
  // A zero byte is a zero unit, and only a zero byte is.
  FUZZ_CHECK(std::count(units.begin(), units.end(), u'\0') ==
             std::count(bytes.begin(), bytes.end(), '\0'));
  // An output buffer one unit short takes nothing.
  if (n > 1) {
    std::u16string small(static_cast<std::size_t>(n - 1), u'x');
    FUZZ_CHECK(platform::MultiByteToWideChar(codePage, 0, bytes.data(),
                                             static_cast<int>(bytes.size()), small.data(),
                                             n - 1) == 0);
  }
  // Length -1 reads up to the first zero byte and converts it too.
  const std::string terminated(bytes);
  const std::size_t zero = bytes.find('\0');
  const std::string_view upToZero(terminated.c_str(),
                                  (zero == bytes.npos ? bytes.size() : zero) + 1);
  FUZZ_CHECK(platform::MultiByteToWideChar(codePage, 0, terminated.c_str(), -1, nullptr, 0) ==
             static_cast<int>(Decode(codePage, upToZero).size()));

  if (codePage == platform::kCodePageUtf8) {
    // Well-formed UTF-8 comes back byte for byte; whatever comes back is well-formed and stays
    // as it is when converted again.
    const std::string again = Encode(codePage, units, nullptr);
    FUZZ_CHECK(IsUtf8(again));
    if (IsUtf8(bytes)) FUZZ_CHECK(again == bytes);
    FUZZ_CHECK(Encode(codePage, Decode(codePage, again), nullptr) == again);
  } else {
    // Converted once, code-page-936 text converts back to itself.
    bool usedDefault = true;
    const std::string again = Encode(codePage, units, &usedDefault);
    FUZZ_CHECK(Encode(codePage, Decode(codePage, again), nullptr) == again);
  }
}

// The platform functions over UTF-16 units of any value.
void CheckEncode(unsigned codePage, std::u16string_view units) {
  bool usedDefault = true;
  const bool utf8 = codePage == platform::kCodePageUtf8;
  const int m =
      platform::WideCharToMultiByte(codePage, 0, units.data(), static_cast<int>(units.size()),
                                    nullptr, 0, nullptr, utf8 ? nullptr : &usedDefault);
  if (units.empty() || !Known(codePage)) {
    FUZZ_CHECK(m == 0);
    return;
  }
  FUZZ_CHECK(m > 0);
  if (utf8) {
    // UTF-8 has no default character to report.
    FUZZ_CHECK(platform::WideCharToMultiByte(codePage, 0, units.data(),
                                             static_cast<int>(units.size()), nullptr, 0, nullptr,
                                             &usedDefault) == 0);
    const std::string bytes = Encode(codePage, units, nullptr);
    FUZZ_CHECK(IsUtf8(bytes));
    return;
  }
  const std::string bytes = Encode(codePage, units, &usedDefault);
  FUZZ_CHECK(static_cast<int>(bytes.size()) == m);
  FUZZ_CHECK(static_cast<std::size_t>(m) <= 2 * units.size());
  // Without a default character the text goes back to the same units.
  if (!usedDefault) FUZZ_CHECK(Decode(codePage, bytes) == std::u16string(units));
  if (m > 1) {
    std::string small(static_cast<std::size_t>(m - 1), 'x');
    FUZZ_CHECK(platform::WideCharToMultiByte(codePage, 0, units.data(),
                                             static_cast<int>(units.size()), small.data(), m - 1,
                                             nullptr, nullptr) == 0);
  }
}

// The program's conversions.
void CheckConversions(unsigned codePage, unsigned secondCodePage, const Text& text,
                      const Bytes& wide) {
  const Bytes converted = MultiToWide(text, static_cast<int>(codePage));
  if (text.empty() || !Known(codePage)) {
    FUZZ_CHECK(converted.empty());
  } else {
    // UTF-16 with one zero unit, at its end.
    FUZZ_CHECK(converted.size() >= 4 && converted.size() % 2 == 0);
    FUZZ_CHECK(converted[converted.size() - 1] == 0 && converted[converted.size() - 2] == 0);
    const std::u16string units = BytesToUnits(converted);
    FUZZ_CHECK(units.size() * 2 + 2 == converted.size());
    FUZZ_CHECK(units == Decode(codePage, text.view()));
  }

  for (const Bytes& units : {wide, converted}) {
    const Text back = WideToMulti(units, static_cast<int>(secondCodePage));
    FUZZ_CHECK(NoZero(back));
    // Never a text cut short: the whole conversion, or nothing when it does not fit.
    if (!back.empty()) {
      const std::string whole = Encode(secondCodePage, BytesToUnits(units), nullptr);
      FUZZ_CHECK(back.view() == std::string_view(whole).substr(0, whole.find('\0')));
    }
  }

  // The one-step conversion from UTF-8 writes what the two steps through UTF-16 write, up to the
  // first zero, for any bytes.
  const std::string_view raw(reinterpret_cast<const char*>(wide.data()), wide.size());
  if (std::optional<Text> direct = platform::Utf8ToCodePageDirect(raw, secondCodePage)) {
    const std::string twoSteps =
        Encode(secondCodePage, Decode(platform::kCodePageUtf8, raw), nullptr);
    FUZZ_CHECK(direct->view() == std::string_view(twoSteps).substr(0, twoSteps.find('\0')));
  }

  const Text local = Utf8ToLocal(text);
  FUZZ_CHECK(NoZero(local));
  FUZZ_CHECK(local == WideToMulti(MultiToWide(text), platform::kCodePageGbk));
  FUZZ_CHECK(local.size() <= text.size());
  if (IsAscii(text.view())) FUZZ_CHECK(local == text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const unsigned codePage = CodePage(data[0]);
  const unsigned secondCodePage = CodePage(data[1]);
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 2, size - 2);
  std::u16string units(bytes.size() / 2, u'\0');
  std::memcpy(units.data(), bytes.data(), units.size() * 2);

  CheckDecode(codePage, bytes);
  CheckEncode(codePage, units);
  CheckConversions(codePage, secondCodePage, Text(bytes), Bytes(bytes.begin(), bytes.end()));
  return 0;
}
