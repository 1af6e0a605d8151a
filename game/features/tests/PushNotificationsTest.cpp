/*
 * Checks how reminders are planned, from the fire-date arithmetic and date texts up to a whole
 * plan and the file-backed scheduler. PlanTest's host callbacks read the fixture's members at the
 * moment the planner calls them, so a test sets a crop, a pet or an option, calls Plan() and looks
 * at what RecordingScheduler and scheduledList took in. The dates stored in `defaults` carry over
 * from one plan to the next and can hold back a reminder, so a test that wants a fresh plan clears
 * them first.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "game/features/GameOptions.h"
#include "game/features/PushNotificationsMgr.h"
#include "master_libs/Kesto/testing/ScopedZone.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "platform/notifications/LocalNotifications.h"

namespace {

using game::PushNotificationsMgr;

using Zone = kesto_test::ScopedZone;

// Seconds since the epoch of a UTC wall-clock time.
std::int64_t Utc(int year, int month, int day, int hour, int minute, int second) {
    // tm counts years from 1900 and months from 0, hence the two subtractions. timegm reads the
    // fields as UTC whatever zone is set, so the expected values do not shift with the zone under
    // test.
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    return timegm(&tm);
}

// Keeps the planned notifications in memory and tracks the depth of BeginChanges/EndChanges in
// `runs`. A cancel or a schedule that comes while the depth is 0 is counted in changesOutsideARun;
// the badge is not part of that count.
class RecordingScheduler : public platform::ILocalNotificationScheduler {
public:
    bool CanSchedule() const override { return can; }
    void CancelAll() override {
        planned.clear();
        ++cancels;
        changesOutsideARun += runs == 0 ? 1 : 0;
    }
    void SetBadgeNumber(int number) override { badge = number; }
    void Schedule(const platform::LocalNotification& n) override {
        planned.push_back(n);
        changesOutsideARun += runs == 0 ? 1 : 0;
    }
    void BeginChanges() override {
        ++runs;
        ++begun;
    }
    void EndChanges() override { --runs; }
    bool can = true;
    // The badge starts at -1 so that a plan setting it to 0 can be told from one that leaves it
    // alone.
    int cancels = 0, badge = -1;
    int runs = 0, begun = 0, changesOutsideARun = 0;
    std::vector<platform::LocalNotification> planned;
};

// A local time from 22:00 up to 09:59 moves to the next 10:00:01; 10:00 to 21:59 stays as it is.
// Noon plus 10 hours is 22:00 and goes to the following day, while noon plus 21:59 hours is
// already 09:59 of that following day and moves within it. The cases at the ends of months and
// years check that "next day" carries over, with 29 February in 2028 but not in 2027.
TEST(PushNotificationsTest, FireDatesLeaveTheNightHours) {
    struct Case {
        const char* zone;
        std::int64_t now;
        std::int32_t delay;
        std::int64_t expected;
    };
    const std::int64_t noon = Utc(2027, 3, 10, 12, 0, 0);
    const Case cases[] = {
        {"UTC0", noon, 9 * 3600 + 59 * 60, noon + 9 * 3600 + 59 * 60},    // 21:59 stays
        {"UTC0", noon, 10 * 3600, Utc(2027, 3, 11, 10, 0, 1)},            // 22:00: next day
        {"UTC0", noon, 21 * 3600 + 59 * 60, Utc(2027, 3, 11, 10, 0, 1)},  // 09:59: same day
        {"UTC0", noon, -2 * 3600, noon - 2 * 3600},                       // 10:00 stays
        {"UTC0", Utc(2027, 12, 31, 20, 0, 0), 3 * 3600, Utc(2028, 1, 1, 10, 0, 1)},
        {"UTC0", Utc(2028, 2, 28, 20, 0, 0), 3 * 3600, Utc(2028, 2, 29, 10, 0, 1)},
        {"UTC0", Utc(2027, 2, 28, 20, 0, 0), 3 * 3600, Utc(2027, 3, 1, 10, 0, 1)},
        {"UTC0", Utc(2027, 4, 30, 23, 0, 0), 0, Utc(2027, 5, 1, 10, 0, 1)},
        // +0530: 22:10 local is 16:40 UTC; 10:00:01 local is 04:30:01 UTC.
        {"IST-5:30", Utc(2027, 3, 10, 16, 40, 0), 0, Utc(2027, 3, 11, 4, 30, 1)},
        {"IST-5:30", Utc(2027, 3, 10, 16, 29, 0), 0, Utc(2027, 3, 10, 16, 29, 0)},
        // -0500: 08:00 local is 13:00 UTC.
        {"EST5", Utc(2027, 3, 10, 13, 0, 0), 0, Utc(2027, 3, 10, 15, 0, 1)},
    };
    for (const Case& c : cases) {
        // The zone holds for one round of the loop. POSIX zone texts count westward, so "IST-5:30"
        // lies east of UTC (+0530) and "EST5" west of it (-0500).
        const Zone zone(c.zone);
        EXPECT_EQ(PushNotificationsMgr::ComputeFireDate(c.now, c.delay), c.expected)
            << c.zone << " " << c.now << " + " << c.delay;
    }
}

TEST(PushNotificationsTest, DatesReadBackAndBadTextsDoNot) {
    const Zone zone("IST-5:30");
    const std::int64_t t = Utc(2027, 3, 10, 16, 40, 5);
    EXPECT_EQ(PushNotificationsMgr::FormatDate(t), "10.03.2027-22:10:05 +0530");
    // The three texts name one moment in three offsets: 22:10:05 less 5:30 and 11:40:05 plus 5:00
    // are both 16:40:05 UTC. The offset in the text decides, not the zone that is set.
    for (const char* text :
         {"10.03.2027-22:10:05 +0530", "10.03.2027-16:40:05 +0000", "10.03.2027-11:40:05 -0500"}) {
        std::int64_t read = 0;
        ASSERT_TRUE(PushNotificationsMgr::ParseDate(text, read)) << text;
        EXPECT_EQ(read, t) << text;
    }
    // Refused are a missing offset, month 13, a character after the offset and an offset without
    // its sign; a reader that stopped at the first good part would let the trailing "x" through.
    for (const char* bad : {"", "yesterday", "10.03.2027-22:10:05", "10.13.2027-22:10:05 +0530",
                            "10.03.2027-22:10:05 +0530x", "10.03.2027-22:10:05 0530"}) {
        std::int64_t read = 0;
        EXPECT_FALSE(PushNotificationsMgr::ParseDate(bad, read)) << bad;
    }
}

TEST(PushNotificationsTest, TablesOfTextsRepeatsAndLaunchValues) {
    const char* const offset5[] = {"STR_NOTIF_COMEBAC_6", "STR_NOTIF_COMEBAC_3", "STR_NOTIF_COMEBAC_4",
                                   "STR_NOTIF_COMEBAC_2", "STR_NOTIF_COMEBAC_3", "STR_NOTIF_COMEBAC_4",
                                   "STR_NOTIF_COMEBAC_5"};
    for (int i = 0; i < 7; ++i) EXPECT_STREQ(PushNotificationsMgr::GetComebackText(5, i, 6), offset5[i]) << i;
    const struct {
        int kind, unit, seconds;
    } repeats[] = {{0, 0, 0},   {1, 256, 604800}, {2, 512, 0}, {3, 16, 86400}, {4, 32, 3600},
                   {5, 64, 60}, {6, 8, 2592000},  {7, 0, 0},   {-1, 0, 0}};
    // Kinds outside the table, here -1 and 7, give 0 for both values, as kind 0 does. Kind 2 has a
    // unit but no length in seconds, so the two functions cannot be derived from each other.
    for (const auto& r : repeats) {
        EXPECT_EQ(PushNotificationsMgr::RepeatUnit(r.kind), r.unit) << r.kind;
        EXPECT_EQ(PushNotificationsMgr::RepeatSeconds(r.kind), r.seconds) << r.kind;
    }
    const std::pair<int, int> launches[] = {{0, 13167}, {1, 0},     {2, 33086}, {3, 0},   {4, 108456},
                                            {5, 20894}, {6, 21249}, {7, 41728}, {-1, -1}, {8, 8}};
    // A kind outside 0 to 7 comes back unchanged, as -1 and 8 show.
    for (const auto& [kind, value] : launches) EXPECT_EQ(game::GetLaunchTrackingValue(kind), value) << kind;
}

// A town at noon UTC with a crop ready in an hour, another in 30 hours, a pet
// waking in two hours, an egg, the lottery giver and the come-back offset 5.
class PlanTest : public ::testing::Test {
protected:
    // With UTC as the local zone the hours of the night rule can be read straight off `now`: noon
    // plus 3600 seconds is 13:00 local.
    PlanTest() : m_zone("UTC0") {
        options.Load();
        // Switches on options 0 to 4 after the load, so the plan does not depend on what Load
        // found.
        for (int i = 0; i < 5; ++i) options.SetEnabled(i, 1);
        host.scheduler = &scheduler;
        host.now = [this] { return now; };
        host.text = [](const char* key) {
            const std::string k = key;
            if (k == "STR_NOTIF_READY_TO_COLLECT_DESC") return std::string("%s is ready");
            if (k == "STR_NOTIF_PET_WAKE_UP") return std::string("%s woke up");
            if (k == "STR_POP_NOTIF_VISIT") return std::string("Visit");
            return k;
        };
        host.soonestItem = [this] { return crop; };
        host.soonestItemInWindow = [this](int lower, int upper) -> std::optional<game::PushNotifiableItem> {
            // The second crop is looked for between one and two days ahead; this check runs inside
            // the planner's call.
            EXPECT_EQ(lower, 86400);
            EXPECT_EQ(upper, 172800);
            return secondCrop;
        };
        host.petWakeUps = [this] { return pets; };
        host.lotteryCooldown = [this] { return cooldown; };
        host.comebackOffset = [] { return 5; };
        // Reading a key that is not there inserts an empty entry, so after a plan a key in
        // `defaults` need not mean that a date was written.
        host.readDefault = [this](const char* key) { return defaults[key]; };
        host.writeDefault = [this](const char* key, const std::string& value) { defaults[key] = value; };
        host.clearScheduledList = [this] { scheduledList.clear(); };
        host.addScheduled = [this](int option, std::int32_t delay, std::int32_t repeat) {
            scheduledList.push_back({option, delay, repeat});
        };
    }

    // A new manager is made for each plan, so what a second plan knows of the first comes through
    // the host, mainly the dates in `defaults`.
    void Plan() { PushNotificationsMgr().PlanNotifications(host, options); }
    std::vector<std::string> Values() const {
        std::vector<std::string> values;
        for (const auto& n : scheduler.planned) values.push_back(n.infoValue);
        return values;
    }
    int Count(const char* value) const {
        int count = 0;
        for (const auto& n : scheduler.planned) count += n.infoValue == value ? 1 : 0;
        return count;
    }

    // Declared first, so the zone is set before the other members are built and restored after
    // they are gone.
    Zone m_zone;
    std::int64_t now = Utc(2027, 3, 10, 12, 0, 0);
    game::GameOptions options;
    RecordingScheduler scheduler;
    game::NotificationHost host;
    std::optional<game::PushNotifiableItem> crop = game::PushNotifiableItem{"Wheat", 3600};
    std::optional<game::PushNotifiableItem> secondCrop = game::PushNotifiableItem{"Bread", 86400};
    game::PetWakeUps pets{true, 7200, "Rex", true, 0, "Egg"};
    int cooldown = 0;
    std::map<std::string, std::string> defaults;
    struct Listed {
        int option, delay, repeat;
        bool operator==(const Listed&) const = default;
    };
    // Starts with a stale entry that no plan produces; an exact size afterwards shows that the
    // list was cleared before it was filled.
    std::vector<Listed> scheduledList{{9, 9, 9}};
};

TEST_F(PlanTest, TheFullPlanInFamilyOrder) {
    Plan();
    EXPECT_EQ(scheduler.badge, 0);
    EXPECT_EQ(scheduler.cancels, 1);
    // The limit is checked apart from the exact list below, so a longer expected list cannot
    // quietly pass it.
    ASSERT_LE(scheduler.planned.size(), static_cast<std::size_t>(PushNotificationsMgr::kMaxNotifications));
    // Crops 2; pets: the wake-up and the two days' come-often and egg reminders;
    // no lottery (second crop and day-two pets, day-three pets); come-back 13.
    const std::vector<std::pair<const char*, std::int32_t>> expected = {
        {"readytocollect", 3600}, {"readytocollect", 86400}, {"pets", 7200},        {"pets", 90001},
        {"pets", 90061},          {"pets", 176401},          {"pets", 176461},      {"comeback", 259200},
        {"comeback", 345600},     {"comeback", 432000},      {"comeback", 518400},  {"comeback", 691200},
        {"comeback", 864000},     {"comeback", 1036800},     {"comeback", 1468800}, {"comeback", 1900800},
        {"comeback", 2332800},    {"comeback", 2764800},     {"comeback", 3196800}, {"comeback", 3628800}};
    ASSERT_EQ(scheduler.planned.size(), expected.size());
    ASSERT_EQ(scheduledList.size(), expected.size());
    // The option number under which a family is listed: it differs from the family's place in the
    // plan, where pets come before the come-backs.
    const std::map<std::string, int> optionOf = {{"readytocollect", 0}, {"pets", 3}, {"comeback", 2}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const platform::LocalNotification& n = scheduler.planned[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(n.infoKey, "pushnotification");
        EXPECT_EQ(n.infoValue, expected[i].first);
        EXPECT_EQ(n.alertAction, "Visit");
        EXPECT_EQ(n.sound, "default");
        // The expected entries hold delays, and the scheduler gets the date after the night rule;
        // the list handed to the host keeps the raw delay.
        EXPECT_EQ(n.fireTime, PushNotificationsMgr::ComputeFireDate(now, expected[i].second));
        // The come-backs lie 3, 4, 5, 6, 8, 10 and 12 days ahead without repeat, then 17 to 42
        // days in steps of five. 1468800 seconds are the 17 days at which the monthly repeat
        // begins; no other family reaches that far.
        const bool monthly = expected[i].second >= 1468800;
        EXPECT_EQ(n.repeatUnit, monthly ? platform::kRepeatMonth : platform::kRepeatNone);
        EXPECT_EQ(scheduledList[i],
                  (Listed{optionOf.at(n.infoValue), expected[i].second, monthly ? 2592000 : 0}));
    }
    EXPECT_EQ(scheduler.planned[0].alertBody, "Wheat is ready");
    EXPECT_EQ(scheduler.planned[1].alertBody, "Bread is ready");
    EXPECT_EQ(scheduler.planned[2].alertBody, "Rex woke up");
    EXPECT_EQ(scheduler.planned[7].alertBody, "STR_NOTIF_COMEBAC_6");
    // Entry 7 is the first come-back and entry 14 the eighth. The table of texts has seven places,
    // so the eighth starts over with the first text.
    EXPECT_EQ(scheduler.planned[14].alertBody, "STR_NOTIF_COMEBAC_6");
    // What is stored is the reminder's fire date, noon plus one hour for the crop and plus two for
    // the pet. Later plans compare it with the clock.
    EXPECT_EQ(defaults["CropDateNotif"], "10.03.2027-13:00:00 +0000");
    EXPECT_EQ(defaults["PetDateNotif"], "10.03.2027-14:00:00 +0000");
    // An absent key and an empty entry both count as "no egg date", since a mere read by the
    // planner may have made the entry.
    EXPECT_EQ(defaults.count("EggDateNotif") ? defaults["EggDateNotif"] : "", "");
}

// Two lottery reminders are possible. Pets alone take one of them away, pets together with a
// second crop take both, and a second crop without pets takes none. A cooldown of -1 stands for no
// giver.
TEST_F(PlanTest, TheLotteryMarks) {
    struct Case {
        const char* name;
        bool cropsOn, petsOn, second, hasPet;
        int cooldown, lottery;
    } cases[] = {
        {"crops off, pets on: day one only", false, true, true, true, 0, 1},
        {"second crop and pets: none", true, true, true, true, 0, 0},
        {"no pets: both", true, true, true, false, 0, 2},
        {"pets off: both", true, false, true, true, 0, 2},
        {"no giver: none", false, false, false, false, -1, 0},
        {"lottery off: none", false, false, false, false, 5, -1},
    };
    for (const Case& c : cases) {
        options.SetEnabled(game::GameOptions::kCrops, c.cropsOn ? 1 : 0);
        options.SetEnabled(game::GameOptions::kPets, c.petsOn ? 1 : 0);
        // A lottery value of -1 in a case switches the option off; the count expected is then 0,
        // by the max below.
        options.SetEnabled(game::GameOptions::kDailyLottery, c.lottery == -1 ? 0 : 1);
        secondCrop = c.second ? std::optional(game::PushNotifiableItem{"Bread", 86400}) : std::nullopt;
        // This pet has a wake-up delay of 0 and no egg; a default PetWakeUps stands for a town
        // without pets.
        pets = c.hasPet ? game::PetWakeUps{true, 0, "Rex", false, 0, ""} : game::PetWakeUps{};
        cooldown = c.cooldown;
        // Without this the dates stored by the previous case would hold back reminders in the next
        // one.
        defaults.clear();
        Plan();
        EXPECT_EQ(Count("dailylottery"), std::max(c.lottery, 0)) << c.name;
    }
}

// A stored date holds back the first crop reminder just when it lies on today's date and is still
// ahead. At noon 13:00 blocks, leaving the second crop's reminder, while 11:59:59, yesterday,
// tomorrow and an unreadable text do not.
TEST_F(PlanTest, TheOnceADayGuards) {
    struct Case {
        const char* name;
        const char* stored;
        int crops;
    } cases[] = {
        {"none stored", nullptr, 2},
        {"pending today", "10.03.2027-13:00:00 +0000", 1},
        {"passed today", "10.03.2027-11:59:59 +0000", 2},
        {"yesterday", "09.03.2027-23:00:00 +0000", 2},
        {"tomorrow", "11.03.2027-01:00:00 +0000", 2},
        {"unparsable", "13:00", 2},
    };
    for (const Case& c : cases) {
        defaults.clear();
        if (c.stored != nullptr) defaults["CropDateNotif"] = c.stored;
        Plan();
        EXPECT_EQ(Count("readytocollect"), c.crops) << c.name;
    }
    // Planning twice while the first crop reminder is pending.
    defaults.clear();
    Plan();
    // The first plan stored 13:00 and 14:00, both still ahead. The second plan begins by
    // cancelling, so the counts below are its own: 1 of 2 crop reminders and 4 of 5 for pets.
    Plan();
    EXPECT_EQ(Count("readytocollect"), 1);
    EXPECT_EQ(Count("pets"), 4) << "the pet wake-up is guarded too";
}

TEST_F(PlanTest, CropsFromADayOnAndDevicesThatCannotSchedule) {
    // Exactly one day is already too far for the first crop reminder, and with no second crop the
    // family stays empty.
    crop = game::PushNotifiableItem{"Wheat", 86400};
    secondCrop.reset();
    Plan();
    EXPECT_EQ(Count("readytocollect"), 0);

    scheduler.can = false;
    // One blank notification stands for something planned earlier; it must still be there after a
    // plan on a device that cannot schedule.
    scheduler.planned.assign(1, {});
    Plan();
    EXPECT_TRUE(scheduledList.empty()) << "the list is emptied even so";
    EXPECT_EQ(scheduler.planned.size(), 1u) << "nothing cancelled or scheduled";
    EXPECT_FALSE(PushNotificationsMgr::IsAlertEnabled(host));

    for (int i = 0; i < 5; ++i) options.SetEnabled(i, 0);
    scheduler.can = true;
    // With the options off but scheduling possible the plan still cancels, which removes the blank
    // notification left from above.
    Plan();
    EXPECT_TRUE(scheduler.planned.empty());
}

// The plan is one run of changes: a scheduler that stores the list stores
// it once, not once per notification (quitting the game waits for it).
TEST_F(PlanTest, ThePlanIsOneRunOfChanges) {
    Plan();
    // Guards the checks below: with fewer than two notifications a single run would prove little.
    ASSERT_GT(scheduler.planned.size(), 1u);
    EXPECT_EQ(scheduler.begun, 1);
    EXPECT_EQ(scheduler.runs, 0) << "the run was left open";
    EXPECT_EQ(scheduler.changesOutsideARun, 0);
}

// The file stand-in replaces its file at each change outside a run, and once
// at the end of the outermost run within one.
TEST(FileNotificationSchedulerTest, AFileIsReplacedPerChangeOrOncePerRun) {
    const kesto_test::TempDir dir;
    const std::string path = dir / "planned";
    platform::FileNotificationScheduler scheduler(path);
    platform::LocalNotification n;
    n.infoKey = "key";
    const auto lines = [&path] { return platform::FileNotificationScheduler::ReadLines(path).size(); };

    // Entry 1 is stored before the run, so its line tells whether the file has been touched while
    // the run is open.
    n.fireTime = 1;
    scheduler.Schedule(n);
    EXPECT_EQ(lines(), 1u) << "outside a run a change is stored at once";

    scheduler.BeginChanges();
    // The cancel takes effect in memory at once, but the file keeps its old line until the outer
    // run ends.
    scheduler.CancelAll();
    scheduler.BeginChanges();
    for (int i = 2; i <= 4; ++i) {
        n.fireTime = i;
        scheduler.Schedule(n);
    }
    scheduler.EndChanges();
    EXPECT_EQ(lines(), 1u) << "the inner run's end stores nothing";
    scheduler.EndChanges();
    const std::vector<std::string> stored = platform::FileNotificationScheduler::ReadLines(path);
    ASSERT_EQ(stored.size(), 3u);
    // A stored line begins with the fire time and a tab. The lines are in the order of scheduling,
    // 2 to 4, and entry 1 is gone because the cancel came first.
    EXPECT_EQ(stored[0].substr(0, 2), "2\t");
    EXPECT_EQ(stored[2].substr(0, 2), "4\t");

    // An unmatched end changes nothing; the next change is stored at once.
    scheduler.EndChanges();
    // Had the unmatched end pushed the depth below zero, this change could be taken for one within
    // a run; an empty file shows that it was stored directly.
    scheduler.CancelAll();
    EXPECT_EQ(lines(), 0u);
}

}  // namespace
