// Sessions and launch types from the time files, with an injected boot clock
// and a fresh user folder per case.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "lib/ovot/src/DeviceHelpers.h"
#include "lib/ovot/src/SessionClock.h"
#include "lib/ovot/src/StateFiles.h"
#include "lib/ovot/src/TrackingManager.h"
#include "master_libs/Kesto/testing/TempDir.h"

namespace {

// Stays 64-bit through the LL: the 30 days used below are 2592000000 ms, more than a signed 32-bit
// number can hold.
constexpr std::int64_t kDayMs = 24LL * 3600 * 1000;

// The stream closes as the function returns, so the bytes are in the file before a client is
// started on it.
void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Lays each word out low byte first, whatever the machine's own byte order: 100000 (0x000186A0)
// becomes A0 86 01 00. Four words give the 16-byte time data of the case table.
std::vector<std::uint8_t> Words(std::initializer_list<std::uint32_t> words) {
    std::vector<std::uint8_t> bytes;
    for (std::uint32_t w : words) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(w >> (8 * i)));
    }
    return bytes;
}

// The tracking client is one shared instance, so it is reset on both sides of a test: before, so
// no state of an earlier test is met, and after, while the folder and the clock that the host's
// callback reads still exist.
class SessionTimeTest : public ::testing::Test {
protected:
    void SetUp() override { ovot::TrackingManager::ResetForTests(); }
    void TearDown() override { ovot::TrackingManager::ResetForTests(); }

    // The clock and the host are set before GetInstance, because the first call after a reset
    // starts the client, and that start already reads the folder and the up time.
    ovot::TrackingManager* Start(std::int64_t upTime) {
        mUpTime = upTime;
        ovot::TrackingHost host;
        host.userFolder = mDir.Path();
        host.upTimeMs = [this] { return mUpTime.load(); };
        ovot::SetTrackingHost(host);
        return ovot::TrackingManager::GetInstance();
    }

    kesto_test::TempDir mDir;
    // Atomic, so a test can move the clock while the callback reads it from another thread.
    std::atomic<std::int64_t> mUpTime{0};
};

TEST_F(SessionTimeTest, LaunchesAreCountedAndClassified) {
    struct Case {
        const char* name;
        std::optional<ovot::TimeValues> timeData;  // written in the 28-byte form
        std::vector<std::uint8_t> rawTimeData;     // else these bytes, when any
        std::optional<ovot::SessionInfo> session;
        // The session is saved the normal way and then renamed, so that only the .new file is
        // there at the start.
        bool sessionOnlyAsNew;
        std::int64_t now;
        std::int32_t launchType;
        std::uint32_t sessionNr;
        std::int32_t timeBetween;
        std::int32_t timeSpent;
        std::int64_t totalUpTime;
        std::int32_t serverTime;
    };
    // The last measurement was at 100 s of up time in a session begun at 40 s, which is where the
    // 60 s of timeSpent in the cases come from.
    const ovot::TimeValues earlier{100000, 1700000000, 100, 40000};
    // Times between sessions are rounded up to whole seconds, while the total up time and the
    // server time take whole seconds only. From 100000 to 190500 ms are 90.5 s: 91 between, but
    // 100 + 90 = 190 in total and 1700000090 on the server clock. An up time below the stored one
    // means a reboot, and then the new up time itself is the distance: 12345 ms gives 13, 100 + 12
    // and 1700000012. A session number at its 32-bit maximum goes on with 1, not 0.
    const Case cases[] = {
        {"first launch", {}, {}, {}, false, 5500, ovot::kLaunchFirst, 1, 0, 0, 5, 0},
        {"same boot 90.5 s later",
         earlier,
         {},
         ovot::SessionInfo{1, 40000},
         false,
         190500,
         ovot::kLaunchSameBoot,
         2,
         91,
         60,
         190,
         1700000090},
        {"after a reboot",
         earlier,
         {},
         ovot::SessionInfo{3, 40000},
         false,
         12345,
         ovot::kLaunchAfterReboot,
         4,
         13,
         60,
         112,
         1700000012},
        {"session number wraps",
         earlier,
         {},
         ovot::SessionInfo{4294967295u, 40000},
         false,
         190500,
         ovot::kLaunchSameBoot,
         1,
         91,
         60,
         190,
         1700000090},
        {"16-byte time data",
         {},
         Words({100000, 1700000000, 100, 40000}),
         {},
         false,
         190500,
         ovot::kLaunchSameBoot,
         1,
         91,
         60,
         190,
         1700000090},
        {"3-byte time data is ignored",
         {},
         {1, 2, 3},
         {},
         false,
         190500,
         ovot::kLaunchFirst,
         1,
         0,
         0,
         190,
         0},
        {"session from the .new file",
         earlier,
         {},
         ovot::SessionInfo{7, 40000},
         true,
         190500,
         ovot::kLaunchSameBoot,
         8,
         91,
         60,
         190,
         1700000090},
        {"30 days within one boot",
         earlier,
         {},
         ovot::SessionInfo{2, 40000},
         false,
         100000 + 30 * kDayMs + 500,
         ovot::kLaunchSameBoot,
         3,
         2592001,
         60,
         100 + 2592000,
         1700000000 + 2592000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kesto_test::TempDir dir;
        ASSERT_FALSE(dir.Path().empty());
        const std::string folder = dir.Path() + "/";
        if (c.timeData) {
            ASSERT_TRUE(ovot::SaveTimeData(folder, *c.timeData));
        }
        // With neither form given no file is written at all, which is the first launch.
        if (!c.rawTimeData.empty()) WriteBytes(folder + ovot::kTimeDataFile, c.rawTimeData);
        if (c.session) {
            ASSERT_TRUE(ovot::SaveSessionInfo(folder, *c.session));
            if (c.sessionOnlyAsNew) {
                ASSERT_EQ(std::rename((folder + ovot::kSessionInfoFile).c_str(),
                                      (folder + ovot::kSessionInfoFile + ".new").c_str()),
                          0);
            }
        }

        // Each case needs its own start-up, and an instance left from the case before would be
        // returned by GetInstance without one.
        ovot::TrackingManager::ResetForTests();
        ovot::TrackingHost host;
        host.userFolder = folder;
        const std::int64_t now = c.now;
        host.upTimeMs = [now] { return now; };
        ovot::SetTrackingHost(host);
        ovot::TrackingManager* tracking = ovot::TrackingManager::GetInstance();
        EXPECT_EQ(tracking->GetLaunchType(), c.launchType);
        EXPECT_EQ(tracking->GetSessionNumber(), c.sessionNr);
        EXPECT_EQ(tracking->GetTimeBetweenSessions(), c.timeBetween);
        EXPECT_EQ(tracking->GetTimeSpent(), c.timeSpent);
        EXPECT_EQ(tracking->GetServerTime(), c.serverTime);

        // Both files now hold this session, starting now.
        ovot::TimeValues saved;
        ASSERT_TRUE(ovot::LoadTimeData(folder, saved));
        EXPECT_EQ(saved.lastUpTime, c.now);
        EXPECT_EQ(saved.lastSessionStart, c.now);
        EXPECT_EQ(saved.totalDeviceUpTimeDetected, c.totalUpTime);
        EXPECT_EQ(saved.lastServerTime, c.serverTime);
        ovot::SessionInfo session;
        ASSERT_TRUE(ovot::LoadSessionInfo(folder, session));
        EXPECT_EQ(session.sessionNr, c.sessionNr);
        EXPECT_EQ(session.lastSessionStart, c.now);
        // The client goes before the case's folder does, as dir is removed at the end of this
        // round.
        ovot::TrackingManager::ResetForTests();
    }
}

// The distance is taken from the last measurement, not from the resume at 15000 or the pause:
// 45500 - 10000 is 35.5 s, rounded up to 36. Had either of them measured, 30.5 s would have given
// 31.
TEST_F(SessionTimeTest, AResumeAfterAPauseStartsTheNextSession) {
    ovot::TrackingManager* tracking = Start(10000);
    ASSERT_EQ(tracking->GetSessionNumber(), 1u);
    // Without a pause a resume only logs.
    mUpTime = 15000;
    tracking->OnResume();
    EXPECT_EQ(tracking->GetSessionNumber(), 1u);
    EXPECT_EQ(tracking->GetLaunchType(), ovot::kLaunchFirst);

    tracking->OnPause();
    mUpTime = 45500;
    tracking->OnResume();
    EXPECT_EQ(tracking->GetSessionNumber(), 2u);
    EXPECT_EQ(tracking->GetLaunchType(), ovot::kLaunchResume);
    // 35.5 s since the last measurement, which was the start.
    EXPECT_EQ(tracking->GetTimeBetweenSessions(), 36);
    ovot::SessionInfo session;
    ASSERT_TRUE(ovot::LoadSessionInfo(mDir.Path(), session));
    EXPECT_EQ(session.sessionNr, 2u);
    EXPECT_EQ(session.lastSessionStart, 45500);
    EXPECT_EQ(tracking->GetMarkers().pM, 0);
}

// An up time of -1 stands for an unreadable clock, and the tick then adds a fixed 50 ms. 130 ticks
// make 6500 ms, so the clock goes from 2000 to 8500 and the total from 2 to 8 s.
TEST(SessionClockTest, AnUnreadableUpTimeCountsFiftyMillisecondsPerTick) {
    kesto_test::TempDir dir;
    ovot::SessionClock clock;
    clock.Start(dir.Path(), 2000);
    std::int64_t counted = 0;
    for (int i = 0; i < 130; ++i) counted += clock.Tick(dir.Path(), -1);
    EXPECT_EQ(counted, 130 * 50);
    EXPECT_EQ(clock.Values().lastUpTime, 2000 + 130 * 50);
    EXPECT_EQ(clock.Values().totalDeviceUpTimeDetected, 2 + 6);
    // More than five seconds were measured: the time data was written on the way.
    ovot::TimeValues saved;
    ASSERT_TRUE(ovot::LoadTimeData(dir.Path(), saved));
    // The lower bound tells a write made during the ticks from one made at the start, which would
    // still say 2000.
    EXPECT_GE(saved.lastUpTime, 2000 + 5000);
    EXPECT_LE(saved.lastUpTime, 2000 + 130 * 50);
}

// Parts of a second are carried between ticks. From 1000 to 3500 are 2.5 s, which move the server
// time by 2; the next 0.5 s complete the third second. Cut off at each tick, the half seconds
// would be lost and the clock would stay at 1700000002.
TEST(SessionClockTest, TheServerClockRunsWithTheTicksAndCarriesItsCorrection) {
    kesto_test::TempDir dir;
    ovot::SessionClock clock;
    clock.Start(dir.Path(), 1000);
    clock.TakeServerTime(1700000000, 1699999990);
    EXPECT_EQ(clock.ClockCorrection(), 10);
    clock.Tick(dir.Path(), 3500);
    EXPECT_EQ(clock.Values().lastServerTime, 1700000002);
    clock.Tick(dir.Path(), 4000);
    EXPECT_EQ(clock.Values().lastServerTime, 1700000003);
    // A second argument of 0 means there is no time to compare with: the correction becomes 0, not
    // the whole 1700000100.
    clock.TakeServerTime(1700000100, 0);
    EXPECT_EQ(clock.ClockCorrection(), 0);
}

}  // namespace
