#pragma once
// The tracking client over a fresh user folder (ClientFixture.h) beside a
// larkserver the test starts and stops, whose certificate it trusts.

#include <gtest/gtest.h>

#include "lib/ovot/src/TrackingManager.h"
#include "lib/ovot/src/tests/ClientFixture.h"
#include "server/testing/ServerFixture.h"
#include "webtools/OvWebTools.h"

namespace ovot_test {

class ServerClientTest : public ClientTest {
protected:
    void SetUp() override {
        ClientTest::SetUp();
        ASSERT_TRUE(server.start()) << server.lastError();
        ovwebtools::SetCAFile(server.caFile());
        mOnline.trackingServer = server.servicesUrl();
    }
    void TearDown() override {
        // The client's connection goes before the server does.
        ovot::TrackingManager::ResetForTests();
        ovwebtools::SetCAFile("");
        EXPECT_TRUE(server.stop()) << server.errorOutput();
        ClientTest::TearDown();
    }

    larkserver_test::ServerFixture server;
};

}  // namespace ovot_test
