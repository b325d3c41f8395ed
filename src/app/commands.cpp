#include "app/commands.h"

#include <algorithm>
#include <string_view>

#include "app/boxes.h"
#include "app/clipboard_text.h"
#include "platform/shell.h"
#include "platform/ui.h"

namespace quorvel {

void CopyResult() {
  const Text text = GetBoxText(Box::kResult);
  if (CompareText(text, Text()) == 0) return;
  if (WriteClipboardText(text)) platform::ShowMessageBox(kCopiedMessage, kCopiedCaption);
}

bool IsWebAddress(const Text& text) {
  return CompareText(ToLower(TextLeft(text, 5)), "http:") == 0 ||
         CompareText(ToLower(TextLeft(text, 6)), "https:") == 0;
}

Text LineAt(const Text& text, int offset) {
  const std::string_view whole = text.view();
  const std::size_t at = std::min(static_cast<std::size_t>(std::max(offset, 0)), whole.size());
  // After the last CR LF that ends at or before the offset.
  std::size_t start = 0;
  if (at >= 2) {
    if (const std::size_t lineBreak = whole.rfind("\r\n", at - 2);
        lineBreak != std::string_view::npos) {
      start = lineBreak + 2;
    }
  }
  const std::size_t end = std::min(whole.find("\r\n", start), whole.size());
  return Text(whole.substr(start, end - start));
}

void OpenResultInBrowser() {
  const Text line = LineAt(GetBoxText(Box::kResult), GetBoxCaret(Box::kResult));
  if (IsWebAddress(line)) platform::ShellOpen(line);
}

}  // namespace quorvel
