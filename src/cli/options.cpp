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

std::optional<Format> FormatNamed(std::string_view name) {
  if (name == "text") return Format::kText;
  if (name == "json") return Format::kJson;
  if (name == "aria2") return Format::kAria2;
  if (name == "curl") return Format::kCurl;
  return std::nullopt;
}

// `text` as a whole number from 0 to `max`, written in decimal digits only.
std::optional<int> WholeNumber(std::string_view text, int max) {
  if (text.empty() || text.size() > 6) return std::nullopt;
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value > max) return std::nullopt;
  return value;
}

// An aria2 option's name: ASCII letters, digits and "-", as aria2 spells its options.
bool IsAria2OptionName(std::string_view name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
  });
}

}  // namespace

ParsedOptions ParseOptions(std::span<const std::string> args) {
  ParsedOptions parsed;
  Options& options = parsed.options;
  const auto fail = [&parsed](std::string error) {
    parsed.error = std::move(error);
    return parsed;
  };

  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (optionsEnded || !arg.starts_with("-") || arg == "-") {
      options.shares.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    const std::size_t equals = arg.find('=');
    const std::string name = arg.substr(0, equals);
    const bool inlineValue = equals != std::string::npos;

    bool* flag = name == "--help" || name == "-h" ? &options.help
                 : name == "--version"            ? &options.version
                 : name == "--wait"               ? &options.wait
                 : name == "--follow"             ? &options.follow
                 : name == "--list"               ? &options.list
                                                  : nullptr;
    if (flag != nullptr || name == "--json") {
      if (inlineValue) return fail("option '" + name + "' takes no value");
      if (flag != nullptr) *flag = true;
      if (name == "--json") options.format = Format::kJson;
      continue;
    }

    if (std::find(std::begin(kValued), std::end(kValued), name) == std::end(kValued)) {
      return fail("unknown option '" + name + "'");
    }
    std::string value;
    if (inlineValue) {
      value = arg.substr(equals + 1);
    } else if (i + 1 < args.size()) {
      value = args[++i];
    }
    if (value.empty()) return fail("option '" + name + "' needs a value");

    if (name == "--format") {
      const std::optional<Format> format = FormatNamed(value);
      if (!format) return fail("option '--format' needs text, json, aria2 or curl");
      options.format = *format;
    } else if (name == "--aria2") {
      options.aria2 = std::move(value);
    } else if (name == "--aria2-secret") {
      options.aria2Secret = std::move(value);
    } else if (name == "--aria2-secret-file") {
      options.aria2SecretFile = std::move(value);
    } else if (name == "--aria2-option") {
      const std::size_t at = value.find('=');
      if (at == std::string::npos || !IsAria2OptionName(std::string_view(value).substr(0, at))) {
        return fail("option '--aria2-option' needs KEY=VALUE, such as split=16");
      }
      options.aria2Options.emplace_back(value.substr(0, at), value.substr(at + 1));
    } else if (name == "--code") {
      if (!IsExtractionCode(Text(value))) {
        return fail("option '--code' needs four letters or digits");
      }
      options.code = std::move(value);
    } else if (name == "--names") {
      const std::optional<NameRules> rules = ParseNameRules(value);
      if (!rules) return fail("option '--names' needs windows or posix");
      options.names = *rules;
    } else if (name == "--select") {
      options.select.push_back(std::move(value));
    } else if (name == "--user-agent") {
      options.userAgent = std::move(value);
    } else if (name == "--retry" || name == "--retry-wait" || name == "--relink") {
      const int max = name == "--retry"        ? kMaxRetries
                      : name == "--retry-wait" ? kMaxRetryWait
                                               : kMaxRelinks;
      const std::optional<int> number = WholeNumber(value, max);
      if (!number) {
        return fail("option '" + name + "' needs a whole number from 0 to " + std::to_string(max));
      }
      (name == "--retry"        ? options.retry
       : name == "--retry-wait" ? options.retryWait
                                : options.relink) = *number;
      options.relinkGiven = options.relinkGiven || name == "--relink";
    } else {
      options.dir = std::move(value);
    }
  }

  if (options.list && (options.aria2 || options.follow || options.format == Format::kAria2 ||
                       options.format == Format::kCurl)) {
    return fail(
        "option '--list' works with the text and json formats only, without --aria2 "
        "and --follow");
  }
  if (options.relinkGiven && !options.wait) return fail("option '--relink' needs --wait");
  if (!options.aria2Secret.empty() && !options.aria2SecretFile.empty()) {
    return fail("give '--aria2-secret' or '--aria2-secret-file', not both");
  }
  if (options.aria2) {
    if (options.format == Format::kAria2 || options.format == Format::kCurl) {
      return fail("option '--aria2' works with the text and json formats only");
    }
  } else {
    if (!options.aria2Secret.empty()) return fail("option '--aria2-secret' needs --aria2");
    if (!options.aria2SecretFile.empty()) {
      return fail("option '--aria2-secret-file' needs --aria2");
    }
    if (!options.dir.empty()) return fail("option '--dir' needs --aria2");
    if (options.wait) return fail("option '--wait' needs --aria2");
    if (!options.aria2Options.empty() && options.format != Format::kAria2) {
      return fail("option '--aria2-option' needs --aria2 or --format aria2");
    }
  }
  return parsed;
}

}  // namespace quorvel::cli
