/*
 * Keeps pet times as 64-bit values while still filling the 32-bit members. Setters write both
 * forms together; getters prefer the wide one and fall back to the narrow one. Toys and food share
 * the split and join helpers and differ only in the lists they pass.
 */
#include "datarecords/entities/types/CPetBuildingEntity.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

std::vector<std::int64_t> JoinUseTimes(const std::vector<int32_t>& stamps,
                                       const std::vector<int32_t>& words) {
    std::vector<std::int64_t> times(stamps.begin(), stamps.end());
    if (words.size() != 2 * stamps.size()) return times;
    for (size_t i = 0; i < times.size(); ++i) {
        // The step through uint32_t stops a negative low word from sign-extending over the high
        // half. Words 5 and 1 join to 4294967301.
        const std::uint64_t low = static_cast<std::uint32_t>(words[2 * i]);
        const std::uint64_t high = static_cast<std::uint32_t>(words[2 * i + 1]);
        times[i] = static_cast<std::int64_t>(high << 32 | low);
    }
    return times;
}

void SplitUseTimes(const std::vector<std::int64_t>& times, std::vector<int32_t>& stamps,
                   std::vector<int32_t>& words) {
    stamps.clear();
    words.clear();
    for (const std::int64_t time : times) {
        // Time 4294967301 gives the stamp 2147483647 here and the words 5 and 1 below.
        stamps.push_back(static_cast<int32_t>(std::clamp<std::int64_t>(time, INT_MIN, INT_MAX)));
        const auto bits = static_cast<std::uint64_t>(time);
        words.push_back(static_cast<int32_t>(static_cast<std::uint32_t>(bits)));
        words.push_back(static_cast<int32_t>(static_cast<std::uint32_t>(bits >> 32)));
    }
}

}  // namespace

// The negated test also catches not-a-number, which fails every comparison. The upper literal
// rounds to 2^64 as a double, the first value the cast could not hold.
std::uint64_t CPetBuildingEntity::GetReminderKey() const {
    const double id = GetCreationTime();
    // Damaged saves may hold a negative, huge or not-a-number value.
    if (!(id >= 0.0) || id >= 18446744073709551615.0) return 0;
    return static_cast<std::uint64_t>(id);
}

std::int64_t CPetBuildingEntity::GetSleepStart() const {
    // SetSleepStart(0) clears the 32-bit member as well, so this fallback cannot bring back an
    // older time.
    if (GetSleepStartTime() != 0) return GetSleepStartTime();
    return GetInt4() == INT_MAX ? 0 : GetInt4();
}

void CPetBuildingEntity::SetSleepStart(std::int64_t time) {
    SetSleepStartTime(time);
    SetInt4(static_cast<int>(std::clamp<std::int64_t>(time, INT_MIN, INT_MAX)));
}

std::vector<std::int64_t> CPetBuildingEntity::GetToyUseTimes() const {
    return JoinUseTimes(m_intList7, m_toyUseTimeWords);
}

void CPetBuildingEntity::SetToyUseTimes(const std::vector<std::int64_t>& times) {
    SplitUseTimes(times, m_intList7, m_toyUseTimeWords);
}

std::vector<std::int64_t> CPetBuildingEntity::GetFoodUseTimes() const {
    return JoinUseTimes(m_intList5, m_foodUseTimeWords);
}

void CPetBuildingEntity::SetFoodUseTimes(const std::vector<std::int64_t>& times) {
    SplitUseTimes(times, m_intList5, m_foodUseTimeWords);
}
