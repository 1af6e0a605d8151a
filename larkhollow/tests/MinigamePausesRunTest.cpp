// Both minigames of the demo town, in this process (so the sanitizers watch
// it), paused and resumed at the end of every 20th refresh while a pond
// play or a worm round runs (not while the script holds a touch, which a
// pause cancels): the pause saves and offers the resume question
// (or a minigame's pause menu), the resume suspends and resumes the states
// (the pond's suspend purges the sprite cache under its living scenes);
// the question or menu is answered at once. The ponds are played from the
// pond part of scripts/minigames.txt on a copy of its prepared user folder
// (a pause costs a play a little time, which the free and silver plays'
// taps allow); then, the town back and any note closed, a round is started
// through the game's session and its worms are tapped where they come up,
// as a pause moves them on, until its completion popup credits it.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "game/application/Game.h"
#include "game/contracts/Session.h"
#include "game/contracts/WormRounds.h"
#include "game/features/MinigameMenuLayout.h"
#include "game/gui/GUIStack.h"
#include "game/gui/MinigameMenuGui.h"
#include "game/gui/PopupGui.h"
#include "game/minigames/pond/LotteryPlay.h"
#include "game/minigames/whackaworm/WhackAWormScreen.h"
#include "game/minigames/whackaworm/Worm.h"
#include "game/minigames/whackaworm/WormCompletePopup.h"
#include "game/states/GS_DefaultToolState.h"
#include "game/states/GS_Shire.h"
#include "game/states/GS_TradePopup.h"
#include "larkhollow/tests/HeadlessRun.h"
#include "larkhollow/tests/ProgramRun.h"
#include "master_libs/Kesto/testing/TempDir.h"

namespace {

using game::CWhackAWormCompleteGui;
using game::CWhackAWormGui;
using game::CWorm;
using game::CWormPlayfield;

constexpr int kEvery = 20;
// The script's lines up to the pond selection's close button (refresh 3302).
constexpr int kPondPartEnd = 3302;
// The round is started once the town shows again after it.
constexpr int kRoundFrom = 3310;
constexpr int kTapEvery = 6;
constexpr const char* kFrames = "9000";
constexpr const char* kStart = "1800000000000";

// The script's lines up to `last`, and the refreshes at which they hold a
// touch (one either side) in `held`.
std::string ScriptUpTo(const std::string& script, int last, std::set<int>& held) {
    std::string out;
    int down = -1;
    std::istringstream lines(script);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream in(line);
        int frame = 0;
        std::string word;
        if (line.empty() || line[0] == '#' || !(in >> frame >> word) || frame > last) continue;
        out += line + "\n";
        if (word == "down") down = frame;
        if (word != "up" || down < 0) continue;
        for (int f = down - 1; f <= frame + 1; ++f) held.insert(f);
        down = -1;
    }
    return out;
}

class PausingGame : public Game {
public:
    void Frame() override {
        Game::Frame();
        ++frames;
        if (releasePending) {
            OnTouchReleased(1, tapX, tapY);
            releasePending = false;
            return;
        }
        game::GS_Shire* town = larktest::ShownTown(GetCurrentState());
        if (town == nullptr) return;
        game::GameState* minigame = town->GetCurrentSubState();
        auto* play = dynamic_cast<game::GS_Lottery*>(minigame);
        auto* round = dynamic_cast<game::GS_WhackAWorm*>(minigame);
        // The prize level follows a won play.
        if (play != nullptr && play->GetController().GetStateIndex() == 1 && play != lastPrizePlay) {
            lastPrizePlay = play;
            ++prizeLevels;
        }
        if ((play != nullptr || round != nullptr) && frames % kEvery == 0 && held->count(frames) == 0) {
            ++pauses;
            if (play != nullptr) ++pausesInPlays;
            if (round != nullptr) ++pausesInRounds;
            Pause();
            Resume();
            while (AnswerResume()) {
            }
            return;
        }
        if (frames >= kRoundFrom) PlayRound(*town, round);
    }

    // The resume question's OK, or the pause menu's resume; false when
    // neither shows.
    static bool AnswerResume() {
        for (game::CGui* window : game::GUIStack::GetInstance()->GetWindows()) {
            if (auto* menu = dynamic_cast<game::CMinigameMenuGui2*>(window)) {
                menu->OnButtonClicked(game::GetMinigameMenuLayout().resumeButton);
                ++answered;
                return true;
            }
            auto* question = dynamic_cast<game::CPopupGui*>(window);
            if (question == nullptr || question->GetText() != game::GS_Lottery::kResumeQuestion) continue;
            question->OnButtonClicked(game::CPopupGui::kSingleZone);
            ++answered;
            return true;
        }
        return false;
    }

    void PlayRound(game::GS_Shire& town, game::GS_WhackAWorm* round) {
        game::GUIStack& windows = *game::GUIStack::GetInstance();
        // The note of the free pond's prize, whenever it shows.
        if (auto* note = dynamic_cast<game::GS_TradePopup*>(town.GetCurrentSubState())) {
            note->PopState(true);
            return;
        }
        if (round == nullptr) {
            if (roundCompleted) {
                RequestExit();
            } else if (dynamic_cast<game::GS_DefaultToolState*>(town.GetCurrentSubState()) != nullptr) {
                if (game::GameState* made = GetSession().wormRounds.MakeRound(GetSession(), 0)) {
                    town.PushSubState(made, true, 0, false);
                    ++roundsStarted;
                }
            }
            return;
        }
        if (auto* popup = dynamic_cast<CWhackAWormCompleteGui*>(
                windows.FindGuiByLayout(CWhackAWormCompleteGui::kLayout))) {
            if (!roundCompleted) completeFrame = frames;
            roundCompleted = true;
            // Its button (data/gui/level44.json, element 13), once it is in.
            if (frames == completeFrame + 60) Tap(480, 510);
            (void)popup;
            return;
        }
        CWhackAWormGui& window = round->GetWindow();
        if (window.GetPlayfield() == nullptr) return;
        const CWormPlayfield& field = *window.GetPlayfield();
        if (field.GetState() == CWormPlayfield::kShowingResult) {
            // The result popup's button (data/gui/level68.json, element 13).
            if (frames % 30 == 0 && windows.FindGuiByLayout(game::CPopupGui::kLayout) != nullptr)
                Tap(480, 460);
            return;
        }
        if (frames % kTapEvery != 0) return;
        for (const CWorm* worm : field.GetWorms()) {
            if (worm->GetState() != CWorm::kEmerging && worm->GetState() != CWorm::kCrawling) continue;
            Tap(static_cast<int>(worm->GetSprite().x), static_cast<int>(worm->GetSprite().y) + 50);
            break;
        }
    }

    void Tap(int x, int y) {
        tapX = x;
        tapY = y;
        OnTouchPressed(1, x, y);
        releasePending = true;
    }

    static inline const std::set<int>* held = nullptr;
    static inline int frames = 0;
    static inline int tapX = 0;
    static inline int tapY = 0;
    static inline bool releasePending = false;
    static inline int pauses = 0;
    static inline int pausesInPlays = 0;
    static inline int pausesInRounds = 0;
    static inline int answered = 0;
    static inline const game::GS_Lottery* lastPrizePlay = nullptr;
    static inline int prizeLevels = 0;
    static inline int roundsStarted = 0;
    static inline bool roundCompleted = false;
    static inline int completeFrame = 0;
};

TEST(MinigamePausesRun, BothMinigamesReachTheirPrizesPausedAndResumedEveryTwentiethRefresh) {
    const kesto_test::TempDir dir;
    const std::string user = dir / "user";
    std::filesystem::create_directories(user);
    std::filesystem::copy(LARK_MINIGAMES_USER_DIR, user + "/documents",
                          std::filesystem::copy_options::recursive);
    std::set<int> held;
    const std::string script = dir / "input.txt";
    std::ofstream(script) << ScriptUpTo(larktest::ReadText(std::string(LARK_SCRIPT_DIR) + "/minigames.txt"),
                                        kPondPartEnd, held);
    PausingGame::held = &held;
    const std::string shot = dir / "last.png";
    const int code =
        larktest::RunInProcess({"--headless", "--frames", kFrames, "--draw-every", "16", "--size", "960x640",
                                "--start-time", kStart, "--screenshot", shot.c_str(), "--user-dir",
                                user.c_str(), "--data", LARK_DATA_DIR, "--input", script.c_str()},
                               [] { return larktest::WithServices(std::make_unique<PausingGame>()); });
    PausingGame::held = nullptr;
    EXPECT_EQ(code, 0);
    std::printf(
        "%d pauses (%d in pond plays, %d in the worm round), %d questions and menus answered, "
        "%d refreshes\n",
        PausingGame::pauses, PausingGame::pausesInPlays, PausingGame::pausesInRounds, PausingGame::answered,
        PausingGame::frames);
    EXPECT_GT(PausingGame::pausesInPlays, 20);
    EXPECT_GT(PausingGame::pausesInRounds, 20);
    EXPECT_EQ(PausingGame::prizeLevels, 2) << "the free and the silver pond's prizes";
    EXPECT_TRUE(PausingGame::roundCompleted) << "the worm round did not reach its completion popup";
    EXPECT_EQ(PausingGame::roundsStarted, 1);
}

}  // namespace
