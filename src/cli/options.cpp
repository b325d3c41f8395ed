/*
 * Turns the arguments after the program's name into Options in one pass, then checks how the
 * options combine. Each argument is a share, a flag without a value or one of the names in
 * kValued, whose value is checked as it is read. Parsing stops at the first error: ParsedOptions
 * then carries a Message and the options filled in up to that point. The checks between options
 * run only after the loop, so the order of the options on the command line does not matter to
 * them.
 */
#include "cli/options.h"

#include <algorithm>
#include <string_view>

#include "resolver/extraction_code.h"

namespace quorvel::cli {
namespace {

// The options that take a value.
constexpr std::string_view kValued[] = {
    "--format",       "--aria2",      "--aria2-secret", "--aria2-secret-file",
    "--aria2-option", "--dir",        "--code",         "--user-agent",
    "--retry",        "--retry-wait", "--select",       "--names",
    "--relink",
};

// Only these exact lowercase names are accepted; ParseOptions reports any other name as
// kFormatNeedsName.
std::optional<Format> FormatNamed(std::string_view name) {
  if (name == "text") return Format::kText;
  if (name == "json") return Format::kJson;
  if (name == "aria2") return Format::kAria2;
  if (name == "curl") return Format::kCurl;
  return std::nullopt;
}

// `text` as a whole number from 0 to `max`, written in decimal digits only.
std::optional<int> WholeNumber(std::string_view text, int max) {
  // Capping the text at six digits keeps the value at most 999999, so the sum below cannot
  // overflow an int. Empty text is refused here too.
  if (text.empty() || text.size() > 6) return std::nullopt;
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  // For example, "86401" against kMaxRetryWait (86400) is refused, while "86400" passes.
  if (value > max) return std::nullopt;
  return value;
}

// An aria2 option's name: ASCII letters, digits and "-", as aria2 spells its options.
bool IsAria2OptionName(std::string_view name) {
  // An empty name is refused, so an --aria2-option of "=4" fails.
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
  });
}

}  // namespace

ParsedOptions ParseOptions(std::span<const std::string> args) {
  ParsedOptions parsed;
  Options& options = parsed.options;
  // The lambda returns a copy of `parsed` with the error set, and each caller returns that copy at
  // once.
  const auto fail = [&parsed](MessageId id, std::vector<std::string> args = {}) {
    parsed.error = Message{id, std::move(args)};
    return parsed;
  };

  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-" is a share, as is every argument after "--".
    if (optionsEnded || !arg.starts_with("-") || arg == "-") {
      options.shares.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    // The name ends at the first "=", so "--dir=/a=b" has the name "--dir" and the value "/a=b".
    // Without an "=", `name` is the whole argument.
    const std::size_t equals = arg.find('=');
    const std::string name = arg.substr(0, equals);
    const bool inlineValue = equals != std::string::npos;

    bool* flag = name == "--help" || name == "-h" ? &options.help
                 : name == "--version"            ? &options.version
                 : name == "--wait"               ? &options.wait
                 : name == "--follow"             ? &options.follow
                 : name == "--list"               ? &options.list
                                                  : nullptr;
    // --json is handled with the flags because it takes no value, but it sets the format instead
    // of a bool.
    if (flag != nullptr || name == "--json") {
      if (inlineValue) return fail(MessageId::kOptionTakesNoValue, {name});
      if (flag != nullptr) *flag = true;
      if (name == "--json") options.format = Format::kJson;
      continue;
    }

    // This also catches single-dash options other than "-h".
    if (std::find(std::begin(kValued), std::end(kValued), name) == std::end(kValued)) {
      return fail(MessageId::kUnknownOption, {name});
    }
    std::string value;
    if (inlineValue) {
      value = arg.substr(equals + 1);
    } else if (i + 1 < args.size()) {
      value = args[++i];
    }
    // This catches both "--dir=" and a valued option that ends the command line.
    if (value.empty()) return fail(MessageId::kOptionNeedsValue, {name});

    if (name == "--format") {
      const std::optional<Format> format = FormatNamed(value);
      if (!format) return fail(MessageId::kFormatNeedsName);
      options.format = *format;
    } else if (name == "--aria2") {
      options.aria2 = std::move(value);
    } else if (name == "--aria2-secret") {
      options.aria2Secret = std::move(value);
    } else if (name == "--aria2-secret-file") {
      options.aria2SecretFile = std::move(value);
    } else if (name == "--aria2-option") {
      // The option splits at its first "=", so "header=a=b" gives the name "header" and the value
      // "a=b", and "split=" gives an empty value, which is allowed.
      const std::size_t at = value.find('=');
      if (at == std::string::npos || !IsAria2OptionName(std::string_view(value).substr(0, at))) {
        return fail(MessageId::kAria2OptionNeedsPair);
      }
      options.aria2Options.emplace_back(value.substr(0, at), value.substr(at + 1));
    } else if (name == "--code") {
      if (!IsExtractionCode(Text(value))) {
        return fail(MessageId::kCodeNeedsFour);
      }
      options.code = std::move(value);
    } else if (name == "--names") {
      const std::optional<NameRules> rules = ParseNameRules(value);
      if (!rules) return fail(MessageId::kNamesNeedsRules);
      options.names = *rules;
    } else if (name == "--select") {
      options.select.push_back(std::move(value));
    } else if (name == "--user-agent") {
      options.userAgent = std::move(value);
    } else if (name == "--retry" || name == "--retry-wait" || name == "--relink") {
      // For example, "--retry 21" exceeds kMaxRetries (20), and the message carries "--retry" and
      // "20".
      const int max = name == "--retry"        ? kMaxRetries
                      : name == "--retry-wait" ? kMaxRetryWait
                                               : kMaxRelinks;
      const std::optional<int> number = WholeNumber(value, max);
      if (!number) {
        return fail(MessageId::kOptionNeedsNumber, {name, std::to_string(max)});
      }
      (name == "--retry"        ? options.retry
       : name == "--retry-wait" ? options.retryWait
                                : options.relink) = *number;
      // The flag is needed because the default relink of 5 cannot show whether the option was
      // given.
      options.relinkGiven = options.relinkGiven || name == "--relink";
    } else {
      // --dir is the only name in kValued left for this branch.
      options.dir = std::move(value);
    }
  }

  if (options.list && (options.aria2 || options.follow || options.format == Format::kAria2 ||
                       options.format == Format::kCurl)) {
    return fail(MessageId::kListFormats);
  }
  if (options.relinkGiven && !options.wait) return fail(MessageId::kRelinkNeedsWait);
  if (!options.aria2Secret.empty() && !options.aria2SecretFile.empty()) {
    return fail(MessageId::kSecretTwice);
  }
  if (options.aria2) {
    if (options.format == Format::kAria2 || options.format == Format::kCurl) {
      return fail(MessageId::kAria2Formats);
    }
  } else {
    if (!options.aria2Secret.empty()) return fail(MessageId::kOptionNeedsAria2, {"--aria2-secret"});
    if (!options.aria2SecretFile.empty()) {
      return fail(MessageId::kOptionNeedsAria2, {"--aria2-secret-file"});
    }
    if (!options.dir.empty()) return fail(MessageId::kOptionNeedsAria2, {"--dir"});
    if (options.wait) return fail(MessageId::kOptionNeedsAria2, {"--wait"});
    // An --aria2-option without --aria2 is still accepted when the format is aria2.
    if (!options.aria2Options.empty() && options.format != Format::kAria2) {
      return fail(MessageId::kAria2OptionNeedsAria2);
    }
  }
  return parsed;
}

}  // namespace quorvel::cli
