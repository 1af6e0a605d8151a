// The store front called from a worker thread (refreshes, a purchase popped,
// processed again and finished) while the main thread runs its frames, with
// the device store delivering from a thread of its own. Run under
// ThreadSanitizer too.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "iap/Store.h"
#include "iap/tests/StoreSupport.h"

namespace {

using iap_test::Record;

TEST(StoreThreads, AWorkerRefreshesAndBuysWhileTheMainLoopUpdates) {
    iap_test::Front f;
    f.installed.store.DeliverOnOwnThread(true);
    ASSERT_EQ(f.Init(), iap::kOk);

    constexpr int kRefreshes = 20;
    std::atomic<int> answered{0};
    std::atomic<bool> done{false};
    int confirmed = 0;
    int verified = 0;
    std::thread worker([&] {
        const auto waitFor = [&](auto ready) {
            while (!ready() && !done.load()) std::this_thread::yield();
        };
        std::string catalogue;
        for (int i = 0; i < kRefreshes; ++i) {
            const int before = answered.load();
            if (f.store.Refresh(iap_test::kIapConfig, [&answered](bool ok) { answered += ok ? 1 : 1000; }) !=
                iap::kOk)
                break;
            waitFor([&] { return answered.load() != before; });
            if (f.store.GetData(catalogue) == iap::kOk &&
                !iap_test::CatalogueItem(catalogue, "gems_100").empty())
                ++confirmed;
        }
        const std::string item = iap_test::CatalogueItem(catalogue, "gems_100");
        std::string text;
        if (f.store.BuyProduct(item.c_str(), R"({"location":"iap_menu"})") == iap::kOk) {
            waitFor([&] { return f.store.HasTransactions(); });
            if (f.store.PopTransaction(text) == iap::kOk &&
                f.store.ReprocessTransaction(text.c_str()) == iap::kOk) {
                waitFor([&] { return f.store.HasTransactions(); });
                if (f.store.PopTransaction(text) == iap::kOk && Record(text).transaction_state == 1) {
                    ++verified;
                    f.store.CompleteTransaction(text.c_str());
                }
            }
        }
        f.store.IsLimitationEnabled();
        done = true;
    });
    // The main loop; a bound keeps a fault from hanging the test.
    for (int frame = 0; frame < 2'000'000 && !done.load(); ++frame) {
        f.store.Update(33);
        std::this_thread::yield();
    }
    const bool finished = done.exchange(true);
    worker.join();
    EXPECT_TRUE(finished) << "the worker did not finish";
    EXPECT_EQ(answered.load(), kRefreshes);
    EXPECT_EQ(confirmed, kRefreshes);
    EXPECT_EQ(verified, 1);
    f.Frames(3);
    EXPECT_TRUE(f.installed.store.UnfinishedTransactions().empty());
}

}  // namespace
