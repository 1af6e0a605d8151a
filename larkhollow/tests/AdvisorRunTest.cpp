// The tutorial's advisor in a headless run of the program: a player saved
// at tutorial step 3 (the user folder prepared with larktool, the intro
// story finished) comes back to the own town, whose tutorial shows the
// advisor's page for that step. A tap on the page fades it; the page is one
// the player may bring back, so it waits, and a tap on the advisor brings
// it back. The page's screenshot is kept beside the test binary and read
// back. Its own binary: one program run per process.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "game/application/Game.h"
#include "game/contracts/TownWindows.h"
#include "game/gui/GUIStack.h"
#include "game/gui/TutorialPopupGui.h"
#include "game/player/Player.h"
#include "game/states/GS_Shire.h"
#include "larkhollow/tests/HeadlessRun.h"
#include "larkhollow/tests/Screenshot.h"
#include "master_libs/Kesto/testing/TempDir.h"

namespace {

using larktest::Colour;
using larktest::Shot;

constexpr int kShotFrame = 401;
constexpr int kFadedFrame = 500;
constexpr int kBackFrame = 520;
constexpr int kFrames = 530;
// The page and the advisor of the tutorial layout (data/gui/level90.json)
// at the bottom of a 960 x 640 screen.
constexpr const char* kScript =
    "401 shot advisor\n"
    "410 down 1 600 530\n"
    "412 up 1 600 530\n"
    "505 down 1 120 540\n"
    "507 up 1 120 540\n";

game::CTutorialPopupGui* Advisor() {
    if (!game::GUIStack::HasInstance()) return nullptr;
    return dynamic_cast<game::CTutorialPopupGui*>(
        game::GUIStack::GetInstance()->FindGuiByLayout(game::CTutorialPopupGui::kLayout));
}

class AdvisorGame : public Game {
public:
    void Frame() override {
        Game::Frame();
        ++frames;
        const game::CTutorialPopupGui* advisor = Advisor();
        if (frames == kShotFrame) {
            auto* town = dynamic_cast<game::GS_Shire*>(GetCurrentState());
            inTown = town != nullptr && !town->IsIntroMode();
            highlight =
                town != nullptr && town->GetHud() != nullptr ? town->GetHud()->GetHighlightedMenuItem() : 9;
            key = advisor != nullptr ? advisor->GetTextKey() : "";
            shownStep = advisor != nullptr ? advisor->GetStep() : -9;
        }
        if (frames == kFadedFrame) {
            fadedWaits = advisor != nullptr && advisor->GetCloseTimer() == 0 && advisor->GetPageAlpha() == 0;
            if (const CPlayer* player = CPlayer::GetInstance())
                stepAfterFade = player->GetRecord().GetTutorialStep();
        }
        if (frames == kBackFrame) back = advisor != nullptr && advisor->GetCloseTimer() == -1;
    }

    static inline int frames = 0;
    static inline bool inTown = false;
    static inline int highlight = 9;
    static inline std::string key;
    static inline int shownStep = -9;
    static inline bool fadedWaits = false;
    static inline int stepAfterFade = -9;
    static inline bool back = false;
};

TEST(AdvisorRun, AStepThreePlayerSeesTheAdvisorsPageOverTheTownWhichWaitsAfterItsFade) {
    const kesto_test::TempDir dir;
    const std::string user = dir / "user";
    std::filesystem::create_directories(user);
    std::filesystem::copy(std::string(LARK_TUTORIAL_USER_DIR) + "/documents", user + "/documents",
                          std::filesystem::copy_options::recursive);
    const std::string shot = std::string(LARK_SHOT_DIR) + "/advisor-run.png";
    const std::string pageShot = std::string(LARK_SHOT_DIR) + "/advisor.png";
    const std::string script = dir / "input.txt";
    std::ofstream(script) << kScript;
    ASSERT_EQ(0, larktest::RunScripted(kFrames, 16, shot, user, LARK_DATA_DIR, script, [] {
                  return larktest::WithServices(std::make_unique<AdvisorGame>());
              }));
    ASSERT_TRUE(AdvisorGame::inTown) << "the own town did not show by frame " << kShotFrame;
    EXPECT_EQ(AdvisorGame::key, "STR_TUTFPP_021");
    EXPECT_EQ(AdvisorGame::shownStep, 3);
    EXPECT_EQ(AdvisorGame::highlight, -1) << "only the menu steps highlight the menu";
    EXPECT_TRUE(AdvisorGame::fadedWaits);
    EXPECT_EQ(AdvisorGame::stepAfterFade, 3);
    EXPECT_TRUE(AdvisorGame::back) << "the advisor did not bring the page back";

    const Shot page(pageShot);
    ASSERT_TRUE(page.Valid());
    // The speech bubble (data/sprites/tutorialui.json), its text and the advisor done talking.
    EXPECT_GT(page.Count(230, 460, 810, 600, Colour{0xf8, 0xf0, 0xdc}, 20), 40000) << "bubble";
    EXPECT_GT(page.Count(240, 460, 660, 560, Colour{0x40, 0x20, 0x10}, 40), 200) << "text";
    EXPECT_GT(page.Count(50, 450, 190, 630, Colour{0x5a, 0xa0, 0x50}, 30), 5000) << "advisor done talking";
}

}  // namespace
