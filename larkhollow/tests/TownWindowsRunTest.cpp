// The town's windows in one scripted run of the program (scripts/
// town-windows.txt) on a user folder written with larktool from the
// descriptions in users/town-windows/: the waiting quest accepted from the
// side strip; the cottage bought from the menu bar's shop with the missing
// coins paid in rubies, placed and built; its production finished with a
// ruby in its information window and collected, which completes the quest
// and brings a level; the stored decoration used from the inventory and the
// friend's gift accepted on its gift tab; the empty plot planted from the
// plant shop; the day's reward handed out by the reward postman, its
// calendar shown; a land expansion bought with rubies; the world map reached
// through the menu bar and left by the own island. The run is played twice
// side by side on two such folders, then the program starts again on the
// first with its clock going on (scripts/town-windows-return.txt). Each
// window's screenshot is read back and the saves dumped with larktool.

#include <gtest/gtest.h>
#include <json/json.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "larkhollow/tests/MilestoneRun.h"
#include "larkhollow/tests/ProgramRun.h"
#include "larkhollow/tests/SavedDump.h"
#include "larkhollow/tests/Screenshot.h"
#include "larkhollow/tests/StoryTold.h"
#include "larkhollow/tests/ToolRun.h"
#include "master_libs/Kesto/testing/TempDir.h"

namespace {

using larktest::Colour;
using larktest::Finish;
using larktest::NewestElement;
using larktest::PlayerWithoutEnergy;
using larktest::ProgramRun;
using larktest::ReadText;
using larktest::SameArea;
using larktest::SameBytes;
using larktest::Shot;
using larktest::Start;
using larktest::WithoutMineLoad;

constexpr long long kStart = 1800000000000LL;
using larktest::kGameTimeRatio;
// The run terminates at refresh 2290, 38.2 s in; the return starts there.
constexpr long long kReturn = kStart + 39000;
constexpr const char* kFrames = "2400";
constexpr const char* kReturnFrames = "900";

// The prepared player (users/town-windows/gameplayer.json).
constexpr int kStartCoins = 280, kStartRubies = 30, kStartXp = 680, kStartLevel = 3;
// The cottage (data/tables/marketprice.json); the 20 coins missing bought
// at the purse's 100 coins a ruby, one ruby started.
constexpr int kCottage = 2003, kCottagePrice = 300, kShortfallRubies = 1;
// data/tables/productionbuildingtemplate.json: one experience per build tap,
// the construction's three 25-coin icons and 5 + 4 + 4 experience, a
// collection of 40 coins and 2 experience; finishing its production with
// under ten minutes left costs one ruby.
constexpr int kBuildTaps = 2, kConstructionCoins = 3 * 25, kConstructionXp = 5 + 4 + 4;
constexpr int kCollectionCoins = 40, kCollectionXp = 2, kSkipRubies = 1;
// Quest 7 (data/tables/questtemplate.json) and level 4's rewards
// (data/tables/levelupinfo.json: 700 experience, 300 coins, a ruby).
constexpr int kQuest = 7, kQuestCoins = 150, kQuestXp = 40;
constexpr int kLevelUpCoins = 300, kLevelUpRubies = 1;
// data/tables/achievement.json: the population's first step (the cottage's
// inhabitants), the first decoration placed, the first expansion.
constexpr int kPopulationCoins = 200, kDecoratorCoins = 100, kPioneerCoins = 300;
// The first expansion (the price rule of the expansion popup when the table
// has no entry for none bought yet): 10 rubies; the wheat
// (data/tables/marketprice.json).
constexpr int kExpansionRubies = 10;
constexpr int kWheat = 3103, kWheatPrice = 10;
constexpr int kPlotColumn = 10, kPlotRow = 19;
// Day 2 of the level-1 series (data/tables/dailyrewardsdaystemplate.json):
// stat rewards 1 (100 coins) and 3 (energy), dailyrewardsaddingstatstemplate.json.
// The prepared series collected its day 1 a day and an hour of game time
// before the run (users/town-windows/dailyrewardsdata.json).
constexpr int kDayTwoCoins = 100;
constexpr unsigned kDayOneCollected = 125073520;
// The stored decoration (users/town-windows/inventorydata.json) and the
// friend's gift (giftdata.json).
constexpr int kRoseArch = 1001, kGiftItem = 4511;

// The program headless at 960 x 640 from a script beside the test.
std::vector<std::string> Program(const std::string& script, const std::string& user, const std::string& shots,
                                 long long startMs, const char* frames) {
    return larktest::HeadlessProgram(
        {std::string(LARK_SCRIPT_DIR) + "/" + script, user, shots + "/last.png", startMs, frames});
}

// The prepared user folder, written with larktool from the descriptions:
// the demo town gains what gamemap1-added.json lists.
bool Prepare(const kesto_test::TempDir& dir, const std::string& user) {
    const std::string users = LARK_USERS_DIR;
    const std::string documents = user + "/documents";
    std::filesystem::create_directories(documents);
    std::string out;
    bool ok = larktest::Larktool(
        dir, {"db", "build", users + "/gamesettings-intro-finished.json", documents + "/gamesettings"}, out);
    for (const char* block : {"gameplayer", "questdata", "inventorydata", "giftdata", "dailyrewardsdata"}) {
        ok = ok &&
             larktest::Larktool(
                 dir, {"save", "build", users + "/town-windows/" + block + ".json", documents + "/" + block},
                 out);
    }
    Json::Value town = larktest::DemoTown();
    const Json::Value added = larktest::ParseJson(ReadText(users + "/town-windows/gamemap1-added.json"));
    for (const Json::Value& element : added["elements"]) town["elements"].append(element);
    const std::string spec = dir / "town.json";
    std::ofstream(spec) << town.toStyledString();
    return ok && larktest::Larktool(dir, {"town", "build", spec, documents + "/gamemap1"}, out);
}

// A window's screenshot: areas of its layout and the colour filling them.
struct Area {
    const char* what;
    int x0, y0, x1, y1;
    Colour colour;
    int atLeast;
};
struct Window {
    const char* shot;
    std::vector<Area> areas;
};

// The windows' layouts at 960 x 640 (data/gui/level*.json and their sprite
// sheets): each area holds at least the given pixels of its colour.
const std::vector<Window> kWindows = {
    {"quest-accept",
     {{"accept", 500, 420, 690, 480, {0x60, 0xa0, 0x40}, 6000},
      {"not now", 270, 420, 460, 480, {0xa0, 0x40, 0x40}, 6000},
      {"text box", 390, 210, 710, 390, {0xe4, 0xd0, 0xa8}, 20000}}},
    {"shop",
     {{"houses tab strip", 20, 60, 140, 470, {0x6a, 0x4a, 0x2a}, 20000},
      {"cottage's price", 205, 228, 375, 263, {0xcc, 0xee, 0xaa}, 3000}}},
    {"coins-offer",
     {{"panel", 180, 120, 780, 420, {0xf0, 0xe0, 0xc0}, 100000},
      // Yes buys (the confirm colour), no only closes (the cancel colour).
      {"yes", 230, 430, 430, 490, {0x60, 0xa0, 0x40}, 6000},
      {"no", 530, 430, 730, 490, {0xa0, 0x40, 0x40}, 6000}}},
    {"info",
     {{"panel", 505, 175, 765, 375, {0xee, 0xee, 0xcc}, 15000},
      {"completion button", 535, 295, 735, 357, {0x44, 0xaa, 0x55}, 6000}}},
    {"quest-complete",
     {{"backdrop", 0, 300, 180, 640, {0xee, 0xdd, 0x88}, 20000},
      {"continue", 510, 460, 710, 520, {0x60, 0xa0, 0x40}, 6000}}},
    {"level-up",
     {{"title band", 150, 80, 810, 150, {0xc0, 0x80, 0x30}, 30000},
      {"continue", 500, 480, 720, 536, {0x60, 0xa0, 0x40}, 8000}}},
    {"inventory-items",
     {{"the decoration's cell", 196, 104, 414, 268, {0xf0, 0xe2, 0xc0}, 8000},
      {"items tab", 12, 183, 142, 253, {0xc8, 0xa8, 0x60}, 3000}}},
    {"inventory-gifts",
     {{"the gift's cell", 200, 318, 685, 402, {0xee, 0xdd, 0xaa}, 15000},
      {"gifts tab", 12, 417, 142, 487, {0xc8, 0xa8, 0x60}, 3000}}},
    {"daily-reward",
     {{"yesterday and today reached", 110, 290, 400, 490, {0xaa, 0xdd, 0x88}, 30000},
      {"the days ahead", 410, 290, 850, 490, {0xee, 0xdd, 0xaa}, 40000},
      {"OK", 390, 520, 570, 575, {0xdd, 0x77, 0x22}, 5000}}},
    {"expansion",
     {{"panel", 250, 220, 710, 290, {0xf4, 0xe6, 0xc4}, 20000},
      {"coins", 280, 310, 460, 430, {0x4c, 0xaf, 0x50}, 10000},
      {"rubies", 500, 310, 680, 430, {0xd0, 0x30, 0x48}, 10000}}},
    {"plant-shop", {{"wheat's cell", 370, 104, 740, 254, {0xf0, 0xe2, 0xc4}, 20000}}},
    {"world-map",
     {{"sea", 0, 20, 960, 620, {0x77, 0x99, 0xbb}, 200000},
      {"own island", 430, 340, 610, 520, {0x66, 0xaa, 0x55}, 15000},
      {"HUD's menu button", 812, 568, 948, 628, {0x33, 0x56, 0x8c}, 3000}}},
};

TEST(TownWindowsRun, EveryWindowOfTheTownIsOpenedUsedAndSavedTheSameEveryTime) {
    LARK_TEST_SET_ONLY();
    const kesto_test::TempDir dir;
    const std::string user = dir / "user";
    const std::string again = dir / "user-again";
    const std::string run = dir / "run";
    const std::string runAgain = dir / "run-again";
    const std::string back = dir / "return";
    for (const std::string& folder : {run, runAgain, back}) ASSERT_EQ(0, ::mkdir(folder.c_str(), 0755));
    ASSERT_TRUE(Prepare(dir, user));
    ASSERT_TRUE(Prepare(dir, again));

    ProgramRun first;
    ProgramRun second;
    ASSERT_TRUE(Start(Program("town-windows.txt", user, run, kStart, kFrames), dir / "run.log", first));
    ASSERT_TRUE(
        Start(Program("town-windows.txt", again, runAgain, kStart, kFrames), dir / "run-again.log", second));
    ASSERT_EQ(0, Finish(first)) << ReadText(dir / "run.log");
    ASSERT_EQ(0, Finish(second)) << ReadText(dir / "run-again.log");
    const std::string documents = user + "/documents/";
    const Json::Value player = larktest::DumpSaved(dir, "save", documents + "gameplayer");
    const Json::Value quests = larktest::DumpSaved(dir, "save", documents + "questdata");
    const Json::Value inventory = larktest::DumpSaved(dir, "save", documents + "inventorydata");
    const Json::Value gifts = larktest::DumpSaved(dir, "save", documents + "giftdata");
    const Json::Value rewards = larktest::DumpSaved(dir, "save", documents + "dailyrewardsdata");
    const Json::Value town = larktest::DumpSaved(dir, "town", documents + "gamemap1");

    ProgramRun ret;
    ASSERT_TRUE(Start(Program("town-windows-return.txt", user, back, kReturn, kReturnFrames),
                      dir / "return.log", ret));
    ASSERT_EQ(0, Finish(ret)) << ReadText(dir / "return.log");
    std::printf("town windows runs alongside: %.1f s and %.1f s; return: %.1f s\n", first.seconds,
                second.seconds, ret.seconds);

    for (const Window& window : kWindows) {
        SCOPED_TRACE(window.shot);
        const std::string name = std::string("/") + window.shot + ".png";
        EXPECT_TRUE(SameBytes(run + name, runAgain + name)) << "the two runs' shots differ";
        // Kept beside the test binary, for a reader to look at.
        std::filesystem::copy_file(run + name,
                                   std::string(LARK_SHOT_DIR) + "/town-windows-" + window.shot + ".png",
                                   std::filesystem::copy_options::overwrite_existing);
        const Shot shot(run + name);
        ASSERT_TRUE(shot.Valid());
        for (const Area& a : window.areas)
            EXPECT_GT(shot.Count(a.x0, a.y0, a.x1, a.y1, a.colour, 16), a.atLeast) << a.what;
    }
    EXPECT_TRUE(SameBytes(run + "/home.png", runAgain + "/home.png"));
    {
        SCOPED_TRACE("returned: the town with the balances the player left");
        EXPECT_TRUE(Shot(back + "/returned.png").Valid());
        EXPECT_TRUE(SameArea(run + "/home.png", back + "/returned.png", 0, 0, 265, 24)) << "other balances";
    }
    {
        SCOPED_TRACE("the saves");
        const Json::Value& fields = player["player"]["fields"];
        EXPECT_EQ(fields["Coins"].asInt(), kStartCoins + (kCottagePrice - kStartCoins) - kCottagePrice +
                                               kConstructionCoins + kPopulationCoins + kCollectionCoins +
                                               kQuestCoins + kLevelUpCoins + kDecoratorCoins - kWheatPrice +
                                               kDayTwoCoins + kPioneerCoins);
        EXPECT_EQ(fields["Rubies"].asInt(),
                  kStartRubies - kShortfallRubies - kSkipRubies + kLevelUpRubies - kExpansionRubies);
        EXPECT_EQ(fields["XP"].asInt(), kStartXp + kBuildTaps + kConstructionXp + kCollectionXp + kQuestXp);
        EXPECT_EQ(fields["Level"].asInt(), kStartLevel + 1);
        EXPECT_EQ(fields["ExpansionCount"].asInt(), 1);
        EXPECT_EQ(player["ownedExpansions"].size(), 1u);

        EXPECT_EQ(quests["completions"][std::to_string(kQuest)].asInt(), 1);
        EXPECT_TRUE(quests["statuses"].empty()) << quests.toStyledString();
        // The decoration left the inventory for the map; the gift's item came in.
        ASSERT_EQ(inventory["records"].size(), 1u) << inventory.toStyledString();
        EXPECT_EQ(inventory["records"][0]["fields"]["ItemId"].asInt(), kGiftItem);
        EXPECT_EQ(inventory["records"][0]["fields"]["Count"].asInt(), 1);
        EXPECT_TRUE(gifts["records"].empty()) << gifts.toStyledString();

        // Day 2 handed out and marked, on the run's clock.
        EXPECT_EQ(rewards["currentDay"].asInt(), 2);
        EXPECT_TRUE(rewards["collected"].asBool());
        EXPECT_GT(rewards["lastCollection"].asUInt(), kDayOneCollected + 86400);

        const Json::Value* cottage = NewestElement(town, kCottage);
        ASSERT_NE(cottage, nullptr);
        EXPECT_EQ((*cottage)["ConstructionStep"].asInt(), kBuildTaps);
        // The collection, 20.6 s in, started its production again.
        EXPECT_GE((*cottage)["ProductionStart"].asDouble(),
                  static_cast<double>((kStart / 1000 + 20) * kGameTimeRatio));
        const Json::Value* arch = NewestElement(town, kRoseArch);
        ASSERT_NE(arch, nullptr);
        EXPECT_GE((*arch)["CreationTime"].asDouble(), (*cottage)["ProductionStart"].asDouble())
            << "no rose arch placed in the run";
        bool planted = false;
        for (const Json::Value& element : town["elements"]) {
            const Json::Value& f = element["fields"];
            planted = planted || (f["TileX"].asInt() == kPlotColumn && f["TileY"].asInt() == kPlotRow &&
                                  f["TemplateId"].asInt() == kWheat);
        }
        EXPECT_TRUE(planted) << "no wheat on the plot";

        // The same after the return.
        EXPECT_EQ(PlayerWithoutEnergy(larktest::DumpSaved(dir, "save", documents + "gameplayer")),
                  PlayerWithoutEnergy(player));
        EXPECT_EQ(larktest::DumpSaved(dir, "save", documents + "questdata"), quests);
        EXPECT_EQ(larktest::DumpSaved(dir, "save", documents + "inventorydata"), inventory);
        EXPECT_EQ(larktest::DumpSaved(dir, "save", documents + "giftdata"), gifts);
        EXPECT_EQ(larktest::DumpSaved(dir, "save", documents + "dailyrewardsdata"), rewards);
        int load = 0;
        int returnLoad = 0;
        const Json::Value runTown = WithoutMineLoad(town, load);
        EXPECT_EQ(WithoutMineLoad(larktest::DumpSaved(dir, "town", documents + "gamemap1"), returnLoad),
                  runTown);
        EXPECT_GE(returnLoad, load);
    }
}

}  // namespace
