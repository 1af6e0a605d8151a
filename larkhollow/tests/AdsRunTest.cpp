// The ad controller in a headless run against a larkserver the test starts:
// the offer-wall link opens the maker's offers page over the paused town;
// the interstitial link, with the placement script naming one simulated network
// whose ad loads, opens that network's full-screen card over the paused
// town, which holds still under it until the input script's "ad close"
// and goes on after; the offer-wall link that no network can serve shows
// the no-free-cash alert. The server keeps the placement queries and one
// impression for the game's device.

#include <gtest/gtest.h>
#include <json/json.h>

#include <fstream>
#include <string>
#include <vector>

#include "larkhollow/tests/MilestoneRun.h"
#include "larkhollow/tests/ProgramRun.h"
#include "larkhollow/tests/Screenshot.h"
#include "larkhollow/tests/StoryTold.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "platform/device/DeviceInfo.h"
#include "platform/web/OverlayPainter.h"
#include "server/testing/ServerFixture.h"

namespace {

constexpr long long kDayStart = 1800000000000LL;

larktest::Colour Expected(platform::Colour c) {
    return {static_cast<int>(c.r * 255 + 0.5f), static_cast<int>(c.g * 255 + 0.5f),
            static_cast<int>(c.b * 255 + 0.5f)};
}

bool Put(larkserver_test::ServerFixture& server, const std::string& path, const std::string& key,
         const std::string& text) {
    Json::Value body(Json::objectValue);
    body["entries"][key] = text;
    return server.control("PUT", path, body);
}

TEST(AdsRunTest, TheAdLinksShowTheirScreensOverThePausedTownUntilClosed) {
    LARK_TEST_SET_ONLY();
    larkserver_test::ServerFixture server;
    ASSERT_TRUE(server.start()) << server.lastError();
    // The free-cash button's query of the town's start names no network; the
    // first placement query (free cash) meets the maker's offers page, the second (an
    // interstitial) the maker's interstitial page; the later ones the routes.
    ASSERT_GT(server.addScript(R"({"path": "/redir/appleads.php", "times": 1, "status": 200,
                                   "body": "NONE"})"),
              0);
    ASSERT_GT(server.addScript(R"({"path": "/redir/appleads.php", "times": 1, "status": 200,
                                   "body": "FREE:OV_VIDEOSWALL"})"),
              0);
    ASSERT_GT(server.addScript(R"({"path": "/redir/appleads.php", "times": 1, "status": 200,
                                   "body": "INTERSTITIALS:ORVELLE"})"),
              0);
    ASSERT_TRUE(Put(server, "/adserver/answers", "appleads.php#interstitials", "INTERSTITIALS:TAPJOY"));
    ASSERT_TRUE(Put(server, "/adserver/answers", "freecash/ro_view.php",
                    R"({"title": "Visit the orchard", "links": [["Close", "exit:"]]})"));
    ASSERT_TRUE(Put(server, "/adserver/answers", "ads/interstitial_view.php",
                    R"({"title": "A new island", "links": [["Later", "exit:"]]})"));
    // 30 s on the session's clock: the card outlives the shots however long the network takes.
    ASSERT_TRUE(Put(server, "/simnet/ads/outcomes", "TAPJOY/interstitial",
                    R"({"outcome": "loaded", "seconds": 30})"));
    const kesto_test::TempDir dir;
    const std::string user = dir / "user";
    larktest::TellStory(user, kDayStart);
    const std::string script = dir / "ads.txt";
    std::ofstream(script) << "200 shot ad-town\n"
                          << "201 link tapjoy\n"
                          << "1200 shot ad-page\n"
                          << "1201 web tap Close\n"
                          // The maker's interstitial over the running town.
                          << "1301 link interstitial\n"
                          << "2200 shot ad-interstitial\n"
                          << "2260 shot ad-interstitial-later\n"
                          << "2261 web tap Later\n"
                          // After a drawn refresh without the page: the paused frame keeps the town.
                          << "2301 link interstitial\n"
                          << "3200 shot ad-card\n"
                          << "3260 shot ad-card-later\n"
                          << "3261 ad close\n"
                          << "3320 shot ad-after\n"
                          << "3380 shot ad-after-later\n"
                          << "3400 link tapjoy\n"
                          << "4000 shot no-free-cash\n"
                          << "4001 alert 0\n";
    const std::string shots = std::string(LARK_SHOT_DIR) + "/ad-end.png";
    std::vector<std::string> args =
        larktest::HeadlessProgram({script, user, shots, kDayStart, "4060", "100", "480x320"});
    args.insert(args.end(), {"--server", server.servicesUrl(), "--ca-file", server.caFile()});
    std::string out;
    ASSERT_TRUE(larktest::RunToEnd(args, dir / "run.log", out)) << out;
    EXPECT_EQ(out.find("found nothing"), std::string::npos) << out;
    EXPECT_EQ(out.find("found no ad"), std::string::npos) << out;

    // The placement queries and the one impression, for the game's device.
    Json::Value kept;
    ASSERT_TRUE(server.control("GET", "/adserver/queries?script=appleads.php", Json::Value(), &kept));
    const Json::Value& queries = kept["queries"];
    ASSERT_EQ(queries.size(), 2u) << "the scripted first answer keeps none";
    EXPECT_NE(queries[0]["query"].asString().find("&interstitials=1&"), std::string::npos);
    EXPECT_NE(queries[1]["query"].asString().find("&freecash=1&"), std::string::npos);
    // The game's device: the address of the shell's install id in the user folder.
    std::string installId, device;
    ASSERT_TRUE(platform::LoadOrCreateInstallId(user + "/documents/installid", installId));
    ASSERT_TRUE(platform::InstallIdAddress(installId, device));
    EXPECT_EQ(queries[0]["device"].asString(), device);
    Json::Value networks;
    ASSERT_TRUE(server.control("GET", "/simnet/ads/kept", Json::Value(), &networks));
    ASSERT_EQ(networks["impressions"].size(), 1u);
    EXPECT_EQ(networks["impressions"][0]["token"].asString(), "TAPJOY");
    EXPECT_EQ(networks["impressions"][0]["placement"].asString(), "interstitial");
    EXPECT_EQ(networks["impressions"][0]["device"].asString(), device);
    EXPECT_TRUE(server.stop()) << server.errorOutput();

    const std::string folder = LARK_SHOT_DIR;
    const larktest::Shot town(folder + "/ad-town.png");
    const larktest::Shot page(folder + "/ad-page.png");
    const larktest::Shot card(folder + "/ad-card.png");
    const larktest::Shot alert(folder + "/no-free-cash.png");
    ASSERT_TRUE(town.Valid() && page.Valid() && card.Valid() && alert.Valid());
    // The maker's offers page: its card over the paused town, dimmed around it.
    EXPECT_TRUE(page.Near(400, 200, Expected(platform::PageCardLook::kCard), 4));
    const larktest::Colour corner = town.At(8, 310), under = page.At(8, 310);
    EXPECT_NEAR(under.r, corner.r / 2, 10);
    EXPECT_NEAR(under.g, corner.g / 2, 10);
    // The maker's interstitial: its card over the town, which goes on under it.
    const larktest::Shot interstitial(folder + "/ad-interstitial.png");
    ASSERT_TRUE(interstitial.Valid());
    EXPECT_TRUE(interstitial.Near(400, 200, Expected(platform::PageCardLook::kCard), 4));
    const larktest::Colour running = interstitial.At(8, 310);
    EXPECT_NEAR(running.r, corner.r / 2, 10);
    EXPECT_NEAR(running.g, corner.g / 2, 10);
    EXPECT_FALSE(larktest::SameArea(folder + "/ad-interstitial.png", folder + "/ad-interstitial-later.png", 0,
                                    0, 480, 320))
        << "the town moves under the maker's interstitial";
    // The network's card in the middle, the town dimmed around it.
    EXPECT_TRUE(card.Near(370, 150, larktest::Colour{36, 41, 56}, 4));
    int dimmed = 0, compared = 0;
    for (int y = 4; y < 316; y += 12) {
        for (const int x : {8, 40, 440, 470}) {
            const larktest::Colour lit = town.At(x, y);
            const larktest::Colour dark = card.At(x, y);
            ++compared;
            dimmed += std::abs(dark.r - lit.r * 2 / 5) <= 10 && std::abs(dark.g - lit.g * 2 / 5) <= 10 &&
                              std::abs(dark.b - lit.b * 2 / 5) <= 10
                          ? 1
                          : 0;
        }
    }
    EXPECT_GE(dimmed, compared * 3 / 4) << dimmed << " of " << compared;
    // Paused: a second refresh later the town under the card has not moved.
    EXPECT_TRUE(larktest::SameArea(folder + "/ad-card.png", folder + "/ad-card-later.png", 0, 0, 480, 80));
    EXPECT_TRUE(larktest::SameArea(folder + "/ad-card.png", folder + "/ad-card-later.png", 0, 240, 480, 320));
    // Closed: the town goes on.
    EXPECT_FALSE(
        larktest::SameArea(folder + "/ad-after.png", folder + "/ad-after-later.png", 0, 0, 480, 320));
    EXPECT_FALSE(larktest::SameArea(folder + "/ad-card.png", folder + "/ad-after.png", 96, 80, 384, 240));
    // The alert box shows over the town.
    EXPECT_FALSE(
        larktest::SameArea(folder + "/ad-after-later.png", folder + "/no-free-cash.png", 140, 120, 340, 200));
}

}  // namespace
