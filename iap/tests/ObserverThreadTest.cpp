// The transaction observer while the device store calls it from a thread of
// its own: the service's thread buys, pops and finishes meanwhile. Run under
// ThreadSanitizer too.

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>
#include <thread>

#include "iap/StoreDelegate.h"
#include "iap/TransactionObserver.h"
#include "iap/tests/DeviceStoreSupport.h"

namespace {

using Clock = std::chrono::steady_clock;

TEST(ObserverThreads, TheStoresOwnThreadDeliversWhileTheServiceThreadPopsAndFinishes) {
    iap_test::InstalledStore installed;
    platform::DeviceStore& store = installed.store;
    store.DeliverOnOwnThread(true);
    iap::StoreDelegate delegate(store);
    iap::TransactionObserver observer(store);
    delegate.requestProductData({"gems_100", "castle"});
    store.Pump();  // product answers come only through the pump, on this thread
    ASSERT_EQ(delegate.getState(), iap::StoreDelegate::kStateAnswered);

    constexpr int kPurchases = 40;
    std::set<std::string> finished;
    int bought = 0;
    // The deadline only keeps a fault from hanging the run.
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    while (finished.size() < static_cast<std::size_t>(kPurchases) && Clock::now() < deadline) {
        if (bought < kPurchases) {
            ASSERT_EQ(delegate.buyProduct(bought % 2 == 0 ? "gems_100" : "castle"), iap::kOk);
            ++bought;
        }
        iap::ios_billing::TransactionInfo record;
        while (observer.hasNewTransation() && observer.popTransaction(record) == iap::kOk) {
            EXPECT_EQ(record.payment_state, 1);
            EXPECT_TRUE(finished.insert(record.transaction_identifier).second)
                << record.transaction_identifier;
            EXPECT_EQ(observer.completeTransaction(record), iap::kOk);
        }
        std::this_thread::yield();
    }
    EXPECT_EQ(finished.size(), static_cast<std::size_t>(kPurchases));
    EXPECT_TRUE(store.UnfinishedTransactions().empty());

    // The restore's end arrives from the store's thread; its state is read without the lock.
    ASSERT_EQ(observer.restoreTransactions(), iap::kOk);
    while (observer.getRestoreState() == iap::TransactionObserver::kRestoreRunning && Clock::now() < deadline)
        std::this_thread::yield();
    EXPECT_EQ(observer.getRestoreState(), iap::TransactionObserver::kRestoreFinished);
    iap::ios_billing::TransactionInfo restored;
    const auto restoreDeadline = Clock::now() + std::chrono::seconds(30);
    while (observer.popTransaction(restored) != iap::kOk && Clock::now() < restoreDeadline)
        std::this_thread::yield();
    EXPECT_EQ(restored.payment_state, 2);
    EXPECT_EQ(restored.item_id, "castle");
}

}  // namespace
