/*
 * Stands in for the platform internet calls. Each call appends one text line describing itself and
 * its arguments to the shared RecordingInternet from Fake(), then answers from that object's
 * fields. The fail flags make the open, connect and request calls return null. rawHeaders decides
 * whether sending succeeds and what the header query copies out. bodyPieces feeds the availability
 * and read calls one piece at a time, and limits is what TimeLimits returns. Handles come from the
 * handlesGiven counter and are printed as "h<n>", and buffers are shown only by size and fill, so
 * that recorded lines can be compared as plain text.
 */
#include "recording_internet.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "platform/internet.h"

namespace quorvel::testing_support {

RecordingInternet& Fake() {
  // A function-local static: one instance, created on first use and shared by every fake call
  // below.
  static RecordingInternet fake;
  return fake;
}

namespace {

// Writes bytes as a double-quoted literal: CR and LF as \r and \n, quote and backslash escaped,
// and other control or non-ASCII bytes as upper-case \xHH. For example, the bytes a, CR, 0xB0
// become "a\r\xB0".
std::string Quoted(std::string_view bytes) {
  std::string out = "\"";
  for (unsigned char c : bytes) {
    if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7F) {
      // Four characters "\xHH" plus the terminating zero.
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::string CString(const char* text) { return text == nullptr ? "null" : Quoted(text); }

std::string Handle(platform::HINTERNET handle) {
  if (handle == nullptr) return "null";
  // Fake handles are counter values, so the third handle given prints as "h3".
  return "h" + std::to_string(reinterpret_cast<std::uintptr_t>(handle));
}

std::string Hex(std::uint32_t value) {
  // "0x", eight hex digits and the terminating zero.
  char hex[11];
  std::snprintf(hex, sizeof hex, "0x%08X", value);
  return hex;
}

std::string Buffer(const void* buffer, std::uint32_t size) {
  if (buffer == nullptr) return "null";
  const auto* bytes = static_cast<const unsigned char*>(buffer);
  const auto all = [&](unsigned char value) {
    return std::all_of(bytes, bytes + size, [&](unsigned char c) { return c == value; });
  };
  // An empty buffer passes std::all_of, so size 0 prints "[0 zero bytes]".
  if (all(0)) return "[" + std::to_string(size) + " zero bytes]";
  if (all(' ')) return "[" + std::to_string(size) + " spaces]";
  return "[" + std::to_string(size) + " bytes]";
}

platform::HINTERNET NextHandle() {
  // Pre-increment makes the first handle 1, so a handle from here is never null.
  return reinterpret_cast<platform::HINTERNET>(static_cast<std::uintptr_t>(++Fake().handlesGiven));
}

void Record(std::string call) { Fake().calls.push_back(std::move(call)); }

}  // namespace
}  // namespace quorvel::testing_support

namespace quorvel::platform {

using testing_support::Fake;

HINTERNET InternetOpenA(const char* agent, std::uint32_t accessType, const char* proxy,
                        const char* proxyBypass, std::uint32_t flags) {
  using namespace testing_support;
  Record("InternetOpenA(" + CString(agent) + ", " + std::to_string(accessType) + ", " +
         CString(proxy) + ", " + CString(proxyBypass) + ", " + std::to_string(flags) + ")");
  // The call is recorded whether or not it fails.
  return Fake().failOpen ? nullptr : NextHandle();
}

HINTERNET InternetConnectA(HINTERNET internet, const char* serverName, INTERNET_PORT serverPort,
                           const char* userName, const char* password, std::uint32_t service,
                           std::uint32_t flags, std::uintptr_t context) {
  using namespace testing_support;
  Record("InternetConnectA(" + Handle(internet) + ", " + CString(serverName) + ", " +
         std::to_string(serverPort) + ", " + CString(userName) + ", " + CString(password) + ", " +
         std::to_string(service) + ", " + std::to_string(flags) + ", " + std::to_string(context) +
         ")");
  return Fake().failConnect ? nullptr : NextHandle();
}

HINTERNET HttpOpenRequestA(HINTERNET connect, const char* verb, const char* objectName,
                           const char* version, const char* referrer, const char** acceptTypes,
                           std::uint32_t flags, std::uintptr_t context) {
  using namespace testing_support;
  // Accept types are shown only as present or null, and flags as hex.
  Record("HttpOpenRequestA(" + Handle(connect) + ", " + CString(verb) + ", " + CString(objectName) +
         ", " + CString(version) + ", " + CString(referrer) + ", " +
         (acceptTypes == nullptr ? "null" : "[accept types]") + ", " + Hex(flags) + ", " +
         std::to_string(context) + ")");
  return Fake().failRequest ? nullptr : NextHandle();
}

bool HttpSendRequestA(HINTERNET request, const char* headers, std::uint32_t headersLength,
                      const void* optional, std::uint32_t optionalLength) {
  using namespace testing_support;
  const std::string block =
      headers == nullptr ? "null" : Quoted(std::string_view(headers, headersLength));
  const std::string body =
      optional == nullptr
          ? "null"
          : Quoted(std::string_view(static_cast<const char*>(optional), optionalLength));
  Record("HttpSendRequestA(" + Handle(request) + ", " + block + ", " +
         std::to_string(headersLength) + ", " + body + ", " + std::to_string(optionalLength) + ")");
  // Sending succeeds only when the test has set a header block.
  return Fake().rawHeaders.has_value();
}

bool InternetQueryDataAvailable(HINTERNET file, std::uint32_t* numberOfBytesAvailable,
                                std::uint32_t flags, std::uintptr_t context) {
  using namespace testing_support;
  Record("InternetQueryDataAvailable(" + Handle(file) + ", " +
         (numberOfBytesAvailable ? "&n" : "null") + ", " + std::to_string(flags) + ", " +
         std::to_string(context) + ")");
  const std::vector<std::string>& pieces = Fake().bodyPieces;
  *numberOfBytesAvailable = pieces.empty() ? 0 : static_cast<std::uint32_t>(pieces.front().size());
  return true;
}

bool InternetReadFile(HINTERNET file, void* buffer, std::uint32_t numberOfBytesToRead,
                      std::uint32_t* numberOfBytesRead) {
  using namespace testing_support;
  Record("InternetReadFile(" + Handle(file) + ", " + Buffer(buffer, numberOfBytesToRead) + ", " +
         std::to_string(numberOfBytesToRead) + ", " + (numberOfBytesRead ? "&n" : "null") + ")");
  std::vector<std::string>& pieces = Fake().bodyPieces;
  *numberOfBytesRead = 0;
  if (pieces.empty()) return true;
  std::string& piece = pieces.front();
  // A read never crosses pieces: with "hello" at the front, a read of 3 returns "hel" and leaves
  // "lo" for the next read. The piece is removed only once it is used up.
  const std::size_t count = std::min<std::size_t>(piece.size(), numberOfBytesToRead);
  std::memcpy(buffer, piece.data(), count);
  *numberOfBytesRead = static_cast<std::uint32_t>(count);
  piece.erase(0, count);
  if (piece.empty()) pieces.erase(pieces.begin());
  return true;
}

bool HttpQueryInfoA(HINTERNET request, std::uint32_t infoLevel, void* buffer,
                    std::uint32_t* bufferLength, std::uint32_t* index) {
  using namespace testing_support;
  Record("HttpQueryInfoA(" + Handle(request) + ", " + std::to_string(infoLevel) + ", " +
         Buffer(buffer, *bufferLength) + ", " + std::to_string(*bufferLength) + ", " +
         (index ? "&index" : "null") + ")");
  const std::optional<std::string>& block = Fake().rawHeaders;
  if (!block) return false;
  // The level and index do not change the answer. With a 10-byte block and a length of 10, the
  // length is set to 11 (with room for the terminating zero) and false is returned; with 11, the
  // block and its zero are copied and the length becomes 10.
  if (*bufferLength < block->size() + 1) {
    *bufferLength = static_cast<std::uint32_t>(block->size() + 1);
    return false;
  }
  std::memcpy(buffer, block->c_str(), block->size() + 1);
  *bufferLength = static_cast<std::uint32_t>(block->size());
  return true;
}

bool InternetCloseHandle(HINTERNET handle) {
  using namespace testing_support;
  Record("InternetCloseHandle(" + Handle(handle) + ")");
  return handle != nullptr;
}

bool InternetSetOptionA(HINTERNET internet, std::uint32_t option, const void* buffer,
                        std::uint32_t bufferLength) {
  using namespace testing_support;
  std::uint32_t value = 0;
  // Only a 4-byte buffer is read as the option value; anything else is recorded as 0.
  if (buffer != nullptr && bufferLength == sizeof value) std::memcpy(&value, buffer, sizeof value);
  Record("InternetSetOptionA(" + Handle(internet) + ", " + std::to_string(option) + ", &" +
         std::to_string(value) + ", " + std::to_string(bufferLength) + ")");
  return internet != nullptr;
}

// Returns the limits stored in the shared fake.
RequestTimeLimits TimeLimits() { return Fake().limits; }

}  // namespace quorvel::platform
