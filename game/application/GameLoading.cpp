// Game: what the loading state asks of it (the game's ILoadingHost): the
// player profile with its quests and downloaded quests, the pending popups,
// the loading's limits and its end on a fatal error.

#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "datarecords/entities/QuestTables.h"
#include "datarecords/entities/gen/COSPSaveGameEntity.h"
#include "game/ads/AdServices.h"
#include "game/application/Game.h"
#include "game/application/GameShared.h"
#include "game/application/RateGameGui.h"
#include "game/application/answers/CrmPointcuts.h"
#include "game/application/answers/PendingPopups.h"
#include "game/application/answers/PlayerHost.h"
#include "game/application/answers/QuestHost.h"
#include "game/contracts/LoadingHost.h"
#include "game/contracts/Session.h"
#include "game/core/graphics/LevelRecord.h"
#include "game/features/PendingPopupsManager.h"
#include "game/gui/NativePopupMgr.h"
#include "game/map/GameMap.h"
#include "game/onlinecore/OnlineServices.h"
#include "game/player/Player.h"
#include "game/player/SaveBlocks.h"
#include "game/quests/ExternalQuestManager.h"
#include "game/quests/QuestManager.h"
#include "game/rewards/FlyingIconManager.h"
#include "game/states/GS_LevelUpState.h"
#include "master_libs/Kesto/System.h"

namespace {

// A sample town visited after the intro story.
constexpr int kTrackingEventSampleTownVisit = 13051;
constexpr std::int64_t kSampleTownVisitValue = 55635;

// The one place that names the file, so the store callback and LoadPendingPopups() use the same
// path.
std::string PendingPopupsPath() {
    return kesto::System::GetUserFolder(game::save::kPendingPopupsFile).c_str();
}

}  // namespace

// Gives the popup manager its way to the disk and to the level-up screen. It runs from both
// LoadPendingPopups() and LoadPlayer(), so it must stay harmless to repeat: it only sets the two
// callbacks again.
void Game::ConnectPendingPopups() {
    CPendingPopupsManager* popups = CPendingPopupsManager::GetInstance();
    if (popups == nullptr) return;
    popups->SetStore([](const CPendingPopupsManager::Queue& queue) {
        namespace save = game::save;
        std::vector<std::uint8_t> blob;
        // When the encoding fails the write is not tried, so the file on disk is left alone.
        // Either failure is only reported; the queue in memory is not changed.
        if (!save::EncodePendingPopups(queue, blob) ||
            !save::WriteBlockFile(PendingPopupsPath(), save::kPendingPopupsRecord, blob))
            std::fprintf(stderr, "pending popups: \"%s\" could not be written\n", save::kPendingPopupsFile);
    });
    popups->SetLevelUpShower([this](int level) {
        game::GS_LevelUpState::Push(*this, level, [] {
            // The manager is looked up when this callback runs, not when it is set, because it may
            // not exist yet or may be gone by then.
            if (CQuestManager* quests = CQuestManager::GetInstance()) quests->UpdateAvailableQuests(false);
        });
    });
}

void Game::LoadPendingPopups() {
    namespace save = game::save;
    CPendingPopupsManager* popups = CPendingPopupsManager::GetInstance();
    if (popups == nullptr) return;
    // Connected before the file is read, so the store is already in place when Replace() fills the
    // queue below.
    ConnectPendingPopups();
    const std::string path = PendingPopupsPath();
    std::vector<std::uint8_t> blob;
    // A missing or unreadable file leaves the queue as it is.
    switch (save::ReadBlockFile(path, save::kPendingPopupsRecord, blob)) {
        case save::BlockRead::kLoaded: {
            // A queue not as the game writes it keeps the popups that are,
            // and the file is kept aside.
            bool whole = false;
            // whole comes back false when some of the blob did not decode; the queue then holds
            // the popups that did.
            save::PendingPopupQueue queue = save::DecodePendingPopups(blob, &whole);
            if (!whole) {
                // erase_if both removes the entries out of bounds and returns how many it removed.
                // With one bad entry among five, four stay in the queue and the file is kept
                // aside; with none the file is left where it is.
                save::KeepDamagedSave(path, "does not read whole: the popups that read are kept");
            } else if (std::erase_if(queue,
                                     [](const auto& entry) { return !save::IsWithinBounds(*entry); })) {
                save::KeepDamagedSave(path, "holds a popup the game never queues");
            }
            popups->Replace(std::move(queue));
            break;
        }
        case save::BlockRead::kDamaged:
            save::KeepDamagedSave(path, "is damaged: the pending popups start afresh");
            break;
        case save::BlockRead::kMissing:
            break;
    }
}

// Sets up the quest manager and the downloaded quests first, then gathers the services and loads
// the player with them. The helpers handed over as raw pointers are held in members of Game, which
// keeps them alive after this method returns. Each is made only once, so a second load reuses it.
// The result may be null.
CPlayer* Game::LoadPlayer() {
    if (m_playerHost == nullptr) m_playerHost = std::make_unique<GamePlayerHost>(*this);
    if (m_questHost == nullptr) m_questHost = std::make_unique<GameQuestHost>(*this);
    CQuestManager* quests = CQuestManager::CreateInstance();
    quests->SetServices({m_questHost.get(), m_services.tracking, session.get()});
    ConnectDownloadedQuests();
    CPlayer::Services services;
    services.host = m_playerHost.get();
    services.offerWall = Ads().OfferWall();
    if (m_playerCrm == nullptr) m_playerCrm = std::make_unique<ClientPointcuts>(OnlineClient());
    services.crm = m_playerCrm.get();
    if (m_pendingPopups == nullptr) m_pendingPopups = std::make_unique<LevelUpPopups>();
    ConnectPendingPopups();
    services.pendingPopups = m_pendingPopups.get();
    // The prompt is kept across loads, so its answers must not hold on to anything belonging to
    // one load. They go through this or look the quest manager up when they run.
    if (m_ratePrompt == nullptr) {
        game::RateGameAnswers answers;
        answers.openStoreReview = [this] {
            if (m_services.openStoreReview) m_services.openStoreReview();
        };
        answers.questEvent = [](int kind, int object, int value) {
            if (CQuestManager* manager = CQuestManager::GetInstance())
                manager->NotifyEvent(kind, object, value);
        };
        answers.track = [this](int choice) {
            Tracking().SendEvent(game::GameRatePrompt::kTrackingEvent,
                                 {choice, game::GetTrackingLevelValue()});
        };
        answers.saveGame = [this] { SaveGame(); };
        m_ratePrompt = std::make_unique<game::GameRatePrompt>(std::move(answers));
    }
    services.ratePrompt = m_ratePrompt.get();
    services.tracking = m_services.tracking;
    // Points into the quest manager, which therefore has to live as long as the player uses its
    // services.
    services.quests = &quests->GetProgressSeam();
    services.session = session.get();
    services.ageGate = m_services.ageGate;
    CPlayer* player = CPlayer::LoadForGame(services);
    // The map's reward icons, made once with the profile they credit.
    if (!game::CFlyingIconManager::HasInstance())
        new game::CFlyingIconManager(session != nullptr ? *session : game::NullSession(),
                                     m_services.tracking);
    // A manager left from an earlier load would still point at the session it was made with, so it
    // is given the present one. Without a session it keeps what it has.
    if (session != nullptr) game::CFlyingIconManager::GetInstance()->UseSession(*session);
    return player;
}

// Creates the manager for downloaded quests and gives it a newly built set of services. Both
// LoadPlayer() and LoadQuests() call it, so either may come first.
void Game::ConnectDownloadedQuests() {
    CExternalQuestManager::Services services;
    services.tracking = m_services.tracking;
    services.downloads = m_services.fileDownloads;
    services.checkDevice = m_services.checkCrossPromo;
    services.isNetworkAvailable = [this] { return IsNetworkReachable(); };
    services.isTablet = [this] { return isTablet; };
    // The device answer is set only when the shell can supply the ids, so an unset one means there
    // are none. The lambda keeps its own copy of the hook and asks it again at each call.
    if (m_services.deviceIds) {
        services.device = [ids = m_services.deviceIds] {
            game::FeedDevice device;
            ids(device.macAddress, device.advertisingId, device.vendorId);
            return device;
        };
    }
    // Searches the givers one by one, and the first with that name wins. The answer is 0 when no
    // giver matches or the table is not loaded, so 0 has to be read as not found.
    services.questGiverByName = [](const std::string& name) {
        if (const TQuestGiverManager* givers = TQuestGiverManager::GetInstance())
            for (const auto& [id, giver] : givers->GetItems())
                if (giver != nullptr && giver->GetString1() == name) return static_cast<int>(id);
        return 0;
    };
    services.session = &GetSession();
    CExternalQuestManager::CreateInstance()->SetServices(std::move(services));
}

void Game::LoadQuests(std::int32_t mode) {
    // No daily rewards yet.
    if (CQuestManager* quests = CQuestManager::GetInstance()) quests->Load();
    // Must come before the lookup below: it creates the manager and gives it the services it may
    // need while loading.
    ConnectDownloadedQuests();
    if (CExternalQuestManager* downloaded = CExternalQuestManager::GetInstance()) {
        downloaded->Load();
        // The active downloaded quests are checked in these two modes alone, and only after they
        // have been loaded.
        if (mode == 1 || mode == 6) downloaded->CheckActiveQuests();
    }
}

// A player object alone is not enough: the profile counts as loaded only when the player says so
// itself.
bool Game::LoadPlayerProfile() {
    const CPlayer* player = LoadPlayer();
    return player != nullptr && player->IsLoaded();
}

void Game::HideAdBanner() {
    Ads().HideBanner();
}

void Game::ReportSampleTownVisit() {
    Tracking().SendEvent(kTrackingEventSampleTownVisit,
                         {kSampleTownVisitValue, 0, game::GetTrackingLevelValue()});
}

void Game::UpdateTownSnapshot() {
    Online().UpdateTownSnapshot([](COSPSaveGameEntity& save) {
        // The loading has just shown the own town.
        if (const game::CGameMap* map = game::CGameMap::GetInstance()) map->FillSaveGame(save);
    });
}

// Each setting counts only when it is a whole number above zero; otherwise the default in
// LoadingLimits stands. A value of 20 is taken, while 0, -5 or the text "20" is ignored. The type
// is tested before GetInt(), and the two limits are judged separately.
game::LoadingLimits Game::GetLoadingLimits() {
    game::LoadingLimits limits;
    const tamsa::Record& updates = settings.Get("LoadableMaxUpdates");
    if (updates.GetType() == tamsa::Record::TYPE_INT && updates.GetInt() > 0)
        limits.maxUpdates = updates.GetInt();
    const tamsa::Record& millis = settings.Get("LoadableMaxMillis");
    if (millis.GetType() == tamsa::Record::TYPE_INT && millis.GetInt() > 0)
        limits.maxMillis = millis.GetInt();
    return limits;
}

// Returns at once and does not end the game itself: the exit is requested from the popup's
// callback, so the game keeps running behind the alert until then. The message also goes to the
// log.
void Game::StopGame(const std::string& message) {
    Log(("Game: stopped: " + message).c_str());
    // The message must be readable: touches reach the alert again.
    loadingScreenActive = false;
    game::AddNativePopup(message, nullptr, std::string(), true, [this] { RequestExit(); }, {});
}
