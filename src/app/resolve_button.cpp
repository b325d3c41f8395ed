#include "app/resolve_button.h"

#include "app/boxes.h"
#include "resolver/extraction_code.h"

namespace quorvel {

void ResolveShareLink(ResolverState& state, const Text& apiHost) {
  // A share text that carries an extraction code is unlocked first; any other text is the
  // address, used as it stands.
  const Text shareText = GetBoxText(Box::kShare);
  const ShareText given = ReadShareText(shareText);
  const ResolvedShare share = given.code.empty()
                                  ? ResolveShare(shareText, apiHost)
                                  : ResolveShareWithCode(given.address, given.code, apiHost);
  state.sharePage = share.page;
  SetBoxText(Box::kResult, state.sharePage);
  if (!share.accepted) {
    SetBoxText(Box::kResult, ResolveFailureMessage());
    return;
  }
  state.resolvedAddress = share.address;
  SetBoxText(Box::kResult, state.resolvedAddress);
}

}  // namespace quorvel
