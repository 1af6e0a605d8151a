#include "larkhollow/OnlineLayer.h"

#include <utility>

#include "app/CommunityBridge.h"
#include "game/contracts/QuestEvents.h"
#include "game/contracts/Session.h"
#include "game/online/TrackingServices.h"
#include "lib/ovsociallib/src/SocialLibrary.h"

namespace app {

void ShellCommunityScreen::GetSavedLogin(std::string& user, std::string& password) {
    user.clear();
    password.clear();
    if (CommunityBridge* bridge = CommunityBridge::Instance()) bridge->GetSavedCommunityLogin(user, password);
}

void ShellCommunityScreen::OpenLogin(int, int, int, Credentials answer) {
    CommunityBridge* bridge = CommunityBridge::Instance();
    if (bridge == nullptr) return;
    // The bridge hands the login over when its screen closes.
    bridge->SetCommunityLoginCallback(std::move(answer));
    bridge->StartOVLive(0, 0.0f, 0.0f);
}

void ShellCommunityScreen::SignOut() {
    if (CommunityBridge* bridge = CommunityBridge::Instance()) bridge->LogoutOVLive();
}

ProgramOnlineLayer::ProgramOnlineLayer(Game& game, sociallib::ClientSocialLibrary& social)
    : m_game(game), m_social(social) {}

void ProgramOnlineLayer::AddTo(Game::Services& services) {
    game::sns::SNSHost host;
    host.community = &m_community;
    host.questEvent = [game = &m_game](int kind, int object, int value) {
        game->GetSession().questEvents.NotifyEvent(kind, object, value);
    };
    if (game::ITrackingServices* tracking = services.tracking) {
        host.track = [tracking](int eventId, const std::vector<game::TrackingValue>& values) {
            tracking->SendEventValues(eventId, values);
        };
    }
    m_online =
        std::make_unique<game::sns::OnlineServices>(m_game.GetClock(), &m_social.Client(), std::move(host));
    services.online = m_online.get();
    services.socialNetworks = &m_online->SocialNetworks();
}

}  // namespace app
