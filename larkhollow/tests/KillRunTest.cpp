// The first day in the demo town (scripts/town-day.txt) killed by the system
// at 50 instants spread over its frames, each followed by a start on what the
// kill left: every restart reads a save that agrees with itself. Coins are
// spent exactly when the cottage is in the town, rewards are there only once
// it is built, and the collection's coins exactly when the town has the
// cottage producing again. No save is ever taken for damaged. Each case
// plays ten of the instants, each a process of its own (the sanitizers watch
// both runs).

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
std::vector<std::string> Program(const std::string& user, long long startMs, const std::string& frames,
                                 const std::string& script) {
    return larktest::HeadlessProgram(
        {script, user, script.empty() ? std::string() : user + "-last.png", startMs, frames});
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

TEST_P(KillRun, EveryRestartReadsASaveThatAgreesWithItself) {
    ASSERT_GT(s_demoCottages, 0);
    const std::string day = ReadText(std::string(LARK_SCRIPT_DIR) + "/town-day.txt");
    ASSERT_FALSE(day.empty());
    int placed = 0;
    int collected = 0;
    for (int i = GetParam() * kInstantsPerCase; i < (GetParam() + 1) * kInstantsPerCase; ++i) {
        const int frame = kFirstInstant + (kLastInstant - kFirstInstant) * i / (kInstants - 1);
        SCOPED_TRACE("killed before refresh " + std::to_string(frame));
        const kesto_test::TempDir dir;
        const std::string user = dir / "user";
        larktest::TellStory(user, kFirstDay);
        // The kill after the day's own lines: "+N" lines count from the line before.
        const std::string script = dir / "day.txt";
        std::ofstream(script) << day << frame << " kill\n";
        ProgramRun killed;
        ASSERT_TRUE(Start(Program(user, kFirstDay, "2400", script), dir / "day.log", killed));
        Finish(killed);
        ProgramRun again;
        const long long restartMs = kFirstDay + frame * 1000LL / 60 + 60000;
        // By refresh 200 the own town shows; the orderly end then saves what it read.
        ASSERT_TRUE(Start(Program(user, restartMs, "300", ""), dir / "restart.log", again));
        ASSERT_EQ(0, Finish(again)) << ReadText(dir / "restart.log");

        const std::string restartLog = ReadText(dir / "restart.log");
        EXPECT_EQ(restartLog.find("kept aside"), std::string::npos) << restartLog;
        for (const auto& entry : std::filesystem::directory_iterator(user + "/documents"))
            EXPECT_EQ(entry.path().filename().string().find(".damaged"), std::string::npos) << entry.path();

        const Json::Value player = larktest::DumpSaved(dir, "save", user + "/documents/gameplayer");
        const Json::Value town = larktest::DumpSaved(dir, "town", user + "/documents/gamemap1");
        const int coins = player["player"]["fields"]["Coins"].asInt();
        const int cottages = Cottages(town);
        ASSERT_TRUE(cottages == s_demoCottages || cottages == s_demoCottages + 1) << cottages;
        if (cottages == s_demoCottages) {
            EXPECT_EQ(coins, kStartCoins) << "coins spent without the cottage in the town";
            continue;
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
    std::printf("instants %d-%d: %d with the cottage placed, %d of them collected\n",
                GetParam() * kInstantsPerCase, (GetParam() + 1) * kInstantsPerCase - 1, placed, collected);
}

INSTANTIATE_TEST_SUITE_P(FiftyInstants, KillRun, testing::Range(0, kInstants / kInstantsPerCase));

}  // namespace
