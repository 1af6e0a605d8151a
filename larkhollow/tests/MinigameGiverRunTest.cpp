// The frog pond's minigame giver in a headless run of the program, over the
// demo town of a player past the tutorial whose pond quest is done (a user
// folder larktool writes from users/). The town's resume places the giver:
// it hops between the demo town's doors until the camera sees it, then
// shows itself and walks, and its entry is in the HUD's menu. The run takes a screenshot (kept beside the
// test binary) with the giver in view and checks its figure there; the giver's menu action reaches the
// session's pond screens, which open the pond selection. A second run opens
// the shop with the giver in town: its lottery button shows, and a tap on it
// opens the pond selection. Its own binary: one program run per process.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game/actors/MinigameGiver.h"
#include "game/actors/QuestGiver.h"
#include "game/application/Game.h"
#include "game/contracts/MinigameScreens.h"
#include "game/contracts/Session.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIStack.h"
#include "game/gui/ShireHudGui.h"
#include "game/gui/ShireMenuGui.h"
#include "game/map/GameMap.h"
#include "game/map/IsoRenderer.h"
#include "game/minigames/pond/PondSelection.h"
#include "game/states/GS_BuyElementState.h"
#include "game/states/GS_Shire.h"
#include "game/states/GameStateMachine.h"
#include "game/states/NewMarketGui2.h"
#include "larkhollow/tests/HeadlessRun.h"
#include "larkhollow/tests/Screenshot.h"
#include "master_libs/Kesto/testing/TempDir.h"

namespace {

using larktest::Colour;
using larktest::Shot;

constexpr int kPondGiver = 50315;
constexpr int kShotFrame = 1400;
constexpr int kFrames = 1420;
constexpr int kShopShotFrame = 1440;
constexpr int kShopFrames = 1500;
// data/sprites/frog_keeper_walk.json
const Colour kKeeper{0x7a, 0x2f, 0xa8};
// data/gui/level36.json: lottery_look
const Colour kLotteryLook{0x30, 0x70, 0xa0};

// A kept shot.
std::string Picture(const std::string& stem) {
    return std::string(LARK_SHOT_DIR) + "/" + stem + ".png";
}

class GiverGame : public Game {
public:
    void Frame() override {
        Game::Frame();
        ++frames;
        auto* town = dynamic_cast<game::GS_Shire*>(GetCurrentState());
        game::CGameMap* map = game::CGameMap::GetInstance();
        if (town == nullptr || town->IsIntroMode() || map == nullptr || !map->IsLoaded()) return;
        if (townFrame < 0) townFrame = frames;
        auto* giver = dynamic_cast<game::CWorkerMinigameGiver*>(map->FindMinigameWorker(kPondGiver));
        if (giver == nullptr) return;
        ++giverFrames;
        givers = 0;
        for (const auto& worker : map->GetWorkers()) givers += worker->IsMinigameWorker() ? 1 : 0;
        questId = giver->GetQuestId();
        if (giver->IsVisible()) {
            shown = true;
            tiles.insert(giver->GetColumnAndRow());
        }
        if (frames == kShotFrame - 2) {
            // The quest givers waiting at the same door hide the keeper under
            // their markers: they go before the shot, which is the keeper's.
            std::vector<int> quests;
            for (const auto& worker : map->GetWorkers()) {
                const auto* other = dynamic_cast<const game::CWorkerQuestGiver*>(worker.get());
                if (other != nullptr && !worker->IsMinigameWorker() && other->GetQuestId() >= 0)
                    quests.push_back(other->GetQuestId());
            }
            for (int id : quests) map->DismissQuestWorkers(id);
        }
        if (frames == kShotFrame) {
            const game::CIsoRenderer& iso = *map->GetIsoRenderer();
            shownAtShot = giver->IsVisible() && giver->GetAlpha() == 255 &&
                          giver->IsOnScreen(iso.GetOrigin(), iso.GetZoom());
            atShot = giver->GetScreenPosition(iso.GetOrigin(), iso.GetZoom());
            pondReady = GetSession().townHudServices.IsPondGameReady();
        }
        if (frames == kShotFrame + 1) {
            auto* hud = town->GetHud() != nullptr
                            ? dynamic_cast<game::CShireHudGui*>(town->GetHud()->GetWindow())
                            : nullptr;
            const game::CShireMenuGui* menu = hud != nullptr ? hud->GetMenu() : nullptr;
            if (menu != nullptr) {
                for (const auto& item : menu->GetItems()) {
                    if (item->id == kPondGiver) menuCaption = item->textKey;
                }
            }
        }
        if (shopping) {
            Shop();
            return;
        }
        if (frames == kShotFrame + 2) {
            giver->OnMenuItem(game::CWorkerMinigameGiver::kMenuLocation);
            menuOpenedPond = !GetSession().minigameScreens.CanOpenPond();
        }
    }
    // The shop, opened once the giver walks; its lottery button tapped
    // after the shot.
    void Shop() {
        if (frames == kShotFrame)
            game::OpenBuyState(*this, 0, kSubcategoryDecorations, 0, game::GS_BuyElementState::kShopOrigin, 0,
                               false);
        auto* shop = dynamic_cast<game::CNewMarketGui2*>(game::GUIStack::GetInstance()->FindGuiByLayout(35));
        game::GS_Shire* town = larktest::ShownTown(GetCurrentState());
        if (frames == kShopShotFrame + 10 && town != nullptr) {
            // The selection's close: back to the shop's tab it came from.
            if (auto* pond = dynamic_cast<game::GS_Pond*>(town->GetCurrentSubState())) {
                pondClosed = true;
                pond->Close();
            }
        }
        if (frames == kShopShotFrame + 40)
            shopCategoryAfterPond = shop != nullptr ? shop->GetFilterValue() : -1;
        if (shop == nullptr || frames != kShopShotFrame + 2) return;
        for (const int zone :
             {game::CNewMarketGui2::kLotteryButton, game::CNewMarketGui2::kLotteryCoolingButton}) {
            if (shop->GetLayout()->IsElementEnabled(zone)) lotteryButton = zone;
        }
        if (lotteryButton != 0) shop->OnButtonClicked(lotteryButton);
        shopOpenedPond = !GetSession().minigameScreens.CanOpenPond();
    }

    static inline bool shopping = false;
    static inline int lotteryButton = 0;
    static inline bool shopOpenedPond = false;
    static inline bool pondClosed = false;
    static inline int shopCategoryAfterPond = -2;
    static inline int frames = 0;
    static inline int townFrame = -1;
    static inline int giverFrames = 0;
    static inline int givers = 0;
    static inline int questId = 0;
    static inline bool shown = false;
    static inline bool shownAtShot = false;
    static inline bool pondReady = false;
    static inline bool menuOpenedPond = false;
    static inline std::string menuCaption;
    static inline kesto::core::Vector2f atShot;
    static inline std::set<std::pair<int, int>> tiles;
};

// The game over the giver's user folder for `frames` frames, shot `stem`
// taken at `shotFrame` and kept as `<stem>.png` (read back with Picture).
// The player's first day brings the daily reward: its window's OK
// (data/gui/level8.json, element 56) closes it.
int RunGiverGame(int frames, int shotFrame, const std::string& stem) {
    const kesto_test::TempDir dir;
    const std::string user = dir / "user";
    std::filesystem::create_directories(user);
    std::filesystem::copy(LARK_GIVER_USER_DIR, user + "/documents", std::filesystem::copy_options::recursive);
    std::filesystem::remove(Picture(stem));
    const std::string script = dir / "input.txt";
    std::ofstream(script) << "700 down 1 524 482\n702 up 1 524 482\n"
                          << shotFrame << " shot " << stem << "\n";
    return larktest::RunScripted(frames, 16, std::string(LARK_SHOT_DIR) + "/" + stem + "-run.png", user,
                                 LARK_DATA_DIR, script,
                                 [] { return larktest::WithServices(std::make_unique<GiverGame>()); });
}

TEST(MinigameGiverRun, ThePondGiverWalksInTheDemoTownOnceItsQuestIsDone) {
    LARK_TEST_SET_ONLY();
    ASSERT_EQ(0, RunGiverGame(kFrames, kShotFrame, "minigame-giver"));
    ASSERT_GE(GiverGame::townFrame, 0) << "the own town never showed";
    ASSERT_GT(GiverGame::giverFrames, 0) << "no pond giver on the map";
    EXPECT_EQ(1, GiverGame::givers) << "one giver per minigame-worker template";
    EXPECT_EQ(-1, GiverGame::questId);
    EXPECT_TRUE(GiverGame::shown) << "the giver never came into view";
    EXPECT_GE(GiverGame::tiles.size(), 2u) << "the giver never walked";
    EXPECT_EQ(game::CWorkerMinigameGiver::kMenuCaption, GiverGame::menuCaption)
        << "no entry in the HUD's menu";
    EXPECT_TRUE(GiverGame::menuOpenedPond) << "the menu entry opened no pond selection";
    EXPECT_TRUE(GiverGame::pondReady) << "a giver never played marks the HUD's menu";

    // The giver's figure in the kept shot, where the map drew it.
    ASSERT_TRUE(GiverGame::shownAtShot) << "the giver was not in view at the shot";
    const Shot frame(Picture("minigame-giver"));
    ASSERT_TRUE(frame.Valid());
    const int x = static_cast<int>(GiverGame::atShot.x);
    const int y = static_cast<int>(GiverGame::atShot.y);
    EXPECT_GT(frame.Count(x - 20, y - 45, x + 20, y + 5, kKeeper, 20), 60) << "no frog keeper at the giver";
    EXPECT_LT(frame.Count(0, 0, 960, 640, kKeeper, 20), 3000) << "the keeper's colour elsewhere";
}

TEST(MinigameGiverRun, TheShopsLotteryButtonOpensThePondOfTheGiverInTown) {
    LARK_TEST_SET_ONLY();
    GiverGame::shopping = true;
    ASSERT_EQ(0, RunGiverGame(kShopFrames, kShopShotFrame, "shop-lottery"));
    ASSERT_GT(GiverGame::giverFrames, 0) << "no pond giver on the map";
    // The giver's pond has never been played: no cooldown.
    EXPECT_EQ(GiverGame::lotteryButton, game::CNewMarketGui2::kLotteryButton);
    EXPECT_TRUE(GiverGame::shopOpenedPond) << "the lottery button opened no pond selection";
    ASSERT_TRUE(GiverGame::pondClosed);
    EXPECT_EQ(GiverGame::shopCategoryAfterPond, kSubcategoryDecorations)
        << "closing the selection did not return to the shop's tab";
    const Shot frame(Picture("shop-lottery"));
    ASSERT_TRUE(frame.Valid());
    // data/gui/level36.json: the lottery button (zone 122, its look
    // lottery_look) under the tab strip.
    EXPECT_GT(frame.Count(20, 506, 140, 550, kLotteryLook, 24), 2000) << "no lottery button";
}

}  // namespace
