// Shares protected by an extraction code: reading the code from what people pass on, and the
// exchange with which the service unlocks such a share for the session's cookies.
//
// How the service guards a protected share. Its page's address, asked without the unlocking
// cookie, redirects to "/share/init?surl=ID" on the same host (ID: the share's id, the path after
// "/s/", without its leading "1"), a page that holds none of the share's values. A POST to
// "/share/verify" with the code answers "errno":0 and sets the cookie BDCLND for the share's host;
// with that cookie in the store the page's address gives the share page, and the endpoint wants
// the cookie's value once more, in its key "extra".
//
// Texts are in code page 936, like every text of the program: the words 提取码 and 密码 and the
// full-width colon are two bytes a character.
#pragma once

#include "textkit/text.h"

namespace quorvel {

// A share as people pass it on: its page's address and, for a protected share, its code.
struct ShareText {
  Text address;
  Text code{};  // four ASCII letters or digits; empty when the text holds none
  // The text gave the address of the page that asks for the code ("/share/init?surl=ID"), and
  // `address` is the share's own, made from it.
  bool fromCodePage = false;
};

// The share in a text as the service's "copy link" button writes it, or a bare address.
// The address is the first "http://" or "https://" (either in any case) of the text, up to the
// first space, control byte or byte of 0x80 or above. A text without either may hold the address
// without its scheme, as chat programs copy it: a host (letters, digits, "-" and ".", with a "."
// and perhaps a ":" and a port; at the text's start or after a space, a control byte, a byte of
// 0x80 or above, or ":") followed by "/s/" and the share's id or by "/share/init?"; that address
// gets "http://" in front. The whole text when it holds neither.
// The address of the page that asks for the code, "SCHEME://HOST/share/init?surl=ID" (ID of
// letters, digits, "-" and "_"), is given as the share's own, "SCHEME://HOST/s/1ID".
// The code is the four letters or digits after "pwd=" where it begins the query of the address
// as the text writes it or follows a "&" in it; else those after the first 提取码, else after the
// first 密码, past spaces (full-width ones too) and one colon (":" or "："). Whatever follows the
// four is ignored unless it is a fifth letter or digit: a run of fewer or more than four is no
// code.
//   ReadShareText("链接: http://pan.example/s/1AbC 提取码: x7k2 复制这段内容")
//     // {"http://pan.example/s/1AbC", "x7k2"}
//   ReadShareText("http://pan.example/s/1AbC?pwd=x7k2")  // {that address, "x7k2"}
//   ReadShareText("pan.example/share/init?surl=AbC 提取码: x7k2")
//     // {"http://pan.example/s/1AbC", "x7k2", fromCodePage}
ShareText ReadShareText(const Text& text);

// Whether `code` is exactly four ASCII letters or digits.
bool IsExtractionCode(const Text& code);

// The share's id as the service's "surl" key: the path after the first "/s/" up to "?", "#" or
// "/", without its leading "1". Empty when the address has no "/s/".
//   ShareSurl("http://pan.example/s/1AbC?pwd=x7k2")  // "AbC"
Text ShareSurl(const Text& shareAddress);

// The share page, its redirects followed one at a time (at most 10), so that the one that leads to
// the page asking for the code is seen. `locked` when one did; `page` is then empty. Otherwise
// `page` is the body of the first answer that is no redirect, as FetchText gives it, `status`
// that answer's status (0 when none came) and `complete` whether its body came whole.
struct SharePageFetch {
  Text page;
  bool locked = false;
  int status = 0;
  bool complete = false;
};
SharePageFetch FetchSharePage(const Text& shareAddress);

// What the service said to a code.
enum class CodeCheck {
  kAccepted,  // "errno":0: the share is unlocked for this session
  kWrong,     // -9: not the share's code
  kCaptcha,   // -62: too many tries; the service wants a captcha first
  kRefused,   // any other error number, or an answer without one
  kNoAnswer,  // the service could not be reached, or answered with nothing
};
struct CodeVerdict {
  CodeCheck check = CodeCheck::kNoAnswer;
  Text errorNumber;  // as the answer wrote it; empty when it had none
  // Accepted: the unlocked share's key, percent-encoded as the service writes it: the answer's
  // "randsk", else the value of the store's BDCLND cookie for the share; empty when neither.
  Text key{};
};

// Checks `code` for the share at `shareAddress` with the service's verify request, on the share's
// own scheme, host and port: a POST of "pwd=CODE&vcode=&vcode_str=" to
// "ORIGIN/share/verify?surl=ID&t=MILLISECONDS&channel=chunlei&web=1&app_id=250528&bdstoken=&clienttype=0"
// with the Referer "ORIGIN/share/init?surl=ID". The cookie it sets goes to the store.
CodeVerdict VerifyExtractionCode(const Text& shareAddress, const Text& code);

// The scheme, host and port of a share address, where every request about the share goes:
// "https://" for an address that begins so (in any case), else "http://".
//   ShareOrigin("https://Pan.example:8443/s/1AbC") == "https://pan.example:8443"
Text ShareOrigin(const Text& shareAddress);

// The endpoint's key for an unlocked share: "&extra=" and the percent-encoded JSON
// {"sekey":"KEY"}, KEY being `key` (CodeVerdict::key) percent-decoded. Empty for an empty key.
//   ExtraKey("aB3%2Fx%2B9%3D")  // "&extra=%7B%22sekey%22%3A%22aB3%2Fx%2B9%3D%22%7D"
Text ExtraKey(const Text& key);

}  // namespace quorvel
