// The program's messages through GNU gettext (glibc's libintl).
//
// Not done here that the Windows functions would do:
//   - the message's number: gettext finds a translation by its English text alone;
//   - the user's UI language: the locale's environment variables choose instead, and a locale
//     that the system lacks is the "C" locale, whose messages are the English texts;
//   - the program's own resources: the catalogs are files beside the program's installation.
#include "platform/messages.h"

#include <libintl.h>

#include <clocale>
#include <filesystem>
#include <system_error>

namespace quorvel::platform {

MessageCatalog OpenMessageCatalog(std::string_view domain, std::string_view directory) {
  MessageCatalog catalog{.domain = std::string(domain)};
  std::setlocale(LC_MESSAGES, "");
  // The installation's prefix: the folder above the one the running program is in.
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  const std::filesystem::path folder = program.parent_path().parent_path() / directory;
  ::bindtextdomain(catalog.domain.c_str(), folder.c_str());
  // Translations come as UTF-8 whatever the locale's character set.
  ::bind_textdomain_codeset(catalog.domain.c_str(), "UTF-8");
  return catalog;
}

std::string CatalogText(const MessageCatalog& catalog, unsigned /*id*/, const char* english) {
  return ::dgettext(catalog.domain.c_str(), english);
}

}  // namespace quorvel::platform
