// libFuzzer target: the web app's command links over arbitrary addresses:
// what a "play:" link opens outside always passes the opener's rule, an
// address outside the prefixes and schemes is a page, and the popup's
// Base64 text decodes without bounds trouble.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "lib/ovlive2/ovive2/OViveViewController.h"
#include "platform/web/UrlOpener.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string url(reinterpret_cast<const char*>(data), size);
    static const std::vector<std::string> prefixes = {"https://127.0.0.1/store/apps/",
                                                      "https://127.0.0.1/store/links/"};
    const ovlive2::CommandLink link = ovlive2::ReadCommandLink(url, prefixes);
    switch (link.kind) {
        case ovlive2::LinkKind::kPlayOutside:
            if (url.compare(0, 5, "play:") != 0 || !platform::UrlOpener::CanOpen(link.target))
                __builtin_trap();
            break;
        case ovlive2::LinkKind::kPlayFallback:
            if (platform::UrlOpener::CanOpen(link.target)) __builtin_trap();
            break;
        case ovlive2::LinkKind::kOutside:
            if (url.compare(0, prefixes[0].size(), prefixes[0]) != 0 &&
                url.compare(0, prefixes[1].size(), prefixes[1]) != 0)
                __builtin_trap();
            break;
        case ovlive2::LinkKind::kPopup:
            if (link.popupText.size() > size) __builtin_trap();
            break;
        default:
            break;
    }
    if (link.hasGameId && link.gameId.size() > size) __builtin_trap();
    return 0;
}
