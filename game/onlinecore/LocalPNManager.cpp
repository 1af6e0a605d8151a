/*
 * Keeps a log of scheduled notifications across launches and turns the entries that have fired
 * into tracking events. Add fills the log in memory and Save writes it through the store; OnResume
 * replaces it with the stored one, so entries not saved before that are lost. ReportFired then
 * measures against the "now" that Init set and drains the log.
 */
#include "game/onlinecore/LocalPNManager.h"

#include <cstddef>

namespace {

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

std::uint32_t GetU32(const std::vector<std::uint8_t>& in, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = value << 8 | in[at + static_cast<std::size_t>(i)];
    return value;
}

}  // namespace

void CLocalPNManager::Init(std::int64_t gameNow) {
    m_now = gameNow;
    Load();
}

// The sum is made in 64 bits and cut to its low 32: a `gameNow` of 4294967290 with a delay of 10
// is stored as 4.
void CLocalPNManager::Add(int kind, std::int32_t delay, std::uint32_t repeatInterval, std::int64_t gameNow) {
    m_log.push_back({kind, static_cast<std::uint32_t>(gameNow + delay), repeatInterval});
}

void CLocalPNManager::Save() const {
    if (m_store.write) m_store.write(Encode(m_log));
}

void CLocalPNManager::Load() {
    std::vector<std::uint8_t> blob;
    m_log = m_store.read && m_store.read(blob) ? Decode(blob) : Log{};
}

// A further kind needs the bound raised along with the table.
std::int32_t CLocalPNManager::TrackingCode(int kind) {
    static constexpr std::int32_t kCodes[] = {13167, 33086, 108456, 41728};
    return kind >= 0 && kind < 4 ? kCodes[kind] : 0;
}

// A repeat exactly at `now` has not fired yet. With fire time 1000 and interval 100, a `now` of
// 1250 gives 1 + 249 / 100 = 3 firings (1000, 1100, 1200), and a `now` of 1200 gives 2.
std::uint64_t CLocalPNManager::CountFirings(const LocalPN& entry, std::int64_t now) {
    // Seconds since the first firing, as the difference of two 32-bit game
    // times (the clock wraps): a fire time just below 2^32 and a "now" just
    // past it are a few seconds apart.
    const auto since = static_cast<std::int32_t>(static_cast<std::uint32_t>(now) - entry.fireTime);
    if (since <= 0) return 0;
    if (entry.repeatInterval == 0) return 1;
    // The firings at fire time + k * interval below now, k from 0.
    const std::uint64_t count = 1 + (static_cast<std::uint64_t>(since) - 1) / entry.repeatInterval;
    return count < kMaxReportsPerEntry ? count : kMaxReportsPerEntry;
}

void CLocalPNManager::ReportFired(const Reporter& reporter) {
    while (!m_log.empty()) {
        // Copied, since the erase would leave a reference dangling.
        const LocalPN entry = m_log.front();
        m_log.erase(m_log.begin());
        // Saved before its events: a kill after them would report it again.
        Save();
        // The entry is already gone from the stored log here, so one that doesn't count or has not
        // fired yet is dropped without an event.
        if (!reporter.counts || !reporter.counts(entry.kind)) continue;
        const std::uint64_t firings = CountFirings(entry, m_now);
        for (std::uint64_t i = 0; i < firings && reporter.report; ++i)
            reporter.report(TrackingCode(entry.kind));
    }
}

void CLocalPNManager::OnResume(std::int64_t gameNow, const Reporter& reporter) {
    Init(gameNow);
    ReportFired(reporter);
}

std::vector<std::uint8_t> CLocalPNManager::Encode(const Log& log) {
    std::vector<std::uint8_t> blob;
    blob.reserve(4 + 12 * log.size());
    PutU32(blob, static_cast<std::uint32_t>(log.size()));
    for (const LocalPN& entry : log) {
        PutU32(blob, static_cast<std::uint32_t>(entry.kind));
        PutU32(blob, entry.fireTime);
        PutU32(blob, entry.repeatInterval);
    }
    return blob;
}

CLocalPNManager::Log CLocalPNManager::Decode(const std::vector<std::uint8_t>& blob) {
    Log log;
    if (blob.size() < 4) return log;
    const auto count = static_cast<std::int32_t>(GetU32(blob, 0));
    // Stops at the last whole entry: a blob of 30 bytes with a count of 3 gives two entries, which
    // end at 16 and 28, as the third would need 40.
    for (std::int32_t i = 0; i < count && 4 + 12 * static_cast<std::size_t>(i + 1) <= blob.size(); ++i) {
        const std::size_t at = 4 + 12 * static_cast<std::size_t>(i);
        log.push_back(
            {static_cast<std::int32_t>(GetU32(blob, at)), GetU32(blob, at + 4), GetU32(blob, at + 8)});
    }
    return log;
}
