// The town HUD in a headless run of the program: once the own town shows
// (the player past the tutorial) the HUD stands at the screen's bottom
// corners with the cross-promotion button under the info bar; a scripted
// tap on the menu button opens the main menu bar, on which a highlight the
// quest manager asks shows; its shop entry opens the shop, the back key
// closes it, and its friend-world entry takes the player to the world map.
// The screenshots are kept beside the test binary and read back. Its own
// binary: one program run per process.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "game/application/Game.h"
#include "game/gui/GUIStack.h"
#include "game/gui/ShireMenuGui.h"
#include "game/player/Player.h"
#include "game/quests/QuestManager.h"
#include "game/states/GS_Loading.h"
#include "game/states/GS_Shire.h"
#include "larkhollow/tests/HeadlessRun.h"
#include "larkhollow/tests/Screenshot.h"
#include "master_libs/Kesto/testing/TempDir.h"

namespace {

using larktest::Colour;
using larktest::Shot;

constexpr int kTutorialFrame = 425;
constexpr int kHighlightFrame = 460;
constexpr int kMenuFrame = 470;
constexpr int kShopFrame = 500;
constexpr int kClosedFrame = 530;
constexpr int kWorldFrame = 552;
constexpr int kFrames = 560;
// data/gui/level31.json (the HUD: the menu button at the bottom right) and
// level29.json (the menu bar: its first cell centred at (896, 224), one
// entry every 70 pixels: shop, friend world, ...).
constexpr const char* kScript =
    "430 shot hud\n"
    "440 down 1 896 568\n"
    "442 up 1 896 568\n"
    "470 shot menu\n"
    "480 down 1 896 224\n"
    "482 up 1 896 224\n"
    "505 key back\n"
    "540 down 1 896 294\n"
    "542 up 1 896 294\n";
// The quest manager's menu flag 2: the edit entry (kind 2).
constexpr int kEditFlag = 2;

game::GS_Shire* Town(game::GameState* state) {
    return dynamic_cast<game::GS_Shire*>(state);
}

const game::CShireMenuGui* MenuOf(game::GS_Shire* town) {
    if (town == nullptr) return nullptr;
    for (game::CGui* window : game::GUIStack::GetInstance()->GetWindows())
        if (auto* menu = dynamic_cast<game::CShireMenuGui*>(window)) return menu;
    return nullptr;
}

class HudGame : public Game {
public:
    void Frame() override {
        Game::Frame();
        ++frames;
        game::GS_Shire* town = Town(GetCurrentState());
        if (frames == kTutorialFrame && town != nullptr && !town->IsIntroMode()) {
            // A returning player: every menu entry reacts.
            if (CPlayer* player = CPlayer::GetInstance())
                player->GetRecord().SetTutorialStep(CPlayer::kTutorialDone);
            townUp = true;
        }
        if (frames == kHighlightFrame) {
            if (CQuestManager* quests = CQuestManager::GetInstance())
                quests->SetMenuHighlight(kEditFlag, true);
        }
        if (frames == kMenuFrame && town != nullptr) {
            menuOpen = town->GetHud() != nullptr && town->GetHud()->IsMenuOpen();
            if (const game::CShireMenuGui* menu = MenuOf(town)) {
                for (const auto& item : menu->GetItems())
                    if ((item->flags & game::CShireMenuGui::kHighlightBit) != 0) highlighted = item->id;
            }
        }
        if (frames == kShopFrame) shopOpen = larktest::FindShop(GetCurrentState()) != nullptr;
        if (frames == kClosedFrame) shopClosed = town != nullptr && larktest::FindShop(town) == nullptr;
        if (frames >= kWorldFrame && !toWorld) {
            const auto* loading = dynamic_cast<const game::GS_Loading*>(GetCurrentState());
            toWorld = loading != nullptr && loading->GetMapName() == "world";
        }
    }

    static inline int frames = 0;
    static inline bool townUp = false;
    static inline bool menuOpen = false;
    static inline int highlighted = -1;
    static inline bool shopOpen = false;
    static inline bool shopClosed = false;
    static inline bool toWorld = false;
};

TEST(HudRun, TheMenuButtonOpensTheMenuBarWhoseEntriesOpenTheShopAndTheWorldMap) {
    LARK_TEST_SET_ONLY();
    const kesto_test::TempDir dir;
    const std::string user = dir / "user";
    const std::string shot = std::string(LARK_SHOT_DIR) + "/hud-run.png";
    const std::string hudShot = std::string(LARK_SHOT_DIR) + "/hud.png";
    const std::string menuShot = std::string(LARK_SHOT_DIR) + "/menu.png";
    const std::string script = dir / "input.txt";
    std::ofstream(script) << kScript;
    const std::string frames = std::to_string(kFrames);
    ASSERT_EQ(0, larktest::RunInProcess({"--headless", "--frames", frames.c_str(), "--draw-every", "16",
                                         "--size", "960x640", "--screenshot", shot.c_str(), "--user-dir",
                                         user.c_str(), "--data", LARK_DATA_DIR, "--input", script.c_str()},
                                        [] { return larktest::WithServices(std::make_unique<HudGame>()); }));
    ASSERT_TRUE(HudGame::townUp) << "the own town did not show by frame " << kTutorialFrame;
    EXPECT_TRUE(HudGame::menuOpen);
    EXPECT_EQ(HudGame::highlighted, game::CShireMenuGui::kEdit) << "the quest manager's highlight";
    EXPECT_TRUE(HudGame::shopOpen) << "the shop entry";
    EXPECT_TRUE(HudGame::shopClosed) << "the back key";
    EXPECT_TRUE(HudGame::toWorld) << "the friend-world entry";

    // Colours of data/sprites/hud_ui.json; white captions.
    const Colour kWhite{255, 255, 255};
    const Colour kMoreGames{0xe0, 0xa0, 0x20};
    const Shot hud(hudShot);
    ASSERT_TRUE(hud.Valid());
    EXPECT_GT(hud.Count(846, 606, 946, 630, kWhite, 40), 20) << "menu caption";
    EXPECT_GT(hud.Count(14, 606, 114, 630, kWhite, 40), 20) << "quests caption";
    EXPECT_GT(hud.Count(24, 86, 96, 158, kMoreGames, 16), 1500) << "cross-promotion button";
    const Shot menu(menuShot);
    ASSERT_TRUE(menu.Valid());
    const struct {
        const char* name;
        int top;
        Colour colour;
    } entries[] = {{"shop", 196, {0xd0, 0x80, 0x30}}, {"friend world", 266, {0x50, 0x80, 0xd0}}};
    for (const auto& e : entries)
        EXPECT_GT(menu.Count(852, e.top, 940, e.top + 56, e.colour, 16), 1000) << e.name;
    EXPECT_GT(menu.Count(846, 152, 946, 182, kWhite, 40), 20) << "menu title";
    // The highlighted edit entry under its pale highlight frame (hud_ui.json's
    // "highlight", half strength over the entry), the sparkle's few sparks
    // circling it.
    const Colour kHighlighted{0xcf, 0xae, 0x8e};
    EXPECT_GT(menu.Count(852, 406, 940, 462, kHighlighted, 24), 800) << "the edit entry's highlight";
}

}  // namespace
