// The ad banner in a headless run against a larkserver the test starts,
// whose banner list names the maker's web banner: the input script opens
// the inventory (the taps of the inventory run) and the banner's card shows
// at the bottom centre of the town while the window is up; closing the
// window takes it away. The server keeps the banner query and the web
// banner's page query for the game's device. The network's balance of 50
// rubies for the device is claimed once: the save holds the start plus 50,
// the server's balance is 0, and a second run credits nothing.

#include <gtest/gtest.h>
#include <json/json.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "larkhollow/tests/AdBalanceRun.h"
#include "larkhollow/tests/MilestoneRun.h"
#include "larkhollow/tests/ProgramRun.h"
#include "larkhollow/tests/SavedDump.h"
#include "larkhollow/tests/Screenshot.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "platform/device/DeviceInfo.h"
#include "platform/web/OnlineSettings.h"
#include "platform/web/OverlayPainter.h"
#include "server/testing/ServerFixture.h"

namespace {

larktest::Colour Expected(platform::Colour c) {
    return {static_cast<int>(c.r * 255 + 0.5f), static_cast<int>(c.g * 255 + 0.5f),
            static_cast<int>(c.b * 255 + 0.5f)};
}

bool Put(larkserver_test::ServerFixture& server, const std::string& key, const std::string& text) {
    Json::Value body(Json::objectValue);
    body["entries"][key] = text;
    return server.control("PUT", "/adserver/answers", body);
}

// The day's reward window's OK, the avatar box (the inventory); the
// banner's video link, the video page's own close link, then the device's
// back key closes the window.
constexpr const char* kScript =
    "300 shot banner-town\n"
    "440 down 1 524 482\n"
    "442 up 1 524 482\n"
    "470 down 1 302 35\n"
    "472 up 1 302 35\n"
    "560 shot banner-inventory\n"
    "561 web tap Watch\n"
    "620 shot banner-video\n"
    "621 web tap Back\n"
    "660 shot banner-after-video\n"
    "661 key back\n"
    "720 shot banner-closed\n";

TEST(AdBannerRun, TheInventoryShowsTheWebBannerAtTheBottomCentre) {
    larkserver_test::ServerFixture server;
    ASSERT_TRUE(server.start()) << server.lastError();
    ASSERT_TRUE(Put(server, "appleads.php#banner", "ORVELLE"));
    // The video page: its address on the redirect server, as the maker's pages are sent.
    std::vector<std::string> problems;
    const platform::OnlineSettings online = platform::LoadOnlineSettings(
        std::string(LARK_DATA_DIR) + "/config/online.json", server.servicesUrl(), problems);
    std::string data;
    ASSERT_TRUE(platform::EncryptQueryData("video=1", online.adServerKey, data));
    const std::string videoUrl =
        online.redirectServer + "/redir/ads/ads_server_video.php?data=" + data + "&enc=2";
    Json::Value page(Json::objectValue);
    page["title"] = "Orchard";
    page["links"][0][0] = "Play";
    page["links"][0][1] = "goto:shop";
    page["links"][1][0] = "Watch";
    page["links"][1][1] = "video:" + videoUrl;
    ASSERT_TRUE(Put(server, "ads/appleads_view.php", Json::FastWriter().write(page)));
    ASSERT_TRUE(Put(server, "ads/ads_server_video.php",
                    R"({"title": "The orchard's film", "links": [["Back", "exit:"]]})"));
    ASSERT_TRUE(Put(server, "static/igp/video_close_button_off.png", "close"));
    const kesto_test::TempDir dir;
    const std::string user = dir / "user";
    std::filesystem::create_directories(user);
    std::filesystem::copy(LARK_INVENTORY_USER_DIR, user + "/documents",
                          std::filesystem::copy_options::recursive);
    const std::string script = dir / "banner.txt";
    std::ofstream(script) << kScript;
    // The device's balance at the network.
    const std::string device = larktest::AdDevice(user);
    ASSERT_FALSE(device.empty());
    ASSERT_TRUE(larktest::SetAdBalance(server, device, 50)) << server.lastError();
    const auto serverBalance = [&] { return larktest::AdBalance(server, device); };
    const int startRubies = larktest::SavedRubies(dir, user);
    larktest::Headless run;
    run.script = script;
    run.user = user;
    run.screenshot = std::string(LARK_SHOT_DIR) + "/banner-end.png";
    run.frames = "740";
    std::vector<std::string> args = larktest::HeadlessProgram(run);
    args.insert(args.end(), {"--server", server.servicesUrl(), "--ca-file", server.caFile()});
    std::string out;
    ASSERT_TRUE(larktest::RunToEnd(args, dir / "run.log", out)) << out;
    EXPECT_EQ(out.find("found nothing"), std::string::npos) << out;

    int banners = 0, pages = 0, buttons = 0;
    const auto count = [&] {
        Json::Value kept;
        ASSERT_TRUE(server.control("GET", "/adserver/queries", Json::Value(), &kept));
        banners = pages = buttons = 0;
        for (const Json::Value& query : kept["queries"]) {
            const std::string text = query["query"].asString();
            if (query["script"] == "appleads.php" && text.find("freecash=") == std::string::npos) ++banners;
            if (query["script"] == "appleads.php" && text.find("freecash=1") != std::string::npos) ++buttons;
            if (query["script"] == "ads/appleads_view.php") ++pages;
        }
    };
    count();
    EXPECT_EQ(buttons, 1) << "the free-cash button's query at the start";
    EXPECT_EQ(banners, 1);
    EXPECT_EQ(pages, 2) << "shown, then loaded again when the video closed";
    const auto savedRubies = [&] { return larktest::SavedRubies(dir, user); };
    EXPECT_EQ(serverBalance(), 0);
    EXPECT_EQ(savedRubies(), startRubies + 50);
    EXPECT_NE(out.find("balance claim"), std::string::npos) << out;

    // A second run: nothing left to claim.
    larktest::Headless again = run;
    again.script.clear();
    again.screenshot.clear();
    again.frames = "400";
    std::vector<std::string> second = larktest::HeadlessProgram(again);
    second.insert(second.end(), {"--server", server.servicesUrl(), "--ca-file", server.caFile()});
    ASSERT_TRUE(larktest::RunToEnd(second, dir / "run2.log", out)) << out;
    count();
    EXPECT_EQ(buttons, 2) << "the second run's manager started";
    EXPECT_EQ(out.find("balance claim"), std::string::npos) << out;
    EXPECT_EQ(savedRubies(), startRubies + 50);
    EXPECT_EQ(serverBalance(), 0);
    EXPECT_TRUE(server.stop()) << server.errorOutput();

    const std::string folder = LARK_SHOT_DIR;
    const larktest::Shot town(folder + "/banner-town.png");
    const larktest::Shot inventory(folder + "/banner-inventory.png");
    const larktest::Shot closed(folder + "/banner-closed.png");
    ASSERT_TRUE(town.Valid() && inventory.Valid() && closed.Valid());
    // The phone strip (320 x 50) at the bottom centre: its card's colour
    // inside it, the window's around it.
    const larktest::Colour card = Expected(platform::PageCardLook::kCard);
    for (const auto& [x, y] : {std::pair{480, 636}, {324, 594}, {636, 594}, {500, 630}})
        EXPECT_TRUE(inventory.Near(x, y, card, 4)) << x << "," << y;
    for (const auto& [x, y] : {std::pair{480, 584}, {314, 620}, {646, 620}})
        EXPECT_FALSE(inventory.Near(x, y, card, 4)) << x << "," << y;
    EXPECT_FALSE(town.Near(480, 636, card, 4));
    EXPECT_FALSE(closed.Near(480, 636, card, 4)) << "closing the window hides the banner";
    // The video page's card over the whole screen, its close button at the top right.
    const larktest::Shot video(folder + "/banner-video.png");
    const larktest::Shot after(folder + "/banner-after-video.png");
    ASSERT_TRUE(video.Valid() && after.Valid());
    EXPECT_TRUE(video.Near(480, 320, card, 4));
    EXPECT_TRUE(video.Near(20, 600, card, 4));
    EXPECT_FALSE(video.Near(960 - 20, 20, card, 4)) << "the close button";
    EXPECT_FALSE(after.Near(480, 320, card, 4)) << "the video closed";
    EXPECT_TRUE(after.Near(480, 636, card, 4)) << "the banner is back";
}

// A tablet (4:3) places the web banner 576 x 90 at the bottom centre.
TEST(AdBannerRun, ATabletShowsTheWebBannerWider) {
    larkserver_test::ServerFixture server;
    ASSERT_TRUE(server.start()) << server.lastError();
    ASSERT_TRUE(Put(server, "appleads.php#banner", "ORVELLE"));
    ASSERT_TRUE(
        Put(server, "ads/appleads_view.php", R"({"title": "Orchard", "links": [["Play", "goto:shop"]]})"));
    const kesto_test::TempDir dir;
    const std::string user = dir / "user";
    std::filesystem::create_directories(user);
    std::filesystem::copy(LARK_INVENTORY_USER_DIR, user + "/documents",
                          std::filesystem::copy_options::recursive);
    const std::string script = dir / "tablet.txt";
    std::ofstream(script) << "470 down 1 302 35\n472 up 1 302 35\n560 shot banner-tablet\n";
    larktest::Headless run;
    run.script = script;
    run.user = user;
    run.screenshot = std::string(LARK_SHOT_DIR) + "/banner-tablet-end.png";
    run.frames = "570";
    run.size = "1024x768";
    std::vector<std::string> args = larktest::HeadlessProgram(run);
    args.insert(args.end(), {"--server", server.servicesUrl(), "--ca-file", server.caFile()});
    std::string out;
    ASSERT_TRUE(larktest::RunToEnd(args, dir / "run.log", out)) << out;
    EXPECT_TRUE(server.stop()) << server.errorOutput();
    const larktest::Shot tablet(std::string(LARK_SHOT_DIR) + "/banner-tablet.png");
    ASSERT_TRUE(tablet.Valid());
    const larktest::Colour card = Expected(platform::PageCardLook::kCard);
    for (const auto& [x, y] : {std::pair{512, 764}, {228, 682}, {796, 682}})
        EXPECT_TRUE(tablet.Near(x, y, card, 4)) << x << "," << y;
    for (const auto& [x, y] : {std::pair{512, 672}, {218, 720}, {806, 720}})
        EXPECT_FALSE(tablet.Near(x, y, card, 4)) << x << "," << y;
}

}  // namespace
