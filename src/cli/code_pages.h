// Texts between the code pages of the command line's world (the console's, the arguments', UTF-8
// for JSON) and the program's own texts in code page 936, called "local" here as in Utf8ToLocal.
// Every conversion passes through UTF-16 (platform/codepage.h); characters a code page lacks
// become its default character ("?"), and bytes that are not valid in the source code page become
// its default character as well (U+FFFD for UTF-8). Bytes already in the wanted code page pass
// unchanged.
#pragma once

#include <string>
#include <string_view>

#include "textkit/text.h"

namespace quorvel::cli {

// `bytes`, written in `codePage`, as a code page 936 text.
Text CodePageToLocal(std::string_view bytes, unsigned codePage);

// The code page 936 `text` written in `codePage`.
std::string LocalToCodePage(const Text& text, unsigned codePage);

// `bytes`, written in `codePage`, as UTF-8.
std::string CodePageToUtf8(std::string_view bytes, unsigned codePage);

// The UTF-8 `utf8` written in `codePage`.
std::string Utf8ToCodePage(std::string_view utf8, unsigned codePage);

}  // namespace quorvel::cli
