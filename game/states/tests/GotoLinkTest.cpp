// The in-game link commands as a table over the placement set-up's town: the
// prefixes and their case, tracking, the shop states they open, the shop
// item by its decoded key, the purchase's "%20" and its guards, and the
// texts that are refused.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "datarecords/entities/gen/CProductionBuildingTemplateEntity.h"
#include "datarecords/entities/types/CMarketPriceEntity.h"
#include "game/contracts/CoppaAccessor.h"
#include "game/market/Market.h"
#include "game/market/MarketElement.h"
#include "game/onlinecore/PurchaseProducts.h"
#include "game/prices/MarketPriceManager.h"
#include "game/states/GS_BuyElementState.h"
#include "game/states/GS_Inventory.h"
#include "game/states/GotoLink.h"
#include "game/states/tests/PlacementTestSupport.h"

namespace {

using placetest::TownFixture;

// Feeds link texts to HandleGotoLink and reads the result from the places a link can change.
// LinkTest runs over a town: the shop or inventory is the town's current sub-state, and the
// tracking event is in the town's recorded events. LinkPurchaseTest needs no town; it uses a store
// with one product that records the purchases started. Both go through a table in one test body,
// so what a row leaves behind is cleared before the next link is handled.
class LinkTest : public ::testing::Test {
protected:
    // The shop the last link opened over the town, else null.
    const game::GS_BuyElementState* Shop() const {
        return dynamic_cast<const game::GS_BuyElementState*>(town.town->GetCurrentSubState());
    }
    const game::GS_Inventory* Inventory() const {
        return dynamic_cast<const game::GS_Inventory*>(town.town->GetCurrentSubState());
    }
    std::vector<std::int64_t> LinkEvent() const {
        // Gives the values of the first tracking event sent, or an empty list when there was none,
        // which is what a row with section 0 expects.
        for (const auto& [id, values] : town.fakes.events)
            if (id == game::kLinkTrackingEvent) return values;
        return {};
    }
    // Events and sub-states of the previous link go first, else a refused text would seem to have
    // opened the last row's shop. The town is stepped twice before a test looks at its current
    // sub-state.
    void Run(const std::string& text) {
        town.fakes.events.clear();
        town.town->GetSubStates().DiscardAllStates();
        game::HandleGotoLink(town.session, text.c_str());
        town.Step();
        town.Step();
    }

    TownFixture town;
};

TEST_F(LinkTest, CommandsMatchByPrefixAndCaseAndOpenTheirShopTab) {
    struct Case {
        std::string text;
        int section;   // 0: no event
        int category;  // -1: no shop; -2: the inventory
        int origin;    // the shop's origin, the inventory's tab
    };
    // The "rose arch" key of the house's price entry (a shop item by name).
    TownFixture::AddPrice(placetest::kHouse, 0, 10, 0, 10);
    // The entry is found under 5000 plus the template id, not under the template id itself.
    TMarketPriceManager::GetInstance()->GetItemById(5000 + placetest::kHouse)->SetNameKey("rose arch");
    auto* market = new CMarket(town.session);
    market->LoadTemplate();
    // "rose%20arch" decodes to "rose arch", which equals the name key, so the shop opens with the
    // house as its guided item and sends no event. The last two rows sit on the length limit: five
    // letters plus kMaxLinkText - 5 fillers is exactly the limit and still matches, one byte more
    // is refused.
    const Case cases[] = {
        {"coins", 43702, 1024, 48958},
        {"coinsAndMore", 43702, 1024, 48958},
        {"newest", 20927, 4096, 48958},
        {"top_ten", 20926, 8192, 48958},
        {"magic_spells", 20933, 128, 48958},
        {"pets", 43701, 300, 25084},
        {"exit", 20925, -1, 0},
        {"exit now", 20925, -1, 0},
        {"my_stuff_items", 20937, -2, 2},
        {"my_stuff_collections", 20937, -2, 1},
        {"my_stuff_potions", 20936, -2, 3},
        {"Coins", 0, -1, 0},    // no row, no such key
        {"", 0, -1, 0},         // the empty key names nothing
        {"lottery", 0, -1, 0},  // no pond giver
        {"tapjoy", 0, -1, 0},   // no offer wall
        {"rose%20arch", 0, 0, 25084},
        {"rose%20Arch", 0, -1, 0},
        {"rose arch", 0, 0, 25084},
        {"rose+arch", 0, -1, 0},  // a "+" stays a "+"
        {"rose%00arch", 0, -1, 0},
        {"rose%FFarch", 0, -1, 0},  // not UTF-8 once decoded
        {"coins\xff", 0, -1, 0},    // not UTF-8
        {"coins" + std::string(game::kMaxLinkText - 5, 'x'), 43702, 1024, 48958},
        {"coins" + std::string(game::kMaxLinkText - 4, 'x'), 0, -1, 0},  // over 1 KiB
    };
    for (const Case& c : cases) {
        Run(c.text);
        // The two longest texts would flood a failure message, so it shows no more than 24 bytes.
        const std::string what = c.text.substr(0, 24);
        const std::vector<std::int64_t> event = LinkEvent();
        if (c.section == 0) {
            EXPECT_TRUE(event.empty()) << what;
        } else {
            ASSERT_EQ(event.size(), 2u) << what;
            EXPECT_EQ(event[0], c.section) << what;
        }
        // Compared both ways: the inventory must be open for category -2 and must not be open for
        // another one.
        ASSERT_EQ(Inventory() != nullptr, c.category == -2) << what;
        if (Inventory() != nullptr) {
            EXPECT_EQ(Inventory()->GetTab(), c.origin) << what;
        }
        const game::GS_BuyElementState* shop = Shop();
        // Category 0 counts as a shop here, while -1 and -2 both expect none.
        ASSERT_EQ(shop != nullptr, c.category >= 0) << what;
        if (shop == nullptr) continue;
        EXPECT_EQ(shop->GetCategory(), c.category) << what;
        EXPECT_EQ(shop->GetOrigin(), c.origin) << what;
        if (c.category == 0) {
            EXPECT_EQ(shop->GetGuidedItem(), placetest::kHouse) << what;
        }
    }
    // The shop states leave before the market is deleted, so none of them outlives it.
    town.town->GetSubStates().DiscardAllStates();
    delete market;
}

// A store of one product, recording the purchases started.
struct Store : game::IPurchaseProducts {
    void RefreshProducts() override {}
    std::vector<CMarketElement*> GetProductEntries() const override { return {entry}; }
    bool HasManager() const override { return true; }
    bool IsStoreBusy() const override { return false; }
    bool HasStoreItems() const override { return true; }
    bool IsStoreAvailable() const override { return true; }
    bool IsPurchaseInProgress() const override { return false; }
    bool FindStoreProduct(int templateId, game::StoreProduct& out) const override {
        if (templateId != kPack) return false;
        // The "%2F" is part of the id as it stands. A link therefore matches when its "%20"
        // becomes a blank and its "%2F" is left alone.
        out.contentId = "gem pack%2Fbig";
        return true;
    }
    bool StartPurchase(int templateId, int location) override {
        started.emplace_back(templateId, location);
        return true;
    }
    static constexpr int kPack = 77;
    // Borrowed: it points at an entry in the test body and has to be set before a link is handled.
    CMarketElement* entry = nullptr;
    std::vector<std::pair<int, int>> started;
};

struct Coppa : game::ICoppaAccessor {
    bool IsCoppaLimited() const override { return limited; }
    bool limited = false;
};

TEST(LinkPurchaseTest, OnlyBlanksAreDecodedAndTheTutorialAndChildProtectionRefuse) {
    placetest::Fakes player;
    Store store;
    Coppa coppa;
    // The session refers to these objects and does not copy them, so the step and the limit set
    // for a row are seen by the next call.
    game::Session session{.coppaAccessor = coppa, .purchaseProducts = store, .townPlayer = player};
    auto pack = std::make_shared<CProductionBuildingTemplateEntity>();
    pack->SetId(Store::kPack);
    // The entry gets a plain pointer; `pack` is declared before it and so is freed after it.
    CMarketElement entry(session, pack.get());
    store.entry = &entry;
    struct Case {
        const char* text;
        int tutorialStep;
        bool limited;
        bool bought;
    };
    // "IAP:gem%20pack%2Fbig" becomes "gem pack%2Fbig" and is bought. "gem%20pack/big" becomes "gem
    // pack/big", which is no product. The same good text is refused at tutorial step 5 and under
    // the child limit, so those rows fail by their guards and not by the text.
    const Case cases[] = {
        {"IAP:gem%20pack%2Fbig", 12, false, true}, {"IAP:gem pack%2Fbig", 12, false, true},
        {"IAP:gem%20pack/big", 12, false, false},  {"IAP:", 12, false, false},
        {"IAP:gem%20pack%2Fbig", 5, false, false}, {"IAP:gem%20pack%2Fbig", 12, true, false},
        {"iap:gem%20pack%2Fbig", 12, false, false}};
    for (const Case& c : cases) {
        store.started.clear();
        player.tutorialStep = c.tutorialStep;
        coppa.limited = c.limited;
        game::HandleGotoLink(session, c.text);
        ASSERT_EQ(store.started.size(), c.bought ? 1u : 0u) << c.text << " " << c.tutorialStep;
        if (c.bought) {
            EXPECT_EQ(store.started[0], (std::pair{Store::kPack, game::kLinkShopLocation}));
        }
    }
}

}  // namespace
