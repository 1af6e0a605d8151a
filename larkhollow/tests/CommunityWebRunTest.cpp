// The community web app in a headless run of the program against a
// larkserver the test starts: the options window's community row (the
// options services' StartCommunity, through the game's hook) opens the web
// app's page over the paused town; the page saves a login, its exit link
// closes it and the saved user reaches the game's login callback (the
// password nowhere in the log). A second visit carries the remembered login
// in the page address, and a device turn lays the page out again.

#include <gtest/gtest.h>
#include <json/json.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/CommunityBridge.h"
#include "app/ShellServices.h"
#include "game/application/Game.h"
#include "game/contracts/OptionsServices.h"
#include "game/contracts/Session.h"
#include "game/fonts/FontMgrText.h"
#include "game/fonts/OverlayPainting.h"
#include "game/gui/AchievementGui.h"
#include "game/gui/GUIStack.h"
#include "game/player/Player.h"
#include "larkhollow/OnlineLayer.h"
#include "larkhollow/ShellCommunity.h"
#include "larkhollow/ShellCommunityAccounts.h"
#include "larkhollow/tests/HeadlessRun.h"
#include "larkhollow/tests/OnlineLayerRun.h"
#include "larkhollow/tests/Screenshot.h"
#include "lib/ovlive2/ovive2/CommunityBanner.h"
#include "lib/ovlive2/ovive2/OViveViewController.h"
#include "lib/ovsociallib/src/SocialLibrary.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "platform/host/CommandLine.h"
#include "platform/web/OverlayPainter.h"
#include "platform/web/WebServices.h"
#include "server/testing/ServerFixture.h"
#include "webtools/Log.h"
#include "webtools/RequestsInFlight.h"

namespace {

// The web services over the test's server at 480 x 320 on the system's clock,
// with the shipped online settings (the community key encrypts the trophy
// reports); `problems` says what of those settings did not read.
platform::WebServicesSettings WebOverServer(const larkserver_test::ServerFixture& server,
                                            ovwebtools::RequestsInFlight* inFlight,
                                            std::vector<std::string>& problems) {
    platform::WebServicesSettings web;
    web.inFlight = inFlight;
    web.online = platform::LoadOnlineSettings(std::string(LARK_DATA_DIR) + "/config/online.json",
                                              server.servicesUrl(), problems);
    web.caFile = server.caFile();
    web.clock = [] { return static_cast<double>(kesto::SystemImpl::CurrentTimeMillis()) / 1000.0; };
    web.screen = platform::Size{480.0f, 320.0f};
    return web;
}

const char kPassword[] = "Pq7&web#secret-4410";

// Taps the options window's community row at its 300th frame and again 60
// frames after that visit ended (the game is paused while it shows), as
// the row does for a player logged in to the community network.
class CommunityRowGame final : public Game {
public:
    static inline larkhollow::ShellCommunity* community = nullptr;
    // The unlocked popup: frames it was open while the community's trophy
    // banner was busy, and how far its own banner came.
    static inline int popupFramesWhileBusy = 0;
    static inline int popupBannerTimer = 0;
    static inline bool popupOpenWhileBusy = false;

    void Frame() override {
        Game::Frame();
        ++m_frames;
        if (session == nullptr || community == nullptr) return;
        if (m_frames == 300) {
            session->optionsServices.StartCommunity();
            m_visits = 1;
        } else if (m_visits > 0 && !community->IsInOVive() && m_closedAt[m_visits - 1] == 0) {
            m_closedAt[m_visits - 1] = m_frames;
        } else if (m_visits == 1 && m_closedAt[0] != 0 && m_frames == m_closedAt[0] + 300) {
            session->optionsServices.StartCommunity();
            m_visits = 2;
        } else if (m_visits == 2 && m_closedAt[1] != 0 && m_frames == m_closedAt[1] + 30) {
            // The pioneer achievement's last level: trophy 2 goes to the shell.
            session->townPlayer.AddAchievementProgress(1002, 15);
        }
        if (auto* popup = dynamic_cast<game::CAchievementUnlockedGui*>(
                game::GUIStack::GetInstance()->FindGuiByLayout(game::CAchievementUnlockedGui::kLayout))) {
            if (community->TrophyBanner().Busy()) {
                ++popupFramesWhileBusy;
                popupOpenWhileBusy = popupOpenWhileBusy || popup->GetBannerTimer() > 0;
            }
            popupBannerTimer = std::max(popupBannerTimer, popup->GetBannerTimer());
        }
    }

private:
    int m_frames = 0;
    int m_visits = 0;
    int m_closedAt[2] = {0, 0};
};

larktest::Colour Expected(platform::Colour c) {
    return {static_cast<int>(c.r * 255 + 0.5f), static_cast<int>(c.g * 255 + 0.5f),
            static_cast<int>(c.b * 255 + 0.5f)};
}

TEST(CommunityWebRun, TheCommunityRowOpensTheWebAppAndItsLoginComesBack) {
    larkserver_test::ServerFixture server;
    ASSERT_TRUE(server.start()) << server.lastError();
    Json::Value settings(Json::objectValue);
    settings["text"] = "Portrait: NO\nLandscape: YES\nHeader: " + server.servicesUrl() +
                       "/communityweb_pictures/header.png\n";
    ASSERT_TRUE(server.control("PUT", "/communityweb/settings", settings)) << server.lastError();
    Json::Value page(Json::objectValue);
    page["title"] = "Orvelle LIVE!";
    page["globals"]["sUserName"] = "mossy-player";
    page["globals"]["sPassword"] = kPassword;
    page["globals"]["isRememberMe"] = "1";
    page["links"][0]["text"] = "Friends";
    page["links"][0]["href"] = "https://127.0.0.1/friends";
    page["links"][1]["text"] = "Exit";
    page["links"][1]["href"] = "exit:";
    // "Gift sent to fern-friend" in the web app's Base64.
    page["links"][2]["text"] = "Popup";
    page["links"][2]["href"] = "ifunc:showPopupMessage:R2lmdCBzZW50IHRvIGZlcm4tZnJpZW5k:YES";
    ASSERT_TRUE(server.control("PUT", "/communityweb/page", page)) << server.lastError();
    // The banners' replies and pictures.
    const std::string pictures = server.servicesUrl() + "/communityweb_pictures/";
    for (const char* banner : {"unlock", "checklogin"}) {
        Json::Value reply(Json::objectValue);
        reply["text"] = "Icon: " + pictures + "icon.png\nHeader: " + pictures + "header.png\nMessage: " +
                        (std::string(banner) == "unlock" ? "Pioneer trophy unlocked" : "Welcome back");
        ASSERT_TRUE(server.control("PUT", std::string("/communityweb/") + banner, reply))
            << server.lastError();
    }
    for (const char* name : {"icon.png", "header.png"}) {
        Json::Value picture(Json::objectValue);
        picture["path"] = std::string("/communityweb_pictures/") + name;
        picture["status"] = 200;
        picture["body"] = std::string("PICTURE-") + name;
        ASSERT_GT(server.addScript(picture), 0) << server.lastError();
    }

    const kesto_test::TempDir dir;
    const std::string user = dir / "user";
    std::filesystem::create_directories(user + "/documents");
    const std::string script = dir / "input.txt";
    // The frames follow the display's real pace, so the pages load over the
    // network within the watchdog's 25 s of the game's clock.
    std::ofstream(script) << "290 shot community-town\n"
                          << "480 shot community-card-3\n"
                          << "481 web tap Popup\n"
                          << "515 shot community-popup\n"
                          << "520 web tap Exit\n"
                          << "560 shot community-closed\n"
                          << "600 shot community-welcome\n"
                          << "1000 rotate 4\n"
                          << "1040 shot community-card-4\n"
                          << "1041 web tap Exit\n"
                          << "1140 shot community-trophy-banner\n"
                          << "1400 shot community-trophy-popup\n";
    const std::string shots = std::string(LARK_SHOT_DIR) + "/community-end.png";

    // The program's own wiring: the web services over the server, the
    // community screens over them, the saved account and its login; the
    // count of outstanding requests the virtual clock holds for.
    ovwebtools::RequestsInFlight inFlight;
    std::vector<std::string> problems;
    const platform::WebServicesSettings web = WebOverServer(server, &inFlight, problems);
    ASSERT_TRUE(problems.empty()) << problems.front();
    platform::WebServices services(web);
    app::HostOptions options;
    options.width = 480;
    options.height = 320;
    larkhollow::ShellCommunity community(services, options, nullptr);
    CommunityRowGame::community = &community;
    larkhollow::ShellCommunityAccounts accounts;
    app::ShellServices neighbours;
    neighbours.web = &services;
    neighbours.requestsInFlight = &inFlight;
    game::FontMgrText overlayText;
    game::GameOverlayPainter overlayPainter(overlayText, [] { return 0; });
    neighbours.overlayPainter = &overlayPainter;
    neighbours.community = &community;
    neighbours.communityViews = &community;
    neighbours.communityAccounts = &accounts;
    const auto factory = [&]() -> std::unique_ptr<kesto::Application> {
        larkhollow::SetProgramCommunitySettings(kesto::System::GetUserFolder(nullptr), web.online, options);
        if (app::CommunityBridge* bridge = app::CommunityBridge::Instance())
            bridge->SetCommunityLoginCallback(larkhollow::CommunityNetworkLogin());
        Game::Services hooks;
        hooks.startCommunity = [] { app::StartOVLive(0, 0.0f, 0.0f); };
        hooks.logoutCommunity = [] { app::LogoutOVLive(); };
        // As the program's shell hooks: the trophies reach the community's trophy banner.
        hooks.setTrophyText = [](const std::string& text) {
            if (app::CommunityBridge* bridge = app::CommunityBridge::Instance())
                bridge->InitTrophyList(text.c_str());
        };
        hooks.reportTrophy = [](int trophy) {
            if (app::CommunityBridge* bridge = app::CommunityBridge::Instance()) bridge->ReportTrophy(trophy);
        };
        hooks.trophyNotice = &community;
        return larktest::WithServices(std::make_unique<CommunityRowGame>(), hooks);
    };
    ovwebtools::SetMaxLogLevel(ovwebtools::kLogInfo);
    testing::internal::CaptureStderr();
    const int code =
        larktest::RunInProcess({"--headless", "--frames", "1420", "--draw-every", "16", "--size", "480x320",
                                "--verbose", "--user-dir", user.c_str(), "--data", LARK_DATA_DIR, "--input",
                                script.c_str(), "--screenshot", shots.c_str()},
                               factory, neighbours);
    const std::string log = testing::internal::GetCapturedStderr();
    CommunityRowGame::community = nullptr;
    ASSERT_EQ(code, 0) << log;

    std::vector<larkserver_test::LoggedRequest> pages;
    int settingsRequests = 0;
    for (const auto& seen : server.requests()) {
        if (seen.path == "/webapp/ovive3d/") pages.push_back(seen);
        if (seen.path == "/webapp/scripts/settings.php") ++settingsRequests;
    }
    EXPECT_EQ(settingsRequests, 2);
    ASSERT_EQ(pages.size(), 2u) << log;
    EXPECT_TRUE(pages[0].tls);
    EXPECT_EQ(pages[0].queryField("username"), "");
    // The remembered login, again at the second visit, whole.
    EXPECT_EQ(pages[1].queryField("username"), "mossy-player");
    EXPECT_EQ(pages[1].queryField("password"), kPassword);
    EXPECT_EQ(pages[1].queryField("quicklogin"), "no");
    Json::Value kept;
    ASSERT_TRUE(server.control("GET", "/communityweb/requests", Json::Value(), &kept));
    std::vector<std::string> unlocks;
    int checks = 0;
    for (const Json::Value& entry : kept["requests"]) {
        if (entry["route"].asString() == "unlock") unlocks.push_back(entry["data"].asString());
        if (entry["route"].asString() == "checklogin") {
            ++checks;
            // The welcome back, once a run, with the saved user (its password masked).
            EXPECT_NE(entry["data"].asString().find("username=mossy-player&password=***"), std::string::npos);
        }
    }
    EXPECT_EQ(checks, 1);
    ASSERT_EQ(unlocks.size(), 1u);
    EXPECT_EQ(unlocks[0].rfind("trophy=2&identifier=", 0), 0u) << unlocks[0];
    // The popup waited for the community's banner, then slid its own in.
    EXPECT_GT(CommunityRowGame::popupFramesWhileBusy, 0);
    EXPECT_FALSE(CommunityRowGame::popupOpenWhileBusy);
    EXPECT_GT(CommunityRowGame::popupBannerTimer, 0);
    EXPECT_TRUE(server.stop()) << server.errorOutput();

    EXPECT_NE(log.find("larkhollow: the saved community account of mossy-player logs in"), std::string::npos)
        << log;
    EXPECT_EQ(log.find(kPassword), std::string::npos);
    EXPECT_EQ(log.find("web#secret"), std::string::npos);
    EXPECT_EQ(community.Controller().CurrentOrientation(), 4);

    const std::string folder = LARK_SHOT_DIR;
    const larktest::Shot town(folder + "/community-town.png");
    const larktest::Shot card3(folder + "/community-card-3.png");
    const larktest::Shot closed(folder + "/community-closed.png");
    const larktest::Shot card4(folder + "/community-card-4.png");
    ASSERT_TRUE(town.Valid() && card3.Valid() && closed.Valid() && card4.Valid());
    // The page covers the screen: its card's colour below its links, its two
    // link boxes; closed, the town shows again.
    for (const larktest::Shot* card : {&card3, &card4}) {
        EXPECT_TRUE(card->Near(460, 250, Expected(platform::PageCardLook::kCard), 4));
        int boxes = 0;
        for (int y = 120; y < 200; ++y)
            boxes += card->Near(460, y, Expected(platform::PageCardLook::kLinkBox), 4);
        EXPECT_GT(boxes, 20);
    }
    // The banners' band at the top: the web app's popup over its page, the
    // welcome back over the town, the trophy's over the waiting popup; then
    // the popup's own banner in its place.
    const larktest::Colour band{27, 57, 107};
    for (const char* name : {"community-popup", "community-welcome", "community-trophy-banner"}) {
        const larktest::Shot shot(folder + "/" + name + ".png");
        ASSERT_TRUE(shot.Valid()) << name;
        EXPECT_GT(shot.Count(300, 30, 396, 52, band, 24), 1000) << name;
    }
    const larktest::Shot popup(folder + "/community-trophy-popup.png");
    ASSERT_TRUE(popup.Valid());
    EXPECT_LT(popup.Count(300, 30, 396, 52, band, 24), 50);
    EXPECT_FALSE(closed.Near(460, 250, Expected(platform::PageCardLook::kCard), 4));
    int townLike = 0;
    for (int y = 40; y < 260; y += 12)
        for (const int x : {100, 400}) townLike += closed.Near(x, y, town.At(x, y), 24) ? 1 : 0;
    EXPECT_GE(townLike, 30) << townLike << " of 38";
}

// The town with its tutorial done by its 200th frame, so that every entry of
// the town menu answers a tap.
class TutorialDoneGame final : public Game {
public:
    void Frame() override {
        Game::Frame();
        if (++m_frames != 200) return;
        if (CPlayer* player = CPlayer::GetInstance())
            player->GetRecord().SetTutorialStep(CPlayer::kTutorialDone);
    }

private:
    int m_frames = 0;
};

// On the 480 x 320 screen: the town HUD's menu button, the town menu's
// community entry (its fifth cell) and the options window's community row
// (its connect page's third).
struct MenuWay {
    const char* name;
    const char* testName;
    const char* taps;
};

// The way's name in the test's output.
void PrintTo(const MenuWay& way, std::ostream* out) {
    *out << way.name;
}

const MenuWay kMenuWays[] = {
    {"town-menu", "TownMenu",
     "300 down 1 448 284\n302 up 1 448 284\n"
     "330 down 1 448 248\n332 up 1 448 248\n"},
    {"options-window", "OptionsWindow",
     "300 key back\n"
     "360 down 1 310 176\n364 up 1 310 176\n"},
};

// The program's wiring of the online layer (the social networks' manager
// with the shell's community screens): the community opened by taps
// through the game's own menus, from the town menu and from the options
// window, shows the web app's page from the server; its exit hands the
// page's login to the manager, which logs the community network in.
class CommunityMenuRun : public testing::TestWithParam<MenuWay> {};

TEST_P(CommunityMenuRun, TheMenusOpenTheCommunityByTaps) {
    const MenuWay& way = GetParam();
    larkserver_test::ServerFixture server;
    ASSERT_TRUE(server.start()) << server.lastError();
    Json::Value settings(Json::objectValue);
    settings["text"] = "Portrait: NO\nLandscape: YES\n";
    ASSERT_TRUE(server.control("PUT", "/communityweb/settings", settings)) << server.lastError();
    Json::Value page(Json::objectValue);
    page["title"] = "Orvelle LIVE!";
    page["globals"]["sUserName"] = "mossy-player";
    page["globals"]["sPassword"] = kPassword;
    page["globals"]["isRememberMe"] = "1";
    page["links"][0]["text"] = "Exit";
    page["links"][0]["href"] = "exit:";
    ASSERT_TRUE(server.control("PUT", "/communityweb/page", page)) << server.lastError();

    const kesto_test::TempDir dir;
    const std::string user = dir / "user";
    std::filesystem::create_directories(user + "/documents");
    const std::string script = dir / "input.txt";
    const std::string shot = std::string("menu-community-") + way.name;
    std::ofstream(script) << way.taps << "480 shot " << shot << "\n481 web tap Exit\n";

    ovwebtools::RequestsInFlight inFlight;
    std::vector<std::string> problems;
    const platform::WebServicesSettings web = WebOverServer(server, &inFlight, problems);
    ASSERT_TRUE(problems.empty()) << problems.front();
    platform::WebServices services(web);
    app::HostOptions options;
    options.width = 480;
    options.height = 320;
    larkhollow::ShellCommunity community(services, options, nullptr);
    larkhollow::ShellCommunityAccounts accounts;
    app::ShellServices neighbours;
    neighbours.web = &services;
    neighbours.requestsInFlight = &inFlight;
    game::FontMgrText overlayText;
    game::GameOverlayPainter overlayPainter(overlayText, [] { return 0; });
    neighbours.overlayPainter = &overlayPainter;
    neighbours.community = &community;
    neighbours.communityViews = &community;
    neighbours.communityAccounts = &accounts;
    std::unique_ptr<sociallib::ClientSocialLibrary> social;
    std::unique_ptr<app::ProgramOnlineLayer> layer;
    const auto factory = [&]() -> std::unique_ptr<kesto::Application> {
        larkhollow::SetProgramCommunitySettings(kesto::System::GetUserFolder(nullptr), web.online, options);
        auto made = std::make_unique<TutorialDoneGame>();
        Game::Services hooks;
        larktest::AddOnlineLayer(*made, hooks, social, layer);
        hooks.startCommunity = [] { app::StartOVLive(0, 0.0f, 0.0f); };
        hooks.logoutCommunity = [] { app::LogoutOVLive(); };
        hooks.trophyNotice = &community;
        return larktest::WithServices(std::move(made), hooks);
    };
    ovwebtools::SetMaxLogLevel(ovwebtools::kLogInfo);
    // The web layer's info lines go to the standard output, the game's to the error output.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const std::string shots = std::string(LARK_SHOT_DIR) + "/" + shot + "-end.png";
    const int code =
        larktest::RunInProcess({"--headless", "--frames", "600", "--draw-every", "16", "--size", "480x320",
                                "--verbose", "--user-dir", user.c_str(), "--data", LARK_DATA_DIR, "--input",
                                script.c_str(), "--screenshot", shots.c_str()},
                               factory, neighbours);
    const std::string log = testing::internal::GetCapturedStderr() + testing::internal::GetCapturedStdout();
    ASSERT_EQ(code, 0) << log;

    int pages = 0;
    for (const auto& seen : server.requests()) pages += seen.path == "/webapp/ovive3d/" ? 1 : 0;
    EXPECT_EQ(pages, 1) << log;
    // The page's login reached the manager, which asked the community network for it.
    EXPECT_NE(log.find("snsmanager: SNS_REQUEST_TYPE_LOGIN of network 6"), std::string::npos) << log;
    EXPECT_EQ(log.find("hud: no"), std::string::npos) << log;
    EXPECT_EQ(log.find(kPassword), std::string::npos);
    EXPECT_TRUE(server.stop()) << server.errorOutput();
    // The page covered the screen.
    const larktest::Shot card(std::string(LARK_SHOT_DIR) + "/" + shot + ".png");
    ASSERT_TRUE(card.Valid());
    EXPECT_TRUE(card.Near(460, 250, Expected(platform::PageCardLook::kCard), 4));
}

INSTANTIATE_TEST_SUITE_P(Ways, CommunityMenuRun, testing::ValuesIn(kMenuWays),
                         [](const testing::TestParamInfo<MenuWay>& way) { return way.param.testName; });

}  // namespace
