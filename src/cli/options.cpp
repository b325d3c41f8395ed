#include "cli/options.h"

#include <string_view>

#include "resolver/extraction_code.h"

namespace quorvel::cli {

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
                 : name == "--json"               ? &options.json
                 : name == "--wait"               ? &options.wait
                                                  : nullptr;
    if (flag != nullptr) {
      if (inlineValue) return fail("option '" + name + "' takes no value");
      *flag = true;
      continue;
    }

    std::string value;
    if (name != "--aria2" && name != "--aria2-secret" && name != "--dir" && name != "--code") {
      return fail("unknown option '" + name + "'");
    }
    if (inlineValue) {
      value = arg.substr(equals + 1);
    } else if (i + 1 < args.size()) {
      value = args[++i];
    }
    if (value.empty()) return fail("option '" + name + "' needs a value");
    if (name == "--aria2") {
      options.aria2 = std::move(value);
    } else if (name == "--aria2-secret") {
      options.aria2Secret = std::move(value);
    } else if (name == "--code") {
      if (!IsExtractionCode(Text(value))) {
        return fail("option '--code' needs four letters or digits");
      }
      options.code = std::move(value);
    } else {
      options.dir = std::move(value);
    }
  }

  if (!options.aria2) {
    if (!options.aria2Secret.empty()) return fail("option '--aria2-secret' needs --aria2");
    if (!options.dir.empty()) return fail("option '--dir' needs --aria2");
    if (options.wait) return fail("option '--wait' needs --aria2");
  }
  return parsed;
}

}  // namespace quorvel::cli
