// Reading the platform's cookie store: the cookies that the program's requests carry to an
// address. The store is the one every request fills and uses unless it carries cookies of its own
// (WebRequest's `sendCookies`): what the share page set is there for the later requests.
#pragma once

#include "textkit/text.h"

namespace quorvel {

// The cookies of the store that a request for `url` carries, "name=value" items joined by "; ", in
// the order the store gives them. Picked as a browser picks them: the cookie's domain (a domain
// cookie with its subdomains), its path, secure-only cookies for https only, none expired; cookies
// marked HttpOnly are not given out. The empty text when there are none, or `url` is no address.
//   StoredCookies("http://d.pcs.example.test/file/1")  // "BAIDUID=B1; lang=zh"
Text StoredCookies(const Text& url);

// The value of the cookie `name` among StoredCookies(url), as the store holds it (not decoded);
// the empty text when there is none. Names are matched exactly.
//   StoredCookie("http://pan.example.test/", "lang")  // "zh"
Text StoredCookie(const Text& url, const Text& name);

}  // namespace quorvel
