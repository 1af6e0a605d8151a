// The fashion house's purchase window: which price it offers as the jewel
// towers stand, what its marks show, and what its buttons ask of the shop.

#include <gtest/gtest.h>
#include <json/value.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/gen/CFashionHouseTemplateEntity.h"
#include "datarecords/entities/gen/CJewelTowerEntity.h"
#include "datarecords/entities/gen/CJewelTowerTemplateEntity.h"
#include "datarecords/entities/gen/CJewelTowerUpgradeTemplateEntity.h"
#include "datarecords/entities/types/CMarketPriceEntity.h"
#include "game/contracts/Purse.h"
#include "game/contracts/Session.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIMgr.h"
#include "game/gui/GUIStack.h"
#include "game/gui/LayoutCanvas.h"
#include "game/map/JewelTower.h"
#include "game/map/TowerManager.h"
#include "game/market/FashionHouseShopGui.h"
#include "game/market/tests/MarketTestSupport.h"
#include "master_libs/Kesto/testing/TestData.h"
#include "tools/larktool/JsonFile.h"
#include "tools/larktool/LayoutVerb.h"

namespace {

using game::CFashionHouseShopGui;

constexpr int kFashionHouse = 4701;
constexpr int kTowerTemplate = 4151;
// The price list: the regular price, then the second prices for 0, 1 and 2
// complete towers.
constexpr int kRegular = 301, kNoneComplete = 302, kOneComplete = 303, kTwoComplete = 304;

// Records each request as one text, so a test can compare the kind, order and numbers of the calls
// with a single vector.
class Shop : public game::IFashionHouseShop {
public:
    void BuyEntry(CMarketElement&, const CMarketPriceEntity& price) override {
        calls.push_back("buy " + std::to_string(price.GetId()));
    }
    void OnNotEnoughMoney(int amount, int kind, CMarketElement&, const CMarketPriceEntity& price) override {
        calls.push_back("short " + std::to_string(amount) + " of " + std::to_string(kind) + " for " +
                        std::to_string(price.GetId()));
    }
    void OnShopButton(int element) override { calls.push_back("shop " + std::to_string(element)); }
    std::vector<std::string> calls;
};

// Refuses changes, so the balances are just what a test sets: after a purchase for 1500 rubies,
// 1500 remain. Type 0 reads the coins, any other type the rubies.
class Wallet : public game::IPurse {
public:
    bool Apply(const game::PurseChange&) override { return false; }
    std::int32_t GetMoney(std::int32_t type) const override { return type == 0 ? coins : rubies; }
    int coins = 0;
    int rubies = 0;
};

// Sets up one shop entry for the fashion house, four price records and a tower template with three
// upgrades, while Towers() supplies the levels for each case. The tower manager receives raw
// pointers to towers the fixture owns, which dictates the order of clearing in TearDown() and
// Towers().
class FashionHouseShopTest : public markettest::MarketTest {
protected:
    void SetUp() override {
        MarketTest::SetUp();
        game::GUIStack::GetInstance()->UseSession(m_session);
        m_house = Template<CFashionHouseTemplateEntity>(kFashionHouse);
        // Position carries the meaning: index 0 is the regular price, index 1 + n the second price
        // for n complete towers. With two complete, index 3 gives 304.
        m_house->m_fashionHouseIntList1 = {kRegular, kNoneComplete, kOneComplete, kTwoComplete};
        AddPrice(kRegular, kFashionHouse, 18, 0, 5000);
        AddPrice(kNoneComplete, kFashionHouse, 18, 1, 60);
        AddPrice(kOneComplete, kFashionHouse, 18, 1, 40);
        AddPrice(kTwoComplete, kFashionHouse, 18, 1, 1500);
        auto tower = Template<CJewelTowerTemplateEntity>(kTowerTemplate);
        // Three upgrades stand for levels 0 to 2, so a tower is complete at level 2; the cases
        // below rely on that.
        tower->m_towerIntList1 = {4161, 4162, 4163};
        for (int id : tower->m_towerIntList1) Template<CJewelTowerUpgradeTemplateEntity>(id);
        CTowerManager::CreateInstance();
        m_entry = std::make_unique<CMarketElement>(m_session, m_house.get());
    }
    void TearDown() override {
        m_entry.reset();
        // The manager goes before the towers it points to, and the null session takes over while
        // m_session still exists.
        CTowerManager::DestroyInstance();
        m_towers.clear();
        game::GUIStack::GetInstance()->UseSession(game::NullSession());
        MarketTest::TearDown();
    }
    template <class T>
    static std::shared_ptr<T> Template(int id) {
        auto t = std::make_shared<T>();
        t->SetId(id);
        t->SetSprite("");
        CTemplateManager::GetInstance()->Insert(id, t);
        return t;
    }
    // The town's three towers at these levels.
    void Towers(std::vector<int> levels) {
        // Comes first so that the manager is not left with pointers to towers the next line
        // destroys.
        CTowerManager::GetInstance()->Clear();
        m_towers.clear();
        for (int level : levels) {
            CJewelTowerEntity record;
            record.SetElementId(static_cast<int>(m_towers.size()) + 1);
            record.SetTemplateId(kTowerTemplate);
            record.SetUpgradeLevel(level);
            // Held by unique_ptr so that growth of the vector does not move the towers whose
            // addresses the manager has.
            m_towers.push_back(std::make_unique<game::CJewelTower>(record, nullptr));
            CTowerManager::GetInstance()->AddTower(m_towers.back().get());
        }
    }
    // Turns "no price" into -1, which a case table can state like an id.
    static int IdOf(const CMarketPriceEntity* price) { return price != nullptr ? price->GetId() : -1; }

    std::shared_ptr<CFashionHouseTemplateEntity> m_house;
    std::unique_ptr<CMarketElement> m_entry;
    std::vector<std::unique_ptr<game::CJewelTower>> m_towers;
    Shop m_shop;
    Wallet m_wallet;
    // Refers to m_wallet and so must stay declared after it, as members are built in declaration
    // order.
    game::Session m_session{.purse = m_wallet};
};

// The number of complete towers chooses the price, not which ones they are: {2, 2, 1} and {2, 1,
// 2} both give 304, {1, 2, -1} has one complete tower and gives 303, {-1, 0, 1} has none and gives
// 302. With all three complete the regular price stands alone.
TEST_F(FashionHouseShopTest, ThePriceFollowsTheTowerLevels) {
    const struct {
        std::vector<int> levels;
        int first;
        int second;
        const char* firstText;
        const char* secondText;
    } cases[] = {
        {{2, 2, 2}, kRegular, -1, "5,000", ""},     {{2, 2, 1}, -1, kTwoComplete, "", "1,500"},
        {{2, 1, 2}, -1, kTwoComplete, "", "1,500"}, {{-1, 0, 1}, -1, kNoneComplete, "", "60"},
        {{1, 2, -1}, -1, kOneComplete, "", "40"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.levels));
        Towers(c.levels);
        // The getters are read straight after construction with no drawing, so the constructor has
        // to settle the prices and their texts.
        CFashionHouseShopGui window(&m_shop, *m_entry);
        EXPECT_EQ(IdOf(window.GetFirstPrice()), c.first);
        EXPECT_EQ(IdOf(window.GetSecondPrice()), c.second);
        EXPECT_EQ(window.GetFirstPriceText(), c.firstText);
        EXPECT_EQ(window.GetSecondPriceText(), c.secondText);
    }
}

TEST_F(FashionHouseShopTest, MarksShowEachTowersLevelsAndTheLock) {
    Towers({2, 0, -1});
    CFashionHouseShopGui window(&m_shop, *m_entry);
    // Three entries per tower, one for each level. Tower 0 at level 2 gives 8, 9, 10. Tower 1 at
    // level 0 has reached one, so 19 stays and 21, 22 stand in for 18, 17. Tower 2 at -1 has
    // reached none and gives 29, 30, 31 in place of 26, 28, 27.
    EXPECT_EQ(window.GetLevelList(), (std::vector<int>{8, 9, 10, 19, 21, 22, 29, 30, 31}));
    // 37 belongs to tower 0; 36 and 35 join it once the others are complete. 40 is in both lists,
    // so it is 48, 49 and 50 that tell the locked state.
    EXPECT_EQ(window.GetMarkList(), (std::vector<int>{37, 40, 48, 49, 50})) << "tower 0 done, then locked";
    Towers({2, 2, 2});
    CFashionHouseShopGui open(&m_shop, *m_entry);
    EXPECT_EQ(open.GetLevelList(), (std::vector<int>{8, 9, 10, 19, 18, 17, 26, 28, 27}));
    EXPECT_EQ(open.GetMarkList(), (std::vector<int>{37, 36, 35, 40}));
}

TEST_F(FashionHouseShopTest, ButtonsBuyAtTheirPriceOrReportTheMissingMoney) {
    Towers({2, 2, 1});
    {
        CFashionHouseShopGui window(&m_shop, *m_entry);
        window.OnButtonClicked(CFashionHouseShopGui::kFirstPriceButton);  // locked: nothing
        // One ruby short. The shop is told the full price of 1500, not the missing 1, and the
        // window asks to close although nothing was bought.
        m_wallet.rubies = 1499;
        window.OnButtonClicked(CFashionHouseShopGui::kSecondPriceButton);
        EXPECT_TRUE(window.IsCloseRequested());
        // Exactly the price is enough, and the same window still answers after its close request.
        m_wallet.rubies = 1500;
        window.OnButtonClicked(CFashionHouseShopGui::kSecondPriceButton);
    }
    Towers({2, 2, 2});
    {
        CFashionHouseShopGui window(&m_shop, *m_entry);
        // Rubies still stand at 1500, so the silence comes from the absent second price and not
        // from a lack of money.
        window.OnButtonClicked(CFashionHouseShopGui::kSecondPriceButton);  // none: nothing
        m_wallet.coins = 5000;
        window.OnButtonClicked(CFashionHouseShopGui::kFirstPriceButton);
        window.OnButtonClicked(61);  // tower 1
    }
    // Six clicks leave four calls; the two on a button without a price leave none.
    EXPECT_EQ(m_shop.calls,
              (std::vector<std::string>{"short 1500 of 1 for 304", "buy 304", "buy 301", "shop 116"}));
}

TEST_F(FashionHouseShopTest, APriceListTooShortOffersNothing) {
    // Changes the template behind the existing entry, so the windows opened below see the shorter
    // list. {2, 2, 2} would need index 0 and {0, 0, 0} index 1, both present, yet neither price is
    // offered: the list has to hold all four.
    m_house->m_fashionHouseIntList1 = {kRegular, kNoneComplete};
    for (const std::vector<int>& levels : {std::vector<int>{2, 2, 2}, std::vector<int>{0, 0, 0}}) {
        Towers(levels);
        CFashionHouseShopGui window(&m_shop, *m_entry);
        EXPECT_EQ(window.GetFirstPrice(), nullptr);
        EXPECT_EQ(window.GetSecondPrice(), nullptr);
        window.OnButtonClicked(CFashionHouseShopGui::kFirstPriceButton);
        window.OnButtonClicked(CFashionHouseShopGui::kSecondPriceButton);
        EXPECT_FALSE(window.IsCloseRequested());
    }
    EXPECT_TRUE(m_shop.calls.empty());
    game::SFashionHousePrices prices;
    // Three ids are still one too few; the four in the next call are accepted.
    EXPECT_FALSE(game::ChooseFashionHousePrices({1, 2, 3}, CTowerManager::GetInstance(), prices));
    EXPECT_TRUE(game::ChooseFashionHousePrices({kRegular, 2, 3, 4}, nullptr, prices))
        << "no tower manager: no tower holds the regular price back";
    EXPECT_EQ(IdOf(prices.first.get()), kRegular);
}

// A canvas that keeps the framed faces painted and has every frame of
// every slot.
class FramedCanvas : public game::ILayoutCanvas {
public:
    struct Framed {
        int frame;
        float x, y, width, height;
    };
    bool HasSprite(int) override { return true; }
    int GetFrameCount(int) override { return 200; }
    int GetAFrameCount(int, int) override { return 1; }
    int GetAFrameTime(int, int, int) override { return 1; }
    bool IsHalfScaleSprite(int) override { return false; }
    void PaintSprite(const game::LayoutSpritePaint&) override {}
    bool PaintFramed(const game::LayoutSpritePaint& paint, float width, float height, float) override {
        framed.push_back({paint.frame, paint.x, paint.y, width, height});
        return true;
    }
    void SetClip(float, float, float, float, int) override {}
    void ResetClip() override {}
    void DrawColourQuad(const kesto::core::Vector2f[4], std::uint32_t) override {}
    std::vector<Framed> framed;
};

Json::Value ReadJson(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    Json::Value json;
    std::string error;
    // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that returns
    // a value. After a failure the caller goes on with whatever `json` holds.
    EXPECT_TRUE(larktool::ParseJson(text.str(), json, error)) << path << ": " << error;
    return json;
}

// The frame of the interface's faces that bears this label.
int FaceFrame(const std::string& label) {
    const Json::Value faces = ReadJson(kesto_test::DataPath("sprites/ui_faces.json"));
    // The position in "frames" is the frame number the canvas is handed, so the test finds a face
    // by label and not by a fixed number.
    for (Json::ArrayIndex i = 0; i < faces["frames"].size(); ++i) {
        if (faces["frames"][i]["label"].asString() == label) return static_cast<int>(i);
    }
    ADD_FAILURE() << "no face " << label;
    return -1;
}

// The play set's window (its layout with the play set's patch): a locked
// regular price stands on the not-available face over the whole of its
// button, an open one on its own face only.
TEST_F(FashionHouseShopTest, ThePlaySetsLockedPriceStandsOnTheNotAvailableFace) {
    Json::Value json = ReadJson(kesto_test::DataPath("gui/level14.json"));
    std::string error;
    // The patch changes `json` in place, so it must come before the records are made from it.
    ASSERT_TRUE(
        larktool::ApplyLayoutPatch(json, ReadJson(kesto_test::DataPath("art/layouts/level14.json")), error))
        << error;
    std::vector<game::LayoutRecord> records;
    ASSERT_TRUE(larktool::LayoutFromJson(json, records, error)) << error;
    game::GUIMgr* gui = game::GUIMgr::CreateInstance();
    // Layouts are numbered by the order in which they are added, so empty ones fill the numbers
    // below kLayout.
    for (int i = 0; i <= CFashionHouseShopGui::kLayout; ++i) {
        auto layout = std::make_unique<game::GUILayout>();
        if (i == CFashionHouseShopGui::kLayout) layout->SetRecords(records);
        gui->AddLayout(std::move(layout));
    }
    FramedCanvas canvas;
    gui->SetCanvas(&canvas);
    // The two locked cases below lead to different second prices, 303 and 302, but must show the
    // same grey face.
    const int grey = FaceFrame("grey button");
    const struct {
        std::vector<int> levels;
        bool locked;
    } cases[] = {{{2, 1, 0}, true}, {{-1, -1, -1}, true}, {{2, 2, 2}, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.levels));
        Towers(c.levels);
        // Drops the faces painted for the previous case, which would otherwise be counted again.
        canvas.framed.clear();
        CFashionHouseShopGui window(&m_shop, *m_entry);
        window.RenderOverlay();
        const game::GUILayout& layout = *window.GetLayout();
        float button[4];
        ASSERT_TRUE(layout.GetElementRect(CFashionHouseShopGui::kFirstPriceButton, 0.0f, 0.0f, button));
        int covering = 0;
        for (const auto& f : canvas.framed) {
            if (f.frame != grey) continue;
            // The face covers the button's box, within a pixel each way.
            EXPECT_NEAR(f.x, button[0], 1.0f);
            EXPECT_NEAR(f.y, button[1], 1.0f);
            EXPECT_NEAR(f.width, button[2], 1.0f);
            EXPECT_NEAR(f.height, button[3], 1.0f);
            ++covering;
        }
        // A locked price needs exactly one grey face and an open one none; a stray grey face
        // elsewhere would fail the box check above or this count.
        EXPECT_EQ(covering, c.locked ? 1 : 0);
    }
    // The canvas is a local, so the manager must let go of it before the test returns.
    gui->SetCanvas(nullptr);
    game::GUIMgr::DestroyInstance();
}

}  // namespace
