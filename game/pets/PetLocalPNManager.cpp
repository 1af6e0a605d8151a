/*
 * Keeps the reminder entries in three maps under one key and finds the next one by scanning the
 * fire times. SetEntry and RemoveEntry touch all three maps together, because the searches read
 * the others with at(), which throws on a missing key.
 */
#include "game/pets/PetLocalPNManager.h"

#include <cstdint>

void CPetLocalPNManager::SetEntry(std::uint64_t key, std::uint64_t fireTime, const std::string& text,
                                  bool isEgg) {
    m_fireTimes[key] = fireTime;
    m_texts[key] = text;
    m_eggFlags[key] = isEgg;
}

void CPetLocalPNManager::RemoveEntry(std::uint64_t key) {
    m_fireTimes.erase(key);
    m_texts.erase(key);
    m_eggFlags.erase(key);
}

std::int64_t CPetLocalPNManager::FindNextEntry(std::uint64_t& key, std::string& text, bool isEgg,
                                               std::int64_t gameTime) const {
    const std::uint64_t now = static_cast<std::uint64_t>(gameTime);
    auto best = m_fireTimes.end();
    for (auto it = m_fireTimes.begin(); it != m_fireTimes.end(); ++it) {
        // Skipping times at or before now also keeps the unsigned subtraction below from wrapping.
        // At 100, entries of the wanted kind at 90, 130 and 160 give the one at 130, with 30
        // seconds left.
        if (it->second <= now || m_eggFlags.at(it->first) != isEgg) continue;
        if (best == m_fireTimes.end() || it->second < best->second) best = it;
    }
    if (best == m_fireTimes.end()) {
        key = 0;
        text.clear();
        return 0;
    }
    key = best->first;
    text = m_texts.at(best->first);
    const std::uint64_t left = best->second - now;
    // A difference too large for the signed result is capped instead of turning negative.
    return left > static_cast<std::uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<std::int64_t>(left);
}

bool CPetLocalPNManager::IsEggEntry(std::uint64_t key) const {
    auto it = m_eggFlags.find(key);
    return it != m_eggFlags.end() && it->second;
}

bool CPetLocalPNManager::HasEntries(bool isEgg) const {
    for (const auto& [key, egg] : m_eggFlags)
        if (egg == isEgg) return true;
    return false;
}

void CPetLocalPNManager::GetFirstText(std::string& text, bool isEgg) const {
    for (const auto& [key, egg] : m_eggFlags) {
        if (egg != isEgg) continue;
        text = m_texts.at(key);
        return;
    }
    text.clear();
}
