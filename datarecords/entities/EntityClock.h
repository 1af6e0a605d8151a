#pragma once
// The game clock as the data layer sees it. The game installs its own clock
// (game seconds scaled by the configured time ratio); until then the clock is
// the wall clock. Tests install a fixed clock.

#include <cstdint>

class CEntityGameClock {
public:
    using SecondsFn = int64_t (*)();
    using MillisecondsFn = double (*)();

    // Installs the game's clock; a null function restores the wall clock.
    static void Install(SecondsFn seconds, MillisecondsFn milliseconds);
    // The game clock in whole seconds.
    static int64_t GetGameTime();
    // The game clock in milliseconds.
    static double GetGameTimeMs();
};
