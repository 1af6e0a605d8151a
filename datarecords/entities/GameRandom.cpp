/*
 * Wraps the engine's generator for the game's draws.
 */
#include "datarecords/entities/GameRandom.h"

#include "master_libs/Kesto/core/Random.h"

int RandomRange(int lo, int hi) {
    return kesto::core::Random(lo, hi);
}

std::uint32_t RandomDraw() {
    std::uint32_t w = kesto::core::RandomWord();
    while ((w & 0x7FFFFFFFu) == 0x7FFFFFFFu) w = kesto::core::RandomWord();
    return w & 0x7FFFFFFFu;
}

int RandomIndex(int n) {
    // The draw comes before n is tested, so the generator advances even for n = 0. A draw of 43
    // becomes 10, which for n = 4 gives index 2.
    const std::int64_t value = RandomDraw() >> 2;
    return n > 0 ? static_cast<int>(value % n) : 0;
}
