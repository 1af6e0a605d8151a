#pragma once
// PushNotificationsMgr: plans the player's local notifications each time the
// game pauses or exits: it cancels what it scheduled before and schedules a
// fresh set (at most 23) from the town at that moment: the soonest crop or
// pet food and the next one a day later, pet and egg wake-ups, two daily
// lottery reminders and thirteen come-back reminders, each family behind its
// game option. No notification fires between 22:00 and 10:00 local time.
// Made and deleted with the content managers; what it reads of the game and
// the device comes through the host the game gives.

#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>

#include "master_libs/Kesto/core/Singleton.h"

namespace platform {
class ILocalNotificationScheduler;
}

namespace game {

class GameOptions;

// A product to be ready: its name in the current language and the delay.
struct PushNotifiableItem {
    std::string name;
    std::int32_t seconds = 0;
};

// The soonest future wake-ups of the pets and of the eggs (seconds below 1:
// none), with the name to show (the first pet's or egg's when none wakes).
struct PetWakeUps {
    bool hasPet = false;
    std::int32_t petSeconds = 0;
    std::string petName;
    bool hasEgg = false;
    std::int32_t eggSeconds = 0;
    std::string eggName;
};

struct NotificationHost {
    // Null: the device cannot schedule local notifications.
    platform::ILocalNotificationScheduler* scheduler = nullptr;
    // Seconds since the epoch; unset: the C library's clock.
    std::function<std::int64_t()> now;
    // A text of the current language; "" for a missing key.
    std::function<std::string(const char* key)> text;
    // The soonest product, and the soonest with lower < remaining < upper.
    std::function<std::optional<PushNotifiableItem>()> soonestItem;
    std::function<std::optional<PushNotifiableItem>(int lower, int upper)> soonestItemInWindow;
    std::function<PetWakeUps()> petWakeUps;
    // The remaining cooldown of the lottery's minigame giver; -1 without one.
    std::function<int()> lotteryCooldown;
    // The first come-back text, 0 to 5.
    std::function<int()> comebackOffset;
    // The device's user defaults ("" when the key is absent).
    std::function<std::string(const char* key)> readDefault;
    std::function<void(const char* key, const std::string& value)> writeDefault;
    // The online layer's list of what was scheduled, to report opened ones.
    std::function<void()> clearScheduledList;
    std::function<void(int option, std::int32_t delay, std::int32_t repeatSeconds)> addScheduled;
};

class PushNotificationsMgr : public Singleton<PushNotificationsMgr> {
public:
    static constexpr const char* kInfoKey = "pushnotification";
    static constexpr int kMaxNotifications = 23;

    void PlanNotifications(const NotificationHost& host, const GameOptions& options) const;
    void ScheduleNotification(const NotificationHost& host, const std::string& alert,
                              const std::string& action, const char* infoKey, const char* infoValue,
                              std::int32_t delay, int repeatKind, int option) const;
    void CancelAllNotifications(const NotificationHost& host) const;
    // Whether the options window's notification switch may report opened
    // notifications: false where nothing can be scheduled.
    static bool IsAlertEnabled(const NotificationHost& host);
    // The options window reports a notification option switched on; no effect.
    static void OnOptionEnabled(int) {}

    // now + delay, or 10:00:01 of that day (before 10:00) or the next day
    // (from 22:00), at the local zone offset of now + delay.
    static std::int64_t ComputeFireDate(std::int64_t now, std::int32_t delay);
    // The key of come-back entry (offset + index) modulo (count + 1).
    static const char* GetComebackText(int offset, int index, int count);
    // The calendar unit and the seconds of a repeat kind (0-6).
    static int RepeatUnit(int repeatKind);
    static std::int32_t RepeatSeconds(int repeatKind);
    // "dd.MM.yyyy-HH:mm:ss Z" in the local zone, and its reading back.
    static std::string FormatDate(std::int64_t time);
    static bool ParseDate(const std::string& text, std::int64_t& time);
};

// The launch tracking value of the kind of notification that opened the game.
int GetLaunchTrackingValue(int kind);

}  // namespace game
