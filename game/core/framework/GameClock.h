#pragma once
// The game clock: game time (the wall clock in seconds times the game
// configuration's time ratio) that every timer reads, a millisecond mark, the
// local date, the offset between the server's clock and game time, the date
// text parsers and the clock and duration texts. Game time is a GameClock's:
// the game owns one (its session's `clock`) and every reader is given it; the
// free functions keep a few process-wide values (the mark, the server time);
// the wall clock is kesto::SystemImpl's (injectable).

#include <atomic>
#include <cstdint>
#include <ctime>
#include <string>

#include "datarecords/entities/SeasonCalendar.h"

namespace game {
class IGameConfig;
class IServerTimeClient;
}  // namespace game

namespace kesto {
class String;
}

namespace game {

// Game time of one running game: the wall clock times the time ratio of the
// configuration it reads (not owned; the null configuration until given one).
class GameClock {
public:
    GameClock() = default;
    explicit GameClock(const IGameConfig& config);
    GameClock(const GameClock&) = delete;
    GameClock& operator=(const GameClock&) = delete;

    // The configuration the ratio comes from; null: the null configuration.
    void UseConfig(const IGameConfig* config);
    // The configuration's ratio, or 1 when it holds none or 0 (reported once
    // per clock on stderr, so timers never freeze).
    uint32_t GetTimeRatio() const;
    // Wall-clock seconds since 1970 times the ratio, in 64 bits so it neither
    // wraps nor overflows.
    int64_t GetGameTime() const;
    // Wall-clock milliseconds times the ratio.
    double GetGameTimeMs() const;

private:
    std::atomic<const IGameConfig*> m_config{nullptr};
    mutable std::atomic<bool> m_ratioReported{false};
};

// The clock of no configuration (ratio 1).
const GameClock& NullGameClock();

}  // namespace game

// Forgets the mark and the server time and offset (tests).
void ResetGameClock();

// Stores the wall clock in ms as the mark and returns it.
int64_t MarkTime();
// Wall-clock ms since the mark, in the low 32 bits (the wall clock's low 32
// bits before any mark).
uint32_t GetTimeSinceMark();
// The local calendar date and time of the wall clock.
void GetLocalDate(std::tm& out);
// GetLocalDate as a calendar day: SessionLocalDate, the season calendar's today.
SCalendarDate GetLocalCalendarDate();
// |a - b|, exact for every pair of values.
uint64_t AbsDiff(int64_t a, int64_t b);
// Whether a stored time of the 64-bit game clock (seconds times the ratio,
// kept as a double) is one a clock can have shown: finite, never below 0,
// and below 10^15, which no clock reaches at any ratio the game runs. A
// player whose clock was set back, or whose ratio changed, still loads; only
// damage to the sign or the exponent goes past it.
bool IsGameTimeValue(double seconds);

// Seconds from 1970-01-01 00:00:00 to the written date and time, both read
// as UTC, so the zone does not matter. Fields missing from the text are 0.
// "Y M D h m s" with `separator` between every two fields.
int64_t DateTextToSeconds(const char* text, char separator);
// "Y-M-D h:m:s" with the given separators; 0 for an empty or null text.
int64_t DateTimeTextToSeconds(const char* text, char dateSeparator, char dateTimeSeparator,
                              char timeSeparator);

// Asks `client` (the session's) for the server's time when it is
// initialised and returns its result code; 0 (nothing asked) otherwise. The
// reply is set against `clock` (which outlives the request).
int RequestServerTime(game::IServerTimeClient& client, const game::GameClock& clock);
// The request's reply handler (any thread): the offset becomes the server
// time minus `clock`'s game time, or 0 when the request failed or gave no time.
void OnServerTimeReceived(const game::GameClock& clock);
// The slot the client writes the server's time into.
void SetServerTimeSlot(int32_t serverTime);
// `clock`'s game time plus the server time offset.
int64_t GetServerGameTime(const game::GameClock& clock);
int64_t GetServerTimeOffset();

// "m:ss" below an hour, "h:mm:ss" from an hour on (hours not capped).
std::string FormatClock(uint32_t seconds);
// One field of a duration text: zero-padded with `suffix` when `withUnits`
// is false, else the count and the localized word of `pluralKey` or
// `singularKey` (StringMgr); see FormatDuration.
std::string FormatDurationPart(int32_t value, bool withUnits, const std::string& suffix,
                               const kesto::String& pluralKey, const kesto::String& singularKey);
// A duration (seconds with `withSeconds`, else minutes) as "hh:mm:ss"
// fields (withUnits false) or as day, hour and minute counts with words.
void FormatDuration(int32_t value, std::string& out, const std::string& separator, bool withUnits,
                    bool withSeconds);
