#pragma once
// What the downloaded-quest program runs share: the game's services (the
// file downloads, the shell's real device check, a network) and the shell
// pointed at the test's larkserver (its certificate trusted, its redirect
// host) while the run lasts.

#include <functional>
#include <string>
#include <utility>

#include "app/ShellLinks.h"
#include "game/application/Game.h"
#include "game/onlinecore/FileDownloads.h"
#include "server/testing/ServerFixture.h"
#include "webtools/OvWebTools.h"

namespace larktest {

inline Game::Services DownloadedQuestServices(game::IFileDownloads& downloads) {
    Game::Services services;
    services.fileDownloads = &downloads;
    services.checkCrossPromo = [](const std::string& game, std::function<void()> yes,
                                  std::function<void()> no, std::function<void()> failed) {
        app::StartCrossPromoCheck(game.c_str(), std::move(yes), std::move(no), std::move(failed));
    };
    services.isNetworkReachable = [] { return true; };
    return services;
}

class ShellOnServer {
public:
    explicit ShellOnServer(const larkserver_test::ServerFixture& server) {
        ovwebtools::SetCAFile(server.caFile());
        app::SetRedirectHost(server.servicesUrl());
    }
    ~ShellOnServer() {
        app::SetRedirectHost("");
        ovwebtools::SetCAFile("");
    }
    ShellOnServer(const ShellOnServer&) = delete;
    ShellOnServer& operator=(const ShellOnServer&) = delete;
};

}  // namespace larktest
