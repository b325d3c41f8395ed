#include "app/resolve_button.h"

#include "app/boxes.h"

namespace quorvel {

void ResolveShareLink(ResolverState& state, const Text& apiHost) {
  const ResolvedShare share = ResolveShare(GetBoxText(Box::kShare), apiHost);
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
