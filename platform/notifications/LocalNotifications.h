#pragma once
// The device's local-notification scheduler as an interface, and the Linux
// stand-in: a scheduler that keeps the planned list in a file of the user
// folder (one line per notification), replaced whole through a temporary
// file on every change (once for a run of changes), so a later look at the
// folder shows what the game planned. A launch from a notification is the shell's scripted payload.

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// The stand-in's file in the user folder.
constexpr const char* kPlannedNotificationsFile = "plannednotifications";

// Calendar units of a repeating notification (the device's constants).
enum RepeatUnit : int {
    kRepeatNone = 0,
    kRepeatMonth = 8,
    kRepeatDay = 16,
    kRepeatHour = 32,
    kRepeatMinute = 64,
    kRepeatWeek = 256,
    kRepeatWeekday = 512
};

struct LocalNotification {
    std::string alertBody;
    std::string alertAction;
    // Seconds since the epoch.
    std::int64_t fireTime = 0;
    // The device's default time zone ("TZ", or "localtime").
    std::string timeZone;
    int repeatUnit = kRepeatNone;
    std::string sound = "default";
    // The single user-info entry.
    std::string infoKey;
    std::string infoValue;
};

class ILocalNotificationScheduler {
public:
    virtual ~ILocalNotificationScheduler() = default;
    virtual bool CanSchedule() const = 0;
    virtual void CancelAll() = 0;
    virtual void SetBadgeNumber(int number) = 0;
    virtual void Schedule(const LocalNotification& notification) = 0;
    // Around a run of changes that make one plan: a scheduler that keeps the
    // list may then store it once, at the run's end. Runs may nest.
    virtual void BeginChanges() {}
    virtual void EndChanges() {}
};

// The list in `path`: "fireTime<TAB>repeatUnit<TAB>infoKey=infoValue<TAB>
// timeZone<TAB>sound<TAB>action<TAB>body" per line, tabs and line breaks of
// the texts written as spaces.
class FileNotificationScheduler : public ILocalNotificationScheduler {
public:
    explicit FileNotificationScheduler(std::string path) : m_path(std::move(path)) {}
    bool CanSchedule() const override { return true; }
    void CancelAll() override;
    void SetBadgeNumber(int number) override { m_badge = number; }
    void Schedule(const LocalNotification& notification) override;
    // Within a run of changes the file is replaced once, at the run's end.
    void BeginChanges() override { ++m_changeRuns; }
    void EndChanges() override;
    const std::vector<LocalNotification>& GetPlanned() const { return m_planned; }
    int GetBadgeNumber() const { return m_badge; }
    // The lines of a list file; empty when there is none.
    static std::vector<std::string> ReadLines(const std::string& path);

private:
    // False when the file could not be replaced (the previous one is kept).
    bool Write() const;

    std::string m_path;
    // Replaces the file now, or at the end of the run of changes under way.
    void Changed();

    std::vector<LocalNotification> m_planned;
    int m_badge = 0;
    int m_changeRuns = 0;
    bool m_unwritten = false;
};

}  // namespace platform
