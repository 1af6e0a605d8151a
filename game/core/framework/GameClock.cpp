/*
 * Turns the wall clock into scaled game time, keeps the offset to the server's clock, and reads
 * and writes date and duration texts. A GameClock multiplies wall time by the ratio of its
 * configuration, while the mark, the server's reply and the offset are process-wide values shared
 * by all clocks. A server request fills the reply slot first, then OnServerTimeReceived turns it
 * into the offset that GetServerGameTime adds. The date parsers share ReadFields and
 * FieldsToSeconds, and FormatDuration builds its text from FormatDurationPart.
 */
#include "game/core/framework/GameClock.h"

#include <atomic>
#include <climits>
#include <cmath>
#include <cstdio>

#include "game/core/framework/GameConfigServices.h"
#include "game/core/framework/NumberText.h"
#include "game/core/framework/StringMgr.h"
#include "game/onlinecore/ServerTimeClient.h"
#include "master_libs/Kesto/System.h"

namespace {

const game::NullGameConfig g_nullConfig;

// Unscaled wall-clock milliseconds. Unlike the two values below it is not atomic, so MarkTime and
// GetTimeSinceMark belong on one thread.
int64_t g_mark = 0;
// Written by the online client's request thread, read on the main thread.
std::atomic<int32_t> g_serverTime{0};
// Seconds to add to game time; 0 until a usable reply arrives, which makes server time equal to
// game time.
std::atomic<int64_t> g_serverOffset{0};

// A decimal field as atoi reads it (white space, a sign, digits), held within
// int so no field overflows; stops at the first other character.
int ReadField(const char* text) {
    while (*text == ' ' || (*text >= '\t' && *text <= '\r')) ++text;
    bool negative = false;
    if (*text == '+' || *text == '-') negative = *text++ == '-';
    long long value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        // Once the value reaches INT_MAX, further digits are consumed but not added, so the long
        // long stays below about 2.2e10.
        if (value < INT_MAX) value = value * 10 + (*text - '0');
    }
    if (value > INT_MAX) value = INT_MAX;
    return static_cast<int>(negative ? -value : value);
}

// Reads fields[i] from the text, each after the separator given for it; a
// missing separator leaves that field and the rest at 0.
void ReadFields(const char* text, const char* separators, int* fields, int count) {
    const char* at = text;
    for (int i = 0; i < count; ++i) {
        // ReadField does not move `at`, so the search for the next separator starts at the field
        // just read. In "2024-03-05" it passes over 2024, stops at the first '-' and steps past it
        // to read 3.
        if (i > 0) {
            while (*at != '\0' && *at != separators[i - 1]) ++at;
            if (*at == '\0') return;
            ++at;
        }
        fields[i] = ReadField(at);
    }
}

// The fields as UTC: the zone's history and daylight saving play no part.
int64_t FieldsToSeconds(const int* fields) {
    // std::tm counts years from 1900 and months from 0. timegm carries values outside their range
    // into the neighbouring fields, so the text "2024" alone, with month and day 0, means 30
    // November 2023.
    std::tm date{};
    date.tm_year = fields[0] - 1900;
    date.tm_mon = fields[1] - 1;
    date.tm_mday = fields[2];
    date.tm_hour = fields[3];
    date.tm_min = fields[4];
    date.tm_sec = fields[5];
    return static_cast<int64_t>(timegm(&date));
}

}  // namespace

namespace game {

GameClock::GameClock(const IGameConfig& config) : m_config(&config) {}

// Atomic because a server reply may read this clock on another thread. The configuration must stay
// alive while the clock points to it.
void GameClock::UseConfig(const IGameConfig* config) {
    m_config.store(config);
}

uint32_t GameClock::GetTimeRatio() const {
    const IGameConfig* config = m_config.load();
    const uint16_t ratio = (config != nullptr ? config : &g_nullConfig)->GetTimeRatio();
    if (ratio != 0) return ratio;
    // exchange returns the old value, so just the first caller prints, even when several threads
    // arrive together.
    if (!m_ratioReported.exchange(true))
        std::fprintf(stderr, "game clock: no \"timeRatio\" in the game configuration; using 1\n");
    return 1;
}

int64_t GameClock::GetGameTime() const {
    // The division comes first, so game time moves in steps of the ratio: 1999 ms at ratio 60
    // gives 60, while GetGameTimeMs gives 119940.
    return kesto::SystemImpl::CurrentTimeMillis() / 1000 * GetTimeRatio();
}

double GameClock::GetGameTimeMs() const {
    return static_cast<double>(kesto::SystemImpl::CurrentTimeMillis()) * GetTimeRatio();
}

const GameClock& NullGameClock() {
    static const GameClock clock;
    return clock;
}

}  // namespace game

void ResetGameClock() {
    g_mark = 0;
    g_serverTime.store(0);
    g_serverOffset.store(0);
}

int64_t MarkTime() {
    g_mark = kesto::SystemImpl::CurrentTimeMillis();
    return g_mark;
}

uint32_t GetTimeSinceMark() {
    // Unsigned subtraction stays right when the low 32 bits wrap: a mark at 0xFFFFFFF0 and a clock
    // at 0x10 give 32. Spans of 2^32 ms (about 49.7 days) or more start again from 0.
    return static_cast<uint32_t>(kesto::SystemImpl::CurrentTimeMillis()) - static_cast<uint32_t>(g_mark);
}

void GetLocalDate(std::tm& out) {
    const std::time_t now = static_cast<std::time_t>(kesto::SystemImpl::CurrentTimeMillis() / 1000);
    out = std::tm{};
    localtime_r(&now, &out);
}

SCalendarDate GetLocalCalendarDate() {
    return SessionLocalDate();
}

uint64_t AbsDiff(int64_t a, int64_t b) {
    // Subtracting as unsigned avoids signed overflow: INT64_MAX and INT64_MIN give 2^64 - 1.
    return a > b ? static_cast<uint64_t>(a) - static_cast<uint64_t>(b)
                 : static_cast<uint64_t>(b) - static_cast<uint64_t>(a);
}

bool IsGameTimeValue(double seconds) {
    constexpr double kNoClockReaches = 1e15;
    return std::isfinite(seconds) && seconds >= 0.0 && seconds < kNoClockReaches;
}

int64_t DateTextToSeconds(const char* text, char separator) {
    if (text == nullptr) return 0;
    // Six fields need five separators; entry i - 1 stands before field i.
    const char separators[] = {separator, separator, separator, separator, separator};
    int fields[6] = {0, 0, 0, 0, 0, 0};
    ReadFields(text, separators, fields, 6);
    return FieldsToSeconds(fields);
}

int64_t DateTimeTextToSeconds(const char* text, char dateSeparator, char dateTimeSeparator,
                              char timeSeparator) {
    if (text == nullptr || text[0] == '\0') return 0;
    const char separators[] = {dateSeparator, dateSeparator, dateTimeSeparator, timeSeparator, timeSeparator};
    int fields[6] = {0, 0, 0, 0, 0, 0};
    ReadFields(text, separators, fields, 6);
    return FieldsToSeconds(fields);
}

int RequestServerTime(game::IServerTimeClient& client, const game::GameClock& clock) {
    if (!client.IsInitialized()) return 0;
    // The handler takes its value from g_serverTime, so the client has to store the reply there
    // before calling it. `clock` is captured by reference, not copied.
    return client.RequestServerTime(g_serverTime, [&clock] { OnServerTimeReceived(clock); });
}

void OnServerTimeReceived(const game::GameClock& clock) {
    const int64_t now = clock.GetGameTime();
    // A reply of 1000 at game time 940 stores an offset of 60, and at game time 950
    // GetServerGameTime then returns 1010.
    const int32_t server = g_serverTime.load();
    // No reply or a failed one (-1): the server counts as agreeing with us.
    g_serverOffset.store(server <= 0 ? 0 : static_cast<int64_t>(server) - now);
}

// Changes the raw reply alone; the offset keeps its old value until OnServerTimeReceived runs.
void SetServerTimeSlot(int32_t serverTime) {
    g_serverTime.store(serverTime);
}

int64_t GetServerGameTime(const game::GameClock& clock) {
    return clock.GetGameTime() + g_serverOffset.load();
}

int64_t GetServerTimeOffset() {
    return g_serverOffset.load();
}

std::string FormatClock(uint32_t seconds) {
    char minutes[12];
    char secs[12];
    // Minutes get two digits just when an hour precedes them: 65 gives "1:05", while 3725 gives 1
    // hour, 2 minutes and 5 seconds, "1:02:05".
    UIntToChars(minutes, sizeof(minutes), seconds / 60 % 60, seconds < 3600 ? 1 : 2);
    UIntToChars(secs, sizeof(secs), seconds % 60, 2);
    if (seconds < 3600) return std::string(minutes) + ":" + secs;
    char hours[12];
    UIntToChars(hours, sizeof(hours), seconds / 3600, 1);
    return std::string(hours) + ":" + minutes + ":" + secs;
}

std::string FormatDurationPart(int32_t value, bool withUnits, const std::string& suffix,
                               const kesto::String& pluralKey, const kesto::String& singularKey) {
    const StringMgr* texts = StringMgr::GetInstance();
    auto word = [texts](const kesto::String& key) -> std::string {
        if (texts == nullptr || key.length() == 0) return std::string();
        return texts->GetString(key);
    };
    // With units a zero or negative count leaves its field out, so a duration of 0 becomes an
    // empty text; without units the field keeps its place as "00".
    if (value <= 0) return withUnits ? std::string() : "00" + suffix;
    if (value == 1) {
        if (withUnits) return "1" + suffix + word(singularKey);
        return "01" + suffix;
    }
    std::string out;
    if (!withUnits && value <= 9) out += '0';
    out += IntToString(value, 1);
    out += suffix;
    if (withUnits) out += word(pluralKey) + " ";
    return out;
}

void FormatDuration(int32_t value, std::string& out, const std::string& separator, bool withUnits,
                    bool withSeconds) {
    // For 90061 seconds there are 1501 minutes and 25 total hours. With units that splits into 1
    // day, 1 hour and 1 minute; without units days stay 0 and the hours are not capped, giving
    // "25:01:01" with ":" as separator.
    const int32_t secondsField = withSeconds ? value % 60 : 0;
    const int32_t minutes = withSeconds ? value / 60 : value;
    const int32_t totalHours = minutes / 60;
    const int32_t days = withUnits ? minutes / 1440 : 0;
    const int32_t hoursField = withUnits ? totalHours % 24 : totalHours;
    // Emptied before `separator` is used, so the two must not be the same string.
    out.clear();
    // Seconds give way to the day field once a full day is shown.
    const bool showSeconds = days == 0 && withSeconds;
    if (!showSeconds) out += FormatDurationPart(days, withUnits, separator, "STR_TIME_DAYS", "STR_TIME_DAY");
    out += FormatDurationPart(hoursField, withUnits, separator, "STR_TIME_HOURS", "STR_TIME_HOUR");
    out += FormatDurationPart(minutes - totalHours * 60, withUnits, separator, "STR_TIME_MINUTES",
                              "STR_TIME_MINUTE");
    if (showSeconds) out += FormatDurationPart(secondsField, withUnits, "", kesto::String(), kesto::String());
}
