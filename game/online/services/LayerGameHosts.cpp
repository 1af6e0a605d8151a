/*
 * Builds the two sets of callbacks through which the online layer reads the running game, one for
 * the profile push and one for server rewards. The callbacks keep no state and hold no game
 * object: they look up the player, the shop, the map and the texts when called, so a host can be
 * built before these exist. Where the player is missing, the lookups answer false or null and
 * leave the caller's values untouched.
 */
#include "game/online/services/LayerGameHosts.h"

#include "datarecords/entities/types/CMapStateEntity.h"
#include "datarecords/entities/types/CMarketPriceEntity.h"
#include "datarecords/entities/types/CTemplateEntity.h"
#include "game/core/framework/StringMgr.h"
#include "game/map/GameMap.h"
#include "game/map/MapElement.h"
#include "game/market/Market.h"
#include "game/market/MarketElement.h"
#include "game/onlinecore/SessionTrackingMgr.h"
#include "game/player/Player.h"

namespace game::sns {

namespace {

// The price-entity names of the own town's elements the shop sells.
void ReadTown(ProfileGameValues& values) {
    const CGameMap* map = CGameMap::GetInstance();
    // While another player's town is shown the town fields stay as the caller set them, and the
    // rest of the profile is still read.
    if (map == nullptr || map->GetVisitMode() != 0) return;
    values.hasTown = true;
    values.population = map->GetTownRecord().GetPopulation();
    const CMarket* market = CMarket::GetInstance();
    if (market == nullptr) return;
    // An element without a template, a shop entry or a price record is skipped. Names are not made
    // unique: two cottages add the same key twice.
    for (const auto& element : map->GetElements()) {
        const CTemplateEntity* tmpl = element->GetTemplateEntity();
        const CMarketElement* entry =
            tmpl != nullptr ? market->FindElementByTemplateId(tmpl->GetId()) : nullptr;
        const CMarketPriceEntity* price = entry != nullptr ? entry->GetPriceEntity() : nullptr;
        if (price != nullptr) values.townItems.push_back(price->GetNameKey());
    }
}

}  // namespace

ProfileHost GameProfileHost() {
    ProfileHost host;
    // Both have to be loaded, not merely created, because ReadTown matches map elements against
    // shop entries.
    host.gameLoaded = [] {
        const CMarket* market = CMarket::GetInstance();
        const CGameMap* map = CGameMap::GetInstance();
        return market != nullptr && market->IsLoaded() && map != nullptr && map->IsLoaded();
    };
    host.read = [](ProfileGameValues& values) {
        const CPlayer* player = CPlayer::GetInstance();
        if (player == nullptr) return false;
        const CGamePlayerEntity& record = player->GetRecord();
        values.xp = record.GetXP();
        values.level = record.GetLevel();
        values.expansions = record.GetExpansionCount();
        values.energyBar = record.GetCurrency2();
        values.coins = player->GetMoney(CPlayer::MONEY_COINS);
        values.rubies = player->GetMoney(CPlayer::MONEY_RUBIES);
        const StringMgr* texts = StringMgr::GetInstance();
        values.language = texts != nullptr ? texts->GetLanguageCode() : std::string("en");
        ReadTown(values);
        return true;
    };
    host.playedSeconds = [](std::uint32_t now) {
        return common::SessionTrackingMgr::GetPlaytimeSinceLastCall(now);
    };
    return host;
}

CrmRewardHost GameRewardHost() {
    CrmRewardHost host;
    host.purse = []() -> game::IPurse* {
        CPlayer* player = CPlayer::GetInstance();
        // A player that exists but is not loaded yet gives no purse, though the tutorial step
        // below can already be read.
        return player != nullptr && player->IsLoaded() ? &player->GetPurse() : nullptr;
    };
    host.tutorialStep = [](int& step) {
        const CPlayer* player = CPlayer::GetInstance();
        if (player == nullptr) return false;
        step = player->GetTutorialStep();
        return true;
    };
    host.findShopEntry = [](const std::string& name, RewardShopEntry& entry) {
        const CMarket* market = CMarket::GetInstance();
        const CMarketElement* found = market != nullptr ? market->FindElementByName(name) : nullptr;
        // Returns before the entry is written, so an unknown name leaves it as it was.
        if (found == nullptr) return false;
        entry.templateId = found->GetTemplateId();
        entry.petFood = found->GetTemplate()->GetTrackingItemType() == CCrmActionListener::kPetFoodItemType;
        return true;
    };
    return host;
}

}  // namespace game::sns
