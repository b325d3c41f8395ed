// Shell open on Linux: the desktop's handler for the address, through Qt.
//
// Not done here that ShellExecuteA would do:
//   - starting a program by its name, or a document by its path through the file associations
//     of Windows: the target goes to Qt as an address (QUrl), and the desktop's handler for it
//     decides what opens;
//   - the show command (SW_SHOWNORMAL): the handler shows its window as it likes.
#include "platform/shell.h"

#include <QDesktopServices>
#include <QUrl>

#include "platform/linux/codepage_qstring.h"

namespace quorvel::platform {

void ShellOpen(const Text& target) {
  QString address = qt::TextToQString(target.view());
  // A browser on Windows reads a backslash in the address's path as a slash; the desktop's
  // browser here would not, so the address reaches it with slashes.
  for (qsizetype i = 0; i < address.size() && address[i] != u'?' && address[i] != u'#'; ++i) {
    if (address[i] == u'\\') address[i] = u'/';
  }
  QDesktopServices::openUrl(QUrl(address, QUrl::TolerantMode));
}

}  // namespace quorvel::platform
