// A resolved download as the program hands it to a downloader: its address, the file name it is
// saved under, the request headers the download host wants, and the service's md5; and the forms
// it takes: aria2's options (for aria2.addUri and an aria2 input file) and a curl command line.
//
// Everything here is UTF-8 on every platform, and made safe in one place, MakeDownload, so that
// nothing the service, the share page or the cookie store gave can add a line to an aria2 input
// file, an option to a download, or an argument or shell code to a command line:
//   - an address has every byte below 0x21 and DEL percent-encoded (SafeAddress);
//   - a header value and an option value lose every control character (WithoutControls);
//   - a file's path stays inside the folder it is saved into, by the rules of the file system it
//     goes to (SafePath of file_names.h);
//   - a curl argument is quoted for a POSIX shell (ShellQuote).
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/file_names.h"

namespace quorvel::cli {

// One download, every part safe as described above. Made by MakeDownload.
struct Download {
  std::string address;
  std::string fileName;  // a relative path: "/" between folders, each component made safe
  std::string userAgent;
  std::string referer;
  std::string cookie;  // "name=value" items joined by "; "; empty: no Cookie header
  std::string md5;     // 32 lower-case hexadecimal digits; empty when the service gave no such md5
};

// The download of `address`, saved at the path `fileName` ("/" between folders), with the
// headers User-Agent `userAgent`,
// Referer `referer` and Cookie `cookie`, checked against `md5` (all UTF-8, as the service, the
// share and the cookie store gave them). The referer is an address and made safe as one; an md5
// that is not 32 hexadecimal digits is dropped.
//   MakeDownload("http://d.example/f 1", "a/b.txt", "Agent", "http://pan.example/s/1", "",
//                "8A5B...")  // address "http://d.example/f%201", fileName "a/b.txt", md5 "8a5b..."
Download MakeDownload(std::string_view address, std::string_view fileName,
                      std::string_view userAgent, std::string_view referer, std::string_view cookie,
                      std::string_view md5, NameRules rules = NameRules::kPosix);

// `name` as a file name that stays in the folder it is saved into: "/", "\" and control
// characters (below 0x20, and DEL) become "_"; a name that would be empty, "." or ".." becomes
// "download".
//   SafeFileName("../a\nb")  // ".._a_b"
std::string SafeFileName(std::string_view name);


// `address` with every byte below 0x21 (space and control characters) and DEL written as "%XX"
// (upper-case hex), and a leading "@" (which curl reads as the name of a file of addresses) as
// "%40". Everything else stays as it is.
//   SafeAddress("http://a/b c\r\n")  // "http://a/b%20c%0D%0A"
std::string SafeAddress(std::string_view address);

// `value` without its control characters (below 0x20, and DEL).
std::string WithoutControls(std::string_view value);

// The headers of a download as name and value: User-Agent, Referer, then Cookie when there is
// one.
std::vector<std::pair<std::string, std::string>> HeaderFields(const Download& download);

// aria2's options for a download, in order: "out", "user-agent", one "header" for the Referer
// and one for the Cookie, "checksum" ("md5=HEX") when there is an md5, then `extra` (whose
// values lose their control characters). Names may repeat ("header").
using Aria2Options = std::vector<std::pair<std::string, std::string>>;
Aria2Options DownloadOptions(const Download& download, const Aria2Options& extra = {});

// One entry of an aria2 input file (`aria2c -i`): the address on a line of its own, then each of
// DownloadOptions(download, extra) on a line of its own, indented by two spaces as "name=value".
// Ends with a line break.
//   "http://d.example/f\n  out=a.txt\n  user-agent=Agent\n  header=Referer: http://p/s/1\n"
std::string Aria2InputEntry(const Download& download, const Aria2Options& extra = {});

// A comment line of an aria2 input file: "# " and `text` without its control characters, then
// a line break.
std::string Aria2Comment(std::string_view text);

// `argument` as one word of a POSIX shell, in single quotes ("'" written as '\'').
//   ShellQuote("it's")  // 'it'\''s'
std::string ShellQuote(std::string_view argument);

// A curl command line that saves the download at its path under the current folder (creating
// its folders),
// follows redirects, fails on an HTTP error and sends the download's headers; every value is
// quoted, the address comes after --url and --globoff keeps curl from reading "[]{}" in it.
// Without a line break.
std::string CurlCommand(const Download& download);

}  // namespace quorvel::cli
