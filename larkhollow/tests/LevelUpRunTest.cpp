// Levels reached in headless runs of the program. Once the own town shows,
// the profile gains the experience of its next level; the level-up state
// comes over the town through the profile's pending popups, its window
// shows 2000 ms later, and its OK takes it away. A player ten experience
// short of level 2 reaches it by the first day's construction. A player
// whose last run left two level-ups waiting sees them in order. The
// windows' screenshots are kept beside the test binary and read back. One
// program run per test (each test is a process of its own).

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "datarecords/entities/LevelUpEntityManager.h"
#include "datarecords/entities/types/CTemplateEntity.h"
#include "game/application/Game.h"
#include "game/gui/GUIStack.h"
#include "game/gui/LevelUpGui.h"
#include "game/onlinecore/SessionTrackingMgr.h"
#include "game/player/Player.h"
#include "game/player/SaveBlocks.h"
#include "game/states/GS_LevelUpState.h"
#include "game/states/GS_Shire.h"
#include "game/states/GameStateMachine.h"
#include "larkhollow/tests/HeadlessRun.h"
#include "larkhollow/tests/Screenshot.h"
#include "master_libs/Kesto/testing/TempDir.h"

namespace {

using larktest::Colour;
using larktest::Shot;

constexpr int kGainFrame = 500;
constexpr int kQueuedFrame = 502;
// 2000 ms of 60 refreshes a second, and a few more.
constexpr int kShownFrame = 630;
constexpr int kFrames = 650;
// The continue button beside the share button (data/gui/level35.json).
constexpr const char* kScript =
    "630 shot level-up\n"
    "636 down 1 610 508\n"
    "638 up 1 610 508\n";

game::GS_LevelUpState* LevelUpOver(game::GameState* state) {
    auto* town = dynamic_cast<game::GS_Shire*>(state);
    if (town == nullptr) return nullptr;
    for (const auto& sub : town->GetSubStates().GetStates())
        if (auto* levelUp = dynamic_cast<game::GS_LevelUpState*>(sub.get())) return levelUp;
    return nullptr;
}

// The level-up popup's title band with its title, and its share and
// continue buttons, over the gold reward backdrop.
void ExpectLevelUpWindow(const Shot& window) {
    ASSERT_TRUE(window.Valid());
    EXPECT_GT(window.Count(150, 80, 810, 150, Colour{0xc0, 0x80, 0x30}, 20), 30000) << "title band";
    EXPECT_GT(window.Count(300, 90, 660, 140, Colour{0xff, 0xff, 0xff}, 40), 300) << "title";
    EXPECT_GT(window.Count(240, 480, 460, 536, Colour{0x40, 0x70, 0xc0}, 20), 8000) << "share";
    EXPECT_GT(window.Count(500, 480, 720, 536, Colour{0x60, 0xa0, 0x40}, 20), 8000) << "continue";
    EXPECT_GT(window.Count(0, 300, 140, 640, Colour{0xee, 0xdd, 0x88}, 16), 5000) << "backdrop";
}

// The level-up state over the town whose window shows; null for none.
const game::GS_LevelUpState* ShownLevelUp(game::GameState* state) {
    auto* town = dynamic_cast<game::GS_Shire*>(state);
    if (town == nullptr) return nullptr;
    for (const auto& sub : town->GetSubStates().GetStates())
        if (auto* levelUp = dynamic_cast<game::GS_LevelUpState*>(sub.get());
            levelUp != nullptr && levelUp->IsShown())
            return levelUp;
    return nullptr;
}

class LevelUpGame : public Game {
public:
    void Frame() override {
        Game::Frame();
        ++frames;
        CPlayer* player = CPlayer::GetInstance();
        if (frames == kGainFrame && player != nullptr && dynamic_cast<game::GS_Shire*>(GetCurrentState())) {
            levelBefore = player->GetLevel();
            coinsBefore = player->GetMoney(0);
            if (const CLevelUpInfoEntity* next =
                    CLevelUpEntityManager::GetInstance()->GetLevelEntry(levelBefore + 1))
                levelCoins = next->GetInt1();
            player->AddXp(player->GetNextLevelXp() - player->GetXp(), true);
        }
        if (frames == kQueuedFrame) {
            const game::GS_LevelUpState* state = LevelUpOver(GetCurrentState());
            queuedLevel = state != nullptr ? state->GetLevel() : -1;
            queuedShown = state != nullptr && state->IsShown();
        }
        if (frames == kShownFrame) {
            const game::GS_LevelUpState* state = LevelUpOver(GetCurrentState());
            shown = state != nullptr && state->IsShown() &&
                    game::GUIStack::GetInstance()->Contains(state->GetWindow());
            items = state != nullptr ? state->GetWindow()->GetUnlockedCount() : 0;
            unlocked.clear();
            if (state != nullptr)
                for (const CTemplateEntity* item : state->GetUnlocked()) unlocked.push_back(item->GetId());
            if (player != nullptr) coinsShown = player->GetMoney(0);
        }
        if (frames == kFrames) gone = LevelUpOver(GetCurrentState()) == nullptr;
    }

    static inline int frames = 0;
    static inline int levelBefore = -1;
    static inline int queuedLevel = -1;
    static inline bool queuedShown = true;
    static inline bool shown = false;
    static inline int items = 0;
    static inline std::vector<int> unlocked;  // template ids
    static inline int coinsBefore = 0;
    static inline int levelCoins = -1;
    static inline int coinsShown = 0;
    static inline bool gone = false;
};

TEST(LevelUpRun, AReachedLevelShowsItsWindowAfterTwoSecondsAndOkTakesItAway) {
    LARK_TEST_SET_ONLY();
    const kesto_test::TempDir dir;
    const std::string user = dir / "user";
    const std::string shot = std::string(LARK_SHOT_DIR) + "/level-up-run.png";
    const std::string windowShot = std::string(LARK_SHOT_DIR) + "/level-up.png";
    const std::string script = dir / "input.txt";
    std::ofstream(script) << kScript;
    ASSERT_EQ(0, larktest::RunScripted(kFrames, 16, shot, user, LARK_DATA_DIR, script, [] {
                  return larktest::WithServices(std::make_unique<LevelUpGame>());
              }));
    ASSERT_GT(LevelUpGame::levelBefore, 0) << "the own town did not show by frame " << kGainFrame;
    EXPECT_EQ(LevelUpGame::queuedLevel, LevelUpGame::levelBefore + 1);
    EXPECT_FALSE(LevelUpGame::queuedShown) << "shown before its delay";
    EXPECT_TRUE(LevelUpGame::shown);
    EXPECT_GT(LevelUpGame::items, 0) << "the demo shop unlocks items at the next level";
    EXPECT_TRUE(LevelUpGame::gone) << "OK did not end the state";
    ASSERT_GT(LevelUpGame::levelCoins, 0) << "the level table pays coins at the next level";
    EXPECT_EQ(LevelUpGame::coinsShown, LevelUpGame::coinsBefore + LevelUpGame::levelCoins) << "paid once";

    ExpectLevelUpWindow(Shot(windowShot));
}

// The continue of each popup once it shows (level 2's at refresh 350), as
// in the run above.
constexpr const char* kWaitingScript =
    "370 down 1 610 508\n"
    "372 up 1 610 508\n"
    "540 down 1 610 508\n"
    "542 up 1 610 508\n";
constexpr int kWaitingFrames = 560;
// users/gameplayer-level-3.json
constexpr int kWaitingCoins = 1450;
constexpr int kFirstDayShotFrame = 1700;
constexpr int kFirstDayFrames = 1710;

// A player ten experience short of level 2 plays the opening of a first day
// (scripts/town-day.txt: the shop, the cottage, its placement, two build
// taps); the finished construction's experience lifts them to level 2, and
// the level's popup comes over the town through the saved queue. The
// session the launch counted is reported with the level and cleared.
class FirstDayGame : public Game {
public:
    void Frame() override {
        Game::Frame();
        ++frames;
        const CPlayer* player = CPlayer::GetInstance();
        const int level = player != nullptr ? player->GetLevel() : 0;
        // The popup is made, and reports the count, in the frame the level is reached.
        if (level == 1) sessionsBefore = game::common::SessionTrackingMgr::GetLaunchCount();
        if (level == 2 && levelFrame < 0) levelFrame = frames;
        const game::GS_LevelUpState* state = LevelUpOver(GetCurrentState());
        if (state != nullptr && state->IsShown() && shownLevel < 0) {
            shownLevel = state->GetLevel();
            shownFrame = frames;
            sessionsAfter = game::common::SessionTrackingMgr::GetLaunchCount();
        }
    }

    static inline int frames = 0;
    static inline int levelFrame = -1;
    static inline int shownFrame = -1;
    static inline int shownLevel = -1;
    static inline std::uint32_t sessionsBefore = 0;
    static inline std::uint32_t sessionsAfter = 99;
};

// A copy of the prepared user folder `name` in `dir`.
std::string UserFolder(const kesto_test::TempDir& dir, const std::string& name) {
    const std::string user = dir / "user";
    std::filesystem::create_directories(user);
    std::filesystem::copy(std::string(LARK_LEVEL_USERS_DIR) + "/" + name + "/documents", user + "/documents",
                          std::filesystem::copy_options::recursive);
    EXPECT_TRUE(larktest::CollectTodaysDailyReward(user + "/documents"));
    return user;
}

TEST(LevelUpRun, TheFirstDaysConstructionLiftsAPlayerTenShortToLevelTwo) {
    LARK_TEST_SET_ONLY();
    const kesto_test::TempDir dir;
    const std::string user = UserFolder(dir, "short");
    const std::string script = dir / "input.txt";
    std::ofstream(script) << larktest::ScriptOpening(std::string(LARK_SCRIPT_DIR) + "/town-day.txt")
                          << kFirstDayShotFrame << " shot level-up-day\n";
    ASSERT_EQ(0,
              larktest::RunScripted(kFirstDayFrames, 16, std::string(LARK_SHOT_DIR) + "/level-up-day-run.png",
                                    user, LARK_DATA_DIR, script,
                                    [] { return larktest::WithServices(std::make_unique<FirstDayGame>()); }));
    // The second build tap is at refresh 790; the construction's three
    // seconds and the experience's flight follow.
    EXPECT_GT(FirstDayGame::levelFrame, 790) << "level 2 is reached by the construction";
    EXPECT_EQ(FirstDayGame::shownLevel, 2);
    EXPECT_LT(FirstDayGame::shownFrame, kFirstDayShotFrame);
    EXPECT_EQ(FirstDayGame::sessionsBefore, 1u) << "the launch counts one session";
    EXPECT_EQ(FirstDayGame::sessionsAfter, 0u) << "the level-up reported and cleared it";
    ExpectLevelUpWindow(Shot(std::string(LARK_SHOT_DIR) + "/level-up-day.png"));
}

// A player at level 3 whose last run ended with the popups of levels 2 and
// 3 still waiting: the saved queue is read while the game loads and shows
// them over the own town in order, the second once the first is continued;
// the save is left with none waiting.
class WaitingPopupsGame : public Game {
public:
    void Frame() override {
        Game::Frame();
        ++frames;
        if (frames == kWaitingFrames) gone = LevelUpOver(GetCurrentState()) == nullptr;
        const game::GS_LevelUpState* state = ShownLevelUp(GetCurrentState());
        const CPlayer* player = CPlayer::GetInstance();
        if (state == nullptr || player == nullptr) return;
        if (!shown.empty() && shown.back().level == state->GetLevel()) return;
        const CLevelUpInfoEntity* entry =
            CLevelUpEntityManager::GetInstance()->GetLevelEntry(state->GetLevel());
        shown.push_back({state->GetLevel(), player->GetMoney(0), entry != nullptr ? entry->GetInt1() : -1});
    }

    struct Shown {
        int level;
        int coins;       // the player's, the level's reward paid
        int levelCoins;  // the level's reward
    };
    static inline int frames = 0;
    static inline std::vector<Shown> shown;
    static inline bool gone = false;
};

TEST(LevelUpRun, PopupsLeftWaitingShowInOrderAfterARestart) {
    const kesto_test::TempDir dir;
    const std::string user = UserFolder(dir, "waiting");
    const std::string script = dir / "input.txt";
    std::ofstream(script) << kWaitingScript;
    ASSERT_EQ(
        0, larktest::RunScripted(
               kWaitingFrames, 16, std::string(LARK_SHOT_DIR) + "/level-up-waiting.png", user, LARK_DATA_DIR,
               script, [] { return larktest::WithServices(std::make_unique<WaitingPopupsGame>()); }));
    const auto& shown = WaitingPopupsGame::shown;
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].level, 2);
    EXPECT_EQ(shown[1].level, 3);
    EXPECT_EQ(shown[0].coins, kWaitingCoins + shown[0].levelCoins) << "paid once, when made";
    EXPECT_EQ(shown[1].coins, shown[0].coins + shown[1].levelCoins);
    EXPECT_TRUE(WaitingPopupsGame::gone);
    std::vector<std::uint8_t> blob;
    ASSERT_EQ(game::save::ReadBlockFile(user + "/documents/" + game::save::kPendingPopupsFile,
                                        game::save::kPendingPopupsRecord, blob),
              game::save::BlockRead::kLoaded);
    EXPECT_TRUE(game::save::DecodePendingPopups(blob).empty()) << "none left waiting";
}

// A player at level 6 reaches level 7, where the shop unlocks one template,
// the Fashion House, through four price records: its window lists it once.
TEST(LevelUpRun, TheWindowListsEachTemplateTheLevelUnlocksOnce) {
    LARK_TEST_SET_ONLY();
    const kesto_test::TempDir dir;
    const std::string user = UserFolder(dir, "six");
    const std::string script = dir / "input.txt";
    std::ofstream(script) << "630 shot level-up-7\n";
    ASSERT_EQ(0, larktest::RunScripted(
                     kFrames, 16, std::string(LARK_SHOT_DIR) + "/level-up-7-run.png", user, LARK_DATA_DIR,
                     script, [] { return larktest::WithServices(std::make_unique<LevelUpGame>()); }));
    ASSERT_EQ(LevelUpGame::levelBefore, 6) << "the own town did not show by frame " << kGainFrame;
    EXPECT_TRUE(LevelUpGame::shown);
    constexpr int kFashionHouse = 4701;
    EXPECT_EQ(LevelUpGame::unlocked, std::vector<int>{kFashionHouse});
    EXPECT_EQ(LevelUpGame::items, 1);
    ExpectLevelUpWindow(Shot(std::string(LARK_SHOT_DIR) + "/level-up-7.png"));
}

}  // namespace
