// The program's web services in a headless run against a larkserver the
// test starts: the input script opens a test page over the town, taps a
// link to a second page and closes it with its "exit:" link. The server
// logs each page once, in order; the shot taken while the page is up shows
// the town, dimmed, around the page's card; once it is closed the town
// shows again, undimmed, and goes on. An until line waits for a page's words.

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
#include "platform/web/OverlayPainter.h"
#include "server/testing/ServerFixture.h"

namespace {

constexpr long long kDayStart = 1800000000000LL;

// A script answering `path` with an HTML page.
std::string PageScript(const std::string& path, const std::string& html) {
    Json::Value script(Json::objectValue);
    script["path"] = path;
    script["status"] = 200;
    script["headers"]["Content-Type"] = "text/html";
    script["body"] = html;
    return Json::FastWriter().write(script);
}

larktest::Colour Expected(platform::Colour c) {
    return {static_cast<int>(c.r * 255 + 0.5f), static_cast<int>(c.g * 255 + 0.5f),
            static_cast<int>(c.b * 255 + 0.5f)};
}

TEST(WebPageRunTest, ATestPageOverTheTownDimsItUntilClosed) {
    larkserver_test::ServerFixture server;
    ASSERT_TRUE(server.start()) << server.lastError();
    ASSERT_GT(server.addScript(PageScript("/promo/card",
                                          "<title>Offer</title><p>Three free gifts wait in the town hall.</p>"
                                          "<a href='/promo/next'>Next</a> <a href='exit:'>Close</a>")),
              0);
    ASSERT_GT(server.addScript(PageScript("/promo/next",
                                          "<title>Second page</title><p>More</p><a href='exit:'>Close</a>")),
              0);
    const kesto_test::TempDir dir;
    const std::string user = dir / "user";
    larktest::TellStory(user, kDayStart);
    const std::string script = dir / "web.txt";
    // The frames run unpaced while the pages load over the network: each
    // page gets a thousand refreshes (the game is paused under it, so they
    // cost little) before its shot.
    std::ofstream(script) << "200 shot web-town\n"
                          << "201 web open " << server.servicesUrl() << "/promo/card\n"
                          << "1200 shot web-card\n"
                          << "1201 web tap Next\n"
                          << "2200 shot web-next\n"
                          << "2201 web tap Close\n"
                          << "2260 shot web-after\n";
    const std::string shots = std::string(LARK_SHOT_DIR) + "/web-end.png";
    std::vector<std::string> args =
        larktest::HeadlessProgram({script, user, shots, kDayStart, "2270", "100", "480x320"});
    args.insert(args.end(), {"--server", server.servicesUrl(), "--ca-file", server.caFile()});
    std::string out;
    ASSERT_TRUE(larktest::RunToEnd(args, dir / "run.log", out)) << out;
    EXPECT_EQ(out.find("found nothing"), std::string::npos) << out;

    std::vector<std::string> pages;
    for (const auto& seen : server.requests())
        if (seen.path.rfind("/promo/", 0) == 0) pages.push_back(seen.method + " " + seen.path);
    EXPECT_EQ(pages, (std::vector<std::string>{"GET /promo/card", "GET /promo/next"}));
    EXPECT_TRUE(server.stop()) << server.errorOutput();

    const std::string folder = LARK_SHOT_DIR;
    const larktest::Shot town(folder + "/web-town.png");
    const larktest::Shot card(folder + "/web-card.png");
    const larktest::Shot next(folder + "/web-next.png");
    const larktest::Shot after(folder + "/web-after.png");
    ASSERT_TRUE(town.Valid() && card.Valid() && next.Valid() && after.Valid());
    // The card covers the middle three quarters: (60, 40) to (420, 280).
    // Around it the town shows at half its brightness (the kept frame is
    // the one the game drew a refresh after the town's shot: a few pixels
    // of it moved).
    int dimmed = 0, compared = 0;
    double litSum = 0.0, darkSum = 0.0;
    for (int y = 4; y < 316; y += 12) {
        for (const int x : {8, 30, 440, 470}) {
            const larktest::Colour lit = town.At(x, y);
            const larktest::Colour dark = card.At(x, y);
            ++compared;
            litSum += lit.r + lit.g + lit.b;
            darkSum += dark.r + dark.g + dark.b;
            dimmed += std::abs(dark.r - lit.r / 2) <= 8 && std::abs(dark.g - lit.g / 2) <= 8 &&
                              std::abs(dark.b - lit.b / 2) <= 8
                          ? 1
                          : 0;
        }
    }
    EXPECT_GE(dimmed, compared * 3 / 4) << dimmed << " of " << compared;
    EXPECT_NEAR(darkSum / litSum, 0.5, 0.05);
    // The card, its title's ink in its heading, the link boxes under its
    // text, where the look lays them out.
    const platform::Rect frame{60, 40, 360, 240};
    using Look = platform::PageCardLook;
    const platform::PageCardParts parts =
        platform::LayOutPageCard(frame, true,
                                 platform::PageCardTextLines("Three free gifts wait in the town hall.",
                                                             frame.width - 2 * Look::kPadding),
                                 2);
    ASSERT_EQ(parts.links.size(), 2u);
    const int cardX = static_cast<int>(frame.x + frame.width) - 8;
    EXPECT_TRUE(
        card.Near(cardX, static_cast<int>(parts.text.y + parts.text.height / 2), Expected(Look::kCard), 4));
    const int titleTop = static_cast<int>(parts.title.y),
              titleFoot = static_cast<int>(parts.title.y + parts.title.height);
    int ink = 0;
    for (int y = titleTop; y < titleFoot; ++y)
        for (int x = static_cast<int>(parts.title.x); x < static_cast<int>(parts.title.x + parts.title.width);
             ++x)
            ink += card.Near(x, y, Expected(Look::kTitle), 30) ? 1 : 0;
    EXPECT_GT(ink, 50);
    for (const platform::Rect& link : parts.links)
        EXPECT_TRUE(card.Near(static_cast<int>(link.x + link.width) - 8,
                              static_cast<int>(link.y + link.height * 0.75f), Expected(Look::kLinkBox), 4));
    // The second page's title is another text.
    EXPECT_FALSE(larktest::SameArea(folder + "/web-card.png", folder + "/web-next.png",
                                    static_cast<int>(parts.title.x), titleTop,
                                    static_cast<int>(parts.title.x + parts.title.width), titleFoot));
    // Closed: the town again, at full brightness.
    int lit = 0;
    for (int y = 4; y < 316; y += 12) {
        for (const int x : {8, 30, 440, 470}) lit += after.Near(x, y, town.At(x, y), 24) ? 1 : 0;
    }
    EXPECT_GE(lit, compared * 8 / 10) << lit << " of " << compared;
}

// An input script's "until ... web" line holds the script until the page on
// top shows its words (a title, its text, a link): each page is waited for,
// and words the page on top does not hold fail the run at the until's limit.
TEST(WebPageRunTest, AnUntilWaitsForTheWordsOfThePageOnTop) {
    larkserver_test::ServerFixture server;
    ASSERT_TRUE(server.start()) << server.lastError();
    ASSERT_GT(server.addScript(PageScript("/promo/card",
                                          "<title>Offer</title><p>Three free gifts wait in the town hall.</p>"
                                          "<a href='/promo/next'>Next</a>")),
              0);
    ASSERT_GT(server.addScript(PageScript("/promo/next", "<title>Second page</title><p>More</p>")), 0);
    const kesto_test::TempDir dir;
    const std::string user = dir / "user";
    larktest::TellStory(user, kDayStart);
    const std::string script = dir / "web.txt";
    std::ofstream(script) << "200 web open " << server.servicesUrl() << "/promo/card\n"
                          << "+1 until 3000 web free gifts wait\n"
                          << "+1 web tap Next\n"
                          << "+1 until 3000 web Second page\n"
                          << "+1 until 40 web free gifts wait\n";
    std::vector<std::string> args =
        larktest::HeadlessProgram({script, user, "", kDayStart, "3600", "100", "480x320"});
    args.insert(args.end(), {"--server", server.servicesUrl(), "--ca-file", server.caFile()});
    std::string out;
    EXPECT_FALSE(larktest::RunToEnd(args, dir / "run.log", out)) << out;
    EXPECT_TRUE(server.stop()) << server.errorOutput();
    EXPECT_NE(out.find("host: \"web free gifts wait\" shown at refresh"), std::string::npos) << out;
    EXPECT_NE(out.find("host: \"web Second page\" shown at refresh"), std::string::npos) << out;
    EXPECT_NE(out.find("no frame showed \"web free gifts wait\" by refresh"), std::string::npos) << out;
    EXPECT_EQ(out.find("found nothing"), std::string::npos) << out;
}

}  // namespace
