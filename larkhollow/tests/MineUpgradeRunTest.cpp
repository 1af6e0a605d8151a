// The crystal mine's upgrade in a headless run of the program: a player of
// level 12 (written with larktool save) in the demo town whose mine has all
// the deliveries of its next level (the town written with larktool town).
// Once the town shows, the camera stands on the mine; the input script taps
// the mine, which opens the upgrade window over the town (a screenshot kept
// beside the test binary and read back), and then the coin button of the
// finished level. The window closes, the saved town (larktool town dump)
// holds the mine at its new level and the saved player (larktool save dump)
// has paid the level's coins. One program run per process.

#include <gtest/gtest.h>
#include <json/json.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "datarecords/entities/gen/CMineralSourceEntity.h"
#include "game/application/Game.h"
#include "game/contracts/MineUpgradeRows.h"
#include "game/gui/BuildingUpgradeGui.h"
#include "game/gui/GUIStack.h"
#include "game/map/GameMap.h"
#include "game/map/IsoRenderer.h"
#include "game/map/MapCamera.h"
#include "game/map/MineralSource.h"
#include "game/player/Player.h"
#include "game/states/GS_MineralUpgradeState.h"
#include "game/states/GS_Shire.h"
#include "larkhollow/tests/HeadlessRun.h"
#include "larkhollow/tests/ProgramRun.h"
#include "larkhollow/tests/Screenshot.h"
#include "larkhollow/tests/ToolRun.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "master_libs/Kesto/testing/TestData.h"

namespace {

using larktest::Colour;
using larktest::Shot;

constexpr int kMine = 3201;
constexpr int kLevelOnePrice = 1000;  // data/tables/mineralsourceupgrade.json
constexpr int kLevelOneDeliveries = 100;
constexpr int kMineTapFrame = 470;
constexpr int kOpenFrame = 500;
constexpr int kCoinTapFrame = 510;
constexpr int kFrames = 560;
// Where the camera puts the mine's sprite: the script taps there.
constexpr int kMineX = 480, kMineY = 360;
// data/gui/level41.json: the coin button of the list's third row (level 1).
constexpr const char* kScript =
    "470 down 1 480 360\n"
    "472 up 1 480 360\n"
    "496 shot mine-upgrade\n"
    "510 down 1 670 472\n"
    "512 up 1 670 472\n";

game::CMineralSource* DemoMine() {
    game::CGameMap* map = game::CGameMap::GetInstance();
    return map != nullptr ? dynamic_cast<game::CMineralSource*>(map->FindElementByTemplateId(kMine))
                          : nullptr;
}

class MineGame : public Game {
public:
    void Frame() override {
        Game::Frame();
        ++frames;
        game::GS_Shire* town = larktest::ShownTown(GetCurrentState());
        game::CMineralSource* mine = DemoMine();
        if (town == nullptr || town->IsIntroMode() || mine == nullptr) return;
        game::CGameMap* map = game::CGameMap::GetInstance();
        if (townFrame < 0) {
            townFrame = frames;
            levelBefore = mine->Record().GetUpgradeLevel();
            offeredAtStart = mine->IsUpgradeAvailable();
            game::CMapCamera& view = *map->GetCamera();
            view.SetZoom(1.0f);
            view.SetPosition(mine->GetPosition());
            view.UpdateDrawables();
        }
        if (frames == kMineTapFrame - 1) {
            kesto::core::Rectf r;
            const game::CIsoRenderer& iso = *map->GetIsoRenderer();
            mine->GetScreenRect(r, iso.GetOrigin(), iso.GetZoom());
            mineOnTap = r.min.x <= kMineX && kMineX <= r.max.x && r.min.y <= kMineY && kMineY <= r.max.y;
        }
        if (frames == kOpenFrame) {
            auto* upgrade = dynamic_cast<game::GS_MineralUpgradeState*>(town->GetCurrentSubState());
            stateOpen = upgrade != nullptr && &upgrade->GetMine() == mine;
            windowShown =
                upgrade != nullptr && game::GUIStack::GetInstance()->Contains(&upgrade->GetWindow());
            coinMode = upgrade != nullptr && upgrade->GetWindow().GetRow(2).IsCoinMode();
            pulsing = mine->GetHighlightMode() == 1;
        }
        // Just before the coin button's tap.
        if (frames == kCoinTapFrame - 1) coinsBefore = CPlayer::GetInstance()->GetMoney(CPlayer::MONEY_COINS);
        if (frames == kFrames) {
            coinsAtEnd = CPlayer::GetInstance()->GetMoney(CPlayer::MONEY_COINS);
            closedAtEnd =
                dynamic_cast<game::GS_MineralUpgradeState*>(town->GetCurrentSubState()) == nullptr &&
                game::GUIStack::GetInstance()->FindGuiByLayout(game::BuildingUpgradeGui::kLayout) == nullptr;
            levelAtEnd = mine->Record().GetUpgradeLevel();
        }
    }

    static inline int frames = 0;
    static inline int townFrame = -1;
    static inline int coinsBefore = -1;
    static inline int coinsAtEnd = -1;
    static inline int levelBefore = -2;
    static inline bool offeredAtStart = false;
    static inline bool mineOnTap = false;
    static inline bool stateOpen = false;
    static inline bool windowShown = false;
    static inline bool coinMode = false;
    static inline bool pulsing = false;
    static inline bool closedAtEnd = false;
    static inline int levelAtEnd = -2;
};

TEST(MineUpgradeRun, TheDemoMineOpensItsUpgradeWindowAndIsUpgradedForCoins) {
    LARK_TEST_SET_ONLY();
    const kesto_test::TempDir dir;
    const std::string user = dir / "user";
    std::filesystem::create_directories(user + "/documents");
    std::string out;
    ASSERT_TRUE(larktest::Larktool(
        dir,
        {"save", "build", kesto_test::SourcePath("larkhollow/tests/users/gameplayer-level-12.json"),
         user + "/documents/gameplayer"},
        out));
    // The demo town, its mine with the deliveries of level 1.
    Json::Value town = larktest::DemoTown();
    for (Json::Value& element : town["elements"]) {
        if (element["fields"]["TemplateId"].asInt() == kMine)
            element["fields"]["UpgradeProgress"] = kLevelOneDeliveries;
    }
    const std::string townSpec = dir / "town.json";
    std::ofstream(townSpec) << town.toStyledString();
    ASSERT_TRUE(larktest::Larktool(dir, {"town", "build", townSpec, user + "/documents/gamemap1"}, out));

    const std::string script = dir / "input.txt";
    std::ofstream(script) << kScript;
    const std::string last = std::string(LARK_SHOT_DIR) + "/mine-upgrade-end.png";
    ASSERT_EQ(0, larktest::RunInProcess(
                     {"--headless", "--frames", std::to_string(kFrames).c_str(), "--draw-every", "8",
                      "--size", "960x640", "--screenshot", last.c_str(), "--user-dir", user.c_str(), "--data",
                      LARK_DATA_DIR, "--input", script.c_str(), "--start-time", "1800000000000"},
                     [] { return larktest::WithServices(std::make_unique<MineGame>()); }));

    ASSERT_GT(MineGame::townFrame, 0) << "the town never showed";
    ASSERT_LT(MineGame::townFrame, kMineTapFrame - 10);
    EXPECT_EQ(MineGame::levelBefore, 0);
    EXPECT_TRUE(MineGame::offeredAtStart) << "the saved deliveries finish level 1";
    EXPECT_TRUE(MineGame::mineOnTap) << "the script's tap misses the mine";
    EXPECT_TRUE(MineGame::stateOpen) << "the tap opened no upgrade state";
    EXPECT_TRUE(MineGame::windowShown);
    EXPECT_TRUE(MineGame::coinMode);
    EXPECT_TRUE(MineGame::pulsing);
    EXPECT_TRUE(MineGame::closedAtEnd) << "the paid upgrade ends the state";
    EXPECT_EQ(MineGame::levelAtEnd, 1);
    EXPECT_EQ(MineGame::coinsAtEnd, MineGame::coinsBefore - kLevelOnePrice);

    // The window over the town: its light panel, the title bar, the stage
    // cells in view (stage 0 completed in green; stage 1, finished, with its
    // gold coin button and its full progress bar).
    const Shot shot(std::string(LARK_SHOT_DIR) + "/mine-upgrade.png");
    ASSERT_TRUE(shot.Valid());
    EXPECT_GT(shot.Count(170, 20, 790, 80, Colour{0xd8, 0xb0, 0x78}, 8), 20000) << "no title bar";
    EXPECT_GT(shot.Count(190, 260, 770, 396, Colour{0xd8, 0xec, 0xc4}, 8), 40000) << "no completed row";
    EXPECT_GT(shot.Count(590, 434, 750, 510, Colour{0xe0, 0xb0, 0x30}, 8), 5000) << "no coin button";
    EXPECT_GT(shot.Count(320, 488, 600, 520, Colour{0x60, 0xc0, 0x40}, 8), 1500) << "no full progress bar";

    // The saves: the mine at level 1, the coins paid.
    ASSERT_TRUE(larktest::Larktool(dir, {"town", "dump", user + "/documents/gamemap1"}, out));
    const Json::Value saved = larktest::ParseJson(out);
    int savedLevel = -2;
    for (const Json::Value& element : saved["elements"]) {
        if (element["fields"]["TemplateId"].asInt() == kMine)
            savedLevel = element["fields"]["UpgradeLevel"].asInt();
    }
    EXPECT_EQ(savedLevel, 1);
    ASSERT_TRUE(larktest::Larktool(dir, {"save", "dump", user + "/documents/gameplayer"}, out));
    const Json::Value player = larktest::ParseJson(out);
    EXPECT_EQ(player["player"]["fields"]["Coins"].asInt(), MineGame::coinsAtEnd);
}

}  // namespace
