// The main loop's URL loader against a larkserver the test starts: many
// loads at once, each callback on the pumping thread with its own handle, a
// response per redirect hop, cancelling a held answer, time-out and cap,
// and the encrypted query whose cipher is missing never sent. Also run under
// ThreadSanitizer.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/web/OnlineSettings.h"
#include "platform/web/UrlLoader.h"
#include "platform/web/tests/WebTestSupport.h"
#include "server/testing/ServerFixture.h"
#include "webtools/Codecs.h"
#include "webtools/Des.h"
#include "webtools/ErrorCodes.h"

namespace {

using namespace platform;
using webtest::PumpUntil;

// Writes down every call, checks it comes on the pumping thread, and keeps
// each load's body as the Parts' delegates do: emptied on each response.
class Recorder : public UrlLoaderDelegate {
public:
    // The map entry is made by the first event, so a load that heard nothing has no entry. One
    // test relies on this when it expects `loads` to be empty before the first pump.
    void DidReceiveResponse(LoadHandle load, int status, const HeaderList&) override {
        Check(load);
        loads[load].events.push_back("response " + std::to_string(status));
        loads[load].body.clear();
    }
    void DidReceiveData(LoadHandle load, const std::string& bytes) override {
        Check(load);
        // One entry for each call, so the expected lists with a single "data" also say that a
        // short body arrives in one piece.
        loads[load].events.push_back("data");
        loads[load].body += bytes;
    }
    void DidFinish(LoadHandle load) override {
        Check(load);
        loads[load].events.push_back("finish");
        // Finishes and failures share this counter, so a test can wait for a number of ended loads
        // without knowing how they end.
        ++ended;
    }
    void DidFail(LoadHandle load, const WebError& error) override {
        Check(load);
        EXPECT_EQ(error.domain, "web");
        loads[load].events.push_back("fail " + std::to_string(error.code));
        ++ended;
    }
    // Called first by every callback. The handle must already be in `started`, which the fixture
    // fills after the loader's Start has returned, so a callback made from inside Start would fail
    // here.
    void Check(LoadHandle load) {
        EXPECT_EQ(std::this_thread::get_id(), main);
        EXPECT_TRUE(started.count(load) != 0) << load;
        ++calls;
    }

    struct Seen {
        std::vector<std::string> events;
        std::string body;
    };
    // Taken when the recorder is built, which happens on the thread that runs the test and later
    // pumps.
    std::thread::id main = std::this_thread::get_id();
    std::set<LoadHandle> started;
    std::map<LoadHandle, Seen> loads;
    int ended = 0;
    int calls = 0;
};

// Holds one server, one loader and one recorder for a test. The loader calls into the recorder and
// talks to the server, so TearDown drops the loader first, while both still exist.
class UrlLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.start()) << server.lastError();
        // Read after the start succeeded. The loader is built last because it is given the
        // settings when constructed.
        settings.caFile = server.caFile();
        loader = std::make_unique<UrlLoader>(settings);
    }
    void TearDown() override {
        loader.reset();
        EXPECT_TRUE(server.stop()) << server.lastError();
    }
    LoadHandle Start(const std::string& url, double timeout = 20.0) {
        UrlLoadRequest request;
        request.url = url;
        request.timeoutSeconds = timeout;
        const LoadHandle load = loader->Start(request, recorder);
        // Registered as soon as the handle is known; code that calls a loader directly has to do
        // the same, or the recorder rejects its callbacks.
        recorder.started.insert(load);
        return load;
    }
    // `count` is the total of loads ended since the test began, not the number still awaited, so a
    // test with several loads passes a growing number.
    bool PumpUntilEnded(int count, double seconds = 20.0) {
        return PumpUntil([this] { loader->Pump(); }, [this, count] { return recorder.ended >= count; },
                         seconds);
    }
    std::string Url(const std::string& path) const { return server.servicesUrl() + path; }

    larkserver_test::ServerFixture server;
    UrlLoaderSettings settings;
    std::unique_ptr<UrlLoader> loader;
    Recorder recorder;
};

TEST_F(UrlLoaderTest, FiftyLoadsAtOnceEachOnItsOwnHandleOnThePumpingThread) {
    // The 100 ms delay keeps the answers back long enough for the fifty loads to overlap.
    ASSERT_GT(server.addScript(R"({"path": "/many/*", "status": 200, "delay_ms": 100, "body": "answer"})"),
              0);
    std::vector<LoadHandle> loads;
    for (int i = 0; i < 50; ++i) loads.push_back(Start(Url("/many/" + std::to_string(i))));
    // Nothing is called inside Start.
    EXPECT_EQ(recorder.calls, 0);
    // Counted before any pump: a load is known to the loader from Start on.
    EXPECT_EQ(loader->Loading(), 50u);
    ASSERT_TRUE(PumpUntilEnded(50));
    for (const LoadHandle load : loads) {
        EXPECT_EQ(recorder.loads[load].events, (std::vector<std::string>{"response 200", "data", "finish"}))
            << load;
        EXPECT_EQ(recorder.loads[load].body, "answer");
    }
    EXPECT_EQ(server.requests().size(), 50u);
    EXPECT_EQ(loader->Loading(), 0u);
}

TEST_F(UrlLoaderTest, EachRedirectHopGivesAResponseAndOnlyTheFinalBodyStays) {
    ASSERT_GT(server.addScript(R"({"path": "/hop/1", "status": 302, "headers": {"Location": "/hop/2"},
                                   "body": "first hop's body"})"),
              0);
    // "3" is relative and resolves against /hop/2 to /hop/3. This hop has no body, which is why
    // "response 301" has no "data" after it in the expected list.
    ASSERT_GT(server.addScript(R"({"path": "/hop/2", "status": 301, "headers": {"Location": "3"}})"), 0);
    ASSERT_GT(server.addScript(R"({"path": "/hop/3", "status": 200, "body": "final"})"), 0);
    const LoadHandle load = Start(Url("/hop/1"));
    ASSERT_TRUE(PumpUntilEnded(1));
    EXPECT_EQ(recorder.loads[load].events, (std::vector<std::string>{"response 302", "data", "response 301",
                                                                     "response 200", "data", "finish"}));
    // The first hop's body did arrive as data; the next response emptied the record, so just the
    // last body is left.
    EXPECT_EQ(recorder.loads[load].body, "final");
    EXPECT_EQ(server.requests().size(), 3u);
}

TEST_F(UrlLoaderTest, RedirectsThatAreRefused) {
    // Each row is a redirect target that must be refused. The fixture's own pages come over https,
    // so even the server's own plain http port is a step down.
    const struct {
        const char* what;
        std::string location;
        int code;
    } cases[] = {
        {"from https to http", "http://127.0.0.1:" + std::to_string(server.httpPort()) + "/plain",
         WebError::kUnsupportedAddress},
        {"to another scheme", "file:///etc/passwd", WebError::kUnsupportedAddress},
        {"to plain http elsewhere", "http://example.com/", WebError::kUnsupportedAddress},
    };
    // Gives each case its own path and, once incremented, is also the number of loads ended so
    // far.
    int index = 0;
    for (const auto& c : cases) {
        Json::Value script(Json::objectValue);
        script["path"] = "/refused/" + std::to_string(index);
        script["status"] = 302;
        script["headers"]["Location"] = c.location;
        ASSERT_GT(server.addScript(script), 0);
        const LoadHandle load = Start(Url("/refused/" + std::to_string(index++)));
        ASSERT_TRUE(PumpUntilEnded(index)) << c.what;
        // Looks at the last event alone, because the redirect's own response may be reported
        // before the refusal.
        EXPECT_EQ(recorder.loads[load].events.back(), "fail " + std::to_string(c.code)) << c.what;
    }
    // A loop stops after 5 hops.
    ASSERT_GT(server.addScript(R"({"path": "/loop", "status": 302, "headers": {"Location": "/loop"}})"), 0);
    const LoadHandle looping = Start(Url("/loop"));
    ASSERT_TRUE(PumpUntilEnded(index + 1));
    EXPECT_EQ(recorder.loads[looping].events.back(), "fail " + std::to_string(WebError::kTooManyRedirects));
    // One request for each of the three refused targets, then six for the loop: the first one and
    // the five hops followed.
    EXPECT_EQ(server.requests().size(), 3u + 6u);
}

// The program's loader carries the game's queries: their redirects go only
// to the servers the online settings name.
TEST_F(UrlLoaderTest, ARedirectOutsideTheNamedServersIsRefusedBeforeItIsSent) {
    const OnlineSettings online = DefaultOnlineSettings(server.servicesUrl());
    const std::vector<std::string> origins = OnlineOrigins(online);
    EXPECT_EQ(origins, std::vector<std::string>{OriginOf(server.servicesUrl())});
    UrlLoaderSettings named = settings;
    named.redirectOrigins = origins;
    // Replaces the fixture's loader, so Start and the pumping helper below work with the
    // restricted one.
    loader = std::make_unique<UrlLoader>(named);
    // Leads back to the same server under another host name. A redirect followed by mistake would
    // therefore show up in the server's log, which the last line searches.
    const std::string elsewhere = "https://localhost:" + std::to_string(server.httpsPort()) + "/elsewhere";
    ASSERT_GT(server.addScript(R"({"path": "/moved", "status": 302, "headers": {"Location": "/here"}})"), 0);
    Json::Value away(Json::objectValue);
    away["path"] = "/away";
    away["status"] = 302;
    away["headers"]["Location"] = elsewhere;
    ASSERT_GT(server.addScript(away), 0);
    ASSERT_GT(server.addScript(R"({"path": "/here", "status": 200, "body": "here"})"), 0);
    const LoadHandle followed = Start(Url("/moved"));
    const LoadHandle refused = Start(Url("/away"));
    ASSERT_TRUE(PumpUntilEnded(2));
    EXPECT_EQ(recorder.loads[followed].body, "here");
    EXPECT_EQ(recorder.loads[refused].events.back(), "fail " + std::to_string(WebError::kUnsupportedAddress));
    for (const auto& request : server.requests()) EXPECT_NE(request.path, "/elsewhere");
}

TEST_F(UrlLoaderTest, CancelWhileTheServerHoldsTheAnswerGivesNoLaterCall) {
    ASSERT_GT(server.addScript(R"({"path": "/held", "hold": true, "status": 200, "body": "late"})"), 0);
    const LoadHandle load = Start(Url("/held"));
    // Waits until the server has the request and is holding its answer, so the cancel hits a load
    // that is really under way.
    ASSERT_TRUE(PumpUntil([this] { loader->Pump(); }, [this] { return server.held() == 1; }));
    loader->Cancel(load);
    // The load is gone as soon as Cancel returns, without another pump.
    EXPECT_FALSE(loader->IsLoading(load));
    EXPECT_EQ(server.release(), 1);
    // The answer arrives and is dropped; a second load shows the pump ran on.
    ASSERT_GT(server.addScript(R"({"path": "/after", "status": 200, "body": "x"})"), 0);
    const LoadHandle after = Start(Url("/after"));
    ASSERT_TRUE(PumpUntilEnded(1));
    // Extra pumps give a late callback for the cancelled load the chance to appear before its
    // event list is checked.
    for (int i = 0; i < 50; ++i) loader->Pump();
    EXPECT_TRUE(recorder.loads[load].events.empty());
    EXPECT_EQ(recorder.loads[after].events.back(), "finish");
}

TEST_F(UrlLoaderTest, TimeOutCapAndFailuresBeforeAnyTransfer) {
    ASSERT_GT(server.addScript(R"({"path": "/slow", "hold": true, "status": 200, "body": "late"})"), 0);
    const LoadHandle slow = Start(Url("/slow"), 0.4);
    ASSERT_TRUE(server.putFile("big", std::string(4096, 'b')));
    UrlLoaderSettings capped = settings;
    // One byte less than the 4096 byte file, the smallest excess that must fail.
    capped.bodyLimit = 4095;
    UrlLoader small(capped);
    UrlLoadRequest big;
    big.url = Url("/files/big");
    // This second loader reports into the same recorder, which files events by handle. The
    // one-entry lists expected below hold only if the two loaders give out different handles.
    const LoadHandle tooBig = small.Start(big, recorder);
    recorder.started.insert(tooBig);
    const LoadHandle ftp = Start("ftp://127.0.0.1/x");
    const LoadHandle plain = Start("http://example.com/");
    // Refused before any transfer, but only told at the next pump.
    EXPECT_TRUE(recorder.loads.empty());
    // Both loaders need pumping here, so the fixture's helper, which pumps just its own, is not
    // enough.
    ASSERT_TRUE(PumpUntil(
        [&] {
            loader->Pump();
            small.Pump();
        },
        [this] { return recorder.ended >= 4; }));
    // A single entry for each load: the time-out and the cap are told as a failure with no
    // response before it, as are the refused addresses.
    EXPECT_EQ(recorder.loads[slow].events, (std::vector<std::string>{"fail -1001"}));
    EXPECT_EQ(recorder.loads[tooBig].events, (std::vector<std::string>{"fail -1103"}));
    EXPECT_EQ(recorder.loads[ftp].events, (std::vector<std::string>{"fail -1002"}));
    EXPECT_EQ(recorder.loads[plain].events, (std::vector<std::string>{"fail -1002"}));
    // Lets the answer still held for the timed-out load go before the server is stopped.
    server.release();
}

TEST_F(UrlLoaderTest, AnEncryptedQueryWhoseCipherIsMissingIsNeverSent) {
    const std::string key = "Kx7mPq2w";
    const std::string plain = "game_code=BRMR&udid=02:00:00:00:00:01&freecash=1&game_ver=1.0";
    // The caller's way: the query's data first, the request only with it.
    const auto send = [&](std::string& data) {
        // Returning before Start is what keeps the query from being sent without encryption.
        if (!EncryptQueryData(plain, key, data)) return false;
        Start(Url("/redir/appleads.php?data=" + data + "&enc=2"));
        return true;
    };
    {
        // Reloads the provider when the block ends, however it is left, so the second half of the
        // test has its cipher again.
        struct Restore {
            ~Restore() { ovwebtools::ReloadDesProviderForTests(""); }
        } restore;
        ovwebtools::ReloadDesProviderForTests("/nonexistent-provider-folder");
        // Filled beforehand to show that a failed encryption empties the output instead of leaving
        // old text in it.
        std::string data = "stale";
        EXPECT_FALSE(send(data));
        EXPECT_TRUE(data.empty());
    }
    // A load started by mistake would need pumping to go out, so the empty request list means
    // something only after this.
    for (int i = 0; i < 20; ++i) loader->Pump();
    EXPECT_TRUE(server.requests().empty());
    // With the cipher the same query reaches the server and reads back.
    ASSERT_GT(server.addScript(R"({"path": "/redir/appleads.php", "status": 200, "body": "FLURRY"})"), 0);
    std::string data;
    ASSERT_TRUE(send(data));
    ASSERT_TRUE(PumpUntilEnded(1));
    const auto seen = server.requests();
    ASSERT_EQ(seen.size(), 1u);
    // The Base64 text stands in the query as it is ("+" and "/" unescaped).
    EXPECT_EQ(seen[0].query, "data=" + data + "&enc=2");
    // Undoes the two steps in reverse, first Base64 and then DES with the same key, to prove that
    // the server received the original query.
    const std::vector<std::uint8_t> cipher = ovwebtools::Base64DecodeBytes(data, 0);
    std::string back;
    ASSERT_EQ(ovwebtools::DesEcbDecrypt(key, std::string(cipher.begin(), cipher.end()), back),
              ovwebtools::kOk);
    EXPECT_EQ(back, plain);
}

}  // namespace
