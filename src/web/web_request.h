// The program's one way onto the network: a complete HTTP or HTTPS exchange through the internet
// client, returning the body.
#pragma once

#include <cstddef>
#include <optional>

#include "textkit/text.h"

namespace quorvel {

// The agent a request names when its caller gives no "User-Agent:" line.
inline constexpr char kDefaultAgent[] = "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)";

// Performs one request for `url` and returns the response body exactly as received. The empty
// result is the only sign of a failed exchange. Each call opens and closes its own handles;
// only the platform's cookie store outlives it.
//
// Optional parameters that the routine writes back are passed as pointers; nullptr means the
// parameter was omitted (an omitted `sendCookies` differs from one given as the empty text).
//   method           1: "POST"; any other value: "GET". Any value but 0 sends a body.
//   postText         the body as text, used when a body is sent and `postBytes` is empty.
//   sendCookies      in/out. Given (even empty): the platform's cookie store is not used, a
//                    non-empty value goes out on a "Cookie: " line, and afterwards the received
//                    cookies are merged into it.
//   receivedCookies  out: the cookies the answer set, "name=value" items joined by "; ".
//   extraHeaders     in/out: request header lines separated by CR LF; on return the whole header
//                    block that was sent, completed with the default lines.
//   responseHeaders  out: the raw response header block with "Set-Cookie" in that case, or 5000
//                    spaces when there was no answer or the block did not fit in 5000 bytes.
//   noRedirect       a redirect answer is not followed but is itself the result.
//   postBytes        in/out: the body as bytes, ahead of `postText`; set to the bytes of
//                    `postText` when a body is sent and it is empty.
//   proxy            a proxy server "host:port"; empty for a direct connection.
//   bodyLimit        none: the whole body is read. Given: at most that many bytes of it are read
//                    and the rest is left unread, for a caller that wants the answer's headers
//                    and must not hold a large body in memory (0 reads none of it).
//   complete         out: whether the body came whole: false when the connection failed or
//                    closed before the length its "Content-Length" line gave, or the time limit
//                    ended the read; true when `bodyLimit` ended it. False when nothing came.
//
// A `url` holding a control byte (below 0x20, or DEL: a line break would split the request line
// and the Referer line that carry it), or a port outside 0 to 65535 (its digits judged as written,
// so that 4294967376 does not wrap around to 80), is not sent: the result is empty and nothing is
// written back, as when no internet handle could be obtained.
//
// Time limits (platform::TimeLimits()): the request's time-outs end a connection not made within
// 30 s and a wait for the network of over 60 s; the body is read as it comes in, and reading stops
// once 120 s have passed since the request was sent. A limit ends the exchange as a failed read
// does: what was read until then is the result, and without an answer the result is empty.
//
//   Text cookies;    // given: the platform's cookie store stays out of this request
//   const Bytes page = WebRequest("https://share.example/s/1", 0, Text(), &cookies);
//   // `page` holds the body; `cookies` the cookies the answer set, such as "sid=1; lang=zh".
Bytes WebRequest(const Text& url, int method = 0, const Text& postText = Text(),
                 Text* sendCookies = nullptr, Text* receivedCookies = nullptr,
                 Text* extraHeaders = nullptr, Text* responseHeaders = nullptr,
                 bool noRedirect = false, Bytes* postBytes = nullptr, const Text& proxy = Text(),
                 std::optional<std::size_t> bodyLimit = std::nullopt, bool* complete = nullptr);

// The part of a header line after its first ":", trimmed; the empty text when there is no ":".
//
//   HeaderValue("Location: http://a.example/b") == "http://a.example/b"
Text HeaderValue(const Text& line);

// Reading a raw response header block (WebRequest's `responseHeaders`).

// The status of the block's status line ("HTTP/1.1 302 Found" gives 302); 0 when there is none.
//   HttpStatus("HTTP/1.1 404 Not Found\r\n\r\n") == 404
int HttpStatus(const Text& headers);

// The value of the header `name` (matched in any case) in the block, trimmed; the empty text when
// the block has no such line.
//   HeaderField("HTTP/1.1 302 Found\r\nlocation: /s/2\r\n\r\n", "Location") == "/s/2"
Text HeaderField(const Text& headers, const Text& name);

// A redirect's `location` read against the address it came from: absolute, scheme-relative
// ("//host/path"), from the host's root, or beside the address's own path.
//   FollowLocation("http://a.example/s/1?x", "/share/init?surl=1") ==
//       "http://a.example/share/init?surl=1"
Text FollowLocation(const Text& from, const Text& location);

}  // namespace quorvel
