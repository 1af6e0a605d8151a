// Two threads asking for the account manager and a login manager first, at
// once, get one of each (run under ThreadSanitizer too).

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "lib/ovlive2/ovive2/LoginManager.h"
#include "lib/ovlive2/ovive2/OnlineAccountManager.h"

namespace {

TEST(InstanceThreadsTest, TwoFirstCallsAtOnceMakeOneManager) {
    std::atomic<int> ready{0};
    ovlive2::IOnlineAccountManager* accounts[2] = {};
    ovlive2::LoginManagerOVIVE* logins[2] = {};
    auto ask = [&](int i) {
        ++ready;
        while (ready.load() < 2) std::this_thread::yield();
        accounts[i] = &ovlive2::IOnlineAccountManager::GetInstance();
        logins[i] = &ovlive2::LoginManagerOVIVE::GetInstance();
    };
    std::thread first(ask, 0), second(ask, 1);
    first.join();
    second.join();
    ASSERT_NE(accounts[0], nullptr);
    EXPECT_EQ(accounts[0], accounts[1]);
    ASSERT_NE(logins[0], nullptr);
    EXPECT_EQ(logins[0], logins[1]);
}

}  // namespace
