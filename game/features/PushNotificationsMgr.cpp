/*
 * Plans local notifications from a snapshot of the town and keeps no state in the object.
 * PlanNotifications cancels what was pending, then walks crops, pets, lottery and come-back
 * reminders in that order, because the lottery step depends on which days the earlier two filled.
 * Whatever it schedules goes through ScheduleNotification, which moves the fire time out of the
 * night, reports to the online list and hands over to the scheduler. Dates in the device's
 * defaults, written by FormatDate and read by ParseDate, carry over to the next plan.
 */
#include "game/features/PushNotificationsMgr.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "game/features/GameOptions.h"
#include "platform/notifications/LocalNotifications.h"

namespace game {
namespace {

// ParseDate's scan pattern must match this field for field, or stored dates stop being read back.
// %z writes the offset as a sign and four digits, such as +0200.
constexpr const char* kDateFormat = "%d.%m.%Y-%H:%M:%S %z";
constexpr const char* kCropDate = "CropDateNotif";
constexpr const char* kPetDate = "PetDateNotif";
constexpr const char* kEggDate = "EggDateNotif";
constexpr std::int32_t kDay = 86400;

std::tm Local(std::int64_t time) {
    const std::time_t t = static_cast<std::time_t>(time);
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm;
}

std::string DayOf(std::int64_t time) {
    const std::tm tm = Local(time);
    char text[16];
    std::strftime(text, sizeof text, "%d.%m.%Y", &tm);
    return text;
}

std::int64_t Now(const NotificationHost& host) {
    return host.now ? host.now() : static_cast<std::int64_t>(std::time(nullptr));
}

std::string Text(const NotificationHost& host, const char* key) {
    return host.text ? host.text(key) : std::string();
}

// The text with the name as its only argument; the name is never read as a
// format. Cut at the formatting buffer's 1024 bytes.
std::string WithName(const std::string& format, const std::string& name) {
    std::string out;
    // Turns %s into the name and %% into one percent sign; other sequences and a lone final % stay
    // as they are. With the name Corn, "%s: 100%%" becomes "Corn: 100%".
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size()) {
            const char next = format[i + 1];
            if (next == '%') {
                out += '%';
                ++i;
                continue;
            }
            if (next == 's') {
                out += name;
                ++i;
                continue;
            }
        }
        out += format[i];
    }
    if (out.size() > 1023) out.resize(1023);
    return out;
}

const char* TimeZoneName() {
    const char* zone = std::getenv("TZ");
    return zone != nullptr && *zone != '\0' ? zone : "localtime";
}

}  // namespace

// Only the local hour decides, so 21:59:59 stays as it is. A time of 23:15 on 31 January becomes
// day 32, which timegm turns into 1 February, 10:00:01; 07:30 moves to 10:00:01 the same day.
std::int64_t PushNotificationsMgr::ComputeFireDate(std::int64_t now, std::int32_t delay) {
    const std::int64_t at = now + delay;
    std::tm tm = Local(at);
    if (tm.tm_hour >= 10 && tm.tm_hour <= 21) return at;
    // Saved now because timegm may rewrite the struct. It reads the fields as UTC, so the offset
    // has to come off: 10:00:01 at +0200 is 08:00:01 UTC, 7200 seconds earlier.
    const long offset = tm.tm_gmtoff;
    if (tm.tm_hour >= 22) ++tm.tm_mday;
    tm.tm_hour = 10;
    tm.tm_min = 0;
    tm.tm_sec = 1;
    // The wall-clock time at the offset of now + delay; timegm carries an
    // overflowing day into the next month and year.
    return static_cast<std::int64_t>(timegm(&tm)) - offset;
}

const char* PushNotificationsMgr::GetComebackText(int offset, int index, int count) {
    static constexpr const char* kTexts[] = {
        "STR_NOTIF_COMEBAC_4", "STR_NOTIF_COMEBAC_2", "STR_NOTIF_COMEBAC_3", "STR_NOTIF_COMEBAC_4",
        "STR_NOTIF_COMEBAC_5", "STR_NOTIF_COMEBAC_6", "STR_NOTIF_COMEBAC_3"};
    const int size = static_cast<int>(std::size(kTexts));
    // A count of -1 or below, or one too large for the table, falls back to the whole table, so
    // the modulus is never zero and the entry stays in range.
    const int modulus = count + 1 > 0 && count + 1 <= size ? count + 1 : size;
    // The second modulo lifts a negative remainder: with modulus 7, a sum of -1 gives -1, then 6.
    const int entry = ((offset + index) % modulus + modulus) % modulus;
    return kTexts[entry];
}

int PushNotificationsMgr::RepeatUnit(int repeatKind) {
    static constexpr int kUnits[] = {platform::kRepeatNone, platform::kRepeatWeek, platform::kRepeatWeekday,
                                     platform::kRepeatDay,  platform::kRepeatHour, platform::kRepeatMinute,
                                     platform::kRepeatMonth};
    return repeatKind >= 1 && repeatKind <= 6 ? kUnits[repeatKind] : platform::kRepeatNone;
}

std::int32_t PushNotificationsMgr::RepeatSeconds(int repeatKind) {
    // Same order as the units in RepeatUnit, so both tables must change together. Weekday (2)
    // reports 0 and a month (6) counts as 30 days.
    static constexpr std::int32_t kSeconds[] = {0, 604800, 0, 86400, 3600, 60, 2592000};
    return repeatKind >= 1 && repeatKind <= 6 ? kSeconds[repeatKind] : 0;
}

std::string PushNotificationsMgr::FormatDate(std::int64_t time) {
    const std::tm tm = Local(time);
    char text[48];
    std::strftime(text, sizeof text, kDateFormat, &tm);
    return text;
}

bool PushNotificationsMgr::ParseDate(const std::string& text, std::int64_t& time) {
    int day = 0, month = 0, year = 0, hour = 0, minute = 0, second = 0, zone = 0, used = 0;
    char sign = 0;
    // used is filled by %n, which sscanf does not count, so a full match is 8 and not 9. Comparing
    // used with the length refuses trailing text. time is written only on success.
    if (std::sscanf(text.c_str(), "%2d.%2d.%4d-%2d:%2d:%2d %c%4d%n", &day, &month, &year, &hour, &minute,
                    &second, &sign, &zone, &used) != 8 ||
        static_cast<std::size_t>(used) != text.size() || (sign != '+' && sign != '-'))
        return false;
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60 ||
        zone > 1400 || zone % 100 > 59 || zone < 0)
        return false;
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // The zone is read as one decimal number: +0530 gives 530, so 5 hours and 30 minutes, 19800
    // seconds; -0800 gives -28800.
    const long offset = (sign == '-' ? -1 : 1) * ((zone / 100) * 3600L + (zone % 100) * 60L);
    time = static_cast<std::int64_t>(timegm(&tm)) - offset;
    return true;
}

void PushNotificationsMgr::CancelAllNotifications(const NotificationHost& host) const {
    if (host.scheduler != nullptr && host.scheduler->CanSchedule()) host.scheduler->CancelAll();
}

bool PushNotificationsMgr::IsAlertEnabled(const NotificationHost& host) {
    return host.scheduler != nullptr && host.scheduler->CanSchedule();
}

void PushNotificationsMgr::ScheduleNotification(const NotificationHost& host, const std::string& alert,
                                                const std::string& action, const char* infoKey,
                                                const char* infoValue, std::int32_t delay, int repeatKind,
                                                int option) const {
    if (host.scheduler == nullptr || !host.scheduler->CanSchedule()) return;
    platform::LocalNotification notification;
    notification.fireTime = ComputeFireDate(Now(host), delay);
    notification.timeZone = TimeZoneName();
    notification.alertBody = alert;
    notification.alertAction = action;
    notification.repeatUnit = RepeatUnit(repeatKind);
    notification.infoKey = infoKey;
    notification.infoValue = infoValue;
    // The list gets the delay as asked for, before ComputeFireDate's shift, and the repeat in
    // seconds, where the device gets a calendar unit.
    if (host.addScheduled) host.addScheduled(option, delay, RepeatSeconds(repeatKind));
    host.scheduler->Schedule(notification);
}

void PushNotificationsMgr::PlanNotifications(const NotificationHost& host, const GameOptions& options) const {
    // Done before the scheduler check, so an old list is dropped even when the device can no
    // longer schedule.
    if (host.clearScheduledList) host.clearScheduledList();
    if (host.scheduler == nullptr || !host.scheduler->CanSchedule()) return;
    // The whole plan is one run of changes: the device stores it once.
    struct ChangeRun {
        platform::ILocalNotificationScheduler& scheduler;
        explicit ChangeRun(platform::ILocalNotificationScheduler& s) : scheduler(s) {
            scheduler.BeginChanges();
        }
        // Closes the run on every way out of the plan, including an exception from a host
        // callback, so BeginChanges stays paired.
        ~ChangeRun() { scheduler.EndChanges(); }
    } run(*host.scheduler);
    host.scheduler->SetBadgeNumber(0);
    // Has to precede the first ScheduleNotification, since it would wipe the new plan too.
    CancelAllNotifications(host);

    // Read once, so that the day, the pending test and the stored dates in this plan agree.
    const std::int64_t now = Now(host);
    const std::string today = DayOf(now);
    const std::string action = Text(host, "STR_POP_NOTIF_VISIT");
    // Once a day per kind: skipped while the last one let through is still
    // pending today; otherwise scheduled and remembered.
    const auto guarded = [&](const char* key, std::int32_t delay, const std::function<void()>& schedule) {
        std::int64_t stored = 0;
        const std::string value = host.readDefault ? host.readDefault(key) : std::string();
        if (ParseDate(value, stored) && DayOf(stored) == today && stored >= now) return;
        schedule();
        if (host.writeDefault) host.writeDefault(key, FormatDate(now + delay));
    };

    bool secondCrop = false, dayTwoPet = false, dayThreePet = false;
    if (options.IsEnabled(GameOptions::kCrops)) {
        const std::string format = Text(host, "STR_NOTIF_READY_TO_COLLECT_DESC");
        if (const auto item = host.soonestItem ? host.soonestItem() : std::nullopt) {
            if (item->seconds < kDay)
                guarded(kCropDate, item->seconds, [&] {
                    ScheduleNotification(host, WithName(format, item->name), action, kInfoKey,
                                         "readytocollect", item->seconds, 0, GameOptions::kCrops);
                });
        }
        if (const auto item =
                host.soonestItemInWindow ? host.soonestItemInWindow(kDay, 2 * kDay) : std::nullopt) {
            ScheduleNotification(host, WithName(format, item->name), action, kInfoKey, "readytocollect", kDay,
                                 0, GameOptions::kCrops);
            secondCrop = true;
        }
    }
    if (options.IsEnabled(GameOptions::kPets)) {
        const PetWakeUps pets = host.petWakeUps ? host.petWakeUps() : PetWakeUps{};
        const std::string comeOften = WithName(Text(host, "STR_NOTIF_PET_COME_OFTEN"), pets.petName);
        const std::string petWake = WithName(Text(host, "STR_NOTIF_PET_WAKE_UP"), pets.petName);
        const std::string eggWake = WithName(Text(host, "STR_NOTIF_EGG_WAKE_UP"), pets.eggName);
        const auto pet = [&](const std::string& text, std::int32_t delay) {
            ScheduleNotification(host, text, action, kInfoKey, "pets", delay, 0, GameOptions::kPets);
        };
        if (pets.petSeconds > 0 && pets.hasPet)
            guarded(kPetDate, pets.petSeconds, [&] { pet(petWake, pets.petSeconds); });
        if (pets.eggSeconds > 0 && pets.hasEgg)
            guarded(kEggDate, pets.eggSeconds, [&] { pet(eggWake, pets.eggSeconds); });
        // 90001 seconds is a day, an hour and a second, and 176401 is the same a day later. Egg
        // texts follow 60 seconds behind the pet ones, unless the night shift puts both at
        // 10:00:01.
        if (pets.hasPet) pet(comeOften, 90001);
        if (pets.hasEgg) pet(eggWake, 90061);
        dayTwoPet = pets.hasPet || pets.hasEgg;
        if (pets.hasPet) pet(comeOften, 176401);
        if (pets.hasEgg) pet(eggWake, 176461);
        dayThreePet = dayTwoPet;
    }
    if ((host.lotteryCooldown ? host.lotteryCooldown() : -1) != -1 &&
        options.IsEnabled(GameOptions::kDailyLottery)) {
        const std::string text = Text(host, "STR_NOTIF_LOTTERY_COMEBACK");
        // The day-two reminder gives way only when both a crop and a pet or egg notification fill
        // that day; the day-three one gives way to a pet or egg alone.
        if (!(secondCrop && dayTwoPet))
            ScheduleNotification(host, text, action, kInfoKey, "dailylottery", 90001, 0,
                                 GameOptions::kDailyLottery);
        if (!dayThreePet)
            ScheduleNotification(host, text, action, kInfoKey, "dailylottery", 176401, 0,
                                 GameOptions::kDailyLottery);
    }
    if (options.IsEnabled(GameOptions::kComeBack)) {
        const int offset = host.comebackOffset ? host.comebackOffset() : 0;
        // Seven single reminders run from day 3 to day 12. Six more start on days 17, 22, 27, 32,
        // 37 and 42 and repeat monthly (kind 6); as the one from day 17 comes round again near day
        // 47, a reminder keeps coming about every five days.
        static constexpr struct {
            std::int32_t delay;
            int text, repeat;
        } kSeries[] = {{259200, 0, 0},  {345600, 1, 0},  {432000, 2, 0},  {518400, 3, 0},  {691200, 4, 0},
                       {864000, 5, 0},  {1036800, 6, 0}, {1468800, 0, 6}, {1900800, 1, 6}, {2332800, 2, 6},
                       {2764800, 3, 6}, {3196800, 4, 6}, {3628800, 5, 6}};
        // A count of 6 makes GetComebackText cycle through all seven entries: with offset 5, text
        // 4 is entry 9 % 7 = 2.
        for (const auto& entry : kSeries)
            ScheduleNotification(host, Text(host, GetComebackText(offset, entry.text, 6)), action, kInfoKey,
                                 "comeback", entry.delay, entry.repeat, GameOptions::kComeBack);
    }
}

int GetLaunchTrackingValue(int kind) {
    static constexpr int kValues[] = {13167, 0, 33086, 0, 108456, 20894, 21249, 41728};
    // A kind outside the table is returned unchanged, so -1 stays -1 and 8 stays 8.
    return kind >= 0 && kind <= 7 ? kValues[kind] : kind;
}

}  // namespace game
