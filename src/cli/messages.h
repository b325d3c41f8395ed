// The command line's messages for people: each names a text of messages.inc, and is shown in
// English (to scripts, in JSON) or in the user's language (a catalog of platform/messages.h), with
// its arguments filled in where the text has {0}, {1}, ...
#pragma once

#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvel::cli {

enum class MessageId : unsigned {
#define QUORVEL_MESSAGE(name, english) name,
#include "cli/messages.inc"
#undef QUORVEL_MESSAGE
};

// A message and its arguments (UTF-8), to be worded where it is shown.
struct Message {
  MessageId id;
  std::vector<std::string> args{};
  bool operator==(const Message&) const = default;
};

// The English text of `id`, with its {N} marks.
const char* EnglishText(MessageId id);

// The number of `id`'s entry in the Windows string tables: its place in messages.inc, from 1.
unsigned StringTableId(MessageId id);

// `pattern` with each {N} replaced by args[N]; a {N} with no argument, and any other brace, stays.
//   FillIn("{1} of {0}", {"a", "b"}) == "b of a"
std::string FillIn(std::string_view pattern, std::span<const std::string> args);

// A text in English, for JSON and the exports, and in the user's language, for people.
struct Wording {
  std::string english{};
  std::string user{};
  bool empty() const { return english.empty(); }
};

// The user's text of a message, given its string-table number and its English text (which it
// returns when it has no translation).
using Translate = std::function<std::string(unsigned id, const char* english)>;

// Words messages in English and through `translate` in the user's language; in English alone
// when it is empty.
class Wordings {
 public:
  explicit Wordings(Translate translate) : translate_(std::move(translate)) {}

  // The message's text in both languages, each with its arguments filled in.
  Wording Word(const Message& message) const;
  // The message `id` with arguments that are worded themselves (a reason within a reason).
  Wording Word(MessageId id, std::initializer_list<Wording> args) const;
  // The message's text in the user's language only.
  std::string User(const Message& message) const { return Word(message).user; }

 private:
  std::string UserText(MessageId id) const;

  Translate translate_;
};

}  // namespace quorvel::cli
