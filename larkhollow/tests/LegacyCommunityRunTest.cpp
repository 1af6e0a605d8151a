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

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/CommunityBridge.h"
#include "app/ShellServices.h"
#include "game/application/Game.h"
#include "game/contracts/OptionsServices.h"
#include "game/contracts/Session.h"
#include "game/fonts/FontMgrText.h"
#include "game/fonts/OverlayPainting.h"
#include "larkhollow/ShellCommunity.h"
#include "larkhollow/ShellCommunityAccounts.h"
#include "larkhollow/tests/HeadlessRun.h"
#include "larkhollow/tests/Screenshot.h"
#include "lib/ovlive2/ovive2/ControllerCredentials.h"
#include "lib/ovlive2/screens/CommunityScreen.h"
#include "lib/ovlive2/screens/CommunitySubScreens.h"
#include "lib/ovlive2/screens/ComposerViews.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "platform/host/CommandLine.h"
#include "platform/host/Screenshot.h"
#include "platform/web/OverlayPainter.h"
#include "platform/web/WebServices.h"
#include "server/testing/ServerFixture.h"
#include "webtools/Codecs.h"
#include "webtools/RequestsInFlight.h"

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

// What a program run hands its check: the community screens (alive), the exit code and the log.
using RunCheck = std::function<void(larkhollow::ShellCommunity& community, int code, const std::string& log)>;

// The program on `device` over `server` with the user folder `user` and the
// input script `script` for `frames` frames; `subScreens`: the player let
// the community read the address book, and the legacy community service is
// the server's.
void RunProgram(const Device& device, larkserver_test::ServerFixture& server, const std::string& user,
                const std::string& script, const std::string& shots, int frames, bool subScreens,
                const RunCheck& check) {
    // The program's own wiring: the web services over the server, the
    // community screens over them, the saved account and its login.
    // The count of outstanding requests the virtual clock holds for.
    ovwebtools::RequestsInFlight inFlight;
    platform::WebServicesSettings web;
    web.inFlight = &inFlight;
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
    options.contactsAccess = subScreens;
    if (subScreens) options.legacyCommunityUrl = server.bootstrapUrl();
    larkhollow::ShellCommunity community(services, options, nullptr);
    ASSERT_NE(community.LegacyScreen(), nullptr);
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
    const std::string frameCount = std::to_string(frames);
    testing::internal::CaptureStderr();
    const int code =
        larktest::RunInProcess({"--headless", "--frames", frameCount.c_str(), "--draw-every", "16", "--size",
                                size.c_str(), "--verbose", "--user-dir", user.c_str(), "--data",
                                LARK_DATA_DIR, "--input", script.c_str(), "--screenshot", shots.c_str()},
                               factory, neighbours);
    const std::string log = testing::internal::GetCapturedStderr();
    check(community, code, log);
}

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

    RunProgram(
        device, server, user, script, shots, 430, false,
        [&](larkhollow::ShellCommunity& community, int code, const std::string& log) {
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
                    EXPECT_NE(data.find("&username=mossy-player&pass=***&remember_me=1"), std::string::npos)
                        << data;
                }
            }
            // Then the welcome back the close asks for.
            EXPECT_EQ(routes, (std::vector<std::string>{"/ovive/", "/ovive/friends/", "checklogin"})) << log;
            EXPECT_FALSE(community.LegacyScreen()->IsInOVive());
            EXPECT_TRUE(server.stop()) << server.errorOutput();
            EXPECT_NE(log.find("larkhollow: the saved community account of mossy-player logs in"),
                      std::string::npos)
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
            // The footer's and the inbox badge's pictures of OVIVE_RES_IPAD or OVIVE_RES (the test
            // set's placeholders in their colours), not the flat colours drawn without them.
            const larktest::Colour footer{31, 51, 71};
            const larktest::Colour badgeRed{208, 48, 48};
            for (const larktest::Shot* shot : {&frame, &friends}) {
                EXPECT_TRUE(shot->Near(static_cast<int>(device.inPage.x), static_cast<int>(device.inPage.y),
                                       card, 4));
                EXPECT_TRUE(shot->Near(static_cast<int>(device.inFooter.x),
                                       static_cast<int>(device.inFooter.y), footer, 6));
                EXPECT_TRUE(shot->Near(static_cast<int>(device.inInboxBadge.x),
                                       static_cast<int>(device.inInboxBadge.y), badgeRed, 8));
            }
            EXPECT_FALSE(
                closed.Near(static_cast<int>(device.inPage.x), static_cast<int>(device.inPage.y), card, 4));
        });
}

TEST(LegacyCommunityRun, TheTabletFrameInLandscape) {
    RunOn(Device{"tablet", true, 1024, 768, {558, 737}, {994, 19}, {700, 500}, {10, 750}, {482, 722}});
}

TEST(LegacyCommunityRun, ThePhoneFrameInPortrait) {
    LARK_TEST_SET_ONLY();
    RunOn(Device{"phone", false, 320, 480, {198, 449}, {290, 19}, {300, 300}, {3, 475}, {146, 434}});
}

// Where a device's sub-screen run taps and what its shots show.
struct SubScreenDevice {
    Device device;
    platform::Point inboxTab, newMessageButton, interactButton;
    // A point of the home page's edit button that no other button covers
    // (none on the phone: its first page's close button lies under it).
    std::optional<platform::Point> editButton;
    // A light sheet button, the message box, white under the strip, a white
    // picker row, the album panel's dark, the mail page under the composer.
    platform::Point sheetButton, messageBox, underStrip, pickerRow, albumPanel, pageArea;
};

// The sub-screens with the address book open to the community: the home
// page's invitation link opens send-mail, three of four contacts picked (the
// fourth's name begins with "#") and a typed address holding "&" are sent
// (the server keeps the form decoded), then the photo link opens the picture
// picker, whose album picture becomes the avatar the state object's worker
// uploads (the server answers 0.7 s late: the edit button is off the header
// until the reply); the inbox's new-message button opens send-SMS, whose two
// friends come from the friend list page; the friends page's interact button
// opens the Interact sheet. On the tablet the device turns to portrait and
// back while send-mail is open.
void RunSubScreens(const SubScreenDevice& run) {
    const Device& device = run.device;
    const std::string prefix = std::string("legacy-") + device.name;
    larkserver_test::ServerFixture server;
    ASSERT_TRUE(server.start()) << server.lastError();
    Json::Value users;
    users["users"][0]["name"] = "mossy-player";
    users["users"][0]["password"] = "pw";
    ASSERT_TRUE(server.control("POST", "/community/seed", users));
    Json::Value seed;
    seed["uids"][0]["uid"] = "u-mossy";
    seed["uids"][0]["user"] = "mossy-player";
    ASSERT_TRUE(server.control("POST", "/community_legacy/seed", seed));
    Json::Value late(Json::objectValue);
    late["path"] = "/ope/ovlive*";
    late["delay_ms"] = 700;
    ASSERT_GT(server.addScript(late), 0) << server.lastError();
    const auto legacyUser = [&server] {
        Json::Value reply;
        EXPECT_TRUE(server.control("GET", "/community_legacy/user?name=mossy-player", Json::Value(), &reply));
        return reply;
    };
    std::vector<std::string> problems;
    const std::string base = platform::LoadOnlineSettings(std::string(LARK_DATA_DIR) + "/config/online.json",
                                                          server.servicesUrl(), problems)
                                 .communityWebApp;
    // The signal links: the web app's address (host, port and base path) followed by the signal's path.
    const std::string signals = base.back() == '/' ? base.substr(0, base.size() - 1) : base;
    const std::string domain = base.substr(0, base.find('/', base.find("://") + 3));
    Json::Value home(Json::objectValue);
    home["path"] = "/ovive/";
    home["title"] = "Welcome home";
    home["globals"]["sButton"] = "edit-account";
    home["globals"]["sUserUid"] = "u-mossy";
    home["globals"]["iUserId"] = std::to_string(legacyUser()["number"].asInt64());
    home["links"][0]["text"] = "Invite by mail";
    home["links"][0]["href"] = signals + "/ovive/friends/show-invite-email";
    home["links"][1]["text"] = "Change photo";
    home["links"][1]["href"] = signals + "/ovive/account/signal-choose-photo";
    ASSERT_TRUE(server.control("PUT", "/communityweb/screen", home)) << server.lastError();
    Json::Value invite(Json::objectValue);
    invite["path"] = "/ovive/friends/show-invite-email";
    invite["title"] = "Invite";
    invite["globals"]["sSubject"] = "Come & play in Larkhollow";
    ASSERT_TRUE(server.control("PUT", "/communityweb/screen", invite)) << server.lastError();
    Json::Value inbox(Json::objectValue);
    inbox["path"] = "/ovive/messages/";
    inbox["title"] = "Inbox";
    inbox["globals"]["sButton"] = "send-message";
    ASSERT_TRUE(server.control("PUT", "/communityweb/screen", inbox)) << server.lastError();
    Json::Value friends(Json::objectValue);
    friends["path"] = "/ovive/friends/";
    friends["title"] = "Choose a friend";
    friends["links"][0]["text"] = "Fern Ashby";
    friends["links"][0]["href"] = domain + "/f?user_name=Fern Ashby?user_id=17";
    friends["links"][1]["text"] = "Moss Wren";
    friends["links"][1]["href"] = domain + "/f?user_name=Moss Wren?user_id=18";
    friends["globals"]["sButton"] = "interact-friend";
    friends["globals"]["iUserId"] = "17";
    friends["globals"]["sUserName"] = "Fern Ashby";
    friends["globals"]["bIsFriend"] = "1";
    ASSERT_TRUE(server.control("PUT", "/communityweb/screen", friends)) << server.lastError();

    const kesto_test::TempDir dir;
    const std::string user = dir / "user";
    std::filesystem::create_directories(user + "/documents");
    std::filesystem::create_directories(user + "/album");
    std::ofstream(user + "/contacts.json") << R"({"people":[
      {"first_name":"Moss","last_name":"Wren","emails":["moss@x.org"]},
      {"first_name":"Fern","last_name":"Ashby","emails":["fern@x.org"]},
      {"first_name":"Bram","last_name":"Oak","emails":["bram@x.org"]},
      {"first_name":"#2","last_name":"Reed","emails":["reed@x.org"]}]})";
    std::vector<unsigned char> green(640 * 480 * 4, 255);
    for (std::size_t i = 0; i < green.size(); i += 4) {
        green[i] = 40;
        green[i + 1] = 160;
        green[i + 2] = 60;
    }
    ASSERT_TRUE(app::WritePng(user + "/album/garden.png", green, 640, 480));
    const std::string script = dir / "input.txt";
    const auto at = [](platform::Point p) {
        return std::to_string(static_cast<int>(p.x)) + " " + std::to_string(static_cast<int>(p.y));
    };
    const auto tap = [&at](int frame, platform::Point p) {
        return std::to_string(frame) + " down 1 " + at(p) + "\n" + std::to_string(frame + 1) + " up 1 " +
               at(p) + "\n";
    };
    const std::string typed = "tea&cake.lovers.of.the.garden@garden.org";
    // Each shot is kept at the next drawn frame (one in 16, at 320, 336, ...): the next line waits for it.
    std::ofstream(script)
        << "280 web tap Invite by mail\n"
        << "300 screen press add\n"
        << "301 screen press Fern Ashby\n"
        << "302 screen press Moss Wren\n"
        << "303 screen press Bram Oak\n"
        << "305 shot " << prefix << "-picker\n"
        << "321 screen press done\n"
        << "322 screen type " << typed << "\n"
        << "323 screen press return\n"
        << "324 shot " << prefix
        << "-sendmail\n"
        // The first turn after a start only places the frame.
        << (device.tablet ? "337 rotate 3\n338 rotate 1\n339 shot legacy-tablet-turned\n353 rotate 3\n" : "")
        << "355 screen press send\n"
        << "360 web tap Change photo\n"
        << "361 shot " << prefix
        << "-avatar\n"
        // The clock holds from the pick until the upload's reply: the shot of
        // the upload running is the pick's own frame, a drawn one.
        << "384 picture garden.png\n"
        << "384 shot " << prefix << "-uploading\n"
        << "470 shot " << prefix << "-avatar-done\n"
        << tap(480, run.inboxTab) << tap(520, run.newMessageButton) << "530 screen press add\n"
        << "560 web tap Fern Ashby\n"
        << "561 screen press add\n"
        << "590 web tap Moss Wren\n"
        << "591 screen type Tea & cakes = joy\n"
        << "600 shot " << prefix << "-sms\n"
        << "610 screen press send\n"
        << tap(650, device.friendsTab) << tap(690, run.interactButton) << "700 shot " << prefix
        << "-interact\n"
        << "710 screen press Compare Games\n";
    const std::string shots = std::string(LARK_SHOT_DIR) + "/" + prefix + "-subscreens-end.png";
    RunProgram(
        device, server, user, script, shots, 730, true,
        [&](larkhollow::ShellCommunity& community, int code, const std::string& log) {
            ASSERT_EQ(code, 0) << log;
            EXPECT_EQ(log.find("found nothing to act on"), std::string::npos) << log;
            EXPECT_EQ(log.find("found no picture picker"), std::string::npos) << log;
            ASSERT_NE(community.LegacySubScreens(), nullptr);
            ASSERT_NE(community.LegacySubScreens()->Mail(), nullptr);
            EXPECT_FALSE(community.LegacySubScreens()->Open());
            // The send: the three addresses in the order they were ticked and the typed one, whole.
            Json::Value kept;
            ASSERT_TRUE(server.control("GET", "/communityweb/requests", Json::Value(), &kept));
            std::vector<std::string> sent;
            for (const Json::Value& entry : kept["requests"])
                if (entry["route"].asString() == "/ovive/friends/show-invite-email (sent)")
                    sent.push_back(entry["data"].asString());
            EXPECT_EQ(sent,
                      std::vector<std::string>{
                          "email[]=fern@x.org&email[]=moss@x.org&email[]=bram@x.org&email[]=" + typed +
                          "&name[]=Fern Ashby&name[]=Moss Wren&name[]=Bram Oak&name[]=" + typed})
                << log;
            // The community message: the two friends tapped in the list and the whole text,
            // then the sent messages as the frame's new root page.
            std::vector<std::string> messages, routes;
            for (const Json::Value& entry : kept["requests"]) {
                routes.push_back(entry["route"].asString());
                if (entry["route"].asString() == "/ovive/messages/send-message")
                    messages.push_back(entry["data"].asString());
            }
            EXPECT_EQ(messages,
                      std::vector<std::string>{"user_id[]=17&user_id[]=18&message=Tea & cakes = joy"})
                << log;
            EXPECT_NE(std::find(routes.begin(), routes.end(), "/ovive/messages/sent/iDelete=1"), routes.end())
                << log;
            // The Interact sheet's choice: the compare page over the friends page.
            EXPECT_EQ(community.LegacyScreen()->Address(), base + "ovive/games/compare/uid/17") << log;
            // The avatar: a 64 × 64 PNG of the album picture's green.
            ASSERT_NE(community.LegacySubScreens()->Avatar(), nullptr);
            EXPECT_EQ(community.LegacySubScreens()->Avatar()->LastOutcome(), "made");
            const std::string avatar = dir / "avatar.png";
            const std::vector<std::uint8_t> bytes =
                ovwebtools::Base64DecodeBytes(legacyUser()["avatar"].asString(), 0);
            std::ofstream(avatar, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()),
                       static_cast<std::streamsize>(bytes.size()));
            const larktest::Shot uploaded(avatar);
            ASSERT_TRUE(uploaded.Valid()) << log;
            EXPECT_EQ(uploaded.width, 64);
            EXPECT_EQ(uploaded.height, 64);
            EXPECT_TRUE(uploaded.Near(0, 0, larktest::Colour{40, 160, 60}, 2));
            EXPECT_TRUE(uploaded.Near(63, 63, larktest::Colour{40, 160, 60}, 2));
            EXPECT_TRUE(server.stop()) << server.errorOutput();
            EXPECT_EQ(log.find(kPassword), std::string::npos);

            const std::string folder = std::string(LARK_SHOT_DIR) + "/" + prefix;
            const larktest::Shot mail(folder + "-sendmail.png");
            const larktest::Shot picker(folder + "-picker.png");
            const larktest::Shot chooser(folder + "-avatar.png");
            const larktest::Shot uploading(folder + "-uploading.png");
            const larktest::Shot done(folder + "-avatar-done.png");
            const larktest::Shot sms(folder + "-sms.png");
            const larktest::Shot interact(folder + "-interact.png");
            ASSERT_TRUE(mail.Valid() && picker.Valid() && chooser.Valid() && uploading.Valid() &&
                        done.Valid() && sms.Valid() && interact.Valid());
            const auto near = [](const larktest::Shot& shot, platform::Point p, larktest::Colour c,
                                 int tolerance) {
                return shot.Near(static_cast<int>(p.x), static_cast<int>(p.y), c, tolerance);
            };
            const larktest::Colour white{255, 255, 255};
            EXPECT_TRUE(near(interact, run.sheetButton, larktest::Colour{217, 219, 224}, 6));
            EXPECT_TRUE(near(sms, run.messageBox, white, 4));
            EXPECT_TRUE(near(mail, run.underStrip, white, 4));
            EXPECT_TRUE(near(picker, run.pickerRow, white, 4));
            // The last section's title "#" shows as white ink on its header.
            EXPECT_GT(picker.Count(8, 299, 40, 319, white, 30), 20);
            // Under the rows the picker's white, the mail page's card under the composer.
            EXPECT_TRUE(near(picker, run.pageArea, white, 4));
            EXPECT_TRUE(near(mail, run.pageArea, Expected(platform::PageCardLook::kCard), 4));
            EXPECT_LT(chooser.At(static_cast<int>(run.albumPanel.x), static_cast<int>(run.albumPanel.y)).r,
                      90);
            if (device.tablet) {
                // Turned to portrait, send-mail's add button is at its portrait place in the
                // portrait frame (centred on the landscape screen), where landscape has white.
                const larktest::Shot turned(folder + "-turned.png");
                ASSERT_TRUE(turned.Valid());
                const platform::Point portraitAdd{128 + 738 + 3, 50 + 10 + 3};
                EXPECT_TRUE(near(turned, portraitAdd, Expected(ovlive2::composer::kBar), 4));
                EXPECT_TRUE(near(mail, portraitAdd, white, 4));
                // Its mail page moved with the frame: nothing of it left of the frame.
                const larktest::Colour card = Expected(platform::PageCardLook::kCard);
                EXPECT_TRUE(near(turned, {128 + 300, 400}, card, 4));
                EXPECT_TRUE(near(mail, {60, 400}, card, 4));
                EXPECT_FALSE(near(turned, {60, 400}, card, 4));
            }
            // The edit button is off the header while the upload runs, back once its reply came.
            if (run.editButton) {
                const larktest::Colour editWhileUploading =
                    uploading.At(static_cast<int>(run.editButton->x), static_cast<int>(run.editButton->y));
                EXPECT_FALSE(near(done, *run.editButton, editWhileUploading, 8));
            }
        });
}

TEST(LegacyCommunityRun, SubScreensOnThePhone) {
    RunSubScreens(
        {.device = {"phone", false, 320, 480, {198, 449}, {290, 19}, {300, 300}, {3, 475}, {150, 424}},
         .inboxTab = {122, 449},
         .newMessageButton = {290, 19},
         .interactButton = {289, 20},
         .editButton = std::nullopt,
         .sheetButton = {160, 398},
         .messageBox = {100, 240},
         .underStrip = {300, 140},
         .pickerRow = {200, 145},
         .albumPanel = {150, 300},
         .pageArea = {200, 400}});
}

TEST(LegacyCommunityRun, SubScreensOnTheTabletInLandscape) {
    RunSubScreens(
        {.device = {"tablet", true, 1024, 768, {558, 737}, {994, 19}, {700, 500}, {10, 750}, {482, 722}},
         .inboxTab = {458, 737},
         .newMessageButton = {994, 19},
         .interactButton = {993, 21},
         .editButton = platform::Point{935, 30},
         .sheetButton = {512, 686},
         .messageBox = {100, 250},
         .underStrip = {900, 140},
         .pickerRow = {500, 145},
         .albumPanel = {380, 300},
         .pageArea = {500, 400}});
}

}  // namespace
