/*
 * Turns what the service, the share page and the cookie store gave into a Download whose parts are
 * made safe once, in MakeDownload, then renders that Download as aria2 options, an aria2 input
 * file entry or a curl command line. HeaderFields is the single header list that both
 * DownloadOptions and CurlCommand walk, so a header added there reaches both forms.
 * Aria2InputEntry is built from DownloadOptions, so an input file and aria2.addUri carry the same
 * options.
 */
#include "cli/download.h"

#include <algorithm>
#include <iterator>

namespace quorvel::cli {
namespace {

bool IsControl(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7F;
}

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// `md5` in lower case when it is 32 hexadecimal digits, else empty.
std::string Md5Hex(std::string_view md5) {
  // An md5 of another length or with any non-hex byte yields empty, so no checksum option is
  // written for it.
  if (md5.size() != 32 || !std::all_of(md5.begin(), md5.end(), IsHexDigit)) return {};
  std::string lower(md5);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

}  // namespace

Download MakeDownload(std::string_view address, std::string_view fileName,
                      std::string_view userAgent, std::string_view referer, std::string_view cookie,
                      std::string_view md5, NameRules rules) {
  return Download{
      .address = SafeAddress(address),
      .fileName = SafePath(fileName, rules),
      .userAgent = WithoutControls(userAgent),
      .referer = SafeAddress(referer),
      .cookie = WithoutControls(cookie),
      .md5 = Md5Hex(md5),
  };
}

std::string SafeFileName(std::string_view name) {
  std::string safe(name);
  for (char& c : safe) {
    if (c == '/' || c == '\\' || IsControl(c)) c = '_';
  }
  if (safe.empty() || safe == "." || safe == "..") return "download";
  return safe;
}

std::string SafeAddress(std::string_view address) {
  constexpr char kHex[] = "0123456789ABCDEF";
  std::string safe;
  safe.reserve(address.size());
  for (const char c : address) {
    const auto byte = static_cast<unsigned char>(c);
    // The "@" test only holds for the first byte, since safe is empty only then: "@a" becomes
    // "%40a" while "a@b" stays; bytes 0x80 and above pass unchanged, so UTF-8 characters keep
    // their bytes.
    if (byte < 0x21 || byte == 0x7F || (c == '@' && safe.empty())) {
      safe += '%';
      safe += kHex[byte >> 4];
      safe += kHex[byte & 0x0F];
    } else {
      safe += c;
    }
  }
  return safe;
}

std::string WithoutControls(std::string_view value) {
  std::string kept;
  std::copy_if(value.begin(), value.end(), std::back_inserter(kept),
               [](char c) { return !IsControl(c); });
  return kept;
}

std::vector<std::pair<std::string, std::string>> HeaderFields(const Download& download) {
  std::vector<std::pair<std::string, std::string>> fields = {
      {"User-Agent", download.userAgent},
      {"Referer", download.referer},
  };
  if (!download.cookie.empty()) fields.emplace_back("Cookie", download.cookie);
  return fields;
}

Aria2Options DownloadOptions(const Download& download, const Aria2Options& extra) {
  // "user-agent" is its own aria2 option, so the loop below skips the User-Agent header rather
  // than also sending it as a "header".
  Aria2Options options = {{"out", download.fileName}, {"user-agent", download.userAgent}};
  for (const auto& [name, value] : HeaderFields(download)) {
    if (name != "User-Agent") options.emplace_back("header", name + ": " + value);
  }
  if (!download.md5.empty()) options.emplace_back("checksum", "md5=" + download.md5);
  for (const auto& [name, value] : extra) {
    options.emplace_back(WithoutControls(name), WithoutControls(value));
  }
  return options;
}

std::string Aria2InputEntry(const Download& download, const Aria2Options& extra) {
  std::string entry = download.address + "\n";
  for (const auto& [name, value] : DownloadOptions(download, extra)) {
    // Values follow "=" unquoted; each option stays on one line only because its control
    // characters were removed by MakeDownload or WithoutControls.
    entry += "  " + name + "=" + value + "\n";
  }
  return entry;
}

std::string Aria2Comment(std::string_view text) { return "# " + WithoutControls(text) + "\n"; }

std::string ShellQuote(std::string_view argument) {
  std::string quoted = "'";
  for (const char c : argument) {
    if (c == '\'') {
      // Inside single quotes a POSIX shell takes every byte literally except the quote itself, so
      // only "'" needs this close, escape and reopen.
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

std::string CurlCommand(const Download& download) {
  // "./" keeps a name such as "-" from meaning standard output.
  std::string command =
      "curl --globoff --location --fail --create-dirs --output " +
      ShellQuote("./" + download.fileName);
  for (const auto& [name, value] : HeaderFields(download)) {
    command += " --header " + ShellQuote(name + ": " + value);
  }
  // The address is always the argument of --url, so one starting with "-" is not read as an
  // option.
  return command + " --url " + ShellQuote(download.address);
}

}  // namespace quorvel::cli
