// Texts between a code page and UTF-16, over the code-page service: how the program's
// code-page-936 texts cross into the UTF-16 of a window toolkit or a script host, and back.
#pragma once

#include <string>
#include <string_view>

#include "platform/codepage.h"
#include "textkit/text.h"

namespace quorvel::platform {

// The bytes of `text`, read in `codePage`, as UTF-16 units (no terminator). Byte sequences that
// the code page does not know become its default character. Empty for empty input or when the code
// page cannot convert at all.
std::u16string WideFromText(std::string_view text, unsigned codePage = kCodePageGbk);

// The UTF-16 `units` in `codePage`. Characters the code page lacks become its default character
// ("?" in 936); the text ends before a zero unit, like every Text. The empty text for empty input
// or when the code page cannot convert at all.
Text TextFromWide(std::u16string_view units, unsigned codePage = kCodePageGbk);

}  // namespace quorvel::platform
