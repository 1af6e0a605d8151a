#pragma once
// The ad controller of the fuzz targets: no server, so every network fails
// at the next pump and no maker's page opens; the alerts it shows counted,
// its banners made in a view tree of its own.

#include <memory>
#include <string>

#include "game/ads/controller/AdViewController.h"
#include "game/ads/controller/OrvelleInterstitial.h"
#include "platform/ads/SimAdNetworks.h"
#include "platform/web/MainLoopTimers.h"
#include "platform/web/UrlLoader.h"
#include "platform/web/ViewTree.h"

namespace adfuzz {

struct ControllerParts {
    platform::UrlLoader loader;
    platform::MainLoopTimers timers{[] { return 0.0; }};
    platform::SimAdNetworks networks{platform::SimAdSettings{}, timers};
    platform::ViewTree views;
    game::ads::OrvelleInterstitial page{views, game::ads::OrvelleSettings{}};
    int alerts = 0;
    std::unique_ptr<game::ads::AdViewController> controller;

    ControllerParts() {
        game::ads::AdControllerSettings settings;
        settings.log = [](const std::string&) {};
        settings.alert = [this](const std::string&, const std::string&) { ++alerts; };
        settings.views = &views;
        controller = std::make_unique<game::ads::AdViewController>(loader, networks, page, settings);
    }
};

}  // namespace adfuzz
