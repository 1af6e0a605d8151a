/*
 * Checks that an installed VirtualClock replaces the time SystemImpl reports, and that the wall
 * clock returns once the installed one is uninstalled or destroyed. The installed clock is shared
 * by the whole process, so both tests end with none installed; one left behind would feed its time
 * to later tests.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "master_libs/Kesto/NullApplication.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/VirtualClock.h"

namespace {

using kesto::SystemImpl;
using kesto::VirtualClock;

// Wall-clock milliseconds of today are far above any test's virtual time.
bool ReadsWallClock() {
    return SystemImpl::CurrentTimeMillis() > 1000000000000LL;
}

TEST(VirtualClock, FrameStepsAddUpWithoutDriftAndDriveTheApplicationClock) {
    VirtualClock clock(5000);
    clock.Install();
    EXPECT_EQ(SystemImpl::CurrentTimeMillis(), 5000);
    kesto::NullApplication app;
    // Sets the application's base time. The result is dropped, so total counts the 600 frames
    // alone.
    app.AdvanceClock(static_cast<std::uint64_t>(SystemImpl::CurrentTimeMillis()));
    std::uint32_t total = 0;
    for (int frame = 0; frame < 600; ++frame) {
        clock.AdvanceFrame();
        const std::uint32_t step =
            app.AdvanceClock(static_cast<std::uint64_t>(SystemImpl::CurrentTimeMillis()));
        // A frame lasts 16.67 ms, so whole steps alternate between 16 and 17: 400 of 17 and 200 of
        // 16 make 10000.
        EXPECT_TRUE(step == 16 || step == 17) << "frame " << frame << ": " << step;
        total += step;
    }
    EXPECT_EQ(total, 10000u) << "600 frames at 60 Hz are ten seconds exactly";
    EXPECT_EQ(clock.NowMillis(), 15000);
    for (int frame = 0; frame < 30; ++frame) clock.AdvanceFrame(30);
    EXPECT_EQ(SystemImpl::CurrentTimeMillis(), 16000);
    clock.SetNowMillis(42);
    EXPECT_EQ(SystemImpl::CurrentTimeMillis(), 42);
    clock.Uninstall();
    EXPECT_FALSE(clock.IsInstalled());
    EXPECT_TRUE(ReadsWallClock());
}

TEST(VirtualClock, OnlyTheInstalledClockGivesTheWallClockBack) {
    VirtualClock first(100);
    auto second = std::make_unique<VirtualClock>(200);
    first.Install();
    second->Install();  // replaces the first
    EXPECT_EQ(SystemImpl::CurrentTimeMillis(), 200);
    first.Uninstall();  // not installed: changes nothing
    EXPECT_EQ(SystemImpl::CurrentTimeMillis(), 200);
    second.reset();  // destroyed while installed
    EXPECT_TRUE(ReadsWallClock());
    VirtualClock negative(-1);
    EXPECT_EQ(negative.NowMillis(), -1);
    // A tick is finer than a millisecond. Truncating toward zero would leave -1 here.
    negative.AdvanceTicks(-1);
    EXPECT_EQ(negative.NowMillis(), -2) << "rounded down below zero too";
}

}  // namespace
