// The web-app controller against larkserver's community web app, with the
// headless web view, a hand-driven clock and a temporary key store.
#include <json/value.h>

#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "lib/ovlive2/ovive2/CommunityBanner.h"
#include "lib/ovlive2/ovive2/ControllerCredentials.h"
#include "lib/ovlive2/ovive2/OViveViewController.h"
#include "lib/ovlive2/ovive2/RequestData.h"
#include "lib/ovlive2/ovive2/tests/CredentialsFixture.h"
#include "platform/web/OnlineSettings.h"
#include "platform/web/ViewTree.h"
#include "platform/web/WebServices.h"
#include "server/testing/ServerFixture.h"

namespace ovlive2_test {
namespace {

using ovlive2::OViveViewController;

// A quarter turn in radians. The layout table uses it as it is for orientation 3, negated for 4
// and doubled for 2.
constexpr float kHalfPi = 1.57079632679f;

// Calls `pump` every 2 ms until `done` holds (true) or 20 s pass (false).
bool PumpUntil(const std::function<void()>& pump, const std::function<bool()>& done) {
    // The limit runs on the real clock and not on the fixture's `now`, so a wait on the server
    // ends even while the test's clock stands still.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The condition is asked before the first pump, so one that already holds returns at once and
    // nothing is moved on.
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Records what the controller hands to the legacy screens. Start sets `shows` and nothing here
// clears it, so IsInOVive stays true after a hand-over.
class Legacy : public ovlive2::LegacyCommunityScreens {
public:
    void NotifyTrophy(int trophy) override { trophies.push_back(trophy); }
    void Start(int, const std::string&, int, bool, bool) override { shows = true; }
    bool IsInOVive() override { return shows; }
    void SetMPLogout() override { ++logouts; }
    std::vector<int> trophies;
    bool shows = false;
    int logouts = 0;
};

// Joins a running server, web services and one controller. The web services take their time from
// `now`, which moves only when a test adds to it, so the watchdog and the slides end at chosen
// moments. Network replies still need real time, which Pump gives them.
class OViveControllerTest : public CredentialsFixture {
protected:
    void SetUp() override {
        CredentialsFixture::SetUp();
        // The server starts first because the web services' settings below are filled from its
        // address and CA file.
        ASSERT_TRUE(server.start()) << server.lastError();
        platform::WebServicesSettings settings;
        settings.online = platform::DefaultOnlineSettings(server.servicesUrl());
        settings.caFile = server.caFile();
        // The clock reads the fixture's field at each call, so a later change to `now` reaches the
        // web services without a new setup.
        settings.clock = [this] { return now; };
        web = std::make_unique<platform::WebServices>(settings);
        MakeController();
    }
    void TearDown() override {
        // Taken down in the reverse order of use: the controller's environment holds a plain
        // pointer to the web services, and those talk to the server.
        controller.reset();
        web.reset();
        EXPECT_TRUE(server.stop()) << server.lastError();
        CredentialsFixture::TearDown();
    }
    // The callbacks only record, in `statusBar` and `alerts`, for the tests to compare. The screen
    // is given in portrait, 320 by 568, whatever orientation a session takes later.
    void MakeController() {
        ovlive2::OViveEnvironment env;
        env.web = web.get();
        env.webAppBase = web->Online().communityWebApp;
        env.outsideLinkPrefixes = web->Online().storeLinkPrefixes;
        env.hardwareModel = "x86_64";
        env.systemVersion = "17.0";
        env.screenWidth = 320;
        env.screenHeight = 568;
        env.setStatusBarOrientation = [this](int orientation) { statusBar.push_back(orientation); };
        env.showAlert = [this](const std::string& message, const std::string& button) {
            alerts.push_back(message + "|" + button);
        };
        env.legacy = &legacy;
        controller = std::make_unique<OViveViewController>(env);
    }
    // Sets what the server's settings script replies. A session asks for it at its start, so this
    // comes before Open.
    void Settings(const std::string& text) {
        Json::Value body(Json::objectValue);
        body["text"] = text;
        ASSERT_TRUE(server.control("PUT", "/communityweb/settings", body)) << server.lastError();
    }
    // The values and the links travel together, so a call with values alone sends an empty link
    // list.
    void PageGlobals(const Json::Value& globals, const Json::Value& links = Json::Value(Json::arrayValue)) {
        Json::Value body(Json::objectValue);
        body["globals"] = globals;
        body["links"] = links;
        ASSERT_TRUE(server.control("PUT", "/communityweb/page", body)) << server.lastError();
    }
    bool Pump(const std::function<bool()>& done) {
        return PumpUntil([this] { web->Pump(); }, done);
    }
    // Starts a session and waits until its page finished (or it ended).
    bool Open(ovlive2::OViveStart start = {}) {
        // The wait is also over when the session ended, as with a quick login of "YES". A true
        // result therefore means that the start has settled, not that a session is open; tests
        // that care ask IsInOVive next.
        controller->Start(start);
        return Pump([this] { return controller->ConnectionWasOk() || !controller->IsInOVive(); });
    }
    std::vector<larkserver_test::LoggedRequest> Seen(const std::string& path) {
        std::vector<larkserver_test::LoggedRequest> seen;
        for (const auto& request : server.requests())
            if (request.path == path) seen.push_back(request);
        return seen;
    }
    // Answers "(none)" when no page was asked for, so that a text search fails with a readable
    // message instead of taking the last element of an empty list.
    std::string PageQuery() {
        const auto pages = Seen("/webapp/ovive3d/");
        return pages.empty() ? std::string("(none)") : pages.back().query;
    }
    // One jump of the clock and one pump. Where one step starts the next, such as a wait followed
    // by a slide, each step takes a call of its own.
    void Advance(double seconds) {
        now += seconds;
        web->Pump();
    }

    larkserver_test::ServerFixture server;
    double now = 100.0;
    std::unique_ptr<platform::WebServices> web;
    std::unique_ptr<OViveViewController> controller;
    Legacy legacy;
    std::vector<int> statusBar;
    std::vector<std::string> alerts;
};

TEST_F(OViveControllerTest, SettingsOrientationsAndTheSessionsEnd) {
    struct Case {
        const char* what;
        const char* settings;
        // Orientations 1 and 2 are portrait, 3 and 4 landscape. With landscape alone, a game in 3
        // or 4 keeps its own and a game in 1 gets 4. With both allowed, the session begins in 1
        // even when the game was in 3.
        int gameOrientation;
        int orientation;  // after the reply
        bool portrait;
        bool landscape;
    } cases[] = {
        {"lower-case portrait no, game in 4", "portrait: no\nLandscape: YES\n", 4, 4, false, true},
        {"lower-case portrait no, game in 3", "portrait: no\nLandscape: YES\n", 3, 3, false, true},
        {"portrait no, game in 1", "Portrait: NO\nLandscape: YES\n", 1, 4, false, true},
        {"CR LF YES", "Portrait: YES\r\nLandscape: YES\r\n", 3, 1, true, true},
        {"a line without a value", "Portrait\nIcon\nLandscape: yes\n", 3, 3, false, true},
    };
    Json::Value links(Json::arrayValue);
    links[0]["text"] = "Exit";
    links[0]["href"] = "exit:";
    PageGlobals(Json::Value(Json::objectValue), links);
    // One controller runs all rows, so each begins with the values the row before left. The last
    // row follows a portrait YES, and its bare "Portrait" line still reads as false, whereas a
    // line left out keeps the earlier value, as the check after the loop shows.
    for (const Case& c : cases) {
        Settings(c.settings);
        statusBar.clear();
        ovlive2::OViveStart start;
        start.orientation = c.gameOrientation;
        ASSERT_TRUE(Open(start)) << c.what;
        ASSERT_TRUE(controller->IsInOVive()) << c.what;
        EXPECT_EQ(controller->CurrentOrientation(), c.orientation) << c.what;
        EXPECT_EQ(controller->AllowsPortrait(), c.portrait) << c.what;
        EXPECT_EQ(controller->AllowsLandscape(), c.landscape) << c.what;
        ASSERT_FALSE(statusBar.empty()) << c.what;
        EXPECT_EQ(statusBar.back(), c.orientation) << c.what;
        EXPECT_FALSE(controller->WebView()->Hidden()) << c.what;
        EXPECT_TRUE(controller->WebView()->PausesGame()) << c.what;
        // Quitting takes effect within the call, as no pump comes before the checks below. The web
        // view goes with the session, so a pointer to it must not be kept across this call.
        controller->QuitOvive();
        EXPECT_FALSE(controller->IsInOVive()) << c.what;
        EXPECT_EQ(controller->WebView(), nullptr) << c.what;
    }

    // "Landscape" alone keeps the earlier session's portrait value.
    Settings("Portrait: YES\n");
    ASSERT_TRUE(Open());
    controller->QuitOvive();
    Settings("Landscape: YES\n");
    ASSERT_TRUE(Open());
    EXPECT_TRUE(controller->AllowsPortrait());
    // Portrait, kept from the session before, decides the orientation although this reply names
    // landscape alone.
    EXPECT_EQ(controller->CurrentOrientation(), 1);

    // A second start is ignored: no second settings request.
    const std::size_t requests = Seen("/webapp/scripts/settings.php").size();
    ovlive2::OViveStart other;
    other.languageIndex = 4;
    controller->Start(other);
    EXPECT_EQ(Seen("/webapp/scripts/settings.php").size(), requests);
    EXPECT_EQ(controller->CurrentOrientation(), 1);

    // A watchdog period ending after the page finished changes nothing.
    Advance(OViveViewController::kWatchdogSeconds + 1.0);
    EXPECT_TRUE(controller->IsInOVive());
    EXPECT_TRUE(alerts.empty());
    // The page's exit link ends the session.
    ASSERT_TRUE(controller->WebView()->TapLink("Exit"));
    EXPECT_FALSE(controller->IsInOVive());
}

TEST_F(OViveControllerTest, QuickLoginPageValuesAndTheLoggedOutMarker) {
    struct Case {
        const char* what;
        const char* quickLogin;
        bool ends;
    } cases[] = {{"YES ends", "YES", true}, {"no does not", "no", false}, {"absent", nullptr, false}};
    for (const Case& c : cases) {
        Json::Value globals(Json::objectValue);
        // For a null the key is left out of the page altogether, which is a different case from a
        // value of "no".
        if (c.quickLogin != nullptr) globals["sQuickLogin"] = c.quickLogin;
        PageGlobals(globals);
        ASSERT_TRUE(Open()) << c.what;
        EXPECT_EQ(controller->IsInOVive(), !c.ends) << c.what;
        controller->QuitOvive();
    }

    // The page saves a login to remember; the next page address carries it,
    // percent-encoded, and the server reads it whole.
    Json::Value globals(Json::objectValue);
    globals["sUserName"] = "ann";
    globals["sPassword"] = "a&b#c";
    globals["isRememberMe"] = "1";
    PageGlobals(globals);
    ASSERT_TRUE(Open());
    controller->QuitOvive();
    // With the managers' memories gone, the name and password in the next page address can come
    // only from the stored items.
    FreshManagers();
    PageGlobals(Json::Value(Json::objectValue));
    ASSERT_TRUE(Open());
    const auto pages = Seen("/webapp/ovive3d/");
    ASSERT_FALSE(pages.empty());
    EXPECT_EQ(pages.back().queryField("username"), "ann");
    EXPECT_EQ(pages.back().queryField("password"), "a&b#c");
    EXPECT_EQ(pages.back().queryField("quicklogin"), "no");
    // queryField gives the decoded value, while this looks at the raw text. Unencoded, the "&"
    // would end the password after "a" and the "#" would begin a fragment, so they must travel as
    // %26 and %23.
    EXPECT_NE(pages.back().query.find("password=a%26b%23c&quicklogin=no"), std::string::npos);
    Json::Value kept;
    ASSERT_TRUE(server.control("GET", "/communityweb/requests", Json::Value(), &kept));
    // The server's record of requests masks the password. The two loops below look through the log
    // for the plain and for the encoded form, since either would give it away.
    EXPECT_NE(kept.toStyledString().find("password=***"), std::string::npos);
    EXPECT_EQ(kept.toStyledString().find("a&b#c"), std::string::npos);
    for (const std::string& line : log) EXPECT_EQ(line.find("a&b#c"), std::string::npos) << line;
    for (const std::string& line : log) EXPECT_EQ(line.find("a%26b%23c"), std::string::npos) << line;
    controller->QuitOvive();

    // setMPLogout without a session: the marker reads "1", the login is forgotten,
    // and the next page carries the logout suffix.
    controller->SetMPLogout();
    EXPECT_EQ(ovlive2::OViveCredentials::ReadLogoutMarker(), "1");
    // Renewed so that the empty user name in the next address shows the stored login to be gone,
    // not just the entry in memory.
    FreshManagers();
    ASSERT_TRUE(Open());
    EXPECT_EQ(Seen("/webapp/ovive3d/").back().queryField("ismplogout"), "yes");
    EXPECT_EQ(Seen("/webapp/ovive3d/").back().queryField("username"), "");
    controller->QuitOvive();

    // A page's "isLoggedOut" forgets the login and keeps the marker.
    ovlive2::OViveCredentials::GetInstance().SaveUserName("bob", "pw", true);
    Json::Value out(Json::objectValue);
    out["isLoggedOut"] = "1";
    PageGlobals(out);
    ASSERT_TRUE(Open());
    EXPECT_EQ(ovlive2::OViveCredentials::GetInstance().ReadUserName(), "");
    // SetMPLogout had raised the marker to "1". The "0" shows that it was put back after the page
    // with ismplogout=yes, and that a logout told by the page does not raise it again.
    EXPECT_EQ(ovlive2::OViveCredentials::ReadLogoutMarker(), "0");
}

TEST_F(OViveControllerTest, StartFlagsAndPlaceholdersInThePageAddress) {
    struct Case {
        const char* what;
        ovlive2::OViveStart start;
        // These texts are searched for in the raw query, so one long entry also fixes the order of
        // its fields and that nothing stands between them.
        std::vector<const char*> present;
        std::vector<const char*> absent;
    };
    ovlive2::OViveStart both;
    both.createAccount = true;
    both.resetPassword = true;
    ovlive2::OViveStart scrolls;
    // The flags do not exclude one another: each adds its own scrollto field, in the order
    // friends, wall, trophies, after the resetpassword field.
    scrolls.gotoFriends = scrolls.gotoWall = scrolls.gotoMyTrophies = true;
    scrolls.resetPassword = true;
    ovlive2::OViveStart quick;
    quick.quickLogin = true;
    // An index without a language falls back to EN. The version "LANG1.2" arrives as "EN1.2", so
    // the language placeholder is replaced inside the values put into the address too.
    quick.languageIndex = 12;
    quick.gameVersion = "LANG1.2";
    quick.trophiesList = "3,7";
    const Case cases[] = {
        {"create account wins", both, {"&createaccount=yes&quicklogin=no"}, {"resetpassword", "username"}},
        {"three scrolls",
         scrolls,
         {"&resetpassword=yes&scrollto=myfriends&scrollto=mywall&scrollto=mytrophies&quicklogin=no"},
         {}},
        {"quick login, index outside 0-9, a placeholder in the version",
         quick,
         {"lg=EN", "game_ver=EN1.2", "trophies=3,7", "height=320&width=568", "country=US", "quicklogin=yes",
          "d=x86_64&f=17.0"},
         {}},
    };
    // The saved login gives the first row's absent "username" its meaning: without one, the field
    // would be missing whatever the flags were.
    ovlive2::OViveCredentials::GetInstance().SaveUserName("ann", "pw", true);
    for (const Case& c : cases) {
        ASSERT_TRUE(Open(c.start)) << c.what;
        // The environment's width of 320 and height of 568 appear as height=320&width=568: the
        // address describes the screen as it lies in landscape.
        const std::string query = PageQuery();
        for (const char* text : c.present) EXPECT_NE(query.find(text), std::string::npos) << c.what << query;
        for (const char* text : c.absent) EXPECT_EQ(query.find(text), std::string::npos) << c.what << query;
        EXPECT_EQ(Seen("/webapp/ovive3d/").back().queryField("udid").size(), 17u) << c.what;
        controller->QuitOvive();
    }
    const auto settings = Seen("/webapp/scripts/settings.php");
    ASSERT_FALSE(settings.empty());
    EXPECT_EQ(settings.back().queryField("type"), "IOS");
    EXPECT_EQ(settings.back().queryField("ver"), "1.0.1");
}

TEST_F(OViveControllerTest, FailuresWatchdogAndTheLegacyHandOver) {
    // A settings reply held until after the watchdog ended the session changes nothing.
    ASSERT_GT(server.addScript(R"({"path": "/webapp/scripts/settings.php", "hold": true, "times": 1})"), 0);
    ovlive2::OViveStart spanish;
    spanish.languageIndex = 4;
    controller->Start(spanish);
    // A held count of 1 shows that the request has reached the server, so the clock is moved while
    // its reply is still outstanding.
    ASSERT_TRUE(Pump([this] { return server.held() == 1; }));
    Advance(OViveViewController::kWatchdogSeconds + 0.5);
    EXPECT_FALSE(controller->IsInOVive());
    ASSERT_EQ(alerts.size(), 1u);
    // The "|" is put in by showAlert, so what follows it is the button's text, here the one for
    // language index 4.
    EXPECT_NE(alerts[0].find("|Acep."), std::string::npos);
    EXPECT_FALSE(controller->SettingsRequestPending());
    server.release();
    // Nothing is expected to happen, so there is no condition to wait for. The pumps give the
    // released reply a chance to come in and be handled.
    for (int i = 0; i < 50; ++i) web->Pump();
    EXPECT_FALSE(controller->IsInOVive());
    EXPECT_EQ(controller->View(), 0u);
    EXPECT_TRUE(Seen("/webapp/ovive3d/").empty());

    // A failed settings request: the alert in Japanese has two lines.
    ASSERT_GT(server.addScript(R"({"path": "/webapp/scripts/settings.php", "close": true, "times": 1})"), 0);
    ovlive2::OViveStart japanese;
    japanese.languageIndex = 5;
    controller->Start(japanese);
    ASSERT_TRUE(Pump([this] { return !controller->IsInOVive(); }));
    // The list still holds the watchdog's alert, so the new one is the second.
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_NE(alerts[1].find("ません\nデバイス"), std::string::npos);
    EXPECT_NE(alerts[1].find("|OK"), std::string::npos);

    // System version 4: the legacy screens answer, no settings request is made.
    ovlive2::CommunitySettings settings = ovlive2::GetCommunitySettings();
    // The controller already exists, so the version must take effect at the next Start and not
    // just when a controller is made.
    settings.systemMajorVersion = 4;
    ovlive2::SetCommunitySettings(settings);
    const std::size_t requests = Seen("/webapp/scripts/settings.php").size();
    ovlive2::OViveStart start;
    start.trophiesList = "2,5";
    EXPECT_FALSE(controller->IsInOVive());
    controller->Start(start);
    EXPECT_TRUE(controller->IsInOVive());
    // The list "2,5" is split, and each number is handed over by a NotifyTrophy call of its own,
    // in order.
    EXPECT_EQ(legacy.trophies, (std::vector<int>{2, 5}));
    controller->SetMPLogout();
    EXPECT_EQ(legacy.logouts, 1);
    for (int i = 0; i < 20; ++i) web->Pump();
    EXPECT_EQ(Seen("/webapp/scripts/settings.php").size(), requests);
}

TEST_F(OViveControllerTest, CommandLinks) {
    Settings("Portrait: NO\nLandscape: YES\nHeader: http://203.0.113.9/header.png\n");
    ASSERT_TRUE(Open());
    const std::string store = web->Online().storeLinkPrefixes[0];
    struct Case {
        const char* what;
        std::string url;
        bool loads;
        const char* opened;  // what the opener got, "" nothing
        // The id stays remembered until another link replaces it, so a row may expect the id of an
        // earlier one: after "4", the lower-case category leaves "4" in place.
        const char* gameId;  // remembered afterwards
        bool quits;
    } cases[] = {
        {"exit with more text is a page", "exit:more", true, "", "", false},
        {"category and game id", "https://x.test/?ctg=PLAY&gameid=12&x=1", true, "", "12", false},
        {"two game ids: the second", "https://x.test/?ctg=PLAY&gameid=3&gameid=4", true, "", "4", false},
        {"lower-case category", "https://x.test/?ctg=play&gameid=9", true, "", "4", false},
        {"play: to https opens outside", "play:https://games.test/one?ctg=PLAY&gameid=8", false,
         "https://games.test/one?ctg=PLAY&gameid=8", "8", false},
        {"play: to a file opens nothing", "play:file:///etc/passwd", false, "", "8", false},
        {"store scheme to the opener", "itms-apps://apps.test/id1", false, "itms-apps://apps.test/id1", "8",
         false},
        {"outside link", store + "id5", false, "(store)", "8", false},
        {"outside prefix to javascript opens nothing", "javascript:alert(1)", true, "", "8", false},
        {"exit in capitals", "EXIT:", false, "", "8", true},
    };
    // All rows run in one session, so the row that quits must stay last: there is no web view to
    // pass on after it.
    for (const Case& c : cases) {
        const std::size_t opened = web->Opener().Opened().size();
        const bool loads = controller->ShouldStartLoad(*controller->WebView(), c.url,
                                                       platform::NavigationType::kLinkClicked);
        EXPECT_EQ(loads, c.loads) << c.what;
        // The store prefix is known only at run time, so "(store)" in the table says that the
        // opener should get the row's own address unchanged.
        const std::string expected = std::string(c.opened) == "(store)" ? c.url : c.opened;
        if (expected.empty()) {
            EXPECT_EQ(web->Opener().Opened().size(), opened) << c.what;
        } else {
            ASSERT_EQ(web->Opener().Opened().size(), opened + 1) << c.what;
            EXPECT_EQ(web->Opener().Opened().back(), expected) << c.what;
        }
        EXPECT_EQ(controller->LastGameIdVisited(), c.gameId) << c.what;
        EXPECT_EQ(controller->IsInOVive(), !c.quits) << c.what;
    }
    // The refused header picture was never fetched.
    for (const auto& request : server.requests()) EXPECT_EQ(request.path.find("header"), std::string::npos);
}

TEST_F(OViveControllerTest, APlayLinkThatCannotOpenFallsBackToTheGamesPage) {
    ASSERT_TRUE(Open());
    // This link loads as a page and leaves 77 as the remembered game. The play: link below names
    // no game, so the page it falls back to is asked for with goto=77.
    controller->ShouldStartLoad(*controller->WebView(), "https://x.test/?ctg=PLAY&gameid=77",
                                platform::NavigationType::kLinkClicked);
    const std::size_t pages = Seen("/webapp/ovive3d/").size();
    EXPECT_FALSE(controller->ShouldStartLoad(*controller->WebView(), "play:file:///etc/passwd",
                                             platform::NavigationType::kLinkClicked));
    // The refused link answers at once but the games page is fetched later, so the test waits for
    // the count of page requests to grow.
    ASSERT_TRUE(Pump([&] { return Seen("/webapp/ovive3d/").size() > pages; }));
    EXPECT_EQ(Seen("/webapp/ovive3d/").back().queryField("goto"), "77");
    EXPECT_EQ(Seen("/webapp/ovive3d/").back().queryField("quicklogin"), "");
    EXPECT_TRUE(web->Opener().Opened().empty());
}

TEST_F(OViveControllerTest, ThePopupBannerSlidesInAndOut) {
    Settings("Portrait: NO\nLandscape: YES\nIcon: " + server.servicesUrl() +
             "/webapp/icon.png\nHeader: " + server.servicesUrl() + "/webapp/header.png\n");
    ASSERT_TRUE(Open());
    struct Case {
        const char* what;
        int language;
        std::string text;
        // The number of lines depends on length and language: at index 0, 25 characters fit on one
        // line and 26 take two, while at index 5 a text of 13 already takes two.
        int lines;
        bool icon;
    } cases[] = {
        {"25 characters", 0, std::string(25, 'a'), 1, true},
        {"26 characters", 0, std::string(26, 'a'), 2, false},
        {"13 in Japanese", 5, "ああああああああああああア", 2, true},
    };
    for (const Case& c : cases) {
        // Ends the session of the row before. A start during an open session is ignored, and the
        // row's language would not be taken up.
        controller->QuitOvive();
        ovlive2::OViveStart start;
        start.languageIndex = c.language;
        ASSERT_TRUE(Open(start)) << c.what;
        // The message travels as base64, whose alphabet has no colon, so the ":YES" that asks for
        // the icon can be told from the text.
        const std::string link =
            "ifunc:showPopupMessage:" + ovlive2::EncodeBase64WithData(c.text).value_or("") +
            (c.icon ? ":YES" : "");
        // The link is a command and not a page, so the web view is told not to load it. The banner
        // is already in place when the call returns.
        EXPECT_FALSE(
            controller->ShouldStartLoad(*controller->WebView(), link, platform::NavigationType::kOther));
        platform::ViewTree& views = web->Views();
        EXPECT_EQ(views.Text(controller->BannerLabel()), c.text) << c.what;
        EXPECT_EQ(controller->LabelLines(), c.lines) << c.what;
        EXPECT_EQ(views.Parent(controller->Banner()), controller->View()) << c.what;
        // The icon's view hangs in the banner in every row, also when the link did not ask for an
        // icon.
        EXPECT_EQ(views.Parent(controller->BannerIcon()), controller->Banner()) << c.what;
        // The banner begins at -50, above the view's upper edge, and slides down to 5. Its x of
        // 124 is what centring gives for a width of 320 in the 568 wide landscape view: (568 -
        // 320) / 2.
        EXPECT_FLOAT_EQ(views.Frame(controller->Banner()).y, -50.0f) << c.what;
        Advance(0.6);
        EXPECT_FLOAT_EQ(views.Frame(controller->Banner()).y, 5.0f) << c.what;
        EXPECT_FLOAT_EQ(views.Frame(controller->Banner()).x, 124.0f) << c.what;
        // First the time the banner stands still, then the slide out, which starts only after
        // that. A parent of 0 then means that the banner has left the tree.
        Advance(3.0);
        Advance(0.6);
        web->Pump();
        EXPECT_EQ(views.Parent(controller->Banner()), 0u) << c.what;
    }
}

TEST_F(OViveControllerTest, BadSettingsRepliesAreReadWithBoundsAndPicturesOnlyOverHttps) {
    struct Case {
        const char* what;
        std::string reply;
        // In the second row the portrait line comes after 1 MiB of line ends, beyond what is read,
        // so it has no effect. In the first row it comes before the long text and counts.
        bool portrait;
    } cases[] = {
        {"1 MiB without line ends after a first line", "Portrait: YES\n" + std::string(1u << 20, 'x'), true},
        {"1 MiB of lines", std::string(1u << 20, '\n') + "Portrait: YES\n", false},
        {"one line without an end", "Portrait: YES", true},
    };
    for (const Case& c : cases) {
        // A session of its own puts portrait back to false. A reply without a usable portrait line
        // keeps the earlier value, so the YES of the first row would otherwise show up in the
        // second.
        Settings("Portrait: NO\n");
        ASSERT_TRUE(Open()) << c.what;
        controller->QuitOvive();
        Settings(c.reply);
        ASSERT_TRUE(Open()) << c.what;
        EXPECT_TRUE(controller->IsInOVive()) << c.what;
        EXPECT_EQ(controller->AllowsPortrait(), c.portrait) << c.what;
        controller->QuitOvive();
    }
    // A line without a colon becomes a key as a whole, so the key's length shows how much of the 1
    // MiB reply was taken.
    EXPECT_EQ(ovlive2::ReadReplyLines(std::string(1u << 20, 'y')).front().key.size(), ovlive2::kReplyLimit);

    // The header over plain http to another host is refused (never fetched);
    // the icon over the server's https is fetched and placed when it arrives.
    ASSERT_GT(server.addScript(R"({"path": "/pictures/icon.png", "status": 200, "body": "PNGBYTES"})"), 0);
    Settings("Icon: " + server.servicesUrl() +
             "/pictures/icon.png\nHeader: http://203.0.113.9/pictures/h.png\n");
    ASSERT_TRUE(Open());
    // An image name appears once the picture is placed, so it tells that the fetch is over. The
    // header is looked at only after that and still has none.
    ASSERT_TRUE(Pump([this] { return !web->Views().ImageName(controller->BannerIcon()).empty(); }));
    EXPECT_EQ(web->Views().ImageName(controller->BannerIcon()), server.servicesUrl() + "/pictures/icon.png");
    EXPECT_EQ(web->Views().ImageName(controller->Banner()), "");
    EXPECT_TRUE(Logged("picture refused: http://203.0.113.9/pictures/h.png"));
    EXPECT_EQ(Seen("/pictures/icon.png").size(), 1u);
}

TEST_F(OViveControllerTest, LayoutAndOrientationOnTheViewTree) {
    // Never started: nothing to lay out.
    controller->RotateToCurrentOrientation();
    controller->DidRotate(3);
    EXPECT_TRUE(statusBar.empty());

    // Before the first settings reply both kinds are forbidden.
    ASSERT_GT(server.addScript(R"({"path": "/webapp/scripts/settings.php", "hold": true, "times": 1})"), 0);
    controller->Start({});
    ASSERT_TRUE(Pump([this] { return server.held() == 1; }));
    EXPECT_TRUE(statusBar.empty()) << "the start layout leaves the status bar alone";
    controller->DidRotate(3);
    // The forbidden turn leaves the orientation at 1 but still writes the bar once, with the
    // orientation that was kept.
    EXPECT_EQ(controller->CurrentOrientation(), 1);
    EXPECT_EQ(statusBar, (std::vector<int>{1}));
    server.release();
    controller->QuitOvive();

    platform::ViewTree& views = web->Views();
    struct Layout {
        const char* what;
        bool tablet;
        int orientation;
        platform::Rect bounds;  // of the controller's view, and the web view's frame inside it
        float angle;
    } layouts[] = {
        {"phone 3", false, 3, {0, 0, 568, 320}, kHalfPi},
        {"phone 4", false, 4, {0, 0, 568, 320}, -kHalfPi},
        {"phone 1", false, 1, {0, 0, 320, 568}, 0.0f},
        {"phone 2", false, 2, {0, 0, 320, 568}, 2 * kHalfPi},
        {"tablet 3", true, 3, {0, 0, 1024, 768}, kHalfPi},
        {"tablet 1", true, 1, {0, 0, 768, 1024}, 0.0f},
    };
    Settings("Portrait: YES\nLandscape: YES\n");
    for (const Layout& c : layouts) {
        ovlive2::CommunitySettings settings = ovlive2::GetCommunitySettings();
        // The environment's screen stays 320 by 568 in all rows. The idiom alone moves the layout
        // to 768 by 1024, and it is changed here after the controller was made, so it must be read
        // later than that.
        settings.interfaceIdiom = c.tablet ? ovlive2::kIdiomTablet : ovlive2::kIdiomPhone;
        ovlive2::SetCommunitySettings(settings);
        ASSERT_TRUE(Open()) << c.what;
        // Allowed both ways, the app stays in portrait until the device turns.
        EXPECT_EQ(controller->CurrentOrientation(), 1) << c.what;
        statusBar.clear();
        controller->DidRotate(c.orientation);
        EXPECT_EQ(controller->CurrentOrientation(), c.orientation) << c.what;
        const platform::Rect bounds = views.Bounds(controller->View());
        EXPECT_FLOAT_EQ(bounds.width, c.bounds.width) << c.what;
        EXPECT_FLOAT_EQ(bounds.height, c.bounds.height) << c.what;
        const platform::Rect inside = views.Frame(controller->WebViewNode());
        EXPECT_FLOAT_EQ(inside.width, c.bounds.width) << c.what;
        EXPECT_FLOAT_EQ(inside.height, c.bounds.height) << c.what;
        const platform::Affine turn = views.Transform(controller->View());
        // A turn has its cosine in `a` and its sine in `b`, and both are needed: 3 and 4 share a
        // cosine of 0 and differ in the sine, 1 and -1, while 1 and 2 share a sine of 0 and differ
        // in the cosine.
        EXPECT_NEAR(turn.a, std::cos(c.angle), 1e-5) << c.what;
        EXPECT_NEAR(turn.b, std::sin(c.angle), 1e-5) << c.what;
        // The turned view covers the portrait screen.
        const platform::Rect screen = views.ScreenRect(controller->WebViewNode());
        EXPECT_NEAR(screen.x, 0.0f, 1e-3) << c.what;
        EXPECT_NEAR(screen.y, 0.0f, 1e-3) << c.what;
        // In landscape the 568 by 320 view, turned by a quarter, takes up 320 by 568 on the
        // screen.
        EXPECT_NEAR(screen.width, c.tablet ? 768.0f : 320.0f, 1e-3) << c.what;
        EXPECT_NEAR(screen.height, c.tablet ? 1024.0f : 568.0f, 1e-3) << c.what;
        // A turn writes the bar twice, with the old orientation and then the new, so a turn to 3
        // gives {1, 3}. The row for 1 turns to where it already is and writes a single 1.
        const std::vector<int> atOnce = {1, c.orientation};
        EXPECT_EQ(statusBar, c.orientation == 1 ? std::vector<int>{1} : atOnce) << c.what;
        Advance(0.6);
        EXPECT_EQ(statusBar.back(), c.orientation) << c.what << ": again after 0.5 s";
        controller->QuitOvive();
    }
    // The last row left the tablet idiom in the shared settings, and the checks below are for the
    // phone.
    ovlive2::CommunitySettings phoneIdiom = ovlive2::GetCommunitySettings();
    phoneIdiom.interfaceIdiom = ovlive2::kIdiomPhone;
    ovlive2::SetCommunitySettings(phoneIdiom);

    // Landscape only: 3 to 4 turns from +pi/2 to -pi/2; towards portrait
    // nothing turns; a repeat or a face-up position only re-applies the bar.
    Settings("Portrait: NO\nLandscape: YES\n");
    ovlive2::OViveStart start;
    start.orientation = 3;
    ASSERT_TRUE(Open(start));
    EXPECT_EQ(controller->CurrentOrientation(), 3);
    EXPECT_NEAR(views.Transform(controller->View()).b, 1.0f, 1e-5);
    statusBar.clear();
    controller->DidRotate(4);
    EXPECT_NEAR(views.Transform(controller->View()).b, -1.0f, 1e-5);
    EXPECT_EQ(statusBar, (std::vector<int>{3, 4}));
    Advance(0.6);
    EXPECT_EQ(statusBar, (std::vector<int>{3, 4, 4}));
    for (const int turn : {1, 4, 5}) {
        statusBar.clear();
        controller->DidRotate(turn);
        EXPECT_EQ(controller->CurrentOrientation(), 4) << turn;
        EXPECT_EQ(statusBar.front(), 4) << turn;
    }

    // In the background the bar is re-applied every 1 ms; back in the
    // foreground that stops 2 s later.
    controller->ReloadOvive();
    statusBar.clear();
    // Two separate steps, each far longer than the period, so the bar must have been written at
    // least once in each.
    Advance(0.01);
    Advance(0.01);
    EXPECT_GE(statusBar.size(), 2u);
    controller->StopRefresh();
    // The step goes past the 2 s, and one more pump lets what was still due run out. The list is
    // cleared only then, so an entry after that would mean that the refresh goes on.
    Advance(2.1);
    Advance(0.01);
    statusBar.clear();
    Advance(0.01);
    Advance(0.01);
    EXPECT_TRUE(statusBar.empty());
}

// The banners over the same server, the shipped online settings' community key.
class BannerTest : public OViveControllerTest {
protected:
    // Adds two banners to the running server and web services. The base setup has to come first,
    // because the key, the pictures and the banners all need what it makes.
    void SetUp() override {
        OViveControllerTest::SetUp();
        std::vector<std::string> problems;
        ovlive2::CommunitySettings settings = ovlive2::GetCommunitySettings();
        settings.requestKey =
            platform::LoadOnlineSettings(LARK_ONLINE_SETTINGS, server.servicesUrl(), problems)
                .communityRequestKey;
        ovlive2::SetCommunitySettings(settings);
        // A settings file that gave no key fails here. A fatal failure in SetUp also keeps the
        // test body from running with the banners unmade.
        ASSERT_EQ(settings.requestKey.size(), 8u);
        for (const char* name : {"icon.png", "header.png", "other.png"}) {
            Json::Value picture(Json::objectValue);
            picture["path"] = std::string("/communityweb_pictures/") + name;
            picture["status"] = 200;
            // Each body names its file, so the picture test can tell from the bytes alone which
            // picture was fetched.
            picture["body"] = std::string("PICTURE-") + name;
            ASSERT_GT(server.addScript(picture), 0) << server.lastError();
        }
        trophy = Make(ovlive2::BannerKind::kTrophy);
        welcome = Make(ovlive2::BannerKind::kWelcomeBack);
    }
    void TearDown() override {
        // The banners hold a plain pointer to the web services, so they go before the base takes
        // those down.
        trophy.reset();
        welcome.reset();
        OViveControllerTest::TearDown();
    }
    std::unique_ptr<ovlive2::CommunityBanner> Make(ovlive2::BannerKind kind) {
        ovlive2::BannerEnvironment env;
        env.web = web.get();
        env.webAppBase = web->Online().communityWebApp;
        env.hardwareModel = "x86_64";
        env.systemVersion = "17.0";
        env.screenWidth = 320;
        env.screenHeight = 568;
        // The orientation is asked for through a function, so a test can change
        // `deviceOrientation` after the banner was made and have the change count.
        env.currentOrientation = [this] { return deviceOrientation; };
        env.showInGameTrophyNotice = [this](int shown) { popups.push_back(shown); };
        return std::make_unique<ovlive2::CommunityBanner>(kind, env);
    }
    // `banner` is the name of the script whose reply is set, "unlock" for the trophy banner and
    // "checklogin" for the welcome-back one.
    void Reply(const char* banner, const std::string& text) {
        Json::Value body(Json::objectValue);
        body["text"] = text;
        ASSERT_TRUE(server.control("PUT", std::string("/communityweb/") + banner, body))
            << server.lastError();
    }
    std::string Pictures(const std::string& icon = "icon.png", const std::string& header = "header.png") {
        const std::string base = server.servicesUrl() + "/communityweb_pictures/";
        // The text ends with a line end, so a caller can add the message line directly behind it.
        return "Icon: " + base + icon + "\r\nHeader: " + base + header + "\r\n";
    }
    ovlive2::BannerCall Call(int index) {
        ovlive2::BannerCall call;
        call.trophy = index;
        call.gameCode = "LRKH";
        call.gameVersion = "1.2";
        call.gameOGI = "51234";
        call.orientation = 3;
        return call;
    }
    // The kept report texts of unlock.php, in order.
    std::vector<std::string> Reports() {
        Json::Value kept;
        std::vector<std::string> texts;
        // A failed request gives an empty list and no failure of its own, so a caller that needs a
        // report checks for one first.
        if (!server.control("GET", "/communityweb/requests", Json::Value(), &kept)) return texts;
        for (const Json::Value& entry : kept["requests"])
            if (entry["route"].asString() == "unlock") texts.push_back(entry["data"].asString());
        return texts;
    }
    // Runs the clock on until the banner is free (a banner's 4 s included).
    bool UntilFree(ovlive2::CommunityBanner& banner) {
        return Pump([&] {
            // Every pump moves the clock by 0.05 s, so a banner's 4 s pass in about 80 pumps, a
            // fraction of a second of real time.
            now += 0.05;
            return !banner.Busy();
        });
    }

    std::unique_ptr<ovlive2::CommunityBanner> trophy;
    std::unique_ptr<ovlive2::CommunityBanner> welcome;
    std::vector<int> popups;
    int deviceOrientation = 3;
};

TEST_F(BannerTest, TrophyReportsRepliesAndTheQueue) {
    // The long name shows that a report is not cut short, and the "&" and "#" in the password that
    // it is encoded on its way.
    ovlive2::OViveCredentials::GetInstance().SaveUserName(std::string(200, 'u'), "p&w#1", true);
    struct Case {
        const char* what;
        std::string reply;
        bool shows;
    } cases[] = {
        {"icon, header and message", Pictures() + "message: Gold miner unlocked\r\nOther: x\r\n", true},
        {"a reply of 0", "0", false},
        {"0 with a line end is no 0 reply: nothing to show", "0\n", false},
        {"no message", Pictures(), false},
        {"a picture over plain http to another host",
         "Icon: http://203.0.113.9/i.png\nHeader: http://203.0.113.9/h.png\nMessage: m\n", false},
    };
    int index = 10;
    for (const Case& c : cases) {
        Reply("unlock", c.reply);
        popups.clear();
        trophy->ClearNoticeDone();
        EXPECT_FALSE(trophy->NoticeDone()) << c.what;
        // The numbers run from 11 to 15, one for each row, so a report or a popup can be matched
        // with the row that caused it.
        trophy->Show(Call(++index));
        EXPECT_TRUE(trophy->Busy()) << c.what;
        bool shown = false;
        ASSERT_TRUE(Pump([&] {
            now += 0.05;
            // The banner has gone again by the time it is no longer busy, so its being shown must
            // be caught and kept on the way.
            shown = shown || trophy->Shown();
            return !trophy->Busy();
        })) << c.what;
        EXPECT_EQ(shown, c.shows) << c.what;
        EXPECT_TRUE(trophy->NoticeDone()) << c.what;
        // Banner and popup exclude each other: where no banner could be shown, the game's own
        // notice appears once, with this row's trophy number.
        EXPECT_EQ(popups, c.shows ? std::vector<int>{} : std::vector<int>{index}) << c.what;
        const std::vector<std::string> reports = Reports();
        ASSERT_FALSE(reports.empty()) << c.what;
        // A search from the end that may start only at position 0 finds the text there or not at
        // all, which makes this a test of the report's beginning.
        EXPECT_EQ(reports.back().rfind("trophy=" + std::to_string(index) + "&identifier=", 0), 0u)
            << reports.back();
        EXPECT_NE(reports.back().find(
                      "&lg=EN&d=x86_64&f=17.0&OGI=51234&igp_code=LRKH&game_ver=1.2&type=IOS&ver=1.0.1"),
                  std::string::npos)
            << reports.back();
        // The kept report has its password masked, so the password that was really sent is checked
        // further down, on the logged requests.
        EXPECT_NE(reports.back().find("enc=1&username=" + std::string(200, 'u') + "&password=***"),
                  std::string::npos)
            << c.what;
    }
    EXPECT_EQ(Seen("/communityweb_pictures/header.png").size(), 1u);
    for (const auto& request : server.requests()) {
        if (request.path != "/webapp/scripts/unlock.php") continue;
        EXPECT_EQ(request.queryField("password"), "p&w#1");
        EXPECT_EQ(request.queryField("username").size(), 200u);
    }
    for (const std::string& line : log) EXPECT_EQ(line.find("p&w#1"), std::string::npos) << line;

    // Three at once: the first sent, two queued and sent after each banner;
    // the first header stays for every later banner.
    Reply("unlock", Pictures("icon.png", "other.png") + "Message: Three\n");
    const std::size_t before = Reports().size();
    const std::string firstHeader = web->Views().ImageName(trophy->BannerView());
    trophy->Show(Call(1));
    trophy->Show(Call(2));
    trophy->Show(Call(3));
    // The first call was sent and is not counted as waiting; the second and third are.
    EXPECT_EQ(trophy->Queued(), 2u);
    for (int sent = 1; sent <= 3; ++sent) {
        ASSERT_TRUE(Pump([&] {
            now += 0.05;
            return trophy->Shown();
        })) << sent;
        // A report goes out only when the banner before it is over, so while banner number `sent`
        // shows, exactly that many have been added.
        EXPECT_EQ(Reports().size(), before + sent);
        EXPECT_EQ(web->Views().ImageName(trophy->BannerView()), firstHeader);
        ASSERT_TRUE(Pump([&] {
            now += 0.05;
            return !trophy->Shown();
        })) << sent;
    }
    // The last row of the table left its 15 in the list, so this asks only that no popup for
    // trophy 3 came after it.
    EXPECT_TRUE(popups.empty() || popups.back() != 3);

    // After a "0" reply the queued trophy is sent at once; a failed reply
    // shows the game's popup and tries the next.
    Reply("unlock", "0");
    popups.clear();
    trophy->Show(Call(21));
    trophy->Show(Call(22));
    // The clock stands still during this wait, so the second trophy does not have to wait for any
    // banner time.
    ASSERT_TRUE(Pump([&] { return popups.size() == 2; }));
    EXPECT_EQ(popups, (std::vector<int>{21, 22}));
    // The script breaks off the first request only. The second gets the "0" set above, so the two
    // popups come from two different kinds of reply.
    ASSERT_GT(server.addScript(R"({"path": "/webapp/scripts/unlock.php", "close": true, "times": 1})"), 0);
    popups.clear();
    trophy->Show(Call(31));
    trophy->Show(Call(32));
    ASSERT_TRUE(Pump([&] { return popups.size() == 2; }));
    EXPECT_EQ(popups, (std::vector<int>{31, 32}));
}

TEST_F(BannerTest, TheQueueHoldsAHundredAndThePlacementFollowsTheOrientation) {
    ASSERT_GT(server.addScript(R"({"path": "/webapp/scripts/unlock.php", "hold": true, "times": 1})"), 0);
    trophy->Show(Call(0));
    // The held reply keeps trophy 0 busy, so 1 to 100 fill the queue. The call for 101 finds it
    // full and shows the game's popup at once.
    for (int i = 1; i <= 101; ++i) trophy->Show(Call(i));
    EXPECT_EQ(trophy->Queued(), 100u);
    EXPECT_EQ(popups, (std::vector<int>{101}));
    // The trophy that was turned away already counts as a finished notice, although the reply for
    // trophy 0 is still to come.
    EXPECT_TRUE(trophy->NoticeDone());
    trophy->ClearNoticeDone();
    EXPECT_FALSE(trophy->NoticeDone());
    // The banner goes while its request is open and the reply is let go only afterwards, so it
    // arrives for a banner that no longer exists.
    trophy.reset();
    server.release();

    // The welcome-back banner: placed by the orientation the shell holds when its header arrives.
    struct Case {
        int orientation;
        // Both points are centres on the 320 by 568 screen. For 3 the banner comes in from the
        // right edge, from 320 + 25 = 345 to 320 - 30 = 290, at half the height, 284. For 4 it
        // comes from the left edge and for 1 from the top, by the same distances.
        platform::Point hidden;
        platform::Point shown;
        float sine;
    } cases[] = {
        {3, {345, 284}, {290, 284}, 1.0f},
        {4, {-25, 284}, {30, 284}, -1.0f},
        {1, {160, -25}, {160, 30}, 0.0f},
    };
    // The value of a line ends at the next colon, so the label reads "Welcome back, ann" and ":
    // again" is dropped.
    Reply("checklogin", Pictures() + "Message: Welcome back, ann: again\n");
    platform::ViewTree& views = web->Views();
    for (const Case& c : cases) {
        deviceOrientation = c.orientation;
        welcome->Show(Call(0));
        welcome->Show(Call(0));  // ignored while busy
        // This wait leaves the clock alone, so the banner is caught at the start of its slide. The
        // step of 0.6 s below then takes it to the end.
        ASSERT_TRUE(Pump([&] { return welcome->Shown(); })) << c.orientation;
        EXPECT_EQ(views.Text(welcome->Label()), "Welcome back, ann") << c.orientation;
        EXPECT_EQ(welcome->LabelLines(), 1);
        EXPECT_NEAR(views.Centre(welcome->BannerView()).x, c.hidden.x, 1e-3) << c.orientation;
        EXPECT_NEAR(views.Centre(welcome->BannerView()).y, c.hidden.y, 1e-3) << c.orientation;
        EXPECT_NEAR(views.Transform(welcome->BannerView()).b, c.sine, 1e-5) << c.orientation;
        Advance(0.6);
        EXPECT_NEAR(views.Centre(welcome->BannerView()).x, c.shown.x, 1e-3) << c.orientation;
        EXPECT_NEAR(views.Centre(welcome->BannerView()).y, c.shown.y, 1e-3) << c.orientation;
        EXPECT_EQ(views.Parent(welcome->IconView()), welcome->BannerView());
        EXPECT_EQ(views.ImageName(welcome->BannerView()),
                  server.servicesUrl() + "/communityweb_pictures/header.png");
        ASSERT_TRUE(UntilFree(*welcome)) << c.orientation;
        EXPECT_FALSE(welcome->Shown());
    }
    int checks = 0;
    for (const auto& request : server.requests())
        if (request.path == "/webapp/scripts/checklogin.php") {
            ++checks;
            // No saved login: the link ends with the version.
            EXPECT_EQ(request.query.size() - request.query.rfind("&ver=1.0.1"), 10u);
        }
    // Six calls made three requests: the second call of each pair came while the banner was busy
    // and was dropped, not queued as a trophy would be.
    EXPECT_EQ(checks, 3);
    // Nothing to show frees the welcome-back banner, without a popup.
    Reply("checklogin", Pictures());
    welcome->Show(Call(0));
    ASSERT_TRUE(UntilFree(*welcome));
    // The one entry is still the 101 from the full queue above.
    EXPECT_TRUE(popups.size() == 1u);
}

// The fetched icon and header become the banner's pictures when their bytes
// decode; bytes that do not leave the view its colour (the band).
TEST_F(BannerTest, TheFetchedIconAndHeaderAreTheBannersPictures) {
    const auto made = [](int width, std::uint8_t red) {
        auto picture = std::make_shared<platform::ViewPicture>();
        picture->width = width;
        picture->height = 2;
        // Four bytes for each pixel, so the 8 by 2 header holds 64 bytes and the 2 by 2 icon 16.
        picture->rgba.assign(static_cast<std::size_t>(width) * 2 * 4, red);
        return std::shared_ptr<const platform::ViewPicture>(picture);
    };
    const std::shared_ptr<const platform::ViewPicture> header = made(8, 200), icon = made(2, 90);
    struct Case {
        const char* what;
        std::string iconFile, headerFile;
        bool iconShows, headerShows;
    } cases[] = {
        {"both decode", "icon.png", "header.png", true, true},
        {"the header does not decode", "icon.png", "other.png", true, false},
        {"the icon does not decode", "other.png", "header.png", false, true},
    };
    for (const Case& c : cases) {
        ovlive2::BannerEnvironment env;
        env.web = web.get();
        env.webAppBase = web->Online().communityWebApp;
        env.screenWidth = 320;
        env.screenHeight = 568;
        env.currentOrientation = [] { return 3; };
        // The body served for other.png matches neither text, so it stands for bytes that do not
        // decode and gives null.
        env.decodePicture = [&](const std::string& bytes) -> std::shared_ptr<const platform::ViewPicture> {
            if (bytes == "PICTURE-header.png") return header;
            if (bytes == "PICTURE-icon.png") return icon;
            return nullptr;
        };
        // A new banner for each row. A banner keeps its first header, so one shared by the rows
        // would carry the first row's picture into the second.
        ovlive2::CommunityBanner banner(ovlive2::BannerKind::kWelcomeBack, env);
        Reply("checklogin", Pictures(c.iconFile, c.headerFile) + "Message: Welcome back\n");
        banner.Show(Call(0));
        // The banner appears in every row: a picture that does not decode is no reason to leave it
        // out.
        ASSERT_TRUE(Pump([&] { return banner.Shown(); })) << c.what;
        platform::ViewTree& views = web->Views();
        // Shared pointers compare by address, so the view must hold the very object that the
        // decoder returned, not an equal copy.
        EXPECT_EQ(views.Picture(banner.BannerView()), c.headerShows ? header : nullptr) << c.what;
        EXPECT_EQ(views.Picture(banner.IconView()), c.iconShows ? icon : nullptr) << c.what;
        ASSERT_TRUE(UntilFree(banner)) << c.what;
    }
}

}  // namespace
}  // namespace ovlive2_test
