// The plant shop in a headless run of the program: a player of level 3
// (written with larktool save) in the demo town with an empty field laid
// out beside the town's plots (the town written with larktool town). A
// quest's help points the shop at the pumpkins. Once the town shows, the
// camera stands on the field; the input script taps it, which opens the
// plant shop over the town with the pumpkins brought to the top (a
// screenshot kept beside the test binary and read back); the quests' call
// clears the guidance; the script's tap on the pumpkins' cell pays for them
// once and the field starts growing them. One program run per process.

#include <gtest/gtest.h>
#include <json/json.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "game/application/Game.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIMgr.h"
#include "game/gui/GUIScrollArea.h"
#include "game/gui/GUIStack.h"
#include "game/map/GameMap.h"
#include "game/map/IsoRenderer.h"
#include "game/map/MapCamera.h"
#include "game/map/Plant.h"
#include "game/market/MarketElement.h"
#include "game/player/Player.h"
#include "game/quests/QuestHost.h"
#include "game/quests/QuestManager.h"
#include "game/states/GS_PlantMarketState.h"
#include "game/states/GS_Shire.h"
#include "game/states/ItemWindows.h"
#include "game/states/PlantMarketGui.h"
#include "larkhollow/tests/HeadlessRun.h"
#include "larkhollow/tests/ProgramRun.h"
#include "larkhollow/tests/Screenshot.h"
#include "larkhollow/tests/ToolRun.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "master_libs/Kesto/testing/TestData.h"

namespace {

using larktest::Colour;
using larktest::Shot;

constexpr int kField = 336;
constexpr int kFieldColumn = 14, kFieldRow = 15;
constexpr int kPumpkins = 3102;
constexpr int kPumpkinPrice = 60;  // data/tables/marketprice.json
constexpr int kFieldTapFrame = 470;
constexpr int kOpenFrame = 500;
constexpr int kBuyTapFrame = 510;
constexpr int kFrames = 700;
// Where the camera puts the field: the script taps there.
constexpr int kFieldX = 480, kFieldY = 320;
// data/gui/level67.json: the list's top cell.
constexpr int kTopCellX = 480, kTopCellY = 180;
constexpr const char* kScript =
    "470 down 1 480 320\n"
    "472 up 1 480 320\n"
    "496 shot plant-shop-guided\n"
    "510 down 1 480 180\n"
    "512 up 1 480 180\n";

game::CPlant* Field() {
    game::CGameMap* map = game::CGameMap::GetInstance();
    if (map == nullptr) return nullptr;
    for (const auto& element : map->GetElements()) {
        if (element->GetColumnAndRow() == std::pair{kFieldColumn, kFieldRow})
            return dynamic_cast<game::CPlant*>(element.get());
    }
    return nullptr;
}

bool Holds(const kesto::core::Rectf& r, int x, int y) {
    return r.min.x <= static_cast<float>(x) && static_cast<float>(x) <= r.max.x &&
           r.min.y <= static_cast<float>(y) && static_cast<float>(y) <= r.max.y;
}

class PlantShopGame : public Game {
public:
    void Frame() override {
        Game::Frame();
        ++frames;
        game::GS_Shire* town = larktest::ShownTown(GetCurrentState());
        game::CPlant* field = Field();
        if (town == nullptr || town->IsIntroMode() || field == nullptr) return;
        game::CGameMap* map = game::CGameMap::GetInstance();
        if (townFrame < 0) {
            townFrame = frames;
            emptyAtStart = field->GetTemplateId() == kField && field->GetShownState() == game::CPlant::kEmpty;
            game::CMapCamera& view = *map->GetCamera();
            view.SetZoom(1.0f);
            view.SetPosition(field->GetPosition());
            view.UpdateDrawables();
            // What a plant task's help leaves for the shop.
            game::PlainItemWindows().SetGuidedPlant(kPumpkins);
        }
        if (frames == kFieldTapFrame - 1) {
            kesto::core::Rectf r;
            const game::CIsoRenderer& iso = *map->GetIsoRenderer();
            field->GetScreenRect(r, iso.GetOrigin(), iso.GetZoom());
            fieldOnTap = Holds(r, kFieldX, kFieldY);
        }
        auto* shop = dynamic_cast<game::GS_PlantMarketState*>(town->GetCurrentSubState());
        auto* window = shop != nullptr ? dynamic_cast<game::CPlantMarketGui*>(shop->GetWindow()) : nullptr;
        if (frames == kOpenFrame) {
            stateOpen = shop != nullptr && shop->GetPlot() == field;
            windowShown = window != nullptr && game::GUIStack::GetInstance()->Contains(window);
            if (window != nullptr) {
                for (const CMarketElement* plant : window->GetPlants())
                    listed.push_back(plant->GetTemplateId());
                guidedAtTop = window->GetList().GetCurrentItem() == -window->GetGuidedIndex() &&
                              window->GetGuidedIndex() >= 0 &&
                              listed[static_cast<std::size_t>(window->GetGuidedIndex())] == kPumpkins;
                // The pumpkins' cell holds the script's tap.
                float r[4] = {};
                game::GUIMgr::GetInstance()
                    ->GetLayout(game::CPlantMarketGui::kLayout)
                    ->GetElementRect(game::CPlantMarketGui::kCellReference, 0.0f,
                                     window->GetList().GetItemOffset(window->GetGuidedIndex()).y, r);
                kesto::core::Rectf cell;
                cell.min = {r[0], r[1]};
                cell.max = {r[0] + r[2], r[1] + r[3]};
                cellOnTap = Holds(cell, kTopCellX, kTopCellY);
            }
            // A finished task's guidance ends through the quests' host.
            if (CQuestManager* quests = CQuestManager::GetInstance())
                quests->GetHost().ClearPlantShopPreselection();
            guideCleared = window != nullptr && window->GetGuidedPlant() == -1 &&
                           game::PlainItemWindows().GetGuidedPlant() == -1;
        }
        if (frames == kBuyTapFrame - 1) coinsBefore = CPlayer::GetInstance()->GetMoney(CPlayer::MONEY_COINS);
        if (frames == kFrames) {
            coinsAtEnd = CPlayer::GetInstance()->GetMoney(CPlayer::MONEY_COINS);
            closedAtEnd = shop == nullptr && game::GUIStack::GetInstance()->FindGuiByLayout(
                                                 game::CPlantMarketGui::kLayout) == nullptr;
            fieldAtEnd = field->GetTemplateId();
            lastPlant = game::CPlantMarketGui::GetLastPlant();
        }
    }

    static inline int frames = 0;
    static inline int townFrame = -1;
    static inline bool emptyAtStart = false;
    static inline bool fieldOnTap = false;
    static inline bool stateOpen = false;
    static inline bool windowShown = false;
    static inline std::vector<int> listed;
    static inline bool guidedAtTop = false;
    static inline bool cellOnTap = false;
    static inline bool guideCleared = false;
    static inline int coinsBefore = -1;
    static inline int coinsAtEnd = -1;
    static inline bool closedAtEnd = false;
    static inline int fieldAtEnd = -1;
    static inline int lastPlant = -1;
};

TEST(PlantShopRun, AnEmptyFieldOpensThePlantShopWhichSellsThePumpkinsOnce) {
    const kesto_test::TempDir dir;
    const std::string user = dir / "user";
    std::filesystem::create_directories(user + "/documents");
    std::string out;
    ASSERT_TRUE(larktest::Larktool(
        dir,
        {"save", "build", kesto_test::SourcePath("larkhollow/tests/users/gameplayer-level-3.json"),
         user + "/documents/gameplayer"},
        out));
    // The demo town with an empty field.
    Json::Value town = larktest::DemoTown();
    Json::Value field;
    field["tag"] = "PLAN";
    field["fields"]["ElementId"] = 40;
    field["fields"]["TemplateId"] = kField;
    field["fields"]["TileX"] = kFieldColumn;
    field["fields"]["TileY"] = kFieldRow;
    town["elements"].append(field);
    const std::string townSpec = dir / "town.json";
    std::ofstream(townSpec) << town.toStyledString();
    ASSERT_TRUE(larktest::Larktool(dir, {"town", "build", townSpec, user + "/documents/gamemap1"}, out));

    const std::string script = dir / "input.txt";
    std::ofstream(script) << kScript;
    const std::string last = std::string(LARK_SHOT_DIR) + "/plant-shop-bought.png";
    ASSERT_EQ(0, larktest::RunInProcess(
                     {"--headless", "--frames", std::to_string(kFrames).c_str(), "--draw-every", "8",
                      "--size", "960x640", "--screenshot", last.c_str(), "--user-dir", user.c_str(), "--data",
                      LARK_DATA_DIR, "--input", script.c_str(), "--start-time", "1800000000000"},
                     [] { return larktest::WithServices(std::make_unique<PlantShopGame>()); }));

    ASSERT_GT(PlantShopGame::townFrame, 0) << "the town never showed";
    ASSERT_LT(PlantShopGame::townFrame, kFieldTapFrame - 10);
    EXPECT_TRUE(PlantShopGame::emptyAtStart);
    EXPECT_TRUE(PlantShopGame::fieldOnTap) << "the script's tap misses the field";
    EXPECT_TRUE(PlantShopGame::stateOpen) << "the tap opened no plant shop";
    EXPECT_TRUE(PlantShopGame::windowShown);
    // Wheat, carrots, pumpkins, sunflowers, then strawberries (level 5) and grapes (level 6).
    EXPECT_EQ(PlantShopGame::listed, (std::vector<int>{3103, 3101, 3102, 3105, 3104, 3106}));
    EXPECT_TRUE(PlantShopGame::guidedAtTop);
    EXPECT_TRUE(PlantShopGame::cellOnTap) << "the script's tap misses the pumpkins";
    EXPECT_TRUE(PlantShopGame::guideCleared);
    EXPECT_TRUE(PlantShopGame::closedAtEnd) << "the purchase ends the shop";
    EXPECT_EQ(PlantShopGame::coinsAtEnd, PlantShopGame::coinsBefore - kPumpkinPrice) << "paid once";
    EXPECT_EQ(PlantShopGame::fieldAtEnd, kPumpkins);
    EXPECT_EQ(PlantShopGame::lastPlant, kPumpkins);

    // The shop over the town: its title bar, the pumpkins' cell at the top,
    // the sunflowers' sale marker below it, the locked strawberries' lock.
    const Shot shot(std::string(LARK_SHOT_DIR) + "/plant-shop-guided.png");
    ASSERT_TRUE(shot.Valid());
    EXPECT_GT(shot.Count(200, 20, 760, 68, Colour{0xd8, 0xb0, 0x78}, 8), 20000) << "no title bar";
    // The cell, the marker and the lock are drawn in the test set's colours.
    if (larktest::kTestSetArt) {
        EXPECT_GT(shot.Count(370, 104, 740, 254, Colour{0xf0, 0xe2, 0xc4}, 8), 20000) << "no pumpkins' cell";
        EXPECT_GT(shot.Count(232, 274, 296, 298, Colour{0xe0, 0x40, 0x60}, 8), 800) << "no sale marker";
        EXPECT_GT(shot.Count(267, 467, 323, 523, Colour{0x70, 0x70, 0x70}, 8), 2000) << "no lock";
    }
}

}  // namespace
