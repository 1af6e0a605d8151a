// The host-lookup threads and the shared host cache, met by the caller's
// steps and by other readers; also under ThreadSanitizer.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "lib/ovlive2/client/HostCache.h"
#include "lib/ovlive2/client/Utility.h"
#include "lib/ovlive2/client/VonderSocket.h"

namespace {

struct Request final : ovlive::VonderSocketOwner {
    virtual ~Request() = default;
    const char* GetRequestData() override { return "x"; }
    size_t GetRequestLength() override { return 1; }
    void OnResponse(const char*, size_t) override {}
};

TEST(OvliveLookupThreads, SocketsAndReadersShareTheHostCache) {
    ovlive::InitSockets();
    std::atomic<bool> done{false};
    std::atomic<int> seen{0};
    std::thread reader([&] {
        while (!done.load()) {
            if (const ovlive::HostEntry* entry = ovlive::FindHost("localhost")) {
                if (entry->address != 0) seen.fetch_add(1);
            }
        }
    });
    Request request;
    // Port 1 on loopback refuses: each exchange looks up, connects and fails.
    std::vector<std::unique_ptr<ovlive::CIPhoneSocket>> sockets;
    for (int i = 0; i < 4; ++i)
        sockets.push_back(std::make_unique<ovlive::CIPhoneSocket>("localhost", 1, &request));
    for (auto& socket : sockets) socket->Reset();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    bool busy = true;
    while (busy && std::chrono::steady_clock::now() < until) {
        busy = false;
        for (auto& socket : sockets) {
            socket->Run();
            busy = busy || socket->IsBusy();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The reader may not have run yet on a busy machine: the cached entry stays,
    // so it is waited for rather than judged at once.
    const auto seenBy = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (seen.load() == 0 && std::chrono::steady_clock::now() < seenBy)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    done = true;
    reader.join();
    for (auto& socket : sockets) {
        EXPECT_TRUE(socket->IsFailed());
        EXPECT_EQ(socket->Descriptor(), -1);
    }
    EXPECT_EQ(ovlive::HostCacheCount(), 1) << "one entry for one host";
    EXPECT_GT(seen.load(), 0);
    // A socket destroyed while its lookup runs leaves the thread nothing dangling.
    ovlive::InitSockets();
    for (int i = 0; i < 8; ++i) {
        ovlive::CIPhoneSocket early("localhost", 1, &request);
        early.Reset();
        early.Run();
    }
}

}  // namespace
