// ToNumber, ToInt, ToHalfWidth, NumberToInt, RoundNumber and NumberToText.
//
// Input: option bytes [digits, 8 bytes of a double, 4 bytes of an integer], then a text. The
// double, the integer and the text's number all go through the conversions.
#include "textkit/number.h"

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "textkit/text.h"

using namespace quorvel;
using namespace quorvel::fuzz;

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLeadingSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Full-width forms to ASCII, unit by unit.
std::string HalfWidthPlainly(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size();) {
    const auto lead = static_cast<unsigned char>(s[i]);
    if (lead < 0x80) {
      out += s[i++];
      continue;
    }
    if (i + 1 == s.size()) break;
    const auto trail = static_cast<unsigned char>(s[i + 1]);
    if (lead == 0xA3 && trail >= 0xA1 && trail <= 0xFE) {
      out += static_cast<char>(trail - 0x80);
    } else if (lead == 0xA1 && trail == 0xA1) {
      out += ' ';
    } else if (lead == 0xA1 && trail == 0xAB) {
      out += '~';
    } else if (lead == 0xA1 && (trail == 0xEE || trail == 0xEF)) {
      out += '*';
    } else {
      out += s.substr(i, 2);
    }
    i += 2;
  }
  return out;
}

std::string_view SkipLeadingSpace(std::string_view s) {
  while (!s.empty() && IsLeadingSpace(s.front())) s.remove_prefix(1);
  return s;
}

// The decimal prefix as the C library reads it ('d' exponents written 'e'), and whether it has a
// digit at all.
std::string DecimalPrefix(std::string_view s, bool& hasDigit) {
  std::string out;
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) out += s[i++];
  std::size_t digits = 0;
  while (i < s.size() && IsDigit(s[i])) out += s[i++], ++digits;
  if (i < s.size() && s[i] == '.') {
    std::size_t j = i + 1;
    std::string fraction;
    while (j < s.size() && IsDigit(s[j])) fraction += s[j++];
    if (digits > 0 || !fraction.empty()) {
      out += '.';
      out += fraction;
      digits += fraction.size();
      i = j;
    }
  }
  hasDigit = digits > 0;
  if (!hasDigit) return {};
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
    std::size_t j = i + 1;
    std::string exponent = "e";
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) exponent += s[j++];
    if (j < s.size() && IsDigit(s[j])) {
      while (j < s.size() && IsDigit(s[j])) exponent += s[j++];
      out += exponent;
    }
  }
  return out;
}

double ToNumberByStrtod(const Text& text) {
  const std::string half = HalfWidthPlainly(text.view());
  bool hasDigit = false;
  const std::string prefix = DecimalPrefix(SkipLeadingSpace(half), hasDigit);
  if (!hasDigit) return 0;
  return std::strtod(prefix.c_str(), nullptr);
}

std::int32_t ToIntPlainly(const Text& text) {
  const std::string half = HalfWidthPlainly(text.view());
  std::string_view s = SkipLeadingSpace(half);
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  std::uint32_t value = 0;
  for (; !s.empty() && IsDigit(s.front()); s.remove_prefix(1)) {
    value = value * 10 + static_cast<std::uint32_t>(s.front() - '0');
  }
  return static_cast<std::int32_t>(negative ? 0u - value : value);
}

// "%.13g" from the C library's 17 correctly rounded digits, rounded once more to 13 with a
// dropped 5 rounding up, and the exponent in three digits.
std::string NumberToTextByPrintf(double x) {
  if (x == 0) return "0";
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.16e", std::fabs(x));
  std::string digits = std::string(1, buffer[0]) + std::string(buffer + 2, 16);
  int exponent = std::atoi(std::strchr(buffer, 'e') + 1);
  const bool up = digits[13] >= '5';
  digits.resize(13);
  if (up) {
    int i = 12;
    while (i >= 0 && digits[static_cast<std::size_t>(i)] == '9')
      digits[static_cast<std::size_t>(i--)] = '0';
    if (i >= 0) {
      ++digits[static_cast<std::size_t>(i)];
    } else {
      digits = "1" + digits.substr(0, 12);
      ++exponent;
    }
  }
  digits.resize(digits.find_last_not_of('0') + 1);
  std::string out = x < 0 ? "-" : "";
  if (exponent < -4 || exponent >= 13) {
    out += digits.substr(0, 1);
    if (digits.size() > 1) out += "." + digits.substr(1);
    char e[8];
    std::snprintf(e, sizeof e, "e%c%03d", exponent < 0 ? '-' : '+', std::abs(exponent));
    out += e;
  } else if (exponent >= 0) {
    const auto units = static_cast<std::size_t>(exponent) + 1;
    if (digits.size() <= units) {
      out += digits + std::string(units - digits.size(), '0');
    } else {
      out += digits.substr(0, units) + "." + digits.substr(units);
    }
  } else {
    out += "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  }
  return out;
}

void CheckWritten(double x) {
  const Text written = NumberToText(x);
  FUZZ_CHECK(NoZero(written));
  FUZZ_CHECK(!written.empty());
  if (!std::isfinite(x)) return;  // how infinities and NaN are written is this program's own
  FUZZ_CHECK(written.str() == NumberToTextByPrintf(x));

  // Read back and written again, the text is the same, and the value read is within the 13
  // digits of x.
  const double back = ToNumber(written);
  FUZZ_CHECK(NumberToText(back) == written);
  FUZZ_CHECK(std::fabs(back - x) <= 5e-13 * std::fabs(x) + 1e-320);

  // The form: digits, at most 13 of them significant, no trailing zero after a point and no
  // trailing point, an exponent only with a sign and three digits.
  const std::string_view s = written.view();
  const std::size_t e = s.find('e');
  const std::string_view mantissa =
      s.substr(s.front() == '-' ? 1 : 0, e == s.npos ? s.npos : e - (s.front() == '-' ? 1 : 0));
  int significant = 0;
  bool leading = true;
  for (char c : mantissa) {
    FUZZ_CHECK(IsDigit(c) || c == '.');
    if (IsDigit(c) && (c != '0' || !leading)) leading = false, ++significant;
  }
  FUZZ_CHECK(significant <= 13);
  if (mantissa.find('.') != mantissa.npos)
    FUZZ_CHECK(mantissa.back() != '0' && mantissa.back() != '.');
  if (e != s.npos) {
    FUZZ_CHECK(s.size() == e + 5 && (s[e + 1] == '+' || s[e + 1] == '-'));
    FUZZ_CHECK(IsDigit(s[e + 2]) && IsDigit(s[e + 3]) && IsDigit(s[e + 4]));
  }
}

void CheckRounded(double x, int digits) {
  const double rounded = RoundNumber(x, digits);
  if (!std::isfinite(x)) {
    FUZZ_CHECK(std::isnan(x) ? std::isnan(rounded) : rounded == x);
    return;
  }
  FUZZ_CHECK(std::isfinite(rounded));
  FUZZ_CHECK(rounded == 0 || std::signbit(rounded) == std::signbit(x));
  // Rounded at most half a step away (and a hair for the 1e-12 that rounds near-halves up).
  const double step = std::pow(10.0, -static_cast<double>(digits));
  FUZZ_CHECK(std::fabs(rounded - x) <= step * (0.5 + 1e-9) + 4 * DBL_EPSILON * std::fabs(x));
  // Rounding again changes nothing, as long as the scaled value still has room for a fraction:
  // beyond about 10^15 the scaled value of a rounded number may itself land on a half.
  if (std::fabs(x) / step < 1e15) FUZZ_CHECK(RoundNumber(rounded, digits) == rounded);
}

void CheckToInt(double x) {
  if (!std::isfinite(x) || std::fabs(x) >= 9.2e18) return;
  const auto whole = static_cast<std::int64_t>(std::trunc(x));
  FUZZ_CHECK(NumberToInt(x) == static_cast<std::int32_t>(static_cast<std::uint32_t>(whole)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Input in(data, size, 13);
  const Text& text = in.text(0);

  // The readers.
  const Text half = ToHalfWidth(text);
  FUZZ_CHECK(NoZero(half));
  FUZZ_CHECK(half.str() == HalfWidthPlainly(text.view()));
  FUZZ_CHECK(!IsAscii(text.view()) || half == text);
  const double read = ToNumber(text);
  FUZZ_CHECK(read == ToNumberByStrtod(text));
  FUZZ_CHECK(ToInt(text) == ToIntPlainly(text));

  // A double of any bits, and the one read from the text.
  double raw = 0;
  std::uint8_t bytes[8];
  for (int i = 0; i < 8; ++i) bytes[i] = in.Byte(1 + static_cast<std::size_t>(i));
  std::memcpy(&raw, bytes, sizeof raw);
  const auto digitsByte = static_cast<std::int8_t>(in.Byte(0));
  const int digits = digitsByte == INT8_MIN   ? INT_MIN
                     : digitsByte == INT8_MAX ? INT_MAX
                                              : digitsByte / 4;
  for (const double x : {raw, read}) {
    CheckWritten(x);
    CheckRounded(x, digits);
    CheckToInt(x);
  }

  // Every integer is written in its plain digits and read back as itself.
  const auto integer =
      static_cast<std::int32_t>(in.Byte(9) | (in.Byte(10) << 8) | (in.Byte(11) << 16) |
                                (static_cast<std::uint32_t>(in.Byte(12)) << 24));
  const Text written = NumberToText(ToNumber(integer));
  FUZZ_CHECK(ToInt(written) == integer);
  FUZZ_CHECK(ToNumber(written) == integer);
  FUZZ_CHECK(written.view().find_first_of(".e") == std::string_view::npos);
  return 0;
}
