/*
 * Connects the game's online services to the shell, the social library, the tracking and the
 * online client. The small classes each adapt one interface and look up their bridge, package or
 * adapter when called, so a missing one gives an empty or failed answer. ProgramOnlineLayer::AddTo
 * does the main work: it fills a set of callbacks, builds the OnlineServices from them and then
 * publishes pointers to it in the game's services. ShellOnline reaches the session manager through
 * that layer, so AddTo has to run before the shell's calls come in.
 */
#include "larkhollow/OnlineLayer.h"

#include <json/json.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "app/AppController.h"
#include "app/CommunityBridge.h"
#include "app/MainThread.h"
#include "app/ShellLinks.h"
#include "app/ShellState.h"
#include "game/application/TableManagers.h"
#include "game/contracts/CoppaAccessor.h"
#include "game/contracts/QuestEvents.h"
#include "game/contracts/Session.h"
#include "game/online/session/SyndraManager.h"
#include "game/online/social/SyndraCredentials.h"
#include "game/onlinecore/TrackingServices.h"
#include "game/quests/ExternalQuestManager.h"
#include "larkhollow/OnlineStart.h"
#include "lib/ovsociallib/src/SocialLibrary.h"
#include "lib/ovsociallib/src/adapters/facebook/FacebookSNSWrapper.h"
#include "lib/zephra/source/CrmManager.h"
#include "master_libs/Kesto/System.h"
#include "platform/social/FacebookPackage.h"
#include "webtools/JsonParse.h"

namespace app {

// Both strings are emptied first, so without a bridge the caller reads no login rather than its
// own old text.
void ShellCommunityScreen::GetSavedLogin(std::string& user, std::string& password) {
    user.clear();
    password.clear();
    if (CommunityBridge* bridge = CommunityBridge::Instance()) bridge->GetSavedCommunityLogin(user, password);
}

// The language and the size are not used. Without a bridge the answer is dropped uncalled.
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

void PackageGraph::StartGraphRequest(const std::string& method, const std::string& graphPath,
                                     const std::vector<std::pair<std::string, std::string>>& parameters,
                                     GraphCompletion completion) {
    // Asked again for each request, as the package may come or go between two of them.
    platform::FacebookPackage* package = m_package ? m_package() : nullptr;
    if (package == nullptr) {
        // Here the completion runs before StartGraphRequest returns, so a caller must be ready for
        // an answer inside its own call.
        if (completion) completion(std::string(), "no Facebook package");
        return;
    }
    // The package's paths start after the Graph root.
    const std::string path = !graphPath.empty() && graphPath[0] == '/' ? graphPath.substr(1) : graphPath;
    package->StartGraphRequest(
        path, parameters, method,
        [completion](const Json::Value* result, const platform::FacebookError* error) {
            if (!completion) return;
            // A failure must carry some text, since OnOpenGraphResponse takes an empty error for
            // success; a blank description therefore gets a general one.
            if (error != nullptr)
                return completion(std::string(),
                                  error->description.empty() ? "Graph request failed" : error->description);
            // Success has an empty error text; a null result becomes an empty result text.
            completion(result != nullptr ? result->toStyledString() : std::string(), std::string());
        });
}

bool AdapterUrls::HandleOpenURL(const std::string& url) {
    sociallib::ClientSNSInterface* client = m_client ? m_client() : nullptr;
    sociallib::SNSWrapperBase* adapter = client != nullptr ? client->adapter(m_network) : nullptr;
    return adapter != nullptr && adapter->handleOpenURL(url);
}

void AdapterOpenGraphResponses::OnOpenGraphResponse(const std::string& result, const std::string& error) {
    sociallib::ClientSNSInterface* client = m_client ? m_client() : nullptr;
    // The cast gives null both for a missing adapter and for one of another type, so a single test
    // below covers both.
    auto* facebook =
        client != nullptr
            ? dynamic_cast<sociallib::FacebookSNSWrapper*>(client->adapter(sociallib::CLIENT_SNS_FACEBOOK))
            : nullptr;
    if (facebook == nullptr) return;
    // An error text wins: the result is not looked at when both are given.
    if (!error.empty()) {
        platform::FacebookError failed;
        failed.description = error;
        facebook->Platform().getShellResponse(nullptr, &failed);
        return;
    }
    Json::Value parsed;
    // Text that is not readable JSON is passed on as a null result with a null error, not as a
    // failure.
    const bool read = ovwebtools::ReadJson(result, parsed);
    facebook->Platform().getShellResponse(read ? &parsed : nullptr, nullptr);
}

// Only keeps the references. m_online stays empty until AddTo, and Online() dereferences it, so it
// must not be called earlier.
ProgramOnlineLayer::ProgramOnlineLayer(Game& game, sociallib::ClientSocialLibrary& social)
    : m_game(game), m_social(social) {}

void ShellOnline::RegisterAPNS() {
    if (m_layer == nullptr) return;
    // The layer can exist without a session manager; the registration is then skipped and not
    // remembered for later.
    if (game::sns::CSyndraManager* manager = m_layer->Online().Syndra()) manager->RegisterPush();
}

std::string ShellOnline::BuildSupportUrl(const std::string& gameCode, const std::string& hashedMac) {
    if (m_layer == nullptr) return {};
    const ProgramOnlineClient& client = m_layer->Client();
    return game::sns::BuildCustomerCareUrl(client.serverUrl, gameCode, hashedMac, client.client);
}

void ProgramOnlineLayer::AddTo(Game::Services& services, ProgramOnlineClient client) {
    // Stored first, because the code below and Client() read the member; the parameter is empty
    // after the move.
    m_client = std::move(client);
    game::sns::SNSHost host;
    host.community = &m_community;
    // Captures the game's address, which is sound because the game outlives this layer.
    host.questEvent = [game = &m_game](int kind, int object, int value) {
        game->GetSession().questEvents.NotifyEvent(kind, object, value);
    };
    // Without a tracking service host.track stays empty.
    if (game::ITrackingServices* tracking = services.tracking) {
        host.track = [tracking](int eventId, const std::vector<game::TrackingValue>& values) {
            tracking->SendEventValues(eventId, values);
        };
    }
    host.publishStory = services.publishOpenGraph;
    host.crossPromotionTracking = services.sendCrossPromotionTracking;
    // The portal is copied into the callback; an empty one leaves storyPortal unset.
    if (!m_client.gamePortal.empty()) host.storyPortal = [portal = m_client.gamePortal] { return portal; };
    // The host holds a pointer to m_community. That member is declared before m_online, so it is
    // destroyed after the services that use it.
    m_online =
        std::make_unique<game::sns::OnlineServices>(m_game.GetClock(), &m_social.Client(), std::move(host));
    game::sns::SyndraProgram program;
    program.client = m_client.client;
    program.reachable = m_client.reachable;
    // Read at each call, so a token that arrives after AddTo is still seen; without a controller
    // it is empty.
    program.pushToken = [] {
        AppController* controller = AppController::SharedInstance();
        return controller != nullptr ? std::string(controller->GetShellState().pushDeviceToken)
                                     : std::string();
    };
    program.coppaLimited = [game = &m_game] { return game->GetSession().coppaAccessor.IsCoppaLimited(); };
    program.hasExternalQuests = [] { return CExternalQuestManager::GetInstance() != nullptr; };
    program.clientStarted = m_client.started;
    program.log = [](const std::string& line) {
        std::fprintf(stderr, "larkhollow: %s\n", line.c_str());
        std::fflush(stderr);
    };
    program.describeStartFailure = &DescribeStartFailure;
    program.customerCareSender = m_client.customerCareSender;
    program.inFlight = m_client.inFlight;
    // The list is built anew at each call, so it follows the manager's current items; no manager
    // gives an empty list.
    program.freeGiftTemplates = [] {
        std::vector<int> templates;
        if (const CFreeGiftManager* gifts = CFreeGiftManager::GetInstance())
            for (const auto& [id, gift] : gifts->GetItems()) templates.push_back(gift->GetTemplateId());
        return templates;
    };
    program.readFeed = [](const std::string& xml) {
        if (CExternalQuestManager* quests = CExternalQuestManager::GetInstance()) quests->ReadFeed(xml);
    };
    m_online->SetSyndraProgram(std::move(program));
    // Marketing links pass the opener's rule twice: here, and in the opener.
    game::sns::CrmRewardHost rewards;
    rewards.isAllowedLink = &IsAllowedServerLink;
    rewards.openLink = services.openLink;
    // The session is fetched inside the callback, at the time new items arrive, not when AddTo
    // runs.
    rewards.newItems = [game = &m_game] { game->GetSession().townHudServices.MarkNewInventoryItem(); };
    m_online->SetRewardHost(std::move(rewards));
    // Without an online client, CrmManager is not configured here at all.
    if (m_client.client != nullptr) {
        // The actions' impressions are kept beside the player's save.
        zephra::CrmManager::Settings crm;
        crm.documentsFolder = kesto::System::GetUserFolder(nullptr);
        crm.isAllowedServerLink = &IsAllowedServerLink;
        crm.welcomeScreen = m_client.welcomeScreen;
        // The welcome screen is the main thread's; its downloads go there.
        crm.runOnMainThread = [](std::function<void()> work) { MainQueue().Post(std::move(work)); };
        zephra::CrmManager::GetInstance()->Configure(std::move(crm));
    }
    // Both pointers refer to objects m_online owns: they hold as long as this layer lives and
    // AddTo is not called again, which would replace them.
    services.online = m_online.get();
    services.socialNetworks = &m_online->SocialNetworks();
}

}  // namespace app
