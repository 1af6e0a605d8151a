// Game: the object itself: made and deleted, given the shell's neighbours
// (SetServices), and each neighbour or the default that stands in for it.

#include "game/application/Game.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "game/actors/ParticleSystem2D.h"
#include "game/ads/AdServices.h"
#include "game/application/ExternalQuestScreens.h"
#include "game/application/GameNotifications.h"
#include "game/application/GameOptionsServices.h"
#include "game/application/GameShared.h"
#include "game/application/QuestSideGui.h"
#include "game/application/RateGameGui.h"
#include "game/application/SNSSelectionBubbleGui.h"
#include "game/application/answers/GuiServices.h"
#include "game/application/answers/PlayerServices.h"
#include "game/application/answers/PurchaseProducts.h"
#include "game/contracts/BuildingActions.h"
#include "game/contracts/ElementScreens.h"
#include "game/contracts/ExplorationHost.h"
#include "game/contracts/ItemExplanation.h"
#include "game/contracts/LoadingStateFactory.h"
#include "game/contracts/MapHost.h"
#include "game/contracts/PendingTownPopups.h"
#include "game/contracts/PlayerInfoServices.h"
#include "game/contracts/PopupServices.h"
#include "game/contracts/Session.h"
#include "game/contracts/TownFeatures.h"
#include "game/contracts/TownHudServices.h"
#include "game/core/framework/StringMgr.h"
#include "game/core/graphics/PictureSprite.h"
#include "game/features/FeatureServices.h"
#include "game/features/GameOptions.h"
#include "game/features/PendingPopupServices.h"
#include "game/gui/DailyRewardsWindow.h"
#include "game/gui/GuiServices.h"
#include "game/gui/InGameAlert.h"
#include "game/map/MapServices.h"
#include "game/market/MarketCategory.h"
#include "game/online/services/OnlineServices.h"
#include "game/onlinecore/OfflineCatalogue.h"
#include "game/onlinecore/OnlineServices.h"
#include "game/onlinecore/PackManager.h"
#include "game/onlinecore/SocialNetworks.h"
#include "game/onlinecore/TrackingServices.h"
#include "game/pets/PetServices.h"
#include "game/player/PlayerHost.h"
#include "game/player/PlayerServices.h"
#include "game/player/SaveBlocks.h"
#include "game/player/ShopServices.h"
#include "game/quests/QuestHost.h"
#include "game/states/GS_Shire.h"
#include "game/states/GameState.h"
#include "game/states/GameStateMachine.h"
#include "game/states/StateServices.h"
#include "iap/oi/OfflineStore.h"
#include "lib/ovsociallib/src/SocialLibrary.h"
#include "lib/zephra/source/CrmPointcuts.h"
#include "lib/zephra/source/OnlineClient.h"
#include "master_libs/Kesto/System.h"
#include "renderer/Painter.h"

using game::DLC::PackManager;

namespace {

// The game options live in the user folder; a damaged file, or one holding
// options the game never writes, is kept aside and the first-start options
// apply.
game::GameFeatureServices g_gameFeatures(game::GameOptions::Store{
    [](std::vector<std::uint8_t>& blob) {
        // Answering false is what makes the first-start options apply. Reading and bounds are
        // checked apart, because a file can read back whole and still hold an option value outside
        // the bounds.
        if (!ReadUserBlock(game::GameOptions::kSaveName, game::GameOptions::kRecordName, blob,
                           "is damaged: the first-start options apply"))
            return false;
        if (game::GameOptions::IsWithinBounds(blob)) return true;
        // The file is moved out of the way before false is returned, so the next write of the
        // options does not replace the odd one.
        game::save::KeepDamagedSave(kesto::System::GetUserFolder(game::GameOptions::kSaveName),
                                    "holds an option the game never writes: the first-start options apply");
        return false;
    },
    [](const std::vector<std::uint8_t>& blob) {
        // The store's write returns nothing, so a failure ends here as a log line and the caller
        // goes on as if the options had been saved.
        if (!game::save::WriteBlockFile(kesto::System::GetUserFolder(game::GameOptions::kSaveName),
                                        game::GameOptions::kRecordName, blob))
            std::fprintf(stderr, "game options: \"%s\" could not be written\n", game::GameOptions::kSaveName);
    }});

// These defaults have static storage and belong to no Game, so the references the getters below
// hand out stay valid while a game is torn down. State kept in one of them would outlast the game
// that used it.
game::NullMapServices g_nullMap;
CMarketShopServices g_marketShop;
game::NullGuiServices g_nullGui;
game::NullTrackingServices g_nullTracking;
ProfilePlayerServices g_profilePlayer;
game::NullAdServices g_nullAds;
game::OwnPetServices g_ownPets;
sociallib::NullSocialLibrary g_nullSocial;
zephra::NullOnlineClient g_nullOnlineClient;

}  // namespace

// Members are built in the order the class declares them, not in the order of this list. m_clock
// is declared before m_ownOnline, so the online layer is given a finished clock; keep that order
// in the header.
Game::Game()
    : settings(kesto::System::GetUserFolder("gamesettings")),
      m_ownOnline(std::make_unique<game::sns::OnlineServices>(m_clock)),
      m_sharingNetworks(std::make_unique<game::SharingGatedNetworks>(
          [this]() -> game::ISocialNetworks& {
              // Looked up at each call: m_services is still empty while the constructor runs, so a
              // reference taken then would stay on the null networks after SetServices.
              return m_services.socialNetworks != nullptr ? *m_services.socialNetworks
                                                          : game::NullSocialNetworks();
          },
          [this] { return Features().IsOptionEnabled(game::GameOptions::kAutoShare); })) {
    // One reading serves all three times. The step base and the last frame are set one step back,
    // so the first frame already finds a full step due: with now at 5000 both hold 4983, and
    // createdMs holds 5000.
    const std::uint64_t now = NowMs();
    stepBaseMs = now - kStepMs;
    lastFrameMs = now - kStepMs;
    createdMs = now;
}

Game::~Game() {
    // Runs first, while all members still exist. g_gameFeatures outlives the game, so its
    // notification host has to be taken away before m_clock is destroyed.
    TearDown();
    // The host reads this game's clock.
    g_gameFeatures.SetNotificationHost({});
    // The painter is the game's own, made on first use.
    delete m_painter;
}

// Replaces the whole set: a neighbour left null in a later call falls back to its default. The
// neighbours are held as plain pointers and not owned, so they must outlive their use here. The
// copy comes first because the lines after it read m_services.
void Game::SetServices(const Services& services) {
    m_services = services;
    g_gameFeatures.SetNotificationHost(game::MakeGameNotificationHost(m_services.notifications, m_clock));
    // Before the pack manager exists there is nobody to hand the table to, and this step is
    // skipped.
    if (PackManager* packs = PackManager::GetInstance()) packs->SetTextTable(GetTextTable());
}

// Unlike the getters below, this returns a pointer that can be null, when the shell gives no table
// and the string manager does not exist yet.
game::DLC::ITextTable* Game::GetTextTable() const {
    return m_services.texts != nullptr ? m_services.texts : StringMgr::GetInstance();
}

// The choice is made anew at each call, so a reference kept across SetServices may still point at
// the earlier neighbour.
game::IFeatureServices& Game::Features() {
    return m_services.features != nullptr ? *m_services.features : g_gameFeatures;
}

game::IMapServices& Game::Map() {
    return m_services.map != nullptr ? *m_services.map : g_nullMap;
}

// Even the shell's own windows services are reached through this wrapper, so the downloaded
// quests' calls work with either. It is made once and asks for the inner services when needed, so
// a later SetServices needs no new wrapper.
game::IGuiServices& Game::Gui() {
    if (m_ownGui == nullptr)
        m_ownGui = std::make_unique<DownloadedQuestGui>(
            [this]() -> game::IGuiServices& {
                return m_services.gui != nullptr ? *m_services.gui : g_nullGui;
            },
            [this] {
                game::GameState* current = GetCurrentState();
                // The null test has to come first, as there may be no machine or state. The cast
                // also accepts types derived from GS_Shire.
                return current != nullptr && (current->GetType() == game::kStateTypeWorldMap ||
                                              dynamic_cast<game::GS_Shire*>(current) != nullptr);
            });
    return *m_ownGui;
}

game::IStateServices& Game::States() {
    if (m_services.states != nullptr) return *m_services.states;
    // Made only when asked for without a shell's answer, and then kept, so callers share one
    // object over this game.
    if (m_ownStates == nullptr) m_ownStates = std::make_unique<game::GameStateServices>(*this);
    return *m_ownStates;
}

game::IShopServices& Game::ShopServices() {
    return m_services.shop != nullptr ? *m_services.shop : g_marketShop;
}

game::IOnlineServices& Game::Online() {
    // No null test is needed on m_ownOnline, because the constructor makes it.
    return m_services.online != nullptr ? *m_services.online : *m_ownOnline;
}

void Game::ClearProfileUploadTime() {
    // Goes through Online(), so the request reaches the shell's layer when one is set and the
    // game's own otherwise.
    Online().ForceProfilePush();
}

game::ITrackingServices& Game::Tracking() {
    return m_services.tracking != nullptr ? *m_services.tracking : g_nullTracking;
}

game::IPlayerServices& Game::Player() {
    return m_services.player != nullptr ? *m_services.player : g_profilePlayer;
}

game::IAdServices& Game::Ads() {
    return m_services.ads != nullptr ? *m_services.ads : g_nullAds;
}

game::IPetServices& Game::Pets() {
    return m_services.pets != nullptr ? *m_services.pets : g_ownPets;
}

sociallib::ISocialLibrary& Game::Social() {
    return m_services.social != nullptr ? *m_services.social : g_nullSocial;
}

zephra::IOnlineClient& Game::OnlineClient() {
    // Callers get a usable reference with or without a shell's client, so they need no null test.
    return m_services.onlineClient != nullptr ? *m_services.onlineClient : g_nullOnlineClient;
}
