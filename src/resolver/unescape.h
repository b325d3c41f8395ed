// File-name unescaping. A file name in the service's answer holds JSON-style escapes ("\u"
// and four hexadecimal digits, or a backslash before another character). The script host's
// JScript engine decodes them: the name becomes a string literal of a one-line script whose
// function returns unescape() of it.
#pragma once

#include "textkit/text.h"

namespace quorvel {

// `escapedName` with its escapes decoded, in the ANSI code page. CR LF pairs survive; a
// carriage return at the very start is dropped. The empty text when the script host is not
// available or rejects the script (for instance for a line feed without a carriage return
// before it, a carriage return elsewhere, or a final single backslash). Whatever its bytes, the
// name stays inside the literal: every apostrophe in it, as the script reads it, stands in the
// literal as ’ (U+2019) and comes back as an apostrophe, and a name whose last byte would take
// the literal's closing apostrophe along gives the empty text without a script being run.
Text UnescapeName(const Text& escapedName);

}  // namespace quorvel
