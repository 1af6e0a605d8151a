// The kill matrix: the program killed by the system at many instants of
// three scripts, each kill followed by a start on what it left. Too long for
// the test command (a worm-round kill alone takes 35-70 s under the
// sanitizers), so scripts/kill-matrix.sh builds and runs it apart, a slice
// of every row per process, and sums the figures each slice prints.
//
// The rows: the frog pond's play (scripts/pond-plays.txt, silver and free)
// at random refreshes and at every durable step of the saves after its win;
// the minigames' milestone (scripts/minigames.txt) from the worm garden's
// tap to its end, at random refreshes and at every durable step; the shop
// script (scripts/shop-buys.txt: a growth potion, a coin pouch, a carrot
// cake) and the launcher's whirl purchase (scripts/whirl-buy.txt, its
// charges compared too) likewise. At the next start the player holds, for every action the
// run made, its prize (or purchase) and its price both or neither: the
// coins, rubies, experience, items, collection rows and pet food, the pond
// giver's and the worm garden's cooldowns and the rounds played, read with
// larktool; and no save is unreadable.
//
// Environment: LARK_KILLS (random kills per row, 50), LARK_KILL_SEED (the
// random refreshes' seed; printed, random unless given), LARK_KILL_SLICE
// ("J/N": this process runs the kills whose index is J modulo N).

#include <gtest/gtest.h>
#include <json/json.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "larkhollow/tests/MilestoneRun.h"
#include "larkhollow/tests/MinigameKills.h"
#include "larkhollow/tests/ProgramRun.h"
#include "larkhollow/tests/SavedDump.h"
#include "larkhollow/tests/StoryTold.h"
#include "master_libs/Kesto/testing/TempDir.h"

namespace {

using larktest::Finish;
using larktest::kGameTimeRatio;
using larktest::ProgramRun;
using larktest::ReadText;
using larktest::Start;
using namespace larktest::minigames;

// The worm garden's template: its production start is the round's cooldown.
constexpr int kWormGarden = 3902;
// The shop script's purchases (data/tables/marketprice.json, moneyitem.json).
constexpr int kGrowthPotion = 4501;
constexpr int kCoinPouch = 3701;
constexpr int kCarrotCake = 4352;
// Money ids of a price and a credit.
constexpr int kCoins = 0;
constexpr int kRubies = 1;

int EnvInt(const char* name, int fallback) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? std::atoi(value) : fallback;
}

unsigned Seed() {
    const char* value = std::getenv("LARK_KILL_SEED");
    return value != nullptr && *value != '\0' ? static_cast<unsigned>(std::strtoul(value, nullptr, 10))
                                              : static_cast<unsigned>(std::random_device{}());
}

// Whether this process runs the kill of index `i` ("J/N" in LARK_KILL_SLICE).
bool InSlice(int i) {
    int slice = 0;
    int slices = 1;
    if (const char* value = std::getenv("LARK_KILL_SLICE"))
        if (std::sscanf(value, "%d/%d", &slice, &slices) != 2 || slices < 1) slices = 1;
    return i % slices == slice % slices;
}

// One figure line per row and slice, summed by scripts/kill-matrix.sh.
void PrintFigures(const std::string& row, const KillTally& tally, const std::string& states) {
    std::printf("kill-matrix\t%s\t%d\t%d\t%d\t%s\n", row.c_str(), tally.tried, tally.mismatches,
                tally.unreadable, states.c_str());
    std::fflush(stdout);
}

// What a start finds saved: the purse and the minigames' progress. The
// whirl charges are kept in a file of their own, written at each use and
// pick-up: they are reported, not compared.
struct Holdings {
    int coins = 0;
    int rubies = 0;
    int xp = 0;
    std::map<int, int> items;
    std::map<int, int> collection;
    std::map<int, int> food;
    int rounds = 0;
    bool pondCooling = false;
    bool wormCooling = false;
    int charges = 0;

    bool SameAs(const Holdings& o) const {
        return coins == o.coins && rubies == o.rubies && xp == o.xp && items == o.items &&
               collection == o.collection && food == o.food && rounds == o.rounds &&
               pondCooling == o.pondCooling && wormCooling == o.wormCooling;
    }
    std::string Describe() const {
        std::ostringstream out;
        out << "coins " << coins << ", rubies " << rubies << ", xp " << xp << ", items " << items.size()
            << ", collection " << collection.size() << ", food " << food.size() << ", rounds " << rounds
            << ", pond cooling " << pondCooling << ", worm cooling " << wormCooling;
        return out.str();
    }
    void Credit(const larktest::minigames::Credit& c) {
        switch (c.kind) {
            case 0:
                (c.id == kRubies ? rubies : coins) += c.amount;
                break;
            case 3:
                xp += c.amount;
                break;
            case 4:
                items[c.id] += c.amount;
                break;
            case 5:
                food[c.id] += c.amount;
                break;
            case 6:
                collection[c.id] += c.amount;
                break;
            default:
                break;
        }
    }
};

Holdings ReadHoldings(const kesto_test::TempDir& dir, const std::string& documents) {
    Holdings h;
    const Json::Value player = larktest::DumpSaved(dir, "save", documents + "/gameplayer");
    const Json::Value& fields = player["player"]["fields"];
    h.coins = fields["Coins"].asInt();
    h.rubies = fields["Rubies"].asInt();
    h.xp = fields["XP"].asInt();
    h.items = Counts(dir, documents + "/inventorydata");
    h.collection = Counts(dir, documents + "/collectiondata");
    const auto exists = [&documents](const char* name) {
        return std::filesystem::exists(documents + "/" + name);
    };
    if (exists("petfooddata")) {
        const Json::Value map = larktest::DumpSaved(dir, "save", documents + "/petfooddata")["map"];
        for (const std::string& id : map.getMemberNames()) h.food[std::stoi(id)] = map[id].asInt();
    }
    if (exists("whackawormdata"))
        h.rounds = larktest::DumpSaved(dir, "save", documents + "/whackawormdata")["roundsPlayed"].asInt();
    if (exists("whackawormpowerupdata"))
        h.charges = larktest::DumpSaved(dir, "save", documents + "/whackawormpowerupdata")["charges"].asInt();
    const double started = static_cast<double>(kStart / 1000 * kGameTimeRatio);
    if (exists("minigameworker"))
        h.pondCooling = LastPlay(larktest::DumpSaved(dir, "db", documents + "/minigameworker")) >= started;
    const Json::Value town = larktest::DumpSaved(dir, "town", documents + "/gamemap1");
    for (const Json::Value& element : town["elements"]) {
        const Json::Value& f = element["fields"];
        if (f["TemplateId"].asInt() == kWormGarden)
            h.wormCooling = f["ProductionStart"].asDouble() >= started;
    }
    return h;
}

// A script's row: its text, the refreshes its random kills fall in, the
// refresh its kills inside the saves count steps from, the run's cap and
// the clock of the start after it; what the player holds after each of its
// actions (states[0] before any) and how many of them a killed run's log
// shows were made. `lead`: -1 when an action is logged before its save (a
// kill inside that save may leave it unmade), +1 when after it (a kill
// between the save and the line may leave it made).
struct Row {
    std::string name;
    std::string script;
    int from = 0;
    int to = 0;
    int stepsFrom = 0;
    const char* cap = "7000";
    long long restartMs = 0;
    std::vector<Holdings> states;
    std::function<int(const std::string&)> actionsMade;
    int lead = -1;
    // Whether the whirl charges are compared too (a row that buys them).
    bool charges = false;
};

// The row of scripts/`script`, killed at random from refresh `from` to its
// end at `to` and inside the saves from `from` - 10 on, started again a
// minute after its end.
Row MakeRow(const std::string& name, const std::string& script, int from, int to, const char* cap) {
    Row row;
    row.name = name;
    row.script = ReadText(std::string(LARK_SCRIPT_DIR) + "/" + script);
    row.from = from;
    row.to = to;
    row.stepsFrom = from - 10;
    row.cap = cap;
    row.restartMs = kStart + to * 1000LL / 60 + 60000;
    return row;
}

std::vector<std::string> Killed(const std::string& script, const std::string& user, const std::string& shot,
                                const char* cap) {
    std::vector<std::string> args = larktest::HeadlessProgram({script, user, shot, kStart, cap});
    // The credit lines are info lines.
    args.push_back("--verbose");
    return args;
}

// The script of `row` with `line` put after it, run on a fresh user folder
// in `dir`; its log.
std::string RunRow(const kesto_test::TempDir& dir, const Row& row, const std::string& line, ProgramRun& run) {
    const std::string path = dir / "script.txt";
    std::ofstream(path) << row.script << line << "\n";
    EXPECT_TRUE(Start(Killed(path, dir / "user", dir / "last.png", row.cap), dir / "run.log", run));
    Finish(run);
    return ReadText(dir / "run.log");
}

// The durable steps of the saves from `row.stepsFrom` to the script's end.
int CountSteps(const Row& row) {
    const kesto_test::TempDir dir;
    Prepare(dir / "user");
    ProgramRun run;
    const std::string log = RunRow(dir, row, std::to_string(row.stepsFrom) + " kill-saving 1000", run);
    EXPECT_EQ(0, run.status) << log;
    return Lines(log, "host: save step after ");
}

struct RowTally : KillTally {
    std::vector<int> atState;
    int chargesApart = 0;
};

// One run of `row` ending in `killLine`, then a start on what it left: the
// player holds what the actions the log shows were made gave and took (a
// kill inside a save: the last of them maybe not at all).
void KillAndRestart(const Row& row, const std::string& killLine, bool inSave, RowTally& tally) {
    SCOPED_TRACE(row.name + ", " + killLine);
    const kesto_test::TempDir dir;
    const std::string documents = dir / "user/documents";
    Prepare(dir / "user");
    ProgramRun killed;
    const std::string log = RunRow(dir, row, killLine, killed);
    ASSERT_EQ(-1, killed.status) << "the run was not killed: " << log;
    if (inSave) {
        ASSERT_NE(log.find("host: killed while saving"), std::string::npos) << "not in a save";
    }
    ProgramRun again;
    ASSERT_TRUE(Start(larktest::HeadlessProgram({"", dir / "user", "", row.restartMs, "300"}),
                      dir / "restart.log", again));
    ASSERT_EQ(0, Finish(again)) << ReadText(dir / "restart.log");
    ++tally.tried;
    if (!SavesReadable(dir / "restart.log", documents)) ++tally.unreadable;
    const Holdings now = ReadHoldings(dir, documents);
    const int made = row.actionsMade(log);
    // A kill at a refresh comes after the saves of that refresh's actions.
    const int lowest = inSave || row.lead > 0 ? made + std::min(0, row.lead) : made;
    int found = -1;
    for (int k = made + std::max(0, row.lead); k >= lowest && k >= 0; --k) {
        const Holdings* state =
            k < static_cast<int>(row.states.size()) ? &row.states[static_cast<std::size_t>(k)] : nullptr;
        if (state != nullptr && now.SameAs(*state) && (!row.charges || now.charges == state->charges)) {
            found = k;
            break;
        }
    }
    EXPECT_GE(found, 0)
        << made << " actions made; the restart holds " << now.Describe() << "; after them "
        << row.states[static_cast<std::size_t>(std::min<int>(made, row.states.size() - 1))].Describe();
    if (found < 0) {
        ++tally.mismatches;
        return;
    }
    ++tally.atState[static_cast<std::size_t>(found)];
    if (now.charges != row.states[static_cast<std::size_t>(found)].charges) ++tally.chargesApart;
}

std::string States(const RowTally& tally) {
    std::string out;
    for (const int n : tally.atState) out += (out.empty() ? "" : ",") + std::to_string(n);
    return out;
}

// The random kills and the kills at every step of `row`.
void RunMatrix(const Row& row) {
    const unsigned seed = Seed();
    const int kills = EnvInt("LARK_KILLS", 50);
    std::printf("%s: random refreshes %d to %d, seed %u\n", row.name.c_str(), row.from, row.to - 1, seed);
    std::mt19937 draw(seed);
    RowTally random;
    random.atState.assign(row.states.size(), 0);
    for (int i = 0; i < kills; ++i) {
        const int refresh = std::uniform_int_distribution<int>(row.from, row.to - 1)(draw);
        if (InSlice(i)) KillAndRestart(row, std::to_string(refresh) + " kill", false, random);
    }
    PrintFigures(row.name + ", random refreshes (seed " + std::to_string(seed) + ")", random, States(random));
    const int steps = CountSteps(row);
    std::printf("%s: %d durable steps from refresh %d\n", row.name.c_str(), steps, row.stepsFrom);
    ASSERT_GT(steps, 0);
    RowTally saving;
    saving.atState.assign(row.states.size(), 0);
    for (int step = 1; step <= steps; ++step) {
        if (InSlice(step))
            KillAndRestart(row, std::to_string(row.stepsFrom) + " kill-saving " + std::to_string(step), true,
                           saving);
    }
    PrintFigures(row.name + ", every durable step", saving, States(saving));
    std::printf("%s: whirl charges apart from the round's state: %d and %d\n", row.name.c_str(),
                random.chargesApart, saving.chargesApart);
}

// The lottery's credit lines one action each, the worm round's (not its
// whirl pick-ups) one action.
std::vector<std::vector<Credit>> MinigameActions(const std::string& log) {
    std::vector<std::vector<Credit>> actions;
    bool round = false;
    std::istringstream lines(log);
    std::string line;
    while (std::getline(lines, line)) {
        const std::vector<Credit> credits = ReadCredits(line);
        if (credits.empty() || credits[0].kind < 0) continue;
        if (line.find("credit lottery: ") != std::string::npos) {
            actions.push_back(credits);
        } else if (line.find("credit worm round: ") != std::string::npos) {
            if (!round) actions.emplace_back();
            round = true;
            actions.back().push_back(credits[0]);
        }
    }
    return actions;
}

// The record of data/tables/`table` whose `key` field is `id`; null when none.
Json::Value TableRecord(const char* table, const char* key, int id) {
    const Json::Value records = ReadTable(std::string(LARK_TABLES_DIR) + "/" + table)["records"];
    for (const Json::Value& record : records)
        if (record["fields"][key].asInt() == id) return record["fields"];
    return Json::Value();
}

// Pays the price of data/tables/marketprice.json's record of `templateId`.
void Pay(Holdings& h, int templateId) {
    const Json::Value price = TableRecord("marketprice.json", "TemplateId", templateId);
    (price["Currency"].asInt() == kRubies ? h.rubies : h.coins) -= price["Price"].asInt();
}

// A whole run of `row`: the holdings before and after it, its log.
std::string Whole(const Row& row, Holdings& start, Holdings& end) {
    const kesto_test::TempDir dir;
    Prepare(dir / "user");
    start = ReadHoldings(dir, dir / "user/documents");
    ProgramRun run;
    const std::string log = RunRow(dir, row, "", run);
    EXPECT_EQ(0, run.status) << log;
    end = ReadHoldings(dir, dir / "user/documents");
    return log;
}

// A pond row's restarts by state: without the play, with its prize and price.
std::string PondStates(const KillTally& tally) {
    return std::to_string(tally.tried - tally.mismatches - tally.withPrize) + "," +
           std::to_string(tally.withPrize);
}

TEST(KillMatrix, PondPlayAtRandomRefreshesAndEveryStep) {
    for (const PondKill& kill : kPondKills) {
        const unsigned seed = Seed();
        const int kills = EnvInt("LARK_KILLS", 50);
        std::printf("%s: random refreshes, seed %u\n", kill.name, seed);
        std::mt19937 draw(seed);
        KillTally random;
        for (int i = 0; i < kills; ++i) {
            const int refresh = std::uniform_int_distribution<int>(768, 1699)(draw);
            if (InSlice(i)) KillPondPlayAndRestart(kill, std::to_string(refresh) + " kill", false, random);
        }
        PrintFigures(std::string(kill.name) + ", random refreshes (seed " + std::to_string(seed) + ")",
                     random, PondStates(random));
        Row probe;
        probe.script = ReadText(std::string(LARK_SCRIPT_DIR) + "/pond-plays.txt");
        for (std::size_t at = probe.script.find("POND"); at != std::string::npos;
             at = probe.script.find("POND"))
            probe.script.replace(at, 4, kill.pondX);
        probe.stepsFrom = 1575;
        probe.cap = "2000";
        const int steps = CountSteps(probe);
        std::printf("%s: %d durable steps from refresh 1575\n", kill.name, steps);
        KillTally saving;
        for (int step = 1; step <= steps; ++step) {
            if (InSlice(step))
                KillPondPlayAndRestart(kill, "1575 kill-saving " + std::to_string(step), true, saving);
        }
        PrintFigures(std::string(kill.name) + ", every durable step", saving, PondStates(saving));
    }
}

TEST(KillMatrix, WormMilestoneAtRandomRefreshesAndEveryStep) {
    // From the worm garden's tap (the ponds' plays are saved by then) to
    // the script's end.
    Row row = MakeRow("worm milestone", "minigames.txt", 3480, 4960, "7000");
    row.actionsMade = [](const std::string& log) { return static_cast<int>(MinigameActions(log).size()); };
    Holdings state;
    Holdings end;
    const std::vector<std::vector<Credit>> actions = MinigameActions(Whole(row, state, end));
    // The free pond, the silver pond, the round.
    ASSERT_EQ(3u, actions.size());
    row.states.push_back(state);
    for (std::size_t i = 0; i < actions.size(); ++i) {
        for (const Credit& c : actions[i]) state.Credit(c);
        if (i == 0) state.pondCooling = true;
        if (i == 1) state.rubies -= SilverPrice();
        if (i == 2) {
            ++state.rounds;
            state.wormCooling = true;
            state.charges = end.charges;
        }
        row.states.push_back(state);
    }
    ASSERT_TRUE(end.SameAs(row.states.back())) << end.Describe() << " / " << row.states.back().Describe();
    RunMatrix(row);
}

TEST(KillMatrix, ShopScriptAtRandomRefreshesAndEveryStep) {
    // From the shop's opening to the script's end.
    Row row = MakeRow("shop script", "shop-buys.txt", 440, 1300, "1500");
    row.actionsMade = [](const std::string& log) { return Lines(log, "host: mark at refresh "); };
    row.lead = 1;
    Holdings state;
    Holdings end;
    Whole(row, state, end);
    row.states.push_back(state);
    Pay(state, kGrowthPotion);
    ++state.items[kGrowthPotion];
    row.states.push_back(state);
    Pay(state, kCoinPouch);
    state.coins += TableRecord("moneyitem.json", "Id", kCoinPouch)["Amount"].asInt();
    row.states.push_back(state);
    Pay(state, kCarrotCake);
    ++state.food[kCarrotCake];
    row.states.push_back(state);
    ASSERT_TRUE(end.SameAs(row.states.back())) << end.Describe() << " / " << row.states.back().Describe();
    RunMatrix(row);
}

TEST(KillMatrix, WhirlPurchaseAtRandomRefreshesAndEveryStep) {
    // From the worm garden's tap to the script's end.
    Row row = MakeRow("whirl purchase", "whirl-buy.txt", 610, 850, "1000");
    row.actionsMade = [](const std::string& log) { return Lines(log, "host: mark at refresh "); };
    row.lead = 1;
    row.charges = true;
    Holdings state;
    Holdings end;
    Whole(row, state, end);
    row.states = {state, end};
    // The purchase: a charge more, rubies less, nothing else changed.
    state.rubies = end.rubies;
    ++state.charges;
    ASSERT_LT(end.rubies, row.states[0].rubies);
    ASSERT_TRUE(end.SameAs(state) && end.charges == state.charges) << end.Describe();
    RunMatrix(row);
}

}  // namespace
