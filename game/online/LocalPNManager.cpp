/*
 * Keeps the notification log in memory and turns it into a flat byte record and back. Init and
 * Load replace the whole log from the store, while additions reach the store only through Save.
 */
#include "game/online/LocalPNManager.h"

#include <cstddef>

namespace {

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// Reads the highest byte first, so bytes 04 03 02 01 give 0x01020304; the caller must ensure that
// four bytes exist at the offset.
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

void CLocalPNManager::Add(int kind, std::int32_t delay, std::uint32_t repeatInterval, std::int64_t gameNow) {
    // The sum is formed in 64 bits and then cut to its low 32.
    m_log.push_back({kind, static_cast<std::uint32_t>(gameNow + delay), repeatInterval});
}

void CLocalPNManager::Save() const {
    if (m_store.write) m_store.write(Encode(m_log));
}

void CLocalPNManager::Load() {
    std::vector<std::uint8_t> blob;
    m_log = m_store.read && m_store.read(blob) ? Decode(blob) : Log{};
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
    // Stops at a truncated entry: a count of 3 in a 28-byte blob yields two entries, as the third
    // would need 40 bytes.
    for (std::int32_t i = 0; i < count && 4 + 12 * static_cast<std::size_t>(i + 1) <= blob.size(); ++i) {
        const std::size_t at = 4 + 12 * static_cast<std::size_t>(i);
        log.push_back(
            {static_cast<std::int32_t>(GetU32(blob, at)), GetU32(blob, at + 4), GetU32(blob, at + 8)});
    }
    return log;
}
