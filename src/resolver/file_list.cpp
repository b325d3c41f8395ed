/*
 * Reads a share's file listing out of JSON: from a "file_list" value embedded in a share page,
 * from a listing answer, or from a link answer. JsonValueEnd first cuts the embedded value out of
 * the surrounding page, and Parse then reads it without throwing. EntriesOf and EntryOf turn
 * objects into ShareEntry values, with DigitsOf normalising ids and error numbers given either as
 * numbers or as strings.
 */
#include "resolver/file_list.h"

#include <nlohmann/json.hpp>
#include <string>
#include <utility>

namespace quorvel {
namespace {

using Json = nlohmann::json;

// Deeper brackets make JsonValueEnd give up, so that the parser is never handed deeper nesting.
constexpr int kDeepestNesting = 512;

// A JSON number or string of decimal digits (one leading "-" allowed) as its digits; empty for
// anything else.
Text DigitsOf(const Json& value) {
  // Unsigned is tested first so that values above INT64_MAX keep their digits. Floating-point
  // numbers match neither test and give the empty text.
  if (value.is_number_unsigned()) return Text(std::to_string(value.get<std::uint64_t>()));
  if (value.is_number_integer()) return Text(std::to_string(value.get<std::int64_t>()));
  if (!value.is_string()) return Text();
  const std::string& s = value.get_ref<const std::string&>();
  const std::size_t digits = s.starts_with('-') ? 1 : 0;
  // A lone "-", the empty string, or more than 24 characters is rejected, as is any non-digit
  // after the optional sign.
  if (s.size() == digits || s.size() > 24 ||
      s.find_first_not_of("0123456789", digits) != std::string::npos) {
    return Text();
  }
  return Text(s);
}

std::string StringOf(const Json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return {};
  return it->get<std::string>();
}

ShareEntry EntryOf(const Json& object) {
  ShareEntry entry;
  entry.name = StringOf(object, "server_filename");
  entry.ownerPath = StringOf(object, "path");
  entry.md5 = StringOf(object, "md5");
  if (const auto id = object.find("fs_id"); id != object.end()) {
    entry.fsId = DigitsOf(*id);
    // A negative id, such as the number -5 or the string "-5", is no id here and leaves fsId
    // empty.
    if (TextLeft(entry.fsId, 1) == Text("-")) entry.fsId = Text();
  }
  if (const auto dir = object.find("isdir"); dir != object.end()) {
    entry.folder = (dir->is_number() && dir->get<double>() != 0) ||
                   (dir->is_string() && dir->get<std::string>() == "1") ||
                   (dir->is_boolean() && dir->get<bool>());
  }
  if (const auto size = object.find("size"); size != object.end()) {
    // A size that is negative or too large for int64 leaves entry.size at its default.
    if (size->is_number_unsigned() && size->get<std::uint64_t>() <= INT64_MAX) {
      entry.size = static_cast<std::int64_t>(size->get<std::uint64_t>());
    } else if (size->is_number_integer() && size->get<std::int64_t>() >= 0) {
      entry.size = size->get<std::int64_t>();
    }
  }
  return entry;
}

// A JSON array of objects as entries; none when it is not an array of objects.
std::optional<std::vector<ShareEntry>> EntriesOf(const Json& list) {
  if (!list.is_array()) return std::nullopt;
  std::vector<ShareEntry> entries;
  entries.reserve(list.size());
  for (const Json& element : list) {
    // One non-object element discards the whole list, not just that element.
    if (!element.is_object()) return std::nullopt;
    entries.push_back(EntryOf(element));
  }
  return entries;
}

Json Parse(std::string_view text) {
  // With exceptions off, malformed input gives a discarded value, which is neither array nor
  // object, so every caller falls through to its empty result.
  return Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
}

Text ErrorNumberIn(const Json& answer) {
  if (!answer.is_object()) return Text();
  const auto it = answer.find("errno");
  return it == answer.end() ? Text() : DigitsOf(*it);
}

}  // namespace

// Returns the offset just past the JSON value starting at `start`, or npos when it is unterminated
// or too deep. For "[{"a":1}],x" from 0, depth climbs to 2 and the "]" at 8 returns it to 0,
// giving 9.
std::size_t JsonValueEnd(std::string_view text, std::size_t start) {
  int depth = 0;
  for (std::size_t i = start; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') {
      // The byte after a backslash is skipped, so an escaped quote does not end the string, and
      // brackets inside strings never change the depth.
      for (++i; i < text.size() && text[i] != '"'; ++i) {
        if (text[i] == '\\') ++i;
      }
      if (i >= text.size()) return std::string_view::npos;
      if (depth == 0) return i + 1;
    } else if (c == '{' || c == '[') {
      if (++depth > kDeepestNesting) return std::string_view::npos;
    } else if (c == '}' || c == ']') {
      // Returns `i` itself, not `i + 1`, so for "5}" the value is "5". A scalar that runs to the
      // end of the text has no terminator and gives npos.
      if (depth == 0) return i;  // a scalar ended by its container
      if (--depth == 0) return i + 1;
    } else if (depth == 0 && (c == ',' || c == ' ' || c == '\t' || c == '\r' || c == '\n')) {
      return i;  // a scalar ended
    }
  }
  return std::string_view::npos;
}

std::optional<std::vector<ShareEntry>> PageFileList(std::string_view pageUtf8) {
  constexpr std::string_view kKey = "\"file_list\":";
  const std::size_t key = pageUtf8.find(kKey);
  if (key == std::string_view::npos) return std::nullopt;
  std::size_t start = key + kKey.size();
  while (start < pageUtf8.size() && (pageUtf8[start] == ' ' || pageUtf8[start] == '\t')) ++start;
  const std::size_t end = JsonValueEnd(pageUtf8, start);
  if (end == std::string_view::npos || end <= start) return std::nullopt;
  const Json value = Parse(pageUtf8.substr(start, end - start));
  if (value.is_array()) return EntriesOf(value);
  if (value.is_object()) {
    if (const auto list = value.find("list"); list != value.end()) return EntriesOf(*list);
  }
  return std::nullopt;
}

ListingAnswer ReadListing(std::string_view answer) {
  const Json value = Parse(answer);
  // A non-object answer or one without "errno" gives an empty errorNumber. Entries stay nullopt
  // unless "list" is an array of objects.
  ListingAnswer listing{.errorNumber = ErrorNumberIn(value), .entries = std::nullopt};
  if (value.is_object()) {
    if (const auto list = value.find("list"); list != value.end()) {
      listing.entries = EntriesOf(*list);
    }
  }
  return listing;
}

LinkAnswer ReadLinks(std::string_view answer) {
  const Json value = Parse(answer);
  LinkAnswer links{.errorNumber = ErrorNumberIn(value), .links = {}};
  if (!value.is_object()) return links;
  const auto list = value.find("list");
  if (list == value.end() || !list->is_array()) return links;
  for (const Json& element : *list) {
    // Unlike EntriesOf, bad elements are skipped one by one. A link is kept whenever its fs_id
    // gives digits, even with an empty address.
    if (!element.is_object()) continue;
    const auto id = element.find("fs_id");
    if (id == element.end()) continue;
    FileLink link{.fsId = DigitsOf(*id), .address = StringOf(element, "dlink")};
    if (!link.fsId.empty()) links.links.push_back(std::move(link));
  }
  return links;
}

}  // namespace quorvel
