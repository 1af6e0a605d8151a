// The avatar handed to the state object while its worker runs and reads the
// photo it was handed, each upload's end told to the screen from the
// worker: run under ThreadSanitizer too. With no "oconf.bar" each upload
// ends as a network error at once.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "lib/ovlive2/OVLiveManager/OVLiveState.h"
#include "lib/ovlive2/client/Utility.h"
#include "lib/ovlive2/screens/ChooseAvatarScreen.h"
#include "lib/ovlive2/screens/tests/QuadrantPng.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "platform/web/OnlineSettings.h"
#include "platform/web/WebServices.h"

namespace {

// Hears, on the worker's thread, each upload's end.
struct EndsScreen final : ovlive::LiveScreen {
    void StartAlert(const std::string&) override {}
    void ReloadPage() override {}
    void PhotoUploadEnded() override { ends.fetch_add(1); }
    std::atomic<int> ends{0};
};

void Quiet(const char*) {}

TEST(ChooseAvatarThreads, AvatarsHandedOverWhileTheWorkerSendsThem) {
    ovlive::SetLogSink(&Quiet);
    kesto_test::TempDir dir;
    ovlive::SetPlatformFolders((dir / "bundle").c_str(), dir.Path().c_str());
    std::filesystem::create_directories(dir / "album");
    const std::vector<std::uint8_t> dark = ovlive2_test::QuadrantPng(80, 60);
    dir.Put("album/dark.png", std::string(dark.begin(), dark.end()));
    const std::vector<std::uint8_t> light = ovlive2_test::QuadrantPng(60, 80, true);
    dir.Put("album/light.png", std::string(light.begin(), light.end()));
    platform::WebServicesSettings web;
    web.online = platform::DefaultOnlineSettings("https://127.0.0.1:1");
    web.clock = [] { return 1.0; };
    platform::WebServices services(web);
    const platform::ViewId holder = services.Views().Create(platform::Rect{0, 0, 320, 480});
    platform::PicturePicker picker({dir / "album", "", ""});
    EndsScreen screen;
    {
        ovlive::OVLiveStateOVLIVE state;
        state.SetScreen(&screen);
        state.StartWorker();
        ovlive2::ChooseAvatarEnvironment env;
        env.web = &services;
        env.picker = &picker;
        env.state = &state;
        ovlive2::ChooseAvatarScreen avatar(env);
        std::vector<std::uint8_t> previous;
        for (int i = 0; i < 40; ++i) {
            ASSERT_TRUE(avatar.Start(holder, false));
            ASSERT_TRUE(avatar.Choose(i % 2 == 0 ? "dark.png" : "light.png"));
            ASSERT_EQ(avatar.LastOutcome(), "made");
            EXPECT_NE(avatar.Avatar(), previous) << i;
            previous = avatar.Avatar();
        }
        // A worker not yet given the processor by the last hand-over would
        // see only the stop: the first upload's end is awaited before it.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (screen.ends.load() == 0 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        state.StopWorker();
        EXPECT_GE(state.WorkerPasses(), 1u);
        // Avatars handed over before the worker's next pass go once.
        EXPECT_GE(screen.ends.load(), 1);
        EXPECT_LE(screen.ends.load(), 40);
        EXPECT_FALSE(state.WorkerRunning());
    }
    ovlive::SetLogSink(nullptr);
}

}  // namespace
