// The welcome screen in a headless run against a larkserver the test starts,
// whose configuration holds one marketing popup on the "launch" pointcut:
// the first launch downloads its page into the caches folder; the return
// from the background shows it over the paused town, and its close link
// takes the player back to a town that moves again. The server keeps the
// page's query with the game's code, language and id.
// Its own binary: program runs are the costly tests.

#include <gtest/gtest.h>
#include <json/json.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "larkhollow/tests/MilestoneRun.h"
#include "larkhollow/tests/ProgramRun.h"
#include "larkhollow/tests/Screenshot.h"
#include "larkhollow/tests/StoryTold.h"
#include "larkhollow/tests/ToolRun.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "platform/web/OverlayPainter.h"
#include "server/testing/ServerFixture.h"

namespace {

constexpr long long kDayStart = 1800000000000LL;

std::string Value(const Json::Value& query, const std::string& key) {
    for (const Json::Value& pair : query["pairs"])
        if (pair[0].asString() == key) return pair[1].asString();
    return "(absent)";
}

// Points of a grid over the two shots that differ by more than a little
// (the paused town is drawn again each refresh, its blending a step apart).
int Changed(const larktest::Shot& a, const larktest::Shot& b) {
    int changed = 0;
    for (int y = 2; y < 320; y += 6)
        for (int x = 2; x < 480; x += 6) {
            const larktest::Colour p = a.At(x, y), q = b.At(x, y);
            if (std::abs(p.r - q.r) > 6 || std::abs(p.g - q.g) > 6 || std::abs(p.b - q.b) > 6) ++changed;
        }
    return changed;
}

TEST(WelcomeScreenRun, AMarketingPopupShowsItsPageOverThePausedTownUntilClosed) {
    larkserver_test::ServerFixture server;
    ASSERT_TRUE(server.start()) << server.lastError();
    const std::string text = R"({"expiry": "", "offline_store": {"prices": []},
        "pointcut_actions": [{"id": "spring_popup", "type": "popup", "frequency": 1.0,
          "popup_id": "spring", "limit": [{"max": 1, "interval": 100000000}],
          "pointcuts": [{"name": "launch"}]}]})";
    Json::Value config;
    std::string error;
    std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
    ASSERT_TRUE(reader->parse(text.data(), text.data() + text.size(), &config, &error)) << error;
    Json::Value configs(Json::objectValue);
    configs["configs"].append(config);
    ASSERT_TRUE(server.control("PUT", "/configs", configs)) << server.lastError();
    Json::Value page(Json::objectValue);
    page["entries"]["ads/splashscreen_view.php#spring_EN"] =
        R"({"title": "Spring festival", "links": [["Back to town", "exit:"]], "etag": "s1"})";
    ASSERT_TRUE(server.control("PUT", "/adserver/answers", page)) << server.lastError();

    const kesto_test::TempDir dir;
    const std::string user = dir / "user";
    larktest::TellStory(user, kDayStart);
    std::string out;
    // A player past the tutorial: marketing popups wait for its end.
    ASSERT_TRUE(
        larktest::Larktool(dir,
                           {"save", "build", std::string(LARK_USERS_DIR) + "/gameplayer-tutorial-done.json",
                            user + "/documents/gameplayer"},
                           out))
        << out;
    const std::string script = dir / "welcome.txt";
    // In real time: the configuration and the page arrive within the first seconds.
    std::ofstream(script) << "240 pause\n260 foreground\n261 active\n"
                          << "300 shot welcome-page\n"
                          << "340 shot welcome-page-later\n"
                          << "350 web tap Back to town\n"
                          << "380 shot welcome-closed\n"
                          << "420 shot welcome-closed-later\n";
    const std::string shots = std::string(LARK_SHOT_DIR) + "/welcome-end.png";
    std::vector<std::string> args =
        larktest::HeadlessProgram({script, user, shots, kDayStart, "440", "100", "480x320"});
    args.insert(args.end(), {"--realtime", "--server", server.servicesUrl(), "--ca-file", server.caFile()});
    ASSERT_TRUE(larktest::RunToEnd(args, dir / "run.log", out)) << out;

    Json::Value kept;
    ASSERT_TRUE(
        server.control("GET", "/adserver/queries?script=ads/splashscreen_view.php", Json::Value(), &kept));
    const Json::Value& queries = kept["queries"];
    ASSERT_GE(queries.size(), 1u) << out;
    EXPECT_EQ(Value(queries[0], "id"), "spring");
    EXPECT_EQ(Value(queries[0], "lg"), "EN");
    EXPECT_EQ(Value(queries[0], "from"), "BRMR");
    EXPECT_TRUE(server.stop()) << server.errorOutput();
    struct stat info {};
    EXPECT_EQ(::stat((user + "/caches/ws_spring_EN.html").c_str(), &info), 0) << "the page is cached";
    EXPECT_NE(out.find("create file:"), std::string::npos) << out;

    const std::string folder = LARK_SHOT_DIR;
    const larktest::Shot shown(folder + "/welcome-page.png");
    const larktest::Shot shownLater(folder + "/welcome-page-later.png");
    const larktest::Shot closed(folder + "/welcome-closed.png");
    const larktest::Shot closedLater(folder + "/welcome-closed-later.png");
    ASSERT_TRUE(shown.Valid() && shownLater.Valid() && closed.Valid() && closedLater.Valid());
    const larktest::Colour card = {static_cast<int>(platform::PageCardLook::kCard.r * 255 + 0.5f),
                                   static_cast<int>(platform::PageCardLook::kCard.g * 255 + 0.5f),
                                   static_cast<int>(platform::PageCardLook::kCard.b * 255 + 0.5f)};
    EXPECT_TRUE(shown.Near(240, 250, card, 4)) << "the page's card in the middle\n" << out;
    EXPECT_FALSE(closed.Near(240, 250, card, 4)) << "closed by its link\n" << out;
    EXPECT_EQ(Changed(shown, shownLater), 0) << "the town holds still under the page";
    EXPECT_GT(Changed(closed, closedLater), 20) << "the town moves again";
}

// The HUD's cross-promotion button (data/gui's town HUD: under the info
// bar, centred at (60, 122) of 960x640) opens the promotion page over the
// paused town; its close link takes the player back to a town that moves.
TEST(PromotionPageRun, TheHudButtonOpensThePromotionPageOverThePausedTown) {
    larkserver_test::ServerFixture server;
    ASSERT_TRUE(server.start()) << server.lastError();
    Json::Value page(Json::objectValue);
    page["entries"]["freemium/ifreemium.php"] =
        R"({"title": "More games", "links": [["Back to town", "exit:"]]})";
    ASSERT_TRUE(server.control("PUT", "/adserver/answers", page)) << server.lastError();
    const kesto_test::TempDir dir;
    const std::string user = dir / "user";
    larktest::TellStory(user, kDayStart);
    std::string out;
    ASSERT_TRUE(
        larktest::Larktool(dir,
                           {"save", "build", std::string(LARK_USERS_DIR) + "/gameplayer-tutorial-done.json",
                            user + "/documents/gameplayer"},
                           out))
        << out;
    const std::string script = dir / "promotion.txt";
    std::ofstream(script) << "240 down 1 30 61\n242 up 1 30 61\n"
                          << "300 shot promotion-page\n"
                          << "340 shot promotion-page-later\n"
                          << "350 web tap Back to town\n"
                          << "380 shot promotion-closed\n"
                          << "420 shot promotion-closed-later\n";
    const std::string shots = std::string(LARK_SHOT_DIR) + "/promotion-end.png";
    std::vector<std::string> args =
        larktest::HeadlessProgram({script, user, shots, kDayStart, "440", "100", "480x320"});
    args.insert(args.end(), {"--realtime", "--server", server.servicesUrl(), "--ca-file", server.caFile()});
    ASSERT_TRUE(larktest::RunToEnd(args, dir / "run.log", out)) << out;

    Json::Value kept;
    ASSERT_TRUE(
        server.control("GET", "/adserver/queries?script=freemium/ifreemium.php", Json::Value(), &kept));
    ASSERT_EQ(kept["queries"].size(), 1u) << out;
    EXPECT_EQ(Value(kept["queries"][0], "from"), "BRMR") << "the game's code";
    EXPECT_EQ(Value(kept["queries"][0], "lg"), "EN");
    EXPECT_TRUE(server.stop()) << server.errorOutput();

    const std::string folder = LARK_SHOT_DIR;
    const larktest::Shot shown(folder + "/promotion-page.png");
    const larktest::Shot shownLater(folder + "/promotion-page-later.png");
    const larktest::Shot closed(folder + "/promotion-closed.png");
    const larktest::Shot closedLater(folder + "/promotion-closed-later.png");
    ASSERT_TRUE(shown.Valid() && shownLater.Valid() && closed.Valid() && closedLater.Valid());
    const larktest::Colour card = {static_cast<int>(platform::PageCardLook::kCard.r * 255 + 0.5f),
                                   static_cast<int>(platform::PageCardLook::kCard.g * 255 + 0.5f),
                                   static_cast<int>(platform::PageCardLook::kCard.b * 255 + 0.5f)};
    EXPECT_TRUE(shown.Near(240, 250, card, 4)) << "the page's card\n" << out;
    EXPECT_FALSE(closed.Near(240, 250, card, 4)) << "closed by its link";
    EXPECT_EQ(Changed(shown, shownLater), 0) << "the town holds still under the page";
    EXPECT_GT(Changed(closed, closedLater), 20) << "the town moves again";
}

}  // namespace
