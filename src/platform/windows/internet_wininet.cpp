// The internet client: WinInet itself. Each function is looked up in wininet.dll at its first call
// and kept for the later ones.
#include "platform/internet.h"
#include "platform/windows/bind_by_name.h"

namespace quorvel::platform {
namespace {

// The library that every Bind call below loads; each lookup goes to it.
constexpr char kLibrary[] = "wininet.dll";

// WinInet's prototypes, as its documentation gives them.
using WinInetHandle = void*;
using InternetOpenAFn = WinInetHandle WINAPI(LPCSTR, DWORD, LPCSTR, LPCSTR, DWORD);
using InternetConnectAFn = WinInetHandle WINAPI(WinInetHandle, LPCSTR, WORD, LPCSTR, LPCSTR, DWORD,
                                                DWORD, DWORD_PTR);
using HttpOpenRequestAFn = WinInetHandle WINAPI(WinInetHandle, LPCSTR, LPCSTR, LPCSTR, LPCSTR,
                                                LPCSTR*, DWORD, DWORD_PTR);
using HttpSendRequestAFn = BOOL WINAPI(WinInetHandle, LPCSTR, DWORD, LPVOID, DWORD);
using InternetQueryDataAvailableFn = BOOL WINAPI(WinInetHandle, LPDWORD, DWORD, DWORD_PTR);
using InternetReadFileFn = BOOL WINAPI(WinInetHandle, LPVOID, DWORD, LPDWORD);
using HttpQueryInfoAFn = BOOL WINAPI(WinInetHandle, DWORD, LPVOID, LPDWORD, LPDWORD);
using InternetCloseHandleFn = BOOL WINAPI(WinInetHandle);
using InternetSetOptionAFn = BOOL WINAPI(WinInetHandle, DWORD, LPVOID, DWORD);
using InternetGetCookieAFn = BOOL WINAPI(LPCSTR, LPCSTR, LPSTR, LPDWORD);

// Binds through BindByName, so a missing wininet.dll or function ends the program with a message;
// a wrapper never sees a null pointer.
template <typename Fn>
Fn* Bind(const char* function) {
  return windows::BindByName<Fn>(kLibrary, function);
}

}  // namespace

// Like every wrapper here, it keeps its pointer in a function-local static. The lookup runs on the
// first call only, and C++ makes that first initialisation safe when several threads race to it.
HINTERNET InternetOpenA(const char* agent, std::uint32_t accessType, const char* proxy,
                        const char* proxyBypass, std::uint32_t flags) {
  static InternetOpenAFn* const fn = Bind<InternetOpenAFn>("InternetOpenA");
  return fn(agent, accessType, proxy, proxyBypass, flags);
}

HINTERNET InternetConnectA(HINTERNET internet, const char* serverName, INTERNET_PORT serverPort,
                           const char* userName, const char* password, std::uint32_t service,
                           std::uint32_t flags, std::uintptr_t context) {
  static InternetConnectAFn* const fn = Bind<InternetConnectAFn>("InternetConnectA");
  return fn(internet, serverName, serverPort, userName, password, service, flags, context);
}

HINTERNET HttpOpenRequestA(HINTERNET connect, const char* verb, const char* objectName,
                           const char* version, const char* referrer, const char** acceptTypes,
                           std::uint32_t flags, std::uintptr_t context) {
  static HttpOpenRequestAFn* const fn = Bind<HttpOpenRequestAFn>("HttpOpenRequestA");
  return fn(connect, verb, objectName, version, referrer, acceptTypes, flags, context);
}

bool HttpSendRequestA(HINTERNET request, const char* headers, std::uint32_t headersLength,
                      const void* optional, std::uint32_t optionalLength) {
  static HttpSendRequestAFn* const fn = Bind<HttpSendRequestAFn>("HttpSendRequestA");
  // WinInet only reads the body, although its prototype takes a non-const pointer.
  return fn(request, headers, headersLength, const_cast<void*>(optional), optionalLength) != FALSE;
}

bool InternetQueryDataAvailable(HINTERNET file, std::uint32_t* numberOfBytesAvailable,
                                std::uint32_t flags, std::uintptr_t context) {
  static InternetQueryDataAvailableFn* const fn =
      Bind<InternetQueryDataAvailableFn>("InternetQueryDataAvailable");
  // The caller's std::uint32_t and WinInet's DWORD are distinct pointer types, so a local DWORD
  // carries the count. A null out-pointer stays null for WinInet, and the caller's value is
  // written back only when the caller gave one.
  DWORD available = 0;
  const BOOL ok =
      fn(file, numberOfBytesAvailable != nullptr ? &available : nullptr, flags, context);
  if (numberOfBytesAvailable != nullptr) *numberOfBytesAvailable = available;
  return ok != FALSE;
}

bool InternetReadFile(HINTERNET file, void* buffer, std::uint32_t numberOfBytesToRead,
                      std::uint32_t* numberOfBytesRead) {
  static InternetReadFileFn* const fn = Bind<InternetReadFileFn>("InternetReadFile");
  // The byte count is read back through a DWORD, as in InternetQueryDataAvailable. A null
  // numberOfBytesRead goes to WinInet as null.
  DWORD read = 0;
  const BOOL ok =
      fn(file, buffer, numberOfBytesToRead, numberOfBytesRead != nullptr ? &read : nullptr);
  if (numberOfBytesRead != nullptr) *numberOfBytesRead = read;
  return ok != FALSE;
}

bool HttpQueryInfoA(HINTERNET request, std::uint32_t infoLevel, void* buffer,
                    std::uint32_t* bufferLength, std::uint32_t* index) {
  static HttpQueryInfoAFn* const fn = Bind<HttpQueryInfoAFn>("HttpQueryInfoA");
  // Both arguments are in-out: the buffer size and the header index go in, and whatever WinInet
  // writes back comes out, also when the call fails. Take a 64-byte buffer that is too small: the
  // length WinInet reports still reaches the caller. A null pointer is passed on as null, and a
  // dummy 0 goes in its place on input.
  DWORD length = bufferLength != nullptr ? *bufferLength : 0;
  DWORD position = index != nullptr ? *index : 0;
  const BOOL ok = fn(request, infoLevel, buffer, bufferLength != nullptr ? &length : nullptr,
                     index != nullptr ? &position : nullptr);
  if (bufferLength != nullptr) *bufferLength = length;
  if (index != nullptr) *index = position;
  return ok != FALSE;
}

// Returns WinInet's BOOL as a bool; the handle is not used after this.
bool InternetCloseHandle(HINTERNET handle) {
  static InternetCloseHandleFn* const fn = Bind<InternetCloseHandleFn>("InternetCloseHandle");
  return fn(handle) != FALSE;
}

bool InternetSetOptionA(HINTERNET internet, std::uint32_t option, const void* buffer,
                        std::uint32_t bufferLength) {
  static InternetSetOptionAFn* const fn = Bind<InternetSetOptionAFn>("InternetSetOptionA");
  // WinInet only reads the buffer, although its prototype takes a non-const pointer.
  return fn(internet, option, const_cast<void*>(buffer), bufferLength) != FALSE;
}

bool InternetGetCookieA(const char* url, const char* cookieName, char* cookieData,
                        std::uint32_t* size) {
  static InternetGetCookieAFn* const fn = Bind<InternetGetCookieAFn>("InternetGetCookieA");
  // The cookie size is in-out as well. It goes in through a DWORD copy, and whatever WinInet
  // writes into it comes back even when the call fails.
  DWORD length = size != nullptr ? *size : 0;
  const BOOL ok = fn(url, cookieName, cookieData, size != nullptr ? &length : nullptr);
  if (size != nullptr) *size = length;
  return ok != FALSE;
}

}  // namespace quorvel::platform
