/*
 * Checks the shell's links at two levels. The first tests call the pure link builders and the
 * server-link rule with fixed values; the fixture tests launch the shell against a local server
 * and follow a link from the Open call, through the request the server sees, to what the fake
 * device opens or the popup log records. A lookup is asynchronous, so these tests script the
 * server, make the call, run Answer and only then look at the results.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "app/DeviceQueries.h"
#include "app/MainThread.h"
#include "app/ShellLinks.h"
#include "app/testing/LinkFakes.h"
#include "app/testing/ShellFakes.h"
#include "server/testing/ServerFixture.h"

namespace shell_test {
namespace {

// The device, firmware and udid hold a space, '&', '=' and ':' on purpose: unencoded, the firmware
// "6.1&x=1" would end its own parameter and add one named x.
app::LinkIdentity Identity() {
    app::LinkIdentity id;
    id.gameCode = "BRMR";
    id.version = "1.2.0";
    id.language = "EN";
    id.country = "XX";
    id.device = "PC Box";
    id.firmware = "6.1&x=1";
    id.udid = "AA:BB";
    id.idfa = "00000000-0000-0000-0000-000000000000";
    id.idfv = "LANG";
    return id;
}

TEST(ShellLinksTest, LinksCarryTheQueryTextsWithEncodedValues) {
    const app::LinkIdentity id = Identity();
    EXPECT_EQ(
        app::BuildReviewLink("https://h", id),
        "https://h/redir/?from=BRMR&op=IPHO&pp=1&t=review&game=BRMR&ver=1.2.0&lg=EN&country=XX&d=PC%20Box"
        "&f=6.1%26x%3D1&udid=AA%3ABB&ctg=GAME_REVIEW&idfa=00000000-0000-0000-0000-000000000000&idfv=LANG");
    EXPECT_EQ(app::BuildPromotionLink("https://h", id, "XY Z", "PUSH_R"),
              "https://h/redir/?from=BRMR&op=IPHO&game=XY%20Z&ctg=PUSH_R&pp=1&ver=1.2.0&lg=EN&country=XX"
              "&d=PC%20Box&f=6.1%26x%3D1&udid=AA%3ABB&idfa=00000000-0000-0000-0000-000000000000&idfv=LANG");
    EXPECT_EQ(app::BuildPrivacyLink("https://h", "BRMI"), "https://h/redir/?from=BRMI&op=IPHO&ctg=PRIVACY");
    // With 6 as the version number the last two values are left out of the link although they are
    // passed; with 7 below they appear as idfa and idfv.
    EXPECT_EQ(app::BuildCrossPromoCheckLink("https://h", "G&1", "AA:BB", 6, "A", "V"),
              "https://h/redir/check_udid.php?game=G%261&udid=AA%3ABB");
    EXPECT_EQ(app::BuildCrossPromoCheckLink("https://h", "G1", "AA:BB", 7, "A/1", "V"),
              "https://h/redir/check_udid.php?game=G1&udid=AA%3ABB&idfa=A%2F1&idfv=V");
}

TEST(ShellLinksTest, OnlyHttpsAndStoreLinksFromAServerAreAllowed) {
    const struct {
        const char* link;
        bool allowed;
    } cases[] = {{"https://store.example/app/1", true}, {"itms-apps://itunes.example/app", true},
                 {"http://store.example/app", false},   {"file:///etc/passwd", false},
                 {"javascript:alert(1)", false},        {"https://", false},
                 {"https://a.example/ x", false},       {"--help https://a", false}};
    for (const auto& c : cases) EXPECT_EQ(app::IsAllowedServerLink(c.link), c.allowed) << c.link;
}

}  // namespace
}  // namespace shell_test

namespace shell_test {
namespace {

class ShellLinkFunctionsTest : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        // The server must run before its address is read for the redirect host below. A failed
        // assertion here leaves SetUp at once, and the test body is then skipped, but TearDown
        // still runs.
        ASSERT_TRUE(server.start()) << server.lastError();
        neighbours.Install(services);
        device.freeBytes = 1ull << 30;
        Launch();
        app::SetRedirectHost(server.bootstrapUrl());
    }
    void TearDown() override {
        // The host is set through a free function and not held by the fixture, so it is reset
        // here, before the server it points to stops.
        app::SetRedirectHost(std::string());
        EXPECT_TRUE(server.stop()) << server.lastError();
        ShellFixture::TearDown();
    }
    // Call this after an Open function that asks the server: until it has run, neither the opened
    // link nor the alert can be relied on.
    void Answer() {
        RunLoopUntilAnswered([] { return app::HasPendingLinkRequests(); });
    }
    // The request the server saw last.
    std::string LastTarget() {
        const auto seen = server.requests();
        // With no request seen, the empty text makes a test's search fail cleanly, where back() on
        // an empty list would be undefined.
        return seen.empty() ? std::string() : seen.back().target;
    }
    larkserver_test::ServerFixture server;
};

TEST_F(ShellLinkFunctionsTest, PromotionLinksCarryTheShellsValuesAndAFailureShowsTheAlert) {
    ASSERT_GT(server.addScript(R"({"path": "/redir/*", "status": 200, "body": "https://store.example/a"})"),
              0);
    shell.deviceModel = "Box 1";
    neighbours.languageIndex = 2;
    device.locale = "C";
    shell.promoGameCode = "OTHR";
    shell.promoCategory = "PUSH_R";
    app::OpenPromoLinkFromPush();
    Answer();
    ASSERT_EQ(server.requests().size(), 1u);
    const std::string link = LastTarget();
    // rfind with position 0 can match only at the start, so this is a prefix test. Language index
    // 2 gives "SP", and the game and category are the ones set on the shell above.
    EXPECT_EQ(link.rfind("/redir/?from=BRMR&op=IPHO&game=OTHR&ctg=PUSH_R&pp=1&ver=1.2.3a&lg=SP&", 0), 0u)
        << link;
    EXPECT_NE(link.find("&d=Box%201&f=6.1.0-18-amd64&udid="), std::string::npos) << link;
    EXPECT_EQ(device.opened, std::vector<std::string>{"https://store.example/a"});

    // The shell's promo values are still OTHR and PUSH_R, yet this link carries the game's own
    // code and the plain PUSH category.
    app::OpenOwnGamePromoLink();
    Answer();
    EXPECT_NE(LastTarget().find("game=BRMR&ctg=PUSH&"), std::string::npos);
    app::OpenRateLink();
    Answer();
    EXPECT_NE(LastTarget().find("&t=review&game=BRMR&"), std::string::npos);

    log->clear();
    // The old script matches the same path, so it is removed before the failing one is added.
    ASSERT_TRUE(server.clearScripts());
    ASSERT_GT(server.addScript(R"({"path": "/redir/*", "status": 503, "body": ""})"), 0);
    app::OpenGamePromoLink("G&x");
    // The alert waits for the answer, on the main thread.
    EXPECT_TRUE(log->empty());
    Answer();
    EXPECT_NE(LastTarget().find("game=G%26x&ctg=PUSH&"), std::string::npos);
    EXPECT_EQ(*log, Log{"AddPopup text of STR_ERROR_NO_CONN | text of STR_OK | "});
    // The push, own-game and rate links opened one address apiece; the 503 answer added none.
    EXPECT_EQ(device.opened.size(), 3u);

    // The alert's texts come from the text manager.
    EXPECT_EQ(app::GetLocalizedNSString("STR_OK"), "text of STR_OK");
    EXPECT_EQ(app::GetLocalizedNSString(nullptr), "");

    // The privacy link is opened directly.
    shell.isTablet = true;
    // No Answer call is needed: the device gets the redirect address itself, not a server's reply
    // to it. The tablet setting turns the sender code from BRMR into BRMI.
    app::OpenPrivacyPolicyURL();
    EXPECT_EQ(device.opened.back(), server.bootstrapUrl() + "/redir/?from=BRMI&op=IPHO&ctg=PRIVACY");
}

// The lookup's answer is the link; only what the server-link rule allows is opened.
TEST_F(ShellLinkFunctionsTest, ARedirectAnswerOpensOnlyAnAllowedLink) {
    struct Case {
        const char* body;  // as JSON text
        const char* opened;
    };
    const Case cases[] = {
        {R"(file:///etc/passwd)", ""},        {R"(javascript:alert(document.cookie))", ""},
        {R"(http://store.example/c)", ""},    {R"(https://store.example/b\r\n)", "https://store.example/b"},
        {R"(https://store.example/b d)", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        // Opened links pile up on the fake device, so without this a refused link would be
        // compared with those of earlier cases.
        device.opened.clear();
        ASSERT_TRUE(server.clearScripts());
        ASSERT_GT(server.addScript(std::string(R"({"path": "/redir/*", "status": 200, "body": ")") + c.body +
                                   "\"}"),
                  0);
        app::OpenRateLink();
        Answer();
        // An empty `opened` means that nothing may be opened, which is an empty list and not a
        // list holding one empty link.
        const std::vector<std::string> want =
            *c.opened != '\0' ? std::vector<std::string>{c.opened} : std::vector<std::string>{};
        EXPECT_EQ(device.opened, want);
    }
}

}  // namespace
}  // namespace shell_test
