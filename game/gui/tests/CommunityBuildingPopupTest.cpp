// The community-building popup over the shipped layout 4: its panel frame
// and the bottom buttons' shift for 0 to 3 rows; the prices as the items'
// sums when the template gives none; the rubies and coins payments (a
// shortage offers the shop for the rubies price or the coins missing, and
// pays nothing); the finish taking the required counts once; closing that
// finishes nothing.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "datarecords/entities/ItemTemplateManagers.h"
#include "datarecords/entities/gen/CCommunityBuildingTemplateEntity.h"
#include "datarecords/entities/gen/CInventoryItemsTemplateEntity.h"
#include "game/contracts/PopupServices.h"
#include "game/gui/CommunityBuildingPopupGui.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIStack.h"
#include "game/gui/PopupGui.h"
#include "game/gui/PortraitPopupGui.h"
#include "game/gui/format/LayoutFile.h"
#include "game/gui/tests/WindowTestSupport.h"
#include "game/player/Player.h"

namespace {

using game::GUIStack;
using Popup = game::CCommunityBuildingPopupGui;

// Drives a real popup through taps and frames over a hand-made item table and player, then reads
// the outcome from the layout, the balances and two records: `log` for the popup's callbacks,
// `opened` for the shop. A test builds a template with Hall, opens it with Open and closes it or
// taps a zone. The popup is handed no player, so SetUp has to create one first. Popups opened in
// turn share one layout, so each must set positions and zones afresh instead of adding to what the
// last one left.
constexpr int kGem = 4512, kFlower = 4513, kMushroom = 4514;

// Records what the popup asks of the shop; the two middle arguments are dropped because no test
// looks at them.
struct Shop : game::IPopupServices {
    bool OpenShop(int category, int, int, int required) override {
        opened.push_back({category, required});
        return true;
    }
    void SendTrackingEvent(int, const std::vector<std::int64_t>&) override {}
    std::vector<std::pair<int, int>> opened;  // category, required amount
};

class CommunityBuildingPopupTest : public guitest::WindowTest {
protected:
    // The panel frames get their bounds before a popup opens, since the shift follows from their
    // heights: 440 against 520 gives -80, and 360 gives -160.
    void SetUp() override {
        WindowTest::SetUp();
        AddLayoutsUpTo(game::CPortraitPopupGui::kLayout, {Popup::kLayout, game::CPortraitPopupGui::kLayout});
        m_game->UseSession(m_shopSession);
        // The panel frames' bottoms: three rows 520 pixels high, two 440, one 360.
        m_canvas.sprites.resize(Popup::kPanelSlot + 1);
        m_canvas.sprites[Popup::kPanelSlot].frames = 110;
        m_canvas.bounds[{Popup::kPanelSlot, Popup::kThreeRowsFrame}] = kesto::core::Rectf(0, 0, 560, 520);
        m_canvas.bounds[{Popup::kPanelSlot, Popup::kTwoRowsFrame}] = kesto::core::Rectf(0, 0, 560, 440);
        m_canvas.bounds[{Popup::kPanelSlot, Popup::kOneRowFrame}] = kesto::core::Rectf(0, 0, 560, 360);
        // Unit prices: rubies, coins.
        Item(kGem, 2, 300);
        Item(kFlower, 1, 150);
        Item(kMushroom, 1, 200);
        m_player = std::make_unique<CPlayer>();
    }
    void TearDown() override {
        m_player.reset();
        CInventoryItemsTemplateManager::DestroyInstance();
        WindowTest::TearDown();
    }
    // Adds one priced row to the item table that the popup sums its prices from. Int1 holds the
    // rubies and Int2 the coins of a single unit.
    static void Item(int id, int rubies, int coins) {
        auto item = std::make_shared<CInventoryItemsTemplateEntity>();
        item->SetId(id);
        item->SetInt1(rubies);
        item->SetInt2(coins);
        CInventoryItemsTemplateManager::CreateInstance()->Insert(id, item);
    }
    // A template needing `counts` of the gem, flower and mushroom (0: no row).
    static CCommunityBuildingTemplateEntity Hall(std::vector<int> counts, int rubies = 0, int coins = 0) {
        // Pads a short list with zeros, so Hall({2, 3}) asks for no mushroom. The three item ids
        // are set regardless: it is the count, not the id, that decides whether a row exists.
        counts.resize(3);
        CCommunityBuildingTemplateEntity hall;
        hall.SetRequiredItemId1(kGem);
        hall.SetRequiredCount1(counts[0]);
        hall.SetRequiredItemId2(kFlower);
        hall.SetRequiredCount2(counts[1]);
        hall.SetRequiredItemId3(kMushroom);
        hall.SetRequiredCount3(counts[2]);
        hall.SetRequiredTotal1(rubies);
        hall.SetRequiredTotal2(coins);
        return hall;
    }
    // The popup gets the address of the caller's template, and the callers here keep it in a local
    // that lives until the popup has closed. The two frames run before anything is read or tapped.
    Popup* Open(const CCommunityBuildingTemplateEntity& hall) {
        Popup* popup = Popup::Open(
            &hall, "", [this] { log.push_back("close"); }, [this] { log.push_back("finish"); }, false);
        Steps(2);
        return popup;
    }
    // Gives the element's present position, which an open popup may have moved.
    float Y(int element) {
        return static_cast<float>(Layout(Popup::kLayout).GetWord(element, game::kLayoutWordY));
    }

    // Stands before the session built from it: members are initialised in the order of declaration
    // and destroyed in reverse.
    Shop m_shop;
    game::Session m_shopSession{.fontText = m_fonts, .popupServices = m_shop};
    std::unique_ptr<CPlayer> m_player;
    std::vector<std::string> log;
};

TEST_F(CommunityBuildingPopupTest, ThePanelFitsTheRowsAndThePricesSumTheItems) {
    const game::GUILayout& layout = Layout(Popup::kLayout);
    // The shipped positions are read before the first popup opens, because from then on the layout
    // holds shifted ones.
    const float finishY = static_cast<float>(layout.GetWord(Popup::kFinishZone, game::kLayoutWordY));
    const float titleY = static_cast<float>(layout.GetWord(Popup::kTitle, game::kLayoutWordY));
    struct Case {
        std::vector<int> counts;
        int rows, frame;
        float shift;  // of the bottom buttons; everything moves back by half
        int rubies, coins;
    };
    const Case cases[] = {
        {{0, 0, 0}, 0, Popup::kOneRowFrame, -160.0f, 0, 0},
        {{0, 3, 0}, 1, Popup::kOneRowFrame, -160.0f, 3, 450},
        {{2, 0, 1}, 2, Popup::kTwoRowsFrame, -80.0f, 5, 800},
        {{2, 3, 1}, 3, Popup::kThreeRowsFrame, 0.0f, 8, 1250},
    };
    // The cases share the layout, so a shift that piled up would show: the second one-row case
    // expects the same -160 again, and the three-row case at the end expects the shipped positions
    // back.
    for (const Case& c : cases) {
        const CCommunityBuildingTemplateEntity hall = Hall(c.counts);
        Popup* popup = Open(hall);
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->GetRowCount(), c.rows);
        EXPECT_EQ(layout.GetElementFrame(Popup::kPanel), c.frame) << c.rows << " rows";
        // With one row the button goes up by 160 and then down by 80 with everything else, ending
        // 80 above its shipped place. The title has only the move back, so it ends 80 below its
        // own.
        EXPECT_FLOAT_EQ(Y(Popup::kFinishZone), finishY + c.shift / 2.0f) << c.rows << " rows";
        EXPECT_FLOAT_EQ(Y(Popup::kTitle), titleY - c.shift / 2.0f) << c.rows << " rows";
        // The player holds nothing here. For counts {2, 0, 1} the rubies are 2*2 + 1*1 = 5 and the
        // coins 2*300 + 1*200 = 800.
        EXPECT_EQ(popup->GetRubiesPrice(), c.rubies) << "counted in full whatever is held";
        EXPECT_EQ(popup->GetCoinsPrice(), c.coins);
        for (int row = 0; row < Popup::kRows; ++row) {
            // A row keeps the slot of its item and is not moved up: {0, 3, 0} enables slot 1 and
            // leaves 0 and 2 off.
            const bool exists = c.counts[static_cast<std::size_t>(row)] != 0;
            EXPECT_EQ(layout.IsElementEnabled(Popup::kAskZone[row]), exists) << "row " << row;
            EXPECT_EQ(layout.GetWord(Popup::kAskArt[row], game::layout_word::kSpriteVisible) != 0, exists);
        }
        popup->Close();
        Steps(2);
    }
    // The template's own prices stand.
    const CCommunityBuildingTemplateEntity priced = Hall({2, 3, 1}, 9, 999);
    Popup* popup = Open(priced);
    // The items alone would sum to 8 rubies and 1250 coins, so 9 and 999 can only be the
    // template's.
    EXPECT_EQ(popup->GetRubiesPrice(), 9);
    EXPECT_EQ(popup->GetCoinsPrice(), 999);
    popup->Close();
    Steps(2);
}

TEST_F(CommunityBuildingPopupTest, PaymentsFinishAtOnceAndAShortageNamesWhatIsMissing) {
    const CCommunityBuildingTemplateEntity hall = Hall({2, 3});  // 7 rubies, 1050 coins
    // Both balances fall just short, by 1 ruby and by 50 coins, so either payment has to be
    // refused.
    m_player->GetRecord().SetRubies(6);
    m_player->GetRecord().SetCoins(1000);
    Popup* popup = Open(hall);
    // Complete refers to the items held, and the player has none; paying is the way round that.
    ASSERT_FALSE(popup->IsComplete());
    EXPECT_FALSE(Layout(Popup::kLayout).IsElementEnabled(Popup::kFinishZone));
    struct Case {
        int zone, moneyType, shopCategory, required;
    };
    for (const Case& c : {Case{Popup::kRubiesZone, CPlayer::MONEY_RUBIES, game::CPopupGui::kRubyShop, 7},
                          Case{Popup::kCoinsZone, CPlayer::MONEY_COINS, game::CPopupGui::kCoinShop, 50}}) {
        TapElement(Popup::kLayout, c.zone);
        ASSERT_NE(GUIStack::GetInstance()->FindGuiByLayout(game::CPortraitPopupGui::kLayout), nullptr)
            << "no shortage offer";
        TapElement(game::CPortraitPopupGui::kLayout, game::CPortraitPopupGui::kOkZone);
        ASSERT_FALSE(m_shop.opened.empty());
        // The two amounts differ in kind: rubies ask for the full price of 7 though 6 are held,
        // coins only for the missing 1050 - 1000 = 50.
        EXPECT_EQ(m_shop.opened.back(), std::make_pair(c.shopCategory, c.required));
        EXPECT_TRUE(IsOpen(popup)) << "the popup stays";
        EXPECT_TRUE(log.empty()) << "nothing finished";
    }
    EXPECT_EQ(m_player->GetMoney(CPlayer::MONEY_RUBIES), 6);
    EXPECT_EQ(m_player->GetMoney(CPlayer::MONEY_COINS), 1000);

    // Now 1100 covers the 1050 and leaves 50, while the rubies must stay at 6.
    m_player->GetRecord().SetCoins(1100);
    TapElement(Popup::kLayout, Popup::kCoinsZone);
    EXPECT_EQ(m_player->GetMoney(CPlayer::MONEY_COINS), 50);
    EXPECT_EQ(m_player->GetMoney(CPlayer::MONEY_RUBIES), 6);
    EXPECT_EQ(log, (std::vector<std::string>{"finish"})) << "paid: finished at once";
    // Read before the next Step, which takes the popup off the stack.
    EXPECT_TRUE(popup->IsPaid());
    Step();
    EXPECT_FALSE(IsOpen(popup));
}

TEST_F(CommunityBuildingPopupTest, OnlyTheFinishTakesTheRequiredCountsAndCloseFinishesNothing) {
    const CCommunityBuildingTemplateEntity hall = Hall({2, 3});
    // One flower short: the flowers' row asks; exactly the count satisfies.
    m_player->AddInventoryItem(kGem, 2);
    m_player->AddInventoryItem(kFlower, 2);
    Popup* popup = Open(hall);
    EXPECT_TRUE(popup->IsRowSatisfied(0));
    EXPECT_FALSE(popup->IsRowSatisfied(1));
    EXPECT_EQ(popup->GetCountText(1), "2/3");
    EXPECT_TRUE(Layout(Popup::kLayout).IsElementEnabled(Popup::kAskZone[1]));
    EXPECT_FALSE(Layout(Popup::kLayout).IsElementEnabled(Popup::kAskZone[0]));
    TapElement(Popup::kLayout, Popup::kAskZone[1]);
    EXPECT_TRUE(IsOpen(popup)) << "asking changes nothing";
    TapElement(Popup::kLayout, Popup::kCloseZone);
    EXPECT_EQ(log, (std::vector<std::string>{"close"}));

    // Brings the flowers to 4, one more than required, so that taking the count can be told from
    // taking the whole stock.
    m_player->AddInventoryItem(kFlower, 2);
    log.clear();
    popup = Open(hall);
    ASSERT_TRUE(popup->IsComplete());
    TapElement(Popup::kLayout, Popup::kCloseZone);
    EXPECT_EQ(log, (std::vector<std::string>{"close"})) << "closing a complete popup finishes nothing";
    EXPECT_EQ(m_player->GetInventoryItemCount(kGem), 2);
    EXPECT_EQ(m_player->GetInventoryItemCount(kFlower), 4);

    log.clear();
    // The same stock serves again, since the close before it took nothing. Finishing then leaves 2
    // - 2 = 0 gems and 4 - 3 = 1 flower.
    popup = Open(hall);
    TapElement(Popup::kLayout, Popup::kFinishZone);
    EXPECT_EQ(log, (std::vector<std::string>{"finish"}));
    EXPECT_EQ(m_player->GetInventoryItemCount(kGem), 0) << "the required counts are taken";
    EXPECT_EQ(m_player->GetInventoryItemCount(kFlower), 1);
    Step();
    EXPECT_FALSE(IsOpen(popup));
}

}  // namespace
