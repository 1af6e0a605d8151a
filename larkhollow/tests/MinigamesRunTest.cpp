// Both minigames of the demo town played to their prizes by the program
// itself from the scripts beside this test (scripts/minigames.txt,
// minigames-return.txt), on a user folder written with larktool from the
// descriptions in users/ and users/minigames/: a tap on the pond house
// opens the pond selection; the free pond is played until a frog catches
// an insect, then a frog is tapped and the prize level shows; the silver
// pond is played, the selection closed and the first-gemstone note
// answered; a tap on the worm garden opens the launcher, whose play button
// starts a round: the worms are tapped where they come up, one magic whirl
// is used, the result and the completion popups are closed; the player
// leaves. The run is played twice side by side and must repeat to the byte;
// the saves must hold exactly what the logged credits paid; the program is
// started again on the same folder with its clock going on and must read
// the same saves back. Each program run is a process of its own, so the
// sanitizers check it.

#include <gtest/gtest.h>
#include <json/json.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "larkhollow/tests/MilestoneRun.h"
#include "larkhollow/tests/MinigameKills.h"
#include "larkhollow/tests/ProgramRun.h"
#include "larkhollow/tests/SavedDump.h"
#include "larkhollow/tests/Screenshot.h"
#include "larkhollow/tests/StoryTold.h"
#include "master_libs/Kesto/testing/TempDir.h"

namespace {

using larktest::Colour;
using larktest::Finish;
using larktest::kGameTimeRatio;
using larktest::PlayerWithoutEnergy;
using larktest::ProgramRun;
using larktest::ReadText;
using larktest::SameBytes;
using larktest::Shot;
using larktest::Start;
using namespace larktest::minigames;

// The run ends with "terminate" at refresh kRunFrames, and the return
// starts where it stopped.
constexpr long long kRunFrames = 4960;
constexpr long long kReturn = kStart + kRunFrames * 1000 / 60;
// Caps only: both scripts end with "terminate".
constexpr const char* kRunCap = "7000";
constexpr const char* kReturnCap = "900";
// The shots both runs keep, compared byte for byte.
const char* const kShots[] = {"pond-selection", "catch", "prize",    "silver-prize",
                              "launcher",       "worms", "complete", "after-round"};
// Colours of the placeholder art (data/sprites) and panels (data/gui) as
// the shots show them: the selection's frame and free pond, a frog idle and
// one with its tongue out, the insect, the free pond's prize (a ruby shard),
// the launcher's panel, a worm, the completion popup's coin, experience and
// collection icons and the text of their amounts.
const Colour kSelectionFrame{0x55, 0x66, 0x44};
const Colour kFreePond{0x33, 0x77, 0x88};
const Colour kFrog{0x55, 0xaa, 0x44};
const Colour kCatchingFrog{0xbb, 0x44, 0x77};
const Colour kInsect{0x33, 0x88, 0xdd};
const Colour kRubyShard{0xee, 0x44, 0x55};
const Colour kPanel{0xf0, 0xe0, 0xc0};
const Colour kWorm{0xcc, 0x88, 0x77};
const Colour kCoinIcon{0xee, 0xbb, 0x33};
const Colour kXpIcon{0x55, 0x99, 0xdd};
const Colour kCollectionIcon{0x99, 0x99, 0xaa};
const Colour kRewardText{0x51, 0x34, 0x22};

// Where a shot shows what its screen is for: at least `atLeast` pixels of
// the colour in [x0, x1) x [y0, y1).
struct Area {
    const char* shot;
    const char* what;
    int x0, y0, x1, y1;
    Colour colour;
    int tolerance;
    int atLeast;
};
const Area kAreas[] = {
    {"pond-selection", "frame on the left", 0, 0, 10, 640, kSelectionFrame, 12, 4000},
    {"pond-selection", "frame on the right", 950, 0, 960, 640, kSelectionFrame, 12, 4000},
    {"pond-selection", "free pond", 40, 295, 300, 465, kFreePond, 12, 15000},
    {"catch", "left frog", 100, 420, 240, 520, kFrog, 40, 3000},
    {"catch", "middle frog", 420, 420, 540, 520, kFrog, 40, 3000},
    {"catch", "right frog with its tongue out", 730, 420, 870, 520, kCatchingFrog, 12, 3000},
    {"catch", "insect at the tongue", 740, 420, 820, 470, kInsect, 12, 200},
    {"prize", "prize icon", 400, 120, 560, 280, kRubyShard, 12, 3000},
    {"launcher", "launcher panel", 180, 70, 780, 570, kPanel, 4, 200000},
    {"worms", "worm coming up in the playfield", 20, 130, 820, 620, kWorm, 12, 1000},
    // The round's window covers the screen: its frame where the town's info bar would be.
    {"worms", "the round's frame over the info bar's place", 0, 0, 240, 18, Colour{0x33, 0x55, 0x22}, 4,
     4000},
    {"complete", "coins line", 350, 280, 390, 320, kCoinIcon, 12, 400},
    {"complete", "experience line", 462, 282, 498, 318, kXpIcon, 12, 250},
    {"complete", "collection item", 566, 276, 614, 324, kCollectionIcon, 12, 700},
    {"complete", "coins amount", 340, 345, 400, 375, kRewardText, 60, 40},
    {"complete", "experience amount", 450, 345, 510, 375, kRewardText, 60, 40},
};

TEST(MinigamesRun, BothMinigamesArePlayedToTheirPrizesSavedAndReadBack) {
    LARK_TEST_SET_ONLY();
    const kesto_test::TempDir dir;
    const std::string user = dir / "user";
    const std::string again = dir / "user-again";
    const std::string shots = dir / "shots";
    const std::string shotsAgain = dir / "shots-again";
    const std::string back = dir / "return";
    for (const std::string& folder : {shots, shotsAgain, back}) ASSERT_EQ(0, ::mkdir(folder.c_str(), 0755));
    Prepare(user);
    Prepare(again);
    const std::string documents = user + "/documents";
    const Json::Value startPlayer = larktest::DumpSaved(dir, "save", documents + "/gameplayer");
    const std::map<int, int> startItems = Counts(dir, documents + "/inventorydata");
    const std::map<int, int> startCollection = Counts(dir, documents + "/collectiondata");
    const int startCharges =
        larktest::DumpSaved(dir, "save", documents + "/whackawormpowerupdata")["charges"].asInt();
    const int startRounds =
        std::filesystem::exists(documents + "/whackawormdata")
            ? larktest::DumpSaved(dir, "save", documents + "/whackawormdata")["roundsPlayed"].asInt()
            : 0;

    ProgramRun first;
    ProgramRun second;
    ASSERT_TRUE(Start(Program("minigames.txt", user, shots, kStart, kRunCap), dir / "run.log", first));
    ASSERT_TRUE(
        Start(Program("minigames.txt", again, shotsAgain, kStart, kRunCap), dir / "run-again.log", second));
    ASSERT_EQ(0, Finish(first)) << ReadText(dir / "run.log");
    ASSERT_EQ(0, Finish(second)) << ReadText(dir / "run-again.log");
    const std::string log = ReadText(dir / "run.log");
    const std::vector<Credit> credits = ReadCredits(log);

    const Json::Value player = larktest::DumpSaved(dir, "save", documents + "/gameplayer");
    const std::map<int, int> items = Counts(dir, documents + "/inventorydata");
    const std::map<int, int> collection = Counts(dir, documents + "/collectiondata");
    const Json::Value charges = larktest::DumpSaved(dir, "save", documents + "/whackawormpowerupdata");
    const Json::Value rounds = larktest::DumpSaved(dir, "save", documents + "/whackawormdata");
    const Json::Value workers = larktest::DumpSaved(dir, "db", documents + "/minigameworker");

    ProgramRun ret;
    ASSERT_TRUE(
        Start(Program("minigames-return.txt", user, back, kReturn, kReturnCap), dir / "return.log", ret));
    ASSERT_EQ(0, Finish(ret)) << ReadText(dir / "return.log");
    std::printf("minigames runs alongside: %.1f s and %.1f s; return: %.1f s\n", first.seconds,
                second.seconds, ret.seconds);

    {
        SCOPED_TRACE("the run repeats to the byte");
        for (const char* name : kShots)
            EXPECT_TRUE(SameBytes(shots + "/" + name + ".png", shotsAgain + "/" + name + ".png")) << name;
        for (const char* name : {"gameplayer", "inventorydata", "collectiondata", "whackawormdata",
                                 "whackawormpowerupdata", "minigameworker"})
            EXPECT_TRUE(SameBytes(documents + "/" + name, again + "/documents/" + name)) << name;
        const std::vector<Credit> creditsAgain = ReadCredits(ReadText(dir / "run-again.log"));
        ASSERT_EQ(credits.size(), creditsAgain.size());
        for (std::size_t i = 0; i < credits.size(); ++i) {
            EXPECT_EQ(credits[i].kind, creditsAgain[i].kind) << i;
            EXPECT_EQ(credits[i].id, creditsAgain[i].id) << i;
            EXPECT_EQ(credits[i].amount, creditsAgain[i].amount) << i;
        }
    }
    {
        SCOPED_TRACE("each screen shows what it is for");
        for (const Area& area : kAreas) {
            const Shot shot(shots + "/" + area.shot + ".png");
            ASSERT_TRUE(shot.Valid()) << area.shot;
            EXPECT_GT(shot.Count(area.x0, area.y0, area.x1, area.y1, area.colour, area.tolerance),
                      area.atLeast)
                << area.shot << ": no " << area.what;
        }
        EXPECT_LT(Shot(shots + "/prize.png").Count(0, 0, 960, 640, kFreePond), 1000)
            << "the pond still shows";
    }
    {
        SCOPED_TRACE("the saves hold exactly what the credits paid");
        // One line per lottery prize (two plays), the round's bundle after them.
        EXPECT_EQ(2, Lines(log, "credit lottery: "));
        EXPECT_GE(Lines(log, "credit worm round: kind "), 1);
        const Json::Value& was = startPlayer["player"]["fields"];
        const Json::Value& now = player["player"]["fields"];
        EXPECT_EQ(now["Coins"].asInt(), was["Coins"].asInt() + Sum(credits, 0, 0));
        EXPECT_EQ(now["Rubies"].asInt(), was["Rubies"].asInt() - SilverPrice() + Sum(credits, 0, 1));
        EXPECT_EQ(now["XP"].asInt(), was["XP"].asInt() + Sum(credits, 3));
        EXPECT_EQ(now["Level"].asInt(), was["Level"].asInt());
        EXPECT_EQ(items, Credited(startItems, credits, 4));
        EXPECT_EQ(collection, Credited(startCollection, credits, 6));
        // One charge used, one more for each whirl picked up in the round.
        EXPECT_EQ(charges["charges"].asInt(), startCharges - 1 + Sum(credits, -1));
        EXPECT_EQ(rounds["roundsPlayed"].asInt(), startRounds + 1);
        // No worm reached an apple: the best rating (the whirl froze the
        // worms up when it was used, the others were tapped).
        EXPECT_EQ(1, Lines(log, "worm round over: rating 2, apples bitten 0, rounds played 1")) << log;
        const double lastPlay = LastPlay(workers);
        EXPECT_GE(lastPlay, static_cast<double>(kStart / 1000 * kGameTimeRatio));
        EXPECT_LE(lastPlay, static_cast<double>(kReturn / 1000 * kGameTimeRatio));
    }
    {
        SCOPED_TRACE("the return reads the same saves back");
        EXPECT_EQ(PlayerWithoutEnergy(larktest::DumpSaved(dir, "save", documents + "/gameplayer")),
                  PlayerWithoutEnergy(player));
        EXPECT_EQ(Counts(dir, documents + "/inventorydata"), items);
        EXPECT_EQ(Counts(dir, documents + "/collectiondata"), collection);
        EXPECT_EQ(larktest::DumpSaved(dir, "save", documents + "/whackawormpowerupdata"), charges);
        EXPECT_EQ(larktest::DumpSaved(dir, "save", documents + "/whackawormdata"), rounds);
        EXPECT_EQ(larktest::DumpSaved(dir, "db", documents + "/minigameworker"), workers);
        const Shot shot(back + "/returned.png");
        ASSERT_TRUE(shot.Valid());
        EXPECT_GT(shot.Count(460, 370, 550, 460, kFreePond), 4000) << "no pond house: the town does not show";
        // The info bar's coins and rubies as the player left them, over the launcher.
        EXPECT_TRUE(larktest::SameArea(shots + "/after-round.png", back + "/returned.png", 0, 0, 265, 24))
            << "other balances";
    }
}

}  // namespace

namespace {

// The player leaves the free pond right after the tap that wins its prize
// and comes back (scripts/pond-resume.txt): the lottery's suspend purges
// the unused sprites while its scenes live; the resume question's OK goes
// on with the prize show, which ends on the pond selection with every
// pond's preview.
TEST(MinigamesRun, LeavingDuringThePrizeShowAndComingBackEndsOnTheSelectionWithItsPreviews) {
    LARK_TEST_SET_ONLY();
    const kesto_test::TempDir dir;
    const std::string user = dir / "user";
    const std::string shots = dir / "shots";
    ASSERT_EQ(0, ::mkdir(shots.c_str(), 0755));
    Prepare(user);
    ProgramRun run;
    ASSERT_TRUE(Start(Program("pond-resume.txt", user, shots, kStart, "3000"), dir / "run.log", run));
    ASSERT_EQ(0, Finish(run)) << ReadText(dir / "run.log");

    const Colour kSilverPreview{0xdd, 0x33, 0x44};
    const Colour kGoldenPreview{0x33, 0xaa, 0x55};
    const Area areas[] = {
        {"question", "the resume question", 200, 140, 760, 420, kPanel, 4, 60000},
        {"resumed", "the chosen frog's prize", 400, 400, 560, 560, Colour{0xff, 0xff, 0x71}, 12, 2000},
        {"back", "free pond", 40, 295, 300, 465, kFreePond, 12, 15000},
        {"back", "the silver pond's preview", 420, 310, 540, 430, kSilverPreview, 12, 2000},
        {"back", "the golden pond's preview", 730, 310, 850, 430, kGoldenPreview, 12, 2000},
    };
    for (const Area& area : areas) {
        const Shot shot(shots + "/" + area.shot + ".png");
        ASSERT_TRUE(shot.Valid()) << area.shot;
        EXPECT_GT(shot.Count(area.x0, area.y0, area.x1, area.y1, area.colour, area.tolerance), area.atLeast)
            << area.shot << ": no " << area.what;
    }
}

}  // namespace

namespace {

// The win's save is one set of 26 steps (its files, the journal, the
// renames of each file's check and the file), then three check files before
// their files; the giver's own record after them.
const int kPondKillSteps[] = {1, 2, 3, 4, 9, 15, 18, 21, 23, 24, 25, 26, 28, 29, 30};

class PondKillRun : public testing::TestWithParam<int> {};

TEST_P(PondKillRun, EveryRestartHoldsThePrizeAndItsPriceOrNeither) {
    const PondKill& kill = kPondKills[GetParam()];
    KillTally tally;
    for (const int step : kPondKillSteps)
        KillPondPlayAndRestart(kill, "1575 kill-saving " + std::to_string(step), true, tally);
    std::printf(
        "%s: %d kills inside the saves tried, %d restarts with the prize and its price, "
        "mismatches: %d, unreadable saves: %d\n",
        kill.name, tally.tried, tally.withPrize, tally.mismatches, tally.unreadable);
}

// The same play killed at random refreshes from the pond's tap (a silver
// play is paid there) to the end of the script: the play, the win, its
// credit and save, the prize show.
class PondRandomKillRun : public testing::TestWithParam<int> {};

TEST_P(PondRandomKillRun, EveryRestartHoldsThePrizeAndItsPriceOrNeither) {
    const PondKill& kill = kPondKills[GetParam()];
    const unsigned seed = static_cast<unsigned>(std::random_device{}());
    std::printf("%s: random refreshes, seed %u\n", kill.name, seed);
    std::mt19937 draw(seed);
    constexpr int kKills = 6;
    KillTally tally;
    for (int i = 0; i < kKills; ++i) {
        const int refresh = std::uniform_int_distribution<int>(768, 1699)(draw);
        KillPondPlayAndRestart(kill, std::to_string(refresh) + " kill", false, tally);
    }
    std::printf(
        "%s: %d kills at random refreshes tried, %d restarts with the prize and its price, "
        "mismatches: %d, unreadable saves: %d\n",
        kill.name, tally.tried, tally.withPrize, tally.mismatches, tally.unreadable);
}

INSTANTIATE_TEST_SUITE_P(SilverAndFree, PondRandomKillRun, testing::Range(0, 2));
INSTANTIATE_TEST_SUITE_P(SilverAndFree, PondKillRun, testing::Range(0, 2));

}  // namespace
