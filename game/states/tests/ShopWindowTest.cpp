// The shop window over the shipped layouts and the real market on the
// headless game: the tabs it keeps, the tab strip's resting place and the
// codes a tab change sends, the rubies tab over a simulated store, the lock
// notice's timing, the wonder's requirements window and the tutorial's item.

#include <gtest/gtest.h>
#include <json/json.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "datarecords/entities/QuestTables.h"
#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/gen/CBuildingTemplateEntity.h"
#include "datarecords/entities/gen/CDecorationTemplateEntity.h"
#include "datarecords/entities/gen/CFashionHouseTemplateEntity.h"
#include "datarecords/entities/gen/CPetFoodTemplateEntity.h"
#include "datarecords/entities/gen/CResourceBuildingTemplateEntity.h"
#include "datarecords/entities/gen/CSpellInventoryItemTemplateEntity.h"
#include "datarecords/entities/gen/CTimeBasedBuildingTemplateEntity.h"
#include "datarecords/entities/gen/CWonderTemplateEntity.h"
#include "datarecords/entities/types/CMapStateEntity.h"
#include "datarecords/entities/types/CMarketPriceEntity.h"
#include "datarecords/entities/types/CMoneyItemEntity.h"
#include "datarecords/entities/types/CTemplateEntity.h"
#include "game/contracts/PlayerQueries.h"
#include "game/contracts/PopupServices.h"
#include "game/contracts/PurchaseServices.h"
#include "game/contracts/Purse.h"
#include "game/contracts/ScreenParticles.h"
#include "game/contracts/Session.h"
#include "game/contracts/ShopHost.h"
#include "game/contracts/TownHost.h"
#include "game/core/framework/StringMgr.h"
#include "game/core/graphics/testing/GraphicsTestSupport.h"
#include "game/features/NumberFormat.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIMgr.h"
#include "game/gui/GUIScrollArea.h"
#include "game/gui/GUIStack.h"
#include "game/gui/NativePopupMgr.h"
#include "game/gui/PopupGui.h"
#include "game/gui/ScrollBar.h"
#include "game/gui/TutorialParticle.h"
#include "game/map/GameMap.h"
#include "game/map/GroundMap.h"
#include "game/market/Market.h"
#include "game/market/MarketCategory.h"
#include "game/market/MarketElement.h"
#include "game/market/ShopLockPopupGui.h"
#include "game/market/ShopWindow.h"
#include "game/onlinecore/PurchaseProducts.h"
#include "game/player/MarketCategories.h"
#include "game/player/Player.h"
#include "game/player/PlayerHost.h"
#include "game/prices/MarketPriceManager.h"
#include "game/states/GameEventManager.h"
#include "game/states/GameState.h"
#include "game/states/GameStateMachine.h"
#include "game/states/NewMarketGui2.h"
#include "game/states/ShopCell.h"
#include "game/states/testing/HeadlessGame.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/testing/TestData.h"

namespace {

using game::CNewMarketGui2;
using game::CShopLockPopupGui;
using Point = kesto::core::TVector2D<float>;

// Template ids of the catalogue. The tests take neighbours of them for extra entries (kHouse + 1
// and + 2, kShop + 5, kDecoration + 1 to + 3, kCoinPack + 1 to + 5), so a new constant needs an id
// clear of those: 165 is kCoinPack + 5, for example.
constexpr int kHouse = 100;
constexpr int kShop = 110;
constexpr int kLevelLocked = 111;  // a shop that needs level 5
constexpr int kWell = 120;         // a resource building that needs 9 people
constexpr int kDecoration = 130;
constexpr int kWonder = 140;
constexpr int kSpell = 150;
constexpr int kCoinPack = 160;
constexpr int kRubyHandful = 170;  // the shop's own ruby entry
constexpr int kStorePack = 171;    // the store's product
constexpr int kFashionHouse = 180;

// The purchase manager's store, as the test sets it.
struct SimulatedStore : game::IPurchaseProducts {
    // Does nothing: a test changes `entries` itself and then hands them to the market with
    // SetPurchaseEntries, so it decides the moment the products arrive.
    void RefreshProducts() override {}
    // The pointers stay owned by `entries`. Growing that vector moves the unique_ptrs but not the
    // elements, so pointers handed out earlier keep working; clearing it ends them.
    std::vector<CMarketElement*> GetProductEntries() const override {
        std::vector<CMarketElement*> out;
        for (const auto& entry : entries) out.push_back(entry.get());
        return out;
    }
    bool HasManager() const override { return true; }
    bool IsStoreBusy() const override { return busy; }
    // Counts entries without looking at them, so a null entry is enough to make the store look
    // stocked. The promotion test relies on this.
    bool HasStoreItems() const override { return !entries.empty(); }
    bool IsStoreAvailable() const override { return true; }
    bool IsPurchaseInProgress() const override { return purchasing; }
    // Knows at most one product, the one in `product`. On a miss `out` is left as it came. For
    // template 175 the content id becomes "content-175", which the real-money test looks for in
    // the tracking values.
    bool FindStoreProduct(int templateId, game::StoreProduct& out) const override {
        if (templateId != product) return false;
        out.contentId = "content-" + std::to_string(templateId);
        return true;
    }
    // Only notes the request and turns `purchasing` on. Nothing here turns it off again: a test
    // clears the flag to play the end of the purchase, and until then the shop keeps its waiting
    // screen.
    bool StartPurchase(int templateId, int location) override {
        purchases.emplace_back(templateId, location);
        purchasing = true;
        return true;
    }
    std::vector<std::unique_ptr<CMarketElement>> entries;
    bool busy = false;
    bool purchasing = false;
    // Matches no template id the tests use, so FindStoreProduct fails until a test names a
    // product.
    int product = -1;
    std::vector<std::pair<int, int>> purchases;  // (template, location)
};

// One object fills five service slots of the session, so a test reads what the shop reported and
// sets what the shop asks about in the same place. The flags and values at the end are the answers
// the queries give; the three lists keep the calls in the order they came.
struct Recorder : game::IPopupServices,
                  game::IPurchaseServices,
                  game::IShopHost,
                  game::IPlayerQueries,
                  game::NoTownHost {
    bool OpenShop(int, int, int, int) override { return false; }
    void SendTrackingEvent(int id, const std::vector<std::int64_t>& values) override {
        events.emplace_back(id, values);
    }
    void TriggerPointcut(const std::string& name, const std::string& json) override {
        pointcuts.push_back(name + " " + json);
    }
    bool IsNetworkReachable() const override { return network; }
    void SaveGame() override {}
    // Kept apart from `events` because these values are TrackingValue, which can hold text such as
    // a content id, while the other tracking calls carry plain integers.
    void TrackTownEvent(int id, const std::vector<game::TrackingValue>& values) override {
        townEvents.emplace_back(id, values);
    }
    bool HasPlayer() const override { return true; }
    std::int16_t GetTutorialStep() const override { return tutorialStep; }
    // The request stays raised until the shop clears it, so a test can tell from the flag itself
    // whether the shop has answered it. The return-to-world flag below works the same way.
    bool IsOpenShopRequested() const override { return rubiesRequested; }
    void ClearOpenShopRequest() override { rubiesRequested = false; }
    bool IsReturnToWorldRequested() const override { return returnToWorld; }
    void ClearReturnToWorld() override { returnToWorld = false; }
    bool GetLaunchTimes(game::LaunchTimes& out) const override {
        out = launch;
        return true;
    }
    // The first values of the events `id`, in order.
    std::vector<std::int64_t> Codes(int id) const {
        // Events sent without values are skipped, as they have no first value to read. For {id,
        // {13421, 5}} and {id, {}} the result is {13421}.
        std::vector<std::int64_t> out;
        for (const auto& [event, values] : events)
            if (event == id && !values.empty()) out.push_back(values[0]);
        return out;
    }
    std::vector<std::pair<int, std::vector<std::int64_t>>> events;
    std::vector<std::string> pointcuts;
    std::vector<std::pair<int, std::vector<game::TrackingValue>>> townEvents;
    bool network = true;
    // A step at which the shop guides to no item, as the guided-item cases show for 13. Tests of
    // the guide set a lower step before they open the shop.
    std::int16_t tutorialStep = 13;
    bool rubiesRequested = false;
    bool returnToWorld = false;
    game::LaunchTimes launch;
};

// The town's effects, as the shop hides and shows them.
struct Effects : game::IMapEffects {
    void SpawnParticleFx(const char*, int, int) override {}
    // Keeps the whole history rather than the last value: back() is the present state, and an
    // empty list means the shop has not touched the effects at all.
    void SetHidden(bool hidden) override { hides.push_back(hidden); }
    std::vector<bool> hides;
};

// The lottery giver's pond, as the shop opens it.
struct Openers : game::IShopOpeners {
    bool IsFreeCashButtonVisible() const override { return false; }
    bool ShowFreeCash() override { return false; }
    bool IsLotteryGiverOnMap() const override { return giver; }
    bool IsLotteryCoolingDown() const override { return cooling; }
    bool OpenPond(int category, int location) override {
        opened.emplace_back(category, location);
        return true;
    }
    // With these defaults the decorations tab shows the plain lottery button. With `cooling` set
    // it shows the cooling one instead, and without the giver it shows neither.
    bool giver = true;
    bool cooling = false;
    std::vector<std::pair<int, int>> opened;  // (category, location)
};

// Quest 440's saved status.
struct Quests : game::IQuestEvents {
    void NotifyEvent(int, int, int) override {}
    bool HasQuestStatus(int questId) const override { return saved && questId == 440; }
    bool saved = false;
};

// The state a map would be: it drives the window stack.
struct StackState : game::GameState {
    void ResumeState() override {}
    // Advances the windows by one fixed step per game update. Window time in the tests therefore
    // comes from the number of updates, which is how Run turns milliseconds into steps.
    void UpdateState() override {
        game::GUIStack::GetInstance()->Update(game::harness::HeadlessGame::kStepMillis);
    }
    // Draws nothing. Tests that depend on drawing, such as the placing of cells or the sparks'
    // positions, call Render on the window stack themselves.
    void RenderState() override {}
};

// Screen particle systems that keep where each was drawn, in the order made.
struct SparkFactory : game::IScreenParticleFactory {
    struct System : game::IScreenParticleSystem {
        void Play() override {}
        void StopEmitting() override {}
        void StopNow() override {}
        // Only remembers the position. It is added to `drawn` when Render runs, so several moves
        // between two drawings leave one entry, the last.
        void SetPosition(float x, float y) override { at = {x, y}; }
        void SetTransformFlag(int) override {}
        void Render() override { drawn.push_back(at); }
        std::pair<float, float> at;
        std::vector<std::pair<float, float>> drawn;
    };
    // The caller owns the system; `systems` keeps a plain pointer for reading. That pointer is
    // good only as long as the shop's particle is alive, so it must be read before the shop is
    // destroyed. The order of creation is the index the test uses: 0 for the tab, 1 for the card.
    std::unique_ptr<game::IScreenParticleSystem> Create(const std::string&) override {
        auto system = std::make_unique<System>();
        systems.push_back(system.get());
        return system;
    }
    std::vector<System*> systems;
};

// Holds a whole small game around one shop window: managers, layouts, a player, a town and
// recording services. A test first adds templates and prices, then calls LoadMarket, then Open,
// and after that works the shop with Tap and Run or calls its methods directly. What the shop
// reports back lands in `chosen`, `waits` and `closed` or in the recording services.
class ShopWindowTest : public ::testing::Test {
protected:
    // The order matters: the template, price and category managers come first, then the game with
    // the session, then the layouts and the map that use them. The price lists start empty; the
    // tests fill them.
    void SetUp() override {
        // Pins the number format so that expected texts such as "1,500" do not depend on the
        // machine or on a test run earlier. TearDown sets it back to -1.
        game::SetNumberFormatForLanguage(0);
        game::PlainShopWindowFactory::ResetForTests();
        CTemplateManager::CreateInstance();
        TMarketPriceManager::CreateInstance();
        CMarketNewCategory::CreateInstance();
        CMarketTop10Category::CreateInstance();
        m_game = std::make_unique<game::harness::HeadlessGame>();
        m_game->UseSession(m_session);
        game::GameEventManager::CreateInstance();
        game::GUIMgr* layouts = game::GUIMgr::CreateInstance();
        // An empty layout is added for a number whose data the tests do not need, so that a
        // layout's place in the manager stays equal to its number. Skipping those numbers would
        // shift the ones after them.
        for (int i = 0; i <= game::CWonderRequirementsGui::kTabletLayout; ++i) {
            auto layout = std::make_unique<game::GUILayout>();
            // Loads the shipped records for the fashion house window, for layouts 35, 37, 38 and
            // 39, and for those from the wonder requirements window's first layout up to its
            // tablet one. A test that opens another window has to add its number here.
            if (i == game::CFashionHouseShopGui::kLayout || (i >= 35 && i <= 39 && i != 36) ||
                i >= game::CWonderRequirementsGui::kLayout)
                layout->SetRecords(gametest::ShippedLayout(i));
            layouts->AddLayout(std::move(layout));
        }
        m_game->Machine().PushState(new StackState());
        m_game->Update();
        // The tests' arithmetic starts from these values. Level 2 locks the entry that needs level
        // 5; 1000 coins leave 300 missing when 1300 are required; 10 rubies leave 25 missing when
        // 35 are required.
        m_player.GetRecord().SetLevel(2);
        m_player.GetRecord().SetCoins(1000);
        m_player.GetRecord().SetRubies(10);
        // A bare 40 x 40 town with nothing placed. No people live in it, so the resource building
        // that needs 9 is locked for population.
        m_map = std::make_unique<game::CGameMap>(m_session, 960.0f, 640.0f);
        CMapStateEntity town;
        town.SetMapWidth(40);
        town.SetMapHeight(40);
        m_map->CreateMapObjects(town, nullptr, true);
        m_map->SetOnTownIsland(true);
        BuildMarketCategories();
    }
    // Takes things down from the user to the used. The stack holds a plain pointer to the shop, so
    // it is emptied before the shop is destroyed; the market goes before the category, price and
    // template managers its entries were built from.
    void TearDown() override {
        game::GUIStack::GetInstance()->Clear();
        m_shop.reset();
        // The text table exists only in tests that loaded one. The others run without it, and
        // there a message arrives as its key, which is why they compare with
        // "STR_ERROR_NO_INTERNET".
        if (StringMgr::GetInstance() != nullptr) StringMgr::DestroyInstance();
        m_game.reset();
        m_map.reset();
        CMarket::DestroyInstance();
        game::GUIMgr::DestroyInstance();
        CMarketTop10Category::DestroyInstance();
        CMarketNewCategory::DestroyInstance();
        TMarketPriceManager::DestroyInstance();
        CTemplateManager::DestroyInstance();
        game::PlainShopWindowFactory::ResetForTests();
        game::SetNumberFormatForLanguage(-1);
    }

    // The returned pointer shares the object with the manager, so a test can go on setting fields
    // after the insert. Do so before LoadMarket, which builds the shop's entries from the
    // templates.
    template <class T>
    std::shared_ptr<T> AddTemplate(int id) {
        auto t = std::make_shared<T>();
        t->SetId(id);
        t->SetSprite("");
        CTemplateManager::GetInstance()->Insert(id, t);
        return t;
    }
    // The template id doubles as the record's id, so GetItemById finds the price by template.
    // Currency 0 is coins, 1 rubies and 5 real money. The name key shows up in the purchase
    // pointcuts: template 162 is reported as "item162". The regular price is left unset, and tests
    // that look at reductions set it through the returned reference, which the manager keeps
    // alive.
    CMarketPriceEntity& AddPrice(int templateId, int subcategory, int currency = 0, int price = 10,
                                 int level = 1) {
        auto r = std::make_shared<CMarketPriceEntity>();
        r->SetId(templateId);
        r->SetTemplateId(templateId);
        r->SetSubcategory(subcategory);
        r->SetCurrency(currency);
        r->SetPrice(price);
        r->SetNameKey("item" + std::to_string(templateId));
        // The level an entry needs is carried in its sort index: 5 here locks the entry for the
        // level 2 player.
        r->SetSortIndex(static_cast<std::int16_t>(level));
        TMarketPriceManager::GetInstance()->Insert(templateId, r);
        return *r;
    }
    // Houses, shops (one of them level-locked), a resource building short
    // of people, a decoration, a wonder, a spell, packs of coins and rubies.
    void AddCatalogue() {
        // Against 1000 coins and 10 rubies the house (300), the shop (900), the decoration (250),
        // the spell (3 rubies) and the coin pack (5 rubies) are within reach, while the wonder at
        // 40 rubies is not. Changing a price can change which path a tap takes in several tests.
        AddTemplate<CBuildingTemplateEntity>(kHouse);
        AddPrice(kHouse, kSubcategoryHouses, 0, 300);
        AddTemplate<CBuildingTemplateEntity>(kShop);
        AddPrice(kShop, kSubcategoryShops, 0, 900);
        AddTemplate<CBuildingTemplateEntity>(kLevelLocked);
        AddPrice(kLevelLocked, kSubcategoryShops, 0, 2400, 5);
        AddTemplate<CResourceBuildingTemplateEntity>(kWell)->SetRequiredPopulation(9);
        AddPrice(kWell, kSubcategoryResources, 0, 1500);
        AddTemplate<CTemplateEntity>(kDecoration);
        AddPrice(kDecoration, kSubcategoryDecorations, 0, 250);
        AddTemplate<CWonderTemplateEntity>(kWonder);
        AddPrice(kWonder, kSubcategoryWonders, 1, 40);
        AddTemplate<CTemplateEntity>(kSpell);
        AddPrice(kSpell, kSubcategorySpells, 1, 3);
        AddTemplate<CTemplateEntity>(kCoinPack);
        AddPrice(kCoinPack, kSubcategoryCoinPacks, 1, 5);
        AddTemplate<CTemplateEntity>(kRubyHandful);
        AddPrice(kRubyHandful, kSubcategoryRubyPacks, 5, 1);
        // Gets a template but no price record, so the market does not list it by itself. It
        // appears in the shop when a test wraps it in an element and puts that into the store's
        // entries.
        AddTemplate<CTemplateEntity>(kStorePack);
    }
    // A decoration the shop lists.
    std::shared_ptr<CDecorationTemplateEntity> AddDecoration(int id) {
        auto t = AddTemplate<CDecorationTemplateEntity>(id);
        t->SetDecorationInt1(1);
        return t;
    }
    void LoadTexts() {
        // A key and its text alternate, parted by #$#, and the texts carry the numbers as %d.
        // STR_UI_INSUFFICIENT_COINS takes the coins first and the rubies second, as in "180 coins
        // for 2 rubies"; the other two texts for missing coins name no ruby price.
        StringMgr::CreateInstance()->LoadFromText(
            "STR_UI_INSUFFICIENT_COIN#$#one coin\n#$#STR_UI_INSUFFICIENT_COINS2#$#%d coins\n#$#"
            "STR_UI_INSUFFICIENT_COINS#$#%d coins for %d rubies\n#$#STR_UI_LEVEL#$#level %d\n#$#"
            "STR_UI_LOCK_POPULATION#$#%d "
            "people\n#$#STR_UI_SHOP_BONUS#$#Bonus\n#$#STR_UI_SHOP_FREE#$#free\n#$#"
            "STR_UI_SHOP_WIN#$#Win\n#$#STR_UI_SHOP_REQUIRES#$#Requires\n#$#"
            "STR_UI_SHOP_STORE_UNAVAILABLE#$#Unavailable\n#$#");
    }
    // A money item of `kind` crediting `amount` (`bonus` with a catalogue's
    // bonus), priced `price` in `currency`.
    void AddPack(int id, int kind, int amount, int subcategory, int currency, int price, int bonus = 0) {
        // The kinds the tests use are 0 energy, 1 coins, 2 rubies, 3 a resource, 4 mana and 5 a
        // product of the store. The tracking id is shifted by 10000, so that a test can tell it
        // from the template id: pack 162 is tracked as 10162.
        auto t = AddTemplate<CMoneyItemEntity>(id);
        t->SetMoneyType(static_cast<std::int8_t>(kind));
        t->SetAmount(amount);
        t->SetAlternativeAmount(bonus);
        t->SetTrackingItemId(id + 10000);
        // The regular price and currency are set equal to the actual ones, so the pack counts as
        // not reduced. A regular price in another currency would not be comparable and gives no
        // percentage either.
        AddPrice(id, subcategory, currency, price).SetRegularPrice(price);
        TMarketPriceManager::GetInstance()->GetItemById(id)->SetRegularCurrency(currency);
    }
    // Call it after the templates and prices are added, since LoadTemplate reads them from the
    // managers. The market is not deleted by the caller: it is reached through
    // CMarket::GetInstance from here on and TearDown destroys that instance.
    CMarket& LoadMarket() {
        auto* market = new CMarket(m_session);
        market->LoadTemplate();
        return *market;
    }
    // The shop on the tab of `category`, on the window stack.
    CNewMarketGui2& Open(int category, int guided = 0, int required = 0) {
        // Replaces m_shop, so a reference from an earlier call ends here and the test has to take
        // the new one. The lists the callbacks fill are not emptied: a second opening in the same
        // test adds to them.
        game::ShopWindowCallbacks callbacks;
        callbacks.itemChosen = [this](std::uint32_t id, int, CMarketPriceEntity*) {
            chosen.push_back(static_cast<int>(id));
        };
        callbacks.closed = [this] { ++closed; };
        callbacks.waiting = [this](bool show) { waits.push_back(show); };
        game::ShopWindowArgs args;
        args.layout = game::ShopWindowLayouts::kPhone;
        args.category = category;
        // With 0 the shop still works out an item to guide to from the tutorial step, as the
        // tutorial tests rely on.
        args.guidedItem = guided;
        // The amount the player needs, not the amount missing: the shop subtracts what the player
        // holds in the tab's currency. 1300 coins required with 1000 held opens it 300 short; 0
        // opens it without a shortage.
        args.requiredAmount = required;
        m_shop =
            std::make_unique<CNewMarketGui2>(m_session, GetMarketCategories(), std::move(callbacks), args);
        game::GUIStack::GetInstance()->AddGui(m_shop.get());
        Run(200);
        // The first drawing places the cells (the first cell takes taps from then on).
        game::GUIStack::GetInstance()->Render();
        return *m_shop;
    }
    // Runs whole steps and rounds up, so the time that passes is the first multiple of kStepMillis
    // not below `ms`. Checks close to a time limit have to leave room for that.
    void Run(int ms) {
        for (int t = 0; t < ms; t += game::harness::HeadlessGame::kStepMillis) m_game->Update();
    }
    // The touch reaches the windows on the next step; what they ask for happens on the one after.
    void Tap(Point p) {
        m_game->Tap(1, p.x, p.y);
        // Two steps carry the touch and its effect and one more follows, so a tap also lets a
        // little time pass, which the timing tests must allow for.
        for (int i = 0; i < 3; ++i) m_game->Update();
    }
    std::vector<int> TabValues() const {
        std::vector<int> values;
        for (int i = 0; i < m_shop->GetCategoryCount(); ++i)
            values.push_back(m_shop->GetCategory(i)->GetFilterValue());
        return values;
    }
    bool OnStack(game::CGui* window) const { return game::GUIStack::GetInstance()->Contains(window); }
    // The question popup on the stack; null when none.
    game::CPopupGui* Question() const {
        // The cast of a null result is null again, so no check is needed before it. A window of
        // another type under the same layout number would give null as well.
        return dynamic_cast<game::CPopupGui*>(
            game::GUIStack::GetInstance()->FindGuiByLayout(game::CPopupGui::kLayout));
    }
    std::int32_t Money(int type) const { return m_player.GetMoney(type); }

    CPlayer m_player;
    SimulatedStore m_store;
    Recorder m_recorder;
    Effects m_effects;
    Quests m_quests;
    Openers m_openers;
    SparkFactory m_sparks;
    // Declared after the services and the player because it is built from them,
    // m_player.GetPurse() included, and before the game, the map and the shop, which use it.
    // Members are destroyed in reverse, so the session outlasts its users. Moving it up would bind
    // it to members not yet constructed.
    game::Session m_session{.mapEffects = m_effects,
                            .playerQueries = m_recorder,
                            .popupServices = m_recorder,
                            .purchaseProducts = m_store,
                            .purchaseServices = m_recorder,
                            .purse = m_player.GetPurse(),
                            .questEvents = m_quests,
                            .screenParticleFactory = m_sparks,
                            .shopHost = m_recorder,
                            .shopOpeners = m_openers,
                            .townHost = m_recorder};
    std::unique_ptr<game::harness::HeadlessGame> m_game;
    std::unique_ptr<game::CGameMap> m_map;
    std::unique_ptr<CNewMarketGui2> m_shop;
    // Template ids handed to the itemChosen callback, in order. The fixture does not place or
    // charge anything for them, so the purse is unchanged by a choice.
    std::vector<int> chosen;
    // The waiting callback's argument at each call: true when the screen is asked for, false when
    // it is taken away. {true, false} is one complete wait.
    std::vector<bool> waits;
    int closed = 0;
};

// Shops have no entry here, so asking for their tab finds nothing and the shop falls back to index
// 0, the houses.
TEST_F(ShopWindowTest, EmptyTabsAreLeftOutAndAnUnknownTabOpensTheFirst) {
    AddTemplate<CBuildingTemplateEntity>(kHouse);
    AddPrice(kHouse, kSubcategoryHouses);
    AddTemplate<CTemplateEntity>(kDecoration);
    AddPrice(kDecoration, kSubcategoryDecorations);
    LoadMarket();
    CNewMarketGui2& shop = Open(kSubcategoryShops);
    EXPECT_EQ(TabValues(),
              (std::vector<int>{kSubcategoryHouses, kSubcategoryDecorations, kSubcategoryRubyPacks}))
        << "the rubies tab stays without entries";
    EXPECT_EQ(shop.GetCurrentCategory(), 0);
    // The chosen tab rests in place 2 of the strip, so the list's position is 2 minus the
    // category: category 0 rests at 2 and category 7 at -5. The next test checks the same rule tab
    // by tab.
    EXPECT_EQ(shop.GetTabList().GetCurrentItem(), 2);
    EXPECT_EQ(shop.GetRowCount(), 1);
    EXPECT_EQ(shop.GetCellEntry(0)->GetTemplateId(), kHouse);
}

TEST_F(ShopWindowTest, ATabTappedBelowTheCentreBecomesCurrentAndSendsItsCode) {
    AddCatalogue();
    LoadMarket();
    CNewMarketGui2& shop = Open(kSubcategoryHouses);
    ASSERT_EQ(TabValues(),
              (std::vector<int>{kSubcategoryHouses, kSubcategoryShops, kSubcategoryWonders,
                                kSubcategoryResources, kSubcategoryDecorations, kSubcategorySpells,
                                kSubcategoryRubyPacks, kSubcategoryCoinPacks}));
    // The two shops share one row. The rubies tab has none although the catalogue holds a ruby
    // entry, because online it lists the store's products and this store has none yet.
    const struct {
        int value;
        int rows;
    } expected[] = {{kSubcategoryShops, 1},       {kSubcategoryWonders, 1}, {kSubcategoryResources, 1},
                    {kSubcategoryDecorations, 1}, {kSubcategorySpells, 1},  {kSubcategoryRubyPacks, 0},
                    {kSubcategoryCoinPacks, 1}};
    for (const auto& e : expected) {
        // Place 3 is the one just below the centre, so the same tap moves one tab on each time
        // round. The run after it gives the strip time to come to rest before its position is
        // read.
        Tap(shop.GetTabCentre(3));
        Run(1500);
        EXPECT_EQ(shop.GetFilterValue(), e.value);
        EXPECT_EQ(shop.GetTabList().GetCurrentItem(), 2 - shop.GetCurrentCategory()) << e.value;
        EXPECT_EQ(shop.GetRowCount(), e.rows) << e.value;
    }
    // Seven changes give seven codes in the order of the tabs visited. The opening on the houses
    // is not a change and adds none.
    EXPECT_EQ(m_recorder.Codes(CNewMarketGui2::kButtonEvent),
              (std::vector<std::int64_t>{13421, 107714, 13423, 13424, 13425, 13426, 49606}));
    // The last tab and resting row wait for the next opening.
    Tap({910, 600});
    // The tap at (910, 600) hits the close button. The category is remembered outside the window,
    // so it can be read after the shop has closed.
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(game::GetLastShopCategory(), kSubcategoryCoinPacks);
}

TEST_F(ShopWindowTest, TheRubiesTabListsTheStoreProductsOnceTheStoreHasThem) {
    AddCatalogue();
    CMarket& market = LoadMarket();
    m_store.busy = true;
    CNewMarketGui2& shop = Open(kSubcategoryRubyPacks);
    EXPECT_EQ(shop.GetRowCount(), 0) << "empty until the store's products are known";
    EXPECT_EQ(waits, (std::vector<bool>{true}));
    EXPECT_EQ(m_recorder.pointcuts,
              (std::vector<std::string>{R"(enter_section {"section":"online_store"})"}));

    // Built by hand because the template has no price in the manager. The element is owned by the
    // store; the market is given plain pointers, and has to be told again after a change to the
    // store's list.
    auto pack = std::make_unique<CMarketElement>(
        m_session, CTemplateManager::GetInstance()->GetItemById(kStorePack).get());
    auto record = std::make_shared<CMarketPriceEntity>();
    record->SetTemplateId(kStorePack);
    record->SetSubcategory(kSubcategoryRubyPacks);
    record->SetCurrency(5);
    pack->SetPriceEntity(record);
    m_store.entries.push_back(std::move(pack));
    market.SetPurchaseEntries(m_store.GetProductEntries());
    // The game spends a second in the background meanwhile.
    const auto now = static_cast<std::uint64_t>(kesto::SystemImpl::CurrentTimeMillis());
    // The pause lies from 500 to 1500 ms after `now`, inside the 3500 ms the clock is moved on.
    // That leaves about 2500 ms, so 2 whole seconds are expected; counting the pause would give 3.
    // The half second over absorbs the steps run around it.
    m_recorder.launch = {.startMs = 0, .lastPauseMs = now + 500, .lastResumeMs = now + 1500, .nowMs = now};
    m_game->AdvanceMillis(3500);
    m_store.busy = false;
    Run(100);
    EXPECT_EQ(waits, (std::vector<bool>{true, false}));
    ASSERT_EQ(shop.GetRowCount(), 1);
    EXPECT_EQ(shop.GetCellEntry(0)->GetTemplateId(), kStorePack);
    const std::vector<std::int64_t> shown = m_recorder.events.back().second;
    EXPECT_EQ(m_recorder.events.back().first, CNewMarketGui2::kStoreShownEvent);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0], CNewMarketGui2::kStoreShownCode);
    EXPECT_EQ(shown[1], 2) << "whole seconds since the tab was entered, the background second left out";
    Run(500);
    EXPECT_EQ(m_recorder.Codes(CNewMarketGui2::kStoreShownEvent).size(), 1u) << "sent once";

    // A changed product list (event 211) is listed again.
    auto second = std::make_unique<CMarketElement>(
        m_session, CTemplateManager::GetInstance()->GetItemById(kRubyHandful).get());
    // The copied record still names kStorePack as its template. The id a cell reports comes from
    // the element's own template, which is why kRubyHandful is expected below.
    second->SetPriceEntity(std::make_shared<CMarketPriceEntity>(*record));
    m_store.entries.push_back(std::move(second));
    market.SetPurchaseEntries(m_store.GetProductEntries());
    // Giving the market a longer list does not change the open tab. The second cell appears
    // through the event, and it is there as soon as Dispatch returns, with no step run in between.
    ASSERT_EQ(shop.GetCellEntry(1), nullptr);
    game::GameEventManager::GetInstance()->Dispatch(boost::shared_ptr<game::common::Event>(
        new game::common::GameEvent<game::kStoreProductsChangedEvent>()));
    ASSERT_NE(shop.GetCellEntry(1), nullptr);
    EXPECT_EQ(shop.GetCellEntry(1)->GetTemplateId(), kRubyHandful);
}

// Without a network the tab does not wait for the store: it lists the market's own ruby entry and
// shows one alert, and the waiting callback is not called.
TEST_F(ShopWindowTest, OfflineTheRubiesTabListsTheShopsOwnRubiesOnOneFullPage) {
    AddCatalogue();
    LoadMarket();
    m_recorder.network = false;
    CNewMarketGui2& shop = Open(kSubcategoryRubyPacks);
    ASSERT_EQ(shop.GetRowCount(), 1);
    EXPECT_EQ(shop.GetCellEntry(0)->GetTemplateId(), kRubyHandful);
    ASSERT_EQ(m_game->alertBox.shown.size(), 1u);
    EXPECT_EQ(m_game->alertBox.shown[0].message, "STR_ERROR_NO_INTERNET");
    // No pages: one thumb over the whole bar.
    const game::GUILayout& layout = *shop.GetLayout();
    // The bar's length is the height of its layout box in layout units, so it has to be multiplied
    // by the layout's scale before it can be compared with the thumb on screen.
    EXPECT_FLOAT_EQ(
        shop.GetPageBar().GetThumbLength(),
        static_cast<float>(layout.GetWord(CNewMarketGui2::kBarLength, game::layout_word::kBoxHeight)) *
            layout.GetScale());
    EXPECT_TRUE(waits.empty());
}

TEST_F(ShopWindowTest, TheLockNoticeFadesOutThreeSecondsAfterTheLastLockedTap) {
    AddCatalogue();
    LoadMarket();
    const struct {
        int tab;
        int mode;
    } cases[] = {{kSubcategoryShops, CShopLockPopupGui::kLevelMode},
                 {kSubcategoryResources, CShopLockPopupGui::kPopulationMode}};
    // Both kinds of lock share one notice and its timing; only the mode differs. The shop is reset
    // at the end of a round, so the second case starts with a fresh notice.
    for (const auto& c : cases) {
        CNewMarketGui2& shop = Open(c.tab);
        const int locked = c.tab == kSubcategoryShops ? 1 : 0;  // unlocked entries come first
        ASSERT_NE(shop.GetCellEntry(locked), nullptr);
        ASSERT_TRUE(shop.GetCellEntry(locked)->IsLocked());
        CShopLockPopupGui& notice = shop.GetLockPopup();
        Tap(shop.GetCellCentre(locked));
        ASSERT_TRUE(OnStack(&notice)) << c.tab;
        EXPECT_EQ(notice.GetMode(), c.mode);
        Run(2500);
        // The second tap restarts the three seconds. Counted from the first one, the notice would
        // have been gone long before the next check at about 5450 ms.
        Tap(shop.GetCellCentre(locked));  // again: three more seconds
        Run(2950);
        EXPECT_TRUE(OnStack(&notice));
        EXPECT_FLOAT_EQ(notice.GetAlpha(), 1.0f);
        // About 3100 ms after the second tap, plus the steps inside Tap, the fade from 3000 to
        // 3300 ms is near its middle. The tolerance of 0.15 covers 45 ms of that fade.
        Run(150);
        EXPECT_NEAR(notice.GetAlpha(), 0.5f, 0.15f);
        Run(250);
        EXPECT_FALSE(OnStack(&notice)) << "gone after 3300 ms";
        EXPECT_TRUE(OnStack(&shop));
        EXPECT_TRUE(chosen.empty());
        // A tap on the notice hides it at once.
        Tap(shop.GetCellCentre(locked));
        ASSERT_TRUE(OnStack(&notice));
        Run(200);
        Tap({480, 320});
        EXPECT_FALSE(OnStack(&notice));
        m_shop.reset();
    }
}

TEST_F(ShopWindowTest, AnAffordableEntryIsChosenTheWonderAndFashionHouseOpenTheirWindows) {
    AddCatalogue();
    AddTemplate<CFashionHouseTemplateEntity>(kFashionHouse);
    AddPrice(kFashionHouse, kSubcategoryDecorations, 0, 5000);
    LoadMarket();
    // The house costs 300 of 1000 coins, so the tap goes straight to the itemChosen callback. The
    // two windows opened afterwards are reached although the wonder (40 rubies) and the fashion
    // house (5000 coins) are beyond the purse: they open instead of a question about missing
    // money.
    CNewMarketGui2& shop = Open(kSubcategoryHouses);
    Tap(shop.GetCellCentre(0));
    EXPECT_EQ(chosen, (std::vector<int>{kHouse}));
    EXPECT_EQ(game::GetLastShopCategory(), kSubcategoryHouses);

    CNewMarketGui2& wonders = Open(kSubcategoryWonders);
    Tap(wonders.GetCellCentre(0));
    ASSERT_NE(wonders.GetWonderWindow(), nullptr);
    EXPECT_TRUE(OnStack(wonders.GetWonderWindow()));
    EXPECT_EQ(chosen.size(), 1u) << "the requirements window buys, not the tap";

    CNewMarketGui2& decorations = Open(kSubcategoryDecorations);
    ASSERT_EQ(decorations.GetCellEntry(1)->GetTemplateId(), kFashionHouse);
    Tap(decorations.GetCellCentre(1));
    ASSERT_NE(decorations.GetFashionHouseWindow(), nullptr);
    EXPECT_TRUE(OnStack(decorations.GetFashionHouseWindow()));
    EXPECT_EQ(chosen.size(), 1u);
}

// Checks the choice of the guided item on its own first, through the factory, and then the shop
// that follows it. The first part needs the quest and task managers, which the fixture does not
// create.
TEST_F(ShopWindowTest, TheTutorialGuidesToItsItem) {
    // Quest 440's first task asks for a house.
    TQuestTemplateManager::CreateInstance();
    TTaskTemplateManager::CreateInstance();
    auto quest = std::make_shared<CQuestTemplateEntity>();
    quest->SetId(440);
    quest->m_taskIds = {7, 8};
    TQuestTemplateManager::GetInstance()->Insert(440, quest);
    for (const int id : {7, 8}) {
        auto task = std::make_shared<CTaskTemplateEntity>();
        task->SetId(id);
        // Only the first task names the house. The second names the shop, so a lookup that took
        // the wrong task would return 110 instead of 100.
        task->SetTargetObjectId(id == 7 ? kHouse : kShop);
        TTaskTemplateManager::GetInstance()->Insert(id, task);
    }
    // Steps 1 to 3 guide to 644 whether or not the quest is saved. Step 12 guides only with the
    // quest saved, and then to the target of its first task. The steps around them give -1, no
    // item.
    const struct {
        int step;
        bool questSaved;
        int guided;
    } cases[] = {{0, true, -1}, {1, false, 644}, {2, true, 644},     {3, false, 644},
                 {4, true, -1}, {12, false, -1}, {12, true, kHouse}, {13, true, -1}};
    const game::MarketWindowFactory windows(m_recorder, m_quests);
    for (const auto& c : cases) {
        m_recorder.tutorialStep = static_cast<std::int16_t>(c.step);
        m_quests.saved = c.questSaved;
        EXPECT_EQ(windows.GetGuidedItemId(), c.guided) << "step " << c.step << " saved " << c.questSaved;
    }
    m_quests.saved = false;
    // The test destroys what it created, since TearDown leaves these two managers alone. The
    // checks before this point are EXPECTs, so a failed one still reaches these lines.
    TTaskTemplateManager::DestroyInstance();
    TQuestTemplateManager::DestroyInstance();
    AddCatalogue();
    AddTemplate<CBuildingTemplateEntity>(CNewMarketGui2::kGuidedTutorialItem);
    AddPrice(CNewMarketGui2::kGuidedTutorialItem, kSubcategoryHouses, 0, 10);
    LoadMarket();
    m_recorder.tutorialStep = 2;
    // Asked for the decorations, but the guided item is a house, and its tab wins over the
    // category passed in.
    CNewMarketGui2& shop = Open(kSubcategoryDecorations);
    EXPECT_EQ(shop.GetFilterValue(), kSubcategoryHouses) << "the guided item's tab";
    EXPECT_EQ(shop.GetGuidedCategory(), shop.GetCurrentCategory());
    EXPECT_EQ(shop.GetGuidedRow(), 0);
}

// Draws one full turn of the sparks and compares the recorded positions with the caption boxes.
// The tab's name and the item's name need real texts, otherwise there would be no captions to keep
// clear of.
TEST_F(ShopWindowTest, TheTutorialsSparksCircleTheTabAndTheCardClearOfTheirCaptions) {
    StringMgr::CreateInstance()->LoadFromText("STR_UI_SHOP_HOUSES#$#Houses\n#$#");
    AddCatalogue();
    AddTemplate<CBuildingTemplateEntity>(CNewMarketGui2::kGuidedTutorialItem)->SetName("Little House");
    AddPrice(CNewMarketGui2::kGuidedTutorialItem, kSubcategoryHouses, 0, 10);
    LoadMarket();
    m_recorder.tutorialStep = 2;
    Open(kSubcategoryHouses);
    ASSERT_EQ(m_sparks.systems.size(), 2u) << "the tab's and the card's";
    game::GUIMgr& layouts = *game::GUIMgr::GetInstance();
    layouts.SetRecordingTexts(true);
    std::vector<game::DrawnText> texts;
    // A turn of the sparks (about 3.14 s), drawn every tenth of a second.
    for (int i = 0; i < 34; ++i) {
        Run(100);
        layouts.BeginTextFrame();
        game::GUIStack::GetInstance()->Render();
        // Keeps the captions of the first frame that has any; the later frames are drawn for the
        // sparks' positions.
        if (texts.empty()) texts = layouts.GetDrawnTexts();
    }
    layouts.SetRecordingTexts(false);
    const float reach = game::CTutorialParticle::kSparkReach;
    const struct {
        const char* what;
        int element;  // the caption the sparks circle beside
        const SparkFactory::System* sparks;
    } cases[] = {{"tab", CNewMarketGui2::kTabNameSelected, m_sparks.systems[0]},
                 {"card", game::ShopCellLook::kName, m_sparks.systems[1]}};
    for (const auto& c : cases) {
        ASSERT_GE(c.sparks->drawn.size(), 30u) << c.what;
        int captions = 0;
        for (const game::DrawnText& text : texts) {
            if (text.element != c.element) continue;
            ++captions;
            const float* b = text.box;
            for (const auto& [x, y] : c.sparks->drawn) {
                // Overlap of two rectangles, with the spark widened by `reach` on each side. A box
                // is x, y, width, height. With a reach of 10, a box from x = 100 and a spark at x
                // = 90 the comparison is 100 > 100, so merely touching does not count as over.
                const bool over = x + reach > b[0] && x - reach < b[0] + b[2] && y + reach > b[1] &&
                                  y - reach < b[1] + b[3];
                EXPECT_FALSE(over) << c.what << " sparks at " << x << ", " << y << " over \"" << text.text
                                   << "\" (" << b[0] << ", " << b[1] << ", " << b[2] << " x " << b[3] << ")";
            }
        }
        // Without this a caption that was not drawn would let the test pass with nothing compared.
        EXPECT_GE(captions, 1) << c.what;
        // Still circling: the turn spans the element, not a point.
        float left = 1e9f, right = -1e9f;
        for (const auto& [x, y] : c.sparks->drawn) {
            left = std::min(left, x);
            right = std::max(right, x);
        }
        // A system that stood still could also stay clear of the captions, so the turn has to be
        // wider than 20 pixels.
        EXPECT_GT(right - left, 20.0f) << c.what;
    }
}

TEST_F(ShopWindowTest, WhileOpenTheTownsEffectsHideAndDatedEntriesLeaveTheShop) {
    AddCatalogue();
    AddTemplate<CBuildingTemplateEntity>(kHouse + 1);
    // With both dates set, the entry is left out of the shop. The next house has the first date
    // alone and is expected to stay, which shows that the rule needs the pair.
    CMarketPriceEntity& dated = AddPrice(kHouse + 1, kSubcategoryHouses);
    dated.SetString2("2026-12-01");
    dated.SetString3("2026-12-24");
    AddTemplate<CBuildingTemplateEntity>(kHouse + 2);
    AddPrice(kHouse + 2, kSubcategoryHouses).SetString2("2026-12-01");  // one date only: stays
    LoadMarket();
    CNewMarketGui2& shop = Open(kSubcategoryHouses);
    ASSERT_FALSE(m_effects.hides.empty());
    EXPECT_TRUE(m_effects.hides.back());
    std::vector<int> listed;
    for (const CMarketElement* entry : shop.OfferedEntries()) listed.push_back(entry->GetTemplateId());
    EXPECT_EQ(listed, (std::vector<int>{kHouse, kHouse + 2}));
    // Called directly, so the effects are checked at the close itself without a tap or further
    // steps.
    shop.OnClose();
    EXPECT_FALSE(m_effects.hides.back()) << "shown again on close";
}

// Two separate requests are raised while the shop is open. The one for the rubies is answered and
// cleared within a few steps; the way back to the world is left standing until an element is
// bought.
TEST_F(ShopWindowTest, ThePromotionRequestShowsTheRubiesAndBuyingAnElementStaysInTown) {
    AddCatalogue();
    LoadMarket();
    CNewMarketGui2& shop = Open(kSubcategoryHouses);
    m_recorder.rubiesRequested = true;
    m_recorder.returnToWorld = true;
    Run(50);
    EXPECT_EQ(shop.GetFilterValue(), kSubcategoryRubyPacks);
    EXPECT_FALSE(m_recorder.rubiesRequested) << "the request is answered once";
    EXPECT_TRUE(m_recorder.returnToWorld) << "the way back waits for the shop to end";
    // Goes back to the houses, as the cells now belong to the rubies tab and entry 0 would not be
    // the house.
    shop.SelectCategoryByFilter(kSubcategoryHouses, -1);
    shop.BuyItem(shop.GetCellEntry(0), nullptr);
    EXPECT_EQ(chosen, (std::vector<int>{kHouse}));
    EXPECT_FALSE(m_recorder.returnToWorld) << "an element bought keeps the player in the town";
}

// An entry is a prize in one of two ways: its price equals kLotteryPrice, or its element carries
// the lottery flag. The first decoration added here uses the price, the second, at an ordinary 40
// coins, the flag.
TEST_F(ShopWindowTest, TheLotteryOpensThePondFromItsButtonsAndPrizes) {
    AddCatalogue();
    AddTemplate<CTemplateEntity>(kDecoration + 1);
    AddPrice(kDecoration + 1, kSubcategoryDecorations, 0, CNewMarketGui2::kLotteryPrice);
    AddTemplate<CTemplateEntity>(kDecoration + 2);
    AddPrice(kDecoration + 2, kSubcategoryDecorations, 0, 40);
    CMarket& market = LoadMarket();
    market.FindElementByTemplateId(kDecoration + 2)->SetLottery(true);  // the catalogue's "lottery" tag
    const struct {
        bool giver;
        bool cooling;
        int shownButton;  // 0: none
    } buttons[] = {{false, false, 0},
                   {true, false, CNewMarketGui2::kLotteryButton},
                   {true, true, CNewMarketGui2::kLotteryCoolingButton}};
    // The zones are set up for each opening, so the shop is opened again for a case instead of
    // being changed while it is on the stack.
    for (const auto& b : buttons) {
        m_openers.giver = b.giver;
        m_openers.cooling = b.cooling;
        CNewMarketGui2& shop = Open(kSubcategoryDecorations);
        for (const int zone : {CNewMarketGui2::kLotteryButton, CNewMarketGui2::kLotteryCoolingButton})
            EXPECT_EQ(shop.GetLayout()->IsElementEnabled(zone), zone == b.shownButton) << zone;
        game::GUIStack::GetInstance()->Clear();
    }
    CNewMarketGui2& shop = Open(kSubcategoryDecorations);
    // The last case leaves the giver on the map and cooling down, and the clicks below run in that
    // state. The button is pressed through its handler, so it need not be the one shown.
    m_openers.opened.clear();
    shop.OnButtonClicked(CNewMarketGui2::kLotteryButton);
    for (const int id : {kDecoration + 1, kDecoration + 2}) {
        // Looks the prize up by id, as its cell depends on the sorting. The search stops at the
        // first empty cell, and the assertion after it reports an entry that was not listed.
        int cell = 0;
        while (shop.GetCellEntry(cell) != nullptr && shop.GetCellEntry(cell)->GetTemplateId() != id) ++cell;
        ASSERT_NE(shop.GetCellEntry(cell), nullptr) << id;
        Tap(shop.GetCellCentre(cell));
    }
    const std::vector<std::pair<int, int>> opened = {
        {kSubcategoryDecorations, CNewMarketGui2::kLotteryButtonLocation},
        {kSubcategoryDecorations, CNewMarketGui2::kLotteryPrizeLocation},
        {kSubcategoryDecorations, CNewMarketGui2::kLotteryPrizeLocation}};
    EXPECT_EQ(m_openers.opened, opened);
    EXPECT_TRUE(chosen.empty()) << "nothing bought";
}

TEST_F(ShopWindowTest, TheStoresPromotionShowsWhileItHasTimeLeft) {
    struct PromotionStore : SimulatedStore {
        bool IsStoreAvailable() const override { return available; }
        // Fills both texts even when it returns false, so the shop has to go by the result and not
        // by the texts.
        bool GetPromotion(std::string& name, std::string& remaining) const override {
            name = "Winter sale";
            remaining = left;
            return running;
        }
        bool available = true;
        bool running = true;
        std::string left;
    };
    // The first case meets the conditions; the ones after it break one at a time, in the order
    // manager, store, products, promotion, time left. The last shows that "00:00:00" counts as no
    // time left.
    const struct {
        bool manager;
        bool available;
        bool items;
        bool running;
        const char* left;
        bool shown;
    } cases[] = {{true, true, true, true, "01:02:03", true},   {false, true, true, true, "01:02:03", false},
                 {true, false, true, true, "01:02:03", false}, {true, true, false, true, "01:02:03", false},
                 {true, true, true, false, "01:02:03", false}, {true, true, true, true, "", false},
                 {true, true, true, true, "00:00:00", false}};
    for (const auto& c : cases) {
        PromotionStore store;
        store.available = c.available;
        store.running = c.running;
        store.left = c.left;
        if (c.items) store.entries.push_back(nullptr);
        std::string name;
        std::string left;
        // The cast gives both branches of the conditional the same type, so the call gets a
        // reference to the test's store or to the shared null store that stands for a missing
        // manager. Nothing is copied, and no shop window is needed because the function is static.
        const bool shown = CNewMarketGui2::ShowsPromotion(
            c.manager ? static_cast<game::IPurchaseProducts&>(store) : game::NullPurchaseProducts(), name,
            left);
        EXPECT_EQ(shown, c.shown) << c.manager << c.available << c.items << c.running << " " << c.left;
        if (shown) {
            EXPECT_EQ(name + " " + left, std::string("Winter sale ") + c.left);
        }
    }
}

using game::ShopCellLook;

// ComputeShopCell works a cell's look out from the element and a context, without a window or
// drawing. The entries below are built one per rule, so the catalogue of the other tests is not
// used.
TEST_F(ShopWindowTest, ACellLooksAsItsEntryKindPriceAndLockSay) {
    LoadTexts();
    auto deco = AddDecoration(kDecoration);
    deco->SetBonusPercent(5);
    AddPrice(kDecoration, kSubcategoryDecorations, 0, 250).SetRegularPrice(250);
    AddDecoration(kDecoration + 1);
    // 8 rubies against a regular 10 in the same currency: (8 - 10) / 10 gives the -20% badge, the
    // struck old price and the new one.
    CMarketPriceEntity& sale = AddPrice(kDecoration + 1, kSubcategoryDecorations, 1, 8);
    sale.SetRegularPrice(10);
    sale.SetRegularCurrency(1);
    AddDecoration(kDecoration + 2);
    AddPrice(kDecoration + 2, kSubcategoryDecorations, 1, 8).SetRegularPrice(1000);  // reference in coins
    AddDecoration(kDecoration + 3);
    AddPrice(kDecoration + 3, kSubcategoryDecorations, 0, 0).SetRegularPrice(0);
    // This id is treated as the lottery ticket. Its required level is 3, so with a level 3 player
    // it is active and says "Win", even though its status is that of a level lock.
    AddTemplate<CTemplateEntity>(51000);
    AddPrice(51000, kSubcategoryDecorations, 0, 5, 3).SetRegularPrice(5);
    AddPack(kCoinPack, 1, 1000, kSubcategoryCoinPacks, 1, 8, 1200);
    auto tent = AddTemplate<CTimeBasedBuildingTemplateEntity>(kShop + 5);
    // 1500 is shown as "1,500" and 90 minutes as "1:30:00". The coin pack's amounts above are
    // expected without grouping, as "1000" and "1200".
    tent->SetRewardAmount(1500);
    tent->SetProductionMinutes(90);
    AddPrice(kShop + 5, kSubcategoryShire, 1, 12).SetRegularPrice(12);
    AddTemplate<CResourceBuildingTemplateEntity>(kWell)->SetProductAmount(2500);
    AddPrice(kWell, kSubcategoryResources, 0, 1500).SetRegularPrice(1500);
    // Priced in real money: a store product, and a ruby pack as the shipped handful is.
    for (const auto& [id, kind, price] :
         {std::tuple{kStorePack, 5, 1.99f}, std::tuple{kRubyHandful, 2, 0.99f}}) {
        // Currency 5 with a whole price of 1: the 1 must not reach the cell as a count of
        // something. The two entries differ in kind (5 and 2), so it is the currency that marks
        // real money, not the kind.
        AddPack(id, kind, 5, kSubcategoryRubyPacks, 5, 1);
        CMarketPriceEntity& record = *TMarketPriceManager::GetInstance()->GetItemById(id);
        record.SetPriceFloat(price);
        record.SetRegularPriceFloat(price);
    }
    AddTemplate<CFashionHouseTemplateEntity>(kFashionHouse);
    AddPrice(kFashionHouse, kSubcategoryDecorations, 0, 5000);
    CMarket& market = LoadMarket();
    // One entry and the context it is looked at in. Status 0 is open, 2 a level lock and 3 a
    // population lock; `value` is the level or the number of people that lock asks for. The badge
    // uses -1000 for none, since -20 and 20 are real values.
    struct Case {
        const char* name;
        int templateId;
        int tab;
        int status;
        int value;
        int level;
        std::vector<int> sprites;  // each drawn
        std::vector<std::pair<int, std::string>> texts;
        int badge;  // -1000: none
    };
    const Case cases[] = {
        {"a decoration at its price",
         kDecoration,
         kSubcategoryDecorations,
         0,
         0,
         2,
         {ShopCellLook::kBuy, ShopCellLook::kCoinIcon},
         {{ShopCellLook::kDecorationBonus, "Bonus 5%"}, {ShopCellLook::kPrice, "250"}},
         -1000},
        {"a reduced price",
         kDecoration + 1,
         kSubcategoryDecorations,
         0,
         0,
         2,
         {ShopCellLook::kPercentBadge, ShopCellLook::kStrike, ShopCellLook::kRubyIcon},
         {{ShopCellLook::kOldPrice, "10"},
          {ShopCellLook::kNewPrice, "8"},
          {ShopCellLook::kBadgeText, "-20%"}},
         -20},
        {"a reference in another currency",
         kDecoration + 2,
         kSubcategoryDecorations,
         0,
         0,
         2,
         {ShopCellLook::kBuy},
         {{ShopCellLook::kPrice, "8"}},
         -1000},
        {"a free entry",
         kDecoration + 3,
         kSubcategoryDecorations,
         0,
         0,
         2,
         {ShopCellLook::kAction},
         {{ShopCellLook::kActionText, "free"}},
         -1000},
        {"the lottery ticket within reach",
         51000,
         kSubcategoryDecorations,
         2,
         3,
         3,
         {ShopCellLook::kAction},
         {{ShopCellLook::kActionText, "Win"}},
         -1000},
        {"a level lock",
         kDecoration,
         kSubcategoryDecorations,
         2,
         5,
         2,
         {ShopCellLook::kCover, ShopCellLook::kLockPlate, ShopCellLook::kReasonPlate},
         {{ShopCellLook::kLockHeadline, "Requires"}, {ShopCellLook::kLockDetail, "level 5"}},
         -1000},
        {"a population lock",
         kDecoration,
         kSubcategoryDecorations,
         3,
         20,
         2,
         {ShopCellLook::kCover, ShopCellLook::kPopulationIcon},
         {{ShopCellLook::kLockDetail, "20 people"}},
         -1000},
        {"a coin pack with a bonus",
         kCoinPack,
         kSubcategoryCoinPacks,
         0,
         0,
         2,
         {ShopCellLook::kBonusArrow, ShopCellLook::kPercentBadge},
         {{ShopCellLook::kPackAmount, "1000"},
          {ShopCellLook::kBonusTotal, "1200"},
          {ShopCellLook::kBadgeText, "+20%"}},
         20},
        {"a time-based building",
         kShop + 5,
         kSubcategoryShire,
         0,
         0,
         2,
         {ShopCellLook::kEnergyIcon, ShopCellLook::kClock},
         {{ShopCellLook::kAmount, "1,500"}, {ShopCellLook::kTime, "1:30:00"}},
         -1000},
        {"a resource building",
         kWell,
         kSubcategoryResources,
         0,
         0,
         2,
         {ShopCellLook::kResourceIcon},
         {{ShopCellLook::kResourceAmount, "2,500"}},
         -1000},
        {"a store product without the store's list: the store is unavailable, no price",
         kStorePack,
         kSubcategoryRubyPacks,
         0,
         0,
         2,
         {ShopCellLook::kBuy},
         {{ShopCellLook::kPrice, "Unavailable"}},
         -1000},
        {"a ruby pack priced in real money without the store's list: never a count",
         kRubyHandful,
         kSubcategoryRubyPacks,
         0,
         0,
         2,
         {ShopCellLook::kBuy},
         {{ShopCellLook::kPrice, "Unavailable"}},
         -1000},
        {"no badge on the wonders tab",
         kDecoration + 1,
         kSubcategoryWonders,
         0,
         0,
         2,
         {ShopCellLook::kBuy},
         {{ShopCellLook::kPrice, "8"}},
         -1000},
    };
    for (const Case& c : cases) {
        game::ShopCellContext context;
        context.filterValue = c.tab;
        context.status = c.status;
        context.statusValue = c.value;
        context.playerLevel = c.level;
        const ShopCellLook look =
            game::ComputeShopCell(*market.FindElementByTemplateId(c.templateId), context);
        // Checks that the listed sprites are present. One that should not be there is not noticed
        // by this loop, only by the badge check or the separate one for the reason plate.
        for (const int sprite : c.sprites)
            EXPECT_TRUE(look.HasSprite(sprite)) << c.name << ": sprite " << sprite;
        for (const auto& [element, text] : c.texts) {
            const game::CellText* drawn = look.FindText(element);
            ASSERT_NE(drawn, nullptr) << c.name << ": text " << element;
            EXPECT_EQ(drawn->text, text) << c.name;
        }
        // The reduced decoration is also a case on the wonders tab: the same entry that has -20 on
        // the decorations tab must have no badge there.
        EXPECT_EQ(look.hasBadge ? look.badge : -1000, c.badge) << c.name;
        // A lock makes a cell inactive, with the lottery ticket as the exception. The tint has to
        // agree with that, so an active cell must not have the locked tint.
        EXPECT_EQ(look.active, c.status == 0 || c.templateId == 51000) << c.name;
        EXPECT_EQ(look.iconTint == ShopCellLook::kLockedTint, !look.active) << c.name;
    }
    // The reason plate backs a locked cell's price: a locked fashion house,
    // which shows none, draws no empty plate.
    for (const auto& [templateId, plate] : {std::pair{kDecoration, true}, std::pair{kFashionHouse, false}}) {
        game::ShopCellContext locked;
        locked.filterValue = kSubcategoryDecorations;
        locked.status = 2;
        locked.statusValue = 7;
        locked.playerLevel = 2;
        const ShopCellLook look = game::ComputeShopCell(*market.FindElementByTemplateId(templateId), locked);
        EXPECT_TRUE(look.HasSprite(ShopCellLook::kLockPlate)) << templateId;
        EXPECT_EQ(look.FindText(ShopCellLook::kPrice) != nullptr, plate) << templateId;
        EXPECT_EQ(look.HasSprite(ShopCellLook::kReasonPlate), plate) << templateId;
    }
    // With the store's list the store's own price text.
    game::ShopCellContext store;
    // The price text is taken as the store gives it: "0,99 EUR" keeps its comma whatever number
    // format the game uses. Both flags are set, for a stocked store and for this product being
    // found in it.
    store.filterValue = kSubcategoryRubyPacks;
    store.storeHasItems = true;
    store.hasProduct = true;
    store.product.priceText = "0,99 EUR";
    const ShopCellLook storeLook =
        game::ComputeShopCell(*market.FindElementByTemplateId(kRubyHandful), store);
    const game::CellText* price = storeLook.FindText(ShopCellLook::kPrice);
    ASSERT_NE(price, nullptr);
    EXPECT_EQ(price->text, "0,99 EUR");
}

// 300 coins are missing, so the packs of 100 and 250 cannot cover it alone and are hidden at
// first. A cell's place on screen and the index of its entry therefore differ until show-all is
// tapped.
TEST_F(ShopWindowTest, ShortOfCoinsTheSmallPacksWaitBehindShowAll) {
    AddCatalogue();
    AddPack(kCoinPack + 1, 1, 100, kSubcategoryCoinPacks, 1, 1);
    AddPack(kCoinPack + 2, 1, 250, kSubcategoryCoinPacks, 1, 2);
    AddPack(kCoinPack + 3, 1, 500, kSubcategoryCoinPacks, 1, 4);
    AddPack(kCoinPack + 4, 1, 1000, kSubcategoryCoinPacks, 1, 7);
    AddPack(kCoinPack + 5, 3, 10, kSubcategoryCoinPacks, 1, 9);  // a resource pack: never offered
    LoadMarket();
    CNewMarketGui2& shop = Open(kSubcategoryCoinPacks, 0, 1300);
    ASSERT_TRUE(shop.IsShortage());
    EXPECT_EQ(shop.GetMissingAmount(), 300);
    EXPECT_EQ(shop.GetEntryCount(), 5) << "the four packs and the catalogue's pack; no resource pack";
    // Sorted by price: 100, 250, 500 (4 rubies), the catalogue's (5), 1000.
    EXPECT_EQ(shop.GetHiddenCells(), 2);
    const struct {
        int cell;
        int entry;
    } shortMap[] = {{0, 2}, {1, 3}, {2, 4}, {3, -1}};
    // The places are shifted by the two hidden packs: place 0 holds entry 2. Place 3 is the
    // show-all cell, which is not an entry and gives -1. GetCellEntry, in contrast, takes the
    // entry's index, so 2 is the pack of 500.
    for (const auto& m : shortMap) EXPECT_EQ(shop.CellAt(shop.GetCellCentre(m.cell)), m.entry) << m.cell;
    EXPECT_EQ(shop.GetCellEntry(2)->GetAmount(), 500);
    // The show-all cell takes the place after the last shown pack.
    Tap(shop.GetCellCentre(3));
    EXPECT_TRUE(shop.IsShowAllPressed());
    // The cells are placed when they are drawn. Without this drawing the taps and lookups below
    // would still use the short arrangement.
    game::GUIStack::GetInstance()->Render();
    EXPECT_EQ(shop.CellAt(shop.GetCellCentre(0)), 0);
    EXPECT_EQ(shop.CellAt(shop.GetCellCentre(1)), 1);

    // 250 coins leave 50 missing and the shop stays; 1000 more close it.
    const int rubies = Money(1);
    // Entry 1 is the 250 coin pack at 2 rubies: 1000 + 250 = 1250 coins, 8 rubies left and 1300 -
    // 1250 = 50 still missing.
    Tap(shop.GetCellCentre(1));
    EXPECT_EQ(Money(0), 1250);
    EXPECT_EQ(Money(1), rubies - 2);
    EXPECT_EQ(shop.GetMissingAmount(), 50);
    EXPECT_EQ(closed, 0);
    const std::vector<std::int64_t> tracked = m_recorder.events.back().second;
    ASSERT_EQ(m_recorder.events.back().first, 13040);
    // The last value is compared with itself, so it is left unchecked; the seven before it and the
    // total of eight are. The tracking id is 160 + 2 + 10000 = 10162.
    EXPECT_EQ(tracked, (std::vector<std::int64_t>{rubies - 2, 250, 0, kCoinPack + 2 + 10000, 0,
                                                  CNewMarketGui2::kShortPackLocation, 2, tracked.back()}))
        << "the rubies held, the bonus, no coins, tracking id, location 36208 (too small), 2 rubies";
    EXPECT_EQ(m_recorder.pointcuts.back(), R"(purchase {"item":"item162","quantity":250,"store":"offline"})");
    // After show-all, place 4 is the 1000 coin pack at 7 of the remaining 8 rubies. 1250 + 1000 =
    // 2250 covers the required 1300, so the shop closes.
    Tap(shop.GetCellCentre(4));
    EXPECT_EQ(Money(0), 2250);
    EXPECT_EQ(closed, 1) << "opened short on this tab: the shop closes";
}

// Compares the changes of the five balances around a purchase, so a double charge or credit, or
// one booked to the wrong balance, shows up. The purchases share one purse: the rubies go from 10
// to 8, 13, 10 and 7.
TEST_F(ShopWindowTest, EachMoneyKindIsPaidAndCreditedOnce) {
    AddCatalogue();
    AddPack(200, 0, 20, kSubcategorySpells, 1, 2);        // energy
    AddPack(201, 2, 5, kSubcategorySpells, 0, 400);       // rubies for coins
    AddPack(202, 4, 30, kSubcategorySpells, 1, 3);        // mana
    AddTemplate<CSpellInventoryItemTemplateEntity>(203);  // a growth spell
    AddPrice(203, kSubcategorySpells, 1, 3);
    LoadMarket();
    CNewMarketGui2& shop = Open(kSubcategorySpells);
    const struct {
        int templateId;
        int coins, rubies, energy, mana, items;  // changes
        bool closes;
        const char* pointcut;
    } cases[] = {
        {200, 0, -2, 20, 0, 0, true, R"(purchase {"item":"item200","quantity":"1","store":"offline"})"},
        {201, -400, 5, 0, 0, 0, false, nullptr},
        {202, 0, -3, 0, 30, 0, true, nullptr},
        {203, 0, -3, 0, 0, 1, false, R"(purchase {"item":"item203","quantity":"1","store":"offline"})"},
    };
    for (const auto& c : cases) {
        const int coins = Money(0), rubies = Money(1);
        const int energy = m_player.GetRecord().GetCurrency2(), mana = m_player.GetRecord().GetCurrency4();
        const int items = m_player.GetInventoryItemCount(c.templateId);
        const int wasClosed = closed;
        const std::size_t points = m_recorder.pointcuts.size();
        // Buys directly from the market's element. The `closed` callback only counts, and m_shop
        // stays alive, so the same window can be used for the next purchase after one that closed
        // it.
        shop.BuyItem(CMarket::GetInstance()->FindElementByTemplateId(c.templateId), nullptr);
        EXPECT_EQ(Money(0) - coins, c.coins) << c.templateId;
        EXPECT_EQ(Money(1) - rubies, c.rubies) << c.templateId;
        EXPECT_EQ(m_player.GetRecord().GetCurrency2() - energy, c.energy) << c.templateId;
        EXPECT_EQ(m_player.GetRecord().GetCurrency4() - mana, c.mana) << c.templateId;
        EXPECT_EQ(m_player.GetInventoryItemCount(c.templateId) - items, c.items) << c.templateId;
        EXPECT_EQ(closed - wasClosed, c.closes ? 1 : 0) << c.templateId;
        // Null means the pointcut is not checked for that entry, not that none may be sent.
        if (c.pointcut != nullptr) {
            ASSERT_EQ(m_recorder.pointcuts.size(), points + 1) << c.templateId;
            EXPECT_EQ(m_recorder.pointcuts.back(), c.pointcut);
        }
    }
    EXPECT_TRUE(chosen.empty()) << "none of them goes to the placement";
}

// A decoration for 430 coins is tapped with too little money and the question is accepted. 180
// missing coins cost 2 rubies; 80 coins or a single one cost 1. With enough rubies the purchase
// goes through, otherwise the rubies tab opens short by the difference.
TEST_F(ShopWindowTest, MissingCoinsArePaidInRubiesOrTheRubiesTabOpensShort) {
    LoadTexts();
    AddCatalogue();
    AddDecoration(kDecoration + 1);
    AddPrice(kDecoration + 1, kSubcategoryDecorations, 0, 430);
    LoadMarket();
    const struct {
        int coins, rubies, price;
        std::string text;
        bool bought;
        int missingRubies;
    } cases[] = {
        {250, 2, 430, "180 coins for 2 rubies", true, 0},
        {250, 1, 430, "180 coins for 2 rubies", false, 1},
        {429, 0, 430, "one coin", false, 1},
        {350, 1, 430, "80 coins", true, 0},
    };
    for (const auto& c : cases) {
        m_player.GetRecord().SetCoins(c.coins);
        m_player.GetRecord().SetRubies(c.rubies);
        chosen.clear();
        CNewMarketGui2& shop = Open(kSubcategoryDecorations);
        ASSERT_EQ(shop.GetCellEntry(1)->GetTemplateId(), kDecoration + 1);
        Tap(shop.GetCellCentre(1));
        game::CPopupGui* question = Question();
        ASSERT_NE(question, nullptr) << c.text;
        EXPECT_EQ(question->GetText(), c.text);
        EXPECT_EQ(question->GetType(), game::CPopupGui::kQuestion);
        // The second zone is the popup's accepting button. What it sets off happens during the
        // steps that follow.
        question->OnButtonClicked(game::CPopupGui::kSecondZone);
        Run(100);
        if (c.bought) {
            // The purse stands at exactly 430 because the missing coins were added and the
            // decoration's price was not taken: choosing it just calls the callback, which does
            // not charge.
            EXPECT_EQ(Money(0), c.price) << "the missing coins credited";
            EXPECT_EQ(Money(1), 0);
            EXPECT_EQ(chosen, (std::vector<int>{kDecoration + 1})) << "and the decoration bought";
        } else {
            EXPECT_TRUE(chosen.empty());
            EXPECT_EQ(Money(0), c.coins);
            EXPECT_EQ(shop.GetFilterValue(), kSubcategoryRubyPacks);
            EXPECT_TRUE(shop.IsShortage());
            EXPECT_EQ(shop.GetShortageCurrency(), 1);
            // The shortfall is the ruby price of the missing coins less the rubies held: 2 - 1 = 1
            // in the second case, 1 - 0 = 1 in the third.
            EXPECT_EQ(shop.GetMissingAmount(), c.missingRubies);
        }
        game::GUIStack::GetInstance()->Clear();
        m_shop.reset();
    }
}

TEST_F(ShopWindowTest, ARealMoneyProductGoesToThePurchaseManagerOnlyOnline) {
    AddCatalogue();
    CMarket& market = LoadMarket();
    constexpr int kProduct = 175;
    AddTemplate<CMoneyItemEntity>(kProduct)->SetMoneyType(5);
    auto pack = std::make_unique<CMarketElement>(
        m_session, CTemplateManager::GetInstance()->GetItemById(kProduct).get());
    auto record = std::make_shared<CMarketPriceEntity>();
    record->SetTemplateId(kProduct);
    record->SetSubcategory(kSubcategoryRubyPacks);
    record->SetCurrency(5);
    record->SetPriceFloat(1.99f);
    pack->SetPriceEntity(record);
    // Taken before the unique_ptr is moved into the store. The move hands over ownership but
    // leaves the element where it is, so the reference stays good.
    CMarketElement& product = *pack;
    m_store.entries.push_back(std::move(pack));
    m_store.product = kProduct;
    market.SetPurchaseEntries(m_store.GetProductEntries());
    for (const bool online : {false, true}) {
        m_recorder.network = online;
        // Offline on another tab: the rubies tab would show the alert itself.
        CNewMarketGui2& shop = Open(online ? kSubcategoryRubyPacks : kSubcategorySpells);
        waits.clear();
        const int rubies = Money(1);
        // The queue can already hold alerts from earlier steps, so the check counts from here
        // instead of from zero.
        const std::size_t alerts = game::NativePopupMgr::GetInstance()->GetQueue().size();
        // The product is handed in directly, so it does not have to be on the tab shown, which
        // matters offline where the spells tab is open.
        shop.BuyItem(&product, nullptr);
        EXPECT_EQ(Money(1), rubies) << "the store credits, never the shop";
        ASSERT_FALSE(m_recorder.townEvents.empty());
        EXPECT_EQ(m_recorder.townEvents.back().first, CNewMarketGui2::kStorePurchaseEvent);
        if (!online) {
            EXPECT_TRUE(m_store.purchases.empty());
            const auto& queue = game::NativePopupMgr::GetInstance()->GetQueue();
            ASSERT_EQ(queue.size(), alerts + 1);
            EXPECT_EQ(queue.back().message, "STR_ERROR_NO_INTERNET");
            EXPECT_TRUE(waits.empty()) << "no waiting screen";
        } else {
            EXPECT_EQ(m_store.purchases, (std::vector<std::pair<int, int>>{{kProduct, 0}}));
            EXPECT_EQ(m_recorder.townEvents.back().second[2],
                      game::TrackingValue(std::string("content-175")));
            EXPECT_EQ(waits, (std::vector<bool>{true}));
            // Plays the end of the purchase. The shop sees it in its next update and takes the
            // waiting screen away.
            m_store.purchasing = false;
            Run(50);
            EXPECT_EQ(waits, (std::vector<bool>{true, false}));
        }
        game::GUIStack::GetInstance()->Clear();
        m_shop.reset();
    }
}

// The fields of the record of `tag` whose `key` field is `value` in the
// shipped table data/tables/`table`.json; null when there is none.
Json::Value ShippedRecord(const std::string& table, const char* key, int value) {
    std::ifstream in(kesto_test::DataPath("tables/" + table + ".json"));
    Json::Value root;
    Json::CharReaderBuilder builder;
    std::string errors;
    // A table that is not found or does not parse ends up here, as reading from an unopened stream
    // fails. The caller gets a null value and has to check it before using the fields.
    if (!Json::parseFromStream(builder, in, &root, &errors)) return Json::Value();
    // Returns the first match. A record without the field reads as 0 in JsonCpp, so the function
    // is meant for ids other than 0.
    for (const Json::Value& record : root["records"])
        if (record["fields"][key].asInt() == value) return record["fields"];
    return Json::Value();
}

// The shipped ruby pack and its price in real money: tapped without a
// store or network nothing is credited and the no-connection alert shows;
// with a store the purchase manager buys it, and it credits, never the shop.
TEST_F(ShopWindowTest, TheShippedRubyPackIsBoughtFromTheStoreNeverCreditedByTheShop) {
    constexpr int kShippedPack = 3702;
    // Kind, amount, tab, currency and price come from the shipped tables, so the test follows the
    // data: a pack changed there to an ordinary currency would be caught by the checks below.
    const Json::Value item = ShippedRecord("moneyitem", "Id", kShippedPack);
    const Json::Value cost = ShippedRecord("marketprice", "TemplateId", kShippedPack);
    ASSERT_FALSE(item.isNull());
    ASSERT_FALSE(cost.isNull());
    AddCatalogue();
    auto pack = AddTemplate<CMoneyItemEntity>(kShippedPack);
    pack->SetMoneyType(static_cast<std::int8_t>(item["MoneyType"].asInt()));
    pack->SetAmount(item["Amount"].asInt());
    CMarketPriceEntity& price =
        AddPrice(kShippedPack, cost["Subcategory"].asInt(), cost["Currency"].asInt(), cost["Price"].asInt());
    price.SetPriceFloat(cost["PriceFloat"].asFloat());
    LoadMarket();
    const struct {
        const char* name;
        bool network;
        bool storeItems;
        bool bought;
    } cases[] = {
        {"offline", false, false, false},
        {"online, the store without products", true, false, false},
        {"online with the store", true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_recorder.network = c.network;
        // These elements are not passed to the market in this test, so clearing them between cases
        // leaves it with no pointers to them.
        m_store.entries.clear();
        if (c.storeItems) {
            // The store's entry is another product than the one bought, and `product` stays -1.
            // For this purchase it is enough that the store has items; the pack need not be found
            // in it.
            m_store.entries.push_back(std::make_unique<CMarketElement>(
                m_session, CTemplateManager::GetInstance()->GetItemById(kStorePack).get()));
        }
        m_store.purchases.clear();
        m_store.purchasing = false;
        // The rubies tab would show its own alert when offline, which would blur the count, so the
        // shop is opened on the spells.
        CNewMarketGui2& shop = Open(kSubcategorySpells);
        const int rubies = Money(1), coins = Money(0);
        const std::size_t alerts = game::NativePopupMgr::GetInstance()->GetQueue().size();
        const std::size_t events = m_recorder.townEvents.size();
        waits.clear();
        shop.BuyItem(CMarket::GetInstance()->FindElementByTemplateId(kShippedPack), nullptr);
        EXPECT_EQ(Money(1), rubies) << "rubies credited by the shop";
        EXPECT_EQ(Money(0), coins);
        // The purchase flow's tracking, then the store or the alert.
        ASSERT_EQ(m_recorder.townEvents.size(), events + 1);
        EXPECT_EQ(m_recorder.townEvents.back().first, CNewMarketGui2::kStorePurchaseEvent);
        const auto& queue = game::NativePopupMgr::GetInstance()->GetQueue();
        if (c.bought) {
            ASSERT_EQ(m_store.purchases.size(), 1u);
            EXPECT_EQ(m_store.purchases[0].first, kShippedPack);
            EXPECT_EQ(waits, (std::vector<bool>{true}));
            EXPECT_EQ(queue.size(), alerts);
        } else {
            EXPECT_TRUE(m_store.purchases.empty());
            // The same alert already waiting is not queued twice.
            ASSERT_FALSE(queue.empty());
            EXPECT_EQ(queue.back().message, "STR_ERROR_NO_INTERNET");
            EXPECT_TRUE(waits.empty()) << "no waiting screen";
        }
        game::GUIStack::GetInstance()->Clear();
        m_shop.reset();
    }
    EXPECT_TRUE(chosen.empty());
}

// What the player holds at each save the game is asked for.
struct SavesSeen : game::NullPlayerHost {
    explicit SavesSeen(const CPlayer& p) : player(p) {}
    void SaveGame() override {
        // Reads the player at the moment of the save. A save between the payment and the grant
        // would thus leave an entry that differs from the final state.
        held.push_back({player.GetMoney(0), player.GetMoney(1), player.GetInventoryItemCount(item),
                        player.GetPetFoodCount(item)});
    }
    struct Held {
        int coins, rubies, items, food;
        // The generated comparison goes over the four counts in turn, so a mismatch in one of them
        // fails the check.
        bool operator==(const Held&) const = default;
    };
    const CPlayer& player;
    // The template whose counts are recorded. Set it before the purchase, or the entry holds the
    // counts of the previous one.
    int item = 0;
    std::vector<Held> held;
};

// A purchase that pays and grants in the shop is saved once, after both:
// a kill leaves the price and what it bought, or neither.
TEST_F(ShopWindowTest, APurchaseAndItsPriceAreOneSave) {
    AddCatalogue();
    AddPack(200, 0, 20, kSubcategorySpells, 1, 2);        // energy for rubies
    AddPack(201, 2, 5, kSubcategorySpells, 0, 400);       // rubies for coins
    AddTemplate<CSpellInventoryItemTemplateEntity>(203);  // a growth spell for rubies
    AddPrice(203, kSubcategorySpells, 1, 3);
    AddTemplate<CPetFoodTemplateEntity>(204);  // a pet food for coins
    AddPrice(204, kSubcategorySpells, 0, 40);
    LoadMarket();
    SavesSeen saves(m_player);
    m_player.SetServices({.host = &saves});
    CNewMarketGui2& shop = Open(kSubcategorySpells);
    // Covers energy, rubies, a spell and pet food, which are credited to different places. The
    // snapshot holds money, items and food; energy is not part of it, so for 200 it shows the
    // rubies paid.
    for (const int templateId : {200, 201, 203, 204}) {
        SCOPED_TRACE(templateId);
        saves.item = templateId;
        saves.held.clear();
        shop.BuyItem(CMarket::GetInstance()->FindElementByTemplateId(templateId), nullptr);
        const SavesSeen::Held now{Money(0), Money(1), m_player.GetInventoryItemCount(templateId),
                                  m_player.GetPetFoodCount(templateId)};
        // A single save could still come too early, between price and goods; the comparison below
        // rules that out for the counts recorded.
        ASSERT_EQ(saves.held.size(), 1u) << "one save";
        EXPECT_EQ(saves.held[0], now) << "saved before the purchase was whole";
    }
    // The player outlives the local `saves`, so its pointer is taken back before the function
    // ends.
    m_player.SetServices({});
}

// Opened short of rubies, each ruby pack bought shrinks the shortfall the
// banner shows, as a coin pack does when short of coins; the last one ends
// the shortage and closes the shop; a coin pack leaves it as it was.
TEST_F(ShopWindowTest, ShortOfRubiesEachRubyPackShrinksTheShortfall) {
    AddCatalogue();
    AddPack(kCoinPack + 1, 2, 5, kSubcategoryRubyPacks, 0, 100);   // 5 rubies for coins
    AddPack(kCoinPack + 2, 2, 20, kSubcategoryRubyPacks, 0, 300);  // 20 rubies for coins
    AddPack(kCoinPack + 3, 1, 100, kSubcategoryCoinPacks, 1, 1);   // coins for a ruby
    LoadMarket();
    m_player.GetRecord().SetCoins(5000);
    CNewMarketGui2& shop = Open(kSubcategoryRubyPacks, 0, 35);
    ASSERT_TRUE(shop.IsShortage());
    ASSERT_EQ(shop.GetMissingAmount(), 25);
    // From 35 - 10 = 25 missing, 5 rubies leave 20 and another 5 leave 15, and the pack of 20
    // covers the rest and closes the shop. The coin pack costs a ruby, yet the shortfall stays at
    // 20: it follows the ruby packs bought, not the balance. IsShortage is expected to stay true
    // even after the close.
    const struct {
        int pack;
        int missing;
        bool shortage;
        int closes;
    } steps[] = {{kCoinPack + 1, 20, true, 0},
                 {kCoinPack + 3, 20, true, 0},
                 {kCoinPack + 1, 15, true, 0},
                 {kCoinPack + 2, 15, true, 1}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.pack);
        shop.BuyItem(CMarket::GetInstance()->FindElementByTemplateId(step.pack), nullptr);
        // `closed` is a running count over the steps, so the column gives the total so far.
        // `missing` is not read once the shop has closed.
        EXPECT_EQ(closed, step.closes);
        EXPECT_EQ(shop.IsShortage(), step.shortage);
        if (step.closes == 0) {
            EXPECT_EQ(shop.GetMissingAmount(), step.missing) << "the banner's shortfall";
        }
    }
}

}  // namespace
