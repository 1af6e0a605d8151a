// A whack-a-worm round over the town in a headless run of the program: once
// the town shows, the session's round maker makes a round and it is pushed
// on the town's sub-states. Every worm that is up is tapped through the
// game's touch input until the round is over; the result popup's button is
// tapped and the round ends itself. A named shot keeps the field with its
// worms and holes; the rounds played are read back from the user folder.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "datarecords/tamsa/RecordDB.h"
#include "game/application/Game.h"
#include "game/contracts/Session.h"
#include "game/gui/GUIStack.h"
#include "game/gui/PopupGui.h"
#include "game/minigames/whackaworm/WormRoundState.h"
#include "game/states/GS_Shire.h"
#include "larkhollow/tests/HeadlessRun.h"
#include "larkhollow/tests/Screenshot.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/core/Random.h"

namespace {

using game::CWorm;
using game::CWormPlayfield;
using larktest::Colour;
using larktest::Shot;

constexpr int kOpenFrame = 400;
constexpr int kShotFrame = kOpenFrame + 300;
constexpr int kFrames = 2600;
constexpr int kTapEvery = 6;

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
            game::GameState* round = GetSession().wormRounds.MakeRound(GetSession(), 0);
            if (round != nullptr) town->PushSubState(round, true, 0, false);
            made = round != nullptr;
            return;
        }
        if (!pushed) return;
        const game::GUIStack* windows = game::GUIStack::GetInstance();
        auto* window =
            dynamic_cast<game::WormFieldWindow*>(windows->FindGuiByLayout(game::WormFieldWindow::kLayout));
        if (releasePending) {
            OnTouchReleased(1, tapX, tapY);
            releasePending = false;
            return;
        }
        if (window == nullptr || window->GetPlayfield() == nullptr) {
            if (shown) roundGone = true;
            return;
        }
        shown = true;
        const CWormPlayfield& field = *window->GetPlayfield();
        coins = field.GetBundle().coins;
        if (field.GetState() == CWormPlayfield::kShowingResult) {
            if (!resultSeen) {
                resultSeen = true;
                tamsa::RecordDB db(kesto::System::GetUserFolder("whackawormdata"));
                db.Load();
                savedRounds = db.Get("whackawormdata").GetInt(-1);
                roundsPlayed = field.GetRoundsPlayed();
                applesBitten = field.GetApplesBitten();
            }
            // The popup's button (data/gui/level68.json, element 13), once it has faded in.
            if (frame % 30 == 0 && windows->FindGuiByLayout(game::CPopupGui::kLayout) != nullptr)
                Tap(480, 460);
            return;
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
    void Tap(int x, int y) {
        tapX = x;
        tapY = y;
        OnTouchPressed(1, x, y);
        releasePending = true;
    }

    static inline int frame = 0;
    static inline bool pushed = false;
    static inline bool made = false;
    static inline bool shown = false;
    static inline bool resultSeen = false;
    static inline bool roundGone = false;
    static inline bool releasePending = false;
    static inline int tapX = 0;
    static inline int tapY = 0;
    static inline int taps = 0;
    static inline int coins = 0;
    static inline int savedRounds = -2;
    static inline int roundsPlayed = -1;
    static inline int applesBitten = -1;
};

TEST(WormRoundRun, TappedWormsDropRewardsAndTheFinishedRoundIsSaved) {
    const std::string shotPath = std::string(LARK_SHOT_DIR) + "/worm-round-end.png";
    const std::string script = std::to_string(kShotFrame) + " shot worm-round\n";
    ASSERT_EQ(0, larktest::RunShotOverTown(
                     shotPath, script, LARK_DATA_DIR, [] { return std::make_unique<RoundGame>(); }, kFrames));
    ASSERT_TRUE(RoundGame::pushed) << "the town never showed";
    ASSERT_TRUE(RoundGame::made) << "the shipped tables made no round";
    EXPECT_TRUE(RoundGame::shown);
    EXPECT_GT(RoundGame::taps, 5);
    EXPECT_GT(RoundGame::coins, 0) << "the killed worms' coins reached the round's rewards";
    ASSERT_TRUE(RoundGame::resultSeen) << "the round did not end";
    EXPECT_LT(RoundGame::applesBitten, 4) << "tapped worms do not reach the apples";
    EXPECT_EQ(RoundGame::roundsPlayed, 1);
    EXPECT_EQ(RoundGame::savedRounds, 1) << "the first round on this device, saved in the user folder";
    EXPECT_TRUE(RoundGame::roundGone) << "the popup's button ends the round";

    // The field (data/sprites/whack_worms_ui.json) with open holes and worms
    // on it (data/sprites/worm_*.json).
    const Shot shot(std::string(LARK_SHOT_DIR) + "/worm-round.png");
    ASSERT_TRUE(shot.Valid());
    EXPECT_GT(shot.Count(0, 150, 800, 590, Colour{0x6a, 0x9a, 0x48}, 16), 100000) << "no field";
    EXPECT_GT(shot.Count(0, 150, 800, 590, Colour{0x3a, 0x24, 0x14}, 16), 1500) << "no open hole";
    int wormPixels = 0;
    for (const Colour body : {Colour{0xd0, 0x8a, 0x70}, Colour{0xc0, 0x4a, 0x40}, Colour{0x3a, 0x5a, 0x8a},
                              Colour{0x6a, 0xb0, 0x40}, Colour{0x8a, 0x6a, 0x9a}}) {
        wormPixels += shot.Count(0, 100, 800, 640, body, 12);
    }
    EXPECT_GT(wormPixels, 800) << "no worm";
}

}  // namespace
