// The fashion house on the town map: the fairy style window its taps open,
// the house's collecting stages, and the fairy manager's count of fashion
// houses with the blond share reset when the last one goes.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/gen/CFashionHouseEntity.h"
#include "datarecords/entities/gen/CFashionHouseTemplateEntity.h"
#include "datarecords/entities/record/EntityRecordHeader.h"
#include "datarecords/entities/types/CMapStateEntity.h"
#include "datarecords/tamsa/RecordDB.h"
#include "game/contracts/Session.h"
#include "game/map/FashionHouse.h"
#include "game/map/GameMap.h"
#include "game/map/WorkerFairyManager.h"
#include "game/map/tests/TimerBuildingSupport.h"
#include "game/map/tests/TownTestSupport.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "master_libs/Kesto/testing/UserFolderShell.h"

namespace {

using game::CFashionHouse;

// The session's element screens: counts the fairy style windows opened.
class StyleWindows : public game::IElementScreens {
public:
    void ShowInfoWindow(game::CMapElement&) override {}
    bool CanOpenMinigameLauncher() const override { return false; }
    void OpenMinigameLauncher(const CTemplateEntity*, game::CMapElement&, double, int, int, int) override {}
    void PushInauguration(const CTemplateEntity*, const std::string&, int, std::function<void()>,
                          std::function<void()>) override {}
    void OpenPetFoodWindow(game::CBakery&, int) override {}
    void OpenFairyStyleWindow() override { ++opened; }
    bool FindSpell(int, int&, int&) const override { return false; }
    // Never reset within a test, so the expected values are running totals: 2 after two taps on a
    // producing house, 3 after one more tap that opens the window.
    int opened = 0;
};

constexpr std::uint32_t kFashionTag = MakeEntityTag("FFHE");
constexpr int kFashionHouse = 4701;

// Puts a real fairy manager behind a town map whose screens and wallet are fakes. The tests act on
// the map and its houses, then read the effect from the manager, the fakes or the saved file.
class FashionHouseTest : public ::testing::Test {
protected:
    FashionHouseTest() {
        // The shell comes before Load below, because the manager's record file lies in the user
        // folder that the shell supplies. The folder is new for each test, so the share starts at
        // 0.
        kesto::System::SetShell(&m_shell);
        auto house = std::make_shared<CFashionHouseTemplateEntity>();
        house->SetId(kFashionHouse);
        house->SetSizeX(2);
        house->SetSizeY(2);
        house->SetBuildSteps(1);
        // One build step is what Place relies on: a record at construction step 1 has reached the
        // last step, so the house starts out producing.
        house->SetProductionMinutes(10);
        house->SetOverlaySprite("");
        CTemplateManager::GetInstance()->Insert(kFashionHouse, house);
        // Has to run before the first Place, which makes its house through the general
        // CMapElement::Create and expects a CFashionHouse back.
        CFashionHouse::Register();
        m_fairies.Load();
    }
    ~FashionHouseTest() override { kesto::System::SetShell(nullptr); }

    // A built fashion house.
    CFashionHouse& Place(int column) {
        auto record = towntest::TownFixture::Record(kFashionTag, kFashionHouse, column, 2);
        // The reference cast throws if the tag produced a record of another type, so a wrong tag
        // stops the test here.
        dynamic_cast<CFashionHouseEntity&>(*record).SetConstructionStep(1);
        auto* house = dynamic_cast<CFashionHouse*>(
            m_town.Map().AddElement(game::CMapElement::Create(*record, &m_town.Map()), false));
        EXPECT_NE(house, nullptr);
        return *house;
    }

    // Declaration order matters. The shell takes its path from the folder, the wallet needs the
    // pantry, and the town's session uses the screens, manager and wallet. The town is last and so
    // destroyed first, while the manager its houses are counted in still exists.
    kesto_test::TempDir m_user;
    kesto_test::UserFolderShell m_shell{m_user.Path() + "/"};
    CWorkerFairyManager m_fairies;
    timertest::FakePantry m_pantry;
    timertest::FakeWallet m_wallet{m_pantry};
    StyleWindows m_screens;
    towntest::TownFixture m_town{
        game::Session{.elementScreens = m_screens, .fairyManager = m_fairies, .purse = m_wallet}};
};

TEST_F(FashionHouseTest, ATapOpensTheStyleWindowUnlessItCollects) {
    CFashionHouse& house = Place(2);
    ASSERT_FALSE(house.IsInConstruction());
    ASSERT_EQ(house.GetState(), 0);
    // Neither stage is filtered while the state is 0, so the start and the end open one window
    // each.
    for (auto stage : {game::CVisualMapObject::kClickStart, game::CVisualMapObject::kClickEnd})
        house.OnDefaultClick(stage);
    EXPECT_EQ(m_screens.opened, 2) << "a producing house opens the window on any tap";

    // Ready: the collecting stages go as a house's, the others open the window.
    house.SetState(1);
    house.OnDefaultClick(game::CVisualMapObject::kClickEnd);
    EXPECT_EQ(m_screens.opened, 3) << "an end without a collect";
    // The timed tap: energy at its start, the collect at its action point.
    house.OnClick();
    EXPECT_EQ(m_wallet.energy, 4) << "the collecting tap spends one energy";
    EXPECT_EQ(house.pendingClickState, 1);
    // The tap advances in steps of 100 ms. The 5000 ms limit ends the loop after 50 steps if the
    // tap never finishes, and the checks below then fail instead of the test hanging.
    for (int ms = 0; ms < 5000 && house.IsClickRunning(); ms += 100) house.UpdatePendingClick(100);
    EXPECT_EQ(house.pendingClickState, 3);
    EXPECT_EQ(house.GetState(), 0);
    EXPECT_EQ(m_screens.opened, 3) << "a collecting tap opens no window";
    EXPECT_EQ(m_town.quests.events.size(), 1u) << "the collect's quest event";
}

TEST_F(FashionHouseTest, TheLastFashionHouseGoneResetsTheBlondShare) {
    CFashionHouse& first = Place(2);
    // Four columns from the first, so the two houses of size 2 don't overlap.
    CFashionHouse& second = Place(6);
    EXPECT_EQ(m_fairies.GetFashionHouseCount(), 2);
    for (int i = 0; i < 4; ++i) m_fairies.AddFairies(1, false);
    // 2 blond of 4 fairies gives the 50 % checked next. The change is also saved at once, so the
    // file holds 50 before any house is removed.
    ASSERT_TRUE(m_fairies.AddBlondFairies(2));
    ASSERT_EQ(m_fairies.GetPercentage(), 50);

    m_town.Map().RemoveElement(&first, true);
    EXPECT_EQ(m_fairies.GetFashionHouseCount(), 1);
    EXPECT_EQ(m_fairies.GetPercentage(), 50);
    m_town.Map().RemoveElement(&second, true);
    EXPECT_EQ(m_fairies.GetFashionHouseCount(), 0);
    EXPECT_EQ(m_fairies.GetPercentage(), 0);
    // A separate database reads the file itself, so the zero bytes prove that the reset replaced
    // the saved 50 and didn't just change the manager's memory.
    tamsa::RecordDB saved(CWorkerFairyManager::FilePath());
    ASSERT_EQ(saved.Load(), 1);
    EXPECT_EQ(saved.Get(CWorkerFairyManager::kRecordKey).GetBlob(), (tamsa::Record::Blob{0, 0, 0, 0}))
        << "the reset is saved";
}

TEST_F(FashionHouseTest, AFashionHouseGoneWithItsMapIsNoLongerCounted) {
    for (int i = 0; i < 4; ++i) m_fairies.AddFairies(1, false);
    ASSERT_TRUE(m_fairies.AddBlondFairies(2));
    Place(2);
    // Another town map with its own fashion house, then gone (a reload).
    auto other = std::make_unique<game::CGameMap>(m_town.session, 800.0f, 600.0f);
    CMapStateEntity town;
    town.SetMapWidth(40);
    town.SetMapHeight(40);
    other->CreateMapObjects(town, nullptr, true);
    auto record = towntest::TownFixture::Record(kFashionTag, kFashionHouse, 2, 2);
    // The same column and row as the first house is free here, since this is another map. Both
    // maps share one session, so both houses count in the same manager.
    ASSERT_NE(other->AddElement(game::CMapElement::Create(*record, other.get()), false), nullptr);
    EXPECT_EQ(m_fairies.GetFashionHouseCount(), 2);
    // Destroying the map takes its house along without a RemoveElement call, so the count has to
    // drop on this path too.
    other.reset();
    EXPECT_EQ(m_fairies.GetFashionHouseCount(), 1) << "the other map's house went with it";
    EXPECT_EQ(m_fairies.GetPercentage(), 50) << "a house gone with its map resets nothing";
}

}  // namespace
