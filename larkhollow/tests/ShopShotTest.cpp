// The shop window in headless runs of the program over the demo town: once
// the town shows, the shop opens on the asked tab; one run taps a locked
// decoration, one (over the demo town less its pie shop, saved in the user
// folder) a building short of inhabitants, each read while its lock notice
// shows, one opens the rubies
// tab without a store (the program has no purchase manager and no network:
// the tab lists the shop's own ruby entries and the no-internet alert
// queues). The screenshots are kept and read back. Its own binary: one
// program run per process, each case its own process.

#include <gtest/gtest.h>
#include <json/value.h>

#include <filesystem>
#include <memory>
#include <string>

#include "datarecords/entities/types/CMapStateEntity.h"
#include "datarecords/tamsa/RecordDB.h"
#include "game/application/Game.h"
#include "game/gui/GUIStack.h"
#include "game/gui/NativePopupMgr.h"
#include "game/map/GameMap.h"
#include "game/market/Market.h"
#include "game/market/ShopLockPopupGui.h"
#include "game/player/Player.h"
#include "game/states/GS_BuyElementState.h"
#include "game/states/GS_Shire.h"
#include "game/states/NewMarketGui2.h"
#include "larkhollow/tests/HeadlessRun.h"
#include "larkhollow/tests/Screenshot.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "master_libs/Kesto/testing/TestData.h"
#include "tools/larktool/JsonFile.h"
#include "tools/larktool/TownVerb.h"

namespace {

using larktest::Colour;
using larktest::Shot;

// The own town shows well before this refresh on a cold start.
constexpr int kOpenFrame = 460;
constexpr int kFrames = 520;

// The game, opening the shop on `category` once the town has shown for a
// while, and noting what the shop and the window stack show at the end.
class ShoppingGame : public Game {
public:
    void Frame() override {
        Game::Frame();
        ++frames;
        auto* town = dynamic_cast<game::GS_Shire*>(GetCurrentState());
        const game::CGameMap* map = game::CGameMap::GetInstance();
        if (town == nullptr || map == nullptr || !map->IsLoaded()) return;
        if (!opened && frames >= kOpenFrame) {
            if (CPlayer* player = CPlayer::GetInstance()) {
                player->GetRecord().SetTutorialStep(CPlayer::kTutorialDone);
                // Halfway to the next level: the shop's experience bar half full.
                player->GetRecord().SetXP((player->GetCurrentLevelXp() + player->GetNextLevelXp()) / 2);
            }
            population = map->GetTownRecord().GetPopulation();
            if (const CPlayer* player = CPlayer::GetInstance()) rubiesAtOpen = player->GetMoney(1);
            opened =
                game::OpenBuyState(*this, 0, category, 0, game::GS_BuyElementState::kShopOrigin, 0, false);
        }
        const game::GUIStack* windows = game::GUIStack::GetInstance();
        auto* shop = dynamic_cast<game::CNewMarketGui2*>(windows->FindGuiByLayout(35));
        shopShown = shop != nullptr;
        if (shop != nullptr) {
            shownCategory = shop->GetFilterValue();
            rows = shop->GetRowCount();
            noticeShown = windows->Contains(&shop->GetLockPopup());
            noticeMode = shop->GetLockPopup().GetMode();
        }
        if (const CPlayer* player = CPlayer::HasInstance() ? CPlayer::GetInstance() : nullptr)
            rubies = player->GetMoney(1);
        const game::NativePopupMgr* alerts = game::NativePopupMgr::GetInstance();
        const bool alert = alerts != nullptr && alerts->IsShowing();
        if (alert && !alertUp) ++alertsShown;
        alertUp = alert;
    }
    static inline int category = 0;
    static inline int frames = 0;
    static inline bool opened = false;
    static inline long long population = -1;
    static inline bool shopShown = false;
    static inline int shownCategory = -1;
    static inline int rows = -1;
    static inline bool noticeShown = false;
    static inline int noticeMode = 0;
    static inline bool alertUp = false;
    static inline int alertsShown = 0;
    static inline int rubiesAtOpen = -1;
    static inline int rubies = -1;
};

int RunShop(const std::string& shotPath, int category, const std::string& script,
            const std::string& user = {}, int frames = kFrames) {
    ShoppingGame::category = category;
    return larktest::RunShotOverTown(
        shotPath, script, LARK_DATA_DIR, [] { return std::make_unique<ShoppingGame>(); }, frames, user);
}

// Saves the demo town (data/towns) without its elements of `templateId` as
// the town of the user folder `user`.
void SaveDemoTownWithout(const std::string& user, int templateId) {
    Json::Value town;
    std::string error;
    ASSERT_TRUE(larktool::ReadJsonFile(kesto_test::DataPath("towns/defaultisomap.json"), town, error))
        << error;
    Json::Value kept(Json::arrayValue);
    for (const Json::Value& element : town["elements"]) {
        if (element["fields"]["TemplateId"].asInt() != templateId) kept.append(element);
    }
    town["elements"] = kept;
    std::filesystem::create_directories(user + "/documents");
    tamsa::RecordDB db(user + "/documents/gamemap1");
    ASSERT_TRUE(larktool::TownFromJson(town, db, error)) << error;
    ASSERT_TRUE(db.Save());
}

TEST(ShopShot, TheDecorationsTab) {
    LARK_TEST_SET_ONLY();
    const std::string shotPath = std::string(LARK_SHOT_DIR) + "/shop-decorations.png";
    ASSERT_EQ(0, RunShop(shotPath, kSubcategoryDecorations, ""));
    ASSERT_TRUE(ShoppingGame::opened) << "the town never showed";
    ASSERT_TRUE(ShoppingGame::shopShown);
    EXPECT_EQ(ShoppingGame::shownCategory, kSubcategoryDecorations);
    EXPECT_GT(ShoppingGame::rows, 0);
    const Shot shot(shotPath);
    ASSERT_TRUE(shot.Valid());
    // data/gui/level36.json: cells (#2a4a6a, a locked one #505050) in the
    // list right of the tab strip, the selected tab's yellow name in the
    // strip's centre slot.
    EXPECT_GT(shot.Count(160, 60, 940, 490, Colour{0x2a, 0x4a, 0x6a}), 20000) << "no cells";
    EXPECT_GT(shot.Count(20, 224, 140, 306, Colour{0xff, 0xd0, 0x40}, 40), 30) << "no selected tab";
    // data/gui/level36.json: the experience bar (hud_ui's #e8b830, 120 x 16)
    // half full in its window top left.
    const int bar = shot.Count(0, 0, 200, 40, Colour{0xe8, 0xb8, 0x30}, 24);
    EXPECT_GT(bar, 60 * 16 / 2) << "no experience bar";
    EXPECT_LT(bar, 120 * 16 * 3 / 4) << "the bar full";
    EXPECT_FALSE(ShoppingGame::noticeShown);
}

TEST(ShopShot, ALockedItemShowsItsNotice) {
    LARK_TEST_SET_ONLY();
    const std::string shotPath = std::string(LARK_SHOT_DIR) + "/shop-lock-notice.png";
    // The stone fountain (level 3) in the third cell of the first row.
    ASSERT_EQ(0, RunShop(shotPath, kSubcategoryDecorations, "480 down 1 810 167\n482 up 1 810 167\n"));
    ASSERT_TRUE(ShoppingGame::shopShown);
    EXPECT_TRUE(ShoppingGame::noticeShown) << "no notice 640 ms after the tap";
    EXPECT_EQ(ShoppingGame::noticeMode, game::CShopLockPopupGui::kLevelMode);
    const Shot shot(shotPath);
    ASSERT_TRUE(shot.Valid());
    // data/gui/level38.json: the level notice's picture (#e0a030) left of its text.
    EXPECT_GT(shot.Count(252, 272, 348, 368, Colour{0xe0, 0xa0, 0x30}, 24), 3000) << "no notice picture";
}

TEST(ShopShot, AnItemShortOfInhabitantsShowsThePopulationNotice) {
    LARK_TEST_SET_ONLY();
    const std::string shotPath = std::string(LARK_SHOT_DIR) + "/shop-population-notice.png";
    // data/tables: the pie shop houses 10 of the demo town's inhabitants,
    // the mana well needs 20.
    constexpr int kPieShop = 2002;
    constexpr int kWellNeeds = 20;
    const kesto_test::TempDir dir;
    const std::string user = dir / "user";
    SaveDemoTownWithout(user, kPieShop);
    // The mana well first in the resources tab.
    ASSERT_EQ(0, RunShop(shotPath, kSubcategoryResources, "480 down 1 290 167\n482 up 1 290 167\n", user));
    ASSERT_TRUE(ShoppingGame::shopShown);
    EXPECT_GE(ShoppingGame::population, 0);
    EXPECT_LT(ShoppingGame::population, kWellNeeds) << "the town is not short of inhabitants";
    EXPECT_TRUE(ShoppingGame::noticeShown);
    EXPECT_EQ(ShoppingGame::noticeMode, game::CShopLockPopupGui::kPopulationMode);
    const Shot shot(shotPath);
    ASSERT_TRUE(shot.Valid());
    // data/gui/level38.json: the population notice's picture (#4a90d0).
    EXPECT_GT(shot.Count(252, 272, 348, 368, Colour{0x4a, 0x90, 0xd0}, 24), 3000) << "no notice picture";
}

TEST(ShopShot, TheRubiesTabWithoutAStore) {
    const std::string shotPath = std::string(LARK_SHOT_DIR) + "/shop-rubies-offline.png";
    // The no-internet alert's OK (the game's alert box).
    ASSERT_EQ(0, RunShop(shotPath, kSubcategoryRubyPacks, "490 down 1 480 385\n492 up 1 480 385\n"));
    ASSERT_TRUE(ShoppingGame::shopShown);
    EXPECT_EQ(ShoppingGame::shownCategory, kSubcategoryRubyPacks);
    EXPECT_EQ(ShoppingGame::rows, 1) << "the shop's own ruby handful";
    EXPECT_EQ(ShoppingGame::alertsShown, 1) << "one no-internet alert";
    const Shot shot(shotPath);
    ASSERT_TRUE(shot.Valid());
    // The real-money note's background (#c04040) under the list.
    EXPECT_GT(shot.Count(160, 490, 940, 540, Colour{0xc0, 0x40, 0x40}, 24), 10000) << "no real-money note";
}

// The shop's own ruby handful (data/tables: priced 0.99 in real money)
// tapped without a store: the no-internet alert again, no ruby credited.
TEST(ShopShot, TheRubyHandfulWithoutAStoreCreditsNothing) {
    const std::string shotPath = std::string(LARK_SHOT_DIR) + "/shop-ruby-handful-offline.png";
    // The tab's alert's OK, then the handful's cell (the first of its row),
    // the shot while the second alert shows.
    ASSERT_EQ(
        0, RunShop(shotPath, kSubcategoryRubyPacks,
                   "490 down 1 480 385\n492 up 1 480 385\n520 down 1 290 167\n522 up 1 290 167\n", {}, 560));
    ASSERT_TRUE(ShoppingGame::shopShown);
    EXPECT_EQ(ShoppingGame::rows, 1);
    EXPECT_EQ(ShoppingGame::alertsShown, 2) << "the tab's alert, then the handful's";
    ASSERT_GE(ShoppingGame::rubiesAtOpen, 0);
    EXPECT_EQ(ShoppingGame::rubies, ShoppingGame::rubiesAtOpen) << "rubies for nothing";
}

}  // namespace
