// The pet building's upgrade window on its layout: completed, next and
// locked cells, buying the next level for rubies or (once the pet's
// experience meets it) coins, the press that slides off its button, closing,
// the visit through the pet-screen interface, and the scrolling texts of a
// low-resolution screen.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/gen/CPetBuildingTemplateEntity.h"
#include "datarecords/entities/gen/CPetBuildingUpgradeTemplateEntity.h"
#include "datarecords/entities/types/CPetBuildingEntity.h"
#include "datarecords/entities/types/PetLevels.h"
#include "game/contracts/PetBuildingScreens.h"
#include "game/contracts/Session.h"
#include "game/gui/GUIAutoScrollText.h"
#include "game/gui/GUIScrollArea.h"
#include "game/gui/GUIStack.h"
#include "game/gui/PetBuildingScreens.h"
#include "game/gui/PetUpgradeGui.h"
#include "game/gui/PortraitPopupGui.h"
#include "game/gui/format/LayoutFile.h"
#include "game/gui/tests/WindowTestSupport.h"
#include "game/map/GameMap.h"
#include "game/map/PetBuilding.h"
#include "game/player/Player.h"
#include "game/player/ProfileAnswers.h"

namespace {

using game::CPetBuilding;
using game::GUIStack;
using Gui = game::CPetUpgradeGui;
using Texts = std::vector<std::string>;
using Point = kesto::core::TVector2D<float>;

// Template ids here are test data: SetUp stores the kennel's template under this id, and the
// building's record names the same one. The two must agree for the building to be tied to its
// three upgrades.
constexpr int kKennel = 4251;
constexpr int kPetUpgradeElementId = 42;
// Both needs come from the function that sets the pet levels rather than from written numbers, so
// the prices in SetUp and the expected "Level 2" stay in step if the thresholds move.
const int kSecondNeeds = PetLevelXpThreshold(1);
const int kThirdNeeds = PetLevelXpThreshold(2);

// Key and value are parted by #$#, and a line break with another #$# ends an entry. L0 to L2 must
// match the text ids SetUp builds from the loop index. LONG is there for the scrolling test, which
// needs a name wider than its box.
const char* const kPetUpgradeTexts =
    "STR_KENNEL#$#Kennel\n#$#LONG#$#A kennel with a name far too long for its "
    "box\n#$#L0#$#Hut\n#$#L1#$#Garden\n#$#L2#$#Palace\n#$#STR_DOG#$#Buddy\n#$#"
    "STR_UI_MINE_COMPLETED#$#Done\n#$#STR_UI_MINE_UPGRADE_FOR#$#Upgrade for\n#$#"
    "STR_UI_MINE_LOCKED#$#Locked\n#$#STR_UI_MINE_REQUIRES#$#Needs\n#$#STR_PET_LEVEL#$#Level %d\n#$#"
    "STR_UI_FRIENDS_VISIT#$#Visit\n#$#STR_POP_NO_COINS_TITLE#$#No coins\n#$#STR_POP_NO_CASH_TITLE#$#No "
    "rubies\n#$#"
    "STR_UI_INSUFFICIENT_COINS#$#%d coins for %d rubies\n#$#STR_BUT_YES#$#Yes\n#$#STR_BUT_NO#$#No\n";

// Keeps the element id and not the building, so what was visited can still be compared after the
// building has left the map.
struct PetScreen : game::IPetScreen {
    void Visit(CPetBuilding& building) override { visits.push_back(building.GetEntity().GetElementId()); }
    std::vector<int> visits;
};

// Puts one kennel with three upgrade levels on a town map, next to a player whose balances the
// tests change. The tests edit the building's record directly and then look at the window, which
// has to follow the record while it is open.
class PetUpgradeTest : public guitest::TownWindowTest {
protected:
    // Set in the constructor so that the texts are in place before SetUp runs.
    PetUpgradeTest() { m_texts = kPetUpgradeTexts; }
    void SetUp() override {
        TownWindowTest::SetUp();
        AddLayoutsUpTo(Gui::kLayout, {Gui::kLayout, game::CPortraitPopupGui::kLayout});
        CTemplateManager& templates = *CTemplateManager::CreateInstance();
        auto kennel = std::make_shared<CPetBuildingTemplateEntity>();
        kennel->SetId(kKennel);
        kennel->SetDefaultPetNameKey("STR_DOG");
        // These ids must be those of the upgrade templates inserted below, 4201 + i, in level
        // order. Three entries give the window its three cells.
        kennel->m_petIntList3 = {4201, 4202, 4203};
        templates.Insert(kKennel, kennel);
        // Experience needed (pet levels 2 and 3 begin there), rubies, coins of each level.
        const int prices[3][3] = {{0, 0, 0}, {kSecondNeeds, 10, 2000}, {kThirdNeeds, 25, 8000}};
        // Row i becomes template 4201 + i with its text key "L" + i. Row 1, for example, is
        // template 4202, named Garden, for 10 rubies or 2,000 coins.
        for (int i = 0; i < 3; ++i) {
            auto upgrade = std::make_shared<CPetBuildingUpgradeTemplateEntity>();
            upgrade->SetId(4201 + i);
            upgrade->SetTextId("L" + std::to_string(i));
            upgrade->SetInt1(prices[i][0]);
            upgrade->SetInt2(prices[i][1]);
            upgrade->SetInt3(prices[i][2]);
            templates.Insert(4201 + i, upgrade);
        }
        m_map = MakeTownMap(m_session);
        CPetBuildingEntity record;
        record.SetElementId(kPetUpgradeElementId);
        record.SetTemplateId(kKennel);
        // Zero experience is a hatched pet at level 1, which differs from an egg: that has its own
        // value, PET_XP_NEW_EGG.
        record.SetPetXp(0);
        record.SetPetName("Rex");
        // The map takes the building over through the unique_ptr, so m_pet is a borrowed pointer
        // that must not be used once the building is removed.
        m_pet = dynamic_cast<CPetBuilding*>(
            m_map->AddElement(std::make_unique<CPetBuilding>(record, m_map.get()), false));
        m_player = std::make_unique<CPlayer>();
        m_player->SetTutorialStep(12);
        // 30 rubies pay for either upgrade. 5,000 coins cover the 2,000 of the second level but
        // not the 8,000 of the third, so a test that buys that one with coins has to raise them
        // first.
        m_player->GetRecord().SetRubies(30);
        m_player->GetRecord().SetCoins(5000);
    }

    CPetBuildingEntity& Record() { return m_pet->GetPetEntityForEdit(); }
    // The building's tap opens its window (nothing to collect).
    Gui* Open() {
        m_pet->OnDefaultClick(game::CVisualMapObject::kClickActionPoint);
        auto* window = dynamic_cast<Gui*>(GUIStack::GetInstance()->FindGuiByLayout(Gui::kLayout));
        // An EXPECT, since gtest's ASSERT macros cannot be used in a function that returns a
        // value. The caller may therefore get null and has to check it before using the window.
        EXPECT_NE(window, nullptr);
        Steps(10);  // faded in
        return window;
    }
    // The screen centre of `element` moved to cell `cell`.
    Point CentreAt(Gui& window, int element, int cell) {
        game::GUILayout& l = Layout(Gui::kLayout);
        // A layout element is laid out once and drawn per cell, so its place is the layout's
        // rectangle plus the cell's offset. A negative cell means an element outside the list,
        // which takes no offset.
        const Point offset = cell >= 0 ? window.GetList()->GetItemOffset(cell) : Point(0.0f, 0.0f);
        float r[4];
        EXPECT_TRUE(l.GetElementRect(element, offset.x, offset.y, r));
        // The rectangle is x, y, width and height: one at 100 with a width of 40 has its centre at
        // 120.
        return {r[0] + r[2] / 2.0f, r[1] + r[3] / 2.0f};
    }
    void Tap(Point at) {
        // A frame runs after the press and another after the release, so the window handles them
        // as separate events.
        m_game->TouchBegin(1, at.x, at.y);
        Step();
        m_game->TouchEnd(1, at.x, at.y);
        Step();
    }

    // The two screens stand before m_session because members are initialised in the order of their
    // declaration and the session's initialiser names both.
    game::CPetBuildingScreens m_screens;
    PetScreen m_petScreen;
    game::Session m_session{.petBuildingScreens = m_screens,
                            .petScreen = m_petScreen,
                            .purse = game::ProfilePurse(),
                            .townPlayer = game::ProfileTownPlayer()};
    CPetBuilding* m_pet = nullptr;
};

TEST_F(PetUpgradeTest, CellsShowCompletedNextAndLockedLevels) {
    Gui* window = Open();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->IsModal());
    EXPECT_TRUE(window->BlocksBackground());
    EXPECT_EQ(window->GetOrder(), 3);
    EXPECT_EQ(window->GetList()->GetItemCount(), 3);

    // A cell up to the building's level is completed, the one right after it is next, and those
    // beyond are locked. The last cell has backgrounds of its own: at level 1 cell 2 is next and
    // so takes kNextLastCell, not kNextCell.
    const struct {
        int upgradeLevel;
        Gui::CellKind kinds[3];
        int backgrounds[3];
    } cases[] = {
        {0,
         {Gui::kCellCompleted, Gui::kCellNext, Gui::kCellLocked},
         {Gui::kReachedCell, Gui::kNextCell, Gui::kLockedLastCell}},
        {1,
         {Gui::kCellCompleted, Gui::kCellCompleted, Gui::kCellNext},
         {Gui::kReachedCell, Gui::kReachedCell, Gui::kNextLastCell}},
        {2,
         {Gui::kCellCompleted, Gui::kCellCompleted, Gui::kCellCompleted},
         {Gui::kReachedCell, Gui::kReachedCell, Gui::kReachedLastCell}},
    };
    for (const auto& c : cases) {
        // The level changes under the open window. The expected kinds hold only if the window
        // reads the record afresh instead of keeping what it saw when it opened.
        Record().SetUpgradeLevel(c.upgradeLevel);
        for (int cell = 0; cell < 3; ++cell) {
            EXPECT_EQ(window->GetCellKind(cell), c.kinds[cell]) << c.upgradeLevel << " cell " << cell;
            EXPECT_EQ(window->GetCellBackground(cell), c.backgrounds[cell])
                << c.upgradeLevel << " cell " << cell;
        }
    }

    // Level 0, the pet below the next level's experience: the requirement
    // instead of the coin caption; the rewards of a hatched pet per cell.
    Record().SetUpgradeLevel(0);
    // In drawing order: name, visit button and pet level, then the cells. Cell 0 is "Done", "Hut",
    // "1"; cell 1 runs from its coin price "2,000" to "Garden", "1"; cell 2 is locked and names
    // the level before it, "Garden", as what it needs.
    EXPECT_EQ(DrawnTexts(),
              (Texts{"Rex", "Visit", "1", "Done", "Hut", "1", "2,000", "Needs", "Level 2", "Upgrade for",
                     "10", "Garden", "1", "Locked", "Needs", "Garden", "Palace", "1"}));
    // An egg: no name, level 0, no rewards.
    Record().SetPetXp(CPetBuildingEntity::PET_XP_NEW_EGG);
    const Texts egg = DrawnTexts();
    EXPECT_EQ(Texts(egg.begin(), egg.begin() + 2), (Texts{"Visit", "0"}));
    EXPECT_EQ(std::count(egg.begin(), egg.end(), "Rex"), 0);
    // The count compares whole strings, so the ruby price "10" is not taken for a "1".
    EXPECT_EQ(std::count(egg.begin(), egg.end(), "1"), 0) << "no coin rewards before pet level 1";
}

TEST_F(PetUpgradeTest, RubiesAlwaysBuyTheNextLevelCoinsOnlyOnceThePetMeetsIt) {
    Gui* window = Open();
    ASSERT_NE(window, nullptr);
    // Below the requirement the coin button takes no press.
    EXPECT_FALSE(window->CanPayCoins(1));
    // The player holds 5,000 coins for a price of 2,000, so the pet's missing experience is what
    // stops this purchase, not the balance.
    Tap(CentreAt(*window, Gui::kCoinTouch, 1));
    EXPECT_EQ(m_pet->GetUpgradeLevel(), 0);
    EXPECT_EQ(m_player->GetMoney(0), 5000);

    // Rubies skip the experience requirement: the pet is still at 0, yet 30 - 10 leaves 20 and the
    // level rises.
    Tap(CentreAt(*window, Gui::kRubyTouch, 1));
    EXPECT_EQ(m_pet->GetUpgradeLevel(), 1);
    EXPECT_EQ(m_player->GetMoney(1), 20);
    EXPECT_TRUE(IsOpen(window)) << "a purchase keeps the window";
    EXPECT_EQ(window->GetCellKind(2), Gui::kCellNext);

    // Enough experience: the coin button, pressed, slid off, back on, released.
    Record().SetPetXp(kThirdNeeds);
    m_player->GetRecord().SetCoins(9000);
    ASSERT_TRUE(window->CanPayCoins(2));
    // Both points lie in cell 2, so the slide leaves the button without leaving its cell. A check
    // against the cell alone would miss it.
    const Point button = CentreAt(*window, Gui::kCoinTouch, 2);
    const Point away = CentreAt(*window, Gui::kPictureFrame, 2);
    m_game->TouchBegin(1, button.x, button.y);
    Step();
    EXPECT_EQ(window->GetPressKind(), Gui::kCoinPress);
    EXPECT_EQ(window->GetShownCell(), 2);
    // Sliding off clears the shown cell but does not end the press: as the second round shows, the
    // same touch can come back and still buy. The release is what settles it.
    m_game->TouchMove(1, away.x, away.y);
    Step();
    EXPECT_EQ(window->GetShownCell(), -1) << "slid off: not pressed";
    m_game->TouchEnd(1, away.x, away.y);
    Step();
    EXPECT_EQ(m_pet->GetUpgradeLevel(), 1) << "released away from the button";
    EXPECT_EQ(window->GetPressKind(), Gui::kNothing);

    m_game->TouchBegin(1, button.x, button.y);
    Step();
    m_game->TouchMove(1, away.x, away.y);
    Step();
    m_game->TouchMove(1, button.x, button.y);
    Step();
    EXPECT_EQ(window->GetShownCell(), 2) << "back on it: pressed again";
    m_game->TouchEnd(1, button.x, button.y);
    Step();
    EXPECT_EQ(m_pet->GetUpgradeLevel(), 2);
    // 9,000 less the 8,000 of the third level. The purchase given up before took nothing.
    EXPECT_EQ(m_player->GetMoney(0), 1000);
}

TEST_F(PetUpgradeTest, MissingMoneyOpensItsPopupAndTheCoinOfferCompletesTheUpgrade) {
    m_player->GetRecord().SetRubies(3);
    Gui* window = Open();
    ASSERT_NE(window, nullptr);
    Tap(CentreAt(*window, Gui::kRubyTouch, 1));
    auto* offer = dynamic_cast<game::CPortraitPopupGui*>(GUIStack::GetInstance()->FindGuiByLayout(17));
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(offer->GetTitle(), "No rubies");
    EXPECT_EQ(m_pet->GetUpgradeLevel(), 0);
    EXPECT_EQ(m_player->GetMoney(1), 3);
    // Taken away so that the search after the next tap finds the coin offer and not this popup.
    GUIStack::GetInstance()->RemoveGui(offer);

    // 500 coins short of 2,000: the difference for 5 rubies, then the upgrade.
    Record().SetPetXp(kSecondNeeds);
    // Taking the offer turns 5 rubies into the missing 500 coins and pays in the same go: 1,500 +
    // 500 - 2,000 leaves 0 coins, and 20 - 5 leaves 15 rubies.
    m_player->GetRecord().SetCoins(1500);
    m_player->GetRecord().SetRubies(20);
    Tap(CentreAt(*window, Gui::kCoinTouch, 1));
    offer = dynamic_cast<game::CPortraitPopupGui*>(GUIStack::GetInstance()->FindGuiByLayout(17));
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(offer->GetTitle(), "No coins");
    EXPECT_EQ(m_pet->GetUpgradeLevel(), 0) << "nothing before the offer is taken";
    Steps(10);
    TapElement(game::CPortraitPopupGui::kLayout, game::CPortraitPopupGui::kOkZone);
    EXPECT_EQ(m_pet->GetUpgradeLevel(), 1);
    EXPECT_EQ(m_player->GetMoney(0), 0);
    EXPECT_EQ(m_player->GetMoney(1), 15);
}

TEST_F(PetUpgradeTest, ItClosesOutsideItsFrameOrByItsButtonsAndTheVisitOpensThePetScreen) {
    Gui* window = Open();
    const Point outside(20.0f, 620.0f);
    // The pet's name is not part of a cell, hence the -1.
    const Point inside = CentreAt(*window, Gui::kPetName, -1);
    // Pressed inside, released outside: it stays.
    m_game->TouchBegin(1, inside.x, inside.y);
    Step();
    m_game->TouchEnd(1, outside.x, outside.y);
    Step();
    EXPECT_TRUE(IsOpen(window));
    // This time the press begins outside as well, which is what closing takes.
    Tap(outside);
    Step();
    EXPECT_FALSE(IsOpen(window));

    window = Open();
    TapElement(Gui::kLayout, Gui::kCloseButton);
    Step();
    EXPECT_FALSE(IsOpen(window));
    EXPECT_TRUE(m_petScreen.visits.empty());

    window = Open();
    TapElement(Gui::kLayout, Gui::kVisitButton);
    Step();
    EXPECT_FALSE(IsOpen(window));
    // The list covers the whole test, so a single entry also shows that the earlier openings and
    // closings visited nothing.
    EXPECT_EQ(m_petScreen.visits, std::vector<int>{kPetUpgradeElementId});

    // A window whose building left the town closes by itself.
    window = Open();
    m_map->RemoveElement(m_pet, true);
    // The map no longer has the building. Record() and Open() go through m_pet, so neither can be
    // used from here on.
    m_pet = nullptr;
    Steps(2);
    EXPECT_FALSE(IsOpen(window));
}

TEST_F(PetUpgradeTest, ALowResolutionScreenScrollsTheCellTexts) {
    Gui* window = Open();
    for (int list = 0; list < Gui::kListCount; ++list)
        EXPECT_TRUE(window->GetScrollTexts(static_cast<Gui::ScrollList>(list)).empty()) << "high resolution";
    // The window has to be opened anew after the screen change, so that its texts are set up for
    // the low resolution.
    GUIStack::GetInstance()->RemoveGui(window);

    SetScreen(480, 320, 1);
    auto upgrade = std::dynamic_pointer_cast<CPetBuildingUpgradeTemplateEntity>(
        CTemplateManager::GetInstance()->GetItemById(4202));
    // 4202 is the upgrade of cell 1. Its text must change before the window opens, and the other
    // two keep their short names for comparison.
    upgrade->SetTextId("LONG");
    window = Open();
    ASSERT_EQ(window->GetScrollTexts(Gui::kNames).size(), 3u);
    EXPECT_EQ(window->GetScrollTexts(Gui::kNamesBefore).size(), 2u);
    EXPECT_EQ(window->GetScrollTexts(Gui::kPetLevels)[1]->GetText(), "Level 2");
    const game::GUIAutoScrollText& name = *window->GetScrollTexts(Gui::kNames)[1];
    // Without a text wider than its box there would be nothing to slide, and the check below would
    // fail for the wrong reason.
    ASSERT_GT(name.GetTextWidth(), name.GetBoxWidth());
    Steps(120);
    EXPECT_LT(name.GetOffset(), 0.0f) << "the long name slides";
    EXPECT_EQ(window->GetScrollTexts(Gui::kNames)[0]->GetOffset(), 0.0f) << "a short one stays";
}

}  // namespace
