// The internet client: the nine WinInet functions that the web request routine uses, with the
// constants it passes. On Windows they are WinInet's own, bound by name in wininet.dll; on Linux a
// layer over libcurl makes the same exchange. A test program can link a fake of its own instead.
//
// The functions behave as their WinInet namesakes for the arguments the program passes: handles
// are opaque, a null handle means failure, and every call is synchronous.
#pragma once

#include <cstdint>

namespace quorvel::platform {

using HINTERNET = void*;
using INTERNET_PORT = std::uint16_t;

// Access types of InternetOpenA.
inline constexpr std::uint32_t INTERNET_OPEN_TYPE_PRECONFIG = 0;
inline constexpr std::uint32_t INTERNET_OPEN_TYPE_DIRECT = 1;
inline constexpr std::uint32_t INTERNET_OPEN_TYPE_PROXY = 3;

// Service of InternetConnectA.
inline constexpr std::uint32_t INTERNET_SERVICE_HTTP = 3;

// Port 0 asks for the service's default port: 443 for a secure request, else 80.
inline constexpr INTERNET_PORT INTERNET_DEFAULT_PORT = 0;
inline constexpr INTERNET_PORT INTERNET_DEFAULT_HTTP_PORT = 80;
inline constexpr INTERNET_PORT INTERNET_DEFAULT_HTTPS_PORT = 443;

// Request flags of HttpOpenRequestA.
inline constexpr std::uint32_t INTERNET_FLAG_RELOAD = 0x80000000;
inline constexpr std::uint32_t INTERNET_FLAG_NEED_FILE = 0x00000010;
inline constexpr std::uint32_t INTERNET_FLAG_NO_COOKIES = 0x00080000;
inline constexpr std::uint32_t INTERNET_FLAG_NO_AUTO_REDIRECT = 0x00200000;
inline constexpr std::uint32_t INTERNET_FLAG_SECURE = 0x00800000;
inline constexpr std::uint32_t INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTPS = 0x00004000;
inline constexpr std::uint32_t INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTP = 0x00008000;

// Options of InternetSetOptionA, each a 32-bit count of milliseconds: how long a connection may
// take to be made, and how long one send or one receive may wait for the network. Set on a
// request handle, they hold for its exchange.
inline constexpr std::uint32_t INTERNET_OPTION_CONNECT_TIMEOUT = 2;
inline constexpr std::uint32_t INTERNET_OPTION_SEND_TIMEOUT = 5;
inline constexpr std::uint32_t INTERNET_OPTION_RECEIVE_TIMEOUT = 6;

// Info level of HttpQueryInfoA: the status line and every header line, each ended by CR LF, then
// an empty line.
inline constexpr std::uint32_t HTTP_QUERY_RAW_HEADERS_CRLF = 22;

// A session. `proxy` and `proxyBypass` are read only with INTERNET_OPEN_TYPE_PROXY; the proxy list
// is "host:port" for every protocol or "http=host:port" for plain HTTP only. Null on failure.
HINTERNET InternetOpenA(const char* agent, std::uint32_t accessType, const char* proxy,
                        const char* proxyBypass, std::uint32_t flags);

// A connection to one host and port of the session. Null on failure; the host is not looked up
// before the request is sent.
HINTERNET InternetConnectA(HINTERNET internet, const char* serverName, INTERNET_PORT serverPort,
                           const char* userName, const char* password, std::uint32_t service,
                           std::uint32_t flags, std::uintptr_t context);

// A request for `objectName` (path and query) on the connection. Null on failure.
HINTERNET HttpOpenRequestA(HINTERNET connect, const char* verb, const char* objectName,
                           const char* version, const char* referrer, const char** acceptTypes,
                           std::uint32_t flags, std::uintptr_t context);

// Sends the request with the header lines (separated by CR LF; a length of 0xFFFFFFFF means
// zero-terminated) and the body, and waits for the answer. False when no answer came.
bool HttpSendRequestA(HINTERNET request, const char* headers, std::uint32_t headersLength,
                      const void* optional, std::uint32_t optionalLength);

// The number of further bytes of the body that a read can take without waiting. When none has
// come in yet it waits for some (within the receive time-out); 0 means the end, also after a
// failure (whether the result is then false differs between clients).
bool InternetQueryDataAvailable(HINTERNET file, std::uint32_t* numberOfBytesAvailable,
                                std::uint32_t flags, std::uintptr_t context);

// Copies up to `numberOfBytesToRead` further bytes of the body, waiting until that many have come
// in or the body has ended; 0 bytes read means the end.
bool InternetReadFile(HINTERNET file, void* buffer, std::uint32_t numberOfBytesToRead,
                      std::uint32_t* numberOfBytesRead);

// With HTTP_QUERY_RAW_HEADERS_CRLF: the raw header block of the final answer, zero-terminated.
// When it does not fit into *bufferLength bytes with its zero, the buffer is left as it was,
// *bufferLength receives the size needed and the result is false. On success *bufferLength is the
// length without the zero.
bool HttpQueryInfoA(HINTERNET request, std::uint32_t infoLevel, void* buffer,
                    std::uint32_t* bufferLength, std::uint32_t* index);

// Closes a handle and the handles opened under it. False for a null or unknown handle.
bool InternetCloseHandle(HINTERNET handle);

// Sets one option of a handle from `bufferLength` bytes at `buffer`. False for an unknown handle
// or option, or a buffer of the wrong size.
bool InternetSetOptionA(HINTERNET internet, std::uint32_t option, const void* buffer,
                        std::uint32_t bufferLength);

// The cookies of the process's store that a request for `url` (an http or https address) would
// carry: "name=value" items joined by "; ", as a browser matches them to the address (the cookie's
// domain, with its subdomains for a domain cookie; its path; secure-only cookies for https only;
// expired ones never). Cookies marked HttpOnly are not given out. `cookieName` must be null.
// With a null `cookieData`, *size receives the size the text needs with its zero and the result
// is true. Otherwise the text is copied zero-terminated when it fits into *size bytes, and *size
// becomes its length; when it does not fit, *size receives the size needed and the result is
// false. False too when the store holds no such cookie, or `url` is no address.
bool InternetGetCookieA(const char* url, const char* cookieName, char* cookieData,
                        std::uint32_t* size);

// How long one request may keep its caller waiting, in milliseconds.
struct RequestTimeLimits {
  std::uint32_t connect;  // to make the connection
  std::uint32_t stall;    // for the next byte to go out or come in
  std::uint32_t total;    // for the whole exchange, from sending the request to its last byte
};

// A share page and an answer are small: two minutes is ample for either, even on a poor line.
inline constexpr RequestTimeLimits kRequestTimeLimits{30'000, 60'000, 120'000};

// The limits the program's requests are held to: kRequestTimeLimits. The web request routine
// hands the connect and stall limits to the client as the request's time-outs and stops reading
// once the total has passed; the Linux client also ends the transfer there itself, since a single
// wait within it is out of the routine's reach. Defined on its own in the internet library
// (time_limits.cpp), so that a test program can link a definition of its own with shorter limits in
// its place.
RequestTimeLimits TimeLimits();

}  // namespace quorvel::platform
