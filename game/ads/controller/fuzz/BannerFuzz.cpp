// libFuzzer target: the banner list walk over arbitrary answers, and the
// web banner's link policy over arbitrary addresses. The first byte picks
// which. No network can serve a banner (the simulated ones are unreachable)
// and no web view can be made, so every walk ends with no banner, nothing
// placed and at most one network asked per token. An address is loaded in
// the view only on the listed prefixes; a "video:" target starts the video
// only over https or loopback http.

#include <cstddef>
#include <cstdint>
#include <string>

#include "game/ads/controller/AdViewController.h"
#include "game/ads/controller/fuzz/ControllerParts.h"
#include "platform/web/WebAddress.h"

namespace {

bool BeginsWith(const std::string& text, const std::string& prefix) {
    return text.rfind(prefix, 0) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] % 2 == 0) {
        static adfuzz::ControllerParts parts;
        game::ads::AdViewController& controller = *parts.controller;
        controller.ReadBannerAnswer(text);
        // Each network asked fails at the next pump; a list has at most one token per byte.
        for (std::size_t i = 0; i <= size + 2; ++i) parts.networks.Pump();
        if (controller.BannerIsVisible() || controller.NetworkBannerView() != 0 ||
            controller.WebBanner() != nullptr || controller.IsInVideoAd())
            __builtin_trap();
        controller.HideBanner();
        if (controller.AdType() < 0 || controller.AdType() > 5) __builtin_trap();
        return 0;
    }
    using game::ads::BannerLinkAction;
    const game::ads::BannerLinkBases bases{
        "https://ads.test", "https://site.test/", {"https://store.test/apps/"}};
    const BannerLinkAction action = game::ads::ClassifyBannerLink(text, bases);
    if (action == BannerLinkAction::kLoad) {
        const bool listed = BeginsWith(text, "https://ads.test/redir/") || BeginsWith(text, "browser:");
        if (!listed) __builtin_trap();
    }
    if (action == BannerLinkAction::kVideo) {
        if (!BeginsWith(text, "video:")) __builtin_trap();
        const std::string target = text.substr(6);
        if (game::ads::IsVideoAddressAllowed(target)) {
            const std::string scheme = platform::SchemeOf(target);
            if (scheme != "https" && scheme != "http") __builtin_trap();
        }
    }
    if (action == BannerLinkAction::kGoto && !BeginsWith(text, "goto:")) __builtin_trap();
    return 0;
}
