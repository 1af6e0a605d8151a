#pragma once
// CLocalPNManager: the log of the local notifications the planner scheduled
// on the device (kind, first fire time in game seconds, repeat interval), so
// that a later launch can tell which of them fired while the game was away.
// The planner empties it and adds an entry per notification; the game's
// pause saves it. Stored as the blob record "scheduledpns" of "localpns": a
// signed count, then kind, fire time and interval per entry, each 4 bytes
// little-endian.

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
