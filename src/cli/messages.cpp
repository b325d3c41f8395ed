/*
 * Holds the English texts of messages.inc and fills in their {N} arguments. Wordings turns a
 * message into its English text and, through the Translate function, its text in the user's
 * language, filling in the same arguments in each.
 */
#include "cli/messages.h"

#include <algorithm>
#include <cstddef>

namespace quorvel::cli {
namespace {

// The texts are expanded in the same order as the MessageId enumerators, so an id cast to an index
// finds its own text.
constexpr const char* kEnglish[] = {
#define QUORVEL_MESSAGE(name, english) english,
#include "cli/messages.inc"
#undef QUORVEL_MESSAGE
};

}  // namespace

const char* EnglishText(MessageId id) { return kEnglish[static_cast<std::size_t>(id)]; }

unsigned StringTableId(MessageId id) { return static_cast<unsigned>(id) + 1; }

std::string FillIn(std::string_view pattern, std::span<const std::string> args) {
  std::string filled;
  std::size_t at = 0;
  while (at < pattern.size()) {
    const std::size_t open = pattern.find('{', at);
    const std::size_t close = pattern.find('}', open);
    // When no complete brace pair is left, the rest of the pattern is copied whole after the loop.
    if (open == std::string_view::npos || close == std::string_view::npos) break;
    filled.append(pattern.substr(at, open - at));
    const std::string_view number = pattern.substr(open + 1, close - open - 1);
    std::size_t index = 0;
    // Only one or two digits count as an argument number, so {7} and {12} can be replaced but
    // {123} stays as written.
    bool isNumber = !number.empty() && number.size() < 3;
    for (const char c : number) {
      isNumber = isNumber && c >= '0' && c <= '9';
      index = index * 10 + static_cast<std::size_t>(c - '0');
    }
    if (isNumber && index < args.size()) {
      filled.append(args[index]);
      at = close + 1;
    } else {
      // An unmatched brace is kept, and scanning resumes just after it, so "{{0}" gives "{"
      // followed by args[0].
      filled.push_back('{');
      at = open + 1;
    }
  }
  filled.append(pattern.substr(std::min(at, pattern.size())));
  return filled;
}

std::string Wordings::UserText(MessageId id) const {
  // Without a translation function, the user's text is the English one.
  if (!translate_) return EnglishText(id);
  return translate_(StringTableId(id), EnglishText(id));
}

Wording Wordings::Word(const Message& message) const {
  return {.english = FillIn(EnglishText(message.id), message.args),
          .user = FillIn(UserText(message.id), message.args)};
}

Wording Wordings::Word(MessageId id, std::initializer_list<Wording> args) const {
  std::vector<std::string> english;
  std::vector<std::string> user;
  for (const Wording& arg : args) {
    english.push_back(arg.english);
    user.push_back(arg.user);
  }
  return {.english = FillIn(EnglishText(id), english), .user = FillIn(UserText(id), user)};
}

}  // namespace quorvel::cli
