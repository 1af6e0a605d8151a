// libFuzzer target: the maker's interstitial's link policy over arbitrary
// addresses. A page loads only https, "about:" and loopback http; what goes
// outside ("link:", "play:" targets and store links) passes the opener's
// rule, which never lets a file, script or data address through.

#include <cstddef>
#include <cstdint>
#include <string>

#include "game/ads/controller/OrvelleInterstitial.h"
#include "platform/web/UrlOpener.h"
#include "platform/web/WebAddress.h"

namespace {

bool RefusedScheme(const std::string& url) {
    const std::string scheme = platform::SchemeOf(url);
    return scheme == "file" || scheme == "javascript" || scheme == "data" || scheme == "vbscript";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string url(reinterpret_cast<const char*>(data), size);
    using game::ads::PageLinkAction;
    const PageLinkAction action = game::ads::ClassifyPageLink(url);
    if (action == PageLinkAction::kLoad) {
        const std::string scheme = platform::SchemeOf(url);
        if (scheme != "https" && scheme != "about" && scheme != "http") __builtin_trap();
        if (scheme == "http" && !platform::IsAllowedOutsideLink(url, true)) __builtin_trap();
    }
    std::string outside;
    if (action == PageLinkAction::kLinkOut || action == PageLinkAction::kPlay) outside = url.substr(5);
    if (action == PageLinkAction::kStore) outside = url;
    if (!outside.empty() && platform::IsAllowedOutsideLink(outside, true) && RefusedScheme(outside))
        __builtin_trap();
    return 0;
}
