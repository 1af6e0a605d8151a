// The online session manager's two hand-overs between threads, raced: request
// threads complete sent messages and post results while the main thread
// runs its frames, and the handlers that run there send again (a completed
// request queued anew, a result posted anew) without a deadlock or a lost
// call. Also under ThreadSanitizer.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "game/online/session/SyndraManager.h"
#include "lib/zephra/source/ZephraRequest.h"

namespace game::sns {
namespace {

constexpr int kThreads = 4;
constexpr int kPerThread = 250;

zephra::ZephraRequest SentGift(int code) {
    zephra::ZephraRequest request;
    request.SetOperationCode(3503);
    request["transport"] = 2;
    request["credential_type"] = 0;
    request["username"] = "Ann";
    request.SetResponseCode(code);
    return request;
}

TEST(SyndraThreads, CompletionsAndResultsFromOtherThreadsMeetTheFrames) {
    CSyndraManager manager(nullptr, {});
    int sent = 0, resent = 0, results = 0, reposted = 0;
    // A sent gift's answer sends again once: its request comes back as failed.
    manager.GiftCallbacks()["facebook:ann"] = {[&] {
                                                   ++sent;
                                                   manager.AddCompletedRequest(SentGift(500));
                                               },
                                               [&](const std::string&) { ++resent; }};
    std::atomic<int> running{kThreads};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < kPerThread; ++i) {
                CSyndraManager::OnRequestCompleted(SentGift(0), &manager);
                manager.PostResult(
                    [&](bool first) {
                        ++results;
                        // A result that posts another runs it on a later frame.
                        if (first) manager.PostResult([&](bool) { ++reposted; }, false);
                    },
                    true);
            }
            --running;
        });
    }
    while (running.load() > 0) manager.Update(true);
    for (std::thread& thread : threads) thread.join();
    for (int frame = 0; frame < 3; ++frame) manager.Update(true);
    const int all = kThreads * kPerThread;
    EXPECT_EQ(sent, all);
    EXPECT_EQ(resent, all);
    EXPECT_EQ(results, all);
    EXPECT_EQ(reposted, all);
}

}  // namespace
}  // namespace game::sns
