// UnescapeName over any name, with a script host that checks the script it is given instead of
// running it: whatever the name's bytes, they stay inside the script's single-quoted literal.
//
// Input: one option byte (what Run returns, by its value modulo 3: the literal it was given,
// nothing, or a text of apostrophe stand-ins), then the name.
#include "resolver/unescape.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "platform/script_host.h"
#include "textkit/text.h"

using namespace quorvel;
using namespace quorvel::fuzz;

namespace {

constexpr std::u16string_view kScriptStart = u"function xx(){var x='";
constexpr std::u16string_view kScriptEnd = u"';return unescape(x);}";

struct CheckingHost {
  int comDepth = 0;
  int statements = 0;
  std::u16string literal;
  std::uint8_t answer = 0;
};

CheckingHost& Host() {
  static CheckingHost host;
  return host;
}

}  // namespace

namespace quorvel::platform {

std::int32_t CoInitialize() {
  ++Host().comDepth;
  return 0;
}

void CoUninitialize() {
  FUZZ_CHECK(Host().comDepth > 0);
  --Host().comDepth;
}

struct ScriptHost::Object {};

ScriptHost::ScriptHost(std::u16string_view progId) {
  FUZZ_CHECK(Host().comDepth > 0 && progId == u"ScriptControl");
  object_ = std::make_unique<Object>();
}

ScriptHost::~ScriptHost() { FUZZ_CHECK(Host().comDepth > 0); }
ScriptHost::ScriptHost(ScriptHost&&) noexcept = default;
ScriptHost& ScriptHost::operator=(ScriptHost&&) noexcept = default;
bool ScriptHost::created() const noexcept { return object_ != nullptr; }

bool ScriptHost::SetLanguage(std::u16string_view language) {
  FUZZ_CHECK(language == u"JScript");
  return true;
}

// The one property that matters for safety: the statement is the fixed script around a literal
// that holds no apostrophe, so nothing of the name can end the literal and run as script.
bool ScriptHost::ExecuteStatement(std::u16string_view statement) {
  CheckingHost& host = Host();
  ++host.statements;
  FUZZ_CHECK(statement.size() >= kScriptStart.size() + kScriptEnd.size());
  FUZZ_CHECK(statement.starts_with(kScriptStart) && statement.ends_with(kScriptEnd));
  const std::u16string_view literal = statement.substr(
      kScriptStart.size(), statement.size() - kScriptStart.size() - kScriptEnd.size());
  FUZZ_CHECK(literal.find(u'\'') == std::u16string_view::npos);
  host.literal.assign(literal);
  return true;
}

std::optional<std::u16string> ScriptHost::Run(std::u16string_view procedureName) {
  CheckingHost& host = Host();
  FUZZ_CHECK(procedureName == u"xx" && host.statements == 1);
  switch (host.answer % 3) {
    case 0:
      return host.literal;
    case 1:
      return std::nullopt;
    default:
      return u"\u2019a\u2019\u2019";
  }
}

}  // namespace quorvel::platform

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Input in(data, size, 1);
  // Only the first text: a name holds no zero byte.
  const Text& name = in.text(0);
  Host() = CheckingHost{};
  Host().answer = in.Byte(0);

  const Text result = UnescapeName(name);
  FUZZ_CHECK(Host().comDepth == 0);
  FUZZ_CHECK(Host().statements <= 1);
  FUZZ_CHECK(NoZero(result));
  // Nothing comes back from a script that was not run or gave nothing; the stand-ins the script
  // gives back are apostrophes again.
  if (Host().statements == 0 || Host().answer % 3 == 1) FUZZ_CHECK(result.empty());
  if (Host().statements == 1 && Host().answer % 3 == 2) FUZZ_CHECK(result == Text("'a''"));
  return 0;
}
