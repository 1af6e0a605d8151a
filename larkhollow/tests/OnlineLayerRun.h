#pragma once
// An in-process run's online layer as the program makes it: the social
// library reading the shipped data, and the layer over it for the game,
// given to the game's services with a reachable network and the run's
// tracking client. Both outlive the run. `makeAdapter`, when set, makes the
// library's network adapters in place of its own table.

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "game/application/Game.h"
#include "larkhollow/OnlineLayer.h"
#include "larkhollow/tests/HeadlessRun.h"
#include "larkhollow/tests/ProgramRun.h"
#include "larkhollow/tests/RunTracking.h"
#include "lib/ovsociallib/src/SocialLibrary.h"

namespace larktest {

inline void AddOnlineLayer(Game& game, Game::Services& services,
                           std::unique_ptr<sociallib::ClientSocialLibrary>& social,
                           std::unique_ptr<app::ProgramOnlineLayer>& layer,
                           std::function<std::unique_ptr<sociallib::SNSWrapperBase>(int)> makeAdapter = {}) {
    sociallib::ClientSNSInterface::Settings settings;
    settings.readFile = [](const char* name) { return ReadText(std::string(LARK_DATA_DIR) + "/" + name); };
    settings.makeAdapter = std::move(makeAdapter);
    social = std::make_unique<sociallib::ClientSocialLibrary>(std::move(settings));
    services.social = social.get();
    services.isNetworkReachable = [] { return true; };
    services.tracking = RunTracking();
    layer = std::make_unique<app::ProgramOnlineLayer>(game, *social);
    layer->AddTo(services);
}

}  // namespace larktest
