#pragma once
// The game's random draws, taken from the engine's one generator (seeded from
// the clock at start-up; tests seed it with kesto::core::RandomSeedWith).

#include <cstdint>

// A number from lo up to but not including hi; lo when the two are equal.
// Every call takes one value of the generator.
int RandomRange(int lo, int hi);

// The 31-bit draw value: one step of the generator with its top bit cleared;
// a step whose low 31 bits are all ones is drawn again.
std::uint32_t RandomDraw();
// The shared index in [0, n): (draw value >> 2) mod n, 0 when n is 0 or
// less; one draw either way.
int RandomIndex(int n);
