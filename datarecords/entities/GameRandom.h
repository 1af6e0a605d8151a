#pragma once
// The game's random draws, taken from the engine's one generator (seeded from
// the clock at start-up; tests seed it with kesto::core::RandomSeedWith).

// A number from lo up to but not including hi; lo when the two are equal.
// Every call takes one value of the generator.
int RandomRange(int lo, int hi);
