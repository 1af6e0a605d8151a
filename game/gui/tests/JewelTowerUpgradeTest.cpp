// The jewel tower upgrade window on its layout: one row per level (done,
// next with its price button, locked), the price buttons pressed, held and
// released, closing, and the popups a tower opens when money is missing.

#include <gtest/gtest.h>
#include <json/json.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/gen/CJewelTowerEntity.h"
#include "datarecords/entities/gen/CJewelTowerTemplateEntity.h"
#include "datarecords/entities/gen/CJewelTowerUpgradeTemplateEntity.h"
#include "game/contracts/Session.h"
#include "game/gui/GUIScrollArea.h"
#include "game/gui/GUIStack.h"
#include "game/gui/JewelTowerScreens.h"
#include "game/gui/JewelTowerUpgradeGui.h"
#include "game/gui/PortraitPopupGui.h"
#include "game/gui/format/LayoutFile.h"
#include "game/gui/tests/WindowTestSupport.h"
#include "game/map/GameMap.h"
#include "game/map/JewelTower.h"
#include "game/map/TowerManager.h"
#include "game/player/Player.h"
#include "game/player/ProfileAnswers.h"

namespace {

using game::CJewelTower;
using game::CJewelTowerUpgradeGui;
using game::GUIStack;
using Gui = CJewelTowerUpgradeGui;
using Texts = std::vector<std::string>;

// The tower's template id; its three levels follow as 701 to 703.
constexpr int kTower = 700;
constexpr int kJewelTowerUpgradeElementId = 42;

// The offer's text takes the missing coins first and their ruby price second. L0 to L2 are the
// level names that the row tests look for.
const char* const kJewelTowerUpgradeTexts =
    "STR_TOWER#$#Tower\n#$#L0#$#Base\n#$#L1#$#Spire\n#$#L2#$#Crown\n#$#"
    "STR_UI_MINE_COMPLETED#$#Done\n#$#STR_UI_MINE_UPGRADE_FOR#$#Upgrade for\n#$#"
    "STR_UI_MINE_LOCKED#$#Locked\n#$#STR_UI_MINE_REQUIRES#$#Needs\n#$#STRING_TOWER_UPGRADE_0#$#Nothing\n#$#"
    "STR_POP_NO_COINS_TITLE#$#No coins\n#$#STR_POP_NO_CASH_TITLE#$#No rubies\n#$#"
    "STR_UI_INSUFFICIENT_COINS#$#%d coins for %d rubies\n#$#STR_BUT_YES#$#Yes\n#$#STR_BUT_NO#$#No\n";

// Sets up a real tower with three levels on a real map, so a click on it opens the window and a
// price button changes its level and the player's purse.
class JewelTowerUpgradeTest : public guitest::WindowTest {
protected:
    JewelTowerUpgradeTest() { m_texts = kJewelTowerUpgradeTexts; }
    void SetUp() override {
        WindowTest::SetUp();
        AddLayoutsUpTo(Gui::kLayout, {Gui::kLayout, game::CPortraitPopupGui::kLayout});
        // The templates come before the tower, which refers to them by id.
        CTemplateManager& templates = *CTemplateManager::CreateInstance();
        auto tower = std::make_shared<CJewelTowerTemplateEntity>();
        tower->SetId(kTower);
        tower->SetTextId("STR_TOWER");
        // Upgrade template ids in level order: row 0 of the list shows 701.
        tower->m_towerIntList1 = {701, 702, 703};
        templates.Insert(kTower, tower);
        // Coin prices per level. The last level costs no coins but 7 rubies, which gives its row
        // the ruby button.
        const int coins[] = {1500, 300, 0};
        for (int i = 0; i < 3; ++i) {
            auto level = std::make_shared<CJewelTowerUpgradeTemplateEntity>();
            level->SetId(701 + i);
            level->SetTextId("L" + std::to_string(i));
            level->SetInt1(coins[i]);
            level->SetInt2(i == 2 ? 7 : 0);
            level->SetInt4(60);
            templates.Insert(701 + i, level);
        }
        CJewelTowerEntity record;
        record.SetElementId(kJewelTowerUpgradeElementId);
        record.SetTemplateId(kTower);
        m_game->UseSession(m_session);
        // The tower answers through its map's session: the windows' screens,
        // the profile's purse.
        m_map = std::make_unique<game::CGameMap>(m_session, 960.0f, 640.0f);
        m_tower = std::make_unique<CJewelTower>(record, m_map.get());
        // The manager gets a plain pointer and the fixture stays the owner.
        CTowerManager::CreateInstance()->AddTower(m_tower.get());
        m_player = std::make_unique<CPlayer>();
        m_player->SetTutorialStep(12);  // the tutorial holds no click back
    }
    void TearDown() override {
        // The windows go while tower, purse and templates still exist. The manager is destroyed
        // before the tower it points to, and the tower before the map it was built on.
        GUIStack::ResetForTests();
        m_player.reset();
        CTowerManager::DestroyInstance();
        m_tower.reset();
        m_map.reset();
        CTemplateManager::DestroyInstance();
        WindowTest::TearDown();
    }

    void SetLevel(int level) {
        // Levels count from 0 and -1 is an unbuilt tower. Writing the record directly costs
        // nothing and starts no building time, and an open window shows the new level at once. A
        // cast to a reference throws when the type is wrong, so a mistake here can't pass
        // unnoticed.
        dynamic_cast<CJewelTowerEntity&>(m_tower->GetEntityForEdit()).SetUpgradeLevel(level);
    }
    // The tower's tap opens its window (the tower is not ready).
    Gui* Open() {
        // Goes through the tower's own click, so the way from the map to the window is tested too.
        m_tower->OnDefaultClick(game::CVisualMapObject::kClickStart);
        auto* window = dynamic_cast<Gui*>(GUIStack::GetInstance()->FindGuiByLayout(Gui::kLayout));
        EXPECT_NE(window, nullptr);
        Steps(10);  // faded in
        return window;
    }
    // The screen centre of `element` moved by row `row`'s place in the list.
    kesto::core::TVector2D<float> CentreAt(Gui& window, int element, int row) {
        // The layout holds one set of row elements, shared by all rows, so the row's list offset
        // and the layout's offset are added to the element's words. The words aren't scaled, which
        // makes the point right only at a UI scale of 1. The window must be open, since its list
        // supplies the row offset.
        game::GUILayout& l = Layout(Gui::kLayout);
        const auto offset = window.GetList()->GetItemOffset(row);
        return {l.GetOffsetX() + offset.x + static_cast<float>(l.GetWord(element, game::kLayoutWordX)) +
                    static_cast<float>(l.GetWord(element, game::layout_word::kBoxWidth)) / 2.0f,
                l.GetOffsetY() + offset.y + static_cast<float>(l.GetWord(element, game::kLayoutWordY)) +
                    static_cast<float>(l.GetWord(element, game::layout_word::kBoxHeight)) / 2.0f};
    }
    void Press(kesto::core::TVector2D<float> at) {
        // Press, Move and Release all use touch 1, so they form one gesture. Each runs a step, so
        // the window's state can be read right after the call.
        m_game->TouchBegin(1, at.x, at.y);
        Step();
    }
    void Move(kesto::core::TVector2D<float> at) {
        m_game->TouchMove(1, at.x, at.y);
        Step();
    }
    void Release(kesto::core::TVector2D<float> at) {
        m_game->TouchEnd(1, at.x, at.y);
        Step();
    }

    // Declared ahead of m_session, which refers to it.
    game::CJewelTowerScreens m_screens;
    // The windows' screens and the profile's answers, as the game gives them.
    game::Session m_session{
        .purse = game::ProfilePurse(), .towerScreens = m_screens, .townPlayer = game::ProfileTownPlayer()};
    std::unique_ptr<game::CGameMap> m_map;
    std::unique_ptr<CJewelTower> m_tower;
    std::unique_ptr<CPlayer> m_player;
};

TEST_F(JewelTowerUpgradeTest, RowsShowDoneNextAndLockedLevels) {
    // Level 0 is built, so row 0 is done, row 1 comes next and row 2 is locked.
    SetLevel(0);
    Gui* window = Open();
    ASSERT_NE(window, nullptr);
    // Not modal, yet it still keeps touches from the background.
    EXPECT_FALSE(window->IsModal());
    EXPECT_TRUE(window->BlocksBackground());
    EXPECT_EQ(window->GetOrder(), 4);
    EXPECT_EQ(window->GetList()->GetItemCount(), 3);
    EXPECT_GT(window->GetList()->GetPitch(), 0.0f);

    // A button of -1 means that the row offers no price. The last row has backgrounds of its own,
    // so row 2 gets the locked look for a last row.
    const struct {
        int row;
        Gui::RowKind kind;
        int background;
        int button;
    } rows[] = {{0, Gui::kRowCompleted, Gui::kCompletedRow, -1},
                {1, Gui::kRowNext, Gui::kNextRow, Gui::kCoinButton},
                {2, Gui::kRowLocked, Gui::kLockedLastRow, -1}};
    for (const auto& r : rows) {
        EXPECT_EQ(window->GetRowKind(r.row), r.kind) << "row " << r.row;
        EXPECT_EQ(window->GetRowBackground(r.row), r.background) << "row " << r.row;
        EXPECT_EQ(window->GetPriceButton(r.row), r.button) << "row " << r.row;
    }
    // A done row draws its name and "Done"; the next row its name, price and "Upgrade for"; a
    // locked row its name, "Locked", "Needs" and the level before it, here Spire for Crown.
    EXPECT_EQ(DrawnTexts(), (Texts{"Tower", "Base", "Done", "Spire", "300", "Upgrade for", "Crown", "Locked",
                                   "Needs", "Spire"}));

    // The last level next: the ruby button and price, on the last row's background.
    SetLevel(1);
    EXPECT_EQ(window->GetRowBackground(2), Gui::kNextLastRow);
    EXPECT_EQ(window->GetPriceButton(2), Gui::kRubyButton);
    EXPECT_EQ(window->GetRowBackground(1), Gui::kCompletedRow);
    const Texts texts = DrawnTexts();
    // Only the last row's three texts are compared. Its price is the 7 rubies, as its coin price
    // is 0.
    EXPECT_EQ(Texts(texts.end() - 3, texts.end()), (Texts{"Crown", "7", "Upgrade for"}));

    // Unbuilt: the first row is next, the locked rows need their previous level.
    SetLevel(-1);
    EXPECT_EQ(window->GetRowKind(0), Gui::kRowNext);
    EXPECT_EQ(DrawnTexts(), (Texts{"Tower", "Base", "1,500", "Upgrade for", "Spire", "Locked", "Needs",
                                   "Base", "Crown", "Locked", "Needs", "Spire"}));
}

// Where the layout gives the rows' looks and the price buttons as frames
// (frames of slot 0 here, each its element's number), each row draws its
// look, and the next row its price button, at the row's place in the list.
TEST_F(JewelTowerUpgradeTest, ARowsLookAndItsPriceButtonAreDrawnWhetherSpritesOrFrames) {
    Json::Value doc;
    std::ifstream in(std::string(LARK_DEMO_GUI_DIR) + "/level87.json");
    ASSERT_TRUE(in >> doc);
    // Relies on the elements from the first row look to the held coin button being numbered
    // without gaps, with the row looks before the buttons.
    for (int element = Gui::kNextRow; element <= Gui::kCoinButtonHeld; ++element) {
        const bool button = element >= Gui::kRubyButton;
        Json::Value& e = doc["elements"][element];
        // Replaces the whole element, so no field of its former type stays behind.
        e = Json::Value(Json::objectValue);
        e["type"] = "frame";
        e["slot"] = 0;
        e["frame"] = element;
        e["x"] = button ? 600 : 200;
        e["y"] = button ? 165 : 120;
        e["width"] = button ? 140 : 560;
        e["height"] = button ? 85 : 140;
        // Hidden in the layout itself, so a frame appears only where the window draws it for a
        // row.
        e["visible"] = false;
    }
    // Done before Open, so that the window meets the frames from the start.
    Layout(Gui::kLayout).SetRecords(guitest::LayoutTest::Records(Json::FastWriter().write(doc)));
    guitest::RecordingCanvas::Sprite faces;
    // Frames count from 0, so the highest element number needs one more.
    faces.frames = Gui::kCoinButtonHeld + 1;
    m_canvas.sprites = {faces};
    SetLevel(0);
    Gui* window = Open();
    ASSERT_NE(window, nullptr);
    // Forgets the frames drawn during the fade; the single step below gives one clean set.
    m_canvas.framed.clear();
    Step();

    const struct {
        int frame;
        int row;
        float y;  // in the row
        float width;
    } drawn[] = {{Gui::kCompletedRow, 0, 120, 560},
                 {Gui::kNextRow, 1, 120, 560},
                 {Gui::kCoinButton, 1, 165, 140},
                 {Gui::kLockedLastRow, 2, 120, 560}};
    // Exactly four: three row looks and one price button. A held button or a second look for a row
    // would raise the count.
    ASSERT_EQ(m_canvas.framed.size(), std::size(drawn));
    for (const auto& d : drawn) {
        SCOPED_TRACE(d.frame);
        // The expected y is built as in CentreAt: layout offset, row offset, then the place within
        // the row. For the next row's button that last part is 165.
        const float y = Layout(Gui::kLayout).GetOffsetY() + window->GetList()->GetItemOffset(d.row).y + d.y;
        const auto found = std::find_if(m_canvas.framed.begin(), m_canvas.framed.end(),
                                        [&](const auto& f) { return f.paint.frame == d.frame; });
        // ASSERT, because the iterator is dereferenced on the next line.
        ASSERT_NE(found, m_canvas.framed.end());
        EXPECT_NEAR(found->paint.y, y, 0.5f);
        EXPECT_FLOAT_EQ(found->width, d.width);
    }
}

TEST_F(JewelTowerUpgradeTest, APriceButtonStartsTheUpgradeOnlyWhenReleasedOnIt) {
    SetLevel(0);
    // Enough for the 300 coins of row 1, so only the way the touch ends decides what happens.
    m_player->GetRecord().SetCoins(1000);
    Gui* window = Open();
    const auto button = CentreAt(*window, Gui::kCoinArea, 1);
    // A spot in the same row but off the button: staying in the row isn't enough to keep the
    // button held.
    const auto away = CentreAt(*window, Gui::kPictureFrame, 1);

    Press(button);
    EXPECT_EQ(window->GetPressState(), Gui::kCoinPressed);
    EXPECT_EQ(window->GetPressedRow(), 1);
    EXPECT_EQ(window->GetPriceButton(1), Gui::kCoinButtonHeld);
    Move(away);
    // The press is remembered while the finger is away; only the held look goes, which is why
    // sliding back restores it.
    EXPECT_FALSE(window->IsHeld());
    EXPECT_EQ(window->GetPriceButton(1), Gui::kCoinButton) << "slid off: the normal look";
    Move(button);
    EXPECT_EQ(window->GetPriceButton(1), Gui::kCoinButtonHeld) << "back on it: held again";
    Move(away);
    Release(away);
    EXPECT_EQ(m_tower->GetLevel(), 0) << "released away from the button";
    // Any release ends the press, also one that starts nothing, so the next press begins from a
    // clean state.
    EXPECT_EQ(window->GetPressState(), Gui::kNone);
    EXPECT_EQ(window->GetPressedRow(), -1);
    EXPECT_TRUE(IsOpen(window));

    Press(button);
    Release(button);
    EXPECT_EQ(m_tower->GetLevel(), 1);
    // 1000 - 300. The window stays open after a purchase, unlike when money is missing.
    EXPECT_EQ(m_player->GetMoney(0), 700);
    EXPECT_TRUE(IsOpen(window));
    // While it is built the level shows done and no row offers a price.
    for (int row = 0; row < 3; ++row) EXPECT_EQ(window->GetPriceButton(row), -1) << row;
    EXPECT_EQ(window->GetRowKind(1), Gui::kRowCompleted);

    // The area of a done or locked row is no button.
    for (int row : {0, 2}) {
        Press(CentreAt(*window, Gui::kCoinArea, row));
        EXPECT_EQ(window->GetPressState(), Gui::kNone) << row;
        Release(CentreAt(*window, Gui::kCoinArea, row));
    }
    EXPECT_EQ(m_tower->GetLevel(), 1);
    EXPECT_TRUE(IsOpen(window));
}

TEST_F(JewelTowerUpgradeTest, ATapOutsideTheListOrTheCloseButtonCloses) {
    Gui* window = Open();
    const kesto::core::TVector2D<float> outside(40.0f, 600.0f);
    Press(outside);
    // The press only records where it began; closing waits for the release.
    EXPECT_EQ(window->GetPressState(), Gui::kOutside);
    Release(outside);
    // Release has already run one step; this one more lets the closing finish.
    Step();
    EXPECT_FALSE(IsOpen(window));

    window = Open();
    TapElement(Gui::kLayout, Gui::kCloseButton);
    Step();
    EXPECT_FALSE(IsOpen(window));

    // A window whose tower left the town closes by itself.
    window = Open();
    // Only the manager forgets the tower; the object lives on in m_tower. The window therefore has
    // to notice the missing entry and can't rely on its tower being destroyed.
    CTowerManager::GetInstance()->Clear();
    Steps(2);
    EXPECT_FALSE(IsOpen(window));
}

TEST_F(JewelTowerUpgradeTest, MissingMoneyReplacesTheWindowWithItsOffer) {
    // Rubies missing for the ruby level: the no-rubies popup.
    SetLevel(1);
    // The last level costs 7 rubies, so 3 are too few.
    m_player->GetRecord().SetRubies(3);
    Gui* window = Open();
    const auto ruby = CentreAt(*window, Gui::kRubyArea, 2);
    Press(ruby);
    EXPECT_EQ(window->GetPressState(), Gui::kRubyPressed);
    Release(ruby);
    Step();
    EXPECT_FALSE(IsOpen(window)) << "the window leaves for the popup";
    auto* offer = dynamic_cast<game::CPortraitPopupGui*>(GUIStack::GetInstance()->FindGuiByLayout(17));
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(offer->GetTitle(), "No rubies");
    EXPECT_EQ(m_tower->GetLevel(), 1);
    // The offer alone changes nothing: level and rubies are as before.
    EXPECT_EQ(m_player->GetMoney(1), 3);
    GUIStack::GetInstance()->RemoveGui(offer);

    // Coins missing: the offer of the difference for rubies completes the upgrade.
    SetLevel(-1);
    // The first level costs 1500, so 500 coins are missing. The offer asks 5 rubies for them, one
    // per 100 coins; accepting uses up the 1000 coins and leaves 20 - 5 = 15 rubies.
    m_player->GetRecord().SetCoins(1000);
    m_player->GetRecord().SetRubies(20);
    window = Open();
    const auto button = CentreAt(*window, Gui::kCoinArea, 0);
    Press(button);
    Release(button);
    Step();
    EXPECT_FALSE(IsOpen(window));
    offer = dynamic_cast<game::CPortraitPopupGui*>(GUIStack::GetInstance()->FindGuiByLayout(17));
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(offer->GetTitle(), "No coins");
    // Still unbuilt: nothing is paid or started until the offer is accepted.
    EXPECT_EQ(m_tower->GetLevel(), -1);
    // The offer fades in before its yes is tapped.
    Steps(10);
    TapElement(game::CPortraitPopupGui::kLayout, game::CPortraitPopupGui::kOkZone);
    EXPECT_EQ(m_tower->GetLevel(), 0) << "accepting completes the upgrade";
    EXPECT_EQ(m_player->GetMoney(0), 0);
    EXPECT_EQ(m_player->GetMoney(1), 15) << "500 coins for 5 rubies";
}

}  // namespace
