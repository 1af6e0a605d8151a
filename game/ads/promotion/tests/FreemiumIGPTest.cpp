// The cross-promotion page on headless web views against a larkserver the
// test starts: its frame's layout per device kind and orientation, its query,
// its links, the watchdog, a page that cannot load, the alert texts.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/ads/promotion/FreemiumIGP.h"
#include "game/ads/testing/PageTestSupport.h"

namespace {

using namespace game::ads;

// Drives one page object through its public calls and watches it from outside: the callbacks given
// in its settings append to opened, alerts, lookups and the log, and the view tree, the pause
// state and the server's kept queries show the rest. Make replaces the page with one for a device
// kind and a server address. Open goes on from there to a page that has finished loading, so tests
// of the loading itself call ShowOnView directly. Time is the fixture's "now": a test moves it and
// pumps the timers, and the 15 seconds of the watchdog pass without waiting.
class FreemiumIGPTest : public adtest::PageTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        // A fatal failure in the base setup only returns from that function. Without this check a
        // page would be made from server values that may not be filled in.
        if (HasFatalFailure()) return;
        Make(false, online.redirectServer);
    }
    void TearDown() override {
        // The page goes first, while the server, the timers and the view tree it refers to are
        // still there.
        page.reset();
        ServerTest::TearDown();
    }
    void Make(bool tablet, const std::string& base) {
        // The old page must take its views and timers away before the next one is built on the
        // same tree; assigning the new page alone would have both alive for a moment.
        page.reset();
        FreemiumSettings settings;
        settings.redirectBase = base;
        settings.key = online.adServerKey;
        settings.device = adtest::Device();
        settings.tablet = tablet;
        settings.screen = tablet ? platform::Size{768.0f, 1024.0f} : platform::Size{320.0f, 480.0f};
        // Pixel sizes of the pictures. The tablet shows them as they are, the phone at half: 914 x
        // 596 becomes 457 x 298 points.
        settings.headerLandscape = tablet ? platform::Size{790.0f, 520.0f} : platform::Size{914.0f, 596.0f};
        settings.headerPortrait = tablet ? platform::Size{516.0f, 780.0f} : platform::Size{600.0f, 900.0f};
        settings.makeView = ViewMaker();
        settings.openOutside = [this](const std::string& url) {
            opened.push_back(url);
            return true;
        };
        settings.alert = [this](const std::string& message, const std::string& button) {
            alerts.push_back(message + "|" + button);
        };
        settings.log = [this](const std::string& line) { logged.push_back(line); };
        // The lookup's request as the shell's redirect client sends it.
        settings.openRedirect = [this](const std::string& address, std::function<void(bool ok)> done) {
            lookups.push_back(address);
            done(redirectOk);
        };
        page = std::make_unique<FreemiumIGP>(timers, views, settings);
    }
    // Opens with language 0, version 1.2.3 and code BRMR, which the query test relies on. The
    // assertions return from this helper only, so after a failure here the calling test still runs
    // on.
    void Open(const std::string& pageLinks) {
        ASSERT_TRUE(
            SetAnswer("freemium/ifreemium.php", "{\"title\": \"More games\", \"links\": " + pageLinks + "}"));
        ASSERT_TRUE(page->ShowOnView(0, "1.2.3", "BRMR"));
        ASSERT_TRUE(PumpUntil([&] { return !page->IsSpinning(); }));
    }
    static void ExpectRect(const platform::Rect& got, const platform::Rect& want, const char* what) {
        EXPECT_FLOAT_EQ(got.x, want.x) << what;
        EXPECT_FLOAT_EQ(got.y, want.y) << what;
        EXPECT_FLOAT_EQ(got.width, want.width) << what;
        EXPECT_FLOAT_EQ(got.height, want.height) << what;
    }

    std::unique_ptr<FreemiumIGP> page;
    std::vector<std::string> opened, alerts, lookups;
    bool redirectOk = true;
};

// The header picture is centred on the screen as it lies: on a tablet in landscape (1024 - 790) /
// 2 = 117 and (768 - 520) / 2 = 124, on a phone (480 - 457) / 2 = 11.5 and (320 - 298) / 2 = 11.
// The back button sits inside the header's top right corner, 13 points from both edges on a tablet
// and 5 on a phone: 11.5 + 457 - 5 - 36 = 427.5.
TEST_F(FreemiumIGPTest, TheFrameIsLaidOutPerDeviceAndOrientation) {
    struct Case {
        bool tablet;
        int orientation;
        const char* picture;
        platform::Rect header, back, spinner, web;
        // The b of a rotation is the sine of its angle: 1 and -1 are quarter turns in opposite
        // directions, 0 is upright.
        float turn;  // the container's turn, as its transform's b
    };
    const Case cases[] = {
        {true,
         3,
         "FREEMIUMIGP_RES/window_ipad_de.png",
         {117, 124, 790, 520},
         {830, 137, 64, 57},
         {480, 352, 64, 64},
         {138, 212, 750, 410},
         1.0f},
        {true,
         1,
         "FREEMIUMIGP_RES/window_ipad_portrait_de.png",
         {126, 122, 516, 780},
         {565, 135, 64, 57},
         {352, 480, 64, 64},
         {141, 208, 486, 680},
         0.0f},
        {false,
         4,
         "FREEMIUMIGP_RES/window_de.png",
         {11.5f, 11, 457, 298},
         {427.5f, 16, 36, 34},
         {224, 144, 32, 32},
         {21.5f, 59, 437, 242},
         -1.0f},
        {false,
         1,
         "FREEMIUMIGP_RES/window_portrait_de.png",
         {10, 15, 300, 450},
         {269, 20, 36, 34},
         {144, 224, 32, 32},
         {20, 65, 280, 392},
         0.0f},
    };
    ASSERT_TRUE(SetAnswer("freemium/ifreemium.php", R"({"title": "More games", "links": []})"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        Make(c.tablet, online.redirectServer);
        ASSERT_TRUE(page->ShowOnView(2, "1.2.3", c.tablet ? "BRMI" : "BRMR"));
        // Given after the page is open, as the layout for an orientation is only done while it is.
        page->OrientationChanged(c.orientation);
        EXPECT_EQ(page->HeaderPicture(), c.picture);
        ExpectRect(views.Frame(page->Header()), c.header, "header");
        ExpectRect(views.Frame(page->BackButton()), c.back, "back button");
        ExpectRect(views.Frame(page->Spinner()), c.spinner, "spinner");
        // The web view has no accessor for its id, so it is found by its place as the container's
        // second subview; a change in the order of adding views breaks this line.
        ExpectRect(views.Frame(views.Subviews(page->Container())[1]), c.web, "web view");
        EXPECT_NEAR(views.Transform(page->Container()).b, c.turn, 1e-5f);
        // The names run against the device kinds: the picture with "ipad" in its name is the
        // phone's.
        EXPECT_EQ(views.ImageName(page->BackButton()),
                  c.tablet ? "FREEMIUMIGP_RES/close_but.png" : "FREEMIUMIGP_RES/close_ipad.png");
    }
    // Landscape only, a portrait status bar: nothing is laid out, nothing turns.
    Make(false, online.redirectServer);
    // Mask 2 allows landscape only and is set before opening, so the first layout is already a
    // landscape one.
    page->SetSupportedOrientations(2);
    ASSERT_TRUE(page->ShowOnView(0, "1.2.3", "BRMR"));
    // Taken after opening and before the refused orientation, so the checks below compare the page
    // with itself and not with fixed numbers.
    const platform::Rect before = views.Frame(page->Header());
    const platform::Affine turned = views.Transform(page->Container());
    page->OrientationChanged(1);
    ExpectRect(views.Frame(page->Header()), before, "header");
    EXPECT_FLOAT_EQ(views.Transform(page->Container()).b, turned.b);
    EXPECT_EQ(page->HeaderPicture(), "FREEMIUMIGP_RES/window_en.png") << "the landscape picture stays";
}

TEST_F(FreemiumIGPTest, ThePageQueryCarriesTheGameCodeAndOneScreenAtATime) {
    Open("[]");
    // Each argument differs from those of Open, so anything taken over from this call would show
    // in the query below.
    EXPECT_FALSE(page->ShowOnView(3, "9.9.9", "BRMI")) << "the first screen stays";
    const Json::Value kept = Queries("?script=freemium/ifreemium.php");
    // One query, not two: the refused call sent nothing to the server.
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0]["query"].asString(),
              "from=BRMR&country=DE&lg=EN&udid=" + adtest::Device().macUpper +
                  "&ver=1.2.3&d=x86_64&f=6.1.0-test&idfa=" + adtest::Device().advertisingId +
                  "&idfv=" + adtest::Device().vendorId);
    EXPECT_TRUE(stack.AnyPausesGame());
    page->QuitIGPFreemium();
    EXPECT_FALSE(page->IsInFreemiumIGP());
    EXPECT_FALSE(stack.AnyPausesGame());
    // Closing removes the whole frame from the tree, not just the web view.
    EXPECT_EQ(views.Count(), 0u);
}

// The button covers x from 427.5 to 463.5 and y from 16 to 50. The points lie close to its edges:
// 426 and 51 are just outside, (428, 17) and (463, 49) just inside opposite corners. Only a lifted
// finger closes the page, so the same spot with the finger put down leaves it open.
TEST_F(FreemiumIGPTest, AFingerLiftedOnTheBackButtonClosesThePage) {
    // The phone's landscape frame: the back button at (427.5, 16), 36 x 34.
    struct Case {
        platform::Point point;
        bool ended;
        bool staysOpen;
    };
    const Case cases[] = {
        {{445.0f, 33.0f}, false, true},  // put down on it
        {{200.0f, 150.0f}, true, true},  // lifted on the page's card
        {{426.0f, 33.0f}, true, true},   // just left of it
        {{445.0f, 51.0f}, true, true},   // just under it
        {{428.0f, 17.0f}, true, false}, {{463.0f, 49.0f}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << "," << c.point.y << (c.ended ? " lifted" : " down"));
        // A new page for each row, as the rows that hit the button close theirs.
        Make(false, online.redirectServer);
        Open("[]");
        // Holds for the closing touch as well: it is still the page's own and must not reach the
        // game below.
        EXPECT_TRUE(page->Touch(c.point, c.ended)) << "the page takes every touch over the game";
        EXPECT_EQ(page->IsInFreemiumIGP(), c.staysOpen);
        EXPECT_EQ(stack.AnyPausesGame(), c.staysOpen);
    }
    // The last row closed its page, so this is the same spot on a page that is no longer open.
    EXPECT_FALSE(page->Touch({445.0f, 33.0f}, true)) << "closed, it takes nothing";
}

// An empty third column means that nothing may be opened outside. The "play:" prefix is cut off
// and what follows is judged by itself: the https trailer goes out, the file address does not. The
// plain http link is refused as its host is not this machine.
TEST_F(FreemiumIGPTest, ThePagesLinksActAsThePolicySays) {
    struct Case {
        const char* href;
        bool staysOpen;
        const char* opened;
    };
    const Case cases[] = {
        {"itms-apps://store.example/app/2", true, "itms-apps://store.example/app/2"},
        {"play:https://example.org/trailer", true, "https://example.org/trailer"},
        {"play:file:///etc/passwd", true, ""},
        {"exit:", false, ""},
        {"file:///etc/passwd", true, ""},
        {"javascript:alert(1)", true, ""},
        {"http://example.org/other", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.href);
        // Builds the list the page is served, with one link labelled "Tap", for example [["Tap",
        // "exit:"]].
        Open(std::string(R"([["Tap", ")") + c.href + "\"]]");
        const std::string shown = page->View()->Url();
        // The list outlives a row, so the addresses of earlier rows must go before this tap is
        // judged.
        opened.clear();
        ASSERT_TRUE(page->View()->TapLink("Tap"));
        // A refused link gives no event to wait for, so a fixed number of turns lets the tap have
        // its effect, if it has one.
        for (int i = 0; i < 10; ++i) PumpOnce();
        EXPECT_EQ(page->IsInFreemiumIGP(), c.staysOpen);
        EXPECT_EQ(opened, *c.opened != 0 ? std::vector<std::string>{c.opened} : std::vector<std::string>{});
        // After "exit:" the page is closed and View() is null, so the checks below would have
        // nothing to read.
        if (!c.staysOpen) continue;
        EXPECT_FALSE(page->IsSpinning()) << "the spinner and the watchdog stopped";
        EXPECT_EQ(page->View()->Url(), shown);
        // 20 seconds are more than the watchdog's 15, so one left running by the tapped link would
        // close the page at this pump.
        now += 20.0;
        timers.Pump();
        EXPECT_TRUE(page->IsInFreemiumIGP()) << "no watchdog runs";
        page->QuitIGPFreemium();
    }
    EXPECT_TRUE(alerts.empty());
}

TEST_F(FreemiumIGPTest, AWatchdogOrAFailedLoadClosesWithTheNoConnectionAlert) {
    ASSERT_TRUE(SetAnswer("freemium/ifreemium.php", R"({"title": "More games", "links": []})"));
    ASSERT_TRUE(page->ShowOnView(4, "1.2.3", "BRMR"));
    // Only the timers are pumped, so the page still counts as loading although its answer is set.
    // At 14.9 s it stays open, and 0.2 s later, at 15.1, the watchdog closes it.
    now += 14.9;
    timers.Pump();
    EXPECT_TRUE(page->IsInFreemiumIGP());
    now += 0.2;
    timers.Pump();
    EXPECT_FALSE(page->IsInFreemiumIGP());
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0], std::string(FreemiumNoConnectionText(4)) + "|Acep.");

    // Nothing listens on this port, so the load itself fails. The clock is compared with the start
    // to tell this way of closing from the watchdog's, as both end in the same alert.
    Make(false, "https://127.0.0.1:" + std::to_string(larkserver_test::ServerFixture::closedPort()));
    alerts.clear();
    const double start = now;
    ASSERT_TRUE(page->ShowOnView(0, "1.2.3", "BRMR"));
    ASSERT_TRUE(PumpUntil([&] { return !page->IsInFreemiumIGP(); }));
    EXPECT_LT(now, start + 15.0) << "closed at once, not by the watchdog";
    EXPECT_EQ(alerts, std::vector<std::string>{std::string(FreemiumNoConnectionText(0)) + "|OK"});
    EXPECT_FALSE(stack.AnyPausesGame());
}

TEST_F(FreemiumIGPTest, TheRedirectLookupSendsEachTypesQueryAndAlertsWhenItFails) {
    // The part all six types share. A type's own pairs, ctg or t, come after it and before the
    // identifiers, so the two ends are kept apart. The array index is the type.
    const std::string tail =
        "&country=DE&lg=FR&udid=" + adtest::Device().macUpper + "&ver=1.2.3&d=x86_64&f=6.1.0-test";
    const std::string ids = "&idfa=" + adtest::Device().advertisingId + "&idfv=" + adtest::Device().vendorId;
    const std::string expected[] = {
        "from=TEST&op=IPHO&game=TEST" + tail + ids,
        "from=TEST&op=IPHO&game=TEST" + tail + "&ctg=PUSH" + ids,
        "from=TEST&op=IPHO&game=TEST" + tail + "&ctg=PUSH_R" + ids,
        "from=TEST&op=IPHO&game=TEST" + tail + "&t=facebook" + ids,
        "from=TEST&op=IPHO&game=TEST" + tail + "&t=twitter" + ids,
        "from=TEST&op=IPHO&game=TEST" + tail + "&t=review&ctg=GAME_REVIEW" + ids,
    };
    ASSERT_TRUE(SetAnswer("redirect", "https://example.org/store/larkhollow"));
    for (int type = 0; type <= 5; ++type) ASSERT_TRUE(page->OpenRedirectLinkWithType(type, 1, "1.2.3"));
    EXPECT_FALSE(page->OpenRedirectLinkWithType(6, 1, "1.2.3"));
    EXPECT_TRUE(Logged("UNKNOWN redirect type!!!"));
    ASSERT_EQ(lookups.size(), 6u) << "type 6 sends nothing";
    // Sent as the shell's client sends it; the server decodes each.
    for (const std::string& address : lookups) {
        // rfind with position 0 matches at the start only, so this tests for a prefix; the 11 in
        // the next check is the length of "&enc=2&pp=1".
        ASSERT_EQ(address.rfind(online.redirectServer + "/redir/?data=", 0), 0u) << address;
        ASSERT_EQ(address.substr(address.size() - 11), "&enc=2&pp=1");
        platform::UrlLoadRequest request;
        request.url = address;
        // Counts a failure as an end too, so a failed load stops the wait at once and then shows
        // as a wrong text.
        struct Body : platform::UrlLoaderDelegate {
            void DidReceiveResponse(platform::LoadHandle, int, const platform::HeaderList&) override {}
            void DidReceiveData(platform::LoadHandle, const std::string& bytes) override { text += bytes; }
            void DidFinish(platform::LoadHandle) override { ++ended; }
            void DidFail(platform::LoadHandle, const platform::WebError&) override { ++ended; }
            std::string text;
            int ended = 0;
        } body;
        loader->Start(request, body);
        // The body is a local object that the loader was given by reference, so the load has to
        // end before this round of the loop does. Waiting each time also keeps the server's
        // queries in the order of the types.
        ASSERT_TRUE(PumpUntil([&] { return body.ended == 1; }));
        EXPECT_EQ(body.text, "https://example.org/store/larkhollow") << "the lookup's answer is the link";
    }
    const Json::Value kept = Queries("?script=");
    ASSERT_EQ(kept.size(), 6u);
    for (int type = 0; type <= 5; ++type) EXPECT_EQ(kept[type]["query"].asString(), expected[type]) << type;
    EXPECT_TRUE(alerts.empty());
    redirectOk = false;
    // Still true with a failed lookup: the result says that a request was sent, and the failure
    // reaches the player through the alert, in language 4.
    ASSERT_TRUE(page->OpenRedirectLinkWithType(0, 4, "1.2.3"));
    EXPECT_EQ(alerts, std::vector<std::string>{std::string(FreemiumNoConnectionText(4)) + "|Acep."});
}

TEST(FreemiumTexts, TheAlertsAreThePagesOwnWithTheirDecomposedAccents) {
    EXPECT_STREQ(FreemiumNoConnectionText(3),
                 "Nessuna connessione disponibile. Assicurati che il dispositivo sia connesso a internet.");
    // An "a" followed by the combining tilde U+0303, and in the next check a Cyrillic letter
    // followed by the combining breve U+0306. Text saved again with single composed letters looks
    // the same on screen but fails here.
    EXPECT_NE(std::string(FreemiumNoConnectionText(8)).find("a\xcc\x83o"), std::string::npos);
    EXPECT_NE(std::string(FreemiumNoConnectionText(9)).find("\xd0\xb8\xcc\x86"), std::string::npos);
    // Index 11 is past the last language and falls back to the text of index 0, while 10 still has
    // a header picture of its own, "tr".
    EXPECT_STREQ(FreemiumNoConnectionText(11), FreemiumNoConnectionText(0));
    EXPECT_STREQ(FreemiumAlertButton(4), "Acep.");
    EXPECT_STREQ(FreemiumAlertButton(10), "OK");
    EXPECT_EQ(FreemiumHeaderPicture(10, false, false), "FREEMIUMIGP_RES/window_portrait_tr.png");
}

}  // namespace
