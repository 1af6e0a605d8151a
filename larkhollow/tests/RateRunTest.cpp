// The rate prompt in a headless run of the program: a player at level 4 ten
// experience short of level 5 plays the opening of a first day
// (scripts/town-day.txt: the shop, the cottage, its placement, two build
// taps); the construction's experience lifts them to level 5, the first
// level the shipped configuration offers the prompt at, and the prompt
// comes over the town. Its screenshot is kept and read back; a tap on
// "rate" opens the store's review page through the game's hook, and the
// saved player keeps the answer.

#include <gtest/gtest.h>
#include <json/value.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "game/application/Game.h"
#include "game/application/RateGameGui.h"
#include "game/gui/GUIStack.h"
#include "game/player/Player.h"
#include "larkhollow/tests/HeadlessRun.h"
#include "larkhollow/tests/RunTracking.h"
#include "larkhollow/tests/Screenshot.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "tools/larktool/JsonFile.h"
#include "tools/larktool/SaveVerb.h"

namespace {

using larktest::Colour;
using larktest::Shot;

constexpr int kShotFrame = 1480;
// The rate zone's middle (data/gui/level76.json).
constexpr int kRateTapFrame = 1490;
constexpr int kFrames = 1520;

class RateGame : public Game {
public:
    void Frame() override {
        Game::Frame();
        ++frames;
        const CPlayer* player = CPlayer::GetInstance();
        if (player != nullptr && player->GetLevel() == 5 && levelFrame < 0) levelFrame = frames;
        const bool shown = game::GUIStack::HasInstance() && game::GUIStack::GetInstance()->FindGuiByLayout(
                                                                game::CRateGameGui::kLayoutIndex) != nullptr;
        if (shown && promptFrame < 0) promptFrame = frames;
        if (frames == kShotFrame) shownAtShot = shown;
        if (frames == kFrames - 1) {
            shownAtEnd = shown;
            answered = player != nullptr && player->IsRateGameAnswered();
        }
    }

    static inline int frames = 0;
    static inline int levelFrame = -1;
    static inline int promptFrame = -1;
    static inline bool shownAtShot = false;
    static inline bool shownAtEnd = true;
    static inline bool answered = false;
    static inline int reviewPages = 0;
};

TEST(RateRun, LevelFiveAsksForARatingAndRateOpensTheStoreReview) {
    LARK_TEST_SET_ONLY();
    const kesto_test::TempDir dir;
    const std::string user = dir / "user";
    ASSERT_TRUE(larktest::CopyPreparedUser(LARK_RATE_USER_DIR, user));
    const std::string script = dir / "input.txt";
    std::ofstream(script) << larktest::ScriptOpening(std::string(LARK_SCRIPT_DIR) + "/town-day.txt")
                          << kShotFrame << " shot rate-prompt\n"
                          << kRateTapFrame << " down 1 295 500\n"
                          << kRateTapFrame + 2 << " up 1 295 500\n";
    ASSERT_EQ(0, larktest::RunScripted(kFrames, 16, std::string(LARK_SHOT_DIR) + "/rate-run.png", user,
                                       LARK_DATA_DIR, script, [] {
                                           Game::Services services;
                                           services.openStoreReview = [] { ++RateGame::reviewPages; };
                                           return larktest::WithServices(std::make_unique<RateGame>(),
                                                                         services);
                                       }));
    EXPECT_GT(RateGame::levelFrame, 790) << "level 5 is reached by the construction";
    EXPECT_EQ(RateGame::promptFrame, RateGame::levelFrame) << "the prompt comes with the level";
    EXPECT_TRUE(RateGame::shownAtShot);
    EXPECT_FALSE(RateGame::shownAtEnd) << "the answer closes the prompt";
    EXPECT_EQ(RateGame::reviewPages, 1);
    EXPECT_TRUE(RateGame::answered);
    const auto& events = larktest::LastRunEventCounts();
    const auto rated = events.find(game::GameRatePrompt::kTrackingEvent);
    ASSERT_NE(rated, events.end()) << "the answer is not tracked";
    EXPECT_EQ(rated->second, 1);

    // The saved player keeps the answer for the next run.
    std::string file, error;
    Json::Value dumped;
    ASSERT_TRUE(larktool::ReadFileBytes(user + "/documents/gameplayer", file));
    ASSERT_TRUE(larktool::SaveBlockToJson(std::vector<std::uint8_t>(file.begin(), file.end()), dumped, error))
        << error;
    EXPECT_EQ(dumped["player"]["fields"]["RateGameAnswered"].asInt(), 1);

    // The prompt (data/gui/level76.json): its light frame with its three
    // buttons, green rate, red no, blue later, over the dimmed town.
    const Shot shot(std::string(LARK_SHOT_DIR) + "/rate-prompt.png");
    ASSERT_TRUE(shot.Valid());
    EXPECT_GT(shot.Count(180, 70, 780, 460, Colour{0xf0, 0xe0, 0xc0}, 8), 150000) << "no frame";
    EXPECT_GT(shot.Count(210, 470, 380, 530, Colour{0x60, 0xa0, 0x40}, 8), 7000) << "no rate button";
    EXPECT_GT(shot.Count(395, 470, 565, 530, Colour{0xa0, 0x40, 0x40}, 8), 7000) << "no no button";
    EXPECT_GT(shot.Count(580, 470, 750, 530, Colour{0x50, 0x80, 0xb0}, 8), 7000) << "no later button";
    EXPECT_GT(shot.Count(220, 85, 740, 135, Colour{0x40, 0x20, 0x10}, 24), 300) << "no title";
}

}  // namespace
