#pragma once
// The engine's xorshift random generator. One process-wide state; tests seed
// it explicitly with RandomSeedWith for a known sequence.

#include <cstdint>

namespace kesto {
namespace core {

// Seeds from the low 32 bits of the system clock.
void RandomSeed();
// Seeds with a given first word (the other three are fixed).
void RandomSeedWith(std::int64_t x);
// A value in [min(a, b), max(a, b)); min when a == b. Always advances the state.
int Random(int a, int b);
// One raw step of the generator: the low 32 bits of its new last word.
std::uint32_t RandomWord();

}  // namespace core
}  // namespace kesto
