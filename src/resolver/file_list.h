// Reading the service's lists of a share's entries: the file list in the share page's script
// data, a folder's page of entries from the listing request, and the links of the link request.
// Each is JSON and is read with a JSON parser; names come JSON-escaped ("\u6d4b", "\/") and are
// given back decoded, in UTF-8, so that no character is lost to a code page.
//
// What the service writes for an entry, in each of the three:
//   {"fs_id":123456789012345,"server_filename":"a.txt","isdir":0,"size":1024,
//    "md5":"8a5b...","path":"\/share\/a.txt"}
// `fs_id` is a number (a string of digits is taken too); a folder has "isdir":1 and size 0.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "textkit/text.h"

namespace quorvel {

// One entry of a share: a file or a folder.
struct ShareEntry {
  std::string name;       // server_filename, UTF-8
  std::string ownerPath;  // path: the owner's path of the entry, UTF-8, as the listing wants it
  Text fsId;              // the decimal digits of fs_id; empty when the entry has none
  bool folder = false;
  std::optional<std::int64_t> size;  // bytes; none when absent, negative or not a whole number
  std::string md5;                   // as given; empty when absent
};

// The entries of the page's "file_list": the JSON value after its first `"file_list":`, either
// an array of entries or an object whose "list" is one. None when the page has no such value or
// it is not such a list (an element that is no object, or malformed JSON). An element without a
// usable fs_id is kept with an empty `fsId`.
//   PageFileList(R"(..."file_list":{"list":[{"fs_id":1,"server_filename":"a","isdir":0}]}...)")
//     // one entry: name "a", fsId "1"
std::optional<std::vector<ShareEntry>> PageFileList(std::string_view pageUtf8);

// The answer of a listing request, {"errno":0,"list":[entries]}.
struct ListingAnswer {
  Text errorNumber;  // the decimal digits of errno (with its sign); empty when there is none
  std::optional<std::vector<ShareEntry>> entries;  // none when "list" is not a list of objects
};
ListingAnswer ReadListing(std::string_view answer);

// The answer of the link request, {"errno":0,"list":[{"fs_id":1,"dlink":"http:\/\/..."},...]}.
struct FileLink {
  Text fsId;
  std::string address;  // dlink, decoded; empty when the entry has none
};
struct LinkAnswer {
  Text errorNumber;  // as ListingAnswer's
  std::vector<FileLink> links;  // in the answer's order; entries without an fs_id left out
};
LinkAnswer ReadLinks(std::string_view answer);

// The end of the JSON value that begins at `text[start]` (an object, array, string or any other
// scalar): the index just past it, strings and their escapes skipped. npos when the value does
// not end within `text`, or nests deeper than 512.
//   JsonValueEnd(R"({"a":"}"} tail)", 0) == 9
std::size_t JsonValueEnd(std::string_view text, std::size_t start);

}  // namespace quorvel
