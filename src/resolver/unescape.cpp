#include "resolver/unescape.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/script_host.h"
#include "resolver/codepage.h"

namespace quorvel {
namespace {

// Stand-ins for what would break the script's one-line, single-quoted literal. JScript's
// unescape leaves both alone.
constexpr const char* kLineBreakStandIn = "{$}";
constexpr const char* kApostropheStandIn = "\xA1\xAF";  // ’ (U+2019) in code page 936
constexpr char16_t kApostropheStandInUnit = u'\u2019';

// The script around the literal, ASCII only.
constexpr std::string_view kScriptStart = "function xx(){var x='";
constexpr std::string_view kScriptEnd = "';return unescape(x);}";

constexpr int kAnsiCodePage = 0;

// Texts cross to the script host as UTF-16 in the ANSI code page.
std::u16string ToUtf16(const Text& text) { return BytesToUnits(MultiToWide(text, kAnsiCodePage)); }

Text FromUtf16(std::u16string_view units) {
  return WideToMulti(UnitsToBytes(units), kAnsiCodePage);
}

// COM for the calling thread, for as long as this lives. Only an initialisation that worked is
// undone: undoing a failed one would take away one that the caller made.
class ComScope {
 public:
  ComScope() : result_(platform::CoInitialize()) {}
  ~ComScope() {
    if (result_ >= 0) platform::CoUninitialize();
  }
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;

 private:
  std::int32_t result_;
};

// The script that defines xx, its literal holding `literalText`, with every apostrophe of the
// literal, as the script reads it, made the stand-in; nullopt when the literal does not end where
// it should.
//
// The caller has already replaced the apostrophes that begin a character of the text. But the
// text's character walk pairs any byte of 0x80 or above with the next one, while code page 936
// reads 0x80 (the euro sign) and 0xFF as characters of their own: an apostrophe after either is a
// real one in the script, and would end the literal there and let the rest of the name, which
// comes from the network, run as script. So the literal is checked once more in UTF-16, the units
// the script host reads. Its script around it is ASCII and converts unit for unit; a last byte
// that the conversion reads together with the closing apostrophe leaves the script broken, and
// such a script is not run.
std::optional<std::u16string> UnescapeScript(const Text& literalText) {
  std::u16string script = ToUtf16(ConcatText({Text(kScriptStart), literalText, Text(kScriptEnd)}));
  const std::u16string start(kScriptStart.begin(), kScriptStart.end());
  const std::u16string end(kScriptEnd.begin(), kScriptEnd.end());
  if (script.size() < start.size() + end.size() || !script.starts_with(start) ||
      !script.ends_with(end)) {
    return std::nullopt;
  }
  std::replace(script.begin() + static_cast<std::ptrdiff_t>(start.size()),
               script.end() - static_cast<std::ptrdiff_t>(end.size()), u'\'',
               kApostropheStandInUnit);
  return script;
}

// Runs the script function xx, defined by a literal holding `literalText`, and returns its result
// with the apostrophe stand-ins turned back into apostrophes. Every failure leaves the result
// empty.
Text RunUnescapeScript(const Text& literalText) {
  const ComScope com;
  platform::ScriptHost host(u"ScriptControl");
  host.SetLanguage(u"JScript");
  const std::optional<std::u16string> script = UnescapeScript(literalText);
  if (!script) return Text();
  host.ExecuteStatement(*script);
  std::optional<std::u16string> result = host.Run(u"xx");
  if (!result) return Text();
  std::replace(result->begin(), result->end(), kApostropheStandInUnit, u'\'');
  return FromUtf16(*result);
}

}  // namespace

Text UnescapeName(const Text& escapedName) {
  constexpr bool kCaseSensitive = true;
  const auto replaceAll = [](const Text& text, const Text& sought, const Text& replacement) {
    return ReplaceText(text, sought, replacement, 1, std::nullopt, kCaseSensitive);
  };
  Text t = replaceAll(escapedName, "\r\n", kLineBreakStandIn);
  if (!t.empty() && t.view().front() == '\r') t = Text(t.view().substr(1));
  // "\u" escapes become unescape's "%u" escapes; a backslash before "U" stays as it is.
  t = replaceAll(t, "\\u", "%u");
  t = replaceAll(t, "'", kApostropheStandIn);
  const Text r = RunUnescapeScript(t);
  return replaceAll(r, kLineBreakStandIn, "\r\n");
}

}  // namespace quorvel
