// The minigame launcher in a headless run of the program: the demo town's
// worm garden (data/towns/defaultisomap.json, template 3902 hosting
// minigame 809) is tapped through the game's touch input and its launcher
// opens with the free play available; while it is open the town's element
// screens open no second one; the whirl shop's button asks, and its confirmation sells
// one charge for a ruby (kept in the user folder); the play button starts a
// round over the town with the charges the launcher holds and restarts the
// garden's cooldown. A named shot keeps the launcher.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "datarecords/tamsa/RecordDB.h"
#include "game/application/Game.h"
#include "game/contracts/Purse.h"
#include "game/contracts/Session.h"
#include "game/gui/GUIStack.h"
#include "game/gui/PopupGui.h"
#include "game/map/GameMap.h"
#include "game/map/IsoRenderer.h"
#include "game/map/MapElement.h"
#include "game/map/TimedBuilding.h"
#include "game/minigames/whackaworm/MinigameLauncher.h"
#include "game/minigames/whackaworm/WhackAWormScreen.h"
#include "game/states/GS_Shire.h"
#include "larkhollow/tests/HeadlessRun.h"
#include "larkhollow/tests/Screenshot.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/core/Rect.h"

namespace {

using game::CStartMinigameGui;
using game::CWhackAWormGui;
using larktest::Colour;
using larktest::Shot;

constexpr int kGardenTemplate = 3902;
// The steps run on fixed frames, each derived from the one before: tap at 400, second-launcher
// check at 440, shot at 480, purchase at 500, play at 560, end at 640. Moving one shifts all the
// later ones and keeps the gaps in which windows open and close.
constexpr int kTapFrame = 400;
constexpr int kSecondTapFrame = kTapFrame + 40;
constexpr int kShotFrame = kTapFrame + 80;
constexpr int kBuyFrame = kShotFrame + 20;
constexpr int kPlayFrame = kBuyFrame + 60;
constexpr int kFrames = kPlayFrame + 80;

// Finds the first map element with the garden's template, or null when there is no map or no
// match. The pointer is borrowed from the map, so callers look it up again instead of keeping it.
game::CMapElement* Garden() {
    game::CGameMap* map = game::CGameMap::GetInstance();
    if (map == nullptr) return nullptr;
    for (const auto& element : map->GetElements()) {
        if (element->GetTemplateId() == kGardenTemplate) return element.get();
    }
    return nullptr;
}

// Drives the launcher from inside the frame loop and notes what it sees in static members, because
// the game object is made by the test's factory and the expectations are checked after the run has
// returned.
class LauncherGame : public Game {
public:
    void Frame() override {
        // Counted before any early return, so the number keeps pace with the run. Steps compare
        // for equality: one whose frame passes while the town is not shown is skipped for good,
        // not delayed.
        ++frame;
        Game::Frame();
        if (larktest::ShownTown(GetCurrentState()) == nullptr) return;
        // The second half of a tap, one shown frame after the press and at the same point. It
        // returns early, so no step may be scheduled on the frame right after a tap (401, 501 or
        // 561).
        if (releasePending) {
            OnTouchReleased(1, tapX, tapY);
            releasePending = false;
            return;
        }
        game::GUIStack* windows = game::GUIStack::GetInstance();
        // Looked up anew each frame, so it is null before the launcher opens and after it closes;
        // the steps below rely on that check.
        auto* launcher =
            dynamic_cast<CStartMinigameGui*>(windows->FindGuiByLayout(CStartMinigameGui::kLayout));
        if (frame == kTapFrame) {
            game::CMapElement* garden = Garden();
            const game::CIsoRenderer* iso = game::CGameMap::GetInstance()->GetIsoRenderer();
            if (garden == nullptr || iso == nullptr) return;
            gardenFound = true;
            kesto::core::Rectf rect;
            // The rectangle depends on the camera's origin and zoom, so it is taken on the tap's
            // own frame. Its centre is tapped: edges at 400 and 500 would give x = 450.
            garden->GetScreenRect(rect, {iso->GetOriginX(), iso->GetOriginY()}, iso->GetZoom());
            Tap(static_cast<int>((rect.min.x + rect.max.x) / 2),
                static_cast<int>((rect.min.y + rect.max.y) / 2));
            return;
        }
        // No touch is sent here. The step only asks whether another launcher could open and counts
        // those in the stack, 40 frames after the garden's tap.
        if (frame == kSecondTapFrame) {
            // What a second building's tap asks first.
            secondMayOpen = GetSession().elementScreens.CanOpenMinigameLauncher();
            launchers = Count(*windows);
        }
        // Read on frame 479, ahead of the purchase, so the charges are the player's starting ones.
        if (launcher != nullptr && frame == kShotFrame - 1) {
            opened = true;
            freePlay = launcher->IsFreePlayAvailable();
            timer = launcher->GetTimerText();
            chargesAtOpen = launcher->GetWhirlCharges();
            playNowPrice = launcher->GetPlayNowPrice();
        }
        if (launcher != nullptr && frame == kBuyFrame) {
            // Taken before the tap, so that the difference seen at frame 540 is the purchase
            // alone.
            rubiesBefore = GetSession().purse.GetMoney(1);
            Tap(705, 420);  // the buy button (data/gui/level80.json, element 14)
            return;
        }
        if (launcher != nullptr && frame == kBuyFrame + 20) {
            // The confirmation's yes: its second button, captioned "Yes".
            for (game::CGui* window : windows->GetWindows()) {
                // The cast picks the confirmation out of the open windows, the launcher among
                // them. Its handler is called directly, without a touch; if no popup is up,
                // nothing is bought and `asked` stays false.
                if (auto* popup = dynamic_cast<game::CPopupGui*>(window)) {
                    asked = true;
                    yesCaption = popup->GetSecondCaption();
                    popup->OnButtonClicked(game::CPopupGui::kSecondZone);
                }
            }
        }
        if (launcher != nullptr && frame == kBuyFrame + 40) {
            chargesAfterBuy = launcher->GetWhirlCharges();
            rubiesAfterBuy = GetSession().purse.GetMoney(1);
            // Loads the record from the user folder through a database of its own, so the value
            // checked is the stored one and not the launcher's count in memory.
            tamsa::RecordDB db(kesto::System::GetUserFolder("whackawormpowerupdata"));
            db.Load();
            savedCharges = db.Get("whackawormpowerupdata").GetInt(-1);
        }
        if (launcher != nullptr && frame == kPlayFrame) {
            Tap(515, 330);  // the play button (element 33)
            return;
        }
        auto* round = dynamic_cast<CWhackAWormGui*>(windows->FindGuiByLayout(CWhackAWormGui::kPhoneLayout));
        // Latched on the first frame the round's window is found, whatever its number. `launcher`
        // was looked up in this same frame, so `launcherGone` tells that the two windows do not
        // overlap.
        if (round != nullptr && !roundShown) {
            roundShown = true;
            launcherGone = launcher == nullptr;
            roundCharges = round->GetMagicWhirls();
            // Asks the launcher's state itself, apart from its window: being able to open again
            // shows that the earlier one has ended.
            launcherClosed = game::GS_StartMinigame::CanOpen();
            if (auto* garden = dynamic_cast<game::CTimedBuilding*>(Garden()))
                productionStart = garden->GetProductionStart();
        }
    }
    static int Count(const game::GUIStack& windows) {
        int n = 0;
        // Adds the comparison as 0 or 1, so a second launcher would give 2, which a lookup by
        // layout could not show.
        for (game::CGui* window : windows.GetWindows())
            n += window->GetLayoutIndex() == CStartMinigameGui::kLayout;
        return n;
    }
    // Presses now and leaves the release to a later `Frame`. There is room for one pending touch,
    // so callers return at once and must not tap again before it is released.
    void Tap(int x, int y) {
        tapX = x;
        tapY = y;
        OnTouchPressed(1, x, y);
        releasePending = true;
    }

    // The starting values fail the expectations when a step never runs: `launchers` at -1 is not
    // 1, `secondMayOpen` starts true where false is expected, and two ruby counts of -1 do not
    // differ by one. Nothing resets them, so a second run in the same process would start from the
    // first one's results.
    static inline int frame = 0;
    static inline bool gardenFound = false;
    static inline bool releasePending = false;
    static inline int tapX = 0;
    static inline int tapY = 0;
    static inline bool opened = false;
    static inline bool freePlay = false;
    static inline std::string timer;
    static inline int chargesAtOpen = -1;
    static inline int playNowPrice = -1;
    static inline bool secondMayOpen = true;
    static inline int launchers = -1;
    static inline bool asked = false;
    static inline std::string yesCaption;
    static inline int rubiesBefore = -1;
    static inline int rubiesAfterBuy = -1;
    static inline int chargesAfterBuy = -1;
    static inline int savedCharges = -2;
    static inline bool roundShown = false;
    static inline bool launcherGone = false;
    static inline int roundCharges = -1;
    static inline bool launcherClosed = false;
    static inline double productionStart = -1.0;
};

TEST(MinigameLauncherRun, ATapOnTheWormGardenOpensTheLauncherWhosePlayStartsARound) {
    LARK_TEST_SET_ONLY();
    const std::string shots = std::string(LARK_SHOT_DIR);
    const std::string script = std::to_string(kShotFrame) + " shot minigame-launcher\n";
    ASSERT_EQ(0, larktest::RunShotOverTown(
                     shots + "/minigame-launcher-end.png", script, LARK_DATA_DIR,
                     [] { return std::make_unique<LauncherGame>(); }, kFrames));
    // These two stop the test early, since without a garden or an open launcher every later
    // expectation would fail as a mere consequence.
    ASSERT_TRUE(LauncherGame::gardenFound) << "no worm garden in the demo town";
    ASSERT_TRUE(LauncherGame::opened) << "the tap opened no launcher";
    EXPECT_TRUE(LauncherGame::freePlay) << "the garden never produced: the free play is there";
    EXPECT_EQ(LauncherGame::timer, "00:00:00");
    EXPECT_EQ(LauncherGame::chargesAtOpen, 1) << "a new player holds one charge";
    EXPECT_EQ(LauncherGame::playNowPrice, 3) << "data/tables/minigametemplate.json, 809";
    EXPECT_EQ(LauncherGame::launchers, 1);
    EXPECT_FALSE(LauncherGame::secondMayOpen) << "one launcher at a time";
    EXPECT_TRUE(LauncherGame::asked) << "buying asks first";
    EXPECT_EQ(LauncherGame::yesCaption, "Yes") << "the button that buys is captioned yes";
    EXPECT_EQ(LauncherGame::chargesAfterBuy, 2);
    EXPECT_EQ(LauncherGame::rubiesAfterBuy, LauncherGame::rubiesBefore - 1);
    EXPECT_EQ(LauncherGame::savedCharges, 2) << "the charges are kept in the user folder";
    ASSERT_TRUE(LauncherGame::roundShown) << "play started no round";
    EXPECT_TRUE(LauncherGame::launcherGone);
    // One charge at the start plus the one bought.
    EXPECT_EQ(LauncherGame::roundCharges, 2) << "the round holds the launcher's charges";
    EXPECT_TRUE(LauncherGame::launcherClosed) << "the launcher's state is gone once the round runs";
    EXPECT_GT(LauncherGame::productionStart, 0.0) << "the free play restarts the garden's cooldown";

    // The launcher (data/gui/level80.json): its panel, the play and play-now
    // buttons and the whirl shop's button.
    const Shot shot(shots + "/minigame-launcher.png");
    ASSERT_TRUE(shot.Valid());
    // The panel's area is about 600 by 520, some 312,000 pixels, of which roughly a third must
    // match. The buttons below need a little under half of theirs, such as 4,000 of 9,000 for
    // play.
    EXPECT_GT(shot.Count(180, 60, 780, 580, Colour{0xf0, 0xe0, 0xc0}, 12), 100000) << "no panel";
    // The scripted taps land inside these areas, play at (515, 330) and the whirl shop at (705,
    // 420), so a change of the layout has to be followed in both places.
    EXPECT_GT(shot.Count(440, 300, 590, 360, Colour{0x4e, 0x9a, 0x3a}, 16), 4000) << "no play button";
    EXPECT_GT(shot.Count(610, 300, 760, 360, Colour{0x3f, 0x6f, 0xb8}, 16), 4000) << "no play-now button";
    EXPECT_GT(shot.Count(650, 390, 760, 450, Colour{0xc0, 0x8a, 0x3a}, 16), 3000) << "no whirl shop";
}

}  // namespace
