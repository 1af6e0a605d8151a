// The first day in the demo town (scripts/town-day.txt) killed by the system
// at 50 instants spread over its frames, each followed by a start on what the
// kill left: every restart reads a save that agrees with itself. Coins are
// spent exactly when the cottage is in the town, rewards are there only once
// it is built, and the collection's coins exactly when the town has the
// cottage producing again. No save is ever taken for damaged. Each case
// plays ten of the instants, each a process of its own (the sanitizers watch
// both runs). The same checks follow kills inside the purchase's and the
// pause's saves, at their journal, renames and check files.

#include <gtest/gtest.h>
#include <json/json.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "larkhollow/tests/MilestoneRun.h"
#include "larkhollow/tests/ProgramRun.h"
#include "larkhollow/tests/SavedDump.h"
#include "larkhollow/tests/StoryTold.h"
#include "master_libs/Kesto/testing/TempDir.h"

namespace {

using larktest::Finish;
using larktest::ProgramRun;
using larktest::ReadText;
using larktest::Start;

constexpr long long kFirstDay = 1800000000000LL;
// The day's first tap is at refresh 430; it pauses (and saves) at 2118 and
// ends at 2128, so the last instant falls between the two.
constexpr int kFirstInstant = 400;
constexpr int kLastInstant = 2125;
constexpr int kInstants = 50;
constexpr int kInstantsPerCase = 10;

// What the day spends and earns (see TownDayRunTest.cpp for their sources).
constexpr int kStartCoins = 1450;
constexpr int kCottagePrice = 300;
constexpr int kCottage = 2003;
constexpr int kCollectionCoins = 40;
// The rewards the built cottage brings in any order: three 25-coin icons and
// the population achievement's 200.
const std::vector<int> kBuiltRewards = {25, 25, 25, 200};

// With a script, its shots go beside the user folder (a shot needs a place).
// Only the saves are read: one frame in 120 is rasterized (besides those the
// end's shot needs), since on the software renderer that is most of a drawn
// frame's cost, and the runs are many.
std::vector<std::string> Program(const std::string& user, long long startMs, const std::string& frames,
                                 const std::string& script) {
    return larktest::HeadlessProgram(
        {script, user, script.empty() ? std::string() : user + "-last.png", startMs, frames, "120"});
}

int Cottages(const Json::Value& town) {
    int count = 0;
    for (const Json::Value& element : town["elements"])
        if (element["fields"]["TemplateId"].asInt() == kCottage) ++count;
    return count;
}

// Whether `amount` is the sum of some of `rewards`.
bool SumOfSome(int amount, const std::vector<int>& rewards) {
    for (unsigned mask = 0; mask < (1u << rewards.size()); ++mask) {
        int sum = 0;
        for (std::size_t i = 0; i < rewards.size(); ++i)
            if ((mask & (1u << i)) != 0) sum += rewards[i];
        if (sum == amount) return true;
    }
    return false;
}

class KillRun : public testing::TestWithParam<int> {
protected:
    // The demo town's own cottages, from a start on a new folder.
    static void SetUpTestSuite() {
        const kesto_test::TempDir dir;
        const std::string user = dir / "user";
        larktest::TellStory(user, kFirstDay);
        ProgramRun run;
        ASSERT_TRUE(Start(Program(user, kFirstDay, "300", ""), dir / "first.log", run));
        ASSERT_EQ(0, Finish(run)) << ReadText(dir / "first.log");
        s_demoCottages = Cottages(larktest::DumpSaved(dir, "town", user + "/documents/gamemap1"));
    }
    static inline int s_demoCottages = -1;
};

// What a restart on the folder a kill left reads: no save kept aside, and
// coins, the cottage, its rewards and the collection that agree. Counts the
// restarts with the cottage placed and those with it collected.
void CheckRestart(const kesto_test::TempDir& dir, const std::string& user, int frame, int demoCottages,
                  int& placed, int& collected) {
    ProgramRun again;
    const long long restartMs = kFirstDay + frame * 1000LL / 60 + 60000;
    // By refresh 200 the own town shows; the orderly end then saves what it read.
    ASSERT_TRUE(Start(Program(user, restartMs, "300", ""), dir / "restart.log", again));
    ASSERT_EQ(0, Finish(again)) << ReadText(dir / "restart.log");

    const std::string restartLog = ReadText(dir / "restart.log");
    EXPECT_EQ(restartLog.find("kept aside"), std::string::npos) << restartLog;
    EXPECT_EQ(restartLog.find("could not be completed"), std::string::npos) << restartLog;
    for (const auto& entry : std::filesystem::directory_iterator(user + "/documents"))
        EXPECT_EQ(entry.path().filename().string().find(".damaged"), std::string::npos) << entry.path();

    const Json::Value player = larktest::DumpSaved(dir, "save", user + "/documents/gameplayer");
    const Json::Value town = larktest::DumpSaved(dir, "town", user + "/documents/gamemap1");
    const int coins = player["player"]["fields"]["Coins"].asInt();
    const int cottages = Cottages(town);
    ASSERT_TRUE(cottages == demoCottages || cottages == demoCottages + 1) << cottages;
    if (cottages == demoCottages) {
        EXPECT_EQ(coins, kStartCoins) << "coins spent without the cottage in the town";
        return;
    }
    ++placed;
    const Json::Value& cottage = *larktest::NewestElement(town, kCottage);
    int earned = coins - (kStartCoins - kCottagePrice);
    // The production restarted by the collect tap, 23 s into the day.
    const bool producingAgain = cottage["ProductionStart"].asDouble() >=
                                static_cast<double>((kFirstDay / 1000 + 22) * larktest::kGameTimeRatio);
    if (producingAgain) {
        ++collected;
        earned -= kCollectionCoins;
    }
    if (cottage["ConstructionStep"].asInt() < 2) {
        EXPECT_EQ(earned, 0) << "rewards before the cottage was built";
    }
    EXPECT_TRUE(SumOfSome(earned, kBuiltRewards))
        << coins << " coins with the cottage " << (producingAgain ? "collected" : "not collected");
}

// Plays the day with `killLine` after its own lines ("+N" lines count from
// the line before) in a new folder; the folder's user path.
std::string PlayKilledDay(const kesto_test::TempDir& dir, const std::string& killLine) {
    const std::string day = ReadText(std::string(LARK_SCRIPT_DIR) + "/town-day.txt");
    EXPECT_FALSE(day.empty());
    const std::string user = dir / "user";
    larktest::TellStory(user, kFirstDay);
    const std::string script = dir / "day.txt";
    std::ofstream(script) << day << killLine << "\n";
    ProgramRun killed;
    EXPECT_TRUE(Start(Program(user, kFirstDay, "2400", script), dir / "day.log", killed));
    Finish(killed);
    return user;
}

TEST_P(KillRun, EveryRestartReadsASaveThatAgreesWithItself) {
    ASSERT_GT(s_demoCottages, 0);
    int placed = 0;
    int collected = 0;
    for (int i = GetParam() * kInstantsPerCase; i < (GetParam() + 1) * kInstantsPerCase; ++i) {
        const int frame = kFirstInstant + (kLastInstant - kFirstInstant) * i / (kInstants - 1);
        SCOPED_TRACE("killed before refresh " + std::to_string(frame));
        const kesto_test::TempDir dir;
        const std::string user = PlayKilledDay(dir, std::to_string(frame) + " kill");
        CheckRestart(dir, user, frame, s_demoCottages, placed, collected);
    }
    std::printf("instants %d-%d: %d with the cottage placed, %d of them collected\n",
                GetParam() * kInstantsPerCase, (GetParam() + 1) * kInstantsPerCase - 1, placed, collected);
}

INSTANTIATE_TEST_SUITE_P(FiftyInstants, KillRun, testing::Range(0, kInstants / kInstantsPerCase));

// Kills inside a save: after the Nth durable step of the saves from a
// refresh on. A save of the game is its set of the player's blocks, the
// quests and the town (1 its changed files written, 2 its journal, then the
// renames of each changed file's check and the file), then the downloaded
// quests', the sessions' and the world's check files each before its file;
// a file that holds its content already is not written again. The
// purchase's save changes all 22 files of the set (steps 3-24); the pause's
// changes fewer, so its kills are spread over the steps it has.
struct SaveKill {
    int frame;
    std::vector<int> steps;
};
const SaveKill kSaveKills[] = {
    // The purchase's save: the placement is confirmed at refresh 552.
    {540, {1, 2, 3, 10, 24, 25}},
    // The pause's save at 2118.
    {2100, {1, 2, 3, 5, 11, 17}},
};

class KillWhileSaving : public KillRun {};

TEST_P(KillWhileSaving, EveryRestartFinishesOrForgetsTheSaveWhole) {
    ASSERT_GT(s_demoCottages, 0);
    const SaveKill& kill = kSaveKills[GetParam()];
    int placed = 0;
    int collected = 0;
    for (const int step : kill.steps) {
        const std::string line = std::to_string(kill.frame) + " kill-saving " + std::to_string(step);
        SCOPED_TRACE(line);
        const kesto_test::TempDir dir;
        const std::string user = PlayKilledDay(dir, line);
        const std::string log = ReadText(dir / "day.log");
        const std::size_t at = log.find("host: killed while saving");
        ASSERT_NE(at, std::string::npos) << "the kill did not land in a save";
        std::printf("%s: %s", line.c_str(), log.substr(at, log.find('\n', at) + 1 - at).c_str());
        CheckRestart(dir, user, kill.frame, s_demoCottages, placed, collected);
        // Killed in the journalled set, the restart completed it.
        EXPECT_FALSE(std::filesystem::exists(user + "/documents/saving.journal"));
    }
    std::printf("from refresh %d: %d of %zu restarts with the cottage placed, %d collected\n", kill.frame,
                placed, kill.steps.size(), collected);
}

INSTANTIATE_TEST_SUITE_P(PurchaseAndPause, KillWhileSaving, testing::Range(0, 2));

}  // namespace
