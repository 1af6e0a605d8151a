// The session's answers for the managers a loading makes anew: each forwards
// to the manager while it exists and answers as the null form before it is
// made and after it is gone.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/types/CMapStateEntity.h"
#include "datarecords/entities/types/CMarketPriceEntity.h"
#include "game/contracts/FlyingIcons.h"
#include "game/contracts/MapEffects.h"
#include "game/contracts/MarketEntries.h"
#include "game/contracts/Session.h"
#include "game/core/graphics/SpriteCache.h"
#include "game/map/GameMap.h"
#include "game/map/GroundMap.h"
#include "game/market/Market.h"
#include "game/prices/MarketPriceManager.h"
#include "game/rewards/FlyingIconManager.h"

namespace {

// The particle effects a town map's list was asked for.
std::vector<std::string> g_particles;

// Writes to the global list because the map's list is gone when the map is, and the names must
// still be readable after that.
class RecordingList : public game::IMapEffects {
public:
    void SpawnParticleFx(const char* name, int, int) override { g_particles.emplace_back(name); }
};

class RecordingLists : public game::IMapEffectsMaker {
public:
    // The map asks for its list here, so the test never holds the list itself.
    std::unique_ptr<game::IMapEffects> Make(game::CIsoRenderer*) override {
        return std::make_unique<RecordingList>();
    }
};

TEST(CurrentManagersTest, TheFlyingIconsAnswerWhileTheIconManagerExists) {
    game::IFlyingIconManager& icons = game::CurrentFlyingIcons();
    // The session gets a forwarding object and not the null form, so a reference taken before any
    // manager exists starts to work once there is one.
    EXPECT_NE(&icons, &game::NullFlyingIcons());
    icons.SetHidden(true);  // no manager: nothing to hide
    // Creating the manager is enough for the forwarder to find it; nothing connects the two by
    // hand.
    auto* manager = new game::CFlyingIconManager(game::NullSession());
    EXPECT_FALSE(manager->IsHidden());
    icons.SetHidden(true);
    EXPECT_TRUE(manager->IsHidden());
    icons.SetHidden(false);
    EXPECT_FALSE(manager->IsHidden());
    game::CFlyingIconManager::DestroyInstance();
    // The manager has been destroyed, so these calls must look it up anew and find none; a
    // remembered pointer would lead to freed memory.
    icons.SetHidden(true);
    icons.ClearIcons();
    game::SpriteCache::ResetForTests();
}

TEST(CurrentManagersTest, TheMapEffectsAreTheShownTownMapsList) {
    g_particles.clear();
    game::IMapEffects& effects = game::CurrentMapEffects();
    EXPECT_NE(&effects, &game::NullMapEffects());
    effects.SpawnParticleFx("before", 1, 1);
    RecordingLists lists;
    game::Session session{.mapEffectsMaker = lists};
    {
        game::CGameMap map(session, 800.0f, 600.0f);
        // The map exists now but its effects list is made by CreateMapObjects, so this name must
        // be dropped.
        effects.SpawnParticleFx("no list yet", 1, 1);
        CMapStateEntity town;
        town.SetMapWidth(10);
        town.SetMapHeight(10);
        map.CreateMapObjects(town, nullptr, true);
        ASSERT_NE(map.GetOwnEffects(), nullptr);
        effects.SpawnParticleFx("PS007 Fireworks", 2, 3);
    }
    effects.SpawnParticleFx("after", 1, 1);
    // Of the four requests only the one made while the list existed is recorded; "before", "no
    // list yet" and "after" are lost without an error.
    EXPECT_EQ(g_particles, (std::vector<std::string>{"PS007 Fireworks"}));
}

TEST(CurrentManagersTest, TheMarketEntriesAnswerWhileAMarketExists) {
    auto tmpl = std::make_shared<CTemplateEntity>();
    tmpl->SetId(500);
    tmpl->SetSprite("");
    CTemplateManager::CreateInstance()->Insert(500, tmpl);
    auto price = std::make_shared<CMarketPriceEntity>();
    price->SetId(1);
    price->SetTemplateId(500);
    // The price entry links template 500 to subcategory 16, the two numbers the queries below use.
    // Both tables have to be filled before the market loads from them.
    price->SetSubcategory(16);
    TMarketPriceManager::CreateInstance()->Insert(1, price);

    game::IMarketEntries& entries = game::CurrentMarketEntries();
    EXPECT_NE(&entries, &game::NullMarketEntries());
    std::vector<int> unlocked;
    EXPECT_FALSE(entries.IsTemplateOnSale(500)) << "no market yet";
    entries.CollectUnlockedTemplatesOfSubcategory(16, unlocked);
    EXPECT_TRUE(unlocked.empty());

    auto* market = new CMarket(game::NullSession());
    market->LoadTemplate();
    EXPECT_TRUE(entries.IsTemplateOnSale(500));
    entries.CollectUnlockedTemplatesOfSubcategory(16, unlocked);
    // The earlier query left the vector empty, so 500 can only come from this one.
    EXPECT_EQ(unlocked, (std::vector<int>{500}));

    CMarket::DestroyInstance();
    EXPECT_FALSE(entries.IsTemplateOnSale(500)) << "the market went";
    // There is no result to compare; the call merely has to return with no market behind it.
    entries.RemoveConditionalEntries();

    TMarketPriceManager::DestroyInstance();
    CTemplateManager::DestroyInstance();
}

}  // namespace
