// The map tools in a headless run of the program over the demo town: the
// menu bar's edit entry opens the move tool, which lifts the demo house; its
// cancel ends the tool with the house back; the my-stuff entry opens the
// inventory, whose seed item starts the seed tool over two plots laid out
// in the town's corner, which plants it in one; a tap on the other, empty plot opens the plant shop; a
// scripted `link` line opens the shop on the coins tab. Before the seed, a link
// opens the inventory on its potions, where the rain potion asks before it
// falls on the town's two growing plants and then plays its effect on the
// HUD; a last link opens the worm garden's minigame launcher. The screenshots are kept beside the
// test binary and read back.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <string>

#include "datarecords/entities/EntityFactory.h"
#include "datarecords/entities/ItemTemplateManagers.h"
#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/gen/CMapElementEntity.h"
#include "game/application/Game.h"
#include "game/contracts/PlacementWindows.h"
#include "game/contracts/Session.h"
#include "game/gui/GUIStack.h"
#include "game/gui/PopupGui.h"
#include "game/gui/ShireHudGui.h"
#include "game/map/Constructable.h"
#include "game/map/GameMap.h"
#include "game/map/MapCamera.h"
#include "game/map/MapElement.h"
#include "game/map/Plant.h"
#include "game/minigames/whackaworm/MinigameLauncher.h"
#include "game/player/Player.h"
#include "game/states/GS_BuyElementState.h"
#include "game/states/GS_Inventory.h"
#include "game/states/GS_MoveTool.h"
#include "game/states/GS_PlantMarketState.h"
#include "game/states/GS_PutMapElement.h"
#include "game/states/GS_Shire.h"
#include "game/states/InventoryCells.h"
#include "game/states/InventoryGui.h"
#include "game/states/MapTools.h"
#include "larkhollow/ShellLinks.h"
#include "larkhollow/tests/HeadlessRun.h"
#include "larkhollow/tests/Screenshot.h"
#include "master_libs/Kesto/testing/TempDir.h"

namespace {

using larktest::Colour;
using larktest::Shot;

constexpr int kTutorialFrame = 425;
constexpr int kToolFrame = 500;
constexpr int kLiftedFrame = 530;
constexpr int kCancelFrame = 545;
constexpr int kEndedFrame = 560;
constexpr int kPotionFrame = 600;
constexpr int kConfirmFrame = 620;
constexpr int kEffectFrame = 630;
constexpr int kInventoryFrame = 720;
constexpr int kSeedFrame = 740;
constexpr int kSeedShownFrame = 770;
constexpr int kPlantTapFrame = 800;
constexpr int kPlantShopFrame = 830;
constexpr int kShopFrame = 870;
constexpr int kPlantedFrame = 900;
constexpr int kBeforeLinkFrame = 978;
constexpr int kLauncherFrame = 1010;
constexpr int kFrames = 1015;
// The two empty plots (template 336) the run lays out in the demo town's corner.
constexpr int kPlotTemplate = 336;
constexpr std::pair<int, int> kPlots[2] = {{16, 1}, {18, 1}};
constexpr int kDemoHouse = 2001;
constexpr int kCarrots = 3101;
// The rain potion (spell 3, kind 4: every growing plant) and the worm
// garden hosting whack-a-worm (data/towns/defaultisomap.json).
constexpr int kRainPotion = 4522;
constexpr int kRain = 3;
constexpr int kWormGarden = 3902;
// data/gui/level31.json (the menu button at the bottom right) and
// level29.json (the menu bar: entries every 70 pixels from (896, 224): shop,
// friend world, my stuff, edit).
constexpr const char* kScript =
    "440 down 1 896 568\n"
    "442 up 1 896 568\n"
    "470 down 1 896 434\n"
    "472 up 1 896 434\n"
    "528 shot move-tool\n"
    "570 link my_stuff_potions\n"
    "608 shot potion-question\n"
    "638 shot potion-effect\n"
    "680 down 1 896 568\n"
    "682 up 1 896 568\n"
    "700 down 1 896 364\n"
    "702 up 1 896 364\n"
    "718 shot inventory\n"
    "768 shot seed-tool\n"
    "828 shot plant-shop\n"
    "840 link coins\n"
    "868 shot link-shop\n"
    "980 link minigame_whackaworm\n"
    "1008 shot link-launcher\n";

game::GS_Shire* Town(game::GameState* state) {
    return dynamic_cast<game::GS_Shire*>(state);
}

void LayOutPlots(const game::Session& session) {
    game::CGameMap* map = game::CGameMap::GetInstance();
    const std::shared_ptr<CTemplateEntity> plot = CTemplateManager::GetInstance()->GetItemById(kPlotTemplate);
    if (map == nullptr || plot == nullptr) return;
    for (const auto& [column, row] : kPlots) {
        const std::unique_ptr<CMapElementEntity> record =
            CreateMapElementEntity(*plot, session.clock.GetGameTime());
        record->SetTileX(column);
        record->SetTileY(row);
        if (auto element = game::CMapElement::Create(*record, map)) {
            element->LoadSprite();
            map->AddElement(std::move(element), true);
        }
    }
}

game::CPlant* DemoPlot(int n) {
    const game::CGameMap* map = game::CGameMap::GetInstance();
    if (map == nullptr) return nullptr;
    for (const auto& element : map->GetElements()) {
        if (element->GetColumnAndRow() == kPlots[n]) return dynamic_cast<game::CPlant*>(element.get());
    }
    return nullptr;
}

game::CMapElement* DemoElement(int templateId) {
    const game::CGameMap* map = game::CGameMap::GetInstance();
    if (map == nullptr) return nullptr;
    for (const auto& element : map->GetElements())
        if (element->GetTemplateId() == templateId) return element.get();
    return nullptr;
}

game::CMapElement* DemoHouse() {
    return DemoElement(kDemoHouse);
}

// How far the town camera is from the worm garden; -1 without either.
float GardenDistance() {
    const game::CGameMap* map = game::CGameMap::GetInstance();
    const game::CMapElement* garden = DemoElement(kWormGarden);
    if (map == nullptr || garden == nullptr || map->GetCamera() == nullptr) return -1.0f;
    const kesto::core::Vector2f d = map->GetCamera()->GetPosition() - garden->GetPosition();
    return std::sqrt(d.x * d.x + d.y * d.y);
}

template <class T>
T* TopWindow() {
    const auto& windows = game::GUIStack::GetInstance()->GetWindows();
    return windows.empty() ? nullptr : dynamic_cast<T*>(windows.back());
}

class ToolsGame : public Game {
public:
    void Frame() override {
        Game::Frame();
        ++frames;
        game::GS_Shire* town = Town(GetCurrentState());
        game::GameState* top = town != nullptr ? town->GetCurrentSubState() : nullptr;
        if (frames == kTutorialFrame && town != nullptr && !town->IsIntroMode()) {
            if (CPlayer* player = CPlayer::GetInstance()) {
                player->GetRecord().SetTutorialStep(CPlayer::kTutorialDone);
                player->AddInventoryItem(kCarrots, 1);
                // Potions explained already: no popup over the run's taps.
                const auto potion = CInventoryItemsTemplateManager::GetInstance()->GetItemById(kRainPotion);
                if (potion != nullptr) player->MarkCategoryExplained(potion->GetCategoryId());
                player->AddInventoryItem(kRainPotion, 1);
            }
            townUp = true;
            if (game::CMapElement* house = DemoHouse()) start = house->GetColumnAndRow();
            LayOutPlots(GetSession());
        }
        if (frames == kToolFrame) {
            auto* tool = dynamic_cast<game::GS_MoveToolState*>(top);
            toolOpen = tool != nullptr && game::CConstructable::IsMoveToolActive();
            // The player's tap on the house reaches the tool as the town map's element click.
            if (tool != nullptr && DemoHouse() != nullptr) tool->OnElementClick(DemoHouse());
        }
        if (frames == kLiftedFrame) {
            auto* tool = dynamic_cast<game::GS_MoveToolState*>(top);
            auto* move =
                tool != nullptr ? dynamic_cast<game::GS_PutMapElement*>(tool->GetCurrentSubState()) : nullptr;
            lifted = move != nullptr && move->GetMode() == game::GS_PutMapElement::kModeMove &&
                     move->GetElement() == DemoHouse();
            if (move != nullptr)
                move->OnDrag(move->GetElement()->GetPosition() + kesto::core::Vector2f(64, 32), {0, 0});
        }
        if (frames == kCancelFrame) {
            auto* tool = dynamic_cast<game::GS_MoveToolState*>(top);
            auto* move =
                tool != nullptr ? dynamic_cast<game::GS_PutMapElement*>(tool->GetCurrentSubState()) : nullptr;
            if (move != nullptr) move->OnCancel();
        }
        if (frames == kEndedFrame) {
            ended = dynamic_cast<game::GS_MoveToolState*>(top) == nullptr &&
                    !game::CConstructable::IsMoveToolActive() && DemoHouse() != nullptr &&
                    DemoHouse()->GetColumnAndRow() == start;
        }
        if (frames == kInventoryFrame) inventoryOpen = dynamic_cast<game::GS_Inventory*>(top) != nullptr;
        if (frames == kSeedFrame) {
            // The seed item's row tapped in the inventory window.
            if (auto* inventory = dynamic_cast<game::GS_Inventory*>(top)) inventory->OnPlaceItem(kCarrots);
        }
        if (frames == kSeedShownFrame) {
            auto* seed = dynamic_cast<game::GS_SeedState*>(top);
            seedHint = seed != nullptr ? seed->GetToolWindow()->GetHintText() : "";
            // The player's tap on the first plot, as the town map hands it on.
            if (seed != nullptr && DemoPlot(0) != nullptr) town->OnElementClick(DemoPlot(0));
        }
        if (frames == kPlantTapFrame && town != nullptr && DemoPlot(1) != nullptr)
            town->OnElementClick(DemoPlot(1));
        if (frames == kPlantShopFrame) {
            auto* shop = dynamic_cast<game::GS_PlantMarketState*>(top);
            plantShop =
                shop != nullptr && shop->GetPlot() == DemoPlot(1) && DemoPlot(1)->GetHighlightMode() == 1;
        }
        if (frames == kPlantedFrame) {
            planted = DemoPlot(0) != nullptr && DemoPlot(0)->GetTemplateId() == kCarrots;
            if (CPlayer* player = CPlayer::GetInstance())
                carrotsLeft = player->GetInventoryItemCount(kCarrots);
        }
        if (frames == kPotionFrame) {
            // The potion's use button, as the potions tab's cell handles it.
            auto* inventory = dynamic_cast<game::GS_Inventory*>(top);
            auto* window =
                inventory != nullptr ? dynamic_cast<game::CInventoryGui*>(inventory->GetWindow()) : nullptr;
            potionTab = window != nullptr ? window->GetTab() : -1;
            if (window != nullptr)
                for (const auto& cell : window->GetSpellCells())
                    if (cell->GetItemId() == kRainPotion) cell->UseSpell();
            if (auto* popup = TopWindow<game::CPopupGui>()) {
                question = popup->GetType() == game::CPopupGui::kQuestion;
                questionText = popup->GetText();
            }
        }
        if (frames == kConfirmFrame) {
            if (auto* popup = TopWindow<game::CPopupGui>())
                popup->OnButtonClicked(game::CPopupGui::kSecondZone);
        }
        if (frames == kEffectFrame) {
            auto* hud = town != nullptr ? dynamic_cast<game::CShireHudGui*>(town->GetHudWindow()) : nullptr;
            effectSpell = hud != nullptr && hud->GetSpellEffect() != nullptr ? hud->GetSpellEffectSpell() : 0;
            if (CPlayer* player = CPlayer::GetInstance())
                potionsLeft = player->GetInventoryItemCount(kRainPotion);
        }
        if (frames == kBeforeLinkFrame) gardenDistance[0] = GardenDistance();
        if (frames == kLauncherFrame) {
            gardenDistance[1] = GardenDistance();
            launcher = dynamic_cast<game::GS_StartMinigame*>(top) != nullptr &&
                       DemoElement(kWormGarden) != nullptr &&
                       DemoElement(kWormGarden)->GetHighlightMode() == 1;
        }
        if (frames == kShopFrame) {
            auto* shop = dynamic_cast<game::GS_BuyElementState*>(top);
            shopCategory = shop != nullptr ? shop->GetCategory() : -1;
        }
    }

    static inline int frames = 0;
    static inline bool townUp = false;
    static inline std::pair<int, int> start{-1, -1};
    static inline bool toolOpen = false;
    static inline bool lifted = false;
    static inline bool ended = false;
    static inline bool inventoryOpen = false;
    static inline std::string seedHint;
    static inline int shopCategory = -1;
    static inline bool plantShop = false;
    static inline bool planted = false;
    static inline int carrotsLeft = -1;
    static inline int potionTab = -1;
    static inline bool question = false;
    static inline std::string questionText;
    static inline int effectSpell = 0;
    static inline int potionsLeft = -1;
    static inline bool launcher = false;
    static inline float gardenDistance[2] = {-1.0f, -1.0f};
};

TEST(MapToolsRun, TheEditEntryMovesTheHouseTheInventoryStartsTheSeedToolAndALinkOpensTheShop) {
    LARK_TEST_SET_ONLY();
    const kesto_test::TempDir dir;
    const std::string user = dir / "user";
    const std::string shot = std::string(LARK_SHOT_DIR) + "/map-tools-run.png";
    const std::string script = dir / "input.txt";
    std::ofstream(script) << kScript;
    const std::string frames = std::to_string(kFrames);
    game::ShellLinks links;
    app::ShellServices neighbours;
    neighbours.links = &links;
    ASSERT_EQ(0, larktest::RunInProcess(
                     {"--headless", "--frames", frames.c_str(), "--draw-every", "16", "--size", "960x640",
                      "--screenshot", shot.c_str(), "--user-dir", user.c_str(), "--data", LARK_DATA_DIR,
                      "--input", script.c_str()},
                     [] { return larktest::WithServices(std::make_unique<ToolsGame>()); }, neighbours));
    ASSERT_TRUE(ToolsGame::townUp) << "the own town did not show by frame " << kTutorialFrame;
    EXPECT_TRUE(ToolsGame::toolOpen) << "the edit entry";
    EXPECT_TRUE(ToolsGame::lifted) << "the house on the move tool";
    EXPECT_TRUE(ToolsGame::ended) << "the cancelled move";
    EXPECT_TRUE(ToolsGame::inventoryOpen) << "the my-stuff entry";
    EXPECT_EQ(ToolsGame::seedHint, "STR_UI_CLICK_PLOTS_TO_SEED");
    EXPECT_TRUE(ToolsGame::plantShop) << "the tap on the empty plot";
    EXPECT_TRUE(ToolsGame::planted) << "the seed tool's planting";
    EXPECT_EQ(ToolsGame::carrotsLeft, 0) << "the seed item used";
    EXPECT_EQ(ToolsGame::shopCategory, 1024) << "the link";
    EXPECT_EQ(ToolsGame::potionTab, 3) << "my_stuff_potions";
    EXPECT_TRUE(ToolsGame::question) << "two growing plants: the potion asks first";
    EXPECT_EQ(ToolsGame::questionText, "Use this potion on 2 plants?");
    EXPECT_EQ(ToolsGame::effectSpell, kRain) << "the HUD's effect";
    EXPECT_EQ(ToolsGame::potionsLeft, 0) << "the potion used";
    EXPECT_TRUE(ToolsGame::launcher) << "minigame_whackaworm";
    EXPECT_GE(ToolsGame::gardenDistance[1], 0.0f);
    EXPECT_LT(ToolsGame::gardenDistance[1], ToolsGame::gardenDistance[0])
        << "the camera scrolled to the garden";

    for (const char* name : {"move-tool", "seed-tool", "plant-shop", "link-shop", "potion-question",
                             "potion-effect", "link-launcher"}) {
        const Shot picture(std::string(LARK_SHOT_DIR) + "/" + name + ".png");
        EXPECT_TRUE(picture.Valid()) << name;
    }
    // The inventory of data/gui/level27.json on its first tab (the avatars,
    // data/sprites/inventory_ui.json) and its get-coins button.
    const Shot inventory(std::string(LARK_SHOT_DIR) + "/inventory.png");
    ASSERT_TRUE(inventory.Valid());
    EXPECT_GT(inventory.Count(20, 30, 135, 95, Colour{0xc8, 0xa8, 0x60}, 12), 3000) << "the selected tab";
    EXPECT_GT(inventory.Count(600, 14, 740, 50, Colour{0x80, 0x60, 0x20}, 12), 3000) << "the coins button";
}

}  // namespace
