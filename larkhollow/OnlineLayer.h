#pragma once
// The game's online layer in the program: the layer's answer to the game's
// online services over the program's social library (its social-network
// manager stepping the library's queue once a frame), that manager as the
// windows' social networks, and the shell's community screens (the kept
// community login, the login screen and its sign-out) as the manager's.
// Its online session manager runs over the online client of --server (none:
// offline): it starts the client, retried every 30 game seconds while the
// network is reachable, and the shell's push registration and support link
// are its (ShellOnline).

#include <functional>
#include <memory>
#include <string>

#include "app/ShellServices.h"
#include "game/application/Game.h"
#include "game/online/services/OnlineServices.h"
#include "game/online/social/CommunityScreen.h"

namespace ovwebtools {
class RequestsInFlight;
}

namespace platform {
class FacebookPackage;
}

namespace sociallib {
class ClientSNSInterface;
class ClientSocialLibrary;
}  // namespace sociallib

namespace zephra {
class IWelcomeScreen;
class Zephra;
}  // namespace zephra

namespace app {

// The community screens of the shell's community bridge (none without one).
class ShellCommunityScreen : public game::sns::ICommunityScreen {
public:
    void GetSavedLogin(std::string& user, std::string& password) override;
    void OpenLogin(int language, int width, int height, Credentials answer) override;
    void SignOut() override;
};

// The shell's Graph requests (open-graph posts) through the Facebook
// package `package` answers at each request (the simulated network of
// --server); without one the request fails at once.
class PackageGraph : public SocialGraph {
public:
    explicit PackageGraph(std::function<platform::FacebookPackage*()> package)
        : m_package(std::move(package)) {}
    void StartGraphRequest(const std::string& method, const std::string& graphPath,
                           const std::vector<std::pair<std::string, std::string>>& parameters,
                           GraphCompletion completion) override;

private:
    std::function<platform::FacebookPackage*()> m_package;
};

// The social library's adapter of one network as the shell's handler of
// the links the system opens into the application; no library (`client`
// answers null) or no adapter of that network: not handled.
class AdapterUrls : public UrlHandler {
public:
    AdapterUrls(int network, std::function<sociallib::ClientSNSInterface*()> client)
        : m_network(network), m_client(std::move(client)) {}
    bool HandleOpenURL(const std::string& url) override;

private:
    int m_network;
    std::function<sociallib::ClientSNSInterface*()> m_client;
};

// The answer to the shell's open-graph post, handed to the social library's
// Facebook adapter: the result's JSON text (empty: none) or the error's text.
class AdapterOpenGraphResponses : public OpenGraphResponses {
public:
    explicit AdapterOpenGraphResponses(std::function<sociallib::ClientSNSInterface*()> client)
        : m_client(std::move(client)) {}
    void OnOpenGraphResponse(const std::string& result, const std::string& error) override;

private:
    std::function<sociallib::ClientSNSInterface*()> m_client;
};

class ProgramOnlineLayer;

// The shell's push registration and support link over the online session
// manager of the layer it uses (made after the shell's services: set once
// the layer exists); without one it registers nothing and links nowhere ("").
class ShellOnline : public OnlineOperations {
public:
    void Use(ProgramOnlineLayer* layer) { m_layer = layer; }
    void RegisterAPNS() override;
    std::string BuildSupportUrl(const std::string& gameCode, const std::string& hashedMac) override;

private:
    ProgramOnlineLayer* m_layer = nullptr;
};

// What the program's online client is: the client (null: none), the server
// it talks to (the support link's redirect server), whether the network may
// be reached, and what follows a start that succeeded.
struct ProgramOnlineClient {
    zephra::Zephra* client = nullptr;
    std::string serverUrl;
    std::function<bool()> reachable;
    std::function<void()> started;
    // The online settings' customer-care sender.
    std::string customerCareSender;
    // The game portal the stories' object pages are on; empty: none.
    std::string gamePortal;
    // The marketing actions' welcome screen; null: the null one.
    zephra::IWelcomeScreen* welcomeScreen = nullptr;
    // The program's count of outstanding requests; null: none counted.
    ovwebtools::RequestsInFlight* inFlight = nullptr;
};

class ProgramOnlineLayer {
public:
    // Over `game`, made for it, and the social library, which outlive it.
    ProgramOnlineLayer(Game& game, sociallib::ClientSocialLibrary& social);
    ProgramOnlineLayer(const ProgramOnlineLayer&) = delete;
    ProgramOnlineLayer& operator=(const ProgramOnlineLayer&) = delete;

    // Sets services.online and services.socialNetworks. The manager tracks
    // through the services' tracking and reports quest events to the game's
    // session, its stories are published through the services' hooks: call
    // it once the rest of `services` is set.
    void AddTo(Game::Services& services, ProgramOnlineClient client = {});
    game::sns::OnlineServices& Online() { return *m_online; }
    const ProgramOnlineClient& Client() const { return m_client; }

private:
    Game& m_game;
    ProgramOnlineClient m_client;
    sociallib::ClientSocialLibrary& m_social;
    ShellCommunityScreen m_community;
    std::unique_ptr<game::sns::OnlineServices> m_online;
};

}  // namespace app
