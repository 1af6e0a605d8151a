// The maker's HTML interstitial on the headless web view against a
// larkserver the test starts: the page's address and query, the link
// policy of its special links, a page that cannot load, and the layout.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/ads/controller/tests/AdControllerFixture.h"

namespace {

using namespace game::ads;

// The test is the interstitial's delegate itself and writes each call into heard as a word and the
// page's type, so one comparison checks which calls came, in what order and for which type. Open()
// brings a page with chosen links onto the screen and empties the list, which leaves a test with
// just the events of its own action.
class OrvelleInterstitialTest : public adtest::ControllerTest, public OrvelleInterstitialDelegate {
protected:
    void SetUp() override {
        ControllerTest::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone, so without this
        // check the next line could use an interstitial that was not made.
        if (HasFatalFailure()) return;
        interstitial->SetDelegate(this);
    }
    void OrvelleInterstitialDidFinishLoading(int type) override {
        heard.push_back("loaded " + std::to_string(type));
    }
    void OrvelleInterstitialDidFailToLoad(int type) override {
        heard.push_back("failed " + std::to_string(type));
    }
    void OrvelleInterstitialEnded(int type) override { heard.push_back("ended " + std::to_string(type)); }
    // Opens a page of `type` holding `links`, up to its first load.
    void Open(int type, const std::string& pageLinks) {
        // The page has to be on the server before the show asks for it.
        SetPage(InterstitialPagePath(type), pageLinks);
        heard.clear();
        ASSERT_TRUE(interstitial->ShowOnView(0, "BRMR", "1.2.3", type));
        ASSERT_TRUE(PumpUntil([&] { return interstitial->IsOnScreen(); }));
        // Exactly one load event and nothing else; the list is then emptied for the caller.
        ASSERT_EQ(heard, std::vector<std::string>{"loaded " + std::to_string(type)});
        heard.clear();
    }
    std::vector<std::string> heard;
};

TEST_F(OrvelleInterstitialTest, ThePagesSpecialLinksActAsThePolicySays) {
    struct Case {
        const char* href;
        bool staysOpen;
        const char* opened;  // what went outside; empty: nothing
        const char* link;    // the link command run; empty: none
        std::vector<std::string> heard;
    };
    // "link:" and "play:" open the address behind the prefix outside; the first closes the page,
    // the second leaves it open. A refused target changes only the opening: "link:file:" still
    // closes and "play:javascript:" still stays. "unavailable:" reports the end before the
    // failure, and that order is checked.
    const Case cases[] = {
        {"itms-apps://store.example/app/1", false, "itms-apps://store.example/app/1", "", {"ended 0"}},
        {"link:https://example.org/page?x=1", false, "https://example.org/page?x=1", "", {"ended 0"}},
        {"play:https://example.org/video", true, "https://example.org/video", "", {}},
        {"exit:", false, "", "", {"ended 0"}},
        {"unavailable:", false, "", "", {"ended 0", "failed 0"}},
        {"goto:shop_decorations", false, "", "shop_decorations", {"ended 0"}},
        {"link:file:///etc/passwd", false, "", "", {"ended 0"}},
        {"link:javascript:x", false, "", "", {"ended 0"}},
        {"play:javascript:alert(1)", true, "", "", {}},
        {"javascript:x", true, "", "", {}},
        {"file:///etc/passwd", true, "", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.href);
        Open(0, std::string(R"([["Tap", ")") + c.href + "\"]]");
        opened.clear();
        links.clear();
        ASSERT_TRUE(interstitial->View()->TapLink("Tap"));
        // Several cases expect that nothing happens, so late events get time to arrive before the
        // lists are compared.
        Settle(10);
        EXPECT_EQ(interstitial->IsInInterstitial(), c.staysOpen);
        // The first character tells an empty string from an address. An empty one has to become an
        // empty list, as a list holding one empty string would not match.
        EXPECT_EQ(opened, *c.opened != 0 ? std::vector<std::string>{c.opened} : std::vector<std::string>{});
        EXPECT_EQ(links, *c.link != 0 ? std::vector<std::string>{c.link} : std::vector<std::string>{});
        EXPECT_EQ(heard, c.heard);
        // One page at a time can be shown, so a page left open would make the next case's show
        // fail. The event this causes is wiped by the clear in Open().
        if (c.staysOpen) interstitial->QuitInterstitial();
    }
    EXPECT_FALSE(Logged("passwd?")) << "refusals are logged without their query";
    EXPECT_TRUE(Logged("Interstitial: refused"));
}

TEST_F(OrvelleInterstitialTest, ThePageQueryCarriesTheDeviceAndItsDefaults) {
    SetPage("freecash/rv_view.php", R"([["Close", "exit:"]])");
    // The empty strings and language 12 bring out the defaults: from=XXXX, game_ver=x.x.x and
    // lg=EN.
    ASSERT_TRUE(interstitial->ShowOnView(12, "", "", 2));
    EXPECT_FALSE(interstitial->ShowOnView(0, "BRMR", "1.2.3", 1)) << "one page at a time";
    EXPECT_EQ(interstitial->Type(), 2) << "the second show changes nothing";
    ASSERT_TRUE(PumpUntil([&] { return interstitial->IsOnScreen(); }));
    const Json::Value kept = Queries("?script=freecash/rv_view.php");
    // Also shows that the refused second show sent no request of its own for this page.
    ASSERT_EQ(kept.size(), 1u);
    const std::string expected =
        "from=XXXX&country=DE&lg=EN&udid=" + adtest::Device().macUpper +
        "&d=x86_64&f=6.1.0-test&game_ver=x.x.x&ver=1.0.0&width=768&height=1024&idfa=" +
        adtest::Device().advertisingId + "&idfv=" + adtest::Device().vendorId;
    EXPECT_EQ(kept[0]["query"].asString(), expected);
    // Finding the prefix at position 0 means that the address starts with it. The address carries
    // the query packed behind data=, so the plain text is compared as the server kept it.
    EXPECT_EQ(interstitial->Url().rfind(online.redirectServer + "/redir/freecash/rv_view.php?data=", 0), 0u);
    // A type without a page of its own falls back to the common page, and language 10 falls back
    // to EN.
    EXPECT_STREQ(InterstitialPagePath(7), "ads/interstitial_view.php");
    EXPECT_STREQ(InterstitialLanguageCode(10), "EN");
}

TEST_F(OrvelleInterstitialTest, APageThatCannotLoadClosesWithAFailureAndALaterShowWorks) {
    // Nothing listens on this port, so the load fails without help from the server. Make() builds
    // a new interstitial, which is why the delegate is set again after each call.
    Make("https://127.0.0.1:" + std::to_string(larkserver_test::ServerFixture::closedPort()));
    interstitial->SetDelegate(this);
    ASSERT_TRUE(interstitial->ShowOnView(0, "BRMR", "1.2.3", 0));
    ASSERT_TRUE(PumpUntil([&] { return !heard.empty(); }));
    // A page that did not load reports its failure alone, with no "ended", unlike the
    // "unavailable:" link of a page that was shown.
    EXPECT_EQ(heard, std::vector<std::string>{"failed 0"});
    EXPECT_FALSE(interstitial->IsInInterstitial());
    EXPECT_TRUE(Logged("Error:"));
    Make(online.redirectServer);
    interstitial->SetDelegate(this);
    Open(0, R"([["Close", "exit:"]])");
    EXPECT_TRUE(interstitial->IsInInterstitial());
}

TEST_F(OrvelleInterstitialTest, ThePageIsLaidOutInLandscapeForEveryOrientation) {
    Open(0, R"([["Close", "exit:"]])");
    struct Case {
        int orientation;
        float turn;  // the container's turn: +90 degrees but for 4
    };
    for (const Case& c : {Case{1, 1.0f}, Case{2, 1.0f}, Case{3, 1.0f}, Case{4, -1.0f}}) {
        SCOPED_TRACE(c.orientation);
        interstitial->OrientationChanged(c.orientation);
        const platform::Rect page = views.Frame(interstitial->PageView());
        // The page keeps its landscape size in the container's own coordinates. The quarter turn
        // swaps the sides, so 1024 by 768 covers the screen as 768 by 1024.
        EXPECT_EQ(page.width, 1024.0f);
        EXPECT_EQ(page.height, 768.0f);
        const platform::Rect screen = views.ScreenRect(interstitial->Container());
        EXPECT_NEAR(screen.x, 0.0f, 0.01f);
        EXPECT_NEAR(screen.y, 0.0f, 0.01f);
        EXPECT_NEAR(screen.width, 768.0f, 0.01f) << "the turned container covers the portrait screen";
        EXPECT_NEAR(screen.height, 1024.0f, 0.01f);
        const platform::Affine turn = views.Transform(interstitial->Container());
        // The b of the transform is the sine of the turn: 1 at +90 degrees, -1 at -90. The covered
        // rectangle is the same for both, so this check alone tells them apart.
        EXPECT_NEAR(turn.b, c.turn, 1e-5f);
        EXPECT_NEAR(views.Centre(interstitial->Container()).x, 384.0f, 0.01f);
        const platform::Rect shown = interstitial->View()->Frame();
        // The card has three quarters of the page's size, 768 by 576, and is centred across it:
        // (1024 - 768) / 2 = 128.
        EXPECT_EQ(shown.x, 128.0f) << "the card of the page's content, inset";
        EXPECT_EQ(shown.width, 768.0f);
        EXPECT_EQ(shown.height, 576.0f);
    }
}

TEST(PageLinks, TheLinkPolicyClassifiesAddresses) {
    struct Case {
        const char* url;
        PageLinkAction action;
    };
    // Plain http loads from the loopback address but not from example.org. The special links are
    // told by their prefix alone, so "play:x" is kPlay whatever follows; the target is judged when
    // it is to be opened. Unknown schemes and an empty address are refused.
    const Case cases[] = {
        {"https://example.org/", PageLinkAction::kLoad},
        {"http://127.0.0.1:8080/x", PageLinkAction::kLoad},
        {"http://example.org/", PageLinkAction::kRefuse},
        {"about:blank", PageLinkAction::kLoad},
        {"itms-apps://a/b", PageLinkAction::kStore},
        {"link:https://x", PageLinkAction::kLinkOut},
        {"play:x", PageLinkAction::kPlay},
        {"exit:", PageLinkAction::kExit},
        {"unavailable:", PageLinkAction::kUnavailable},
        {"goto:shop", PageLinkAction::kGoto},
        {"file:///etc/passwd", PageLinkAction::kRefuse},
        {"javascript:x", PageLinkAction::kRefuse},
        {"data:text/html,x", PageLinkAction::kRefuse},
        {"", PageLinkAction::kRefuse},
    };
    for (const Case& c : cases) EXPECT_EQ(ClassifyPageLink(c.url), c.action) << c.url;
}

}  // namespace
