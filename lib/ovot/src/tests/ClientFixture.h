#pragma once
// The tracking client over a fresh user folder, with the fake online client,
// a recorder of its log and error reports, and clocks the test moves;
// initialised with a configuration when the test gives one. What its
// start-up wrote (the launch and device events, errors) is noted, so a test
// sees the records it wrote itself.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "lib/ovot/src/DeviceHelpers.h"
#include "lib/ovot/src/TrackingManager.h"
#include "lib/ovot/src/testing/RecordReadBack.h"
#include "lib/ovot/src/tests/TrackingFakes.h"
#include "master_libs/Kesto/testing/TempDir.h"

namespace ovot_test {

inline constexpr const char* kClientId = "2000:7:1.2.3:ios:appstore";

class ClientTest : public ::testing::Test {
protected:
    void SetUp() override { ovot::TrackingManager::ResetForTests(); }
    void TearDown() override { ovot::TrackingManager::ResetForTests(); }

    ovot::TrackingHost Host() {
        ovot::TrackingHost host;
        host.userFolder = mDir.Path();
        host.upTimeMs = [this] { return mUpTime.load(); };
        host.currentTimeSec = [this] { return mNow.load(); };
        host.online = &mOnline;
        host.identity = mIdentity;
        host.jitter = mJitter;
        host.sendInstantly = mSendInstantly;
        mRecorder.Attach(host);
        if (!mLogOn) host.log = nullptr;
        return host;
    }
    // Started over the folder; initialised with `configuration` unless it is empty.
    ovot::TrackingManager* Start(const std::string& configuration = {}) {
        mOnline.Forget();
        ovot::SetTrackingHost(Host());
        ovot::TrackingManager* tracking = ovot::TrackingManager::GetInstance();
        if (!configuration.empty()) {
            EXPECT_EQ(tracking->Init(kClientId, configuration.data(), configuration.size()), 0);
        }
        mStartRecords = ReadBackRecords(PathOf(ovot::kWriteEventsFile)).size();
        mStartToken = tracking->GetMarkers().token;
        return tracking;
    }
    // The online client ready: the tracking server located and its clock at
    // `serverTime`; what the last UpdateConnectivity answered (1: may send).
    int ConnectOnline(ovot::TrackingManager* tracking, std::int32_t serverTime) {
        mOnline.initialized = true;
        tracking->UpdateConnectivity();
        EXPECT_TRUE(mOnline.Locate()) << "the tracking server was not located";
        tracking->UpdateConnectivity();
        EXPECT_TRUE(mOnline.Reply(0, serverTime)) << "the server's clock was not asked";
        return tracking->UpdateConnectivity();
    }
    std::string PathOf(const char* name) const { return mDir.Path() + "/" + name; }
    // The records of the write file after those of the last start-up.
    std::vector<Json::Value> WrittenEvents() const {
        std::vector<Json::Value> events = ReadBackRecords(PathOf(ovot::kWriteEventsFile));
        events.erase(events.begin(),
                     events.begin() + static_cast<long>(std::min(mStartRecords, events.size())));
        return events;
    }
    std::vector<int> ErrorCodes() {
        std::vector<int> codes;
        for (const auto& error : mRecorder.Errors()) codes.push_back(error.code);
        return codes;
    }

    // What the next Start's host says: the library log on, instant sending,
    // the device, the retries' jitter.
    bool mLogOn = true;
    bool mSendInstantly = false;
    std::function<ovot::DeviceIdentity()> mIdentity;
    std::function<double()> mJitter;
    std::size_t mStartRecords = 0;
    std::uint32_t mStartToken = 0;
    kesto_test::TempDir mDir;
    std::atomic<std::int64_t> mUpTime{60000};
    std::atomic<std::int64_t> mNow{1700000000};
    FakeOnline mOnline;
    Recorder mRecorder;
};

}  // namespace ovot_test
