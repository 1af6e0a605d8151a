// Achievements in headless runs of the program over the demo town. One run
// buys a rose arch and places it with the placement tool on free land: its
// decorations achievement reaches its first level (the unlocked popup
// opens and pays it) and the rose arches' achievement makes a step (the
// progress overlay slides in); the script closes the popup with the back
// key and the overlay shows alone. One run opens a test window of
// achievement rows over the town. The screenshots are kept and read back.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "datarecords/entities/AchievementManager.h"
#include "datarecords/entities/gen/CAchievementSaveEntity.h"
#include "game/application/Game.h"
#include "game/contracts/Session.h"
#include "game/core/graphics/SpriteMgr.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/gui/AchievementElement.h"
#include "game/gui/AchievementGui.h"
#include "game/gui/GUIMgr.h"
#include "game/gui/GUIStack.h"
#include "game/gui/Gui.h"
#include "game/map/GameMap.h"
#include "game/map/IsoRenderer.h"
#include "game/map/MapCamera.h"
#include "game/map/MapElement.h"
#include "game/market/Market.h"
#include "game/player/Player.h"
#include "game/player/SaveBlocks.h"
#include "game/states/GS_BuyElementState.h"
#include "game/states/GS_MarketWindowState.h"
#include "game/states/GS_PutMapElement.h"
#include "game/states/GS_Shire.h"
#include "larkhollow/tests/HeadlessRun.h"
#include "larkhollow/tests/Screenshot.h"
#include "master_libs/Kesto/testing/TempDir.h"

namespace {

using larktest::Colour;
using larktest::Shot;

constexpr int kOpenFrame = 500;
constexpr int kChooseFrame = 520;
constexpr int kConfirmFrame = 560;
constexpr int kFrames = 640;
constexpr int kRoseArch = 1001;
constexpr int kRoseArchPrice = 250;
constexpr int kDecorator = 1006;     // placed decorations: 1, 10, 30; 100 coins at the first
constexpr int kRoseGardener = 1007;  // placed rose arches: 4, 8, 20, step 25
constexpr int kPioneer = 1002;       // expansions bought: 1, 5, 15; trophy 2; an item at the last
constexpr int kPioneerTrophy = 2;
constexpr int kTrophyFrame = 620;
constexpr int kCameraTile = 14;
// A tap on free land at (18, 14) moves the arch there; the run confirms
// the placement at kConfirmFrame as the panel's confirm button does.
constexpr const char* kPlaceScript =
    "540 down 1 584 398\n"
    "542 up 1 584 398\n"
    "590 shot achievement-unlocked\n"
    "600 key back\n"
    "612 shot achievement-progress\n";

game::CompositeGameState* BuyState(game::GameState* current) {
    auto* town = dynamic_cast<game::CompositeGameState*>(current);
    return town != nullptr ? dynamic_cast<game::CompositeGameState*>(town->GetCurrentSubState()) : nullptr;
}

class PlacingGame : public Game {
public:
    void Frame() override {
        Game::Frame();
        ++frames;
        game::GS_Shire* town = larktest::ShownTown(GetCurrentState());
        CPlayer* player = CPlayer::GetInstance();
        if (town == nullptr || player == nullptr) return;
        if (frames == kOpenFrame) Open(*player);
        if (frames == kChooseFrame) {
            // As a tap on the arch's cell in the decorations tab chooses it.
            if (game::GS_MarketWindowState* shop = larktest::FindShop(GetCurrentState()))
                shop->OnItemChosen(kRoseArch, kSubcategoryDecorations, nullptr);
        }
        if (frames == kConfirmFrame) {
            auto* buy = BuyState(GetCurrentState());
            auto* tool =
                buy != nullptr ? dynamic_cast<game::GS_PutMapElement*>(buy->GetCurrentSubState()) : nullptr;
            if (tool != nullptr) {
                placedCell = tool->GetElement()->GetColumnAndRow();
                tool->OnPanelButton(5, false);
            }
        }
        const game::GUIStack* windows = game::GUIStack::GetInstance();
        // The placement's windows, before the pioneer's below open theirs.
        if (frames < kTrophyFrame) {
            popupOpenAtEnd = windows->FindGuiByLayout(game::CAchievementUnlockedGui::kLayout) != nullptr;
            if (auto* popup = dynamic_cast<game::CAchievementUnlockedGui*>(
                    windows->FindGuiByLayout(game::CAchievementUnlockedGui::kLayout))) {
                popupReached = popup->GetReached();
                popupFrames += 1;
            }
            if (auto* overlay = dynamic_cast<game::CAchievementProgressGui*>(
                    windows->FindGuiByLayout(game::CAchievementProgressGui::kLayout))) {
                overlayCount = overlay->GetCountText();
                overlayFrames += 1;
            }
        }
        // The last level of an achievement with a trophy: the trophy goes to the shell.
        if (frames == kTrophyFrame) GetSession().townPlayer.AddAchievementProgress(kPioneer, 15);
        if (frames == kFrames) {
            // What the placement's save wrote, read back from the block file.
            std::vector<std::uint8_t> blob;
            if (game::save::ReadBlockFile(player->GetBlockPath("achievementsdata"), "achievementdata",
                                          blob) == game::save::BlockRead::kLoaded) {
                for (const auto& entry : game::save::ReadEntitySequence<CAchievementSaveEntity>(blob))
                    saved.emplace_back(entry->GetAchievementId(), entry->GetProgress());
            }
            decorator = player->GetAchievementProgress(kDecorator);
            gardener = player->GetAchievementProgress(kRoseGardener);
            coinsAfter = player->GetMoney(CPlayer::MONEY_COINS);
        }
    }

    static inline int frames = 0;
    static inline bool opened = false;
    static inline int coinsBefore = -1;
    static inline int coinsAfter = -1;
    static inline std::pair<int, int> placedCell{-1, -1};
    static inline int popupReached = -1;
    static inline int popupFrames = 0;
    static inline bool popupOpenAtEnd = true;
    static inline std::string overlayCount;
    static inline int overlayFrames = 0;
    static inline int decorator = -1;
    static inline int gardener = -1;
    static inline std::vector<std::pair<int, int>> saved;  // id, progress
    static inline std::vector<int> trophies;               // as the shell's hook got them

private:
    void Open(CPlayer& player) {
        player.GetRecord().SetTutorialStep(CPlayer::kTutorialDone);
        coinsBefore = player.GetMoney(CPlayer::MONEY_COINS);
        game::CGameMap* map = game::CGameMap::GetInstance();
        game::CMapCamera& view = *map->GetCamera();
        view.SetZoom(1.0f);
        view.SetPosition(map->GetIsoRenderer()->TileToIso(kCameraTile, kCameraTile));
        view.UpdateDrawables();
        opened = game::OpenBuyState(*this, 0, kSubcategoryDecorations, 0,
                                    game::GS_BuyElementState::kShopOrigin, 0, false);
    }
};

TEST(AchievementsRun, APlacedDecorationUnlocksItsAchievementAndStepsTheRoseArches) {
    LARK_TEST_SET_ONLY();
    const std::string last = std::string(LARK_SHOT_DIR) + "/achievement-last.png";
    const kesto_test::TempDir dir;
    const std::string user = dir / "user";
    const std::string input = dir / "input.txt";
    std::ofstream(input) << kPlaceScript;
    const std::string frames = std::to_string(kFrames);
    ASSERT_EQ(0, larktest::RunInProcess(
                     {"--headless", "--frames", frames.c_str(), "--draw-every", "8", "--size", "960x640",
                      "--screenshot", last.c_str(), "--user-dir", user.c_str(), "--data", LARK_DATA_DIR,
                      "--input", input.c_str()},
                     [] {
                         Game::Services services;
                         services.reportTrophy = [](int trophy) { PlacingGame::trophies.push_back(trophy); };
                         return larktest::WithServices(std::make_unique<PlacingGame>(), services);
                     }));
    ASSERT_TRUE(PlacingGame::opened) << "the town never showed";
    EXPECT_EQ(PlacingGame::placedCell, (std::pair{18, 14}));
    EXPECT_EQ(PlacingGame::decorator, 1);
    EXPECT_EQ(PlacingGame::gardener, 1);
    EXPECT_EQ(PlacingGame::saved, (std::vector<std::pair<int, int>>{{kDecorator, 1}, {kRoseGardener, 1}}));
    EXPECT_EQ(PlacingGame::trophies, std::vector<int>{kPioneerTrophy});
    EXPECT_EQ(PlacingGame::popupReached, 1);
    EXPECT_GT(PlacingGame::popupFrames, 0);
    EXPECT_FALSE(PlacingGame::popupOpenAtEnd) << "the back key closed it";
    EXPECT_EQ(PlacingGame::overlayCount, "1/4");
    EXPECT_GT(PlacingGame::overlayFrames, 50);
    // The arch's price paid, the first level's 100 coins credited.
    EXPECT_EQ(PlacingGame::coinsAfter, PlacingGame::coinsBefore - kRoseArchPrice + 100);

    // data/gui/level2.json: the popup's panel (#f4ecd4) and its continue button (#4caf50).
    const Shot unlocked(std::string(LARK_SHOT_DIR) + "/achievement-unlocked.png");
    ASSERT_TRUE(unlocked.Valid());
    EXPECT_GT(unlocked.Count(230, 120, 730, 540, Colour{0xf4, 0xec, 0xd4}, 16), 50000) << "no popup panel";
    EXPECT_GT(unlocked.Count(500, 486, 680, 530, Colour{0x4c, 0xaf, 0x50}, 16), 4000) << "no continue button";
    // data/gui/level1.json: the overlay's banner (#302018) at the top edge, alone after the back key.
    const Shot progress(std::string(LARK_SHOT_DIR) + "/achievement-progress.png");
    ASSERT_TRUE(progress.Valid());
    EXPECT_GT(progress.Count(300, 0, 660, 90, Colour{0x30, 0x20, 0x18}, 24), 10000) << "no progress banner";
    // The panel's lower part, where the town shows only grass once the popup is gone.
    EXPECT_LT(progress.Count(230, 460, 730, 545, Colour{0xf4, 0xec, 0xd4}, 16), 500) << "the popup stayed";
}

// A window of achievement rows on the inventory's layout, as the inventory's
// achievements page lays them out, one under the other.
class RowsWindow : public game::CGui {
public:
    static constexpr int kLayout = 26;
    static constexpr float kRowHeight = 110.0f;

    RowsWindow() : CGui(kLayout, false, false, false, 3) {
        if (game::SpriteMgr* sprites = game::SpriteMgr::GetInstance())
            sprites->LoadSprite(game::CAchievementUnlockedGui::kKissSlot,
                                kesto::String("minigames/kiss.bsprite"), kesto::String());
        const CAchievementEntityManager* table = CAchievementEntityManager::GetInstance();
        for (int id : {1006, 1002, 1001}) {
            auto achievement = table != nullptr ? table->GetItemById(id) : nullptr;
            if (achievement != nullptr && GetLayout() != nullptr)
                rows.push_back(
                    std::make_unique<game::CAchievementElement>(*GetLayout(), achievement, nullptr));
        }
    }
    // Only the rows: the inventory's own elements stay hidden.
    void RenderOverlay() override {
        for (std::size_t k = 0; k < rows.size(); ++k)
            rows[k]->Render(0.0f, static_cast<float>(k) * kRowHeight, 0, false);
    }

    std::vector<std::unique_ptr<game::CAchievementElement>> rows;
};

class RowsGame : public Game {
public:
    void Frame() override {
        Game::Frame();
        ++frames;
        CPlayer* player = CPlayer::GetInstance();
        if (larktest::ShownTown(GetCurrentState()) == nullptr || player == nullptr || frames != kOpenFrame)
            return;
        // None, two levels (the item of the third shown) and all three.
        player->SetAchievementProgress(1002, 5);
        player->SetAchievementProgress(1001, 400);
        window = std::make_unique<RowsWindow>();
        game::GUIStack::GetInstance()->AddGui(window.get());
        for (const auto& row : window->rows) {
            texts.push_back(row->GetText(2) + " " + row->GetText(3));
            rewardsLoaded.push_back(row->GetRewardSprite() != nullptr &&
                                    row->GetRewardSprite()->GetSprite() != nullptr);
        }
    }
    ~RowsGame() override {
        if (window != nullptr && game::GUIStack::HasInstance())
            game::GUIStack::GetInstance()->RemoveGui(window.get());
    }

    static inline int frames = 0;
    static inline std::vector<std::string> texts;
    static inline std::vector<bool> rewardsLoaded;  // the coin, the item, the ribbon
    std::unique_ptr<RowsWindow> window;
};

TEST(AchievementsRun, AchievementRowsInAWindowOverTheTown) {
    LARK_TEST_SET_ONLY();
    const std::string shotPath = std::string(LARK_SHOT_DIR) + "/achievement-rows.png";
    ASSERT_EQ(0,
              larktest::RunShotOverTown(
                  shotPath, "", LARK_DATA_DIR, [] { return std::make_unique<RowsGame>(); }, kOpenFrame + 30));
    EXPECT_EQ(RowsGame::texts, (std::vector<std::string>{"0/1 +100", "5/15 ", "400/400 "}));
    EXPECT_EQ(RowsGame::rewardsLoaded, (std::vector<bool>{true, true, true}));
    const Shot shot(shotPath);
    ASSERT_TRUE(shot.Valid());
    // data/sprites/kiss.json: the rows (#e8dcb8), one under the other; the
    // medals: bronze (#c07838) on the second and third rows, gold (#f0c830) on the third.
    for (int row = 0; row < 3; ++row)
        EXPECT_GT(shot.Count(180, 120 + 110 * row, 780, 210 + 110 * row, Colour{0xe8, 0xdc, 0xb8}, 16), 20000)
            << "row " << row;
    EXPECT_EQ(shot.Count(288, 182, 372, 206, Colour{0xc0, 0x78, 0x38}, 16), 0) << "no medal on the first row";
    EXPECT_GT(shot.Count(288, 292, 312, 316, Colour{0xc0, 0x78, 0x38}, 16), 100) << "bronze on the second";
    EXPECT_GT(shot.Count(348, 402, 372, 426, Colour{0xf0, 0xc8, 0x30}, 16), 100) << "gold on the third";
}

}  // namespace
