// The inventory window on the shipped layout with a test player on the
// headless game: its tabs' rows and cells, the items' order, the tab and
// row kept for the next window, the tab a highlighted item opens; its item
// cells (use, remove, the pet-toy rule, the 999 limit, a drag handed to the
// list) and spell cells (the target count's popups and hand-over, buying at
// the price or the reference price, the 99 limit, no price entry).

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "datarecords/entities/ItemTemplateManagers.h"
#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/gen/CAvatarItemsTemplateEntity.h"
#include "datarecords/entities/gen/CBuildingTemplateEntity.h"
#include "datarecords/entities/gen/CCollectionCategoryTemplateEntity.h"
#include "datarecords/entities/gen/CDecorationTemplateEntity.h"
#include "datarecords/entities/gen/CGiftDataEntity.h"
#include "datarecords/entities/gen/CPetToyTemplateEntity.h"
#include "datarecords/entities/gen/CSpecialElementTemplateEntity.h"
#include "datarecords/entities/gen/CSpellInventoryItemTemplateEntity.h"
#include "datarecords/entities/types/CMarketPriceEntity.h"
#include "datarecords/entities/types/CMoneyItemEntity.h"
#include "game/contracts/AdBanner.h"
#include "game/contracts/BuildingActions.h"
#include "game/contracts/MapHost.h"
#include "game/contracts/PopupServices.h"
#include "game/contracts/Purse.h"
#include "game/contracts/Session.h"
#include "game/core/graphics/LevelRecord.h"
#include "game/core/graphics/testing/GraphicsTestSupport.h"
#include "game/gui/GUIAutoScrollText.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIMgr.h"
#include "game/gui/GUIScrollArea.h"
#include "game/gui/GUIStack.h"
#include "game/gui/Gui.h"
#include "game/gui/PlayerAvatar.h"
#include "game/gui/PopupGui.h"
#include "game/gui/PortraitPopupGui.h"
#include "game/gui/ScrollBar.h"
#include "game/player/Player.h"
#include "game/player/PlayerHost.h"
#include "game/prices/MarketPriceManager.h"
#include "game/states/GameEventManager.h"
#include "game/states/GameState.h"
#include "game/states/GameStateMachine.h"
#include "game/states/InventoryGui.h"
#include "game/states/SocialEvents.h"
#include "game/states/testing/HeadlessGame.h"
#include "game/states/tests/PlacementTestSupport.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "master_libs/Kesto/testing/UserFolderShell.h"

namespace {
namespace inventory_test {

using game::CInventoryGui;
using game::CInventoryItemElement;
using game::CSpellInventoryElement;
using Point = kesto::core::TVector2D<float>;

// Opens the inventory window on a headless game and checks its tabs, lists and cells against a
// test player. The fixture creates the global managers, layouts and event bus, and gives the
// window a session whose services record what they are asked. A test fills the inventory, gifts
// and prices first and calls Make() after that, because the window builds its cells from them
// while it is constructed. It then calls the cells or sends them touches, and reads the outcome
// from the player, the recorded events, the callback lists and the window stack. The last tab and
// row outlive a window, so they are reset before and after a test.
constexpr int kSpecial = 700, kGem = 701, kDecoration = 702, kBuilding = 703, kCoinPack = 704, kToy = 705,
              kNewToy = 706;
constexpr int kGrowthItem = 801, kHouseItem = 802, kBoostItem = 803, kInstantItem = 804;
constexpr int kAvatar = 901, kCollection = 950, kFreeGift = 960;
// These are spell ids, a different number from the item ids above: item 801 carries spell 1, item
// 804 carries spell 4.
constexpr int kGrowth = 1, kHouses = 2, kBoost = 3, kInstant = 4;

// The first number of a row is the spell's kind, and the four differ so that each item takes its
// own path. Kind 1, given to kInstant, is used without counting targets; the other three end in a
// popup of their own when there are no targets.
struct Spells : placetest::SpellTable {
    Spells() {
        table = {{kGrowth, {0, 5, -1}},
                 {kHouses, {3, CSpellInventoryElement::kHouses, -1}},
                 {kBoost, {2, -1, 0}},
                 {kInstant, {1, -1, -1}}};
    }
};

// One object serves as three of the session's services, so saves, tracking events and quest events
// of a test are all read in one place. The lists grow over the whole test unless the test clears
// them.
struct Recorder : game::IPopupServices, game::IMapHost, game::IQuestEvents {
    void NotifyEvent(int kind, int objectId, int value) override {
        quests.push_back({kind, objectId, value});
    }
    std::vector<std::array<int, 3>> quests;
    bool OpenShop(int, int, int, int) override { return false; }
    void SendTrackingEvent(int id, const std::vector<std::int64_t>& values) override {
        events.emplace_back(id, values);
    }
    void SaveGame() override { ++saves; }
    void ShowTutorialForCurrentLevel() override {}
    void TrackEvent(int, int, int) override {}
    std::vector<std::pair<int, std::vector<std::int64_t>>> events;
    int saves = 0;
};

// The profile's money as the session's purse.
struct Wallet : game::IPurse {
    explicit Wallet(CPlayer& owner) : player(owner) {}
    std::int32_t GetMoney(std::int32_t type) const override { return player.GetMoney(type); }
    bool Apply(const game::PurseChange& change) override {
        // Changes other than money are refused and leave the player as he was.
        if (change.entry != game::PurseEntry::kMoney) return false;
        player.AddMoney(change.amount, change.id, true);
        return true;
    }
    // The same player the tests look at, so a price paid through the session's purse shows up in
    // m_player.GetMoney().
    CPlayer& player;
};

// Logged in on the community network and Facebook; a request is recorded and
// answered at once with what `held` holds for its ids.
struct Networks : game::ISocialNetworks {
    bool IsSupported(int) const override { return true; }
    // Two networks count as logged in; a sender of another one, such as "weibo:cy", must not lead
    // to a request.
    bool IsLoggedIn(int network) const override {
        return network == game::kSocialCommunity || network == game::kSocialFacebook;
    }
    bool Login(int) override { return false; }
    void ShareTemplate(int, int) override {}
    void ShareCustom(int, const std::array<std::string, 5>&, int) override {}
    // The answer is dispatched before this call returns, so a window that asks while it is being
    // made already has its data when Make() returns. Ids that `held` does not know are left out of
    // a result that is still a success: asking for "bob" gives success with no users.
    void RequestUserData(int network, const std::vector<std::string>& ids) override {
        requests.emplace_back(network, ids);
        std::map<std::string, game::SocialUserData> users;
        for (const std::string& id : ids)
            if (held.count(id) != 0) users[id] = held[id];
        Answer(true, network, users);
    }
    // Static, so a test can also send a result that nobody asked for, such as a failed one. It
    // goes through the global event manager, which SetUp creates before a window is made.
    static void Answer(bool success, int network, std::map<std::string, game::SocialUserData> users) {
        game::GameEventManager::GetInstance()->Dispatch(boost::shared_ptr<game::common::Event>(
            new game::SNSUserDataStatusEvent(success, network, users)));
    }
    std::vector<std::pair<int, std::vector<std::string>>> requests;
    std::map<std::string, game::SocialUserData> held;
};

// A banner that shows when asked.
struct Banner : game::IAdBanner {
    // Calls are counted besides the state, because a second show or hide would leave `shown` as it
    // was and could not be told from none.
    void HideBanner() override {
        shown = false;
        ++hides;
    }
    void ShowBanner() override {
        shown = true;
        ++shows;
    }
    bool IsBannerShown() const override { return shown; }
    void Update() override {}
    bool shown = false;
    int shows = 0;
    int hides = 0;
};

// The network as the profile's host reaches it.
struct Reachability : game::NullPlayerHost {
    bool IsNetworkReachable() const override { return reachable; }
    bool reachable = false;
};

// The state a map would be: it drives the window stack.
struct StackState : game::GameState {
    void ResumeState() override {}
    // With no map in this game, this state is what passes time on to the window stack, one harness
    // step per update.
    void UpdateState() override {
        game::GUIStack::GetInstance()->Update(game::harness::HeadlessGame::kStepMillis);
    }
    void RenderState() override {}
};

class InventoryGuiTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The tab and row are kept outside the window, so without this the first window of a test
        // could open where another test closed its own.
        CInventoryGui::ResetLastPosition();
        // The managers have to exist before Add() and AddPrice() insert into them.
        CTemplateManager::CreateInstance();
        CInventoryItemsTemplateManager::CreateInstance();
        CCollectionCategoryTemplateManager::CreateInstance();
        TMarketPriceManager::CreateInstance();
        m_game = std::make_unique<game::harness::HeadlessGame>();
        m_game->UseSession(m_session);
        game::GameEventManager::CreateInstance();
        game::PlayerAvatar::ResetForTests();
        game::GUIMgr* layouts = game::GUIMgr::CreateInstance();
        // Layouts are fetched by index, so the places below kLayout are filled with empty ones to
        // give the inventory's layout its own number. Just that last one gets real records.
        for (int i = 0; i <= CInventoryGui::kLayout; ++i) {
            auto layout = std::make_unique<game::GUILayout>();
            if (i == CInventoryGui::kLayout) layout->SetRecords(gametest::ShippedLayout(i));
            layouts->AddLayout(std::move(layout));
        }
        m_game->Machine().PushState(new StackState());
        m_game->Update();
        // 1000 coins and 10 rubies are the start of the sums in the tests, for example 1000 - 300
        // = 700 after one potion.
        m_player.GetRecord().SetCoins(1000);
        m_player.GetRecord().SetRubies(10);
        Add<CSpecialElementTemplateEntity>(kSpecial);
        Add<CInventoryItemsTemplateEntity>(kGem, true);
        Add<CDecorationTemplateEntity>(kDecoration);
        Add<CBuildingTemplateEntity>(kBuilding);
        // Worth 50 coins once its amount is set below, which is the credit the item test expects
        // on use.
        Add<CMoneyItemEntity>(kCoinPack)->SetMoneyType(CMoneyItemEntity::kCoins);
        static_cast<CMoneyItemEntity*>(CTemplateManager::GetInstance()->GetItemById(kCoinPack).get())
            ->SetAmount(50);
        Add<CPetToyTemplateEntity>(kToy);
        Add<CPetToyTemplateEntity>(kNewToy);
        // Gives the four spell items their spell ids. They go into both template managers, so each
        // has a cell in the spell tab even when the player holds none.
        for (auto [item, spell] : {std::pair{kGrowthItem, kGrowth}, std::pair{kHouseItem, kHouses},
                                   std::pair{kBoostItem, kBoost}, std::pair{kInstantItem, kInstant}})
            Add<CSpellInventoryItemTemplateEntity>(item, true)->SetSpellId(spell);
        Add<CAvatarItemsTemplateEntity>(kAvatar, true);
        // The collection has no items and is known to its category manager alone. Its tab
        // therefore has one row and no cells.
        auto collection = std::make_shared<CCollectionCategoryTemplateEntity>();
        collection->SetId(kCollection);
        CCollectionCategoryTemplateManager::GetInstance()->Insert(kCollection, collection);
    }
    void TearDown() override {
        // Windows and popups still on the stack use the layouts, the templates and the game, so
        // they go before any of these.
        game::GUIStack::GetInstance()->Clear();
        game::PlayerAvatar::ResetForTests();
        m_game.reset();
        game::GUIMgr::DestroyInstance();
        TMarketPriceManager::DestroyInstance();
        CCollectionCategoryTemplateManager::DestroyInstance();
        CInventoryItemsTemplateManager::DestroyInstance();
        CTemplateManager::DestroyInstance();
        CInventoryGui::ResetLastPosition();
    }

    // Makes a template and files it by its id, replacing nothing else about it; the caller can go
    // on setting fields through the returned pointer, since the manager shares the same object.
    // `inventoryItem` has an effect only for types derived from CInventoryItemsTemplateEntity.
    template <class T>
    std::shared_ptr<T> Add(int id, bool inventoryItem = false) {
        auto t = std::make_shared<T>();
        t->SetId(id);
        CTemplateManager::GetInstance()->Insert(id, t);
        // Decided at compile time: for a template that is no inventory item, such as a building,
        // the insert below would not compile.
        if constexpr (std::is_base_of_v<CInventoryItemsTemplateEntity, T>)
            if (inventoryItem) CInventoryItemsTemplateManager::GetInstance()->Insert(id, t);
        return t;
    }
    // Currency 0 is coins and 1 is rubies, as with GetMoney(). A price of 0 makes the cells charge
    // the regular price: (0, 0, 0, 300) costs 300 coins. The entry's own id is the template's id,
    // and a later lookup by template id depends on that.
    static void AddPrice(int templateId, int currency, int price, int regularCurrency, int regularPrice) {
        auto r = std::make_shared<CMarketPriceEntity>();
        r->SetId(templateId);
        r->SetTemplateId(templateId);
        r->SetCurrency(currency);
        r->SetPrice(price);
        r->SetRegularCurrency(regularCurrency);
        r->SetRegularPrice(regularPrice);
        TMarketPriceManager::GetInstance()->Insert(templateId, r);
    }
    // The callbacks write into this fixture, so a window must be gone before the fixture is.
    // kFreeGift has no template; the window learns from `isFreeGift` alone that the id is a free
    // gift.
    std::unique_ptr<CInventoryGui> Make(int highlight = 0) {
        game::InventoryWindowCallbacks callbacks;
        callbacks.closed = [this] { ++closed; };
        callbacks.placeItem = [this](int id) { placed.push_back(id); };
        callbacks.useSpell = [this](int spell, int item) { cast.emplace_back(spell, item); };
        game::InventoryParts parts;
        parts.isFreeGift = [](int id) { return id == kFreeGift; };
        return std::make_unique<CInventoryGui>(m_session, std::move(callbacks), highlight, std::move(parts));
    }
    // A wrong id is reported as a failure and the first cell is returned, since a reference has to
    // refer to something. This needs at least one spell cell, which the items added in SetUp
    // provide.
    CSpellInventoryElement& SpellCell(CInventoryGui& window, int itemId) {
        for (const auto& cell : window.GetSpellCells())
            if (cell->GetItemId() == itemId) return *cell;
        ADD_FAILURE() << "no cell " << itemId;
        return *window.GetSpellCells().front();
    }
    // The centre of a cell's element at the cell's position.
    Point Centre(int element, float x, float y) const {
        float r[4] = {};
        game::GUIMgr::GetInstance()->GetLayout(CInventoryGui::kLayout)->GetElementRect(element, x, y, r);
        return {r[0] + r[2] / 2.0f, r[1] + r[3] / 2.0f};
    }

    // The order of the members matters: the wallet refers to the player, and the session refers to
    // the services, so these are declared before it and destroyed after it. The game is declared
    // last of them because it is given the session.
    CPlayer m_player;
    Spells m_spells;
    Recorder m_recorder;
    Networks m_networks;
    Wallet m_wallet{m_player};
    Banner m_banner;
    game::Session m_session{.adBanner = m_banner,
                            .buildingActions = m_spells,
                            .mapHost = m_recorder,
                            .popupServices = m_recorder,
                            .purse = m_wallet,
                            .questEvents = m_recorder,
                            .socialNetworks = m_networks};
    std::unique_ptr<game::harness::HeadlessGame> m_game;
    int closed = 0;
    std::vector<int> placed;
    std::vector<std::pair<int, int>> cast;
};

TEST(InventoryGuiRows, EachTabCountsItsRowsFromItsCells) {
    struct Case {
        int tab;
        int cells;
        int rows;
    };
    // A tab has a least number of rows even when empty: 1 for avatars, 3 for items, 2 for spells,
    // 3 for trophies, but 0 for gifts. Items stand three to a row, so 9 cells fill 3 rows and the
    // tenth opens a fourth.
    const Case cases[] = {
        {CInventoryGui::kAvatars, 0, 1}, {CInventoryGui::kAvatars, 7, 2},  {CInventoryGui::kItems, 0, 3},
        {CInventoryGui::kItems, 9, 3},   {CInventoryGui::kItems, 10, 4},   {CInventoryGui::kSpells, 0, 2},
        {CInventoryGui::kSpells, 5, 4},  {CInventoryGui::kTrophies, 0, 3}, {CInventoryGui::kTrophies, 4, 5},
        {CInventoryGui::kGifts, 0, 0},   {CInventoryGui::kGifts, 2, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CInventoryGui::RowsOf(c.tab, c.cells), c.rows)
            << "tab " << c.tab << ", " << c.cells << " cells";
}

TEST_F(InventoryGuiTest, TheTabsListTheirCellsItemsInKindOrderPaddedToNine) {
    // Added in another order than the one expected below, so the order of the cells has to come
    // from their kinds.
    for (int id : {kBuilding, kDecoration, kGem, kSpecial, kGrowthItem, kAvatar})
        m_player.AddInventoryItem(id, 2);
    const auto window = Make();
    EXPECT_EQ(window->GetTab(), CInventoryGui::kAvatars) << "the first window of the program";
    std::vector<int> items;
    for (const auto& cell : window->GetItemCells()) items.push_back(cell->GetItemId());
    // The spell and the avatar have their own tabs.
    EXPECT_EQ(items, (std::vector<int>{kSpecial, kGem, kDecoration, kBuilding}));
    // Every spell item, held or not; the collection has no items: no row.
    EXPECT_EQ(window->GetCellCount(CInventoryGui::kSpells), 4u);
    EXPECT_EQ(window->GetCellCount(CInventoryGui::kAvatars), 1u);
    EXPECT_EQ(window->GetCellCount(CInventoryGui::kCollections), 0u);
    EXPECT_EQ(window->GetList(CInventoryGui::kCollections)->GetItemCount(), 1) << "the collection's row";
    // In tab order: avatars, collections, items, spells, trophies, gifts. The four items would fit
    // in two rows, but the tab keeps its least number of three.
    const int rows[] = {1, 1, 3, 3, 3, 0};
    for (int tab = 0; tab < CInventoryGui::kTabs; ++tab)
        EXPECT_EQ(window->GetList(tab)->GetItemCount(), rows[tab]) << "tab " << tab;
    window->SetTab(CInventoryGui::kItems);
    // Three rows of three give nine slots; four hold a cell and five are drawn empty.
    EXPECT_EQ(window->GetSlotCount(), 9);
    EXPECT_EQ(window->GetShownCells().size(), 4u);
    EXPECT_FLOAT_EQ(window->GetColumnWidth(), 230.0f) << "element 13 over three columns";
    // An empty gift list: a full-length thumb at the top, nothing divided by zero.
    window->SetTab(CInventoryGui::kGifts);
    EXPECT_FLOAT_EQ(window->GetThumb().GetPosition(), 0.0f);
    EXPECT_GE(window->GetThumb().GetThumbLength(), 500.0f);
}

TEST_F(InventoryGuiTest, TheNextWindowOpensOnTheClosedOnesTabAndRow) {
    // Nine more spell items make thirteen with those of SetUp, enough rows for the list to have
    // somewhere to scroll.
    for (int id = 1; id <= 9; ++id)
        Add<CSpellInventoryItemTemplateEntity>(810 + id, true)->SetSpellId(kGrowth);
    auto first = Make();
    first->SetTab(CInventoryGui::kSpells);
    // The list counts its scroll position downwards from 0, so two rows on is -2, and the next
    // window must report the same number.
    first->GetCurrentList()->ScrollToItem(-2);
    first->OnClose();
    // The first window is closed and freed before the second is made, so the tab and row can only
    // come from what is kept outside a window.
    first.reset();
    const auto second = Make();
    EXPECT_EQ(second->GetTab(), CInventoryGui::kSpells);
    EXPECT_EQ(second->GetCurrentList()->GetCurrentItem(), -2);
}

TEST_F(InventoryGuiTest, AHighlightedItemOpensTheTabOfItsKind) {
    struct Case {
        int id;
        int tab;
    };
    // 12345 has no template at all and falls back to the items tab, as does the decoration. The
    // free gift has no template either, but is recognised by the callback and opens the gifts.
    for (const Case c : {Case{kGrowthItem, 3}, Case{kAvatar, 0}, Case{kCollection, 1}, Case{kFreeGift, 5},
                         Case{kDecoration, 2}, Case{12345, 2}}) {
        const auto window = Make(c.id);
        window->HighlightItem(c.id);
        EXPECT_EQ(window->GetTab(), c.tab) << c.id;
        EXPECT_EQ(window->GetHighlightTab(), c.tab) << c.id;
    }
}

TEST_F(InventoryGuiTest, ItemCellsUseRemoveAndStopAtTheLimit) {
    m_player.AddInventoryItem(kCoinPack, 1);
    m_player.AddInventoryItem(kGem, 1);
    m_player.AddInventoryItem(kToy, 1);
    // One below the limit: the first AddOne() below gives 999, and the second must change neither
    // the cell nor the player.
    m_player.AddInventoryItem(kDecoration, 998);
    const auto window = Make();
    window->SetTab(CInventoryGui::kItems);
    // Looks the cell up anew at each call, because using up an item takes its cell out of the
    // list.
    auto cell = [&](int id) -> CInventoryItemElement& {
        for (const auto& c : window->GetItemCells())
            if (c->GetItemId() == id) return *c;
        throw std::runtime_error("no cell");
    };
    struct Case {
        int id;
        bool usable;
        bool removable;
    };
    // The toy was in the inventory before the window was made and cannot be used from its cell,
    // unlike the one that arrives later. The coin pack is the opposite of the gem: it can be used
    // but not removed.
    for (const Case c : {Case{kCoinPack, true, false}, Case{kGem, false, true}, Case{kToy, false, true},
                         Case{kDecoration, true, true}}) {
        EXPECT_EQ(cell(c.id).IsUsable(), c.usable) << c.id;
        EXPECT_EQ(cell(c.id).IsRemovable(), c.removable) << c.id;
    }
    // A toy arriving while the window is open is the player's to place.
    window->OnItemAdded(kNewToy);
    EXPECT_EQ(window->GetItemCells().back()->GetItemId(), kNewToy);
    EXPECT_TRUE(window->GetItemCells().back()->IsUsable());

    // The coin pack credits and saves; its emptied cell is freed at the next update.
    const int coins = m_player.GetMoney(0);
    cell(kCoinPack).Use();
    EXPECT_EQ(m_player.GetMoney(0), coins + 50);
    EXPECT_EQ(m_recorder.saves, 1);
    EXPECT_EQ(m_player.GetInventoryItemCount(kCoinPack), 0);
    // Four items and the new toy made five cells; the emptied coin pack leaves four.
    EXPECT_EQ(window->GetItemCells().size(), 4u);
    EXPECT_EQ(window->GetShownCells().size(), 4u);
    // The cell is emptied from inside its own Use(), so it cannot be deleted there. It leaves the
    // lists at once, waits among the retired ones, and is freed by Update() when no call to it is
    // running.
    EXPECT_EQ(window->GetRetiredCount(), 1u);
    window->Update(16);
    EXPECT_EQ(window->GetRetiredCount(), 0u);

    // Use() hands the id to the callback and takes nothing from the count, which stays at 998
    // until something is placed.
    cell(kDecoration).Use();
    EXPECT_EQ(placed, std::vector<int>{kDecoration}) << "placing is the state's";
    cell(kDecoration).AddOne();
    cell(kDecoration).AddOne();
    EXPECT_EQ(cell(kDecoration).GetCount(), 999);
    EXPECT_EQ(m_player.GetInventoryItemCount(kDecoration), 999);
}

// On the 3:2 phone the tabs are drawn smaller and their label under the
// icon, moved from its place in the layout: a layout that places the label
// higher or lower has it drawn so much higher or lower there too.
TEST_F(InventoryGuiTest, ThePhonesTabLabelsFollowTheirLayoutsPlace) {
    // The smaller tabs are drawn for this screen type alone, so on another one the figures below
    // would not apply.
    ASSERT_EQ(m_session.gameHost.GetScreenType(), game::kScreenPhone);
    game::GUIMgr& layouts = *game::GUIMgr::GetInstance();
    game::GUILayout& layout = *layouts.GetLayout(CInventoryGui::kLayout);
    const std::vector<game::LayoutRecord> shipped = gametest::ShippedLayout(CInventoryGui::kLayout);
    // Draws the window once with the tab label moved by `moved` in the layout, and returns the top
    // edge of each label drawn.
    const auto labelTops = [&](int moved) {
        // Starts from the shipped records each time, so the moves do not add up.
        std::vector<game::LayoutRecord> records = shipped;
        records[CInventoryGui::kTabLabel][game::kLayoutWordY] += static_cast<std::int16_t>(moved);
        layout.SetRecords(records);
        const auto window = Make();
        // Recording is on for this one draw, which keeps the texts of other frames out of the
        // list.
        layouts.SetRecordingTexts(true);
        layouts.BeginTextFrame();
        window->RenderOverlay();
        layouts.SetRecordingTexts(false);
        std::vector<float> tops;
        for (const game::DrawnText& text : layouts.GetDrawnTexts())
            if (text.element == CInventoryGui::kTabLabel) tops.push_back(text.box[1]);
        return tops;
    };
    const std::vector<float> shippedTops = labelTops(0);
    ASSERT_EQ(shippedTops.size(), static_cast<std::size_t>(CInventoryGui::kTabs));
    // The tabs are drawn at 0.87 of their size, and the label's move shrinks with them: -19 in the
    // layout moves it by -16.53 on the screen, and 12 by 10.44. A label drawn at a fixed place
    // would show a difference of 0.
    for (const int moved : {-19, 12}) {
        const std::vector<float> tops = labelTops(moved);
        ASSERT_EQ(tops.size(), shippedTops.size()) << moved;
        for (std::size_t t = 0; t < tops.size(); ++t)
            EXPECT_NEAR(tops[t] - shippedTops[t], 0.87f * static_cast<float>(moved), 0.05f)
                << moved << " tab " << t;
    }
    layout.SetRecords(shipped);
}

TEST_F(InventoryGuiTest, APressDraggedEightPixelsScrollsTheListAndUsesNothing) {
    for (int id : {kDecoration, kBuilding, kGem, kSpecial}) m_player.AddInventoryItem(id, 1);
    const auto window = Make();
    window->SetTab(CInventoryGui::kItems);
    // Third in kind order, after the special item and the gem, although it was added first.
    CInventoryItemElement& decoration = *window->GetItemCells()[2];
    ASSERT_EQ(decoration.GetItemId(), kDecoration);
    window->RenderOverlay();
    float r[4] = {};
    game::GUIMgr::GetInstance()->GetLayout(CInventoryGui::kLayout)->GetElementRect(76, r);
    struct Case {
        float dy;
        bool used;
    };
    // Seven pixels still count as a press and use the decoration once. At eight the press becomes
    // a drag, and the release after it uses nothing.
    for (const Case c : {Case{7.0f, true}, Case{8.0f, false}}) {
        placed.clear();
        // The decoration is the grid's third cell: two columns on.
        const Point press{r[0] + 2 * 230.0f + 10.0f, r[1] + 10.0f};
        game::TouchReceiver* taken = window->OnTouchPress(1, press);
        // The cell itself takes the press, not the window, so the drag and the release below are
        // sent to the cell and it has to tell scrolling from use.
        ASSERT_EQ(taken, &decoration);
        taken->OnTouchDrag(1, {press.x, press.y + c.dy});
        EXPECT_EQ(decoration.IsDragging(), !c.used) << c.dy;
        taken->OnTouchRelease(1, c.used ? press : Point{press.x, press.y + c.dy});
        EXPECT_EQ(placed.size(), c.used ? 1u : 0u) << c.dy;
    }
}

TEST_F(InventoryGuiTest, OnTopTheWindowAsksForTheBannerWithTheNetworkAndTakesItDownWithout) {
    Reachability network;
    m_player.SetServices({.host = &network});
    const auto window = Make();
    game::GUIStack& stack = *game::GUIStack::GetInstance();
    stack.AddGui(window.get());
    struct Case {
        bool reachable;
        bool covered;  // another window over it
        bool shown;    // the banner afterwards
        int shows, hides;
    };
    // The rows build on each other. The third shows the banner, and the fourth, with nothing
    // changed, must not ask again. The fifth loses the network while covered and leaves the banner
    // up, since a covered window does not touch it; the sixth, on top again, takes it down.
    const Case cases[] = {{false, false, false, 0, 0}, {true, true, false, 0, 0},
                          {true, false, true, 1, 0},   {true, false, true, 1, 0},
                          {false, true, true, 1, 0},   {false, false, false, 1, 1}};
    for (const Case& c : cases) {
        network.reachable = c.reachable;
        game::CGui cover(0, false, false, false, 100);  // ordered over the window
        if (c.covered) stack.AddGui(&cover);
        window->RenderOverlay();
        // `cover` lives for one round, so it has to leave the stack before it goes out of scope.
        if (c.covered) stack.RemoveGui(&cover);
        EXPECT_EQ(m_banner.shown, c.shown) << c.reachable << c.covered;
        EXPECT_EQ(m_banner.shows, c.shows) << c.reachable << c.covered;
        EXPECT_EQ(m_banner.hides, c.hides) << c.reachable << c.covered;
    }
    // The window is freed at the end of the test, before TearDown clears the stack, so it is taken
    // off here.
    stack.RemoveGui(window.get());
    // The services point at the local `network`, while the player lives on in the fixture.
    m_player.SetServices({});
}

TEST_F(InventoryGuiTest, SpellCellsCountTargetsBeforeUsing) {
    for (int id : {kInstantItem, kGrowthItem, kHouseItem, kBoostItem}) m_player.AddInventoryItem(id, 1);
    const auto window = Make();
    // No town map: no targets, so the kind's popup; kind 1 counts none and is used.
    struct Case {
        int item;
        const char* popup;
    };
    for (const Case c :
         {Case{kGrowthItem, "STR_POP_POTIONS_PLANTS_NO"}, Case{kHouseItem, "STR_POP_POTIONS_HOUSES_NO"},
          Case{kBoostItem, "STR_POP_POTIONS_DWARFS_NO"}}) {
        SpellCell(*window, c.item).UseSpell();
        // The popups are not closed between the rows, so the one just opened is the last window of
        // the stack. Its text tells the kinds apart.
        const auto& windows = game::GUIStack::GetInstance()->GetWindows();
        const auto* popup = windows.empty() ? nullptr : dynamic_cast<const game::CPopupGui*>(windows.back());
        ASSERT_NE(popup, nullptr) << c.item;
        EXPECT_EQ(popup->GetText(), c.popup);
    }
    // A spell without targets must stop at its popup and never reach the window's callback.
    EXPECT_TRUE(cast.empty());
    SpellCell(*window, kInstantItem).UseSpell();
    EXPECT_EQ(cast, (std::vector<std::pair<int, int>>{{kInstant, kInstantItem}})) << "kind 1: used at once";
}

TEST_F(InventoryGuiTest, SpellCellsBuyAtThePriceOrTheReferenceUpToNinetyNine) {
    AddPrice(kGrowthItem, 1, 3, 1, 3);
    AddPrice(kHouseItem, 0, 0, 0, 300);  // priced 0: the reference price is charged
    m_player.AddInventoryItem(kBoostItem, 98);
    AddPrice(kBoostItem, 0, 10, 0, 10);
    const auto window = Make();
    struct Case {
        int item;
        int coins;
        int rubies;
        int count;
        const char* price;
    };
    // The money runs on from row to row: 10 - 3 = 7 rubies, 1000 - 300 = 700 coins, then 700 - 10
    // = 690. The instant spell has no price entry, so it shows no price and buying it changes
    // nothing. The boost goes from 98 to 99, its limit.
    for (const Case c : {Case{kGrowthItem, 1000, 7, 1, " 3"}, Case{kHouseItem, 700, 7, 1, " 300"},
                         Case{kInstantItem, 700, 7, 0, ""}, Case{kBoostItem, 690, 7, 99, " 10"}}) {
        CSpellInventoryElement& cell = SpellCell(*window, c.item);
        EXPECT_EQ(cell.GetText(3), c.price) << c.item;
        cell.BuySpell();
        EXPECT_EQ(m_player.GetMoney(0), c.coins) << c.item;
        EXPECT_EQ(m_player.GetMoney(1), c.rubies) << c.item;
        EXPECT_EQ(cell.GetCount(), c.count) << c.item;
    }
    // At 99 the buy button refuses with the limit popup.
    EXPECT_FALSE(SpellCell(*window, kBoostItem).CheckLimit());
    EXPECT_EQ(m_recorder.events.size(), 3u) << "a purchase event per paid potion";
    EXPECT_EQ(m_recorder.events[0].first, CSpellInventoryElement::kPurchaseEvent);
}

// ---- gift and avatar cells

class GiftAndAvatarCellsTest : public InventoryGuiTest {
protected:
    // The worn avatar is stored in a user folder of the test's own.
    void SetUp() override {
        InventoryGuiTest::SetUp();
        // With an empty path the line below would make "/" the user folder, so the test stops
        // here.
        ASSERT_FALSE(m_dir.Path().empty());
        m_shell = std::make_unique<kesto_test::UserFolderShell>(m_dir.Path() + "/");
        kesto::System::SetShell(m_shell.get());
    }
    void TearDown() override {
        InventoryGuiTest::TearDown();
        // The system keeps a plain pointer to the shell, and m_shell is freed with the fixture
        // right after this. The base class is torn down first, while the shell is still in place.
        kesto::System::SetShell(nullptr);
    }
    // Puts the gift straight into the player's list without telling a window, so it is called
    // before Make().
    void Gift(const std::string& sender, const std::string& text, int item) {
        auto gift = std::make_unique<CGiftDataEntity>();
        gift->SetSender(sender);
        gift->SetMessage(text);
        gift->SetTemplateId(item);
        m_player.GetGifts().push_back(std::move(gift));
    }
    // A press and a release on the cell's element, the release `dy` lower.
    static void Tap(game::CGuiElement& cell, int element, float dy = 0.0f) {
        float r[4] = {};
        game::GUIMgr::GetInstance()->GetLayout(CInventoryGui::kLayout)->GetElementRect(element, 0, 0, r);
        const Point at{r[0] + r[2] / 2.0f, r[1] + r[3] / 2.0f};
        game::TouchReceiver* taken = cell.OnTouchPress(1, at);
        // Taking no press is a valid answer, for instance from the remove area of customer care's
        // gift; the caller then checks that nothing happened.
        if (taken == nullptr) return;
        if (dy != 0.0f) taken->OnTouchDrag(1, {at.x, at.y + dy});
        taken->OnTouchRelease(1, {at.x, at.y + dy});
    }
    // Null when the stack is empty and also when the window on top is of another type.
    static game::CPopupGui* TopPopup() {
        const auto& windows = game::GUIStack::GetInstance()->GetWindows();
        return windows.empty() ? nullptr : dynamic_cast<game::CPopupGui*>(windows.back());
    }
    kesto_test::TempDir m_dir;
    std::unique_ptr<kesto_test::UserFolderShell> m_shell;

    // Gives the first event with this id. An empty list means that none was sent.
    std::vector<std::int64_t> Tracked(int id) const {
        for (const auto& [event, values] : m_recorder.events)
            if (event == id) return values;
        return {};
    }
};

TEST_F(GiftAndAvatarCellsTest, SendersDataIsAskedOncePerNetworkAndEachResultGivesThePicture) {
    using game::CGiftInventoryItem;
    // Only "ann" is known to the network, so "bob" is asked for and comes back without data.
    m_networks.held["ann"] = {{{"id", "ann"}}, {1, 2, 3}};
    Gift("facebook:Ann", "Ann", kGem);
    Gift("ovlive:bob", "Bob", kGem);
    Gift("facebook:ANN", "Ann", kDecoration);
    Gift("weibo:cy", "Cy", kGem);  // not logged in there
    Gift("customercare", "Customer care", kGem);
    const auto window = Make();
    // "Ann" and "ANN" on the same network become one id, "ann", and are asked for once. "weibo:cy"
    // has no login and "customercare" names no network, so neither leads to a request.
    EXPECT_EQ(m_networks.requests, (std::vector<std::pair<int, std::vector<std::string>>>{
                                       {game::kSocialFacebook, {"ann"}}, {game::kSocialCommunity, {"bob"}}}));
    const auto& cells = window->GetGiftCells();
    ASSERT_EQ(cells.size(), 5u);
    // The held data came back at once, while the window was made.
    EXPECT_NE(cells[0]->GetSenderPicture(), nullptr);
    // The third gift is from the same sender in other letters, and one result serves both cells.
    EXPECT_NE(cells[2]->GetSenderPicture(), nullptr);
    for (std::size_t i : {1u, 3u, 4u}) EXPECT_EQ(cells[i]->GetSenderPicture(), nullptr) << i;

    // A failed result or another network's changes nothing; a later one for the
    // sender's network replaces the picture.
    const game::SpritePlayer* first = cells[0]->GetSenderPicture();
    Networks::Answer(false, game::kSocialFacebook, m_networks.held);
    Networks::Answer(true, game::kSocialCommunity, m_networks.held);
    EXPECT_EQ(cells[0]->GetSenderPicture(), first);
    EXPECT_EQ(cells[1]->GetSenderPicture(), nullptr);
    Networks::Answer(true, game::kSocialFacebook, m_networks.held);
    m_networks.held["ann"].fields["name"] = "Ann Again";
    Networks::Answer(true, game::kSocialFacebook, m_networks.held);
    ASSERT_NE(cells[0]->GetSenderPicture(), nullptr);
    EXPECT_NE(cells[0]->GetSenderPicture(), first);
    EXPECT_TRUE(cells[4]->IsFromCustomerCare());
}

TEST_F(GiftAndAvatarCellsTest, AGiftNamedByItsSendersAddressShowsTheNameTheNetworkGives) {
    // A gift from another player's game names its sender by the reply
    // address, a credential; a gift that came with a name keeps it.
    struct Row {
        const char* sender;
        const char* text;
        const char* networkName;  // null: the network does not know the sender
        const char* shown;
    };
    // In the first two rows the text is an address, so the network's name is shown. An empty name
    // or an unknown sender leaves the address. "Robin" is a name already and wins over the
    // network's "Dora", and customer care keeps its own text.
    const std::vector<Row> rows = {
        {"facebook:1002", "facebook:1002", "Bobton", "Bobton"},
        {"facebook:1003", "weibo:1009", "Cara", "Cara"},
        {"facebook:1004", "facebook:1004", "", "facebook:1004"},
        {"facebook:1005", "facebook:1005", nullptr, "facebook:1005"},
        {"facebook:1006", "Robin", "Dora", "Robin"},
        {"customercare", "Customer care", "Eve", "Customer care"},
    };
    for (const Row& row : rows) {
        const std::string sender = row.sender;
        // Without a colon find() gives npos, and npos + 1 wraps round to 0, so "customercare" is
        // kept whole as its own id.
        const std::string id = sender.substr(sender.find(':') + 1);
        if (row.networkName != nullptr) m_networks.held[id] = {{{"id", id}, {"name", row.networkName}}, {}};
        Gift(row.sender, row.text, kGem);
    }
    // `held` has to be complete by now, because the networks answer while the window is being
    // made.
    const auto window = Make();
    const auto& cells = window->GetGiftCells();
    ASSERT_EQ(cells.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(cells[i]->GetSenderText(), rows[i].shown) << i;
}

TEST_F(GiftAndAvatarCellsTest, GiftCellsAcceptAskBeforeRemovingAndKeepCustomerCaresGifts) {
    using game::CGiftInventoryItem;
    Gift("facebook:ann", "Ann", kGem);
    Gift("customercare", "Customer care", kDecoration);
    Gift("facebook:ann", "Ann", kBuilding);
    // The player is at the limit for the third gift's item, so accepting that gift must fail and
    // leave it in the list.
    m_player.AddInventoryItem(kBuilding, 999);
    const auto window = Make();
    window->SetTab(CInventoryGui::kGifts);
    // A reference to the window's own list, so the indexes below follow the removals: after the
    // first gift is accepted, cells[1] is the building.
    auto& cells = window->GetGiftCells();

    // Customer care's remove area takes no press; at 999 of the item the gift stays.
    Tap(*cells[1], CGiftInventoryItem::kRemoveZone);
    EXPECT_EQ(TopPopup(), nullptr);
    Tap(*cells[2], CGiftInventoryItem::kAcceptZone);
    ASSERT_NE(TopPopup(), nullptr);
    EXPECT_EQ(TopPopup()->GetText(), "STR_POP_LIMIT_COLLECTIONS");
    // The limit popup is cleared away so that TopPopup() later finds the question and not this
    // one.
    game::GUIStack::GetInstance()->Clear();
    EXPECT_EQ(m_player.GetGifts().size(), 3u);

    // Eight pixels of drag scroll the list: nothing is accepted; seven still accept.
    Tap(*cells[0], CGiftInventoryItem::kAcceptZone, 8.0f);
    EXPECT_EQ(m_player.GetGifts().size(), 3u);
    Tap(*cells[0], CGiftInventoryItem::kAcceptZone, 7.0f);
    EXPECT_EQ(m_player.GetInventoryItemCount(kGem), 1);
    EXPECT_EQ(m_player.GetGifts().size(), 2u);
    EXPECT_EQ(Tracked(CGiftInventoryItem::kAcceptEvent).size(), 2u);
    ASSERT_EQ(cells.size(), 2u);
    // The remaining cells are numbered anew after a gift has gone. With its old index 2 the
    // building's cell would point past the two gifts that are left.
    EXPECT_EQ(cells[0]->GetIndex(), 0);
    EXPECT_EQ(cells[1]->GetIndex(), 1);
    EXPECT_EQ(window->GetShownCells().size(), 2u);
    window->Update(16);
    EXPECT_EQ(window->GetRetiredCount(), 0u);

    // Remove asks first; its yes throws the gift away and credits nothing.
    Tap(*cells[1], CGiftInventoryItem::kRemoveZone);
    game::CPopupGui* question = TopPopup();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->GetText(), "STR_POP_REMOVE_ITEM");
    EXPECT_EQ(m_player.GetGifts().size(), 2u);
    // The second button is the yes. Up to this click the gift is still in the list.
    question->OnButtonClicked(game::CPopupGui::kSecondZone);
    EXPECT_EQ(m_player.GetGifts().size(), 1u);
    EXPECT_EQ(m_player.GetInventoryItemCount(kBuilding), 999);
    EXPECT_EQ(m_player.GetGifts()[0]->GetSender(), "customercare");
    // The third button clicks and does nothing.
    Tap(*cells[0], CGiftInventoryItem::kThirdZone);
    EXPECT_EQ(m_player.GetGifts().size(), 1u);
}

TEST_F(GiftAndAvatarCellsTest, AvatarCellsSortShowTheirLookBuyAndWear) {
    using game::CAvatarInventoryItem;
    constexpr int kCoinHat = 902, kRubyHat = 903, kLockedHat = 904, kCheapLock = 905;
    for (int id : {kCoinHat, kRubyHat, kLockedHat, kCheapLock}) {
        // The tracking id differs from the item id, so the events below show which of the two was
        // sent: 1902 and not 902.
        Add<CAvatarItemsTemplateEntity>(id, true)->SetTrackingItemId(id + 1000);
    }
    AddPrice(kCoinHat, 0, 0, 0, 120);  // second price 0: the first is charged
    AddPrice(kRubyHat, 1, 4, 1, 6);
    AddPrice(kLockedHat, 0, 50, 0, 50);
    AddPrice(kCheapLock, 0, 50, 0, 50);
    m_player.GetRecord().SetLevel(3);
    // The level an avatar requires is stored as the sort index of its price entry, so AddPrice()
    // has to come first.
    auto level = [](int id, int required) {
        TMarketPriceManager::GetInstance()->GetItemById(id)->SetSortIndex(
            static_cast<std::int16_t>(required));
    };
    level(kLockedHat, 9);
    level(kCheapLock, 4);
    level(kRubyHat, 3);
    const auto window = Make();
    window->SetTab(CInventoryGui::kAvatars);
    const auto& cells = window->GetAvatarCells();
    std::vector<int> order;
    for (const auto& cell : cells) order.push_back(cell->GetItemId());
    // The order follows the required level: none for the first two, then 3, 4 and 9. Both locked
    // hats cost the same, so the price cannot decide between them.
    EXPECT_EQ(order, (std::vector<int>{kAvatar, kCoinHat, kRubyHat, kCheapLock, kLockedHat}));

    struct Case {
        int id;
        CAvatarInventoryItem::Look look;
        const char* price;
    };
    auto cell = [&](int id) -> CAvatarInventoryItem& {
        for (const auto& c : cells)
            if (c->GetItemId() == id) return *c;
        throw std::runtime_error("no cell");
    };
    // kAvatar was never added to the inventory and has no price entry, yet it counts as owned. The
    // ruby hat requires level 3, which the player has exactly reached, so it is for sale; the hat
    // at level 9 is locked.
    for (const Case c : {Case{kAvatar, CAvatarInventoryItem::kOwned, " 0"},
                         Case{kCoinHat, CAvatarInventoryItem::kNotOwned, " 120"},
                         Case{kRubyHat, CAvatarInventoryItem::kNotOwned, " 4"},
                         Case{kLockedHat, CAvatarInventoryItem::kLocked, " 50"}}) {
        EXPECT_EQ(cell(c.id).GetLook(), c.look) << c.id;
        EXPECT_EQ(cell(c.id).GetText(3), c.price) << c.id;
    }
    EXPECT_EQ(cell(kRubyHat).GetSprite(4), CAvatarInventoryItem::kRubyIcon);
    EXPECT_EQ(cell(kCoinHat).GetSprite(4), CAvatarInventoryItem::kCoinIcon);

    // A locked avatar's button clicks but buys nothing.
    Tap(cell(kLockedHat), CAvatarInventoryItem::kBuyZone);
    EXPECT_EQ(m_player.GetMoney(0), 1000);
    // Buying pays the charged price, adds one and shows the owned look.
    Tap(cell(kCoinHat), CAvatarInventoryItem::kBuyZone);
    EXPECT_EQ(m_player.GetMoney(0), 880);
    EXPECT_EQ(m_player.GetInventoryItemCount(kCoinHat), 1);
    EXPECT_EQ(cell(kCoinHat).GetLook(), CAvatarInventoryItem::kOwned);
    EXPECT_EQ(Tracked(CAvatarInventoryItem::kPurchaseEvent),
              (std::vector<std::int64_t>{kCoinHat + 1000, 10, 120, 0, game::GetTrackingLevelValue()}));
    Tap(cell(kRubyHat), CAvatarInventoryItem::kBuyZone);
    // 10 - 4: the price of 4 is charged, since the regular price of 6 counts only when the price
    // is 0.
    EXPECT_EQ(m_player.GetMoney(1), 6);

    // Use wears it: the worn look, the use tracked, the quest events, and the window asked to close.
    game::GUIStack::GetInstance()->AddGui(window.get());
    Tap(cell(kCoinHat), CAvatarInventoryItem::kUseZone);
    EXPECT_EQ(game::GetCurrentAvatarId(), kCoinHat);
    EXPECT_EQ(cell(kCoinHat).GetLook(), CAvatarInventoryItem::kWorn);
    EXPECT_EQ(Tracked(CAvatarInventoryItem::kUseEvent),
              (std::vector<std::int64_t>{kCoinHat + 1000, game::GetTrackingLevelValue()}));
    // Wearing an avatar is reported twice, once with its id and once with -1. Wearing it again
    // makes four entries.
    EXPECT_EQ(m_recorder.quests, (std::vector<std::array<int, 3>>{{22, kCoinHat, 1}, {22, -1, 1}}));
    EXPECT_EQ(closed, 1);
    // Wearing it again reports again and closes nothing.
    Tap(cell(kCoinHat), CAvatarInventoryItem::kUseZone);
    EXPECT_EQ(m_recorder.quests.size(), 4u);
    EXPECT_EQ(closed, 1);
    // The window is a local and is freed before TearDown runs, so it has to leave the stack here.
    game::GUIStack::GetInstance()->Clear();
}

TEST_F(GiftAndAvatarCellsTest, AvatarNamesSlideOnScreensUpToOnePointThreeTimes480Wide) {
    const auto avatar = std::static_pointer_cast<const CInventoryItemsTemplateEntity>(
        CInventoryItemsTemplateManager::GetInstance()->GetItemById(kAvatar));
    game::GUILayout& layout = *game::GUIMgr::GetInstance()->GetLayout(CInventoryGui::kLayout);
    game::Session screen{.gameHost = *m_game};
    // The limit is 1.3 * 480 = 624: at that width the name still slides, one pixel more and it
    // stands still.
    for (const auto& [width, slides] : {std::pair{480.0f, true}, std::pair{624.0f, true},
                                        std::pair{625.0f, false}, std::pair{960.0f, false}}) {
        // Set before the cell is made, because the cell has its sliding name, or none, as soon as
        // it is constructed.
        m_game->SetScreen(width, 640.0f);
        const game::CAvatarInventoryItem cell(screen, layout, avatar, {}, nullptr);
        EXPECT_EQ(cell.GetScrollingName() != nullptr, slides) << width;
        if (slides) {
            EXPECT_EQ(cell.GetScrollingName()->GetText(), cell.GetText(0)) << width;
        }
    }
}

TEST_F(GiftAndAvatarCellsTest, ACoinShortfallIsCoveredWithRubiesAndThePurchaseFinishes) {
    constexpr int kCoinHat = 902;
    Add<CAvatarItemsTemplateEntity>(kCoinHat, true);
    AddPrice(kCoinHat, 0, 0, 0, 120);
    AddPrice(kHouseItem, 0, 0, 0, 300);
    struct Case {
        const char* name;
        int item;
        int price;
        int event;
    };
    for (const Case c : {Case{"a potion", kHouseItem, 300, CSpellInventoryElement::kPurchaseEvent},
                         Case{"an avatar", kCoinHat, 120, game::CAvatarInventoryItem::kPurchaseEvent}}) {
        SCOPED_TRACE(c.name);
        // Both rounds start with the same money and no events, and each buys a different item, so
        // the counts do not mix. 100 coins are too few for either price: 200 are lacking for the
        // potion and 20 for the avatar.
        m_player.GetRecord().SetCoins(100);
        m_player.GetRecord().SetRubies(10);
        m_recorder.events.clear();
        const auto window = Make();
        if (c.item == kCoinHat) {
            for (const auto& cell : window->GetAvatarCells())
                if (cell->GetItemId() == kCoinHat) cell->Buy();
        } else {
            SpellCell(*window, kHouseItem).BuySpell();
        }
        EXPECT_EQ(m_player.GetInventoryItemCount(c.item), 0) << "nothing bought yet";
        EXPECT_TRUE(Tracked(c.event).empty());
        const auto& windows = game::GUIStack::GetInstance()->GetWindows();
        auto* offer = windows.empty() ? nullptr : dynamic_cast<game::CPortraitPopupGui*>(windows.back());
        ASSERT_NE(offer, nullptr) << "the missing coins offered for rubies";
        // Accepting the offer buys the lacking coins and then finishes the purchase without a
        // second click on the cell. For the potion that is 100 + 200 - 300 = 0 coins.
        offer->OnButtonClicked(game::CPortraitPopupGui::kOkZone);
        EXPECT_EQ(m_player.GetInventoryItemCount(c.item), 1);
        EXPECT_EQ(m_player.GetMoney(0), 0) << "the missing coins bought, then the price paid";
        EXPECT_LT(m_player.GetMoney(1), 10);
        EXPECT_FALSE(Tracked(c.event).empty());
        // The window made in this round is freed at its end, so the stack is emptied before that
        // and the next round finds no old popup on top.
        game::GUIStack::GetInstance()->Clear();
    }
}

}  // namespace inventory_test
}  // namespace
