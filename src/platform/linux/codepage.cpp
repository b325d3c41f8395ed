// Code-page conversion behaving as the Windows functions do for the code pages the program uses:
// 65001 (UTF-8), 936 (GBK) and 0, the ANSI code page, which is 936 here because the program is
// made for simplified-Chinese systems.
//
// Not done here that kernel32 would do:
//   - code pages other than 65001, 936 and 0: they fail; and 0 is 936 whatever the locale;
//   - flags (MB_ERR_INVALID_CHARS, WC_NO_BEST_FIT_CHARS and the others): any flag fails;
//   - best fit: a character GBK lacks always becomes the default character, where kernel32,
//     unless told WC_NO_BEST_FIT_CHARS, writes a look-alike for some of them;
//   - kernel32's own table of 936: the bytes are those of iconv's CP936.
//
// The two directions a share page takes are done here directly, since iconv handles one character
// at a time through a chain of conversion steps and a page is megabytes of mostly ASCII:
//   - UTF-8 to UTF-16 is decoded by hand, ASCII eight bytes at a time;
//   - UTF-16 to GBK looks every unit up in a table of the whole BMP, which iconv itself fills
//     once per process, so the bytes are exactly iconv's.
// Utf8ToCodePageDirect does both in one walk over the UTF-8, without the UTF-16 in between, ASCII
// runs copied as they are.
// GBK to UTF-16 and UTF-16 to UTF-8 go through iconv, each call converting its whole input into a
// buffer of its own first.
//
// A measuring call (output size 0) counts without writing; a converting call writes straight into
// the caller's buffer and gives 0, with part of the output written, when it does not fit.
#include "platform/codepage.h"

#include <errno.h>
#include <iconv.h>

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel::platform {
namespace {

constexpr char16_t kReplacementCharacter = 0xFFFD;
constexpr char kDefaultChar = '?';

// The bytes of a default character as Windows reads them: a zero-terminated string, of which a
// double-byte code page (936 is the only other one here) takes the first byte and, unless it
// ends there, the second. None given: the code page's own.
std::string_view DefaultCharBytes(const char* defaultChar) {
  if (defaultChar == nullptr) return std::string_view(&kDefaultChar, 1);
  return std::string_view(defaultChar, defaultChar[0] != '\0' && defaultChar[1] != '\0' ? 2 : 1);
}

enum class Charset { kUtf8, kGbk };

std::optional<Charset> CharsetOf(unsigned codePage) {
  switch (codePage) {
    case kCodePageUtf8:
      return Charset::kUtf8;
    case kCodePageAnsi:
    case kCodePageGbk:
      return Charset::kGbk;
    default:
      return std::nullopt;
  }
}

const char* Utf16Name() {
  return std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";
}

// One iconv conversion descriptor.
class Iconv {
 public:
  Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Iconv() {
    if (ok()) iconv_close(cd_);
  }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;

  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Converts as much of [*in, *in + *inLeft) as it can, appending the output to `out`. Returns 0
  // when all of the input was converted, otherwise errno (EILSEQ or EINVAL) with *in at the
  // sequence that could not be converted.
  template <typename Out>
  int Convert(const char** in, std::size_t* inLeft, Out& out) {
    using Unit = typename Out::value_type;
    Unit chunk[1024];
    while (*inLeft > 0) {
      char* outPtr = reinterpret_cast<char*>(chunk);
      std::size_t outLeft = sizeof chunk;
      const std::size_t result = iconv(cd_, const_cast<char**>(in), inLeft, &outPtr, &outLeft);
      out.append(chunk, (sizeof chunk - outLeft) / sizeof(Unit));
      if (result != static_cast<std::size_t>(-1)) continue;
      if (errno == E2BIG) continue;
      const int error = errno;
      iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
      return error;
    }
    return 0;
  }

 private:
  iconv_t cd_;
};

// ---- GBK to UTF-16 and UTF-16 to UTF-8, through iconv -------------------------------------------

// How many bytes of an undecodable GBK sequence become one default character: a lead byte takes
// the byte after it along, unless that is the end or a zero.
std::size_t UndecodableGbkLength(std::string_view bytes) {
  const auto lead = static_cast<unsigned char>(bytes[0]);
  if (lead >= 0x81 && lead <= 0xFE && bytes.size() > 1 && bytes[1] != '\0') return 2;
  return 1;
}

std::optional<std::u16string> DecodeGbk(std::string_view input) {
  Iconv converter(Utf16Name(), "CP936");
  if (!converter.ok()) return std::nullopt;
  std::u16string units;
  const char* in = input.data();
  std::size_t inLeft = input.size();
  while (converter.Convert(&in, &inLeft, units) != 0) {
    const std::size_t skipped = UndecodableGbkLength(std::string_view(in, inLeft));
    units.push_back(char16_t{kDefaultChar});
    in += skipped;
    inLeft -= skipped;
  }
  return units;
}

// Unpaired surrogates become U+FFFD.
std::optional<std::string> EncodeUtf8(std::u16string_view input) {
  Iconv converter("UTF-8", Utf16Name());
  if (!converter.ok()) return std::nullopt;
  std::string bytes;
  const char* in = reinterpret_cast<const char*>(input.data());
  std::size_t inLeft = input.size() * sizeof(char16_t);
  while (converter.Convert(&in, &inLeft, bytes) != 0) {
    bytes.append("\xEF\xBF\xBD");  // U+FFFD
    in += sizeof(char16_t);
    inLeft -= sizeof(char16_t);
  }
  return bytes;
}

// ---- UTF-8 to UTF-16, by hand -------------------------------------------------------------------

// One character decoded from the bytes at `p` (`available` of them, at least 1): its code point
// and length, or, for an ill-formed sequence, U+FFFD and the length of the longest start of a
// well-formed sequence (at least 1), which together become one U+FFFD.
struct Decoded {
  char32_t codePoint;
  std::size_t length;
};

Decoded DecodeUtf8Sequence(const unsigned char* p, std::size_t available) {
  const unsigned char lead = p[0];
  std::size_t trailing = 0;
  char32_t codePoint = 0;
  unsigned char low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    trailing = 1;
    codePoint = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    trailing = 2;
    codePoint = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    trailing = 3;
    codePoint = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {kReplacementCharacter, 1};
  }
  std::size_t length = 1;
  while (length <= trailing && length < available) {
    const unsigned char next = p[length];
    if (next < low || next > high) break;
    codePoint = (codePoint << 6) | (next & 0x3F);
    low = 0x80;
    high = 0xBF;
    ++length;
  }
  if (length <= trailing) return {kReplacementCharacter, length};
  return {codePoint, length};
}

// Walks `input` as UTF-8 and hands `sink` each run of ASCII bytes, `sink.Ascii(bytes, count)`,
// and each other character, `sink.Character(codePoint)`, an ill-formed sequence as U+FFFD. With
// `kStopAtZero` the walk ends before the first zero byte, otherwise a zero is ASCII like any
// other. False as soon as the sink returns false.
template <bool kStopAtZero, typename Sink>
bool WalkUtf8(std::string_view input, Sink& sink) {
  const auto* p = reinterpret_cast<const unsigned char*>(input.data());
  const auto* const end = p + input.size();
  const auto endsRun = [](unsigned char c) { return c >= 0x80 || (kStopAtZero && c == 0); };
  while (p != end) {
    const unsigned char lead = *p;
    if (!endsRun(lead)) {
      // A run of ASCII, eight bytes at a time while it lasts.
      const unsigned char* const run = p;
      while (end - p >= 8) {
        std::uint64_t block;
        std::memcpy(&block, p, 8);
        std::uint64_t stops = block & 0x8080808080808080u;
        if constexpr (kStopAtZero) {
          // The lowest byte flagged by this is a zero byte, and none is flagged below it.
          stops |= (block - 0x0101010101010101u) & ~block & 0x8080808080808080u;
        }
        if (stops == 0) {
          p += 8;
        } else {
          // The run ends in this block, at its first flagged byte.
          if constexpr (std::endian::native == std::endian::little) {
            p += std::countr_zero(stops) / 8;
          }
          break;
        }
      }
      while (p != end && !endsRun(*p)) ++p;
      if (!sink.Ascii(run, static_cast<std::size_t>(p - run))) return false;
      continue;
    }
    if (kStopAtZero && lead == 0) return true;
    // Three bytes that need no check beyond their form: most of CJK.
    if (lead >= 0xE1 && lead != 0xED && lead <= 0xEF && end - p >= 3 && (p[1] & 0xC0) == 0x80 &&
        (p[2] & 0xC0) == 0x80) {
      if (!sink.Character(((lead & 0x0Fu) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu))) {
        return false;
      }
      p += 3;
      continue;
    }
    const Decoded decoded = DecodeUtf8Sequence(p, static_cast<std::size_t>(end - p));
    p += decoded.length;
    if (!sink.Character(decoded.codePoint)) return false;
  }
  return true;
}

// UTF-16 units into `out` (room for `room` units), or, when `kWrite` is false, only counted.
template <bool kWrite>
class Utf16Sink {
 public:
  Utf16Sink(char16_t* out, std::size_t room) : out_(out), room_(room) {}

  bool Ascii(const unsigned char* bytes, std::size_t count) {
    if constexpr (kWrite) {
      if (room_ - size_ < count) return false;
      for (std::size_t i = 0; i < count; ++i) out_[size_ + i] = bytes[i];
    }
    size_ += count;
    return true;
  }
  bool Character(char32_t codePoint) {
    if (codePoint < 0x10000) return Put(static_cast<char16_t>(codePoint));
    const char32_t offset = codePoint - 0x10000;
    return Put(static_cast<char16_t>(0xD800 + (offset >> 10))) &&
           Put(static_cast<char16_t>(0xDC00 + (offset & 0x3FF)));
  }
  std::size_t size() const { return size_; }

 private:
  bool Put(char16_t unit) {
    if constexpr (kWrite) {
      if (size_ == room_) return false;
      out_[size_] = unit;
    }
    ++size_;
    return true;
  }

  char16_t* out_;
  std::size_t room_;
  std::size_t size_ = 0;
};

// The number of UTF-16 units of `input` written into `out`, or only counted when `room` is 0;
// nullopt when they do not fit.
std::optional<std::size_t> DecodeUtf8(std::string_view input, char16_t* out, std::size_t room) {
  if (room == 0) {
    Utf16Sink<false> counter(nullptr, 0);
    WalkUtf8<false>(input, counter);
    return counter.size();
  }
  Utf16Sink<true> writer(out, room);
  if (!WalkUtf8<false>(input, writer)) return std::nullopt;
  return writer.size();
}

// ---- UTF-16 to GBK, by table --------------------------------------------------------------------

// The GBK bytes of every BMP character, as iconv converts it one character at a time. An entry
// below 0x100 is one byte (GBK's single bytes are 0x00 to 0x80), kNoByte marks a character GBK
// lacks, and any other entry is a lead byte and a trail byte. Surrogates have no entry of their
// own: GBK has no character outside the BMP, so each unit of a pair, like an unpaired one, becomes
// one default character. Made once per process and never changed.
class GbkTable {
 public:
  static constexpr std::uint16_t kNoByte = 0xFFFF;

  static const GbkTable& Get() {
    static const GbkTable table;
    return table;
  }

  bool ok() const { return ok_; }
  // Whether every ASCII character is its own byte, as in every GBK this program meets.
  bool asciiAsIs() const { return asciiAsIs_; }
  std::uint16_t operator[](char16_t unit) const { return bytes_[unit]; }

 private:
  GbkTable() {
    bytes_.fill(kNoByte);
    bytes_[0] = 0;
    const iconv_t cd = iconv_open("CP936", Utf16Name());
    if (cd == reinterpret_cast<iconv_t>(-1)) return;
    // One character per call: after an error iconv would convert again what it had already
    // converted, and most of the BMP is not in GBK.
    for (char32_t c = 1; c < 0x10000; ++c) {
      if (c >= 0xD800 && c <= 0xDFFF) continue;
      char16_t unit = static_cast<char16_t>(c);
      char* in = reinterpret_cast<char*>(&unit);
      std::size_t inLeft = sizeof unit;
      unsigned char out[4];
      char* outPtr = reinterpret_cast<char*>(out);
      std::size_t outLeft = sizeof out;
      if (iconv(cd, &in, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) {
        iconv(cd, nullptr, nullptr, nullptr, nullptr);  // a character GBK lacks: kNoByte
        continue;
      }
      const std::size_t length = sizeof out - outLeft;
      if (length == 1 && out[0] <= 0x80) {
        bytes_[c] = out[0];
      } else if (length == 2 && out[0] > 0x80) {
        bytes_[c] = static_cast<std::uint16_t>(out[0] << 8 | out[1]);
      }
    }
    iconv_close(cd);
    ok_ = true;
    asciiAsIs_ = true;
    for (char16_t c = 0; c < 0x80; ++c) asciiAsIs_ = asciiAsIs_ && bytes_[c] == c;
  }

  std::array<std::uint16_t, 0x10000> bytes_;
  bool ok_ = false;
  bool asciiAsIs_ = false;
};

// The units a conversion reads: `length` of them, or, when `length` is negative, those up to and
// including the first zero unit. The end of a zero-terminated input is found by the conversion
// itself, so that the units are read once.
struct WideInput {
  const char16_t* units;
  int length;

  bool Ends(std::size_t i, char16_t unit) const {
    return length < 0 ? unit == 0 : i + 1 == static_cast<std::size_t>(length);
  }
};

// The number of GBK bytes of `input`, `defaultChar` (one or two bytes) standing in for what GBK
// lacks.
std::size_t MeasureGbk(const GbkTable& table, WideInput input, std::string_view defaultChar,
                       bool& usedDefaultChar) {
  std::size_t size = 0;
  bool none = false;
  for (std::size_t i = 0;; ++i) {
    const char16_t unit = input.units[i];
    const std::uint16_t bytes = table[unit];
    const bool missing = bytes == GbkTable::kNoByte;
    none |= missing;
    size += missing ? defaultChar.size() : 1 + (bytes >= 0x100);
    if (input.Ends(i, unit)) break;
  }
  usedDefaultChar = none;
  return size;
}

// Writes the GBK bytes of `input` into `out` (room for `room` bytes), `defaultChar` (one or two
// bytes) standing in for what GBK lacks. The number of bytes, or nullopt when they do not fit.
std::optional<std::size_t> WriteGbk(const GbkTable& table, WideInput input,
                                    std::string_view defaultChar, bool& usedDefaultChar, char* out,
                                    std::size_t room) {
  const char default0 = defaultChar[0];
  const char default1 = defaultChar.size() > 1 ? defaultChar[1] : '\0';
  std::size_t size = 0;
  bool none = false;
  std::size_t i = 0;
  // While two bytes fit, every unit but the last writes two and keeps one or both of them; a
  // second byte that is not kept is overwritten by the next unit.
  for (; room - size >= 2; ++i) {
    const char16_t unit = input.units[i];
    if (input.Ends(i, unit)) break;
    const std::uint16_t bytes = table[unit];
    const bool missing = bytes == GbkTable::kNoByte;
    const bool pair = bytes >= 0x100 && !missing;
    out[size] = missing ? default0 : static_cast<char>(pair ? bytes >> 8 : bytes);
    out[size + 1] = missing ? default1 : static_cast<char>(bytes & 0xFF);
    size += missing ? defaultChar.size() : 1 + pair;
    none |= missing;
  }
  for (;; ++i) {
    const char16_t unit = input.units[i];
    const std::uint16_t bytes = table[unit];
    const bool missing = bytes == GbkTable::kNoByte;
    if (missing) {
      if (room - size < defaultChar.size()) return std::nullopt;
      defaultChar.copy(out + size, defaultChar.size());
      size += defaultChar.size();
      none = true;
    } else if (bytes < 0x100) {
      if (room - size < 1) return std::nullopt;
      out[size++] = static_cast<char>(bytes);
    } else {
      if (room - size < 2) return std::nullopt;
      out[size++] = static_cast<char>(bytes >> 8);
      out[size++] = static_cast<char>(bytes & 0xFF);
    }
    if (input.Ends(i, unit)) break;
  }
  usedDefaultChar = none;
  return size;
}

// ---- UTF-8 straight to GBK ----------------------------------------------------------------------

// GBK bytes of UTF-8 characters, appended to a string. A character goes as its UTF-16 units
// would: one outside the BMP is a surrogate pair in UTF-16, and GBK has a default character for
// each of its two units. Characters gather in a small buffer first, so that the string is
// written once, without being filled beforehand.
class GbkSink {
 public:
  GbkSink(const GbkTable& table, std::size_t expected) : table_(table) { out_.reserve(expected); }

  bool Ascii(const unsigned char* bytes, std::size_t count) {
    Flush();
    out_.append(reinterpret_cast<const char*>(bytes), count);
    return true;
  }
  bool Character(char32_t codePoint) {
    if (pending_.size() - size_ < 2) Flush();
    if (codePoint >= 0x10000) {
      pending_[size_++] = kDefaultChar;
      pending_[size_++] = kDefaultChar;
      return true;
    }
    const std::uint16_t bytes = table_[static_cast<char16_t>(codePoint)];
    if (bytes == GbkTable::kNoByte) {
      pending_[size_++] = kDefaultChar;
    } else if (bytes < 0x100) {
      pending_[size_++] = static_cast<char>(bytes);
    } else {
      pending_[size_++] = static_cast<char>(bytes >> 8);
      pending_[size_++] = static_cast<char>(bytes & 0xFF);
    }
    return true;
  }
  std::string Take() && {
    Flush();
    return std::move(out_);
  }

 private:
  void Flush() {
    out_.append(pending_.data(), size_);
    size_ = 0;
  }

  const GbkTable& table_;
  std::string out_;
  std::array<char, 256> pending_;
  std::size_t size_ = 0;  // bytes in `pending_`
};

// The size to report for a conversion of `size` units; 0 when it failed.
int SizeOf(std::optional<std::size_t> size) {
  if (!size || *size > static_cast<std::size_t>(INT_MAX)) return 0;
  return static_cast<int>(*size);
}

// The size to report, and the output written, for a conversion result `out`.
template <typename Unit>
int Deliver(const std::basic_string<Unit>& out, Unit* buffer, int bufferSize) {
  if (out.size() > static_cast<std::size_t>(INT_MAX)) return 0;
  const int size = static_cast<int>(out.size());
  if (bufferSize == 0) return size;
  if (bufferSize < size) return 0;  // ERROR_INSUFFICIENT_BUFFER
  std::memcpy(buffer, out.data(), out.size() * sizeof(Unit));
  return size;
}

}  // namespace

int MultiByteToWideChar(unsigned codePage, std::uint32_t flags, const char* multiByte,
                        int multiByteLength, char16_t* wide, int wideSize) {
  if (multiByte == nullptr || multiByteLength == 0 || wideSize < 0 ||
      (wide == nullptr && wideSize != 0)) {
    return 0;  // ERROR_INVALID_PARAMETER
  }
  if (flags != 0) return 0;  // ERROR_INVALID_FLAGS: no flag is supported
  const std::optional<Charset> charset = CharsetOf(codePage);
  if (!charset) return 0;
  const std::string_view input =
      multiByteLength < 0 ? std::string_view(multiByte, std::strlen(multiByte) + 1)
                          : std::string_view(multiByte, static_cast<std::size_t>(multiByteLength));
  if (*charset == Charset::kUtf8) {
    return SizeOf(DecodeUtf8(input, wide, static_cast<std::size_t>(wideSize)));
  }
  const std::optional<std::u16string> units = DecodeGbk(input);
  return units ? Deliver(*units, wide, wideSize) : 0;
}

int WideCharToMultiByte(unsigned codePage, std::uint32_t flags, const char16_t* wide,
                        int wideLength, char* multiByte, int multiByteSize, DefaultChar defaultChar,
                        bool* usedDefaultChar) {
  if (wide == nullptr || wideLength == 0 || multiByteSize < 0 ||
      (multiByte == nullptr && multiByteSize != 0)) {
    return 0;  // ERROR_INVALID_PARAMETER
  }
  if (flags != 0) return 0;  // ERROR_INVALID_FLAGS
  const std::optional<Charset> charset = CharsetOf(codePage);
  if (!charset) return 0;
  if (*charset == Charset::kUtf8) {
    if (defaultChar.get() != nullptr || usedDefaultChar != nullptr) {
      return 0;  // ERROR_INVALID_PARAMETER: UTF-8 has no default character
    }
    const std::u16string_view input =
        wideLength < 0 ? std::u16string_view(wide, std::u16string_view(wide).size() + 1)
                       : std::u16string_view(wide, static_cast<std::size_t>(wideLength));
    const std::optional<std::string> bytes = EncodeUtf8(input);
    return bytes ? Deliver(*bytes, multiByte, multiByteSize) : 0;
  }
  const GbkTable& table = GbkTable::Get();
  if (!table.ok()) return 0;
  const WideInput input{wide, wideLength};
  const std::string_view substitute = DefaultCharBytes(defaultChar.get());
  bool usedDefault = false;
  const int size = multiByteSize == 0
                       ? SizeOf(MeasureGbk(table, input, substitute, usedDefault))
                       : SizeOf(WriteGbk(table, input, substitute, usedDefault, multiByte,
                                         static_cast<std::size_t>(multiByteSize)));
  if (usedDefaultChar != nullptr) *usedDefaultChar = usedDefault;
  return size;
}

std::optional<Text> Utf8ToCodePageDirect(std::string_view utf8, unsigned codePage) {
  const std::optional<Charset> charset = CharsetOf(codePage);
  if (charset != Charset::kGbk) return std::nullopt;
  const GbkTable& table = GbkTable::Get();
  if (!table.ok() || !table.asciiAsIs()) return std::nullopt;
  // Up to the first zero, which ends the text as its zero unit ends the UTF-16. A character hardly
  // ever takes more bytes in GBK than in UTF-8: the input's size is room enough.
  GbkSink sink(table, utf8.size());
  WalkUtf8</*kStopAtZero=*/true>(utf8, sink);
  return Text(std::move(sink).Take());
}

}  // namespace quorvel::platform
