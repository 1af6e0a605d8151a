// The web view against a larkserver the test starts, asserting what the
// server logged: pages through scripted answers and "/files/", every
// navigation put to the delegate with its type before its request, refused
// ones never requested, other schemes never fetched, the failure table, and
// the addresses refused outright.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "master_libs/Kesto/testing/TempDir.h"
#include "platform/web/OverlayPainter.h"
#include "platform/web/ViewTree.h"
#include "platform/web/WebServices.h"
#include "platform/web/WebView.h"
#include "platform/web/tests/WebTestSupport.h"
#include "server/testing/ServerFixture.h"
#include "webtools/RequestsInFlight.h"

namespace {

using namespace platform;
using webtest::PageScript;
using webtest::PumpUntil;

// Runs web views against a local server and compares what their delegate was told, what the server
// was asked and what was drawn. A load begins with a question to the delegate, and pumping the
// stack on the test's thread carries it to a finish or a failure, which the recorder counts so
// that tests can wait for it. The recorder checks each question against the server's request list,
// so its server pointer must be set before the first navigation. The drawing tests mostly fill
// views from HTML text and draw the stack into a painter that writes its calls down as lines.
const char* TypeName(NavigationType type) {
    switch (type) {
        case NavigationType::kLinkClicked:
            return "link";
        case NavigationType::kFormSubmitted:
            return "form";
        case NavigationType::kReload:
            return "reload";
        case NavigationType::kOther:
            return "other";
    }
    // Reached for a value that none of the cases names.
    return "?";
}

class Recorder : public WebViewDelegate {
public:
    // Plays the application's part: an address with "refuse" anywhere in it is turned down, any
    // other is allowed.
    bool ShouldStartLoad(WebView&, const std::string& url, NavigationType type) override {
        const std::string path = Path(url);
        // Asked before the server saw this navigation's request: it holds
        // only those of the earlier navigations allowed to that address.
        int requested = 0;
        // Compares the target including its query, so the same path with other form fields counts
        // as another address.
        for (const auto& seen : server->requests()) requested += seen.target == path ? 1 : 0;
        // A first visit compares 0 with the 0 that the map creates. When /start is loaded a second
        // time, one request has been logged and one was allowed. This holds only if the earlier
        // navigation really reached the server.
        EXPECT_EQ(requested, allowed[path]) << path;
        log.push_back(std::string("should ") + TypeName(type) + " " + path);
        const bool allow = url.find("refuse") == std::string::npos;
        // Raised after the comparison, so it counts for the next navigation to this address and
        // not for the present one.
        if (allow) ++allowed[path];
        return allow;
    }
    void DidStartLoad(WebView&) override { log.push_back("start"); }
    void DidFinishLoad(WebView& view) override {
        // Status and title are read inside the callback, which demands that the page is in place
        // before the delegate hears of it.
        log.push_back("finish " + std::to_string(view.Status()) + " " + view.Page().title);
        ++ended;
    }
    void DidFail(WebView&, const WebError& error) override {
        EXPECT_EQ(error.domain, "web");
        log.push_back("fail " + std::to_string(error.code));
        ++ended;
    }
    // Strips the server's address, whose port is not known beforehand, so that logs can be
    // compared with fixed text. Anything else, such as "exit:", is returned whole.
    std::string Path(const std::string& url) const {
        const std::string base = server->servicesUrl();
        return url.compare(0, base.size(), base) == 0 ? url.substr(base.size()) : url;
    }

    // Not owned, and used without a null check by the navigation callback and by Path.
    larkserver_test::ServerFixture* server = nullptr;
    std::map<std::string, int> allowed;
    std::vector<std::string> log;
    // Counts finishes and failures alike; a refused navigation that interrupted nothing adds no
    // count.
    int ended = 0;
};

// The view is declared last, after the stack and the recorder it has pointers to. TearDown resets
// it before the server is stopped.
class WebViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.start()) << server.lastError();
        recorder.server = &server;
        settings.caFile = server.caFile();
        settings.fileFolders = {folder / "caches", folder / "documents"};
        view = std::make_unique<WebView>(settings, &recorder, &stack);
    }
    void TearDown() override {
        view.reset();
        EXPECT_TRUE(server.stop()) << server.lastError();
    }
    std::string Url(const std::string& path) const { return server.servicesUrl() + path; }
    // Waits for a total since the start of the test, so each further load in a test passes a
    // number one higher.
    bool PumpUntilEnded(int count, double seconds = 20.0) {
        return PumpUntil([this] { stack.Pump(); }, [this, count] { return recorder.ended >= count; },
                         seconds);
    }
    // A fatal check needs a function that returns void, and it ends this helper alone, not the
    // test that called it.
    void Page(const std::string& path, const std::string& html, int status = 200) {
        ASSERT_GT(server.addScript(PageScript(path, html, status)), 0);
    }
    // Method and target in the order of arrival, for checking what was requested and, through
    // absence, what was not.
    std::vector<std::string> Paths() {
        std::vector<std::string> paths;
        for (const auto& seen : server.requests()) paths.push_back(seen.method + " " + seen.target);
        return paths;
    }

    larkserver_test::ServerFixture server;
    kesto_test::TempDir folder;
    WebViewSettings settings;
    WebViewStack stack;
    Recorder recorder;
    std::unique_ptr<WebView> view;
};

TEST_F(WebViewTest, PagesOverTheServerReadIntoThePageModel) {
    Page("/p/globals", R"(<html><head><title>Offer</title></head><body><p>Hello <b>player</b></p>
<a href="/p/next">Next</a><form action="/p/send" method="post"><input name="who" value="ann"></form>
<script>var s1 = "double"; var s2 = 'single'; var n = 12.5; window.ok = true; n = 13;
// var inComment = 1;
var text = "fake = 'x';";</script></body></html>)");
    ASSERT_TRUE(server.putFile("page.html", "<title>From files</title><p>stored</p>", "text/html"));
    view->LoadUrl(Url("/p/globals"));
    // True at once, before any pump: the load counts from the call.
    EXPECT_TRUE(view->IsLoading());
    ASSERT_TRUE(PumpUntilEnded(1));
    EXPECT_EQ(view->Page().title, "Offer");
    // The words of a link belong to the text and start a new line here, while form fields and
    // script source are left out.
    EXPECT_EQ(view->Page().text, "Hello player\nNext");
    ASSERT_EQ(view->Page().links.size(), 1u);
    // The relative href is resolved against the page's address when the page is read.
    EXPECT_EQ(view->Page().links[0].url, Url("/p/next"));
    ASSERT_EQ(view->Page().forms.size(), 1u);
    EXPECT_EQ(view->Page().forms[0].action, Url("/p/send"));
    // `n` is assigned twice and the later value counts; `window.ok` is found under plain `ok`.
    // Names that occur just in a comment or inside a string give an empty answer, the same as a
    // name that is missing.
    const struct {
        const char* expression;
        const char* answer;
    } globals[] = {{"s1", "double"},  {"s2", "single"}, {"n", "13"},     {"ok", "true"},
                   {"inComment", ""}, {"fake", ""},     {"missing", ""}, {"document.title", "Offer"}};
    for (const auto& g : globals) EXPECT_EQ(view->EvaluateScript(g.expression), g.answer) << g.expression;
    // A function call has no value here. It is written down instead, without its semicolon, and
    // can be read back through Calls.
    EXPECT_EQ(view->EvaluateScript("exitVideo();"), "");
    EXPECT_EQ(view->Calls(), (std::vector<std::string>{"exitVideo()"}));

    view->LoadUrl(Url("/files/page.html"));
    ASSERT_TRUE(PumpUntilEnded(2));
    EXPECT_EQ(view->Page().title, "From files");
    EXPECT_EQ(recorder.log,
              (std::vector<std::string>{"should other /p/globals", "start", "finish 200 Offer",
                                        "should other /files/page.html", "start", "finish 200 From files"}));
    EXPECT_EQ(Paths(), (std::vector<std::string>{"GET /p/globals", "GET /files/page.html"}));
}

TEST_F(WebViewTest, EveryNavigationAndRedirectHopIsAskedBeforeItsRequest) {
    // Offers a link that redirects, one that the recorder refuses, two with schemes of their own
    // and a form without a method, which is therefore sent as a GET.
    Page("/start", R"(<title>Start</title><a href="/hop/1">Go</a> <a href="/refused">No</a>
<a href="exit:">Close</a> <a href="goto:shop">Shop</a>
<form action="/search"><input name="q" value="x"><input type="hidden" name="k" value="1"></form>)");
    ASSERT_GT(server.addScript(R"({"path": "/hop/1", "status": 302, "headers": {"Location": "/hop/2"}})"), 0);
    ASSERT_GT(server.addScript(R"({"path": "/hop/2", "status": 303, "headers": {"Location": "/landed"}})"),
              0);
    Page("/landed", "<title>Landed</title>");
    Page("/search", "<title>Results</title>");
    view->LoadUrl(Url("/start"));
    ASSERT_TRUE(PumpUntilEnded(1));
    ASSERT_TRUE(view->TapLink("Go"));
    ASSERT_TRUE(PumpUntilEnded(2));
    // After redirects the view's address is that of the page reached, not of the link tapped.
    EXPECT_EQ(view->Url(), Url("/landed"));
    view->LoadUrl(Url("/start"));
    ASSERT_TRUE(PumpUntilEnded(3));
    // Refused: never requested, nothing loads.
    ASSERT_TRUE(view->TapLink("No"));
    // TapLink returned true because the link exists. Whether the navigation was allowed shows here
    // and in the log.
    EXPECT_FALSE(view->IsLoading());
    // Other schemes reach the delegate and are never fetched.
    ASSERT_TRUE(view->TapLink("exit:"));
    // A link can be named by its caption, as here, or by its address, as with "exit:" above.
    ASSERT_TRUE(view->TapLink("Shop"));
    // Both taps came before this pump, and the log has both questions ahead of both failures, so
    // the end of such a navigation is told by a pump and not inside TapLink.
    ASSERT_TRUE(PumpUntilEnded(5));
    // The value given replaces the field's "x" and the hidden field keeps its own, which makes
    // "q=two%20words&k=1".
    ASSERT_TRUE(view->SubmitForm({{"q", "two words"}}));
    ASSERT_TRUE(PumpUntilEnded(6));
    EXPECT_EQ(view->Page().title, "Results");
    view->Reload();
    ASSERT_TRUE(PumpUntilEnded(7));
    // An unknown link and a form index past the page's one form return false, and neither asks the
    // delegate anything.
    EXPECT_FALSE(view->TapLink("nowhere"));
    EXPECT_FALSE(view->SubmitForm({}, 3));
    // Redirect hops are asked as "other" and bring no second "start". The refused link leaves its
    // question and nothing more, neither a start nor an end.
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"should other /start",
                                                      "start",
                                                      "finish 200 Start",
                                                      "should link /hop/1",
                                                      "start",
                                                      "should other /hop/2",
                                                      "should other /landed",
                                                      "finish 200 Landed",
                                                      "should other /start",
                                                      "start",
                                                      "finish 200 Start",
                                                      "should link /refused",
                                                      "should link exit:",
                                                      "should link goto:shop",
                                                      "fail -1002",
                                                      "fail -1002",
                                                      "should form /search?q=two%20words&k=1",
                                                      "start",
                                                      "finish 200 Results",
                                                      "should reload /search?q=two%20words&k=1",
                                                      "start",
                                                      "finish 200 Results"}));
    // The refused link and the two foreign schemes must be absent here, and the reload must appear
    // as a second request for the same search.
    EXPECT_EQ(Paths(),
              (std::vector<std::string>{"GET /start", "GET /hop/1", "GET /hop/2", "GET /landed", "GET /start",
                                        "GET /search?q=two%20words&k=1", "GET /search?q=two%20words&k=1"}));
}

TEST_F(WebViewTest, FormsPostTheirFieldsAndARefusalDuringALoadEndsItWith102) {
    Page("/form", R"(<form action="/post" method="POST"><input name="user" value="ann">
<input type="password" name="pass"></form>)");
    Page("/post", "<title>Posted</title>");
    view->LoadUrl(Url("/form"));
    ASSERT_TRUE(PumpUntilEnded(1));
    ASSERT_TRUE(view->SubmitForm({{"pass", "s&cret"}, {"extra", "1"}}));
    ASSERT_TRUE(PumpUntilEnded(2));
    const auto seen = server.requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].method, "POST");
    // Fields keep the form's order, the typed password fills the empty field, and a name the form
    // does not have is added at the end. The & inside a value becomes %26 so that it does not
    // separate fields.
    EXPECT_EQ(seen[1].body, "user=ann&pass=s%26cret&extra=1");
    EXPECT_EQ(seen[1].header("Content-Type"), "application/x-www-form-urlencoded");

    ASSERT_GT(
        server.addScript(R"({"path": "/held", "hold": true, "status": 200, "body": "<title>Late</title>"})"),
        0);
    view->LoadUrl(Url("/held"));
    // The refusal below has to meet a load in progress, so the test first waits until the server
    // is holding the answer.
    ASSERT_TRUE(PumpUntil([this] { stack.Pump(); }, [this] { return server.held() == 1; }));
    // Here the refusal also ends the load that was running, which the delegate hears as code 102.
    view->Navigate(WebRequest(Url("/refuse-me")), NavigationType::kOther);
    EXPECT_FALSE(view->IsLoading());
    ASSERT_TRUE(PumpUntilEnded(3));
    EXPECT_EQ(recorder.log.back(), "fail 102");
    server.release();
    // Leaves time for the released answer to arrive, so the two checks below would notice it being
    // shown.
    for (int i = 0; i < 30; ++i) stack.Pump();
    EXPECT_EQ(recorder.ended, 3);  // the held answer, let go, is never shown
    EXPECT_EQ(view->Page().title, "Posted");
}

// A page load holds a ticket of the program's count from its start until
// the main thread's pump has handed its end to the delegate, so a frame
// driver holding the clock for it runs no frame before the page is in; the
// program's web services hand their count to every web view they make.
TEST_F(WebViewTest, APageLoadHoldsTheCountUntilItsDelegateHeard) {
    Page("/p/counted", "<title>Counted</title><p>in</p>");
    Page("/p/made", "<title>Counted</title><p>in</p>");
    // A port on which nothing listens, so the connection is refused instead of timing out.
    const std::string closed =
        "https://127.0.0.1:" + std::to_string(larkserver_test::ServerFixture::closedPort());
    const struct {
        const char* what;
        std::string url;
        bool throughServices;
        const char* ended;
        // A refused connection can end before LoadUrl returns, and a loader the
        // main thread pumps gives its ticket back with the transfer's end.
        bool heldAtStart;
    } cases[] = {
        {"a page", Url("/p/counted"), false, "finish 200 Counted", true},
        {"a closed port", closed + "/x", false, "fail", false},
        {"a page of the web services' view", Url("/p/made"), true, "finish 200 Counted", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // One counter for each case, declared before the services and the view that are handed its
        // address, so it outlives them.
        ovwebtools::RequestsInFlight count;
        Recorder one;
        one.server = &server;
        WebViewSettings counted = settings;
        counted.inFlight = &count;
        WebServicesSettings web;
        web.caFile = server.caFile();
        web.inFlight = &count;
        WebServices services(web);
        // The view comes either from the services, which pass on their own counter, or directly
        // with the copied settings. It joins a different stack in each case.
        std::unique_ptr<WebView> made =
            c.throughServices ? services.MakeWebView(&one) : std::make_unique<WebView>(counted, &one, &stack);
        made->LoadUrl(c.url);
        if (c.heldAtStart) {
            EXPECT_EQ(count.Outstanding(), 1);
        }
        ASSERT_TRUE(PumpUntil(
            [&] {
                // Pumping both stacks lets one loop serve either kind of view.
                stack.Pump();
                services.WebViews().Pump();
            },
            [&] { return one.ended >= 1; }, 20.0));
        // Checked right after the pump that told the delegate: by then the ticket must have been
        // given back.
        EXPECT_EQ(count.Outstanding(), 0);
        ASSERT_FALSE(one.log.empty());
        // rfind with position 0 tests for a prefix, so "fail" accepts any code while the page
        // cases name their whole line.
        EXPECT_EQ(one.log.back().rfind(c.ended, 0), 0u) << one.log.back();
    }
}

TEST_F(WebViewTest, TheFailureTable) {
    ASSERT_GT(server.addScript(R"({"path": "/hold*", "hold": true, "status": 200, "body": "late"})"), 0);
    // One byte more than 4 MiB, to go just past the page limit.
    ASSERT_TRUE(server.putFile("huge.html", std::string((4u << 20) + 1, 'x'), "text/html"));
    const std::string closed =
        "https://127.0.0.1:" + std::to_string(larkserver_test::ServerFixture::closedPort());
    WebViewSettings untrusting = settings;
    // A different authority's certificate file, so the server's own certificate cannot be
    // verified.
    untrusting.caFile = server.otherCaFile();
    const struct {
        const char* what;
        std::string url;
        bool trusted;
        double timeout;
        bool stop;
        int code;
    } cases[] = {
        {"a closed port", closed + "/x", true, 20.0, false, WebError::kNotConnected},
        {"a host that does not exist", "https://no-such-host.invalid/x", true, 20.0, false,
         WebError::kHostNotFound},
        {"an answer held past the time-out", Url("/hold/1"), true, 0.4, false, WebError::kTimedOut},
        {"stopped", Url("/hold/2"), true, 20.0, true, WebError::kCancelled},
        {"an untrusted certificate", Url("/x"), false, 20.0, false, WebError::kTlsRefused},
        {"a page over the cap", Url("/files/huge.html"), true, 20.0, false, WebError::kPageTooLarge},
    };
    // Every case gets a new view and recorder on the shared stack. The recorder is declared first,
    // because the view keeps a pointer to it and is destroyed before it.
    for (const auto& c : cases) {
        Recorder one;
        one.server = &server;
        WebView made(c.trusted ? settings : untrusting, &one, &stack);
        made.SetHidden(false);
        WebRequest request(c.url);
        request.timeoutSeconds = c.timeout;
        made.Load(request);
        if (c.stop) {
            // Looks for this case's own request instead of the number of held answers, since the
            // answer from the time-out case may still be held.
            ASSERT_TRUE(PumpUntil([this] { stack.Pump(); },
                                  [this] {
                                      for (const auto& seen : server.requests())
                                          if (seen.target == "/hold/2") return true;
                                      return false;
                                  }))
                << c.what;
            made.Stop();
            // Stop takes effect at once; the loop below then makes sure that the delegate heard of
            // the cancellation too.
            EXPECT_FALSE(made.IsLoading()) << c.what;
        }
        ASSERT_TRUE(PumpUntil([this] { stack.Pump(); }, [&one] { return one.ended > 0; })) << c.what;
        EXPECT_EQ(one.log.back(), "fail " + std::to_string(c.code)) << c.what;
    }
    // Lets go of the answers still held by the time-out and stop cases before the server is shut
    // down.
    server.release();
}

TEST_F(WebViewTest, AnErrorStatusFinishesAndAddressesRefusedOutright) {
    // An error status is still a page: it ends with a finish, and the status stays readable from
    // the view.
    Page("/gone", "<title>Not here</title><p>404</p>", 404);
    view->LoadUrl(Url("/gone"));
    ASSERT_TRUE(PumpUntilEnded(1));
    EXPECT_EQ(recorder.log.back(), "finish 404 Not here");
    EXPECT_EQ(view->Status(), 404);

    ASSERT_FALSE(folder.Put("caches/page.html", "<title>Cached</title><a href='exit:'>Close</a>").empty());
    ASSERT_FALSE(folder.Put("elsewhere/secret.html", "<title>Secret</title>").empty());
    // The / operator binds tighter than +, so the path in the temporary folder is formed first and
    // the scheme is put before it.
    view->LoadUrl("file://" + folder / "caches/page.html");
    ASSERT_TRUE(PumpUntilEnded(2));
    EXPECT_EQ(recorder.log.back(), "finish 200 Cached");
    // A file outside the allowed folders, the same file reached through "..", a file that does not
    // exist, plain http to another host, and a script address. They share one code.
    const std::string refused[] = {
        "file://" + folder / "elsewhere/secret.html",
        "file://" + folder / "caches/../elsewhere/secret.html",
        "file://" + folder / "caches/missing.html",
        "http://example.com/page",
        "javascript:alert(1)",
    };
    int ended = 2;
    for (const std::string& url : refused) {
        view->LoadUrl(url);
        ASSERT_TRUE(PumpUntilEnded(++ended)) << url;
        EXPECT_EQ(recorder.log.back(), "fail -1002") << url;
        // A failed load leaves the page that was there before on view.
        EXPECT_EQ(view->Page().title, "Cached") << url;
    }
    // An HTML text with a base address: its links resolve against it.
    view->LoadHtml("<title>Text</title><a href='more'>More</a>", Url("/base/"));
    ASSERT_TRUE(PumpUntilEnded(++ended));
    EXPECT_EQ(view->Page().links[0].url, Url("/base/more"));
    // Files, refused addresses and HTML text made no request; the base address given with the text
    // served for resolving links and was not fetched.
    EXPECT_EQ(Paths(), (std::vector<std::string>{"GET /gone"}));
}

TEST_F(WebViewTest, ATappedLinkLoadedAgainAsAPlainRequestIsNotInterrupted) {
    // As the promotion screens do: a tapped link is refused and loaded again as a plain request.
    class Reissuer : public Recorder {
    public:
        // For a tapped link the new load starts inside this callback, before the refusal is
        // returned. LoadUrl asks again with type kOther, and that question goes to the plain
        // recorder, so the nesting stops there.
        bool ShouldStartLoad(WebView& view, const std::string& url, NavigationType type) override {
            if (type != NavigationType::kLinkClicked) return Recorder::ShouldStartLoad(view, url, type);
            log.push_back("should link " + Path(url));
            view.LoadUrl(url);
            // A refusal normally ends the load in progress with 102. It must not do so to the load
            // that was just started from within this very question.
            return false;
        }
    } reissuer;
    reissuer.server = &server;
    view->SetDelegate(&reissuer);
    Page("/a", "<title>A</title><a href='/b'>B</a>");
    Page("/b", "<title>B</title>");
    view->LoadUrl(Url("/a"));
    // Waits on the local recorder's own count, because the fixture's helper watches the recorder
    // that was just replaced.
    ASSERT_TRUE(PumpUntil([this] { stack.Pump(); }, [&reissuer] { return reissuer.ended >= 1; }));
    ASSERT_TRUE(view->TapLink("B"));
    ASSERT_TRUE(PumpUntil([this] { stack.Pump(); }, [&reissuer] { return reissuer.ended >= 2; }));
    // "should link" followed directly by "should other" shows the nested question, and there is no
    // "fail 102" between them.
    EXPECT_EQ(reissuer.log,
              (std::vector<std::string>{"should other /a", "start", "finish 200 A", "should link /b",
                                        "should other /b", "start", "finish 200 B"}));
    EXPECT_EQ(Paths(), (std::vector<std::string>{"GET /a", "GET /b"}));
}

TEST_F(WebViewTest, TheStackPumpsAndSurvivesAViewDestroyedFromItsDelegate) {
    // Owns the view it is the delegate of, and destroys it while the view is still reporting its
    // finish.
    class Closer : public WebViewDelegate {
    public:
        bool ShouldStartLoad(WebView&, const std::string&, NavigationType) override { return true; }
        // Runs inside the stack's pump, so neither the stack nor the view's own code may touch the
        // view after this callback returns.
        void DidFinishLoad(WebView&) override { owned.reset(); }
        std::unique_ptr<WebView> owned;
    } closer;
    Page("/p", "<title>P</title>");
    closer.owned = std::make_unique<WebView>(settings, &closer, &stack);
    closer.owned->SetHidden(false);
    // Makes the view's removal observable: the stack must stop reporting a pausing view once it is
    // gone.
    closer.owned->SetPausesGame(true);
    EXPECT_TRUE(stack.AnyPausesGame());
    EXPECT_EQ(stack.TopVisible(), closer.owned.get());
    closer.owned->LoadUrl(Url("/p"));
    ASSERT_TRUE(PumpUntil([this] { stack.Pump(); }, [&closer] { return closer.owned == nullptr; }));
    EXPECT_FALSE(stack.AnyPausesGame());
    EXPECT_EQ(stack.Views().size(), 1u);  // the fixture's own
    // The fixture's view is still in the stack but hidden, so there is no visible view to return.
    EXPECT_EQ(stack.TopVisible(), nullptr);
}

// Writes down what the card asks of the painter.
class RecordingPainter : public OverlayPainter {
public:
    // Logged so that a drawing function that began or ended a frame by itself would upset the
    // exact comparisons below.
    void Begin(Size) override { log.push_back("begin"); }
    void End() override { log.push_back("end"); }
    void FillRect(const Rect& r, Colour c) override {
        // The log's size is taken before the line is added, which makes it the index of this
        // fill's own line.
        fills.push_back({log.size(), r});
        // Of the colour just the alpha is kept, in hundredths: 0.5 becomes "a50".
        log.push_back("fill " + Box(r) + " a" + std::to_string(static_cast<int>(c.a * 100)));
    }
    void DrawText(const Rect& r, const std::string& text, Colour, TextStyle style) override {
        // The first word tells the text styles apart: "title", "text", or "label" for any other
        // style. The tests sort the lines by it.
        log.push_back(std::string(style == TextStyle::kTitle  ? "title "
                                  : style == TextStyle::kBody ? "text "
                                                              : "label ") +
                      Box(r) + " " + text);
    }
    void DrawImage(const Rect&, const std::string& name, float) override { log.push_back("image " + name); }
    void DrawPixels(const Rect&, const std::vector<std::uint8_t>&, int, int) override {}
    void KeepFrame() override {}
    void DrawKeptFrame() override {}
    void ForgetKeptFrame() override {}
    // Fractions are cut off, so expected text has to be built with this same function and not from
    // rounded values.
    static std::string Box(const Rect& r) {
        return std::to_string(static_cast<int>(r.x)) + "," + std::to_string(static_cast<int>(r.y)) + " " +
               std::to_string(static_cast<int>(r.width)) + "x" + std::to_string(static_cast<int>(r.height));
    }
    // The bounds of the fills drawn between the log's lines `from` and `to`.
    Rect FilledBetween(std::size_t from, std::size_t to) const {
        // Starts with an inside-out rectangle that the first fill replaces. If no fill lies in the
        // range it stays inside out, and an empty Rect is returned.
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (const auto& [at, r] : fills)
            if (at >= from && at < to) {
                x0 = std::min(x0, r.x), y0 = std::min(y0, r.y);
                x1 = std::max(x1, r.x + r.width), y1 = std::max(y1, r.y + r.height);
            }
        return x1 < x0 ? Rect{} : Rect{x0, y0, x1 - x0, y1 - y0};
    }
    // Its texts and labels, without the fills.
    std::vector<std::string> Written() const {
        std::vector<std::string> written;
        // Begin, end and image lines are kept as well; fills alone are dropped, as their number
        // depends on how the panels are painted.
        for (const std::string& line : log)
            if (line.rfind("fill ", 0) != 0) written.push_back(line);
        return written;
    }
    std::vector<std::string> log;
    std::vector<std::pair<std::size_t, Rect>> fills;  // each at its line of the log
};

// Tolerant, because the bounds are put together again from edges in floats.
bool SameRect(const Rect& a, const Rect& b) {
    return std::abs(a.x - b.x) < 0.01f && std::abs(a.y - b.y) < 0.01f &&
           std::abs(a.width - b.width) < 0.01f && std::abs(a.height - b.height) < 0.01f;
}

TEST_F(WebViewTest, EachVisibleViewIsDrawnAsItsPageCard) {
    // The second link has no words of its own, so its button is expected to show the address
    // "goto:x".
    view->LoadHtml("<title>Card</title><p>Some text</p><a href='exit:'>Close</a><a href='goto:x'></a>", "");
    ASSERT_TRUE(PumpUntilEnded(1));
    RecordingPainter painter;
    const Size screen{400, 300};
    DrawWebViews(stack, screen, painter);
    EXPECT_TRUE(painter.log.empty());  // hidden until shown
    view->SetHidden(false);
    const Rect card{50, 40, 300, 220};
    view->SetFrame(card);
    view->SetBackdropAlpha(0.5f);
    DrawWebViews(stack, screen, painter);
    // The backdrop, the card's panel over the card's rectangle, its heading
    // and text, then each link's button under its caption, where the look
    // places them.
    const PageCardParts parts = LayOutPageCard(card, true, PageCardTextLines("Some text", 284), 2);
    // Checked fatally because both link rectangles are indexed below.
    ASSERT_EQ(parts.links.size(), 2u);
    const auto box = [](const Rect& r) { return RecordingPainter::Box(r); };
    EXPECT_EQ(painter.Written(), (std::vector<std::string>{"title " + box(parts.title) + " Card",
                                                           "text " + box(parts.text) + " Some text",
                                                           "label " + box(parts.captions[0]) + " Close",
                                                           "label " + box(parts.captions[1]) + " goto:x"}));
    ASSERT_FALSE(painter.log.empty());
    // The backdrop comes first and covers the whole screen, not just the card, with the alpha set
    // above.
    EXPECT_EQ(painter.log[0], "fill 0,0 400x300 a50");
    // These four lines divide the fills into groups: those before the title are the panel, those
    // before each label are that label's button.
    std::vector<std::size_t> at;  // the log's lines of the title, the text and the labels
    for (std::size_t i = 0; i < painter.log.size(); ++i)
        if (painter.log[i].rfind("fill ", 0) != 0) at.push_back(i);
    ASSERT_EQ(at.size(), 4u);
    EXPECT_TRUE(SameRect(painter.FilledBetween(1, at[0]), card)) << box(painter.FilledBetween(1, at[0]));
    EXPECT_TRUE(SameRect(painter.FilledBetween(at[1], at[2]), parts.links[0]));
    EXPECT_TRUE(SameRect(painter.FilledBetween(at[2], at[3]), parts.links[1]));
}

// The card's buttons carry their captions in the HUD's numbers' line (24
// points at 960 x 640) and follow the heading and the text the page has,
// with no empty band between; a long text gives way to the buttons, which
// stay inside the card.
TEST_F(WebViewTest, ACardsCaptionsReadAtTheHudsSizeAndFollowItsText) {
    constexpr float kHudLine = 24.0f;
    // Text bands of none, one, three and more lines than fit, each with its number of links, so
    // the buttons' place is checked against differing text heights.
    const struct {
        const char* html;
        int links;
        float textUpTo;  // the most the text band may take
    } cases[] = {
        {"<title>Friends</title><a href=a>Bob</a><a href=b>Carol</a><a href=c>Dave</a>", 3, 0.0f},
        {"<title>Inbox</title><p>Two new</p><a href=a>Bob</a>", 1, 1.0f * PageCardLook::kLineHeight},
        {"<title>News</title><p>A line</p><p>Another line</p><p>A third line</p><a href=a>Back</a>", 1,
         3.0f * PageCardLook::kLineHeight},
        {"<title>Long</title><p>"
         "Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor incididunt ut "
         "labore "
         "et dolore magna aliqua. Ut enim ad minim veniam, quis nostrud exercitation ullamco laboris nisi ut "
         "aliquip ex ea commodo consequat. Duis aute irure dolor in reprehenderit in voluptate velit esse "
         "cillum "
         "dolore eu fugiat nulla pariatur. Excepteur sint occaecat cupidatat non proident, sunt in culpa qui "
         "officia deserunt mollit anim id est laborum.</p><a href=a>Back</a>",
         1, PageCardLook::kTextLines * PageCardLook::kLineHeight},
    };
    const Rect card{0, 0, 960, 640};
    view->SetHidden(false);
    view->SetFrame(card);
    int loads = 0;
    for (const auto& c : cases) {
        view->LoadHtml(c.html, "https://127.0.0.1/look-" + std::to_string(loads));
        // `loads` numbers the base addresses and, once incremented, is also the total of finished
        // loads to wait for.
        ASSERT_TRUE(PumpUntilEnded(++loads)) << c.html;
        RecordingPainter painter;
        DrawWebViews(stack, Size{960, 640}, painter);
        // -1 means not seen yet. For a page without text `textFoot` stays at that value, and the
        // heading's foot is used in its place further down.
        float headingFoot = -1.0f, textFoot = -1.0f, firstLink = -1.0f;
        int labels = 0;
        for (const std::string& line : painter.log) {
            int x = 0, y = 0, w = 0, h = 0;
            char kind[8] = {};
            // Picks the kind and the box out of a painter line; a line that does not give all five
            // values is passed over. The width of 7 leaves room for the terminator in `kind`.
            if (std::sscanf(line.c_str(), "%7s %d,%d %dx%d", kind, &x, &y, &w, &h) != 5) continue;
            const std::string k = kind;
            if (k == "title") headingFoot = static_cast<float>(y + h);
            if (k == "text") textFoot = static_cast<float>(y + h);
            // Fill lines have the same form and get this far, but just the labels are measured.
            if (k != "label") continue;
            ++labels;
            EXPECT_GE(static_cast<float>(h), kHudLine) << line;
            EXPECT_TRUE(x >= 0 && y >= 0 && x + w <= 960 && y + h <= 640) << line;
            // The label's box is the caption, which sits a fixed inset below the top of its
            // button, so the inset is taken off to get the button's edge.
            if (firstLink < 0.0f) firstLink = static_cast<float>(y - PageCardLook::kCaptionInsetY);
        }
        EXPECT_EQ(labels, c.links) << c.html;
        ASSERT_GT(headingFoot, 0.0f) << c.html;
        // The text's band right under the heading, its rule and a gap; the links right under the text.
        const float gap = PageCardLook::kRuleHeight + PageCardLook::kPadding;
        const float above = textFoot > 0.0f ? textFoot : headingFoot;
        // With no text `above` is the heading's foot and the distance is 0. Otherwise the band may
        // be as tall as the lines allowed for this page, plus the rule and the padding.
        EXPECT_LE(above - headingFoot, c.textUpTo + gap) << c.html;
        EXPECT_GE(firstLink, above) << c.html;
        // With the check before it this pins the first button between touching the band above and
        // lying one gap below it, so they neither overlap nor drift apart.
        EXPECT_LE(firstLink - above, gap) << c.html;
    }
}

// A short card (a banner) keeps its heading and as many buttons as fit,
// lower ones, all inside it.
TEST_F(WebViewTest, AShortCardKeepsItsHeadingAndTheButtonsThatFit) {
    // The height decides how many buttons are left: one fits at 90, none at 50, and two of the
    // three at 120.
    const struct {
        Rect card;
        const char* html;
        int labels;
    } cases[] = {
        {{224, 678, 576, 90}, "<title>Orchard</title><a href='goto:shop'>Play</a>", 1},
        {{320, 590, 320, 50}, "<title>Orchard</title><a href='goto:shop'>Play</a>", 0},
        {{0, 0, 480, 120}, "<title>Three</title><a href=a>A</a><a href=b>B</a><a href=c>C</a>", 2},
    };
    view->SetHidden(false);
    int loads = 0;
    for (const auto& c : cases) {
        view->SetFrame(c.card);
        view->LoadHtml(c.html, "https://127.0.0.1/short-" + std::to_string(loads));
        ASSERT_TRUE(PumpUntilEnded(++loads)) << c.html;
        RecordingPainter painter;
        DrawWebViews(stack, Size{1024, 768}, painter);
        int titles = 0, labels = 0;
        for (const std::string& line : painter.Written()) {
            int x = 0, y = 0, w = 0, h = 0;
            char kind[8] = {};
            // Fatal here, unlike in the test before: with the fills removed, every remaining line
            // should be a text with a box.
            ASSERT_EQ(std::sscanf(line.c_str(), "%7s %d,%d %dx%d", kind, &x, &y, &w, &h), 5) << line;
            titles += std::string(kind) == "title" ? 1 : 0;
            labels += std::string(kind) == "label" ? 1 : 0;
            // Checks the titles, texts and labels alike against the card's edges, so something
            // that does not fit must be dropped and not merely pushed out.
            EXPECT_TRUE(x >= c.card.x && y >= c.card.y && x + w <= c.card.x + c.card.width &&
                        y + h <= c.card.y + c.card.height)
                << line;
        }
        // The heading is expected even on the card that has no room for a button.
        EXPECT_EQ(titles, 1) << c.html;
        EXPECT_EQ(labels, c.labels) << c.html;
    }
}

// The card's heading is the page's title: a first line of the page that
// only repeats it is not said again, nor are the links' words.
TEST_F(WebViewTest, APageCardSaysItsTitleAndLinksOnce) {
    // Only a first line equal to the title is dropped: "Friends of Bob" and "Friendship" merely
    // begin alike and stay. A page without a title keeps its heading as text. Words inside a link
    // are taken out, so "New: Bob wrote" leaves "New:".
    const struct {
        const char* html;
        const char* text;  // the card's text line; empty: none drawn
    } cases[] = {
        {"<title>Friends</title><h1>Friends</h1><a href=a>Bob</a><a href=b>Carol</a>", ""},
        {"<title>Friends</title><h1>Friends</h1><p>Two play</p><a href=a>Bob</a>", "Two play"},
        {"<title>Friends</title><h1>Friends of Bob</h1><a href=a>Bob</a>", "Friends of Bob"},
        {"<title>Friends</title><p>Friendship</p>", "Friendship"},
        {"<h1>Friends</h1><a href=a>Bob</a>", "Friends"},
        {"<title>Inbox</title><p>New: <a href=a>Bob wrote</a></p>", "New:"},
    };
    view->SetHidden(false);
    view->SetFrame(Rect{50, 40, 300, 220});
    int loads = 0;
    for (const auto& c : cases) {
        // Each page its own base: the recorder counts the navigations by address.
        view->LoadHtml(c.html, "https://127.0.0.1/card-" + std::to_string(loads));
        ASSERT_TRUE(PumpUntilEnded(++loads)) << c.html;
        RecordingPainter painter;
        DrawWebViews(stack, Size{400, 300}, painter);
        std::vector<std::string> texts;
        // Skips the kind and then the two parts of the box to reach the words: "text 58,90 284x20
        // Two play" gives "Two play".
        for (const std::string& line : painter.log)
            if (line.rfind("text ", 0) == 0)
                texts.push_back(line.substr(line.find(' ', line.find(' ', 5) + 1) + 1));
        // An empty expectation means that no text line was drawn at all, not that an empty one
        // was.
        EXPECT_EQ(texts,
                  std::string(c.text).empty() ? std::vector<std::string>{} : std::vector<std::string>{c.text})
            << c.html;
    }
}

// A frame around a page lies under its card; other views over the game above it.
TEST_F(WebViewTest, ViewsUnderPagesAreDrawnBeforeTheCardsAndTheOthersAfter) {
    view->SetHidden(false);
    view->SetFrame(Rect{50, 40, 300, 220});
    ViewTree views;
    // Larger than the card on every side, as a border around it would be.
    const ViewId frame = views.Create(Rect{40, 20, 320, 250});
    views.SetImageName(frame, "frame.png");
    const ViewId badge = views.Create(Rect{0, 0, 10, 10});
    views.SetImageName(badge, "badge.png");
    const Size screen{400, 300};
    // The badge shown first, the frame later: the order of drawing is the layers', not the showing's.
    const std::vector<OverGameView> shown = {{badge, 1, screen}, {frame, 1, screen, true}};
    RecordingPainter painter;
    // One call draws the layers from back to front: the views marked as under the pages, the
    // cards, and then the other views.
    DrawPagesAndViews(stack, views, shown, screen, painter);
    // The frame, the card's panel (fills over its rectangle), the badge.
    EXPECT_EQ(painter.Written(), (std::vector<std::string>{"image frame.png", "image badge.png"}));
    // At least the frame, one fill of the panel and the badge, so that the first and last lines
    // are different ones. No page was loaded, so the card brings no title, text or label.
    ASSERT_GE(painter.log.size(), 3u);
    EXPECT_EQ(painter.log.front(), "image frame.png");
    EXPECT_EQ(painter.log.back(), "image badge.png");
    // Leaves out the two image lines at the ends; the fills between them must cover the card's
    // rectangle exactly.
    EXPECT_TRUE(SameRect(painter.FilledBetween(1, painter.log.size() - 1), Rect{50, 40, 300, 220}));
}

}  // namespace
