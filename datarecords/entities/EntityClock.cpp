#include "datarecords/entities/EntityClock.h"

#include <chrono>

namespace {

int64_t WallClockMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

uint32_t WallClockSeconds() {
    return static_cast<uint32_t>(WallClockMs() / 1000);
}
double WallClockMilliseconds() {
    return static_cast<double>(WallClockMs());
}

CEntityGameClock::SecondsFn g_seconds = &WallClockSeconds;
CEntityGameClock::MillisecondsFn g_milliseconds = &WallClockMilliseconds;

}  // namespace

void CEntityGameClock::Install(SecondsFn seconds, MillisecondsFn milliseconds) {
    g_seconds = seconds != nullptr ? seconds : &WallClockSeconds;
    g_milliseconds = milliseconds != nullptr ? milliseconds : &WallClockMilliseconds;
}

uint32_t CEntityGameClock::GetGameTime() {
    return g_seconds();
}

double CEntityGameClock::GetGameTimeMs() {
    return g_milliseconds();
}
