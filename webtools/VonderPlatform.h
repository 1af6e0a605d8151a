#pragma once
// The older online client's portable device functions: the millisecond clock
// its time-outs count with and the device texts its login logs. The social
// library's portable functions call these instead of carrying copies.

namespace platform {
class DeviceInfo;
}

namespace ovwebtools {

// Seconds and microseconds of the wall clock (gettimeofday by default).
using VonderWallClock = void (*)(long long& seconds, long long& microseconds);
// Tests put a clock or a device of their own here; null restores the real one.
void SetVonderWallClock(VonderWallClock clock);
void SetVonderDeviceInfo(platform::DeviceInfo* device);

}  // namespace ovwebtools

// (seconds modulo 65,536) x 1000 + microseconds / 1000: 0 to 65,535,999,
// falling back to 0 every 65,536 seconds.
int vonder_platformTimeMs();
// The device model and the system version as new texts from the C heap
// (release with free); a pointer that is null is left alone.
void vonder_getDeviceInfo(char** model, char** systemVersion);
