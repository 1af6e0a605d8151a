// A player's first day in the demo town, played by the program itself from
// the scripts beside this test (scripts/town-day.txt, town-return.txt):
// from an empty user folder the player buys a cottage through the info bar's
// coin button, places it, builds it with two taps, closes the population
// achievement's popup its inhabitants bring, waits out its production,
// collects it, taps the coins and lets the experience expire, then leaves;
// the program is started again on the same folder with its clock going on.
// The screenshots are read back, the saved files dumped with larktool, and
// the first day is played three times at once: twice drawing only the frames
// a shot reads and every 16th (--draw-every), once drawing every frame, to
// show that a run repeats to the byte and that leaving the other frames
// undrawn changes no picture and no save. Each program run is a process of
// its own, so the sanitizers check it.

#include <gtest/gtest.h>
#include <json/json.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "larkhollow/tests/MilestoneRun.h"
#include "larkhollow/tests/ProgramRun.h"
#include "larkhollow/tests/SavedDump.h"
#include "larkhollow/tests/Screenshot.h"
#include "larkhollow/tests/StoryTold.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "server/testing/ServerFixture.h"

namespace {

using larktest::Colour;
using larktest::Finish;
using larktest::PlayerWithoutEnergy;
using larktest::ProgramRun;
using larktest::ReadText;
using larktest::SameArea;
using larktest::SameBytes;
using larktest::Shot;
using larktest::Start;
using larktest::WithoutMineLoad;

constexpr const char* kSize = "960x640";
// The first day's clock (ms since 1970); the return starts where it stopped.
constexpr long long kFirstDay = 1800000000000LL;
using larktest::kGameTimeRatio;
constexpr long long kReturn = kFirstDay + 36000;
// Caps only: both scripts end with "terminate".
constexpr const char* kDayFrames = "2400";
constexpr const char* kReturnFrames = "900";
// The frames drawn besides those a shot reads (--draw-every); "1" draws all.
constexpr const char* kDrawEvery = "16";
constexpr const char* kDrawAll = "1";

// A new player's coins (data/config/gameconfig.xml), the cottage's price
// (data/tables/marketprice.json), the constructable's finishing reward of
// three 25-coin icons and 5 + 4 + 4 experience, one experience per build
// tap, and a collection of 40 coins and 2 experience
// (data/tables/productionbuildingtemplate.json); the cottage's 6
// inhabitants lift the demo town's 20 past the population achievement's
// first step, which pays 200 coins (data/tables/achievement.json).
constexpr int kStartCoins = 1450;
constexpr int kCottagePrice = 300;
constexpr int kConstructionCoins = 3 * 25;
constexpr int kConstructionXp = 5 + 4 + 4;
constexpr int kBuildTaps = 2;
constexpr int kCollectionCoins = 40;
constexpr int kCollectionXp = 2;
constexpr int kPopulationCoins = 200;
constexpr int kCottage = 2003;

// Colours: the cottage (data/sprites/prod_cottage.json), the status icons
// over a house (productionicons: under construction, ready), the coins'
// trail and the experience icon (jumping_icons.json), white label text.
const Colour kCottageBlue{0x44, 0xaa, 0xcc};
const Colour kBuilding{0x8c, 0x6a, 0xdd};
const Colour kReady{0xdd, 0x66, 0x66};
const Colour kCoinTrail{0xff, 0xd8, 0x4a};
const Colour kCoinIcon{0xf2, 0xc2, 0x30};
const Colour kXpIcon{0x4f, 0x9b, 0xe0};
const Colour kWhite{255, 255, 255};

// The program headless at the test size, from a script kept beside the
// test, with its shots in `shots` (one folder per run).
std::vector<std::string> Program(const std::string& script, const std::string& user, const std::string& shots,
                                 long long startMs, const char* frames, const char* drawEvery = kDrawEvery) {
    return larktest::HeadlessProgram({std::string(LARK_SCRIPT_DIR) + "/" + script, user, shots + "/last.png",
                                      startMs, frames, drawEvery, kSize});
}

// A saved file as larktool dumps it ("save" or "town").
Json::Value Dump(const kesto_test::TempDir& dir, const std::string& verb, const std::string& file) {
    return larktest::DumpSaved(dir, verb, file);
}

TEST(TownDayRun, ADayInTheDemoTownIsPlayedSavedAndReloadedTheSameEveryTime) {
    LARK_TEST_SET_ONLY();
    const kesto_test::TempDir dir;
    const std::string user = dir / "user";
    larktest::TellStory(user, kFirstDay);
    const std::string again = dir / "user-again";
    const std::string drawn = dir / "user-drawn";
    const std::string day = dir / "day";
    const std::string dayAgain = dir / "day-again";
    const std::string dayDrawn = dir / "day-drawn";
    const std::string back = dir / "return";
    for (const std::string& folder : {day, dayAgain, dayDrawn, back})
        ASSERT_EQ(0, ::mkdir(folder.c_str(), 0755));
    for (const std::string& folder : {again, drawn}) larktest::TellStory(folder, kFirstDay);

    // The first day, three times at once on empty user folders; the run
    // drawing every frame takes longest, so it starts first.
    ProgramRun whole;
    ProgramRun first;
    ProgramRun second;
    ASSERT_TRUE(Start(Program("town-day.txt", drawn, dayDrawn, kFirstDay, kDayFrames, kDrawAll),
                      dir / "day-drawn.log", whole));
    ASSERT_TRUE(Start(Program("town-day.txt", user, day, kFirstDay, kDayFrames), dir / "day.log", first));
    ASSERT_TRUE(Start(Program("town-day.txt", again, dayAgain, kFirstDay, kDayFrames), dir / "day-again.log",
                      second));
    ASSERT_EQ(0, Finish(first)) << ReadText(dir / "day.log");
    ASSERT_EQ(0, Finish(second)) << ReadText(dir / "day-again.log");
    const Json::Value player = Dump(dir, "save", user + "/documents/gameplayer");
    const Json::Value quests = Dump(dir, "save", user + "/documents/questdata");
    const Json::Value town = Dump(dir, "town", user + "/documents/gamemap1");
    std::map<std::string, std::string> dayEndSaves;
    for (const char* name : {"gameplayer", "questdata", "gamemap1", "sessions", "inventorydata"})
        dayEndSaves[name] = ReadText(user + "/documents/" + name);

    // The return, on the first day's folder, while the day drawing every
    // frame goes on.
    ProgramRun ret;
    ASSERT_TRUE(
        Start(Program("town-return.txt", user, back, kReturn, kReturnFrames), dir / "return.log", ret));
    ASSERT_EQ(0, Finish(whole)) << ReadText(dir / "day-drawn.log");
    ASSERT_EQ(0, Finish(ret)) << ReadText(dir / "return.log");
    std::printf("town day runs alongside: %.1f s and %.1f s, drawing every frame %.1f s; return: %.1f s\n",
                first.seconds, second.seconds, whole.seconds, ret.seconds);

    {
        SCOPED_TRACE("the first day repeats to the byte, drawing every frame or only those read");
        for (const char* name : {"placed", "collected", "leaving", "last"}) {
            EXPECT_TRUE(SameBytes(day + "/" + name + ".png", dayAgain + "/" + name + ".png")) << name;
            EXPECT_TRUE(SameBytes(day + "/" + name + ".png", dayDrawn + "/" + name + ".png"))
                << name << " differs from the frame drawn every frame";
        }
        for (const auto& [name, saved] : dayEndSaves) {
            EXPECT_TRUE(!saved.empty() && saved == ReadText(again + "/documents/" + name)) << name;
            EXPECT_TRUE(saved == ReadText(drawn + "/documents/" + name))
                << name << " differs from the save of the run drawing every frame";
        }
    }
    {
        SCOPED_TRACE("placed: the cottage on free land, under construction");
        const Shot shot(day + "/placed.png");
        ASSERT_TRUE(shot.Valid());
        EXPECT_GT(shot.Count(430, 380, 530, 475, kCottageBlue), 2000) << "no cottage";
        EXPECT_GT(shot.Count(430, 330, 530, 400, kBuilding, 16), 300) << "no construction sign";
        // A ready sign fills hundreds of these pixels; a quest giver's red
        // marker standing by, fewer than a hundred.
        EXPECT_LT(shot.Count(430, 330, 530, 400, kReady, 40), 150) << "ready already";
    }
    {
        SCOPED_TRACE("collected: the tapped coins' trail, the label, the experience waiting");
        const Shot shot(day + "/collected.png");
        ASSERT_TRUE(shot.Valid());
        // Between where the coins rested (676, 470), over the demo town's
        // cottage, and the counter at the top left.
        EXPECT_GT(shot.Count(40, 80, 680, 470, kCoinTrail, 10), 40) << "no trail towards the counter";
        EXPECT_EQ(shot.Count(0, 80, 960, 640, kCoinIcon, 10), 0) << "the coins still wait";
        // The label right of the coins.
        EXPECT_GT(shot.Count(745, 455, 825, 490, kWhite, 30), 400) << "no +40 label";
        EXPECT_GT(shot.Count(270, 420, 320, 462, kXpIcon), 150) << "no experience icon";
    }
    {
        SCOPED_TRACE("returned: the same house and balances");
        const std::string left = day + "/leaving.png";
        const std::string returned = back + "/returned.png";
        const Shot shot(returned);
        ASSERT_TRUE(shot.Valid());
        EXPECT_GT(shot.Count(430, 380, 530, 475, kCottageBlue), 2000) << "no cottage";
        EXPECT_GT(shot.Count(430, 330, 530, 400, kReady, 40), 300) << "the cottage is not ready";
        EXPECT_EQ(shot.Count(270, 420, 320, 462, kXpIcon), 0) << "the experience never expired";
        // The info bar's coins, rubies and experience bar as the player left them.
        EXPECT_TRUE(SameArea(left, returned, 0, 0, 265, 24)) << "other balances";
        EXPECT_TRUE(SameArea(left, returned, 562, 4, 686, 24)) << "other experience";
        // Residents walk by, so the house is compared by its colour alone.
        const int before = Shot(left).Count(430, 380, 530, 475, kCottageBlue);
        EXPECT_NEAR(shot.Count(430, 380, 530, 475, kCottageBlue), before, before / 20) << "another house";
    }
    {
        SCOPED_TRACE("the saves: what the day earned, read back the same after the return");
        const Json::Value& fields = player["player"]["fields"];
        // No quest was completed, so none paid.
        EXPECT_TRUE(quests["completions"].empty()) << quests.toStyledString();
        EXPECT_EQ(fields["Coins"].asInt(),
                  kStartCoins - kCottagePrice + kConstructionCoins + kCollectionCoins + kPopulationCoins);
        EXPECT_EQ(fields["XP"].asInt(), kBuildTaps + kConstructionXp + kCollectionXp);
        EXPECT_EQ(fields["Level"].asInt(), 1);
        if (const Json::Value* cottage = larktest::NewestElement(town, kCottage)) {
            const Json::Value& f = *cottage;
            EXPECT_EQ(f["ConstructionStep"].asInt(), kBuildTaps);
            EXPECT_GT(f["ProductionStart"].asDouble(), 0.0);
            // Stamped by the game's clock (the run's virtual time, scaled), not the wall clock.
            EXPECT_GE(f["CreationTime"].asDouble(), static_cast<double>(kFirstDay / 1000 * kGameTimeRatio));
            EXPECT_LE(f["CreationTime"].asDouble(), f["ProductionStart"].asDouble());
        } else {
            ADD_FAILURE() << "no cottage placed: " << town.toStyledString();
        }

        EXPECT_EQ(PlayerWithoutEnergy(Dump(dir, "save", user + "/documents/gameplayer")),
                  PlayerWithoutEnergy(player));
        EXPECT_EQ(Dump(dir, "save", user + "/documents/questdata"), quests);
        // The dwarfs go on delivering to the mine while the player is back.
        int dayLoad = 0;
        int returnLoad = 0;
        const Json::Value dayTown = WithoutMineLoad(town, dayLoad);
        EXPECT_EQ(WithoutMineLoad(Dump(dir, "town", user + "/documents/gamemap1"), returnLoad), dayTown);
        EXPECT_GE(returnLoad, dayLoad);
    }
}

}  // namespace

// The same day left at once after the collect tap (scripts/town-pause.txt):
// the pause finishes the tap's collection before it saves, so the saves
// hold the collected coins and experience and the cottage producing again.
// Before that the shop, opened from the info bar, is closed by the back key.
TEST(TownDayRun, APauseRightAfterACollectTapSavesTheCollection) {
    LARK_TEST_SET_ONLY();
    const kesto_test::TempDir dir;
    const std::string user = dir / "user";
    larktest::TellStory(user, kFirstDay);
    const std::string shots = dir / "shots";
    ASSERT_EQ(0, ::mkdir(shots.c_str(), 0755));
    ProgramRun run;
    ASSERT_TRUE(Start(Program("town-pause.txt", user, shots, kFirstDay, kDayFrames), dir / "pause.log", run));
    ASSERT_EQ(0, Finish(run)) << ReadText(dir / "pause.log");
    std::printf("town pause run: %.1f s\n", run.seconds);

    // The colour of the shop's tabs.
    const Colour kShopTab{0x2a, 0x4a, 0x6a};
    {
        SCOPED_TRACE("the back key closed the shop");
        const Shot open(shots + "/shop.png");
        const Shot closed(shots + "/closed.png");
        ASSERT_TRUE(open.Valid() && closed.Valid());
        // The shop's tabs cover the town's top left; without them the town shows again.
        EXPECT_GT(open.Count(0, 24, 480, 200, kShopTab, 10), 2000) << "no shop";
        EXPECT_LT(closed.Count(0, 24, 480, 200, kShopTab, 10), 50) << "the shop stayed";
    }
    {
        SCOPED_TRACE("the saves hold the collection");
        const Json::Value player = Dump(dir, "save", user + "/documents/gameplayer");
        const Json::Value town = Dump(dir, "town", user + "/documents/gamemap1");
        const Json::Value& fields = player["player"]["fields"];
        EXPECT_EQ(fields["Coins"].asInt(),
                  kStartCoins - kCottagePrice + kConstructionCoins + kCollectionCoins + kPopulationCoins);
        EXPECT_EQ(fields["XP"].asInt(), kBuildTaps + kConstructionXp + kCollectionXp);
        const Json::Value* cottage = larktest::NewestElement(town, kCottage);
        ASSERT_NE(cottage, nullptr) << town.toStyledString();
        EXPECT_EQ((*cottage)["ConstructionStep"].asInt(), kBuildTaps);
        // Its production first started when the construction ended, about
        // 17 s into the day; the collect tap, 23 s in, started it again.
        EXPECT_GE((*cottage)["ProductionStart"].asDouble(),
                  static_cast<double>((kFirstDay / 1000 + 22) * kGameTimeRatio))
            << "the cottage was saved ready: its collection was lost";
    }
}

// The same first day against a larkserver whose configuration's "game"
// section pays 60 coins for the cottage's collection. An earlier start
// fetched it (the configuration cache, in the documents folder, is copied
// into the day's empty user folder): the day's start applies it from the
// cache at once and refreshes it from the server, asking with its tag; the
// cottage's collection pays 60, which the saved coins show. The day without
// a server (above) keeps 40.
TEST(TownDayRun, ARemoteConfigurationChangesTheCottagesCollection) {
    LARK_TEST_SET_ONLY();
    larkserver_test::ServerFixture server;
    ASSERT_TRUE(server.start()) << server.lastError();
    constexpr int kRemoteCollectionCoins = 60;
    Json::Value config;
    std::string error;
    std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
    const std::string text = R"({"expiry": "", "offline_store": {"prices": []},
        "game": {"features": [{"name": "cottage", "harvest": {"interval": 1,
          "result": [{"type": "coins", "value": 60}, {"type": "xp", "value": 2}]}}],
        "expansion_prices": [{"coins": 200, "cash": 1}], "level_progression": []}})";
    ASSERT_TRUE(reader->parse(text.data(), text.data() + text.size(), &config, &error)) << error;
    Json::Value body(Json::objectValue);
    body["configs"].append(config);
    ASSERT_TRUE(server.control("PUT", "/configs", body)) << server.lastError();
    const std::vector<std::string> online = {"--server", server.servicesUrl(), "--ca-file", server.caFile()};

    const kesto_test::TempDir dir;
    const std::string earlier = dir / "earlier";
    const std::string cache = earlier + "/documents/filesConfig.dat";
    {
        std::vector<std::string> args = {
            LARKHOLLOW_EXE, "--headless", "--size",       "64x48",
            "--draw-every", "120",        "--start-time", std::to_string(kFirstDay),
            "--user-dir",   earlier,      "--data",       LARK_DATA_DIR,
            "--country",    "GB"};
        args.insert(args.end(), online.begin(), online.end());
        ProgramRun run;
        ASSERT_TRUE(Start(args, dir / "earlier.log", run));
        // The table is written after the configuration file it names, each
        // renamed into place whole: both there, the step is done.
        const auto cached = [&] {
            if (!std::filesystem::exists(cache)) return false;
            for (const auto& entry : std::filesystem::directory_iterator(earlier + "/documents")) {
                const std::string name = entry.path().filename().string();
                if (name.size() > 6 && name.rfind("config", 0) == 0 &&
                    name.find_first_not_of("0123456789", 6) == std::string::npos)
                    return true;
            }
            return false;
        };
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(240);
        while (!cached() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ::kill(run.pid, SIGTERM);
        ASSERT_EQ(0, Finish(run)) << ReadText(dir / "earlier.log");
        ASSERT_TRUE(cached()) << ReadText(dir / "earlier.log");
    }
    const std::string user = dir / "user";
    larktest::TellStory(user, kFirstDay);
    std::filesystem::create_directories(user + "/documents");
    for (const auto& entry : std::filesystem::directory_iterator(earlier + "/documents")) {
        const std::string name = entry.path().filename().string();
        if (name == "filesConfig.dat" || name.rfind("config", 0) == 0)
            std::filesystem::copy_file(entry.path(), user + "/documents/" + name);
    }
    const std::string shots = dir / "shots";
    ASSERT_EQ(0, ::mkdir(shots.c_str(), 0755));
    const std::uint64_t since = server.lastSeq();
    std::vector<std::string> args = Program("town-day.txt", user, shots, kFirstDay, kDayFrames);
    args.insert(args.end(), online.begin(), online.end());
    ProgramRun run;
    ASSERT_TRUE(Start(args, dir / "day.log", run));
    ASSERT_EQ(0, Finish(run)) << ReadText(dir / "day.log");
    std::printf("town day run against a server: %.1f s\n", run.seconds);
    std::size_t tagged = 0;
    for (const larkserver_test::LoggedRequest& request : server.requests(since))
        tagged += request.path == "/configs/users/me" && !request.header("If-None-Match").empty();
    std::printf("town day run: %zu configuration requests with the tag\n", tagged);
    const Json::Value player = Dump(dir, "save", user + "/documents/gameplayer");
    const Json::Value& fields = player["player"]["fields"];
    EXPECT_EQ(fields["Coins"].asInt(),
              kStartCoins - kCottagePrice + kConstructionCoins + kRemoteCollectionCoins + kPopulationCoins)
        << player.toStyledString() << ReadText(dir / "day.log");
    EXPECT_EQ(fields["XP"].asInt(), kBuildTaps + kConstructionXp + kCollectionXp) << "one collection";
    EXPECT_TRUE(server.stop()) << server.errorOutput();
}
