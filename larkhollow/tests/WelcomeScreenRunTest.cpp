// The welcome screen and the cross-promotion page in headless runs against
// a larkserver the test starts. The configuration holds one marketing popup
// on the "launch" pointcut: the first launch downloads its page into the
// caches folder; the return from the background shows it over the paused
// town. The HUD's cross-promotion button opens the promotion page over the
// paused town; a page that cannot load closes at once with the no-connection
// alert. The welcome page's close link and the promotion page's back
// button take the player back to a town that moves again; the server keeps
// each page's query with the game's code and language.
// Its own binary: program runs are the costly tests.

#include <gtest/gtest.h>
#include <json/json.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "game/ads/agegate/AgeGate.h"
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

// The page card's colour as a shot holds it.
larktest::Colour CardColour() {
    const platform::Colour look = platform::PageCardLook::kCard;
    return {static_cast<int>(look.r * 255 + 0.5f), static_cast<int>(look.g * 255 + 0.5f),
            static_cast<int>(look.b * 255 + 0.5f)};
}

// A player past the tutorial (marketing popups wait for its end) with the
// story told, run in real time (the configuration and the pages arrive in
// its first seconds) with `script`, shots named PREFIX-page, PREFIX-page-later,
// PREFIX-closed and PREFIX-closed-later; the program's output.
class PageRun : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.start()) << server.lastError();
        larktest::TellStory(user, kDayStart);
        std::string out;
        ASSERT_TRUE(larktest::Larktool(
            dir,
            {"save", "build", std::string(LARK_USERS_DIR) + "/gameplayer-tutorial-done.json",
             user + "/documents/gameplayer"},
            out))
            << out;
        // The purchase notice was seen at an earlier start, so nothing of the
        // age gate lies over the scripted taps.
        game::ads::CStorage(user + "/documents/preferences").SetBool(game::ads::keys::kPurchaseNotice, true);
    }
    void TearDown() override { EXPECT_TRUE(server.stop()) << server.errorOutput(); }

    void PutAnswer(const std::string& key, const std::string& text) {
        Json::Value body(Json::objectValue);
        body["entries"][key] = text;
        ASSERT_TRUE(server.control("PUT", "/adserver/answers", body)) << server.lastError();
    }
    // The shots at frames 300, 340, 380 and 420 after `shift`; `opening` and
    // `closing` hold their own frames.
    std::string Run(const std::string& prefix, const std::string& opening,
                    const std::string& closing = "350 web tap Back to town\n", int shift = 0) {
        const std::string script = dir / (prefix + ".txt");
        const auto at = [shift](int frame) { return std::to_string(frame + shift); };
        std::ofstream(script) << opening << at(300) << " shot " << prefix << "-page\n"
                              << at(340) << " shot " << prefix << "-page-later\n"
                              << closing << at(380) << " shot " << prefix << "-closed\n"
                              << at(420) << " shot " << prefix << "-closed-later\n";
        const std::string shots = std::string(LARK_SHOT_DIR) + "/" + prefix + "-end.png";
        std::vector<std::string> args =
            larktest::HeadlessProgram({script, user, shots, kDayStart, at(440), "100", "480x320"});
        args.insert(args.end(), {"--server", server.servicesUrl(), "--ca-file", server.caFile()});
        std::string out;
        EXPECT_TRUE(larktest::RunToEnd(args, dir / (prefix + ".log"), out)) << out;
        return out;
    }
    Json::Value Queries(const std::string& script) {
        Json::Value kept;
        EXPECT_TRUE(server.control("GET", "/adserver/queries?script=" + script, Json::Value(), &kept));
        return kept["queries"];
    }
    // The page's card over the paused town, then the town moving again.
    static void ExpectPageOverPausedTown(const std::string& prefix, const std::string& out) {
        const std::string folder = std::string(LARK_SHOT_DIR) + "/" + prefix;
        const larktest::Shot shown(folder + "-page.png");
        const larktest::Shot shownLater(folder + "-page-later.png");
        const larktest::Shot closed(folder + "-closed.png");
        const larktest::Shot closedLater(folder + "-closed-later.png");
        ASSERT_TRUE(shown.Valid() && shownLater.Valid() && closed.Valid() && closedLater.Valid());
        const larktest::Colour card = CardColour();
        EXPECT_TRUE(shown.Near(240, 250, card, 4)) << "the page's card in the middle\n" << out;
        EXPECT_FALSE(closed.Near(240, 250, card, 4)) << "closed\n" << out;
        EXPECT_EQ(Changed(shown, shownLater), 0) << "the town holds still under the page";
        EXPECT_GT(Changed(closed, closedLater), 20) << "the town moves again";
    }

    larkserver_test::ServerFixture server;
    const kesto_test::TempDir dir;
    const std::string user = dir / "user";
};

TEST_F(PageRun, AMarketingPopupShowsItsPageOverThePausedTownUntilClosed) {
    const std::string text = R"({"expiry": "", "offline_store": {"prices": []},
        "pointcut_actions": [{"id": "spring_popup", "type": "popup", "frequency": 1.0,
          "popup_id": "spring", "limit": [{"max": 3, "interval": 100000000}],
          "pointcuts": [{"name": "launch"}]}]})";
    Json::Value config;
    std::string error;
    std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
    ASSERT_TRUE(reader->parse(text.data(), text.data() + text.size(), &config, &error)) << error;
    Json::Value configs(Json::objectValue);
    configs["configs"].append(config);
    ASSERT_TRUE(server.control("PUT", "/configs", configs)) << server.lastError();
    PutAnswer("ads/splashscreen_view.php#spring_EN",
              R"({"title": "Spring festival", "links": [["Back to town", "exit:"]], "etag": "s1"})");
    const std::string out = Run("welcome", "240 pause\n260 foreground\n261 active\n");

    const Json::Value queries = Queries("ads/splashscreen_view.php");
    ASSERT_GE(queries.size(), 1u) << out;
    EXPECT_EQ(Value(queries[0], "id"), "spring");
    EXPECT_EQ(Value(queries[0], "lg"), "EN");
    EXPECT_EQ(Value(queries[0], "from"), "BRMR");
    struct stat info {};
    EXPECT_EQ(::stat((user + "/caches/ws_spring_EN.html").c_str(), &info), 0) << "the page is cached";
    // Shown once, though its limit allows more: the start's launch, still
    // waiting for the marketing engine, went with the return's.
    std::size_t shows = 0;
    for (std::size_t at = out.find("should start:file://"); at != std::string::npos;
         at = out.find("should start:file://", at + 1))
        ++shows;
    EXPECT_EQ(shows, 1u) << out;
    ExpectPageOverPausedTown("welcome", out);
}

// The HUD's cross-promotion button: data/gui's town HUD, under the info bar,
// centred at (60, 122) of 960x640. The page's back button: the phone's
// landscape frame's top right, (427.5, 16) 36 x 34 of 480x320; the header
// picture 457 x 298 about the middle, the card 59 below the top.
TEST_F(PageRun, TheHudButtonOpensThePromotionPageOverThePausedTown) {
    LARK_TEST_SET_ONLY();
    PutAnswer("freemium/ifreemium.php", R"({"title": "More games", "links": [["Back to town", "exit:"]]})");
    // The town takes touches only some seconds after its first frame.
    const std::string out =
        Run("promotion", "400 down 1 30 61\n402 up 1 30 61\n", "510 down 1 445 33\n512 up 1 445 33\n", 160);
    const Json::Value queries = Queries("freemium/ifreemium.php");
    ASSERT_EQ(queries.size(), 1u) << out;
    EXPECT_EQ(Value(queries[0], "from"), "BRMR") << "the game's code";
    EXPECT_EQ(Value(queries[0], "lg"), "EN");
    ExpectPageOverPausedTown("promotion", out);
    // The frame around the card, in its placeholders' colours (data/FREEMIUMIGP_RES/frame.json,
    // four bits a channel): the header's band above the card, the back button at its top right.
    const std::string folder = std::string(LARK_SHOT_DIR) + "/promotion";
    const larktest::Shot shown(folder + "-page.png");
    const larktest::Shot closed(folder + "-closed.png");
    const larktest::Colour header = {0x33, 0x66, 0x88}, back = {0xaa, 0x33, 0x33};
    EXPECT_TRUE(shown.Near(240, 30, header)) << "the header over the town, above the card";
    EXPECT_TRUE(shown.Near(16, 150, {0x11, 0x33, 0x44})) << "the header's dark rim beside the card";
    EXPECT_TRUE(shown.Near(430, 20, back)) << "the back button";
    EXPECT_FALSE(closed.Near(240, 30, header)) << "the frame goes with the page";
    EXPECT_FALSE(closed.Near(430, 20, back));
}

// The promotion page's request cut off: the page closes at once, the
// no-connection alert over the town in the game's alert box.
TEST_F(PageRun, APromotionPageThatCannotLoadClosesWithTheNoConnectionAlert) {
    ASSERT_GT(server.addScript(R"({"path": "/redir/freemium/*", "close": true})"), 0);
    const std::string script = dir / "failed.txt";
    std::ofstream(script) << "400 down 1 30 61\n402 up 1 30 61\n"
                          << "460 shot promotion-failed\n"
                          << "461 alert 0\n"
                          << "480 shot promotion-failed-after\n";
    const std::string shots = std::string(LARK_SHOT_DIR) + "/promotion-failed-end.png";
    std::vector<std::string> args =
        larktest::HeadlessProgram({script, user, shots, kDayStart, "490", "100", "480x320"});
    args.insert(args.end(), {"--server", server.servicesUrl(), "--ca-file", server.caFile()});
    std::string out;
    ASSERT_TRUE(larktest::RunToEnd(args, dir / "failed.log", out)) << out;
    EXPECT_NE(out.find("larkhollow: Error:"), std::string::npos) << "the load failed\n" << out;
    const std::string folder = std::string(LARK_SHOT_DIR) + "/promotion-failed";
    const larktest::Shot failed(folder + ".png");
    const larktest::Shot after(folder + "-after.png");
    ASSERT_TRUE(failed.Valid() && after.Valid());
    // The game's alert box, 280 x 120 in the middle of 480x320. The town's
    // quest bubbles are within a few levels of its colour and drift with the
    // camera, so the box is judged by how much of its rectangle has it.
    const larktest::Colour box = {0xf4, 0xee, 0xdc};
    const int area = 280 * 120;
    EXPECT_GT(failed.Count(100, 100, 380, 220, box, 6), area * 3 / 5) << "the alert over the town\n" << out;
    EXPECT_LT(after.Count(100, 100, 380, 220, box, 6), area / 3) << "its button pressed, it is gone";
    const larktest::Colour card = CardColour();
    EXPECT_FALSE(failed.Near(240, 250, card, 4)) << "the page closed at once";
}

}  // namespace
