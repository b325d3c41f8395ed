#include "app/resolve_button.h"

#include "app/boxes.h"
#include "resolver/extraction_code.h"
#include "resolver/codepage.h"

namespace quorvel {

Text ResolveFailureMessage() {
  return ConcatText({
      // 解析失败：
      "\xBD\xE2\xCE\xF6\xCA\xA7\xB0\xDC\xA3\xBA",
      "\r\n",
      // 原因1
      "\xD4\xAD\xD2\xF2"
      "1",
      "\r\n",
      // 该文件短时间重复解析3次以上就会失败，请过一会儿在来重新解析该地址。
      "\xB8\xC3\xCE\xC4\xBC\xFE\xB6\xCC\xCA\xB1\xBC\xE4\xD6\xD8\xB8\xB4\xBD\xE2\xCE\xF6"
      "3\xB4\xCE\xD2\xD4\xC9\xCF\xBE\xCD\xBB\xE1\xCA\xA7\xB0\xDC\xA3\xAC\xC7\xEB\xB9\xFD\xD2\xBB"
      "\xBB\xE1\xB6\xF9\xD4\xDA\xC0\xB4\xD6\xD8\xD0\xC2\xBD\xE2\xCE\xF6\xB8\xC3\xB5\xD8\xD6\xB7"
      "\xA1\xA3",
      "\r\n",
      // 原因2：
      "\xD4\xAD\xD2\xF2"
      "2\xA3\xBA",
      "\r\n",
      // 该地址有可能已经失效，请重新更换地址。
      "\xB8\xC3\xB5\xD8\xD6\xB7\xD3\xD0\xBF\xC9\xC4\xDC\xD2\xD1\xBE\xAD\xCA\xA7\xD0\xA7\xA3\xAC"
      "\xC7\xEB\xD6\xD8\xD0\xC2\xB8\xFC\xBB\xBB\xB5\xD8\xD6\xB7\xA1\xA3",
  });
}

Text ShownAddress(const Text& address) { return ReplaceText(address, "/", "\\"); }

void ResolveShareLink(ResolverState& state, const Text& apiHost) {
  // A share text that carries an extraction code is unlocked first; any other text is the
  // address, used as it stands, unless it names the page that asks for the code: that page holds
  // no share, so the share's own address is asked for.
  const Text shareText = GetBoxText(Box::kShare);
  const ShareText given = ReadShareText(shareText);
  const ShareText share = given.code.empty() && !given.fromCodePage
                              ? ShareText{.address = shareText}
                              : given;
  Text address;
  const ShareOutcome outcome =
      ResolveShare(share,
                   ResolveOptions{.apiHost = apiHost, .checkAnswers = false, .firstFileOnly = true},
                   [&address](const ShareFile& file) { address = Utf8ToLocal(Text(file.address)); });
  state.sharePage = outcome.page;
  SetBoxText(Box::kResult, state.sharePage);
  if (!outcome.accepted) {
    SetBoxText(Box::kResult, ResolveFailureMessage());
    return;
  }
  state.resolvedAddress = ShownAddress(address);
  SetBoxText(Box::kResult, state.resolvedAddress);
}

}  // namespace quorvel
