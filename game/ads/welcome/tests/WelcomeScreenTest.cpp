// The welcome screen on headless web views against a larkserver the test
// starts: the download batch and its cache files, revalidation, the content
// marker, cached and live pages, their links, the close timer, page removal.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/ads/testing/PageTestSupport.h"
#include "game/ads/welcome/WelcomeScreen.h"
#include "lib/zephra/source/CrmAction.h"
#include "lib/zephra/source/CrmManager.h"
#include "master_libs/Kesto/stream/StreamUtil.h"
#include "master_libs/Kesto/testing/TempDir.h"

namespace {

using namespace game::ads;

// Drives a welcome screen through its public calls and checks what it leaves behind: cache files,
// the queries the server recorded, and the lists its callbacks fill with opened addresses, link
// commands, reports and log lines. A test first sets the server's answer, then starts a batch or a
// page and pumps the main loop until a condition holds, as nothing arrives without pumping. Time
// is a variable the tests move by hand. Recorded queries add up within a test, so later steps
// index past the earlier ones.
const char* const kScript = "ads/splashscreen_view.php";

class WelcomeScreenTest : public adtest::PageTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        // A fatal failure inside the base's SetUp returns only from that function, so it has to be
        // asked for here before the screen is built on what SetUp prepared.
        if (HasFatalFailure()) return;
        Make(adtest::Device());
    }
    void TearDown() override {
        // The screen goes first because it holds references to the fixture's loader, timers and
        // views, and its callbacks capture the fixture.
        screen.reset();
        ServerTest::TearDown();
    }
    // Settings are handed over at construction, so a test that needs another device calls this
    // again. The old screen is destroyed before the new one is made, while the cache folder and
    // its files stay.
    void Make(const AdDeviceValues& device) {
        screen.reset();
        WelcomeScreenSettings settings;
        settings.redirectBase = online.redirectServer;
        settings.key = online.adServerKey;
        settings.device = device;
        settings.cacheFolder = cache.Path();
        settings.makeView = ViewMaker({cache.Path()});
        // Accepts and records whatever it is given. When a test expects nothing in the list, the
        // screen itself must have held the address back before calling.
        settings.openOutside = [this](const std::string& url) {
            opened.push_back(url);
            return true;
        };
        settings.gotoLink = [this](const std::string& command) { links.push_back(command); };
        // Setting this keeps the reports in the test instead of sending them to the process's
        // marketing-action manager.
        settings.report = [this](const std::string& link) { reported.push_back(link); };
        settings.now = [this] { return now; };
        settings.log = [this](const std::string& line) { logged.push_back(line); };
        screen = std::make_unique<WelcomeScreen>(*loader, timers, views, settings);
        screen->SetGameVersion("1.2.3");
    }
    // A page of `id` in `language` with `links`, its tag and kind of marker.
    void SetPage(const std::string& id, const std::string& language, const std::string& pageLinks,
                 const std::string& etag = "", const std::string& marker = "") {
        // The key is script, "#", id, "_" and language. A live page has an empty id, so its key is
        // "ads/splashscreen_view.php#_EN". The arguments are pasted into the JSON unescaped:
        // pageLinks must be a JSON array, and the others must hold no double quotes.
        ASSERT_TRUE(SetAnswer(std::string(kScript) + "#" + id + "_" + language,
                              "{\"title\": \"Welcome " + id + "\", \"links\": " + pageLinks +
                                  ", \"etag\": \"" + etag + "\", \"marker\": \"" + marker + "\"}"));
    }
    // Uses the screen's current language and version. It returns once the batch has ended, whether
    // or not a page was accepted, so callers check readiness themselves.
    void Download(const std::string& ids) {
        screen->DownloadWSWithIdArrayString(ids);
        ASSERT_TRUE(PumpUntil([&] { return !screen->IsDownloading(); }));
    }
    std::string File(const std::string& path) {
        std::string bytes;
        return kesto::stream::ReadWholeFile(path, bytes) ? bytes : "<none>";
    }
    static bool Exists(const std::string& path) {
        struct stat info {};
        return ::stat(path.c_str(), &info) == 0;
    }
    static std::string Value(const Json::Value& query, const std::string& key) {
        return adtest::QueryValue(query, key);
    }
    // Opens the cached page of `id` (downloaded first) up to its load.
    void ShowCached(const std::string& id, const std::string& pageLinks) {
        SetPage(id, "EN", pageLinks);
        Download(id);
        ASSERT_TRUE(screen->IsWSReadyForId(id));
        screen->ShowLocalWSWithID(id);
        ASSERT_TRUE(screen->IsInWelcomeScreen());
        ASSERT_TRUE(PumpUntil([&] { return screen->IsOnScreen(); }));
        // Cleared once the page is up, so that a test sees only what its own tap reports and logs.
        reported.clear();
        logged.clear();
    }

    kesto_test::TempDir cache;
    std::unique_ptr<WelcomeScreen> screen;
    std::vector<std::string> opened, links, reported;
};

TEST_F(WelcomeScreenTest, ABatchCachesPagesWithTheirTagsAndRevalidatesThem) {
    SetPage("spring", "EN", "[]", "v1");
    SetPage("summer", "EN", "[]");
    screen->DownloadWSWithIdArrayString("spring,summer");
    screen->DownloadWSWithIdArrayString("autumn");  // dropped: a batch runs
    EXPECT_FALSE(screen->IsWSReadyForId("spring")) << "not ready while its download runs";
    ASSERT_TRUE(PumpUntil([&] { return !screen->IsDownloading(); }));
    const Json::Value first = Queries("?script=" + std::string(kScript));
    ASSERT_EQ(first.size(), 2u) << "the second batch was dropped";
    // The batch's requests run side by side: they arrive in either order.
    std::set<std::string> ids;
    for (const Json::Value& query : first) {
        ids.insert(Value(query, "id"));
        EXPECT_EQ(Value(query, "lg"), "EN");
        EXPECT_EQ(Value(query, "game_ver"), "1.2.3");
        EXPECT_EQ(Value(query, "tk").size(), 32u);
        EXPECT_FALSE(query.isMember("ifNoneMatch"));
    }
    EXPECT_EQ(ids, (std::set<std::string>{"spring", "summer"}));
    const std::string page = screen->PageFilePath("spring", 0);
    EXPECT_EQ(page, cache / "ws_spring_EN.html");
    EXPECT_NE(File(page).find("Welcome spring"), std::string::npos);
    EXPECT_EQ(File(screen->TagFilePath("spring", 0)), "v1");
    EXPECT_TRUE(screen->IsWSReadyForId("summer"));
    EXPECT_FALSE(Exists(screen->TagFilePath("summer", 0))) << "no tag, no tag file";
    EXPECT_FALSE(screen->IsWSReadyForId("autumn"));

    // The same tag answers 304: both files stay as they were.
    SetPage("spring", "EN", "[[\"Changed\", \"exit:\"]]", "v1");
    // The server's page now has a "Changed" link under the old tag, so finding that word in the
    // file would mean the cached copy had been replaced despite the 304.
    Download("spring");
    const Json::Value second = Queries("?script=" + std::string(kScript));
    ASSERT_EQ(second.size(), 3u);
    // Index 2 is the third query of this test; the first two came from the opening batch.
    EXPECT_EQ(second[2]["ifNoneMatch"].asString(), "v1");
    EXPECT_EQ(File(page).find("Changed"), std::string::npos);
    EXPECT_EQ(File(screen->TagFilePath("spring", 0)), "v1");

    // A tag file holding a control character is not sent.
    ASSERT_TRUE(kesto::stream::WriteFileAtomically(screen->TagFilePath("spring", 0), "v1\r\nX: y", 8));
    Download("spring");
    const Json::Value third = Queries("?script=" + std::string(kScript));
    ASSERT_EQ(third.size(), 4u);
    EXPECT_FALSE(third[3].isMember("ifNoneMatch"));
    EXPECT_NE(File(page).find("Changed"), std::string::npos) << "downloaded afresh";
}

TEST_F(WelcomeScreenTest, OnlyAPageWithTheRightQuotedMarkerIsCached) {
    struct Case {
        const char* marker;
        bool cached;
    };
    const Case cases[] = {{"", true}, {"none", false}, {"unquoted", false}, {"wrong", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.marker);
        // An empty marker kind asks the server for the right marker and gives the id "m_right";
        // the others give "m_none", "m_unquoted" and "m_wrong".
        const std::string id = std::string("m_") + (*c.marker != 0 ? c.marker : "right");
        SetPage(id, "EN", "[]", "t1", c.marker);
        Download(id);
        EXPECT_EQ(screen->IsWSReadyForId(id), c.cached);
        // The tag must share its page's fate. A tag kept for a rejected page would let the next
        // request be answered 304 with no page on disk.
        EXPECT_EQ(Exists(screen->TagFilePath(id, 0)), c.cached);
        EXPECT_EQ(Logged("create file:" + screen->PageFilePath(id, 0) + " failed. invalid content."),
                  !c.cached);
    }
    // An id that is no plain name makes no request and no file.
    const std::size_t before = Queries("?script=" + std::string(kScript)).size();
    for (const char* id : {"../x", "a/b", ".."}) {
        screen->DownloadWSWithIdArrayString(id);
        EXPECT_FALSE(screen->IsDownloading());
        screen->ShowLocalWSWithID(id);
        EXPECT_FALSE(screen->IsInWelcomeScreen());
        EXPECT_FALSE(screen->IsWSReadyForId(id));
    }
    EXPECT_EQ(Queries("?script=" + std::string(kScript)).size(), before);
    EXPECT_FALSE(Exists(cache.Path() + "/../x_EN.html"));
}

TEST(WelcomeMarker, TheMarkerIsTheSecondPieceBeforeTheFirstSemicolon) {
    struct Case {
        const char* page;
        const char* marker;
    };
    // In the second case the closing quote is missing and the piece runs to the end of the text.
    // In the third the first ";" comes before any quote, so the quoted "def" behind it does not
    // count.
    const Case cases[] = {
        {"var CntntVldtnIdntfr = \"abc\";", "abc"},
        {"CntntVldtnIdntfr=\"abc", "abc"},
        {"var CntntVldtnIdntfr = abc; x = \"def\";", ""},
        {"no marker here", ""},
        {"CntntVldtnIdntfr", ""},
        {"CntntVldtnIdntfr = \"\";", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(ExtractContentMarker(c.page), c.marker) << c.page;
    std::string tag;
    EXPECT_TRUE(ReadTagText("\"v1\"", tag));
    EXPECT_EQ(tag, "\"v1\"");
    // Refusals follow a successful read into the same string, so the check for an empty tag at the
    // end also shows that a refusal clears the old value.
    EXPECT_FALSE(ReadTagText("v1\n", tag));
    EXPECT_FALSE(ReadTagText("", tag));
    EXPECT_TRUE(tag.empty());
}

TEST_F(WelcomeScreenTest, ACachedPageShowsOverThePausedGameAndItsLinksActAsThePolicySays) {
    // Not yet downloaded: nothing shows, its download starts.
    SetPage("late", "EN", "[]");
    screen->ShowLocalWSWithID("late");
    EXPECT_FALSE(screen->IsInWelcomeScreen());
    EXPECT_TRUE(screen->IsDownloading());
    ASSERT_TRUE(PumpUntil([&] { return screen->IsWSReadyForId("late"); }));

    struct Case {
        const char* href;
        bool staysOpen;
        const char* opened;  // what went outside; empty: nothing
        const char* link;    // the link command run; empty: none
        std::vector<std::string> reported;
    };
    // The first five close the page and report their link before "quit", except "exit:", which
    // reports only "quit". "link:" is stripped for the opener but kept in the report. "link:file:"
    // closes and reports yet opens nothing. The last three are ignored: the page stays, with no
    // report.
    const Case cases[] = {
        {"goto:shop_decorations", false, "", "shop_decorations", {"goto:shop_decorations", "quit"}},
        {"exit:", false, "", "", {"quit"}},
        {"link:https://example.org/p",
         false,
         "https://example.org/p",
         "",
         {"link:https://example.org/p", "quit"}},
        {"itms-apps://store.example/app/1",
         false,
         "itms-apps://store.example/app/1",
         "",
         {"itms-apps://store.example/app/1", "quit"}},
        {"link:file:///etc/passwd", false, "", "", {"link:file:///etc/passwd", "quit"}},
        {"file:///etc/passwd", true, "", "", {}},
        {"javascript:alert(1)", true, "", "", {}},
        {"http://example.org/other", true, "", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.href);
        // The same id serves every case. Its answers have no tag, so no tag file is kept and each
        // download brings the new link instead of a 304.
        ShowCached("tap", std::string(R"([["Tap", ")") + c.href + "\"]]");
        EXPECT_TRUE(stack.AnyPausesGame()) << "the game stays paused while the page is up";
        EXPECT_FALSE(screen->View()->Hidden());
        const std::string shown = screen->View()->Url();
        opened.clear();
        links.clear();
        ASSERT_TRUE(screen->View()->TapLink("Tap"));
        // A fixed number of rounds, because in the cases that stay open there is no event to wait
        // for.
        for (int i = 0; i < 10; ++i) PumpOnce();
        EXPECT_EQ(screen->IsInWelcomeScreen(), c.staysOpen);
        EXPECT_EQ(opened, *c.opened != 0 ? std::vector<std::string>{c.opened} : std::vector<std::string>{});
        EXPECT_EQ(links, *c.link != 0 ? std::vector<std::string>{c.link} : std::vector<std::string>{});
        EXPECT_EQ(reported, c.reported);
        int asked = 0;
        for (const std::string& line : logged) asked += line.rfind("should start:", 0) == 0 ? 1 : 0;
        EXPECT_EQ(asked, 2) << "the tapped link, then its reload as a plain request";
        if (c.staysOpen) {
            EXPECT_EQ(screen->View()->Url(), shown) << "nothing else was loaded";
            // The next case needs the screen closed, since only one can be open at a time.
            screen->QuitWelcomeScreen();
        }
        EXPECT_FALSE(stack.AnyPausesGame()) << "the game resumes once the page closed";
        EXPECT_EQ(views.Count(), 0u);
    }
}

TEST_F(WelcomeScreenTest, ALivePageNeedsItsMarkerAndTheQueryCarriesTheDefaults) {
    // With these three blank, the query below must fall back to country "XX" and to the zero UUID
    // for both idfa and idfv.
    AdDeviceValues device = adtest::Device();
    device.country.clear();
    device.advertisingId.clear();
    device.vendorId.clear();
    Make(device);
    SetPage("", "EN", "[]", "", "wrong");
    ASSERT_TRUE(screen->ShowOnView(0, "1.2.3", ""));
    EXPECT_FALSE(screen->ShowOnView(0, "1.2.3", "")) << "one screen at a time";
    // The test leaves the clock alone here, so the close comes from the wrong marker and not from
    // the 15 s timer.
    ASSERT_TRUE(PumpUntil([&] { return !screen->IsInWelcomeScreen(); }));
    EXPECT_TRUE(Logged("invalid content"));
    EXPECT_FALSE(screen->IsOnScreen());
    const Json::Value kept = Queries("?script=" + std::string(kScript));
    ASSERT_EQ(kept.size(), 1u);
    // The token is new for each request, so it is read from the recorded query and put back into
    // the expected text. The whole string is compared, which pins the order of the fields as well
    // as their values.
    const std::string tk = Value(kept[0], "tk");
    EXPECT_EQ(kept[0]["query"].asString(),
              "from=BRMR&country=XX&lg=EN&udid=" + device.macUpper + "&d=x86_64&f=6.1.0-test&game_ver=1.2.3" +
                  "&ver=1.0.0&tk=" + tk + "&is_pau=0&idfa=" + kZeroUuid + "&idfv=" + kZeroUuid);
    EXPECT_TRUE(reported.empty()) << "a live page reports nothing";

    SetPage("", "EN", "[]");
    // The flag goes into addresses built from now on, so it shows in the second recorded query, at
    // index 1.
    screen->SetIsPAU(true);
    ASSERT_TRUE(screen->ShowOnView(0, "1.2.3", ""));
    ASSERT_TRUE(PumpUntil([&] { return screen->IsOnScreen(); }));
    EXPECT_EQ(Value(Queries("?script=" + std::string(kScript))[1], "is_pau"), "1");
    screen->QuitWelcomeScreen();
    EXPECT_TRUE(reported.empty());
}

TEST_F(WelcomeScreenTest, APageThatDoesNotLoadCloses15SecondsAfterItsLastRequest) {
    SetPage("", "EN", "[]");
    ASSERT_TRUE(screen->ShowOnView(0, "1.2.3", ""));
    // Only the timers are pumped, not the loader, so the page cannot finish loading. At 14.9 s it
    // is still open; at 15.1 s the limit has passed.
    now += 14.9;
    timers.Pump();
    EXPECT_TRUE(screen->IsInWelcomeScreen());
    now += 0.2;
    timers.Pump();
    EXPECT_FALSE(screen->IsInWelcomeScreen());
    EXPECT_FALSE(stack.AnyPausesGame());
}

TEST_F(WelcomeScreenTest, RemovingAPageLeavesItsTurkishCopy) {
    SetPage("gone", "EN", "[]", "e1");
    SetPage("gone", "TR", "[]", "e2");
    Download("gone");
    // Index 10 is "TR". The call without a language then fetches the same id a second time, into
    // files of its own.
    screen->SetLangIndex(10);
    Download("gone");
    ASSERT_TRUE(screen->IsWSReadyForId("gone", 0));
    ASSERT_TRUE(screen->IsWSReadyForId("gone", 10));
    // The current language is Turkish at this point, yet it is the English copy that goes: the
    // removal does not follow the language set on the screen.
    screen->DeleteWSForId("gone");
    EXPECT_FALSE(screen->IsWSReadyForId("gone", 0));
    EXPECT_FALSE(Exists(screen->TagFilePath("gone", 0)));
    EXPECT_TRUE(screen->IsWSReadyForId("gone", 10));
    EXPECT_EQ(File(screen->TagFilePath("gone", 10)), "e2");
}

// A marketing-action manager with this screen as its welcome screen, its
// popups shown as the game's listener shows them.
TEST_F(WelcomeScreenTest, AMarketingPopupDownloadsItsPageShowsItAndReportsItsLinkAndClose) {
    zephra::CrmManager::Settings crm;
    crm.documentsFolder = cache.Path();
    // The manager keeps a plain pointer. The fixture's screen outlives this local manager, which
    // is destroyed when the test body ends.
    crm.welcomeScreen = screen.get();
    zephra::CrmManager manager(crm);
    // The manager's tracking records.
    std::vector<Json::Value> records;
    // The listener gets its target through the void pointer, so the lambda captures nothing. The
    // manager passes that pointer back as "self" on each call.
    manager.RegisterEventListener(
        zephra::CrmManager::kRecordEvent,
        [](void* self, bool, Json::Value payload) {
            static_cast<std::vector<Json::Value>*>(self)->push_back(std::move(payload));
            return true;
        },
        &records);
    const auto recordsOf = [&records](int type) {
        std::vector<Json::Value> data;
        for (const Json::Value& record : records)
            if (record.isObject() && record["type"] == type) data.push_back(record["data"]);
        return data;
    };
    // The test plays the game's part here: the popup event is handed straight back to the manager,
    // which then shows the page through the screen.
    manager.RegisterEventListener(
        zephra::CrmAction::kPopup,
        [](void* self, bool, Json::Value payload) {
            static_cast<zephra::CrmManager*>(self)->ShowPopupAction(payload);
            return true;
        },
        &manager);
    // The answer has to be in place before Initialize, which starts the download at once. The
    // action's popup_id is also the page id, so both must read "summer_sale".
    SetPage("summer_sale", "EN", R"([["Shop", "goto:shop_decorations"]])");
    ASSERT_EQ(manager.Initialize(R"({"pointcut_actions": [{"id": "sale", "type": "popup", "frequency": 1.0,
        "popup_id": "summer_sale", "pointcuts": [{"name": "launch"}]}]})"),
              0);
    EXPECT_TRUE(screen->IsDownloading()) << "the manager asked for its page";
    ASSERT_TRUE(PumpUntil([&] { return screen->IsWSReadyForId("summer_sale"); }));
    manager.TriggerPointcut("launch", std::string(R"({"first_time":false,"resumed":false})"));
    manager.Update();
    ASSERT_TRUE(screen->IsInWelcomeScreen());
    ASSERT_TRUE(PumpUntil([&] { return screen->IsOnScreen(); }));
    ASSERT_EQ(recordsOf(zephra::CrmManager::kPopupShownRecord).size(), 1u);
    ASSERT_TRUE(screen->View()->TapLink("Shop"));
    for (int i = 0; i < 10; ++i) PumpOnce();
    EXPECT_FALSE(screen->IsInWelcomeScreen());
    EXPECT_EQ(links, std::vector<std::string>{"shop_decorations"});
    // What the page reports, as the process's manager would hear it.
    ASSERT_EQ(reported, (std::vector<std::string>{"goto:shop_decorations", "quit"}));
    // The fixture's report callback only collected the links, so they are passed on by hand and in
    // order: the link while the popup is still current, then the "quit" that ends it.
    for (const std::string& link : reported) manager.OnPopupClick(link);
    const std::vector<Json::Value> clicks = recordsOf(zephra::CrmManager::kPopupClickRecord);
    ASSERT_EQ(clicks.size(), 2u);
    EXPECT_EQ(clicks[0]["click_type"].asInt(), zephra::CrmManager::kGotoClick);
    EXPECT_EQ(clicks[1]["click_type"].asInt(), zephra::CrmManager::kCloseClick);
    EXPECT_EQ(clicks[0]["popup_id"].asString(), "summer_sale");
    EXPECT_TRUE(manager.GetCurrentPopupId().empty()) << "the close ended the popup";
}

}  // namespace
