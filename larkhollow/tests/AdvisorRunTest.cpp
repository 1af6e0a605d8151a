// The tutorial's advisor in headless runs of the program, for players
// saved in the tutorial (user folders prepared with larktool, the intro
// story finished) who come back to the own town, whose tutorial shows the
// advisor's page for their step. At step 3 a tap on the page fades it; the
// page is one the player may bring back, so it waits, and a tap on the
// advisor brings it back. At step 8 the page's OK steps the tutorial on to
// its end; on the way, step 9 brings up the town name popup. The
// screenshots are kept beside the test binary and read back. Its own
// binary: one program run per case.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "game/application/Game.h"
#include "game/contracts/TownWindows.h"
#include "game/gui/EnterNamePopupGui.h"
#include "game/gui/GUIStack.h"
#include "game/gui/TutorialPopupGui.h"
#include "game/player/Player.h"
#include "game/states/GS_EnterName.h"
#include "game/states/GS_Shire.h"
#include "game/states/GameStateMachine.h"
#include "larkhollow/tests/HeadlessRun.h"
#include "larkhollow/tests/Screenshot.h"
#include "master_libs/Kesto/testing/TempDir.h"

namespace {

using larktest::Colour;
using larktest::Shot;

constexpr int kShotFrame = 401;
constexpr int kFadedFrame = 500;
constexpr int kBackFrame = 520;
constexpr int kAdvisorRunFrames = 530;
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

// A copy of the prepared user folder of tutorial step `step` in `dir`.
std::string PreparedUser(const kesto_test::TempDir& dir, int step) {
    const std::string user = dir / "user";
    std::filesystem::create_directories(user);
    std::filesystem::copy(
        std::string(LARK_TUTORIAL_USERS_DIR) + "/tutorial-step-" + std::to_string(step) + "/documents",
        user + "/documents", std::filesystem::copy_options::recursive);
    return user;
}

TEST(AdvisorRun, AStepThreePlayerSeesTheAdvisorsPageOverTheTownWhichWaitsAfterItsFade) {
    LARK_TEST_SET_ONLY();
    const kesto_test::TempDir dir;
    const std::string user = PreparedUser(dir, 3);
    const std::string shot = std::string(LARK_SHOT_DIR) + "/advisor-run.png";
    const std::string pageShot = std::string(LARK_SHOT_DIR) + "/advisor.png";
    const std::string script = dir / "input.txt";
    std::ofstream(script) << kScript;
    ASSERT_EQ(0, larktest::RunScripted(kAdvisorRunFrames, 16, shot, user, LARK_DATA_DIR, script, [] {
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

constexpr int kNameFrame = 490;
constexpr int kNameFrames = 500;
// The page's OK zone (data/gui/level90.json) at the bottom of the screen.
constexpr const char* kNameStepScript =
    "410 down 1 740 583\n"
    "412 up 1 740 583\n"
    "490 shot tutorial-name\n";

game::GS_EnterName* NameEntryOver(game::GameState* state) {
    auto* town = dynamic_cast<game::GS_Shire*>(state);
    if (town == nullptr) return nullptr;
    for (const auto& sub : town->GetSubStates().GetStates())
        if (auto* entry = dynamic_cast<game::GS_EnterName*>(sub.get())) return entry;
    return nullptr;
}

class NameStepGame : public Game {
public:
    void Frame() override {
        Game::Frame();
        ++frames;
        const game::CTutorialPopupGui* advisor = Advisor();
        if (frames == kShotFrame) {
            key = advisor != nullptr ? advisor->GetTextKey() : "";
            okShown = advisor != nullptr && !advisor->IsReopenable();
        }
        if (frames == kNameFrame) {
            advisorGone = advisor == nullptr;
            const game::GS_EnterName* entry = NameEntryOver(GetCurrentState());
            const game::CEnterNamePopupGui* popup = entry != nullptr ? entry->GetWindow() : nullptr;
            popupShown = popup != nullptr && game::GUIStack::GetInstance()->Contains(popup);
            defaultName = popup != nullptr && popup->UsesDefaultName();
            sparkle = popup != nullptr && popup->GetSparkle() != nullptr;
            if (const CPlayer* player = CPlayer::GetInstance()) step = player->GetRecord().GetTutorialStep();
        }
    }

    static inline int frames = 0;
    static inline std::string key;
    static inline bool okShown = false;
    static inline bool advisorGone = false;
    static inline bool popupShown = false;
    static inline bool defaultName = false;
    static inline bool sparkle = false;
    static inline int step = -9;
};

TEST(AdvisorRun, TheNameStepsPageStepsTheTutorialOnAndBringsUpTheTownNamePopup) {
    const kesto_test::TempDir dir;
    const std::string user = PreparedUser(dir, 8);
    const std::string shot = std::string(LARK_SHOT_DIR) + "/tutorial-name-run.png";
    const std::string script = dir / "input.txt";
    std::ofstream(script) << kNameStepScript;
    ASSERT_EQ(0, larktest::RunScripted(kNameFrames, 16, shot, user, LARK_DATA_DIR, script, [] {
                  return larktest::WithServices(std::make_unique<NameStepGame>());
              }));
    EXPECT_EQ(NameStepGame::key, "STR_TUTFPP_004");
    EXPECT_TRUE(NameStepGame::okShown);
    EXPECT_TRUE(NameStepGame::advisorGone) << "the advisor did not close at the tutorial's end";
    EXPECT_GE(NameStepGame::step, 12);
    EXPECT_TRUE(NameStepGame::popupShown) << "no town name popup at step 9";
    EXPECT_TRUE(NameStepGame::defaultName);
    EXPECT_TRUE(NameStepGame::sparkle);

    const Shot popup(std::string(LARK_SHOT_DIR) + "/tutorial-name.png");
    ASSERT_TRUE(popup.Valid());
    // The popup's frame (data/gui/level10.json) and the default name in its field.
    EXPECT_GT(popup.Count(230, 130, 730, 460, Colour{0xf0, 0xe0, 0xc0}, 30), 50000) << "frame";
    EXPECT_GT(popup.Count(290, 270, 670, 326, Colour{0x40, 0x20, 0x10}, 40), 40) << "default name";
}

}  // namespace
