// The login web view against a larkserver the test starts, its answers
// scripted: redirects followed with the delegate asked before each load, a
// declined load never made, what ends a load as a failure (an address off
// the server, too many redirects, another status), a form posted, and a
// stopped load whose answer is never handed over.
#include <gtest/gtest.h>
#include <json/value.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/social/LoginWebView.h"
#include "server/testing/ServerFixture.h"

namespace {

using platform::LoginWebView;

// Writes down every delegate call; declines the addresses ending in `decline`.
class Recorder : public LoginWebView::Delegate {
public:
    // The question is logged before it is decided, so a declined load leaves a "should" entry with
    // no "start" after it. An empty `decline` lets every address through; with "blank#t=1" an
    // address ending in "/w/blank#t=1" gets false.
    bool ShouldStartLoad(const std::string& address) override {
        calls.push_back("should " + Path(address));
        // The size is compared first because the subtraction below is unsigned: an address shorter
        // than `decline` would wrap to a huge offset and `compare` would throw.
        return decline.empty() || address.size() < decline.size() ||
               address.compare(address.size() - decline.size(), decline.size(), decline) != 0;
    }
    void DidStartLoad(const std::string& address) override { calls.push_back("start " + Path(address)); }
    void DidFinishLoad(const std::string& address, const std::string& page) override {
        calls.push_back("finish " + Path(address) + " " + page);
        ended = true;
    }
    void DidFail(const std::string& error) override {
        calls.push_back("fail " + error);
        ended = true;
    }
    // Cuts the server's own URL off the front, so the expected rows hold plain paths such as
    // "/w/a" wherever the server listens. An address elsewhere is kept whole, which is how the
    // off-server row can tell it apart.
    std::string Path(const std::string& address) const {
        return address.compare(0, server.size(), server) == 0 ? address.substr(server.size()) : address;
    }

    std::string server;
    std::string decline;
    std::vector<std::string> calls;
    // Set by a finish or a failure only. A declined load sets neither, so a wait on this flag
    // alone would run to its deadline.
    bool ended = false;
};

class LoginWebViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The server has to be up before its URL and CA file are read for the settings, and a
        // failed start ends the test here, before a view exists.
        ASSERT_TRUE(server.start()) << server.lastError();
        recorder.server = server.servicesUrl();
        platform::SimNetTransportSettings settings;
        settings.serverUrl = server.servicesUrl();
        settings.caFile = server.caFile();
        view = std::make_unique<LoginWebView>(settings, recorder);
    }
    void TearDown() override {
        // The view goes before the server is asked to stop, so no load of its own outlives the
        // server it talks to.
        view.reset();
        EXPECT_TRUE(server.stop()) << server.errorOutput();
    }
    // Scripts one answer for `path`, used up after `times` requests. For a 302 the rows pass the
    // redirect's target as `body`.
    void Answer(const std::string& path, int status, const std::string& body, int times = 1) {
        Json::Value script(Json::objectValue);
        script["path"] = path;
        script["status"] = status;
        script["body"] = body;
        if (times > 0) script["times"] = times;  // none: every matching request
        ASSERT_GT(server.addScript(script), 0);
    }
    // Pumps until the load ended or nothing is loading any more (10 s at most).
    void PumpToEnd() {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Three ways out: an end was reported, the view stopped loading without one (a declined
        // load), or the deadline passed, so a load that hangs shows up as failed expectations and
        // not as a stuck test.
        while (!recorder.ended && view->IsLoading() && std::chrono::steady_clock::now() < until) {
            view->Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    // Lists what the server really received after sequence number `since`, which has to be taken
    // before the load starts. This is the check that a declined or refused address was not merely
    // left out of the delegate's calls but never requested.
    std::vector<std::string> Paths(uint64_t since) {
        std::vector<std::string> paths;
        for (const larkserver_test::LoggedRequest& request : server.requests(since))
            paths.push_back(request.method + " " + request.target);
        return paths;
    }

    larkserver_test::ServerFixture server;
    Recorder recorder;
    std::unique_ptr<LoginWebView> view;
};

TEST_F(LoginWebViewTest, EachLoadEndsAsItsRowSays) {
    struct Case {
        const char* name;
        // A function, not a ready script, so that each row's answers are registered just before
        // its own load; several rows script "/w/a" differently.
        std::function<void()> script;
        std::string decline;
        std::vector<std::string> calls;
        std::vector<std::string> sent;
    };
    const std::string off = "https://elsewhere.example/x";
    const Case cases[] = {
        {"redirects followed, each asked for",
         [&] {
             Answer("/w/a", 302, "/w/b?x=1");
             // An absolute target on the same server, where the step before gave a bare path: both
             // forms have to be followed.
             Answer("/w/b", 302, server.servicesUrl() + "/w/c");
             Answer("/w/c", 200, "page");
         },
         "",
         {"should /w/a", "start /w/a", "should /w/b?x=1", "start /w/b?x=1", "should /w/c", "start /w/c",
          "finish /w/c page"},
         {"GET /w/a", "GET /w/b?x=1", "GET /w/c"}},
        {"a declined redirect is not loaded",
         [&] { Answer("/w/a", 302, "/w/blank#t=1"); },
         "blank#t=1",
         {"should /w/a", "start /w/a", "should /w/blank#t=1"},
         {"GET /w/a"}},
        {"a redirect off the server fails",
         [&] { Answer("/w/a", 302, off); },
         "",
         {"should /w/a", "start /w/a", "should " + off, "fail The address is not the server's"},
         {"GET /w/a"}},
        {"another status fails",
         [&] { Answer("/w/a", 500, "boom"); },
         "",
         {"should /w/a", "start /w/a", "fail The server answered 500"},
         {"GET /w/a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recorder.calls.clear();
        // Left true from the row before, this would make PumpToEnd return before the new load got
        // anywhere.
        recorder.ended = false;
        recorder.decline = c.decline;
        c.script();
        const uint64_t since = server.lastSeq();
        view->Load(server.servicesUrl() + "/w/a");
        PumpToEnd();
        EXPECT_EQ(recorder.calls, c.calls);
        EXPECT_EQ(Paths(since), c.sent);
        EXPECT_FALSE(view->IsLoading());
        // Answers a failed row never used are dropped here, or the next row's "/w/a" could be met
        // by them.
        ASSERT_TRUE(server.clearScripts());
    }
}

TEST_F(LoginWebViewTest, ARedirectLoopFailsAfterTheLimit) {
    // With -1 the script carries no `times`, so it goes on redirecting the path to itself for as
    // long as the view asks.
    Answer("/w/loop", 302, "/w/loop", -1);
    const uint64_t since = server.lastSeq();
    view->Load(server.servicesUrl() + "/w/loop");
    PumpToEnd();
    ASSERT_FALSE(recorder.calls.empty());
    EXPECT_EQ(recorder.calls.back(), "fail Too many redirects");
    // The first request is not a redirect, hence the one extra: a limit of 3 would give 4
    // requests, and the redirect answering the fourth is the one that fails without being
    // followed.
    EXPECT_EQ(Paths(since).size(), static_cast<std::size_t>(LoginWebView::kMaxRedirects + 1));
}

TEST_F(LoginWebViewTest, AFormIsPostedAndAStoppedLoadIsNeverHandedOver) {
    Answer("/w/form", 200, "thanks");
    const uint64_t since = server.lastSeq();
    view->Submit(server.servicesUrl() + "/w/form", "email=cy&cancel=");
    PumpToEnd();
    EXPECT_EQ(recorder.calls.back(), "finish /w/form thanks");
    const std::vector<larkserver_test::LoggedRequest> sent = server.requests(since);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "POST");
    EXPECT_EQ(sent[0].formField("email"), "cy");

    Json::Value hold(Json::objectValue);
    hold["path"] = "/w/held";
    // The server keeps this request unanswered until `release`, which gives the test a load that
    // is surely under way when it is stopped.
    hold["hold"] = true;
    hold["times"] = 1;
    ASSERT_GT(server.addScript(hold), 0);
    recorder.calls.clear();
    recorder.ended = false;
    view->Load(server.servicesUrl() + "/w/held");
    // Without this wait, Stop could come before the request reached the server, and the case of an
    // answer still owed would go untested.
    ASSERT_TRUE(server.waitHeld(1));
    view->Stop();
    // Checked with no Pump in between: stopping takes effect at once.
    EXPECT_FALSE(view->IsLoading());
    EXPECT_EQ(server.release(), 1);
    // A later load ends on its own page; the stopped one is never handed over.
    Answer("/w/after", 200, "next");
    view->Load(server.servicesUrl() + "/w/after");
    PumpToEnd();
    // The whole list is compared, so neither a "finish" nor a "fail" for the held path may appear,
    // even though the view was pumped after the release.
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"should /w/held", "start /w/held", "should /w/after",
                                                        "start /w/after", "finish /w/after next"}));
}

}  // namespace
