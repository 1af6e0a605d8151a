// Buying in the shop in headless runs of the program over the demo town:
// once the town shows, one run opens the coins tab 300 coins short (the
// shortage banner over the list); one taps the rose arch with too few coins
// (the question whether to pay the missing coins in rubies), says yes, and
// the placement of the arch starts; it is placed on free land and the saved
// town (larktool town dump) holds it. The screenshots are kept and read back.
// Its own binary: one program run per process, each case its own process.

#include <gtest/gtest.h>
#include <json/json.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "game/application/Game.h"
#include "game/gui/GUIStack.h"
#include "game/gui/PopupGui.h"
#include "game/map/GameMap.h"
#include "game/map/IsoRenderer.h"
#include "game/map/MapCamera.h"
#include "game/map/MapElement.h"
#include "game/player/MarketCategories.h"
#include "game/player/Player.h"
#include "game/states/GS_BuyElementState.h"
#include "game/states/GS_PutMapElement.h"
#include "game/states/NewMarketGui2.h"
#include "larkhollow/tests/HeadlessRun.h"
#include "larkhollow/tests/Screenshot.h"
#include "master_libs/Kesto/testing/TempDir.h"

namespace {

using larktest::Colour;
using larktest::Shot;

constexpr int kOpenFrame = 460;
constexpr int kRoseArch = 1001;
constexpr int kRoseArchPrice = 250;
constexpr int kCameraTile = 14;

// The game, opening the shop on `category` (short of `shortBy` coins) once
// the town has shown, with `coins` and `rubies` held, and noting what the
// shop, the window stack and the placement show.
class BuyingGame : public Game {
public:
    void Frame() override {
        Game::Frame();
        ++frames;
        if (larktest::ShownTown(GetCurrentState()) == nullptr) return;
        if (!opened && frames >= kOpenFrame) Open();
        const game::GUIStack* windows = game::GUIStack::GetInstance();
        if (auto* shop = dynamic_cast<game::CNewMarketGui2*>(windows->FindGuiByLayout(35))) {
            shopShown = true;
            shortage = shop->IsShortage();
            missing = shop->GetMissingAmount();
            hidden = shop->GetHiddenCells();
        }
        if (const auto* popup =
                dynamic_cast<const game::CPopupGui*>(windows->FindGuiByLayout(game::CPopupGui::kLayout)))
            question = popup->GetText();
        if (const game::GS_PutMapElement* tool = Placement()) placing = tool->GetElement()->GetTemplateId();
        if (CPlayer* player = CPlayer::GetInstance()) {
            coinsNow = player->GetMoney(CPlayer::MONEY_COINS);
            rubiesNow = player->GetMoney(CPlayer::MONEY_RUBIES);
        }
    }

    static inline int category = 0;
    static inline int shortBy = 0;
    static inline int coins = -1;
    static inline int rubies = -1;
    static inline int frames = 0;
    static inline bool opened = false;
    static inline bool shopShown = false;
    static inline bool shortage = false;
    static inline int missing = 0;
    static inline int hidden = -1;
    static inline std::string question;
    static inline int placing = -1;
    static inline int coinsNow = -1;
    static inline int rubiesNow = -1;

private:
    void Open() {
        CPlayer* player = CPlayer::GetInstance();
        game::CGameMap* map = game::CGameMap::GetInstance();
        if (player == nullptr || map == nullptr) return;
        player->GetRecord().SetTutorialStep(CPlayer::kTutorialDone);
        if (coins >= 0) player->GetRecord().SetCoins(coins);
        if (rubies >= 0) player->GetRecord().SetRubies(rubies);
        game::CMapCamera& view = *map->GetCamera();
        view.SetZoom(1.0f);
        view.SetPosition(map->GetIsoRenderer()->TileToIso(kCameraTile, kCameraTile));
        view.UpdateDrawables();
        const int required = shortBy > 0 ? player->GetMoney(CPlayer::MONEY_COINS) + shortBy : 0;
        opened =
            game::OpenBuyState(*this, 0, category, 0, game::GS_BuyElementState::kShopOrigin, required, false);
    }
    game::GS_PutMapElement* Placement() { return larktest::FindPlacement(GetCurrentState()); }
};

TEST(ShopBuyRun, TheCoinsTabOpenedShortShowsTheShortageBanner) {
    LARK_TEST_SET_ONLY();
    BuyingGame::category = kSubcategoryCoinPacks;
    BuyingGame::shortBy = 300;
    const std::string shotPath = std::string(LARK_SHOT_DIR) + "/shop-coins-shortage.png";
    ASSERT_EQ(0, larktest::RunShotOverTown(
                     shotPath, "", LARK_DATA_DIR, [] { return std::make_unique<BuyingGame>(); }, 520));
    ASSERT_TRUE(BuyingGame::opened) << "the town never showed";
    ASSERT_TRUE(BuyingGame::shopShown);
    EXPECT_TRUE(BuyingGame::shortage);
    EXPECT_EQ(BuyingGame::missing, 300);
    EXPECT_EQ(BuyingGame::hidden, 0) << "the coin pouch covers the 300 coins";
    const Shot shot(shotPath);
    ASSERT_TRUE(shot.Valid());
    // data/gui/level36.json: the banner (shopui frame 68, #c08020) under the list.
    EXPECT_GT(shot.Count(160, 495, 940, 535, Colour{0xc0, 0x80, 0x20}, 24), 15000) << "no shortage banner";
    // The coin pouch's cell (#2a4a6a) with its buy button (#d0e8b0).
    EXPECT_GT(shot.Count(165, 65, 415, 270, Colour{0x2a, 0x4a, 0x6a}, 8), 15000) << "no cell";
    EXPECT_GT(shot.Count(165, 228, 415, 264, Colour{0xd0, 0xe8, 0xb0}, 24), 2000) << "no buy button";
}

TEST(ShopBuyRun, ADecorationShortOfCoinsIsPaidPartlyInRubiesAndPlaced) {
    BuyingGame::category = kSubcategoryDecorations;
    BuyingGame::coins = 100;
    BuyingGame::rubies = 10;
    const kesto_test::TempDir dir;
    const std::string user = dir / "user";
    const std::string shotPath = std::string(LARK_SHOT_DIR) + "/shop-arch-placed.png";
    const std::string script = dir / "input.txt";
    std::ofstream(script) << "# the rose arch, first in the decorations tab\n"
                             "480 down 1 290 167\n"
                             "482 up 1 290 167\n"
                             "492 shot shop-insufficient-coins\n"
                             "# yes: the missing 150 coins for 2 rubies\n"
                             "500 down 1 330 460\n"
                             "502 up 1 330 460\n"
                             "# free land at (18, 14), then the placement's confirm button\n"
                             "540 down 1 584 398\n"
                             "542 up 1 584 398\n"
                             "550 shot shop-arch-placing\n"
                             "560 down 1 544 310\n"
                             "562 up 1 544 310\n";
    ASSERT_EQ(
        0, larktest::RunInProcess({"--headless", "--frames", "600", "--draw-every", "8", "--size", "960x640",
                                   "--screenshot", shotPath.c_str(), "--user-dir", user.c_str(), "--data",
                                   LARK_DATA_DIR, "--input", script.c_str()},
                                  [] { return larktest::WithServices(std::make_unique<BuyingGame>()); }));
    ASSERT_TRUE(BuyingGame::opened);
    EXPECT_NE(BuyingGame::question.find("150"), std::string::npos) << BuyingGame::question;
    EXPECT_NE(BuyingGame::question.find('2'), std::string::npos) << BuyingGame::question;
    EXPECT_EQ(BuyingGame::placing, kRoseArch) << "the placement of the arch started";
    EXPECT_EQ(BuyingGame::rubiesNow, 8) << "2 rubies for the missing coins";
    // The arch paid once, when placed; the first placed decoration reaches the
    // decorations achievement's first level, whose popup pays 100 coins.
    EXPECT_EQ(BuyingGame::coinsNow, 100 + 150 - kRoseArchPrice + 100) << "the arch paid once, when placed";
    const Shot question(std::string(LARK_SHOT_DIR) + "/shop-insufficient-coins.png");
    ASSERT_TRUE(question.Valid());

    // The saved town holds the arch.
    const std::string dump = dir / "town.json";
    const std::string command =
        std::string(LARKTOOL_EXE) + " town dump " + user + "/documents/gamemap1 > " + dump;
    ASSERT_EQ(0, std::system(command.c_str()));
    Json::Value town;
    std::ifstream in(dump);
    ASSERT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), in, &town, nullptr)) << dump;
    // The own town has a rose arch of its own at (11, 8): the bought one stands at (18, 14).
    int placed = 0;
    for (const Json::Value& element : town["elements"]) {
        const Json::Value& f = element["fields"];
        placed +=
            f["TemplateId"].asInt() == kRoseArch && f["TileX"].asInt() == 18 && f["TileY"].asInt() == 14;
    }
    EXPECT_EQ(placed, 1) << "the bought rose arch in the saved town";
}

}  // namespace
