// The choose-avatar screen over a photo album folder and a stand-in camera,
// with the state object's worker sending the avatar to larkserver's legacy
// community service: what the service kept is decoded back.
#include <gtest/gtest.h>
#include <json/value.h>
#include <stb_image.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "lib/ovlive2/OVLiveManager/OVLiveState.h"
#include "lib/ovlive2/client/Utility.h"
#include "lib/ovlive2/screens/ChooseAvatarScreen.h"
#include "lib/ovlive2/screens/tests/KeptRequests.h"
#include "lib/ovlive2/screens/tests/QuadrantPng.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "platform/web/OnlineSettings.h"
#include "platform/web/WebServices.h"
#include "server/testing/ServerFixture.h"
#include "webtools/Codecs.h"

namespace ovlive2_test {
namespace {

using Rgba = std::array<std::uint8_t, 4>;

// The same bytes as a string, the form in which `TempDir::Put` is given file contents here.
std::string Quadrants(int w, int h, bool flipped = false) {
    const std::vector<std::uint8_t> png = QuadrantPng(w, h, flipped);
    return std::string(png.begin(), png.end());
}

// The corners of a 64 × 64 PNG, or nothing when it is not one.
std::vector<Rgba> Corners(const std::vector<std::uint8_t>& png) {
    int w = 0, h = 0, channels = 0;
    unsigned char* pixels =
        stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &w, &h, &channels, 4);
    std::vector<Rgba> corners;
    // The corners come in the order top left, top right, bottom left, bottom right. A picture of
    // another size gives an empty list, which matches neither expected list.
    if (pixels != nullptr && w == 64 && h == 64)
        for (const auto& [x, y] : {std::pair{0, 0}, std::pair{63, 0}, std::pair{0, 63}, std::pair{63, 63}}) {
            const unsigned char* p = pixels + (y * 64 + x) * 4;
            corners.push_back(Rgba{p[0], p[1], p[2], p[3]});
        }
    stbi_image_free(pixels);
    return corners;
}

// The state object is given a screen to talk to, and this one ignores what it is told.
struct NoScreen final : ovlive::LiveScreen {
    void StartAlert(const std::string&) override {}
    void ReloadPage() override {}
};

void Quiet(const char*) {}

// One server, one state object and one running worker serve all the cases in turn, so each case
// starts with the avatar the service kept from the case before.
TEST(ChooseAvatarScreen, PickedPicturesReachTheServiceAsA64SquarePng) {
    ovlive::SetLogSink(&Quiet);
    larkserver_test::ServerFixture server;
    ASSERT_TRUE(server.start()) << server.lastError();
    ovlive::SetLegacyCommunityAddress(server.bootstrapUrl());
    kesto_test::TempDir dir;
    dir.Put("bundle/OVIVE_RES/oconf.bar", "OGI: 5\nVonderURL: /ope/ovlive\nVDPHPVerNo: 7\n");
    std::filesystem::create_directories(dir / "docs");
    std::filesystem::create_directories(dir / "album");
    ovlive::SetPlatformFolders((dir / "bundle").c_str(), (dir / "docs").c_str());
    dir.Put("album/garden.png", Quadrants(640, 480));
    dir.Put("album/notes.png", "these are words, not a picture");
    // A PNG header claiming 10,000 × 10,000 and nothing after it.
    std::string huge = "\x89PNG\r\n\x1a\n" + std::string("\0\0\0\x0dIHDR", 8);
    // Each side goes in as four bytes, highest first, so 10,000 becomes 00 00 27 10.
    for (const unsigned side : {10000u, 10000u})
        for (int shift = 24; shift >= 0; shift -= 8) huge += static_cast<char>((side >> shift) & 0xff);
    // Eight bits a channel, colour type 6 (RGBA), three zero method bytes and four zero bytes in
    // the checksum's place. The length 9 is given because the text holds zero bytes.
    huge += std::string("\x08\x06\0\0\0\0\0\0\0", 9);
    dir.Put("album/huge.png", huge);
    // The still lies beside the album, not in it, so "../still.png" below names a file that does
    // exist. It is flipped to differ from the garden picture.
    dir.Put("still.png", Quadrants(48, 64, true));

    const std::int64_t number = SeedLegacyUser(server, "avatarfan", "u1");
    ASSERT_GE(number, 0);
    // Asks the server for the user's record and decodes its avatar from Base64, so the bytes can
    // be compared with what the screen made.
    const auto uploaded = [&server] {
        Json::Value reply;
        EXPECT_TRUE(server.control("GET", "/community_legacy/user?name=avatarfan", Json::Value(), &reply));
        return ovwebtools::Base64DecodeBytes(reply["avatar"].asString(), 0);
    };

    platform::WebServicesSettings web;
    web.online = platform::DefaultOnlineSettings(server.servicesUrl());
    web.caFile = server.caFile();
    web.clock = [] { return 100.0; };
    platform::WebServices services(web);
    const platform::ViewId holder = services.Views().Create(platform::Rect{0, 0, 320, 480});

    NoScreen screen;
    ovlive::OVLiveStateOVLIVE state;
    state.SetScreen(&screen);
    // The uid and the number are those of the user seeded above, whose record `uploaded` reads.
    state.SetUid("u1");
    state.SetId(std::to_string(number).c_str());
    state.StartWorker();

    const Rgba red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255}, white{255, 255, 255, 255};
    struct Case {
        const char* what;
        bool camera;       // the device has the stand-in camera
        bool makePhoto;    // the camera link
        const char* pick;  // the player's choice; null: cancelled
        bool started;
        const char* outcome;
        bool uploads;
    } cases[] = {
        {"a 640 x 480 album picture", false, false, "garden.png", true, "made", true},
        {"a file that is no picture", false, false, "notes.png", true, "not a picture", false},
        {"a picture of 10,000 a side", false, false, "huge.png", true, "too large", false},
        {"a name outside the album, then cancelled", false, false, nullptr, true, "", false},
        {"the camera link without a camera", false, true, nullptr, false, "", false},
        {"the camera's still", true, true, "shutter", true, "made", true},
    };
    // What the service held after the latest upload. A case that must not upload compares against
    // it, so the garden picture has to survive the three cases after it.
    std::vector<std::uint8_t> last;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::PicturePicker picker({dir / "album", "", c.camera ? dir / "still.png" : std::string()});
        std::vector<std::string> alerts;
        ovlive2::ChooseAvatarEnvironment env;
        env.web = &services;
        env.picker = &picker;
        env.state = &state;
        env.showAlert = [&alerts](const std::string& m, const std::string& b) {
            alerts.push_back(m + "|" + b);
        };
        ovlive2::ChooseAvatarScreen avatar(env);
        ASSERT_EQ(avatar.Start(holder, c.makePhoto), c.started);
        // Only a start that fails may alert: the camera link on a device without a camera gives
        // one message with its button.
        EXPECT_EQ(alerts, c.started ? std::vector<std::string>{}
                                    : std::vector<std::string>{"Your device does not have a Camera|OK"});
        EXPECT_EQ(avatar.IsOpen(), c.started);
        if (!c.started) continue;
        if (c.pick != nullptr) {
            EXPECT_TRUE(avatar.Choose(c.pick));
        } else {
            // A name leading out of the album is refused and the screen stays open, so it still
            // takes the cancel that follows.
            EXPECT_FALSE(avatar.Choose("../still.png"));
            EXPECT_TRUE(avatar.IsOpen());
            EXPECT_TRUE(avatar.Press("cancel"));
        }
        EXPECT_FALSE(avatar.IsOpen());
        // Once closed, the root view hangs under no parent, so nothing is left over the holder.
        EXPECT_EQ(services.Views().Parent(avatar.Root()), 0u);
        EXPECT_EQ(avatar.LastOutcome(), c.outcome);
        if (c.uploads) {
            // The worker sends the PNG made here, whole.
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            // The upload happens on the worker's thread, so the service is asked every 10 ms, for
            // ten seconds at most.
            while (uploaded() != avatar.Avatar() && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            last = uploaded();
            EXPECT_EQ(last, avatar.Avatar());
            // The camera's still is flipped, so its corners come in reverse order. That tells it
            // from the garden picture sent earlier.
            EXPECT_EQ(Corners(last), c.camera ? (std::vector<Rgba>{white, blue, green, red})
                                              : (std::vector<Rgba>{red, green, blue, white}));
        } else {
            // A wrong upload would also come from the worker, so it gets 50 ms to show up before
            // the service's avatar is compared.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            EXPECT_EQ(uploaded(), last);
        }
    }
    // The worker stops before the server does, so no upload can run into a server that is shutting
    // down.
    state.StopWorker();
    EXPECT_TRUE(server.stop()) << server.errorOutput();
    // The address and the log sink are set for the whole process, so both are set again for the
    // tests that run after this one.
    ovlive::SetLegacyCommunityAddress("http://127.0.0.1:20001");
    ovlive::SetLogSink(nullptr);
}

}  // namespace
}  // namespace ovlive2_test
