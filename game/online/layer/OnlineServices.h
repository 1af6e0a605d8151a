#pragma once
// OnlineServices: the online layer's answer to what the game object asks of
// it (game::IOnlineServices). It keeps the log of the local notifications
// the game scheduled (in the user folder) and, over the program's social
// library, makes, runs and ends the social-network manager; SocialNetworks()
// is the manager as the windows reach it. Without a library (null) there is
// no manager. The other requests keep the null form's answers until their
// parts of the layer exist. Main thread only.

#include <map>
#include <memory>
#include <string>

#include "game/online/OnlineServices.h"
#include "game/online/layer/SNSManager.h"
#include "game/online/layer/SocialNetworksAnswer.h"

namespace sociallib {
class ClientSNSInterface;
}

namespace game {
class GameClock;
}

namespace game::sns {

class OnlineServices : public NullOnlineServices {
public:
    OnlineServices(const GameClock& clock, sociallib::ClientSNSInterface* library = nullptr,
                   SNSManager::Host host = {});
    ~OnlineServices() override;

    void SetSNSText(int kind, const std::string& text) override;

    void CreateLocalNotificationManager() override;
    void StartLocalNotifications() override;
    void SaveLocalNotifications() override;
    void RefreshLocalNotifications() override;

    void CreateSNSManager() override;
    bool HasSNSManager() const override { return m_manager != nullptr; }
    // The shares other threads asked for, then one step of the manager.
    void UpdateSNS() override;
    void DestroySNSManager() override;

    ISocialNetworks& SocialNetworks() { return m_networks; }
    SNSManager* Manager() const { return m_manager.get(); }

private:
    const GameClock& m_clock;
    sociallib::ClientSNSInterface* m_library;
    SNSManager::Host m_host;
    std::map<int, std::string> m_texts;
    SocialNetworksAnswer m_networks;
    std::unique_ptr<SNSManager> m_manager;
};

}  // namespace game::sns
