/*
 * Fills the flags from start values overlaid with a stored blob, and writes the whole blob back on
 * each change. Load reads before its first Save, because Save replaces what the store holds.
 * Encode, Apply and IsWithinBounds share one layout: four count bytes, then one byte per flag.
 */
#include "game/features/GameOptions.h"

#include <algorithm>

namespace game {

void GameOptions::Load() {
    m_flags.fill(false);
    std::vector<std::uint8_t> blob;
    const bool stored = m_store.read && m_store.read(blob);
    // Sharing and the come-back reminders default to on; each is saved as
    // it is switched, as the stored bytes then override them.
    m_flags[kAutoShare] = true;
    Save();
    m_flags[kComeBack] = true;
    Save();
    if (stored) Apply(blob, m_flags);
    Save();
}

void GameOptions::Save() const {
    if (m_store.write) m_store.write(Encode(m_flags));
}

bool GameOptions::IsEnabled(int index) const {
    return index >= 0 && index < kCount && m_flags[static_cast<std::size_t>(index)];
}

void GameOptions::SetEnabled(int index, int value) {
    if (index < 0 || index >= kCount) return;
    // Any value but 1 turns the flag off, so 2 does too.
    m_flags[static_cast<std::size_t>(index)] = value == 1;
    Save();
}

std::vector<std::uint8_t> GameOptions::Encode(const Flags& flags) {
    std::vector<std::uint8_t> blob{static_cast<std::uint8_t>(kCount), 0, 0, 0};
    for (bool on : flags) blob.push_back(on ? 1 : 0);
    return blob;
}

namespace {

// Needs at least four bytes, which both callers check first. Bytes 5, 1, 0, 0 give 5 + 256 = 261.
std::uint32_t CountOf(const std::vector<std::uint8_t>& blob) {
    return static_cast<std::uint32_t>(blob[0]) | static_cast<std::uint32_t>(blob[1]) << 8 |
           static_cast<std::uint32_t>(blob[2]) << 16 | static_cast<std::uint32_t>(blob[3]) << 24;
}

}  // namespace

void GameOptions::Apply(const std::vector<std::uint8_t>& blob, Flags& flags) {
    if (blob.size() < 4) return;
    const std::uint32_t count = CountOf(blob);
    const std::size_t held = blob.size() - 4;
    // The smallest of the three limits bounds both arrays: count 5 with two flag bytes gives n =
    // 2, and flags 2 to 4 keep their values.
    const std::size_t n = std::min<std::size_t>({count, held, static_cast<std::size_t>(kCount)});
    for (std::size_t i = 0; i < n; ++i) flags[i] = blob[4 + i] != 0;
}

bool GameOptions::IsWithinBounds(const std::vector<std::uint8_t>& blob) {
    if (blob.size() < 4) return false;
    const std::uint32_t count = CountOf(blob);
    // A shorter blob passes too, such as count 3 with three bytes.
    return count <= static_cast<std::uint32_t>(kCount) && blob.size() - 4 == count &&
           std::all_of(blob.begin() + 4, blob.end(), [](std::uint8_t flag) { return flag <= 1; });
}

int GetOptionTrackingValue(int index) {
    static constexpr int kValues[] = {13917, 34793, 13920, 41727};
    return index >= 0 && index < 4 ? kValues[index] : 13920;
}

}  // namespace game
