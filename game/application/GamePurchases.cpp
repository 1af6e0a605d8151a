// The game's side of the purchase manager (game::PurchaseHost): a pack
// credited through the purse with the transaction recorded in the player's
// save and the save written at once, the market's premium section, the
// products event, tracking, the marketing pointcut, alerts and texts.

#include <json/json.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>

#include "datarecords/entities/TrackingLevel.h"
#include "game/application/Game.h"
#include "game/application/GameShared.h"
#include "game/contracts/Purse.h"
#include "game/contracts/Session.h"
#include "game/core/framework/GameClock.h"
#include "game/core/framework/StringMgr.h"
#include "game/gui/NativePopupMgr.h"
#include "game/market/Market.h"
#include "game/market/MarketElement.h"
#include "game/online/purchases/InAppPurchaseMgr.h"
#include "game/onlinecore/TrackingServices.h"
#include "game/player/GameConfig.h"
#include "game/player/Player.h"
#include "game/states/GameEventManager.h"
#include "master_libs/Kesto/System.h"
#include "webtools/JsonParse.h"

namespace {

// The "iap" member of the shipped configuration for the player's language
// ("en" when it has none), as compact JSON; empty without one.
std::string IapConfiguration(const std::string& configuration) {
    Json::Value root;
    // The order of the tests matters: looking up a member of a value that is no object is an error
    // in JsonCpp, so isObject() comes first. Text that does not parse, or an "iap" that is missing
    // or no object, ends here as an empty string.
    if (!ovwebtools::ReadJson(configuration, root) || !root.isObject() || !root["iap"].isObject())
        return std::string();
    const Json::Value& iap = root["iap"];
    std::string language = "en";
    if (StringMgr::HasInstance()) {
        language = StringMgr::GetInstance()->GetLanguageCode();
        // Language members are looked up in lower case, so "FR" finds "fr". The cast to unsigned
        // char is needed because std::tolower is undefined for negative char values.
        for (char& c : language) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    // With the language "fr", an "iap" holding "fr" gives that member, one holding just "en" gives
    // "en", and one with neither is taken whole, as a configuration not split by language.
    const Json::Value* chosen = iap.isMember(language) ? &iap[language]
                                : iap.isMember("en")   ? &iap["en"]
                                                       : &iap;
    Json::StreamWriterBuilder compact;
    compact["indentation"] = "";
    return Json::writeString(compact, *chosen);
}

}  // namespace

// The callbacks look up the player, market, configuration and event manager at each call, so the
// host can be built before these exist. Several capture this, so the Game must outlive the host
// and every copy of it.
game::PurchaseHost Game::MakePurchaseHost() {
    game::PurchaseHost host;
    // A steady clock does not jump when the device's time is changed. Its epoch is arbitrary, so
    // its values serve for measuring intervals and cannot be compared with serverTime.
    host.nowSeconds = [] {
        return static_cast<std::int64_t>(std::chrono::duration_cast<std::chrono::seconds>(
                                             std::chrono::steady_clock::now().time_since_epoch())
                                             .count());
    };
    host.networkAvailable = m_services.isNetworkReachable;
    // The frame-stepped wait the pack worker uses on the virtual clock: the
    // purchase worker's steps (its transfers, the store's answers) land on
    // the same frames in every run.
    host.frameSleep = m_services.packWorkerSleep;
    host.frameWake = m_services.packWorkerWake;
    host.frameLeave = m_services.packWorkerEnded;
    host.storeSettings = [] {
        std::map<std::string, std::string> store;
        if (const CGameConfig* config = CGameConfig::GetInstance()) {
            store["client_id"] = config->clientId;
            store["app_version"] = config->GetGameVersion();
        }
        return store;
    };
    host.cacheFolder = kesto::System::GetCacheFolder("");
    // The trailing slash lets file names be appended directly: "/a/cache" becomes "/a/cache/". An
    // empty folder stays empty, since a lone slash would point at the root.
    if (!host.cacheFolder.empty() && host.cacheFolder.back() != '/') host.cacheFolder += '/';
    // Parsed again at each call, so a change of language shows in the next answer.
    host.storeConfiguration = [this] { return IapConfiguration(m_defaultConfigText); };
    host.offlineCatalogue = [this] { return IapConfiguration(m_defaultConfigText); };
    host.makeEntry = [this](const CTemplateEntity* tmpl) {
        return std::make_unique<CMarketElement>(GetSession(), tmpl);
    };
    host.setMarketEntries = [](const std::vector<CMarketElement*>& entries) {
        // Without a market the entries are dropped here, not kept for a later one.
        if (CMarket::HasInstance()) CMarket::GetInstance()->SetPurchaseEntries(entries);
    };
    host.productsChanged = [] {
        if (game::GameEventManager* bus = game::GameEventManager::GetInstance())
            bus->Dispatch(boost::shared_ptr<game::common::Event>(
                new game::common::GameEvent<game::kStoreProductsChangedEvent>()));
    };
    // False also means that there is no player to ask. The credit callback does not ask this
    // itself, so a caller handling a repeated transaction has to ask first.
    host.isCredited = [](const std::string& transaction) {
        const CPlayer* player = CPlayer::HasInstance() ? CPlayer::GetInstance() : nullptr;
        return player != nullptr && player->IsPurchaseCredited(transaction);
    };
    host.credit = [this](int rubies, const std::string& transaction) {
        CPlayer* player = CPlayer::HasInstance() ? CPlayer::GetInstance() : nullptr;
        // SaveGame writes the player's set just for a loaded player, so the purchase is refused
        // before the purse changes.
        if (player == nullptr || !player->IsLoaded()) return false;
        const game::PurseChange change{.reason = game::PurseReason::kBuy,
                                       .entry = game::PurseEntry::kMoney,
                                       .amount = rubies,
                                       .id = CPlayer::MONEY_RUBIES};
        // A refused change leaves the transaction unrecorded.
        if (!GetSession().purse.Apply(change)) return false;
        // Recorded before SaveGame, so that the rubies and the transaction's mark go to disk in
        // the same player save.
        player->RecordCreditedPurchase(transaction);
        SaveGame();
        // This is the result of the player's set, which includes the town and quests; a failure to
        // write the sessions does not affect it.
        return m_playerSaved;
    };
    host.rubies = [] {
        const CPlayer* player = CPlayer::HasInstance() ? CPlayer::GetInstance() : nullptr;
        // Zero stands both for an empty purse and for no player.
        return player != nullptr ? player->GetMoney(CPlayer::MONEY_RUBIES) : 0;
    };
    host.countPurchase = [] {
        const CPlayer* player = CPlayer::HasInstance() ? CPlayer::GetInstance() : nullptr;
        return player != nullptr ? static_cast<int>(player->GetPurchaseCount()) : 0;
    };
    host.trackingLevel = [] { return GetTrackingLevelValue(); };
    host.track = [this](int eventId, const std::vector<game::TrackingValue>& values) {
        Tracking().SendEventValues(eventId, values);
    };
    host.pointcut = [](const std::string& name, const std::string& json) {
        g_purchaseServices.TriggerPointcut(name, json);
    };
    host.alert = [](const std::string& message) {
        // One button, the OK.
        game::AddNativePopup(message, nullptr, GetTextOrKey("STR_BUT_OK"), true, nullptr, nullptr);
    };
    host.text = [](const char* key) { return GetTextOrKey(key); };
    host.serverTime = [this] { return GetServerGameTime(m_clock); };
    return host;
}
