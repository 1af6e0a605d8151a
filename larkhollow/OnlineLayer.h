#pragma once
// The game's online layer in the program: the layer's answer to the game's
// online services over the program's social library (its social-network
// manager stepping the library's queue once a frame), that manager as the
// windows' social networks, and the shell's community screens (the kept
// community login, the login screen and its sign-out) as the manager's.

#include <memory>

#include "game/application/Game.h"
#include "game/online/layer/CommunityScreen.h"
#include "game/online/layer/OnlineServices.h"

namespace sociallib {
class ClientSocialLibrary;
}

namespace app {

// The community screens of the shell's community bridge (none without one).
class ShellCommunityScreen : public game::sns::ICommunityScreen {
public:
    void GetSavedLogin(std::string& user, std::string& password) override;
    void OpenLogin(int language, int width, int height, Credentials answer) override;
    void SignOut() override;
};

class ProgramOnlineLayer {
public:
    // Over `game`, made for it, and the social library, which outlive it.
    ProgramOnlineLayer(Game& game, sociallib::ClientSocialLibrary& social);
    ProgramOnlineLayer(const ProgramOnlineLayer&) = delete;
    ProgramOnlineLayer& operator=(const ProgramOnlineLayer&) = delete;

    // Sets services.online and services.socialNetworks. The manager tracks
    // through the services' tracking and reports quest events to the game's
    // session: call it once the rest of `services` is set.
    void AddTo(Game::Services& services);
    game::sns::OnlineServices& Online() { return *m_online; }

private:
    Game& m_game;
    sociallib::ClientSocialLibrary& m_social;
    ShellCommunityScreen m_community;
    std::unique_ptr<game::sns::OnlineServices> m_online;
};

}  // namespace app
