// The banner half of the ad controller against larkserver: the banner list
// walk over scripted answers and network outcomes, the strips' places in the
// view tree, the web banner's links and the video ad.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/ads/controller/tests/AdControllerFixture.h"

namespace {

using adtest::ControllerTest;
using game::ads::BannerLinkAction;
using platform::Rect;

void ExpectRect(const Rect& got, const Rect& want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 0.01f) << what;
    EXPECT_NEAR(got.y, want.y, 0.01f) << what;
    EXPECT_NEAR(got.width, want.width, 0.01f) << what;
    EXPECT_NEAR(got.height, want.height, 0.01f) << what;
}

class BannerTest : public ControllerTest {
protected:
    // The root view the shell adds the controller's view to: the landscape screen.
    void Root() {
        const platform::Size portrait =
            tablet ? platform::Size{768.0f, 1024.0f} : platform::Size{320.0f, 480.0f};
        root = views.Create({0.0f, 0.0f, portrait.height, portrait.width});
        views.AddSubview(root, controller->View());
    }
    void Banner(const std::string& list) {
        ASSERT_TRUE(SetAnswer("appleads.php#banner", list));
        ASSERT_TRUE(controller->ShowBanner(0, "BRMR", 0, 0, 4, 3));
    }
    void BannerPage(const std::string& pageLinks) { SetPage("ads/appleads_view.php", pageLinks); }
    int BannerPageQueries() { return static_cast<int>(Queries("?script=ads/appleads_view.php").size()); }
    bool Tried(const std::string& token) const {
        return Logged("showBannerUsingAdTypeEnumerator : " + token);
    }
    bool WebBannerShown() {
        return PumpUntil([this] { return controller->BannerIsVisible(); }) &&
               controller->WebBanner() != nullptr && !controller->WebBanner()->Hidden();
    }

    platform::ViewId root = 0;
};

// The walk over the banner lists: what shows, which kinds were tried.
TEST_F(BannerTest, BannerListWalk) {
    struct Case {
        const char* list;
        const char* outcomes;  // tokens whose banner loads
        int shownKind;         // 0: nothing shows
        int lastKind;          // adType when the walk ended
        std::vector<const char*> tried, untried;
    };
    const Case cases[] = {
        {"FLURRY|APPLE", "", 0, 4, {"FLURRY"}, {"APPLE"}},
        {"APPLE|TAPJOY|BURSTLY", "", 0, 5, {"APPLE", "TAPJOY", "BURSTLY"}, {}},
        {"NOPE|TAPJOY|APPLE", "APPLE", 1, 1, {"TAPJOY", "APPLE"}, {}},
        {"BURSTLY", "BURSTLY", 5, 5, {"BURSTLY"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        Make(online.redirectServer);
        Root();
        for (const char* token : {"APPLE", "TAPJOY", "BURSTLY"})
            SetOutcome(std::string(token) + "/banner",
                       std::string(c.outcomes).find(token) != std::string::npos ? R"({"outcome": "loaded"})"
                                                                                : R"({"outcome": "failed"})");
        Banner(c.list);
        if (c.shownKind != 0) {
            ASSERT_TRUE(PumpUntil([this] { return controller->BannerIsVisible(); }));
            EXPECT_NE(controller->NetworkBannerView(), 0u);
        } else {
            ASSERT_TRUE(
                PumpUntil([&] { return Tried(c.tried.back()) && controller->AdType() == c.lastKind; }));
            Settle();
            EXPECT_FALSE(controller->BannerIsVisible());
        }
        EXPECT_EQ(controller->AdType(), c.lastKind);
        for (const char* token : c.tried) EXPECT_TRUE(Tried(token)) << token;
        for (const char* token : c.untried) EXPECT_FALSE(Tried(token)) << token;
        // Hiding with nothing shown changes nothing, not even the kind.
        if (c.shownKind == 0) {
            controller->HideBanner();
            EXPECT_EQ(controller->AdType(), c.lastKind);
        } else {
            controller->HideBanner();
            EXPECT_FALSE(controller->BannerIsVisible());
            EXPECT_EQ(controller->AdType(), 0);
            EXPECT_EQ(controller->NetworkBannerView(), 0u);
        }
        logged.clear();
    }
    // The query went to the placement script with the device and the version.
    const Json::Value queries = Queries("?script=appleads.php");
    ASSERT_FALSE(queries.empty());
    const Json::Value& last = queries[queries.size() - 1];
    EXPECT_EQ(Value(last, "game_code"), "BRMR");
    EXPECT_EQ(Value(last, "game_ver"), "1.2.3");
    EXPECT_EQ(Value(last, "freecash"), "<absent>");
}

// Where each kind's strip lands: the bottom centre of the root, phone and tablet.
TEST_F(BannerTest, StripsSitAtTheBottomCentre) {
    struct Case {
        bool tablet;
        const char* list;
        Rect strip;
    };
    const Case cases[] = {
        {false, "ORVELLE", {80.0f, 270.0f, 320.0f, 50.0f}}, {false, "APPLE", {80.0f, 270.0f, 320.0f, 50.0f}},
        {true, "ORVELLE", {224.0f, 678.0f, 576.0f, 90.0f}}, {true, "APPLE", {148.0f, 678.0f, 728.0f, 90.0f}},
        {true, "BURSTLY", {148.0f, 678.0f, 728.0f, 90.0f}}, {true, "TAPJOY", {148.0f, 678.0f, 728.0f, 90.0f}},
    };
    BannerPage(R"([["Play", "goto:shop"]])");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.list) + (c.tablet ? " tablet" : " phone"));
        tablet = c.tablet;
        Make(online.redirectServer);
        Root();
        SetOutcome(std::string(c.list) + "/banner", R"({"outcome": "loaded"})");
        Banner(c.list);
        ASSERT_TRUE(PumpUntil([this] { return controller->BannerIsVisible(); }));
        ExpectRect(views.ScreenRect(controller->View()), c.strip, "controller view");
        if (std::string(c.list) == "ORVELLE")
            ExpectRect(controller->WebBanner()->Frame(), c.strip, "web banner");
        else
            ExpectRect(views.ScreenRect(controller->NetworkBannerView()), c.strip, "network strip");
    }
}

// The web banner's links, each from a freshly shown banner.
TEST_F(BannerTest, WebBannerLinks) {
    BannerPage(R"([["Shop", "goto:shop"], ["Away", "https://example.org/away?id=1"],
                  ["Plain video", "video:http://example.org/v"]])");
    Root();
    Banner("ORVELLE");
    ASSERT_TRUE(WebBannerShown());
    EXPECT_EQ(BannerPageQueries(), 1);

    // Asked twice: the first view stays.
    platform::WebView* first = controller->WebBanner();
    controller->ShowBannerUsingAdType(2);
    EXPECT_TRUE(Logged("orvelleAdView already displayed. Did you called hidebanner?"));
    EXPECT_EQ(controller->WebBanner(), first);

    // An outside link opens through the opener and reloads the banner.
    ASSERT_TRUE(controller->WebBanner()->TapLink("Away"));
    ASSERT_TRUE(PumpUntil([this] { return BannerPageQueries() == 2; }));
    EXPECT_EQ(opened, (std::vector<std::string>{"https://example.org/away?id=1"}));
    EXPECT_TRUE(controller->BannerIsVisible());

    // A "video:" address over plain http to another host starts nothing.
    ASSERT_TRUE(PumpUntil([this] { return !controller->WebBanner()->IsLoading(); }));
    ASSERT_TRUE(controller->WebBanner()->TapLink("Plain video"));
    Settle(10);
    EXPECT_FALSE(controller->IsInVideoAd());
    EXPECT_TRUE(Logged("orvelleAd: refused the video http://example.org/v"));

    // "goto:" runs the link command and hides the banner.
    ASSERT_TRUE(controller->WebBanner()->TapLink("Shop"));
    Settle(5);
    EXPECT_EQ(links, (std::vector<std::string>{"shop"}));
    EXPECT_FALSE(controller->BannerIsVisible());
    EXPECT_EQ(controller->WebBanner(), nullptr);
}

// The game hid the banner while it loaded: the shell took the view away, and
// the page that loads after stays off the screen.
TEST_F(BannerTest, AWebBannerLoadedAfterItsViewLeftStaysOffTheScreen) {
    BannerPage(R"([["Play", "goto:shop"]])");
    Root();
    Banner("ORVELLE");
    ASSERT_TRUE(PumpUntil([this] { return controller->WebBanner() != nullptr; }));
    controller->HideBanner();
    views.RemoveFromParent(controller->View());
    ASSERT_TRUE(PumpUntil([this] { return controller->BannerIsVisible(); }));
    EXPECT_TRUE(controller->WebBanner()->Hidden());
    EXPECT_EQ(stack.TopVisible(), nullptr);
}

TEST(BannerLinkPolicy, ClassifiesInTheOrderWritten) {
    const game::ads::BannerLinkBases bases{
        "https://ads.test", "https://site.test/", {"https://store.test/apps/"}};
    const std::pair<const char*, BannerLinkAction> cases[] = {
        {"https://store.test/apps/id1", BannerLinkAction::kStore},
        {"https://elsewhere.test/", BannerLinkAction::kOutside},
        {"https://ads.test/other", BannerLinkAction::kOutside},
        {"https://ads.test/redir/ads/ads_server_click?x", BannerLinkAction::kLoad},
        {"https://ads.test/redir/ads/appleads_view.php?data=1", BannerLinkAction::kLoad},
        {"https://ads.test/redir/?from=BRMR", BannerLinkAction::kLoad},
        {"https://ads.test/redir/ads/ads_server_video", BannerLinkAction::kLoad},
        {"https://site.test/signal-back?v=1", BannerLinkAction::kSignalBack},
        {"video:https://v.test/1", BannerLinkAction::kVideo},
        {"browser:x", BannerLinkAction::kLoad},
        {"goto:shop", BannerLinkAction::kGoto},
        {"javascript:alert(1)", BannerLinkAction::kOutside},
    };
    for (const auto& [url, action] : cases)
        EXPECT_EQ(game::ads::ClassifyBannerLink(url, bases), action) << url;
    EXPECT_TRUE(game::ads::IsVideoAddressAllowed("https://v.test/1"));
    EXPECT_TRUE(game::ads::IsVideoAddressAllowed("http://127.0.0.1:9/v"));
    EXPECT_FALSE(game::ads::IsVideoAddressAllowed("http://example.org/v"));
    EXPECT_FALSE(game::ads::IsVideoAddressAllowed("file:///etc/passwd"));
}

// The video ad's view and buttons on the portrait screen, orientations 1 to 4.
TEST(VideoAdLayout, TurnsToEachOrientation) {
    const platform::Size screen{320.0f, 480.0f};
    struct Case {
        int orientation;
        Rect close;
    };
    const Case cases[] = {{1, {267.0f, 0.0f, 53.0f, 50.0f}},
                          {2, {0.0f, 430.0f, 53.0f, 50.0f}},
                          {3, {270.0f, 427.0f, 50.0f, 53.0f}},
                          {4, {0.0f, 0.0f, 50.0f, 53.0f}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.orientation);
        game::ads::VideoAdLayout layout;
        ASSERT_TRUE(game::ads::LayOutVideoAd(c.orientation, screen, layout));
        platform::ViewTree views;
        const platform::ViewId view = views.Create(layout.bounds);
        views.SetCentre(view, layout.centre);
        views.SetTransform(view, layout.transform);
        const platform::ViewId close = views.Create(layout.close);
        views.AddSubview(view, close);
        ExpectRect(views.ScreenRect(view), {0.0f, 0.0f, 320.0f, 480.0f}, "video view");
        ExpectRect(views.ScreenRect(close), c.close, "close button");
    }
    game::ads::VideoAdLayout layout;
    EXPECT_FALSE(game::ads::LayOutVideoAd(0, screen, layout));
    EXPECT_FALSE(game::ads::LayOutVideoAd(5, screen, layout));
}

// The video ad from the web banner: its close button's images arrive, the
// watchdog's ticks after the page loaded do nothing, the close button ends it
// and reloads the banner; a page that never loads is closed with the alert.
TEST_F(BannerTest, VideoAd) {
    ASSERT_TRUE(SetAnswer("static/igp/video_close_button_off.png", "PNGOFF"));
    SetPage("ads/ads_server_video.php", R"([["Back", "exit:"]])");
    BannerPage(R"([["Watch", "video:)" + online.redirectServer + R"(/redir/ads/ads_server_video.php"]])");
    Root();
    Banner("ORVELLE");
    ASSERT_TRUE(WebBannerShown());
    ASSERT_TRUE(controller->WebBanner()->TapLink("Watch"));
    ASSERT_TRUE(
        PumpUntil([this] { return controller->IsInVideoAd() && !controller->VideoView()->IsLoading(); }));
    ASSERT_TRUE(PumpUntil([this] { return !views.ImageName(controller->VideoCloseButton()).empty(); }));
    EXPECT_FALSE(views.Hidden(controller->VideoCloseButton()));
    EXPECT_EQ(views.ImageName(controller->VideoCloseButton()),
              online.staticImages + "/igp/video_close_button_off.png");
    ExpectRect(views.ScreenRect(controller->VideoViewId()), {0.0f, 0.0f, 320.0f, 480.0f}, "video");
    for (int tick = 0; tick < 3; ++tick) {
        now += 20.0;
        Settle(3);
    }
    EXPECT_TRUE(controller->IsInVideoAd());
    EXPECT_TRUE(alerts.empty());
    const int before = BannerPageQueries();
    controller->DismissVideoAdAction();
    EXPECT_FALSE(controller->IsInVideoAd());
    EXPECT_EQ(controller->VideoViewId(), 0u);
    ASSERT_TRUE(PumpUntil([&] { return BannerPageQueries() == before + 1; }));

    // A page that has not loaded when the watchdog ticks is closed with the alert.
    ASSERT_TRUE(PumpUntil([this] { return !controller->WebBanner()->IsLoading(); }));
    ASSERT_TRUE(controller->WebBanner()->TapLink("Watch"));
    ASSERT_TRUE(controller->IsInVideoAd());
    now += 20.0;
    timers.Pump();
    EXPECT_FALSE(controller->IsInVideoAd());
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].substr(alerts[0].find('|')), "|OK");
}

// The paying-user gate: while its check runs no banner is asked for; a
// payer the server excludes from banners gets none.
TEST_F(BannerTest, PayingUserGate) {
    ASSERT_TRUE(SetAnswer("ads_server.php", R"({"banners": 1, "interstitials": 0})"));
    Root();
    controller->SetIsPAU(true);
    EXPECT_FALSE(controller->ShowBanner(0, "BRMR", 0, 0, 4, 3));
    EXPECT_TRUE(Logged("banner skipped:PAU check in progress"));
    ASSERT_TRUE(PumpUntil([this] { return controller->IsPayingUserCheckDone(); }));
    EXPECT_FALSE(controller->ShowBanner(0, "BRMR", 0, 0, 4, 3));
    EXPECT_TRUE(Logged("banner skipped:PAU"));
    controller->SetIsPAU(false);
    EXPECT_TRUE(controller->ShowBanner(0, "BRMR", 0, 0, 4, 3));
}

}  // namespace
