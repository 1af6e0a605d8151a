// The older online client's clock and device texts, on an injected clock and
// a stand-in device.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/device/DeviceInfo.h"
#include "webtools/VonderPlatform.h"

namespace {

long long g_seconds = 0;
long long g_microseconds = 0;

void FixedClock(long long& seconds, long long& microseconds) {
    seconds = g_seconds;
    microseconds = g_microseconds;
}

class StandInDevice : public platform::DeviceInfo {
public:
    bool GetFreeBytes(const std::string&, std::uint64_t&) override { return false; }
    bool IsNetworkReachable() override { return false; }
    std::string GetMachineModel() override { return "test-model"; }
    std::string GetSystemVersion() override { return "9.8.7-test"; }
    std::string GetLocaleName() override { return ""; }
    std::string GetLanguageList() override { return ""; }
    bool OpenUrl(const std::string&) override { return false; }
};

class VonderPlatformTest : public ::testing::Test {
protected:
    void TearDown() override {
        ovwebtools::SetVonderWallClock(nullptr);
        ovwebtools::SetVonderDeviceInfo(nullptr);
    }
};

TEST_F(VonderPlatformTest, TimeWrapsEvery65536Seconds) {
    ovwebtools::SetVonderWallClock(&FixedClock);
    struct Case {
        long long seconds;
        long long microseconds;
        int millis;
    };
    const Case cases[] = {
        {0, 0, 0},
        {1, 999, 1000},
        {1, 1000, 1001},
        {65535, 999999, 65535999},
        {65536, 0, 0},
        {65536 + 12, 345678, 12345},
        {1700000000, 500000, static_cast<int>(1700000000LL % 65536 * 1000 + 500)},
    };
    for (const Case& c : cases) {
        g_seconds = c.seconds;
        g_microseconds = c.microseconds;
        EXPECT_EQ(vonder_platformTimeMs(), c.millis) << c.seconds << "." << c.microseconds;
    }
}

TEST_F(VonderPlatformTest, RealClockStaysInRange) {
    const int millis = vonder_platformTimeMs();
    EXPECT_GE(millis, 0);
    EXPECT_LT(millis, 65536000);
}

TEST_F(VonderPlatformTest, DeviceTextsComeFromTheDevice) {
    StandInDevice device;
    ovwebtools::SetVonderDeviceInfo(&device);
    char* model = nullptr;
    char* version = nullptr;
    vonder_getDeviceInfo(&model, &version);
    ASSERT_NE(model, nullptr);
    ASSERT_NE(version, nullptr);
    EXPECT_STREQ(model, "test-model");
    EXPECT_STREQ(version, "9.8.7-test");
    std::free(model);
    std::free(version);

    // The real device answers too; a null slot is left alone.
    ovwebtools::SetVonderDeviceInfo(nullptr);
    vonder_getDeviceInfo(&model, nullptr);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(std::string(model), platform::LinuxDeviceInfo().GetMachineModel());
    std::free(model);
}

}  // namespace
