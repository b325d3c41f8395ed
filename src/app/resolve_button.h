// The resolve button: resolves the share in the share box and shows what came of it.
#pragma once

#include "resolver/resolve.h"
#include "textkit/text.h"

namespace quorvel {

// What the program keeps between two clicks of the resolve button: the last share page, converted
// to code page 936, and the address shown by the last successful resolve.
struct ResolverState {
  Text sharePage;
  Text resolvedAddress;
};

// The resolve button's handler. Reads the share box, resolves it against the endpoint on
// `apiHost` (a share text with an extraction code, in the address or after 提取码 or 密码, is
// unlocked with it first; the address of the page that asks for the code stands for the share's
// own; any other text is used as the address unchanged), shows the converted share page in the
// result box and then replaces it with the download address, or with the failure message when
// the endpoint did not answer "0". Updates `state.sharePage` on every run and
// `state.resolvedAddress` only when the endpoint answered "0".
void ResolveShareLink(ResolverState& state, const Text& apiHost = kApiHost);

// The five-line failure message shown in the result box, in code page 936.
Text ResolveFailureMessage();

// A download address as the result box shows it: with every "/" written as "\", which browsers
// on Windows read as slashes (the link answer's "\/" with the "/" dropped).
//   ShownAddress("http://d.example/f") == "http:\\\\d.example\\f"
Text ShownAddress(const Text& address);

}  // namespace quorvel
