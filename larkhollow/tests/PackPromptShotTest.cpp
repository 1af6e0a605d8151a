// A player whose own town holds an element from a content pack this device
// lacks, offline, in a headless run of the program: the user folder's town is
// the shipped "wintergate", so the town comes up with a placeholder and the
// town state tells the player at once that the needed content cannot be
// downloaded. The screenshot is kept and read back. Its own binary: one
// program run per process.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "datarecords/entities/types/CMapStateEntity.h"
#include "game/application/Game.h"
#include "game/contracts/GameHost.h"
#include "game/core/framework/StringMgr.h"
#include "game/map/GameMap.h"
#include "game/states/GS_PopupState.h"
#include "game/states/GS_Shire.h"
#include "game/states/GameStateMachine.h"
#include "larkhollow/tests/HeadlessRun.h"
#include "larkhollow/tests/Screenshot.h"
#include "master_libs/Kesto/testing/TempDir.h"

namespace {

using larktest::Colour;
using larktest::Shot;

// The game, noting after each frame what the shown town holds and which
// popup state its town state shows.
class WatchedGame : public Game {
public:
    void Frame() override {
        Game::Frame();
        game::GS_Shire* town = larktest::ShownTown(GetCurrentState());
        if (town == nullptr) return;
        const game::CGameMap* map = game::CGameMap::GetInstance();
        if (townFrame < 0) townFrame = renderCount;
        placeholders = map->ArePlaceholdersBuilt();
        townName = map->GetTownRecord().GetTownName();
        for (const auto& state : town->GetSubStates().GetStates()) {
            const auto* popup = dynamic_cast<const game::GS_PopupState*>(state.get());
            if (popup == nullptr) continue;
            if (popupFrame < 0) popupFrame = renderCount;
            popupText = popup->GetText();
        }
        if (StringMgr::HasInstance()) {
            expectedText =
                StringMgr::GetInstance()->GetString(kesto::String("STR_POPUP_NO_INTERNET_FOR_NEEDED_DLC"));
        }
    }
    static inline int townFrame = -1;
    static inline int popupFrame = -1;
    static inline bool placeholders = false;
    static inline std::string townName;
    static inline std::string popupText;
    static inline std::string expectedText;
};

TEST(PackPromptShot, AnOwnTownThatNeedsAMissingPackSaysItCannotBeDownloadedOffline) {
    const kesto_test::TempDir dir;
    const std::string user = dir / "user";
    // The player's saved town is the shipped pack town.
    std::filesystem::create_directories(user + "/documents");
    std::filesystem::copy_file(std::string(LARK_DATA_DIR) + "/entities/wintergate",
                               user + "/documents/gamemap1");
    // Kept beside the test binary for a look.
    const std::string shotPath = std::string(LARK_SHOT_DIR) + "/pack-prompt.png";
    std::filesystem::remove(shotPath);
    // No network: the device's answer is left unset. Only the screenshot is
    // read: the run draws every 8th frame and the last two.
    ASSERT_EQ(0, larktest::RunInProcess(
                     {"--headless", "--frames", "470", "--draw-every", "8", "--size", "960x640",
                      "--screenshot", shotPath.c_str(), "--user-dir", user.c_str(), "--data", LARK_DATA_DIR},
                     [] { return larktest::WithServices(std::make_unique<WatchedGame>()); }));

    ASSERT_GE(WatchedGame::townFrame, 0) << "the own town never showed";
    EXPECT_EQ("Wintergate", WatchedGame::townName) << "not the player's saved town";
    EXPECT_TRUE(WatchedGame::placeholders) << "the pack's element was built";
    EXPECT_LE(WatchedGame::popupFrame, WatchedGame::townFrame + 2) << "the town's first updates decide";
    ASSERT_FALSE(WatchedGame::expectedText.empty());
    EXPECT_EQ(WatchedGame::expectedText, WatchedGame::popupText);

    const Shot shot(shotPath);
    ASSERT_TRUE(shot.Valid());
    ASSERT_EQ(960, shot.width);
    // The generic popup (data/gui/level67.json): its light frame (180, 120)
    // 600 x 400 with the message in dark ink and its one green button, over
    // the dimmed town.
    const Colour frame{0xf0, 0xe0, 0xc0};
    const Colour ink{0x40, 0x20, 0x10};
    const Colour button{0x60, 0xa0, 0x40};
    EXPECT_GT(shot.Count(180, 120, 780, 520, frame, 8), 200000) << "no popup frame";
    EXPECT_EQ(0, shot.Count(0, 0, 960, 110, frame, 8) + shot.Count(0, 530, 960, 640, frame, 8))
        << "frame colour outside the popup";
    EXPECT_GT(shot.Count(220, 160, 740, 360, ink, 24), 300) << "no message";
    EXPECT_GT(shot.Count(380, 430, 580, 490, button, 8), 10000) << "no OK button";
    EXPECT_GT(shot.Count(0, 540, 960, 640, Colour{0x12, 0x20, 0x0e}, 16), 50000) << "the town is not dimmed";
}

}  // namespace
