// A whack-a-worm round over the town in a headless run of the program: once
// the town shows, the session's round maker makes a round and it is pushed
// on the town's sub-states. Every worm that is up is tapped through the
// game's touch input; once, the use button spends the one magic whirl charge
// a new player holds on the worms that are up; the pause menu is opened and
// closed with its button, and the game's pause asks to resume. When the
// round is over its result popup is answered, the completion popup comes
// up, the state is suspended and resumed under it, and its button ends the
// round. Named
// shots keep the field in play and the completion popup; the coins credited
// and the rounds played and charges kept in the user folder are read back.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "datarecords/tamsa/RecordDB.h"
#include "game/application/Game.h"
#include "game/contracts/Purse.h"
#include "game/contracts/Session.h"
#include "game/features/MinigameMenuLayout.h"
#include "game/gui/FlyingIconOverGuiManager.h"
#include "game/gui/GUIStack.h"
#include "game/gui/MinigameMenuGui.h"
#include "game/gui/PopupGui.h"
#include "game/minigames/whackaworm/WhackAWormScreen.h"
#include "game/minigames/whackaworm/WormCompletePopup.h"
#include "game/states/GS_Shire.h"
#include "larkhollow/tests/HeadlessRun.h"
#include "larkhollow/tests/Screenshot.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/core/Random.h"

namespace {

using game::CWhackAWormCompleteGui;
using game::CWhackAWormGui;
using game::CWorm;
using game::CWormPlayfield;
using larktest::Colour;
using larktest::Shot;

constexpr int kOpenFrame = 400;
constexpr int kShotFrame = kOpenFrame + 300;
constexpr int kWhirlFrame = kShotFrame + 40;
// Into the whirl's show, its flower burst ringing out: the seeded round's
// whirl starts once the wave's intro is over, about 90 frames after kWhirlFrame.
constexpr int kWhirlShotFrame = kWhirlFrame + 105;
// The pause menu opened and closed with its button, then the game's pause
// with its resume question.
// Each step waits for the one before: the first once the whirl is over and
// the round plays, the others 10 frames apart.
constexpr int kStepFrames = 10;
// The result popup is answered from here on, so the completion popup's shot
// and button come at known frames.
constexpr int kResultFrame = 2500;
constexpr int kPopupShotFrame = kResultFrame + 90;
constexpr int kOkFrame = kResultFrame + 150;
constexpr int kFrames = kOkFrame + 60;
constexpr int kTapEvery = 6;

int ReadStored(const char* name) {
    tamsa::RecordDB db(kesto::System::GetUserFolder(name));
    db.Load();
    return db.Get(name).GetInt(-1);
}

class RoundGame : public Game {
public:
    void Frame() override {
        ++frame;
        Game::Frame();
        game::GS_Shire* town = larktest::ShownTown(GetCurrentState());
        if (town == nullptr) return;
        if (!pushed && frame >= kOpenFrame) {
            pushed = true;
            // The program seeds the shared generator from the clock: the
            // round's draws are made the same in every run.
            kesto::core::RandomSeedWith(11);
            game::GameState* made = GetSession().wormRounds.MakeRound(GetSession(), 0);
            round = dynamic_cast<game::GS_WhackAWorm*>(made);
            if (made != nullptr) town->PushSubState(made, true, 0, false);
            return;
        }
        if (!pushed) return;
        if (releasePending) {
            OnTouchReleased(1, tapX, tapY);
            releasePending = false;
            return;
        }
        const game::GUIStack* windows = game::GUIStack::GetInstance();
        auto* popup =
            dynamic_cast<CWhackAWormCompleteGui*>(windows->FindGuiByLayout(CWhackAWormCompleteGui::kLayout));
        if (popup != nullptr) {
            OnPopup(*popup);
            return;
        }
        auto* window = dynamic_cast<CWhackAWormGui*>(windows->FindGuiByLayout(CWhackAWormGui::kPhoneLayout));
        if (window == nullptr || window->GetPlayfield() == nullptr) {
            if (popupSeen) roundGone = true;
            return;
        }
        if (!shown) firstCharges = window->GetMagicWhirls();
        shown = true;
        // Full screen and modal: nothing of the town over the round.
        for (game::CGui* bar : {town->GetPlayerStatusWindow(), town->GetHudWindow()})
            if (bar != nullptr && windows->Contains(bar)) townBarOverRound = true;
        const CWormPlayfield& field = *window->GetPlayfield();
        bundleCoins = field.GetBundle().coins;
        mostIcons = std::max(mostIcons, static_cast<int>(window->GetFlyingIcons().GetIcons().size()));
        if (window->IsWhirlRunning() && window->GetFlowerBurst() != nullptr) burstInWhirl = true;
        if (frame == kWhirlShotFrame) burstAtShot = window->GetFlowerBurst() != nullptr;
        if (resultSeen && !window->GetFlyingIcons().GetIcons().empty()) iconsAfterRound = true;
        if (window->IsChargeUsed() && whirlWorms > 0 && chargesAfterWhirl < 0) {
            chargesAfterWhirl = window->GetMagicWhirls();
            whirlsPickedUp = field.GetMagicWhirlsDropped() - whirlsDroppedBefore;
            for (const CWorm* worm : field.GetWorms())
                frozenLeft += worm->GetState() == CWorm::kFrozen ? 1 : 0;
        }
        if (PauseSteps(*window, field)) return;
        if (field.GetState() == CWormPlayfield::kShowingResult) {
            if (!resultSeen) {
                resultSeen = true;
                roundsPlayed = field.GetRoundsPlayed();
                applesBitten = field.GetApplesBitten();
                chargesAtEnd = window->GetMagicWhirls();
            }
            // The result popup's button (data/gui/level68.json, element 13).
            if (frame >= kResultFrame && frame % 30 == 0 &&
                windows->FindGuiByLayout(game::CPopupGui::kLayout) != nullptr)
                Tap(480, 460);
            return;
        }
        if (frame >= kWhirlFrame && whirlWorms < 0 && field.GetWaveIntroCountdown() <= 0 &&
            field.GetState() == CWormPlayfield::kPlaying) {
            int up = 0;
            for (const CWorm* worm : field.GetWorms())
                up += worm->GetState() == CWorm::kCrawling || worm->GetState() == CWorm::kEmerging ? 1 : 0;
            if (up > 0) {
                whirlWorms = up;
                chargesBeforeWhirl = window->GetMagicWhirls();
                whirlsDroppedBefore = field.GetMagicWhirlsDropped();
                Tap(885, 45);  // the use button (data/gui/level46.json, element 5)
                return;
            }
        }
        // No taps just before the named shot, so worms are up in it.
        if (frame % kTapEvery != 0 || (frame > kShotFrame - 100 && frame <= kShotFrame)) return;
        for (const CWorm* worm : field.GetWorms()) {
            if (worm->GetState() != CWorm::kEmerging && worm->GetState() != CWorm::kCrawling) continue;
            Tap(static_cast<int>(worm->GetSprite().x), static_cast<int>(worm->GetSprite().y) + 50);
            ++taps;
            break;
        }
    }
    // True when the step tapped (its release comes next frame).
    bool PauseSteps(CWhackAWormGui& window, const CWormPlayfield& field) {
        const game::GUIStack& windows = *game::GUIStack::GetInstance();
        const bool menuUp = window.IsMenuShown() && windows.Contains(&window.GetMenu());
        const bool due = frame >= stepFrame + kStepFrames;
        switch (step) {
            case 0:
                if (chargesAfterWhirl < 0 || field.GetState() != CWormPlayfield::kPlaying) return false;
                stateBeforeMenu = field.GetState();
                break;
            case 1: {
                if (!due) return false;
                menuOpened = menuUp;
                pausedByMenu = field.GetState() == CWormPlayfield::kPaused;
                // The menu's options entry opens the town's options window.
                game::GS_Shire* town = larktest::ShownTown(GetCurrentState());
                game::CGui* options = town != nullptr ? town->GetOptionsWindow() : nullptr;
                window.GetMenu().OnButtonClicked(game::GetMinigameMenuLayout().optionsButton);
                optionsOpened = options != nullptr && windows.Contains(options);
                if (optionsOpened) game::GUIStack::GetInstance()->RemoveGui(options);
                break;
            }
            case 2:
                // Just after the release: the round is back where it was.
                if (frame < stepFrame + 2) return false;
                menuClosed = !menuUp && !window.IsMenuShown();
                stateAfterMenu = field.GetState();
                // The game's pause, as when the application goes to the background.
                round->SetPaused(true, true);
                asked = window.IsBlocked();
                for (game::CGui* open : windows.GetWindows())
                    if (auto* question = dynamic_cast<game::CPopupGui*>(open)) resumeQuestion = question;
                if (resumeQuestion != nullptr) askCaption = resumeQuestion->GetFirstCaption();
                ++step;
                stepFrame = frame;
                return false;
            case 3:
                if (!due || resumeQuestion == nullptr) return false;
                pausedByAsk = field.GetState() == CWormPlayfield::kPaused;
                resumeQuestion->OnButtonClicked(game::CPopupGui::kSingleZone);
                resumeQuestion = nullptr;
                ++step;
                stepFrame = frame;
                return false;
            case 4:
                if (!due) return false;
                resumed = !window.IsBlocked() && field.GetState() != CWormPlayfield::kPaused;
                ++step;
                return false;
            default:
                return false;
        }
        // Steps 0 and 1 tap the menu button (data/gui/level46.json, element 21).
        Tap(885, 609);
        ++step;
        stepFrame = frame;
        return true;
    }
    void OnPopup(CWhackAWormCompleteGui& popup) {
        if (!popupSeen) {
            popupSeen = true;
            popupFrame = frame;
            coinsBefore = GetSession().purse.GetMoney(0);
            popupCoins = popup.GetBundle().coins;
            lines = static_cast<int>(popup.GetLines().size());
            savedRounds = ReadStored("whackawormdata");
            savedCharges = ReadStored("whackawormpowerupdata");
            // A suspension takes the popup off the stack (its rewards are
            // credited then); the resumption puts it back.
            const kesto::LogLevel threshold = kesto::GetLogThreshold();
            kesto::SetLogThreshold(kesto::LogLevel::kInfo);
            testing::internal::CaptureStderr();
            round->SuspendState();
            creditLog = testing::internal::GetCapturedStderr();
            kesto::SetLogThreshold(threshold);
            coinsAfterSuspend = GetSession().purse.GetMoney(0);
            savedRoundsAfterCredit = ReadStored("whackawormdata");
            round->ResumeState();
            return;
        }
        if (frame == kOkFrame) {
            Tap(480, 510);  // the popup's button (data/gui/level44.json, element 13)
            okTapped = true;
        }
        coinsAfterOk = GetSession().purse.GetMoney(0);
    }
    void Tap(int x, int y) {
        tapX = x;
        tapY = y;
        OnTouchPressed(1, x, y);
        releasePending = true;
    }

    static inline int frame = 0;
    static inline bool pushed = false;
    static inline game::GS_WhackAWorm* round = nullptr;
    static inline bool shown = false;
    static inline bool resultSeen = false;
    static inline bool popupSeen = false;
    static inline bool okTapped = false;
    static inline bool roundGone = false;
    static inline bool releasePending = false;
    static inline int tapX = 0;
    static inline int tapY = 0;
    static inline int taps = 0;
    static inline int bundleCoins = 0;
    static inline int mostIcons = 0;
    static inline bool burstInWhirl = false;
    static inline bool burstAtShot = false;
    static inline bool iconsAfterRound = false;
    static inline int roundsPlayed = -1;
    static inline int applesBitten = -1;
    static inline int whirlWorms = -1;
    static inline int firstCharges = -1;
    static inline int whirlsDroppedBefore = 0;
    static inline int whirlsPickedUp = 0;
    static inline int chargesBeforeWhirl = -1;
    static inline int chargesAfterWhirl = -1;
    // Worms finished after the whirl may still drop charges.
    static inline int chargesAtEnd = -1;
    static inline int frozenLeft = 0;
    static inline int popupFrame = -1;
    static inline int popupCoins = 0;
    static inline std::string creditLog;
    static inline int lines = 0;
    static inline int coinsBefore = -1;
    static inline int coinsAfterSuspend = -1;
    static inline int coinsAfterOk = -1;
    static inline int step = 0;
    static inline int stepFrame = 0;
    static inline int stateBeforeMenu = -1;
    static inline bool menuOpened = false;
    static inline bool optionsOpened = false;
    static inline bool townBarOverRound = false;
    static inline bool pausedByMenu = false;
    static inline bool menuClosed = false;
    static inline int stateAfterMenu = -1;
    static inline bool asked = false;
    static inline game::CPopupGui* resumeQuestion = nullptr;
    static inline std::string askCaption;
    static inline bool pausedByAsk = false;
    static inline bool resumed = false;
    static inline int savedRounds = -2;
    static inline int savedRoundsAfterCredit = -2;
    static inline int savedCharges = -2;
};

TEST(WormRoundRun, ARoundPlayedThroughTheScreenEndsInTheCompletionPopupThatCreditsOnce) {
    LARK_TEST_SET_ONLY();
    const std::string userShots = std::string(LARK_SHOT_DIR);
    const std::string script = std::to_string(kShotFrame) + " shot worm-round\n" +
                               std::to_string(kWhirlShotFrame) + " shot worm-whirl\n" +
                               std::to_string(kPopupShotFrame) + " shot worm-complete\n";
    ASSERT_EQ(0, larktest::RunShotOverTown(
                     userShots + "/worm-round-end.png", script, LARK_DATA_DIR,
                     [] { return std::make_unique<RoundGame>(); }, kFrames));
    ASSERT_TRUE(RoundGame::pushed) << "the town never showed";
    ASSERT_NE(RoundGame::round, nullptr) << "the shipped tables made no round";
    EXPECT_TRUE(RoundGame::shown);
    EXPECT_GT(RoundGame::taps, 5);
    ASSERT_GT(RoundGame::whirlWorms, 0) << "no worm was up for the whirl";
    EXPECT_EQ(RoundGame::firstCharges, 1) << "a new player holds one charge";
    EXPECT_GE(RoundGame::chargesBeforeWhirl, 1);
    // A worm the whirl finished may drop a charge, collected where it drops.
    EXPECT_EQ(RoundGame::chargesAfterWhirl, RoundGame::chargesBeforeWhirl - 1 + RoundGame::whirlsPickedUp)
        << "the whirl costs exactly one charge";
    EXPECT_EQ(RoundGame::frozenLeft, 0) << "the whirl finishes every worm it froze";
    EXPECT_TRUE(RoundGame::burstInWhirl) << "no flower burst during the whirl";
    EXPECT_TRUE(RoundGame::burstAtShot) << "the whirl's shot comes outside its flower burst";
    EXPECT_GT(RoundGame::mostIcons, 0) << "no pick-up flew out of a hit worm";
    EXPECT_FALSE(RoundGame::iconsAfterRound) << "pick-ups still in the air once the round ended";
    EXPECT_TRUE(RoundGame::menuOpened) << "the menu button opens the pause menu";
    EXPECT_TRUE(RoundGame::pausedByMenu) << "the pause menu holds the round";
    EXPECT_TRUE(RoundGame::optionsOpened) << "the menu's options opened nothing";
    EXPECT_FALSE(RoundGame::townBarOverRound) << "the town's info bar or HUD over the round";
    EXPECT_TRUE(RoundGame::menuClosed) << "the menu button closes it again";
    EXPECT_EQ(RoundGame::stateAfterMenu, RoundGame::stateBeforeMenu) << "the round goes on where it was";
    EXPECT_TRUE(RoundGame::asked) << "the game's pause asks to resume, the window blocked";
    EXPECT_EQ(RoundGame::askCaption, "OK") << "its one button shows the OK text, not its key";
    EXPECT_TRUE(RoundGame::pausedByAsk);
    EXPECT_TRUE(RoundGame::resumed) << "the answer resumes the round";
    ASSERT_TRUE(RoundGame::resultSeen) << "the round did not end";
    EXPECT_LT(RoundGame::applesBitten, 4) << "tapped worms do not reach the apples";
    EXPECT_EQ(RoundGame::roundsPlayed, 1);
    EXPECT_LE(RoundGame::savedRounds, 0) << "the round saved before its rewards";
    EXPECT_EQ(RoundGame::savedRoundsAfterCredit, 1)
        << "the first round on this device, saved in the user folder with its rewards";
    EXPECT_EQ(RoundGame::savedCharges, RoundGame::chargesAtEnd) << "the charges are kept";
    EXPECT_GE(RoundGame::chargesAtEnd, RoundGame::chargesAfterWhirl);
    ASSERT_TRUE(RoundGame::popupSeen) << "no completion popup";
    EXPECT_GT(RoundGame::popupFrame, kResultFrame);
    EXPECT_LT(RoundGame::popupFrame, kPopupShotFrame - 30) << "the popup's shot comes too early";
    EXPECT_GT(RoundGame::popupCoins, 99) << "the killed worms' coins reached the round's rewards";
    EXPECT_EQ(RoundGame::popupCoins, RoundGame::bundleCoins);
    EXPECT_GE(RoundGame::lines, 1);
    EXPECT_EQ(RoundGame::coinsAfterSuspend - RoundGame::coinsBefore, RoundGame::popupCoins / 100)
        << "leaving the stack credits the round's coins";
    EXPECT_NE(std::string::npos,
              RoundGame::creditLog.find("credit worm round: kind 0, id 0, amount " +
                                        std::to_string(RoundGame::popupCoins / 100) + "\n"))
        << "the round's coins in the log: " << RoundGame::creditLog;
    EXPECT_TRUE(RoundGame::okTapped);
    EXPECT_EQ(RoundGame::coinsAfterOk, RoundGame::coinsAfterSuspend) << "credited once";
    EXPECT_TRUE(RoundGame::roundGone) << "the popup's button ends the round";

    // The field (data/sprites/whack_worms_bg.json, whack_worms_ui.json) with
    // open holes, worms (data/sprites/worm_*.json) and the red apples.
    const Shot shot(userShots + "/worm-round.png");
    ASSERT_TRUE(shot.Valid());
    EXPECT_GT(shot.Count(0, 150, 800, 590, Colour{0x6a, 0x9a, 0x48}, 16), 100000) << "no field";
    EXPECT_GT(shot.Count(0, 150, 800, 590, Colour{0x3a, 0x24, 0x14}, 16), 1500) << "no open hole";
    EXPECT_GT(shot.Count(820, 150, 900, 590, Colour{0xd8, 0x30, 0x30}, 24), 4 * 1500) << "no apples";
    EXPECT_GT(shot.Count(160, 95, 800, 130, Colour{0x5a, 0x3a, 0x20}, 16), 5000) << "no progress bar";
    int wormPixels = 0;
    for (const Colour body : {Colour{0xd0, 0x8a, 0x70}, Colour{0xc0, 0x4a, 0x40}, Colour{0x3a, 0x5a, 0x8a},
                              Colour{0x6a, 0xb0, 0x40}, Colour{0x8a, 0x6a, 0x9a}}) {
        wormPixels += shot.Count(0, 100, 800, 640, body, 12);
    }
    EXPECT_GT(wormPixels, 800) << "no worm";

    // The completion popup (data/gui/level44.json): its panel, its button and
    // the portrait (data/sprites/citizen_elf_girl_PORT.json) over the reward backdrop.
    const Shot popup(userShots + "/worm-complete.png");
    ASSERT_TRUE(popup.Valid());
    EXPECT_GT(popup.Count(180, 70, 780, 570, Colour{0xf0, 0xe0, 0xc0}, 12), 100000) << "no panel";
    EXPECT_GT(popup.Count(380, 480, 580, 540, Colour{0x4e, 0x9a, 0x3a}, 16), 5000) << "no button";
    // Either side of the panel, the reward backdrop's frame (data/sprites/hud_ui.json, frame 131)
    // stretched over the screen, not a flat colour of the popup's own.
    EXPECT_GT(popup.Count(0, 0, 170, 640, Colour{0xf3, 0xd9, 0x8c}, 16) +
                  popup.Count(790, 0, 960, 640, Colour{0xf3, 0xd9, 0x8c}, 16),
              150000)
        << "no reward backdrop";
    int portraitPixels = 0;
    for (const Colour face : {Colour{0xe8, 0xb8, 0x90}, Colour{0xe8, 0xc8, 0xa0}, Colour{0xd8, 0xa0, 0x80},
                              Colour{0xf0, 0xd0, 0xb0}}) {
        portraitPixels += popup.Count(200, 150, 360, 330, face, 8);
    }
    EXPECT_GT(portraitPixels, 8000) << "no portrait";
}

}  // namespace
