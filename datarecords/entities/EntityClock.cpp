/*
 * Serves both clock readings through two function pointers shared by the whole program, which
 * start on the wall clock and are swapped by Install.
 */
#include "datarecords/entities/EntityClock.h"

#include <chrono>

namespace {

int64_t WallClockMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

int64_t WallClockSeconds() {
    return WallClockMs() / 1000;
}
double WallClockMilliseconds() {
    return static_cast<double>(WallClockMs());
}

CEntityGameClock::SecondsFn g_seconds = &WallClockSeconds;
CEntityGameClock::MillisecondsFn g_milliseconds = &WallClockMilliseconds;

}  // namespace

void CEntityGameClock::Install(SecondsFn seconds, MillisecondsFn milliseconds) {
    // Each pointer falls back separately, so neither is ever null and the getters call them
    // unchecked. Installing a seconds function alone leaves milliseconds on the wall clock.
    g_seconds = seconds != nullptr ? seconds : &WallClockSeconds;
    g_milliseconds = milliseconds != nullptr ? milliseconds : &WallClockMilliseconds;
}

int64_t CEntityGameClock::GetGameTime() {
    return g_seconds();
}

double CEntityGameClock::GetGameTimeMs() {
    return g_milliseconds();
}
