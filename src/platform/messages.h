// The program's messages in the user's language, looked up the way the system looks them up: on
// Linux in GNU gettext's catalog of the program's text domain, in the language that LANGUAGE,
// LC_ALL, LC_MESSAGES and LANG choose; on Windows in the string tables of the program's resources,
// in the user's UI language (GetUserDefaultUILanguage). A message is asked for by its number in
// the string tables and its English text, which is also gettext's key and the text when the
// catalog has no translation of it. Texts are UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace quorvel::platform {

// The catalog that OpenMessageCatalog chose.
struct MessageCatalog {
  std::string domain{};   // gettext's text domain (Linux)
  unsigned language = 0;  // the language of the string tables read (Windows): a LANGID
};

// The user's catalog of `domain`. Linux: sets the locale's LC_MESSAGES from the environment (and no
// other category, so numbers are written as before) and reads the domain's catalogs from
// `directory`, relative to the folder above the program's own (as installed, /usr for
// /usr/bin/quorvel-cli): <directory>/<language>/LC_MESSAGES/<domain>.mo. Windows: the
// string tables of the program's own module, in simplified Chinese when the primary language of
// the user's UI language is Chinese, else in US English; `domain` and `directory` are not used.
MessageCatalog OpenMessageCatalog(std::string_view domain, std::string_view directory);

// The catalog's text for the message numbered `id` whose English text is `english`; `english`
// itself when the catalog has none.
std::string CatalogText(const MessageCatalog& catalog, unsigned id, const char* english);

}  // namespace quorvel::platform
