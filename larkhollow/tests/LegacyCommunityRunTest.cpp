// The older community screens in a headless run of the program on a system
// of major version 4 against a larkserver the test starts: the options
// window's community row opens the native frame over the paused town with
// its first page (the request data carrying the saved user), a touch on the
// friends tab loads the friends page, a touch on the close button ends the
// screen and the saved user reaches the game's login callback (the password
// nowhere in the log). Once as a tablet in landscape, once as a phone in
// portrait.

#include <gtest/gtest.h>
#include <json/json.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/CommunityBridge.h"
#include "app/ShellServices.h"
#include "game/application/Game.h"
#include "game/contracts/OptionsServices.h"
#include "game/contracts/Session.h"
#include "game/core/fonts/FontMgrText.h"
#include "game/core/fonts/OverlayPainting.h"
#include "larkhollow/ShellCommunity.h"
#include "larkhollow/ShellCommunityAccounts.h"
#include "larkhollow/tests/HeadlessRun.h"
#include "larkhollow/tests/Screenshot.h"
#include "lib/ovlive2/ovive2/ControllerCredentials.h"
#include "lib/ovlive2/screens/CommunityScreen.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "platform/host/CommandLine.h"
#include "platform/web/OverlayPainter.h"
#include "platform/web/WebServices.h"
#include "server/testing/ServerFixture.h"

namespace {

const char kPassword[] = "Lg4&old#secret-2201";

// Taps the options window's community row at its 200th frame.
class CommunityRowGame final : public Game {
public:
    void Frame() override {
        Game::Frame();
        if (++m_frames == 200 && session != nullptr) session->optionsServices.StartCommunity();
    }

private:
    int m_frames = 0;
};

larktest::Colour Expected(platform::Colour c) {
    return {static_cast<int>(c.r * 255 + 0.5f), static_cast<int>(c.g * 255 + 0.5f),
            static_cast<int>(c.b * 255 + 0.5f)};
}

struct Device {
    const char* name;
    bool tablet;
    int width, height;
    platform::Point friendsTab, closeButton, inPage, inFooter, inInboxBadge;
};

void RunOn(const Device& device) {
    larkserver_test::ServerFixture server;
    ASSERT_TRUE(server.start()) << server.lastError();
    for (const auto& [path, title, button] : {std::tuple{"/ovive/", "Welcome home", "login"},
                                              std::tuple{"/ovive/friends/", "My friends", "close-window"}}) {
        Json::Value page(Json::objectValue);
        page["path"] = path;
        page["title"] = title;
        page["globals"]["sButton"] = button;
        page["globals"]["iInboxMessages"] = "3";
        page["globals"]["iFriendsMessages"] = "12";
        page["links"][0]["text"] = "Fern";
        page["links"][0]["href"] = "https://127.0.0.1/fern";
        ASSERT_TRUE(server.control("PUT", "/communityweb/screen", page)) << server.lastError();
    }

    const kesto_test::TempDir dir;
    const std::string user = dir / "user";
    std::filesystem::create_directories(user + "/documents");
    const std::string script = dir / "input.txt";
    const std::string prefix = std::string("legacy-") + device.name;
    const auto at = [](platform::Point p) {
        return std::to_string(static_cast<int>(p.x)) + " " + std::to_string(static_cast<int>(p.y));
    };
    std::ofstream(script) << "190 shot " << prefix << "-town\n"
                          << "290 shot " << prefix << "-frame\n"
                          << "300 down 1 " << at(device.friendsTab) << "\n"
                          << "301 up 1 " << at(device.friendsTab) << "\n"
                          << "360 shot " << prefix << "-friends\n"
                          << "370 down 1 " << at(device.closeButton) << "\n"
                          << "371 up 1 " << at(device.closeButton) << "\n"
                          << "420 shot " << prefix << "-closed\n";
    const std::string shots = std::string(LARK_SHOT_DIR) + "/" + prefix + "-end.png";

    // The program's own wiring: the web services over the server, the
    // community screens over them, the saved account and its login.
    platform::WebServicesSettings web;
    std::vector<std::string> problems;
    web.online = platform::LoadOnlineSettings(std::string(LARK_DATA_DIR) + "/config/online.json",
                                              server.servicesUrl(), problems);
    ASSERT_TRUE(problems.empty()) << problems.front();
    web.caFile = server.caFile();
    web.clock = [] { return static_cast<double>(kesto::SystemImpl::CurrentTimeMillis()) / 1000.0; };
    web.screen = platform::Size{static_cast<float>(device.width), static_cast<float>(device.height)};
    platform::WebServices services(web);
    app::HostOptions options;
    options.width = device.width;
    options.height = device.height;
    options.systemVersion = 4;
    options.tabletIdiom = device.tablet;
    options.dataDir = LARK_DATA_DIR;
    options.userDir = user;
    larkhollow::ShellCommunity community(services, options, nullptr);
    ASSERT_NE(community.LegacyScreen(), nullptr);
    larkhollow::ShellCommunityAccounts accounts;
    app::ShellServices neighbours;
    neighbours.web = &services;
    game::FontMgrText overlayText;
    game::GameOverlayPainter overlayPainter(overlayText, [] { return 0; });
    neighbours.overlayPainter = &overlayPainter;
    neighbours.community = &community;
    neighbours.communityViews = &community;
    neighbours.communityAccounts = &accounts;
    const auto factory = [&]() -> std::unique_ptr<kesto::Application> {
        larkhollow::SetProgramCommunitySettings(kesto::System::GetUserFolder(nullptr), web.online, options);
        // The account a page of an earlier visit saved.
        if (device.tablet)
            ovlive2::OViveTabletCredentials::GetInstance().SaveUserName("mossy-player", kPassword, true);
        else
            ovlive2::OVivePhoneCredentials::GetInstance().SaveUserName("mossy-player", kPassword, true);
        if (app::CommunityBridge* bridge = app::CommunityBridge::Instance())
            bridge->SetCommunityLoginCallback(larkhollow::CommunityNetworkLogin());
        Game::Services hooks;
        hooks.startCommunity = [] { app::StartOVLive(0, 0.0f, 0.0f); };
        hooks.logoutCommunity = [] { app::LogoutOVLive(); };
        hooks.trophyNotice = &community;
        return larktest::WithServices(std::make_unique<CommunityRowGame>(), hooks);
    };
    const std::string size = std::to_string(device.width) + "x" + std::to_string(device.height);
    testing::internal::CaptureStderr();
    const int code =
        larktest::RunInProcess({"--headless", "--realtime", "--frames", "430", "--draw-every", "16", "--size",
                                size.c_str(), "--verbose", "--user-dir", user.c_str(), "--data",
                                LARK_DATA_DIR, "--input", script.c_str(), "--screenshot", shots.c_str()},
                               factory, neighbours);
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_EQ(code, 0) << log;

    // What the server kept: the first page's request data decrypted, then the friends page.
    Json::Value kept;
    ASSERT_TRUE(server.control("GET", "/communityweb/requests", Json::Value(), &kept));
    std::vector<std::string> routes;
    for (const Json::Value& entry : kept["requests"]) {
        routes.push_back(entry["route"].asString());
        if (entry["route"].asString() == "/ovive/") {
            const std::string data = entry["data"].asString();
            EXPECT_EQ(data.rfind("from=TEST&ver=1.0.0&lg=EN&country=US&d=", 0), 0u) << data;
            EXPECT_NE(data.find("&username=mossy-player&pass=***&remember_me=1"), std::string::npos) << data;
        }
    }
    // Then the welcome back the close asks for.
    EXPECT_EQ(routes, (std::vector<std::string>{"/ovive/", "/ovive/friends/", "checklogin"})) << log;
    EXPECT_FALSE(community.LegacyScreen()->IsInOVive());
    EXPECT_TRUE(server.stop()) << server.errorOutput();
    EXPECT_NE(log.find("larkhollow: the saved community account of mossy-player logs in"), std::string::npos)
        << log;
    EXPECT_EQ(log.find(kPassword), std::string::npos);
    EXPECT_EQ(log.find("old#secret"), std::string::npos);

    const std::string folder = LARK_SHOT_DIR;
    const larktest::Shot town(folder + "/" + prefix + "-town.png");
    const larktest::Shot frame(folder + "/" + prefix + "-frame.png");
    const larktest::Shot friends(folder + "/" + prefix + "-friends.png");
    const larktest::Shot closed(folder + "/" + prefix + "-closed.png");
    ASSERT_TRUE(town.Valid() && frame.Valid() && friends.Valid() && closed.Valid());
    const larktest::Colour card = Expected(platform::PageCardLook::kCard);
    // The footer's and the inbox badge's pictures of OVIVE_RES_IPAD or OVIVE_RES (the test set's
    // placeholders in their colours), not the flat colours drawn without them.
    const larktest::Colour footer{31, 51, 71};
    const larktest::Colour badgeRed{208, 48, 48};
    for (const larktest::Shot* shot : {&frame, &friends}) {
        EXPECT_TRUE(
            shot->Near(static_cast<int>(device.inPage.x), static_cast<int>(device.inPage.y), card, 4));
        EXPECT_TRUE(
            shot->Near(static_cast<int>(device.inFooter.x), static_cast<int>(device.inFooter.y), footer, 6));
        EXPECT_TRUE(shot->Near(static_cast<int>(device.inInboxBadge.x),
                               static_cast<int>(device.inInboxBadge.y), badgeRed, 8));
    }
    EXPECT_FALSE(closed.Near(static_cast<int>(device.inPage.x), static_cast<int>(device.inPage.y), card, 4));
}

TEST(LegacyCommunityRun, TheTabletFrameInLandscape) {
    RunOn(Device{"tablet", true, 1024, 768, {558, 737}, {994, 19}, {700, 500}, {10, 750}, {482, 722}});
}

TEST(LegacyCommunityRun, ThePhoneFrameInPortrait) {
    RunOn(Device{"phone", false, 320, 480, {198, 449}, {290, 19}, {300, 300}, {3, 475}, {146, 434}});
}

}  // namespace
