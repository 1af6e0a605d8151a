// The wonder windows over the shipped layout descriptions: the requirements
// window's slots, built counts, lock rule and buttons, and the progress
// banner's slide, display time and single instance.

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "datarecords/entities/EntityFactory.h"
#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/gen/CBuildingTemplateEntity.h"
#include "datarecords/entities/gen/CMapElementEntity.h"
#include "datarecords/entities/gen/CWonderTemplateEntity.h"
#include "datarecords/entities/record/EntityRecordHeader.h"
#include "datarecords/entities/types/CMapStateEntity.h"
#include "datarecords/entities/types/CMarketPriceEntity.h"
#include "game/contracts/Purse.h"
#include "game/contracts/Session.h"
#include "game/core/graphics/testing/GraphicsTestSupport.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIMgr.h"
#include "game/gui/GUIStack.h"
#include "game/map/Constructable.h"
#include "game/map/ElementFactory.h"
#include "game/map/GameMap.h"
#include "game/map/GroundMap.h"
#include "game/market/WonderProgressGui.h"
#include "game/market/WonderRequirementsGui.h"
#include "game/market/tests/MarketTestSupport.h"

namespace {

using game::CWonderProgressGui;
using game::CWonderRequirementsGui;

// Opens the two wonder windows over a small town and checks what they count, when they allow
// buying and how the banner moves. The fixture fills the tables, the layouts and the map, and the
// market is loaded last from those records. Build puts test buildings on the map, and the windows
// work out their built counts from them. Button presses end in a recording shop and money comes
// from a settable wallet, so a test reads a press's result from the shop's list of calls and the
// window's close request.
constexpr int kWonder = 400;
constexpr int kFirstRequirement = 101;  // 101 to 111 are buildings; 111 has no shop entry
constexpr int kUnsold = 111;
// Sold in the shop like the houses, but built below under the COMM code, to show that such a
// building is not counted.
constexpr int kCommunity = 120;
constexpr std::uint32_t kHous = MakeEntityTag("HOUS");
constexpr std::uint32_t kWork = MakeEntityTag("WORK");
constexpr std::uint32_t kComm = MakeEntityTag("COMM");

// A building whose step the test sets; its clicks are 1.
class TestBuilding : public game::CConstructable {
public:
    using CConstructable::CConstructable;
    // With a single build click, step 1 stands for a finished building and step 0 for an
    // unfinished one.
    int GetConstructionStep() const override { return step; }
    void IncreaseCostructionStep() override { ++step; }
    int GetBuildClicks() const override { return 1; }
    int step = 0;
};

// Registered for the three codes in SetUp, which is why the tests may cast the map's elements to
// TestBuilding without a check.
std::unique_ptr<game::CMapElement> MakeBuilding(const CMapElementEntity& record, game::CGameMap* map,
                                                const game::SElementMakeContext&) {
    return std::make_unique<TestBuilding>(record, map);
}

class WonderWindowsWallet : public game::IPurse {
public:
    // Refuses every change: the tests only need the balance, since a purchase ends in the
    // recording shop and takes no money.
    bool Apply(const game::PurseChange&) override { return false; }
    std::int32_t GetMoney(std::int32_t type) const override {
        // Type 1 matches the currency of the wonder's price record, so the tests set only the
        // rubies to decide whether it can be paid.
        return type == 0 ? coins : type == 1 ? rubies : 0;
    }
    int coins = 0;
    int rubies = 0;
};

// Writes each request down as one line of text, so that a test can compare the whole list and also
// catch a call too many.
class WonderWindowsShop : public game::IWonderShop {
public:
    void BuyEntry(CMarketElement& entry, CMarketPriceEntity& price) override {
        calls.push_back("buy " + std::to_string(entry.GetTemplateId()) + " " +
                        std::to_string(price.GetPrice()));
    }
    void OnMissingMoney(int type, int amount, CMarketElement& entry, CMarketPriceEntity&) override {
        calls.push_back("missing " + std::to_string(type) + " " + std::to_string(amount) + " " +
                        std::to_string(entry.GetTemplateId()));
    }
    void BuyAndPlace(int templateId) override { calls.push_back("place " + std::to_string(templateId)); }
    std::vector<std::string> calls;
};

class WonderWindowsTest : public markettest::MarketTest {
protected:
    void SetUp() override {
        MarketTest::SetUp();
        game::GUIStack::GetInstance()->UseSession(m_session);
        game::GUIMgr* gui = game::GUIMgr::CreateInstance();
        // Fills the list from index 0, with empty layouts below the banner's, so that a layout's
        // position agrees with its number. Only the layouts from the banner's on get the shipped
        // records.
        for (int i = 0; i <= CWonderRequirementsGui::kTabletLayout; ++i) {
            auto layout = std::make_unique<game::GUILayout>();
            if (i >= CWonderProgressGui::kLayout) layout->SetRecords(gametest::ShippedLayout(i));
            gui->AddLayout(std::move(layout));
        }
        for (int id = kFirstRequirement; id <= kUnsold; ++id) {
            auto t = AddTemplate<CBuildingTemplateEntity>(id);
            t->SetSizeX(1);
            t->SetSizeY(1);
            // Without a price record the market builds no entry for 111, which makes it the
            // requirement that takes no slot.
            if (id != kUnsold) AddPrice(id, id, kSubcategoryHouses);
        }
        AddTemplate<CBuildingTemplateEntity>(kCommunity);
        AddPrice(kCommunity, kCommunity, kSubcategoryHouses);
        m_wonder = std::make_shared<CWonderTemplateEntity>();
        m_wonder->SetId(kWonder);
        m_wonder->SetBonus(5);
        m_wonder->SetProductionMinutes(90);
        m_wonder->SetRewardAmount(25);
        // The table shares this object with the fixture, so a test can change the requirement list
        // through m_wonder after the market is loaded.
        CTemplateManager::GetInstance()->Insert(kWonder, m_wonder);
        // Currency 1 and price 300 are the numbers that come back in "buy 400 300" and "missing 1
        // 300 400".
        AddPrice(kWonder, kWonder, kSubcategoryWonders, 1, 300);
        for (std::uint32_t code : {kHous, kWork, kComm})
            ASSERT_TRUE(game::CElementFactory::Register(code, &MakeBuilding));
        m_map = std::make_unique<game::CGameMap>(m_session, 960.0f, 640.0f);
        CMapStateEntity town;
        town.SetMapWidth(40);
        town.SetMapHeight(40);
        m_map->CreateMapObjects(town, nullptr, true);
        // Comes after all the price records, because the entries are built from what the tables
        // hold at this moment.
        LoadMarket();
    }
    // Goes roughly backwards through SetUp: the windows leave before the map and the layouts they
    // were opened over, and the base fixture clears its tables last.
    void TearDown() override {
        game::GUIStack::ResetForTests();
        m_map.reset();
        game::CElementFactory::ResetForTests();
        game::GUIMgr::DestroyInstance();
        MarketTest::TearDown();
    }
    // A building of the template on the map, finished or not.
    TestBuilding* Build(std::uint32_t code, int templateId, bool finished) {
        // The record is made from the code, and the code also picks the registered maker, so one
        // template can be built as a house, a workshop or a community building.
        std::unique_ptr<CEntity> entity = CreateEntityByTag(code);
        auto* record = dynamic_cast<CMapElementEntity*>(entity.get());
        if (record == nullptr) return nullptr;
        record->SetTemplateId(templateId);
        // Each building moves one column on, so the 1 by 1 buildings never share a tile; the map
        // has 40 columns to give.
        record->SetTileX(m_column);
        m_column += 1;
        auto* b = dynamic_cast<TestBuilding*>(
            m_map->AddElement(game::CMapElement::Create(*record, m_map.get()), false));
        if (b != nullptr) b->step = finished ? 1 : 0;
        return b;
    }
    // The test owns this window and calls it directly. The market must already be loaded, as the
    // wonder's entry is dereferenced without a check.
    std::unique_ptr<CWonderRequirementsGui> Open() {
        return std::make_unique<CWonderRequirementsGui>(
            m_shop, *CMarket::GetInstance()->FindElementByTemplateId(kWonder));
    }

    std::shared_ptr<CWonderTemplateEntity> m_wonder;
    std::unique_ptr<game::CGameMap> m_map;
    WonderWindowsShop m_shop;
    WonderWindowsWallet m_wallet;
    // Hides the base fixture's member of the same name. This one carries the wallet and is given
    // to the window stack and the map.
    game::Session m_session{.purse = m_wallet};
    int m_column = 0;
};

// The cases separate the two conditions. Template 101 has three houses, one unfinished, and counts
// 2; 102 counts as a workshop. Template 103 is finished but built as a community building and
// gives 0, so the building's code matters and not just its template. Nothing is built of 104.
TEST_F(WonderWindowsTest, OnlyFinishedHousesAndWorkshopsCountAsBuilt) {
    Build(kHous, 101, true);
    Build(kHous, 101, true);
    Build(kHous, 101, false);
    Build(kWork, 102, true);
    Build(kComm, 103, true);
    Build(kComm, kCommunity, true);
    const struct {
        int templateId;
        int built;
    } cases[] = {{101, 2}, {102, 1}, {103, 0}, {kCommunity, 0}, {104, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(CWonderRequirementsGui::CountBuilt(c.templateId), c.built) << c.templateId;
}

// Ten slots are needed and each must have a finished building. Slots are counted after
// requirements without a shop entry drop out: eleven templates including 111 still give ten slots
// and unlock, while ten including 111 give nine and stay locked.
TEST_F(WonderWindowsTest, BuyableOnlyWithTenBuiltSlots) {
    struct Case {
        const char* name;
        std::vector<int> required;
        int unbuilt;  // a required template left without a finished building; 0: none
        int slots;
        bool locked;
    };
    const Case cases[] = {
        {"nine, all built", {101, 102, 103, 104, 105, 106, 107, 108, 109}, 0, 9, true},
        {"ten, all built", {101, 102, 103, 104, 105, 106, 107, 108, 109, 110}, 0, 10, false},
        {"ten, one unbuilt", {101, 102, 103, 104, 105, 106, 107, 108, 109, 110}, 105, 10, true},
        {"one without a shop entry takes no slot",
         {101, 102, 103, kUnsold, 104, 105, 106, 107, 108, 109, 110},
         0,
         10,
         false},
        {"nine and one without a shop entry",
         {101, 102, 103, 104, 105, 106, 107, 108, 109, kUnsold},
         0,
         9,
         true},
    };
    for (int id = kFirstRequirement; id < kUnsold; ++id) Build(kHous, id, true);
    for (const Case& c : cases) {
        m_wonder->m_wonderIntList1 = c.required;
        // The cases share one map, so each sets all steps anew; otherwise the building left
        // unfinished by the third case would lock the later ones.
        for (const auto& element : m_map->GetElements()) {
            auto* b = static_cast<TestBuilding*>(element.get());
            b->step = b->GetTemplateId() == c.unbuilt ? 0 : 1;
        }
        // A new window per case, because the slots are already there before the first draw and
        // belong to the list set just above.
        auto window = Open();
        EXPECT_EQ(window->GetSlotCount(), c.slots) << c.name;
        EXPECT_TRUE(window->IsLocked()) << c.name << ": locked until drawn";
        window->RenderOverlay();
        EXPECT_EQ(window->IsLocked(), c.locked) << c.name;
        m_shop.calls.clear();
        // Far more than the price of 300, so that only the lock can stop the purchase.
        m_wallet.rubies = 1000;
        window->OnButtonClicked(CWonderRequirementsGui::kBuyButton);
        EXPECT_EQ(m_shop.calls,
                  c.locked ? std::vector<std::string>{} : std::vector<std::string>{"buy 400 300"})
            << c.name;
        EXPECT_EQ(window->IsCloseRequested(), !c.locked) << c.name;
    }
}

TEST_F(WonderWindowsTest, BuyPathAndSlotButtons) {
    m_wonder->m_wonderIntList1 = {101, 102, 103, 104, 105, 106, 107, 108, 109, 110};
    for (int id = kFirstRequirement; id < kUnsold; ++id) Build(kHous, id, true);
    auto window = Open();
    window->RenderOverlay();
    ASSERT_FALSE(window->IsLocked());
    // One ruby short of the price. The shop is then told the full price of 300 and not the missing
    // 1.
    m_wallet.rubies = 299;
    window->OnButtonClicked(CWonderRequirementsGui::kBuyButton);
    EXPECT_EQ(m_shop.calls, std::vector<std::string>{"missing 1 300 400"});
    EXPECT_TRUE(window->IsCloseRequested());

    // A slot whose building is missing opens buying and placing it.
    m_wonder->m_wonderIntList1 = {101, 102};
    // Elements stay in the order they were built, 101 first, so index 1 is the building of
    // template 102.
    static_cast<TestBuilding*>(m_map->GetElements()[1].get())->step = 0;  // template 102
    m_shop.calls.clear();
    window = Open();
    // This window was never drawn, so it still counts as locked; the slot buttons work regardless,
    // from counts taken when it was opened.
    window->OnButtonClicked(CWonderRequirementsGui::kSlotButton + 0);
    EXPECT_TRUE(m_shop.calls.empty()) << "a built slot does nothing";
    EXPECT_FALSE(window->IsCloseRequested());
    // Two requirements fill slots 0 and 1, so slot 5 has nothing behind it.
    window->OnButtonClicked(CWonderRequirementsGui::kSlotButton + 5);
    EXPECT_TRUE(m_shop.calls.empty()) << "an empty slot does nothing";
    window->OnButtonClicked(CWonderRequirementsGui::kSlotButton + 1);
    EXPECT_EQ(m_shop.calls, std::vector<std::string>{"place 102"});
    EXPECT_TRUE(window->IsCloseRequested());
    window = Open();
    window->OnButtonClicked(CWonderRequirementsGui::kCloseButton);
    EXPECT_TRUE(window->IsCloseRequested());
}

TEST_F(WonderWindowsTest, BannerSlidesInOnceAndRestartsItsDisplayTime) {
    // The banner leaves out the template without a shop entry as well: three requirements, two
    // slots.
    m_wonder->m_wonderIntList1 = {101, 102, kUnsold};
    Build(kHous, 101, true);
    game::CWonderBanner banner;
    // With no banner on the stack there is nothing to restart, and the caller has to show one.
    ASSERT_FALSE(banner.RestartShown(*m_wonder));
    banner.Show(*m_wonder);
    auto* shown = dynamic_cast<CWonderProgressGui*>(
        game::GUIStack::GetInstance()->FindGuiByLayout(CWonderProgressGui::kLayout));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->GetSlotCount(), 2);
    EXPECT_EQ(shown->GetBuiltCount(0), 1);
    EXPECT_EQ(shown->GetBuiltCount(1), 0);
    const game::GUILayout& layout = *shown->GetLayout();
    const float width =
        static_cast<float>(layout.GetWord(CWonderProgressGui::kSlideWidth, 5)) * layout.GetScale();
    ASSERT_GT(width, 0.0f);
    EXPECT_FLOAT_EQ(shown->GetPositionX(), -width) << "out of view to the left";
    const float y = shown->GetPositionY();

    shown->Update(250);
    // The 250 in the formula is the slide time left of 500 ms, not the time passed. With 500 left
    // the cosine is 0 and x is -width; with 250 left it is about 0.707 and x is about -0.293 of
    // the width; with 0 left x is 0.
    EXPECT_NEAR(shown->GetPositionX(), width * (std::cos(250.0f * 0.0031415929f) - 1.0f), 0.01f);
    shown->Update(250);
    EXPECT_NEAR(shown->GetPositionX(), 0.0f, 0.01f);
    EXPECT_EQ(shown->GetPositionY(), y);
    shown->Update(2000);
    // The 500 ms of sliding do not use up display time: 3000 less the 2000 after the slide leaves
    // 1000.
    EXPECT_EQ(shown->GetDisplayTimeLeft(), 1000);

    // Finished while the banner is up; the restart has to pick it up in the same window, which is
    // why the old pointer is still used below.
    Build(kHous, 102, true);
    ASSERT_TRUE(banner.RestartShown(*m_wonder));
    EXPECT_EQ(game::GUIStack::GetInstance()->GetWindows().size(), 1u);
    EXPECT_EQ(shown->GetDisplayTimeLeft(), 3000);
    EXPECT_EQ(shown->GetSlideTimeLeft(), 0) << "not slid in again";
    EXPECT_EQ(shown->GetBuiltCount(1), 1) << "refreshed from the town";
    // Stops 1 ms before the end to pin down the limit: the close request comes when the time
    // reaches 0, not earlier.
    shown->Update(2999);
    EXPECT_FALSE(shown->IsCloseRequested());
    shown->Update(1);
    EXPECT_TRUE(shown->IsCloseRequested());
}

}  // namespace
