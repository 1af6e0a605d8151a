// The notification plan in a headless run of the program: over the shown
// demo town the user leaves the game, and the game's pause plans the
// notifications through the device's scheduler, here the stand-in that keeps
// the planned list in the user folder. With the first-start options only the
// come-back reminders are on: thirteen of them, the last six monthly. With
// the crop reminders on too, the demo town's soonest harvest (a baking pet
// bakery or a growing carrot field) comes first. A notification the game is
// opened from is tracked with its family's value. The game logs what it
// scheduled, and the next start's town reports what of it fired (30505),
// once, and empties the log.

#include <gtest/gtest.h>
#include <json/value.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "datarecords/tamsa/RecordDB.h"
#include "game/application/Game.h"
#include "game/features/GameOptions.h"
#include "game/features/PushNotificationsMgr.h"
#include "game/onlinecore/LocalPNManager.h"
#include "game/player/SaveBlocks.h"
#include "larkhollow/ShellNotifications.h"
#include "larkhollow/tests/HeadlessRun.h"
#include "larkhollow/tests/RunTracking.h"
#include "larkhollow/tests/Screenshot.h"
#include "master_libs/Kesto/testing/ScopedZone.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "master_libs/Kesto/testing/TestData.h"
#include "platform/notifications/LocalNotifications.h"
#include "tools/larktool/JsonFile.h"
#include "tools/larktool/TownVerb.h"

namespace {

std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    std::stringstream in(line);
    for (std::string field; std::getline(in, field, '\t');) fields.push_back(field);
    return fields;
}

TEST(NotificationsRun, ThePauseLeavesTheComeBackSeriesInThePlannedList) {
    LARK_TEST_SET_ONLY();
    const kesto_test::TempDir dir;
    const std::string user = dir / "user";
    const std::string script = dir / "input.txt";
    std::ofstream(script) << "300 pause\n";
    const std::string planned = user + "/documents/" + platform::kPlannedNotificationsFile;
    platform::FileNotificationScheduler scheduler(planned);
    Game::Services services;
    services.notifications = &scheduler;
    const std::int64_t started = std::time(nullptr);
    ASSERT_EQ(0, larktest::RunScripted(
                     320, 16, dir / "last.png", user, LARK_DATA_DIR, script,
                     [&] { return larktest::WithServices(std::make_unique<Game>(), services); },
                     larktest::kMachineClock));
    const std::int64_t ended = std::time(nullptr);

    const std::vector<std::string> lines = platform::FileNotificationScheduler::ReadLines(planned);
    ASSERT_EQ(lines.size(), 13u);
    const int days[] = {3, 4, 5, 6, 8, 10, 12, 17, 22, 27, 32, 37, 42};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i]);
        const std::vector<std::string> f = Fields(lines[i]);
        ASSERT_EQ(f.size(), 7u);
        EXPECT_EQ(f[2], "pushnotification=comeback");
        EXPECT_EQ(f[1], i >= 7 ? "8" : "0");
        EXPECT_EQ(f[5], "Visit");
        EXPECT_FALSE(f[6].empty()) << "the come-back text";
        // The day's delay, moved at most to 10:00:01 of the next morning.
        const std::int64_t fire = std::atoll(f[0].c_str());
        EXPECT_GE(fire, started + days[i] * 86400 - 1);
        EXPECT_LE(fire, ended + days[i] * 86400 + 12 * 3600 + 1);
        std::tm local{};
        const std::time_t t = static_cast<std::time_t>(fire);
        localtime_r(&t, &local);
        EXPECT_TRUE(local.tm_hour >= 10 && local.tm_hour < 22) << local.tm_hour;
    }
    // The game's log of what it scheduled: the same series, stamped with the
    // game time of the exit's plan (the log keeps its low 32 bits), the
    // monthly ones repeating every 30 days.
    ASSERT_TRUE(CLocalPNManager::HasInstance());
    const CLocalPNManager::Log& log = CLocalPNManager::GetInstance()->GetLog();
    ASSERT_EQ(log.size(), 13u);
    const std::uint32_t stamp = log[0].fireTime - static_cast<std::uint32_t>(days[0] * 86400);
    EXPECT_LT(stamp - static_cast<std::uint32_t>(started * larktest::kGameTimeRatio), 3600u)
        << "within the run's first game hour";
    for (std::size_t i = 0; i < log.size(); ++i) {
        EXPECT_EQ(log[i].kind, game::GameOptions::kComeBack) << i;
        EXPECT_EQ(log[i].repeatInterval, i >= 7 ? 2592000u : 0u) << i;
        const auto late = static_cast<std::int32_t>(log[i].fireTime - stamp - days[i] * 86400u);
        EXPECT_GE(late, 0) << i;
        EXPECT_LE(late, larktest::kGameTimeRatio) << i << ": added within the plan's game second";
    }
}

// The log a last run left: a come-back reminder fired an hour of game time
// ago, an hourly one since 5400 s ago (two firings), one of
// the crop reminders (its option off at a first start) and one not yet due.
// The town's start reports the three firings of the come-back reminders,
// with the come-back code, and the log is emptied; the resume after a trip
// to the background reports none again.
TEST(NotificationsRun, TheTownReportsWhatFiredSinceTheLastRunOnce) {
    LARK_TEST_SET_ONLY();
    const kesto_test::TempDir dir;
    const std::string user = dir / "user";
    const std::string script = dir / "input.txt";
    std::ofstream(script) << "250 background\n252 foreground\n254 active\n";
    std::filesystem::create_directories(user + "/documents");
    const std::string planned = user + "/documents/" + platform::kPlannedNotificationsFile;
    platform::FileNotificationScheduler scheduler(planned);
    const auto now = static_cast<std::uint32_t>(std::time(nullptr) * larktest::kGameTimeRatio);
    const CLocalPNManager::Log left = {
        {game::GameOptions::kComeBack, now - 3600, 0},
        {game::GameOptions::kComeBack, now - 5400,
         static_cast<std::uint32_t>(game::PushNotificationsMgr::RepeatSeconds(4))},
        {game::GameOptions::kCrops, now - 3600, 0},
        {game::GameOptions::kComeBack, now + 864000, 0}};
    ASSERT_TRUE(game::save::WriteBlockFile(user + "/documents/" + CLocalPNManager::kSaveName,
                                           CLocalPNManager::kRecordName, CLocalPNManager::Encode(left)));
    Game::Services services;
    services.notifications = &scheduler;
    ASSERT_EQ(0, larktest::RunScripted(
                     300, 16, dir / "last.png", user, LARK_DATA_DIR, script,
                     [&] { return larktest::WithServices(std::make_unique<Game>(), services); },
                     larktest::kMachineClock));
    std::vector<int> codes;
    for (const Json::Value& event : larktest::LastRunRecords().events) {
        if (event["type"].asInt() == CLocalPNManager::kFiredEvent)
            codes.push_back(event["data"]["notification"].asInt());
    }
    EXPECT_EQ(codes, std::vector<int>(1 + 2, 108456));
}

// The demo town (data/towns/defaultisomap.json) as the town of the giver's
// user folder, its pet bakery (51226) baking a bone biscuit (4351, ten
// minutes) since `bakingSince` and its carrot field (3101, sixty minutes)
// growing since `plantedAt`, both in game seconds.
void SaveDemoTownGrowing(const std::string& user, std::int64_t bakingSince, std::int64_t plantedAt) {
    std::filesystem::create_directories(user);
    std::filesystem::copy(LARK_GIVER_USER_DIR, user + "/documents", std::filesystem::copy_options::recursive);
    ASSERT_TRUE(larktest::CollectTodaysDailyReward(user + "/documents"));
    Json::Value town;
    std::string error;
    ASSERT_TRUE(larktool::ReadJsonFile(kesto_test::DataPath("towns/defaultisomap.json"), town, error))
        << error;
    int found = 0;
    for (Json::Value& element : town["elements"]) {
        Json::Value& fields = element["fields"];
        if (fields["TemplateId"].asInt() == 51226) {
            fields["State"] = 1;
            fields["Int1"] = 4351;
            fields["Int64Value1"] = static_cast<Json::Int64>(bakingSince);
            ++found;
        } else if (fields["TemplateId"].asInt() == 3101) {
            fields["State"] = 2;
            fields["PlantTime"] = static_cast<double>(plantedAt);
            ++found;
        }
    }
    ASSERT_EQ(found, 2) << "the demo town's bakery and carrot field";
    tamsa::RecordDB db(user + "/documents/gamemap1");
    ASSERT_TRUE(larktool::TownFromJson(town, db, error)) << error;
    ASSERT_TRUE(db.Save());
}

// The device's scheduler as the program has it (the stand-in writing the
// list file), keeping what each plan scheduled: a plan starts by cancelling
// everything.
struct PlanRecorder : platform::ILocalNotificationScheduler {
    explicit PlanRecorder(const std::string& path) : file(path) {}
    bool CanSchedule() const override { return file.CanSchedule(); }
    void CancelAll() override {
        plans.emplace_back();
        file.CancelAll();
    }
    void SetBadgeNumber(int number) override { file.SetBadgeNumber(number); }
    void Schedule(const platform::LocalNotification& notification) override {
        if (!plans.empty()) plans.back().push_back(notification);
        file.Schedule(notification);
    }
    platform::FileNotificationScheduler file;
    std::vector<std::vector<platform::LocalNotification>> plans;
};

// The pause's plan begins with the crop reminder: it names the harvest ready
// first and fires when it is ready (moved out of the night), before the
// come-back series. The exit's plan, the same day with that reminder still
// pending, has none: the once-a-day guard.
struct Harvest {
    const char* name;
    std::int64_t plantedAgo;  // game seconds before the run
    std::int32_t readyIn;     // game seconds after the run started
    const char* text;
};

void PrintTo(const Harvest& harvest, std::ostream* out) {
    *out << harvest.name;
}

class HarvestRun : public testing::TestWithParam<Harvest> {};

TEST_P(HarvestRun, ThePauseRemindsOfTheSoonestHarvest) {
    LARK_TEST_SET_ONLY();
    // The run reads the machine's clock, and the plan moves reminders out of
    // the night and guards them by the local day.
    const kesto_test::ScopedZone midday(kesto_test::MiddayZoneName());
    const Harvest& c = GetParam();
    const kesto_test::TempDir dir;
    const std::string user = dir / "user";
    const std::string script = dir / "input.txt";
    std::ofstream(script) << "300 pause\n";
    const std::int64_t started = std::time(nullptr);
    const std::int64_t gameStarted = started * larktest::kGameTimeRatio;
    SaveDemoTownGrowing(user, gameStarted, gameStarted - c.plantedAgo);
    ASSERT_TRUE(game::save::WriteBlockFile(user + "/documents/" + game::GameOptions::kSaveName,
                                           game::GameOptions::kRecordName,
                                           game::GameOptions::Encode({true, false, true, false, true})));
    const std::string planned = user + "/documents/" + platform::kPlannedNotificationsFile;
    PlanRecorder scheduler(planned);
    Game::Services services;
    services.notifications = &scheduler;
    ASSERT_EQ(0, larktest::RunScripted(
                     320, 16, dir / "last.png", user, LARK_DATA_DIR, script,
                     [&] { return larktest::WithServices(std::make_unique<Game>(), services); },
                     larktest::kMachineClock));
    // The game clock ran the run's seconds (with a margin) twelve times as fast.
    const std::int64_t ran = std::time(nullptr) - started + 5;

    ASSERT_EQ(scheduler.plans.size(), 2u) << "the pause's plan and the exit's";
    const std::vector<platform::LocalNotification>& paused = scheduler.plans[0];
    ASSERT_EQ(paused.size(), 14u) << "the crop reminder and the come-back series";
    const platform::LocalNotification& crop = paused[0];
    EXPECT_EQ(crop.infoKey + "=" + crop.infoValue, "pushnotification=readytocollect");
    EXPECT_EQ(crop.repeatUnit, platform::kRepeatNone);
    EXPECT_EQ(crop.alertAction, "Visit");
    EXPECT_EQ(crop.alertBody, c.text);
    EXPECT_GE(crop.fireTime,
              game::PushNotificationsMgr::ComputeFireDate(
                  started, static_cast<std::int32_t>(c.readyIn - ran * larktest::kGameTimeRatio)));
    EXPECT_LE(crop.fireTime, game::PushNotificationsMgr::ComputeFireDate(started + ran, c.readyIn));
    EXPECT_EQ(paused[1].infoValue, "comeback");

    const std::vector<std::string> lines = platform::FileNotificationScheduler::ReadLines(planned);
    EXPECT_EQ(lines.size(), 13u) << "the exit's plan: the come-back series alone";
    for (const std::string& line : lines) EXPECT_EQ(Fields(line)[2], "pushnotification=comeback") << line;
}

INSTANTIATE_TEST_SUITE_P(
    Soonest, HarvestRun,
    testing::Values(Harvest{"BiscuitFirst", 0, 600, "Your Bone Biscuit is ready to collect!"},
                    Harvest{"CarrotsFirst", 3300, 300, "Your Carrots is ready to collect!"}),
    [](const testing::TestParamInfo<Harvest>& param) { return std::string(param.param.name); });

// A notification the game was launched from is the town's launch event
// (13037, not 13032); one that came while the game was in the background is
// the resume event (13038) once the game is active again. Each carries the
// tracking value of the notification's family.
struct Opened {
    const char* name;
    const char* script;
    int event, other;
    int value;
};

void PrintTo(const Opened& opened, std::ostream* out) {
    *out << opened.name;
}

class OpenedRun : public testing::TestWithParam<Opened> {};

TEST_P(OpenedRun, TheNotificationIsTrackedWithItsFamilysValue) {
    const Opened& c = GetParam();
    const kesto_test::TempDir dir;
    const std::string user = dir / "user";
    const std::string script = dir / "input.txt";
    std::ofstream(script) << c.script;
    Game::Services services;
    app::AddNotificationHooks(services);
    ASSERT_EQ(0, larktest::RunScripted(
                     240, 16, dir / "last.png", user, LARK_DATA_DIR, script,
                     [&] { return larktest::WithServices(std::make_unique<Game>(), services); },
                     larktest::kMachineClock));
    std::vector<int> values;
    for (const Json::Value& event : larktest::LastRunRecords().events) {
        if (event["type"].asInt() == c.event) values.push_back(event["data"]["notification"].asInt());
    }
    EXPECT_EQ(values, std::vector<int>{c.value});
    const std::map<int, int>& counts = larktest::LastRunEventCounts();
    EXPECT_EQ(counts.count(c.other), 0u) << "the other notification event";
    EXPECT_EQ(counts.count(13032) > 0, c.event != 13037) << "the plain launch event";
}

INSTANTIATE_TEST_SUITE_P(
    FromNotification, OpenedRun,
    testing::Values(Opened{"Launched", "0 local {\"pushnotification\":\"dailylottery\"}\n", 13037, 13038,
                           33086},
                    Opened{"Resumed",
                           "150 background\n152 local {\"pushnotification\":\"comeback\"}\n154 foreground\n"
                           "156 active\n",
                           13038, 13037, 108456}),
    [](const testing::TestParamInfo<Opened>& param) { return std::string(param.param.name); });

}  // namespace
