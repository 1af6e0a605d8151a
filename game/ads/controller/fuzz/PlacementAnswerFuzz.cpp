// libFuzzer target: the placement script's answers and the walks over their
// network lists. The first byte picks the placement (interstitial, free
// cash, cinema), the rest is the answer. No network can serve (the
// simulated ones are unreachable, the maker's pages cannot open), so every
// walk must end: idle with no list, nothing on screen, at most one
// no-free-cash alert and none for another placement.

#include <cstddef>
#include <cstdint>
#include <string>

#include "game/ads/controller/AdViewController.h"
#include "game/ads/controller/fuzz/ControllerParts.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static adfuzz::ControllerParts parts;
    game::ads::AdViewController& controller = *parts.controller;
    const platform::AdPlacement placements[] = {platform::AdPlacement::kInterstitial,
                                                platform::AdPlacement::kFreeCash,
                                                platform::AdPlacement::kCinema};
    const platform::AdPlacement placement = placements[data[0] % 3];
    const std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
    parts.alerts = 0;
    controller.ReadPlacementAnswer(placement, body);
    // Each network asked fails at the next pump; a list has at most one token per byte.
    for (std::size_t i = 0; i <= size + 2; ++i) parts.networks.Pump();
    if (controller.HasInterstitialList() || controller.HasFreeCashList() ||
        controller.InterstitialState() != 0 || controller.IsInShowFreeCash() || controller.IsInCinema() ||
        controller.FlurryCallActive() || parts.networks.IsShowing() || parts.page.IsInInterstitial())
        __builtin_trap();
    // At most one alert: an offer wall that fails to open ends the walk without one.
    if (parts.alerts > 1) __builtin_trap();
    if (placement != platform::AdPlacement::kFreeCash && parts.alerts != 0) __builtin_trap();
    return 0;
}
