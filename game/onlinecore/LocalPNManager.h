#pragma once
// CLocalPNManager: the log of the local notifications the planner scheduled
// on the device (kind, first fire time in game seconds, repeat interval), so
// that a later launch can tell which of them fired while the game was away.
// The planner empties it and adds an entry per notification; the game's
// pause saves it. Stored as the blob record "scheduledpns" of "localpns": a
// signed count, then kind, fire time and interval per entry, each 4 bytes
// little-endian. Once the game is back, ReportFired reports each entry that
// fired before "now" (and its repeats) and empties the log.

#include <cstdint>
#include <functional>
#include <vector>

#include "master_libs/Kesto/core/Singleton.h"

class CLocalPNManager : public Singleton<CLocalPNManager> {
public:
    static constexpr const char* kSaveName = "localpns";
    static constexpr const char* kRecordName = "scheduledpns";

    struct LocalPN {
        std::int32_t kind = 0;
        // The low 32 bits of the game time (they wrap about every eleven
        // years at twelve game seconds a second).
        std::uint32_t fireTime = 0;
        std::uint32_t repeatInterval = 0;
        bool operator==(const LocalPN&) const = default;
    };
    using Log = std::vector<LocalPN>;

    // Reads the stored blob (false: none) and writes a new one; unset,
    // nothing is read or written.
    struct Store {
        std::function<bool(std::vector<std::uint8_t>& blob)> read;
        std::function<void(const std::vector<std::uint8_t>& blob)> write;
    };

    // Tracking event of a fired notification: the kind's code, the level value.
    static constexpr int kFiredEvent = 30505;
    // At most this many events per entry, however long the game was away.
    static constexpr std::uint64_t kMaxReportsPerEntry = 100;

    // What the report asks of the game: whether an entry of `kind` counts
    // (the planner exists, the device allows alerts, the player's option of
    // the kind is on); one event 30505 of the kind's code.
    struct Reporter {
        std::function<bool(int kind)> counts;
        std::function<void(std::int32_t code)> report;
    };

    CLocalPNManager() = default;
    void SetStore(Store store) { m_store = std::move(store); }

    // "now" becomes `gameNow` and the log the stored one.
    void Init(std::int64_t gameNow);
    // An entry firing `delay` seconds after `gameNow`.
    void Add(int kind, std::int32_t delay, std::uint32_t repeatInterval, std::int64_t gameNow);
    void Clear() { m_log.clear(); }
    void Save() const;
    // The stored log, or an empty one without a stored blob.
    void Load();
    // Entry by entry from the front: it leaves the log and the log is saved,
    // then, when it counts and fired before "now" (both 32-bit game times,
    // compared modulo 2^32), one event for it and each repeat before "now".
    // A kill while reporting never reports an entry again after a restart.
    void ReportFired(const Reporter& reporter);
    // "now" becomes `gameNow`, the stored log is loaded and reported.
    void OnResume(std::int64_t gameNow, const Reporter& reporter);
    void OnPause() const { Save(); }
    // The code of a kind in event 30505: 0 for kinds without one.
    static std::int32_t TrackingCode(int kind);
    // How many events an entry fired before `now` sends (0: not yet fired).
    static std::uint64_t CountFirings(const LocalPN& entry, std::int64_t now);
    const Log& GetLog() const { return m_log; }
    std::int64_t GetNow() const { return m_now; }

    static std::vector<std::uint8_t> Encode(const Log& log);
    // The entries the blob holds whole, at most its count; a count of 0 or
    // less, or a blob without one, gives none.
    static Log Decode(const std::vector<std::uint8_t>& blob);

private:
    Store m_store;
    Log m_log;
    std::int64_t m_now = 0;
};
