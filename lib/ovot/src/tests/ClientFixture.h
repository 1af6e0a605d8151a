#pragma once
// The tracking client over a fresh user folder, with the fake online client,
// a recorder of its log and error reports, and clocks the test moves;
// initialised with a configuration when the test gives one.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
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
        mRecorder.Attach(host);
        return host;
    }
    // Started over the folder; initialised with `configuration` unless it is empty.
    ovot::TrackingManager* Start(const std::string& configuration = {}) {
        ovot::SetTrackingHost(Host());
        ovot::TrackingManager* tracking = ovot::TrackingManager::GetInstance();
        if (!configuration.empty()) {
            EXPECT_EQ(tracking->Init(kClientId, configuration.data(), configuration.size()), 0);
        }
        return tracking;
    }
    std::string PathOf(const char* name) const { return mDir.Path() + "/" + name; }
    std::vector<Json::Value> WrittenEvents() const { return ReadBackRecords(PathOf(ovot::kWriteEventsFile)); }
    std::vector<int> ErrorCodes() {
        std::vector<int> codes;
        for (const auto& error : mRecorder.Errors()) codes.push_back(error.code);
        return codes;
    }

    kesto_test::TempDir mDir;
    std::atomic<std::int64_t> mUpTime{60000};
    std::atomic<std::int64_t> mNow{1700000000};
    FakeOnline mOnline;
    Recorder mRecorder;
};

}  // namespace ovot_test
