#include "web/cookie_store.h"

#include <cstdint>
#include <string>

#include "platform/internet.h"
#include "web/cookies.h"

namespace quorvel {

Text StoredCookies(const Text& url) {
  // Asked for the size first; a few tries in case the store grows in between. Versions of the
  // client differ on whether the size they report counts the terminating zero, so the buffer has
  // room for one more byte and the text is read up to its first zero.
  for (int attempt = 0; attempt < 3; ++attempt) {
    std::uint32_t size = 0;
    if (!platform::InternetGetCookieA(url.c_str(), nullptr, nullptr, &size) || size == 0) {
      return Text();
    }
    std::string buffer(static_cast<std::size_t>(size) + 1, '\0');
    std::uint32_t room = size + 1;
    if (platform::InternetGetCookieA(url.c_str(), nullptr, buffer.data(), &room)) {
      return Text(std::string_view(buffer));
    }
  }
  return Text();
}

Text StoredCookie(const Text& url, const Text& name) {
  for (const Text& item : SplitText(StoredCookies(url), ";")) {
    const Text cookie = TrimBoth(item);
    if (CompareText(CookieName(cookie), name) != 0) continue;
    const int equals = FindText(cookie, "=");
    return equals == -1 ? Text() : TextRight(cookie, TextLength(cookie) - equals);
  }
  return Text();
}

}  // namespace quorvel
