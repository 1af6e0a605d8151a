// The state object's worker while the main thread raises flags, sets the
// user and writes "trophy.sav": run under ThreadSanitizer too. With no
// "oconf.bar" every request ends as a network error at once.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "lib/ovlive2/OVLiveManager/OVLiveState.h"
#include "lib/ovlive2/client/Utility.h"
#include "master_libs/Kesto/testing/TempDir.h"

namespace {

// Alerts arrive on the worker thread.
struct CountingScreen final : ovlive::LiveScreen {
    std::atomic<int> alerts{0};
    void StartAlert(const std::string&) override { alerts.fetch_add(1); }
    void ReloadPage() override {}
};

void Quiet(const char*) {}

TEST(LiveStateThreads, FlagsFromTheMainThreadWhileTheWorkerRuns) {
    ovlive::SetLogSink(&Quiet);
    kesto_test::TempDir dir;
    ovlive::SetPlatformFolders((dir / "bundle").c_str(), dir.Path().c_str());
    dir.Put("a.sav", "A");
    CountingScreen screen;
    {
        ovlive::OVLiveStateOVLIVEIPAD state;
        state.SetScreen(&screen);
        state.StartWorker();
        for (int i = 0; i < 60; ++i) {
            state.SetUid(("u" + std::to_string(i)).c_str());
            state.SetId(std::to_string(i).c_str());
            state.uploadSaveFile(i % 2 == 0 ? "a.sav" : "missing.sav");
            state.downloadSaveFile("b.sav");
            state.RequestTrophies();
            state.RequestPhotoUpload(std::vector<uint8_t>(16, static_cast<uint8_t>(i)));
            ASSERT_EQ(state.SaveTrophyData(i % 1005), 1);
        }
        state.StopWorker();
        EXPECT_FALSE(state.WorkerRunning());
        const auto flags = state.LoadTrophyData(-1);
        ASSERT_TRUE(flags.has_value());
        for (int i = 0; i < 60; ++i) EXPECT_EQ((*flags)[static_cast<size_t>(i)], 1) << i;
    }
    ovlive::SetLogSink(nullptr);
}

}  // namespace

namespace {

// A second state object of the same build takes the user object over; once
// it is gone the user object reports to no one, never to the freed object.
TEST(LiveStateThreads, TheSharedUserNeverReportsToAStateObjectThatIsGone) {
    ovlive::SetLogSink(&Quiet);
    kesto_test::TempDir dir;
    ovlive::SetPlatformFolders((dir / "bundle").c_str(), dir.Path().c_str());
    CountingScreen screen;
    ovlive::OVLiveStateOVLIVE first;
    first.SetScreen(&screen);
    {
        ovlive::OVLiveStateOVLIVE second;
        EXPECT_EQ(&first.User(), &second.User());
    }
    EXPECT_EQ(ovlive::OVLiveStateOVLIVE::Instance(), nullptr);
    first.downloadSaveFile("b.sav");
    first.StartWorker();
    // The download fails at once (no "oconf.bar"); a later pass reads its end.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (first.WorkerPasses() < 2 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_GE(first.WorkerPasses(), 2u);
    first.StopWorker();
    EXPECT_EQ(screen.alerts.load(), 0);
    ovlive::SetLogSink(nullptr);
}

}  // namespace
