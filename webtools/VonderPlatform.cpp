#include "webtools/VonderPlatform.h"

#include <sys/time.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/device/DeviceInfo.h"

namespace ovwebtools {

namespace {

void SystemWallClock(long long& seconds, long long& microseconds) {
    timeval now{};
    gettimeofday(&now, nullptr);
    seconds = now.tv_sec;
    microseconds = now.tv_usec;
}

std::atomic<VonderWallClock> g_clock{&SystemWallClock};
std::atomic<platform::DeviceInfo*> g_device{nullptr};

platform::DeviceInfo& Device() {
    static platform::LinuxDeviceInfo linuxDevice;
    platform::DeviceInfo* device = g_device.load();
    return device != nullptr ? *device : linuxDevice;
}

char* HeapCopy(const std::string& text) {
    char* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (copy != nullptr) std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

}  // namespace

void SetVonderWallClock(VonderWallClock clock) {
    g_clock.store(clock != nullptr ? clock : &SystemWallClock);
}

void SetVonderDeviceInfo(platform::DeviceInfo* device) {
    g_device.store(device);
}

}  // namespace ovwebtools

int vonder_platformTimeMs() {
    long long seconds = 0;
    long long microseconds = 0;
    ovwebtools::g_clock.load()(seconds, microseconds);
    // Modulo on the unsigned form: a clock before the epoch still lands in range.
    const auto wrapped = static_cast<unsigned long long>(seconds) % 65536u;
    const auto millis = static_cast<unsigned long long>(microseconds) / 1000u % 1000u;
    return static_cast<int>(wrapped * 1000u + millis);
}

void vonder_getDeviceInfo(char** model, char** systemVersion) {
    platform::DeviceInfo& device = ovwebtools::Device();
    if (model != nullptr) *model = ovwebtools::HeapCopy(device.GetMachineModel());
    if (systemVersion != nullptr) *systemVersion = ovwebtools::HeapCopy(device.GetSystemVersion());
}
