/*
 * Owns the online managers and ties them to the game and to each other through callbacks. The
 * Create methods build a manager once, the forwarding methods do nothing while theirs is missing,
 * and the Destroy methods may be called at any point. The social manager and the session manager
 * reach each other through this object's members when a callback runs, so either can be created
 * first. What the setters supply is mostly read at creation and has to be in place by then.
 */
#include "game/online/services/OnlineServices.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "datarecords/entities/LevelUpEntityManager.h"
#include "datarecords/entities/types/CFriendCacheDataEntity.h"
#include "game/core/framework/GameClock.h"
#include "game/core/framework/StringMgr.h"
#include "game/core/graphics/LevelRecord.h"
#include "game/features/GameOptions.h"
#include "game/features/PushNotificationsMgr.h"
#include "game/gui/NativePopupMgr.h"
#include "game/map/GameMap.h"
#include "game/market/Market.h"
#include "game/online/messages/SyndraMessages.h"
#include "game/online/notices/BlockGui.h"
#include "game/online/services/LayerGameHosts.h"
#include "game/online/session/SyndraManager.h"
#include "game/online/social/OpenGraphStories.h"
#include "game/onlinecore/DLCThreadManager.h"
#include "game/onlinecore/LocalPNManager.h"
#include "game/player/GameConfig.h"
#include "game/player/Player.h"
#include "game/player/ProfileAnswers.h"
#include "game/player/SaveBlocks.h"
#include "iap/Store.h"
#include "lib/zephra/source/ZephraImplementation/Zephra_Kelvane.h"
#include "master_libs/Kesto/System.h"

namespace game::sns {
namespace {

// What the planner writes: each notification of an option that schedules
// (crops, the lottery, come-back reminders, pets) with one of its repeat
// intervals. Fire times are not bounded: any 32-bit game time is one the
// clock may show (it wraps).
bool IsWithinBounds(const CLocalPNManager::LocalPN& entry) {
    // A range test on the option numbers: it relies on the scheduling options lying together
    // between crops and pets.
    if (entry.kind < GameOptions::kCrops || entry.kind > GameOptions::kPets) return false;
    // The planner's own table of intervals is consulted for kinds 0 to 6, so a change to those
    // intervals is followed here, while a new kind needs this bound raised.
    for (int repeatKind = 0; repeatKind <= 6; ++repeatKind) {
        if (entry.repeatInterval ==
            static_cast<std::uint32_t>(PushNotificationsMgr::RepeatSeconds(repeatKind)))
            return true;
    }
    return false;
}

// The stored log with what the game never writes left out: entries out of
// bounds, a count that is not the entries held, a log longer than one plan.
// The file is kept aside when anything was.
void KeepPlannedWithinBounds(const std::string& path, std::vector<std::uint8_t>& blob) {
    CLocalPNManager::Log log = CLocalPNManager::Decode(blob);
    // Encoding what was decoded gives back the same bytes if the whole blob was understood. A blob
    // that announces five entries and holds three decodes to fewer, and its new encoding differs.
    // This has to be compared before the entries are filtered, or a dropped entry would look like
    // a broken file.
    const bool whole = CLocalPNManager::Encode(log) == blob &&
                       log.size() <= static_cast<std::size_t>(PushNotificationsMgr::kMaxNotifications);
    const bool dropped = std::erase_if(log, [](const auto& entry) { return !IsWithinBounds(entry); }) != 0;
    if (whole && !dropped) return;
    save::KeepDamagedSave(path, whole ? "holds a notification the game never plans: the others are kept"
                                      : "does not read whole: the notifications that read are kept");
    // The caller's bytes are replaced by the surviving entries, so the log is loaded from a blob
    // that decodes in full.
    blob = CLocalPNManager::Encode(log);
}

}  // namespace

// The process's store front as the configuration service's purchase store. A
// store that cannot take the configuration now (not started: a run without
// purchases) answers at once that it did not, so the service still reports
// what it did with the offline catalogue and the shop follows.
class OnlineServices::ConfigStore : public zephra::Zephra_Kelvane::PurchaseStore {
public:
    std::uint32_t Refresh(const std::string& configuration, std::function<void(bool)> done) override {
        // The callback is passed on without being moved, because it is needed again below when the
        // store answers with a nonzero code. The result is 0 either way: a refusal reaches the
        // service through done(false), not through the return value.
        const std::uint32_t asked = iap::Store::GetInstance().Refresh(configuration.c_str(), done);
        if (asked != 0 && done) done(false);
        return 0;
    }
    void SetSyndraEnabled(bool enabled) override { iap::Store::GetInstance().SetSyndraEnabled(enabled); }
};

// The callbacks set here capture this object and replace any that the caller put in the same
// places. They go into m_host before CreateSNSManager hands it to the social manager. The session
// manager is tested at each call, since it may not exist yet or may already be gone.
OnlineServices::OnlineServices(const GameClock& clock, sociallib::ClientSNSInterface* library,
                               SNSManager::Host host)
    : m_clock(clock), m_library(library), m_host(std::move(host)), m_town(std::make_unique<Town>(*this)) {
    // The account follows the social networks' logins.
    m_host.userIdArrived = [this](int network) {
        if (m_syndra != nullptr) m_syndra->Login(network, nullptr);
    };
    m_host.loggedOut = [this](int network) {
        if (m_syndra != nullptr) m_syndra->OnNetworkLoggedOut(static_cast<unsigned>(network));
    };
    // The friends a sign-in found: their town summaries fill the friend cache.
    m_host.readFriendInfo = [this](int credentialType, const std::string& federatedId) {
        if (m_syndra != nullptr)
            m_syndra->RequestStoredData(credentialType, federatedId, CSyndraManager::kTownInfoKey);
    };
    StoryPublisher stories;
    if (m_host.storyPortal)
        stories.base = [portal = m_host.storyPortal] {
            // An empty address stays empty instead of turning into a bare path, so a missing
            // portal can still be recognised.
            const std::string address = portal();
            return address.empty() ? address : address + kOpenGraphPath;
        };
    stories.languageTag = [] {
        const StringMgr* texts = StringMgr::GetInstance();
        return texts != nullptr ? texts->GetCurrentLanguageTag() : std::string("EN");
    };
    stories.crossPromotionTracking = m_host.crossPromotionTracking;
    stories.publish = m_host.publishStory;
    stories.log = [](const std::string& line) { std::fprintf(stderr, "stories: %s\n", line.c_str()); };
    m_networks.SetStoryPublisher(std::move(stories));
}

// The town screen's purchase location goes to the purchase manager, its
// update notifications to the update notices, its random friend comes from the
// session manager's friend cache.
class OnlineServices::Town : public ITownOnline {
public:
    explicit Town(OnlineServices& online) : m_online(online) {}
    void SetPurchaseLocation(int location) override {
        if (m_online.m_purchases != nullptr) m_online.m_purchases->SetPurchaseLocation(location);
    }
    void RefreshUpdateNotifications() override { m_online.RefreshUpdateNotifications(); }
    bool GetRandomCachedFriend(std::string& friendId) override {
        CSyndraManager* syndra = m_online.m_syndra.get();
        // Each failure returns before friendId is written. The shared pointer below keeps the
        // picked record alive while its id is copied.
        if (syndra == nullptr || syndra->GetFriendCache().empty()) return false;
        const std::shared_ptr<CFriendCacheDataEntity> pick = syndra->GetRandomFriend();
        if (pick == nullptr || !pick->IsValid()) return false;
        friendId = pick->GetFriendId();
        return true;
    }

private:
    OnlineServices& m_online;
};

// The social manager goes first, as its callbacks lead into the session manager; the purchase
// manager goes last, as the session manager's store reload leads into it.
OnlineServices::~OnlineServices() {
    DestroySNSManager();
    DestroyOperationQueues();
    DestroyPurchaseManager();
}

// The pointers are not owned and the purchase manager is built on references to both, so they must
// outlive it. Settings given after the manager is created do not reach it.
void OnlineServices::SetPurchaseStore(IPurchaseStore* store, IPurchaseOnline* online,
                                      std::map<std::string, std::string> storeSettings) {
    m_purchaseStore = store;
    m_purchaseOnline = online;
    m_storeSettings = std::move(storeSettings);
}

void OnlineServices::CreatePurchaseManager() {
    // Does nothing until both store interfaces and the host factory are set, and nothing when the
    // manager already exists.
    if (m_purchases != nullptr || m_purchaseStore == nullptr || m_purchaseOnline == nullptr ||
        !m_makePurchaseHost)
        return;
    PurchaseHost host = m_makePurchaseHost();
    if (!m_storeSettings.empty()) {
        // The host's own settings function is moved out and wrapped. It is asked again at each
        // call and the extra settings win: a=1, b=2 with an extra b=3 gives a=1, b=3.
        auto base = std::move(host.storeSettings);
        host.storeSettings = [base, extra = m_storeSettings] {
            std::map<std::string, std::string> settings =
                base ? base() : std::map<std::string, std::string>();
            for (const auto& [name, value] : extra) settings[name] = value;
            return settings;
        };
    }
    m_purchases = std::make_unique<InAppPurchaseMgr>(*m_purchaseStore, *m_purchaseOnline, std::move(host));
    m_purchases->Start();
}

void OnlineServices::UpdatePurchases() {
    if (m_purchases != nullptr) m_purchases->Update();
}

void OnlineServices::RequestPurchaseManagerStop() {
    if (m_purchases != nullptr) m_purchases->RequestStop();
}

void OnlineServices::DestroyPurchaseManager() {
    m_purchases.reset();
}

IPurchaseProducts& OnlineServices::PurchaseProducts() {
    // The cast gives both branches one type. The reference is good only for the manager of the
    // moment: after a create or destroy it has to be asked for again.
    return m_purchases != nullptr ? static_cast<IPurchaseProducts&>(*m_purchases) : NullPurchaseProducts();
}

ITownOnline& OnlineServices::TownOnline() {
    return *m_town;
}

void OnlineServices::BuildUpdateNotice() {
    // The manager is built on the first call; later calls only load, check and save again.
    // Callbacks the program supplied are kept and the defaults fill the empty ones.
    if (m_notices == nullptr) {
        CUpdateNotificationsManager::Host host = m_noticeHost;
        // The default captures the clock's address, so the clock must outlive the notices.
        if (!host.now)
            host.now = [clock = &m_clock] { return static_cast<std::uint32_t>(clock->GetGameTime()); };
        if (!host.shortVersion)
            host.shortVersion = [] {
                const CGameConfig* c = CGameConfig::GetInstance();
                return c != nullptr ? c->GetShortGameVersion() : std::string();
            };
        if (!host.noticeGameStarts)
            host.noticeGameStarts = [] {
                const CGameConfig* c = CGameConfig::GetInstance();
                return c != nullptr ? c->GetUpdateNotifGameStarts() : std::uint16_t{0};
            };
        if (!host.noticeInterval)
            host.noticeInterval = [] {
                const CGameConfig* c = CGameConfig::GetInstance();
                return c != nullptr ? c->GetUpdateNotifTimeInterval() : std::uint32_t{0};
            };
        if (!host.isRateAnswered)
            host.isRateAnswered = [] {
                const CPlayer* player = CPlayer::GetInstance();
                return player != nullptr && player->IsRateGameAnswered();
            };
        if (!host.clearRateAnswered)
            host.clearRateAnswered = [] {
                if (CPlayer* player = CPlayer::GetInstance()) player->ClearRateGameAnswered();
            };
        if (!host.track) host.track = m_host.track;
        if (!host.trackingLevel)
            host.trackingLevel = [] {
                return CPlayer::GetInstance() != nullptr ? GetTrackingLevelValue() : 0;
            };
        if (!host.text) host.text = [](const char* key) { return GetTextOrKey(key); };
        // The order changes on the way: the popup takes the second button before the first, and
        // the callbacks likewise. A null second text makes a single-button alert.
        if (!host.alert)
            host.alert = [](const std::string& message, const std::string& first, const std::string* second,
                            std::function<void()> onFirst, std::function<void()> onSecond) {
                // The first button is the alert's cancel button: the one of a single-button alert.
                AddNativePopup(message, second, first, true, std::move(onSecond), std::move(onFirst));
            };
        // The file is used when neither side of the storage was supplied; a host with one of the
        // two keeps exactly what it brought.
        if (!host.read && !host.write)
            CUpdateNotificationsManager::UseBlockFile(host,
                                                      kesto::System::GetUserFolder(save::kUpdateNoticeFile));
        m_notices = std::make_unique<CUpdateNotificationsManager>(std::move(host));
    }
    // Loading comes first so that the check starts from the stored state, and the save then writes
    // what the check left.
    m_notices->Load();
    m_notices->CheckForUpdate();
    m_notices->Save();
}

void OnlineServices::RefreshUpdateNotifications() {
    if (m_notices == nullptr) return;
    m_notices->ShowRatePrompt();
    // Saved right after the prompt so that whatever it changed in the notice state lasts beyond
    // this run.
    m_notices->Save();
}

void OnlineServices::CreateOperationQueues() {
    // One session manager at a time; changed program settings take effect after
    // DestroyOperationQueues and a new call.
    if (m_syndra != nullptr) return;
    SyndraHost host;
    // The session manager's waits, polls and time-outs are network ones:
    // real seconds (the injectable wall clock), not the game clock's ratio.
    host.now = [] { return static_cast<std::uint32_t>(kesto::SystemImpl::CurrentTimeMillis() / 1000); };
    host.reachable = m_program.reachable;
    host.portraits.inFlight = m_program.inFlight;
    host.clientId = [] {
        const CGameConfig* config = CGameConfig::GetInstance();
        return config != nullptr ? config->clientId : std::string();
    };
    // Read once, unlike the client id above, which is looked up at each call. The game
    // configuration has to exist by now for the id to be set.
    if (const CGameConfig* config = CGameConfig::GetInstance()) host.gameId = config->GetGameId();
    host.pushToken = m_program.pushToken;
    host.hasPlayer = [] { return CPlayer::GetInstance() != nullptr; };
    host.isCoppaLimited = m_program.coppaLimited;
    host.trackingLevel = [] { return CPlayer::GetInstance() != nullptr ? GetTrackingLevelValue() : 0; };
    host.hasExternalQuests = m_program.hasExternalQuests;
    // The social manager is looked up when the id is wanted, so it may be created later or
    // destroyed earlier; without it the answer is empty, as it is for the access token.
    host.userId = [this](int network) {
        return m_manager != nullptr ? m_manager->GetUserId(network) : std::string();
    };
    host.accessToken = [this](int network) {
        return m_manager != nullptr ? m_manager->GetCredential(network) : std::string();
    };
    host.languageCode = [] {
        const StringMgr* texts = StringMgr::GetInstance();
        return texts != nullptr ? texts->GetLanguageCode() : std::string("en");
    };
    host.track = m_host.track;
    host.log = m_program.log;
    host.clientStarted = m_program.clientStarted;
    host.describeStartFailure = m_program.describeStartFailure;
    host.playerLevel = [] {
        const CPlayer* player = CPlayer::GetInstance();
        return player != nullptr ? player->GetLevel() : 0;
    };
    host.townName = [] {
        const CPlayer* player = CPlayer::GetInstance();
        // The name given to the player, else the one the own town shows (its
        // default before the player names it); none before either is known
        // (the player's placeholder never goes to the cloud).
        if (player == nullptr) return std::string();
        if (player->IsTownNameKnown()) return player->GetTownName();
        const game::CGameMap* town = game::CGameMap::GetInstance();
        return town != nullptr && town->IsSavedTown() ? town->GetTownName() : std::string();
    };
    // The texts are copied when the callback runs, while the offline store is passed as a pointer
    // and has to outlive the session manager.
    host.initialConfig = [this] {
        InitialConfig initial;
        if (m_initialText != nullptr) initial.text = *m_initialText;
        if (m_initialSealed != nullptr) initial.sealed = *m_initialSealed;
        initial.offlineStore = m_offlineStore;
        return initial;
    };
    host.features.player = [](std::uint32_t& level, std::uint32_t& xp) {
        const CPlayer* player = CPlayer::GetInstance();
        level = player != nullptr ? static_cast<std::uint32_t>(player->GetLevel()) : 0;
        xp = player != nullptr ? static_cast<std::uint32_t>(player->GetXp()) : 0;
    };
    host.onlineParams = [] {
        const CGameConfig* config = CGameConfig::GetInstance();
        return config != nullptr && config->onlineParams;
    };
    host.rebuildShop = [] {
        if (CMarket* market = CMarket::GetInstance()) market->ApplyOfflineStore();
    };
    // Kept when the session manager is destroyed and reused by the next one. The callback below
    // holds a plain pointer to it.
    if (m_configStore == nullptr) m_configStore = std::make_unique<ConfigStore>();
    host.configConsumers = [store = m_configStore.get()](zephra::Zephra_Kelvane& facade,
                                                         oi::OfflineStore* offlineStore) {
        zephra::Zephra_Kelvane::Consumers consumers;
        consumers.offlineStore = offlineStore;
        consumers.store = store;
        facade.SetConsumers(consumers);
    };
    host.reloadStore = [this] {
        if (m_purchases != nullptr) m_purchases->RequestRefresh();
    };
    SyndraMessagesHost messages;
    messages.customerCareSender = m_program.customerCareSender;
    messages.freeGiftTemplates = m_program.freeGiftTemplates;
    messages.readFeed = m_program.readFeed;
    messages.log = m_program.log;
    // Made before the session manager, which is given its handlers further down, and released
    // after it in DestroyOperationQueues.
    m_messages = std::make_unique<SyndraMessages>(std::move(messages));
    host.nameFilter = &ProfileNameFilter();
    host.friendCached = [this](CPortraitMap& portraits) {
        if (m_manager == nullptr) return;
        // The set is sorted, so the lowest logged-in network number is taken: with 2 and 4 logged
        // in, the friends of 2. With no login, network 0 is asked.
        const std::set<int> networks = m_manager->GetLoggedInNetworks();
        portraits.StartLoading(
            m_manager->GetDataCache(networks.empty() ? 0 : *networks.begin())->GetAllUserData());
    };
    host.levelCount = [] {
        const CLevelUpEntityManager* levels = CLevelUpEntityManager::GetInstance();
        // Without a level table the game counts as having one level rather than none.
        return levels != nullptr ? levels->GetLevelCount() : 1;
    };
    host.profile = GameProfileHost();
    // The host is moved from here, so callbacks have to be added above this line.
    m_syndra = std::make_unique<CSyndraManager>(m_program.client, std::move(host));
    m_syndra->SetMessageHandlers(m_messages->Handlers());
    // Holds a plain pointer to the session manager, which DestroyOperationQueues clears before the
    // manager goes.
    m_answers.Use(m_syndra.get());
}

void OnlineServices::RunOperationQueues(bool touchWork) {
    if (m_syndra != nullptr) m_syndra->Update(touchWork);
    // Without touchWork the session manager is still updated, but marketing actions wait for a
    // call that allows them.
    if (touchWork && m_rewards != nullptr) m_rewards->RunActions();
}

void OnlineServices::ForceProfilePush() {
    // Two tests, because the session manager can exist without a profile manager.
    if (m_syndra != nullptr && m_syndra->Profiles() != nullptr) m_syndra->Profiles()->ForcePush();
}

void OnlineServices::CreateServerRewardDispatcher() {
    // Only with an online client: without one no marketing action is loaded.
    if (m_rewards != nullptr || m_program.client == nullptr) return;
    // Works on a copy: what the program supplied comes first, the game's own readers fill three
    // empty places, and the log falls back to the program's.
    CrmRewardHost host = m_rewardHost;
    const CrmRewardHost game = GameRewardHost();
    if (!host.purse) host.purse = game.purse;
    if (!host.tutorialStep) host.tutorialStep = game.tutorialStep;
    if (!host.findShopEntry) host.findShopEntry = game.findShopEntry;
    if (!host.log) host.log = m_program.log;
    // The listener is a single shared instance that this class points to and does not own, so it
    // is absent from the destructor.
    m_rewards = &CCrmActionListener::GetInstance(std::move(host));
}

void OnlineServices::OnReturnToForeground() {
    if (m_syndra != nullptr) m_syndra->OnLaunch();
}

void OnlineServices::DestroyOperationQueues() {
    if (m_syndra == nullptr) return;
    // The order matters: first the user of the plain pointer lets go, then the session manager
    // ends, and last the messages object whose handlers it was given.
    m_answers.Use(nullptr);
    m_syndra.reset();
    m_messages.reset();
}

void OnlineServices::StartOnlineWorker() {
    if (m_syndra != nullptr) m_syndra->StartThread();
}

void OnlineServices::StartPackWorker() {
    // Independent of the session manager, so packs can be worked on without the online layer.
    DLC::DLCThreadManager::Start(DLC::EngineWorkerJobRunner());
}

void OnlineServices::StopOnlineWorker() {
    if (m_syndra != nullptr) m_syndra->StopThread();
}

void OnlineServices::UpdateTownSnapshot(const std::function<void(COSPSaveGameEntity& save)>& fill) {
    // Without a session manager the fill function is not called at all, so callers must not count
    // on its side effects.
    if (m_syndra != nullptr) m_syndra->UpdateTownSnapshot(fill);
}

void OnlineServices::SetSNSText(int kind, const std::string& text) {
    // Kept by kind even when the social manager exists, because CreateSNSManager hands the texts
    // to each new one. Setting a kind again replaces its text.
    m_texts[kind] = text;
    if (m_manager != nullptr) m_manager->SetPlaceholder(text, kind);
}

void OnlineServices::CreateLocalNotificationManager() {
    // The instance lives outside this class and survives it, so an existing one keeps the store it
    // has.
    if (CLocalPNManager::HasInstance()) return;
    CLocalPNManager::CreateInstance()->SetStore(CLocalPNManager::Store{
        [](std::vector<std::uint8_t>& blob) {
            const std::string path = kesto::System::GetUserFolder(CLocalPNManager::kSaveName);
            const save::BlockRead read = save::ReadBlockFile(path, CLocalPNManager::kRecordName, blob);
            // A damaged file is put aside and then treated like a missing one: the load answers
            // false. A file that is simply absent takes the same way out without being kept.
            if (read == save::BlockRead::kDamaged)
                save::KeepDamagedSave(path, "is damaged: the planned notifications start afresh");
            if (read != save::BlockRead::kLoaded) return false;
            // Filtered only after a successful read, and before the manager sees the bytes.
            KeepPlannedWithinBounds(path, blob);
            return true;
        },
        [](const std::vector<std::uint8_t>& blob) {
            // A failed write is reported and nothing more; the log in memory stays as it is and
            // the next save tries again.
            if (!save::WriteBlockFile(kesto::System::GetUserFolder(CLocalPNManager::kSaveName),
                                      CLocalPNManager::kRecordName, blob))
                std::fprintf(stderr, "notifications: \"%s\" could not be written\n",
                             CLocalPNManager::kSaveName);
        }});
}

void OnlineServices::StartLocalNotifications() {
    // Needs CreateLocalNotificationManager first; without an instance this and the three methods
    // below do nothing.
    if (CLocalPNManager* log = CLocalPNManager::GetInstance()) log->Init(m_clock.GetGameTime());
}

void OnlineServices::SaveLocalNotifications() {
    if (const CLocalPNManager* log = CLocalPNManager::GetInstance()) log->OnPause();
}

void OnlineServices::RefreshLocalNotifications() {
    if (CLocalPNManager* log = CLocalPNManager::GetInstance())
        log->OnResume(m_clock.GetGameTime(), m_firedReporter);
}

void OnlineServices::ReportFiredNotifications() {
    if (CLocalPNManager* log = CLocalPNManager::GetInstance()) log->ReportFired(m_firedReporter);
}

void OnlineServices::ShowBlockWarning() {
    CBlockGui::GetInstance().Show(true);
}

void OnlineServices::CreateSNSManager() {
    // Without a social library no manager is made, and the session manager's callbacks then answer
    // with empty ids and tokens.
    if (m_manager != nullptr || m_library == nullptr) return;
    m_manager = std::make_unique<SNSManager>(*m_library, m_host);
    // Hands over the texts set before the manager existed; later ones go to it directly from
    // SetSNSText.
    for (const auto& [kind, text] : m_texts) m_manager->SetPlaceholder(text, kind);
}

void OnlineServices::UpdateSNS() {
    if (m_manager == nullptr) return;
    // Pending shares run before the manager's update, and wait while there is no manager.
    m_networks.RunPendingShares();
    m_manager->Update();
}

void OnlineServices::DestroySNSManager() {
    // The member is already null while the old manager is being destroyed, so callbacks that test
    // it in that time find no manager.
    m_manager.reset();
}

}  // namespace game::sns
