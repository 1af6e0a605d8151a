// The older client's file download: the slot each outcome goes to, the
// range it asks for, and the downloads against a larkserver the test starts
// (what the server logged, connection reuse, the observer's thread), and its
// manager. Also run under ThreadSanitizer.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "server/testing/ServerFixture.h"
#include "webtools/ErrorCodes.h"
#include "webtools/VonderFileDownload.h"
#include "webtools/tests/TransportTestSupport.h"

namespace webtools_test {
namespace {

using namespace ovwebtools;

// One observer call, as recorded.
struct Event {
    Event(std::string slotName = "", int first = 0, int second = 0, std::string bytes = "")
        : slot(std::move(slotName)), a(first), b(second), body(std::move(bytes)) {}
    std::string slot;  // "network", "timeout", "data", "failure", "redirect", "download error"
    int a = 0, b = 0;  // the call's numbers: (status, length), (code, detail), (status), (count)
    std::string body;
    std::thread::id thread;
    bool inUpdate = false;
};

// Records every call with the thread it came on and whether an update was running.
class RecordingObserver : public OVVonderObserver {
public:
    void OnNetworkError() override { Add({"network"}); }
    void OnRequestTimeout() override { Add({"timeout"}); }
    void OnDataReceived(int resultCode, const char* data, int length) override {
        Event event{"data", resultCode, length};
        if (data != nullptr && length > 0) event.body.assign(data, static_cast<std::size_t>(length));
        Add(event);
    }
    void OnRequestFailure(int code, int detail) override { Add({"failure", code, detail}); }
    void OnRedirect(int status) override { Add({"redirect", status}); }
    void OnDownloadError(int count) override { Add({"download error", count}); }

    std::vector<Event> events;
    std::atomic<bool> updating{false};

private:
    void Add(Event event) {
        event.thread = std::this_thread::get_id();
        event.inUpdate = updating.load();
        events.push_back(std::move(event));
    }
};

// Runs the component's updates until `count` calls arrived (at most 20 s).
bool UpdateUntil(OVVonderComponent& component, RecordingObserver& observer, std::size_t count) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (observer.events.size() < count && std::chrono::steady_clock::now() < until) {
        observer.updating = true;
        component.Update();
        observer.updating = false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return observer.events.size() >= count;
}

VonderOutcome Outcome(std::uint32_t error, int status = 0, VonderHeaders headers = {}, std::string body = "",
                      std::size_t brokenBodyBytes = 0) {
    VonderOutcome outcome;
    outcome.error = error;
    outcome.status = status;
    outcome.headers = std::move(headers);
    outcome.body = std::move(body);
    outcome.brokenBodyBytes = brokenBodyBytes;
    return outcome;
}

TEST(VonderSlots, EachOutcomeGoesToItsSlot) {
    const VonderHeaders location = {{"location", "https://127.0.0.1/next"}};
    const struct {
        const char* name;
        VonderOutcome outcome;
        VonderSlot slot;
    } cases[] = {
        {"200 with a body", Outcome(kOk, 200, {}, "bytes"), VonderSlot::DataReceived},
        {"200 empty", Outcome(kOk, 200, {}, ""), VonderSlot::DataReceived},
        {"206 with a body", Outcome(kOk, 206, {}, "b"), VonderSlot::DataReceived},
        {"404 with a body", Outcome(kOk, 404, {}, "gone"), VonderSlot::DataReceived},
        {"301 with Location", Outcome(kOk, 301, location, ""), VonderSlot::Redirect},
        {"301 with Location and a body", Outcome(kOk, 301, location, "moved"), VonderSlot::Redirect},
        {"301 without Location, empty", Outcome(kOk, 301, {}, ""), VonderSlot::DataReceived},
        {"302 with Location, empty", Outcome(kOk, 302, location, ""), VonderSlot::RequestFailure},
        {"204 empty", Outcome(kOk, 204, {}, ""), VonderSlot::RequestFailure},
        {"500 empty", Outcome(kOk, 500, {}, ""), VonderSlot::RequestFailure},
        {"refused connection", Outcome(kErrorConnectFailed), VonderSlot::NetworkError},
        {"host not found", Outcome(kErrorHostNotResolved), VonderSlot::NetworkError},
        {"TLS failure", Outcome(kErrorTls), VonderSlot::NetworkError},
        {"refused URL", Outcome(kErrorUrlRefused), VonderSlot::NetworkError},
        {"closed before any answer", Outcome(kErrorConnectionClosed), VonderSlot::NetworkError},
        {"time-out before any answer", Outcome(kErrorTimeout), VonderSlot::RequestTimeout},
        {"time-out within the body", Outcome(kErrorTimeout, 200, {}, "", 3), VonderSlot::RequestTimeout},
        {"cut within the body", Outcome(kErrorConnectionClosed, 200, {}, "", 5), VonderSlot::DownloadError},
        {"over the body limit", Outcome(kErrorBodyTooLarge, 206, {}, "", 9), VonderSlot::DownloadError},
    };
    for (const auto& c : cases) EXPECT_EQ(ChooseVonderSlot(c.outcome), c.slot) << c.name;
}

// A transport that records what it was asked and ends with a given outcome.
class StandInTransport : public VonderTransport {
public:
    struct Shared {
        std::vector<std::pair<std::string, VonderHeaders>> started;
        VonderOutcome outcome;
        bool refuseStart = false;
        int pollsBeforeEnd = 0;
    };
    explicit StandInTransport(Shared& shared) : m_shared(shared) {}
    bool Start(const std::string& url, const VonderHeaders& headers) override {
        m_shared.started.emplace_back(url, headers);
        m_polls = 0;
        return !m_shared.refuseStart;
    }
    bool Poll(VonderOutcome& outcome) override {
        if (m_polls++ < m_shared.pollsBeforeEnd) return false;
        outcome = m_shared.outcome;
        return true;
    }

private:
    Shared& m_shared;
    int m_polls = 0;
};

TEST(VonderDownload, AsksForTheRangeAndReportsOnlyInUpdate) {
    StandInTransport::Shared shared;
    shared.outcome = Outcome(kOk, 206, {{"Content-Range", "bytes 0-3/10"}}, "0123");
    shared.pollsBeforeEnd = 2;
    OVVonderFileDownload download(std::make_unique<StandInTransport>(shared));
    RecordingObserver observer;
    download.SetObserver(&observer);
    EXPECT_EQ(download.DownloadFile(nullptr, 0, 3), 0);
    EXPECT_TRUE(shared.started.empty());

    const struct {
        int first, last;
        const char* range;  // null: no Range header
    } cases[] = {
        {-1, -1, nullptr},
        {-1, 5, nullptr},
        {0, 3, "bytes=0-3"},
        {4, 4, "bytes=4-4"},
        {4, 3, "bytes=4-"},
        {7, -1, "bytes=7-"},
        {0, 2097152, "bytes=0-2097152"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + ", " + std::to_string(c.last));
        observer.events.clear();
        ASSERT_EQ(download.DownloadFile("https://127.0.0.1/files/f", c.first, c.last), 1);
        EXPECT_TRUE(download.IsBusy());
        EXPECT_EQ(download.GetResponseStatus(), 0) << "no response while it runs";
        ASSERT_TRUE(UpdateUntil(download, observer, 1));
        const VonderHeaders& sent = shared.started.back().second;
        if (c.range == nullptr) {
            EXPECT_TRUE(sent.empty());
        } else {
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent[0].first, "Range");
            EXPECT_EQ(sent[0].second, c.range);
        }
        ASSERT_EQ(observer.events.size(), 1u);
        EXPECT_EQ(observer.events[0].slot, "data");
        EXPECT_EQ(observer.events[0].body, "0123");
        EXPECT_TRUE(observer.events[0].inUpdate);
        EXPECT_FALSE(download.IsBusy());
        std::string value;
        EXPECT_EQ(download.GetHeaderKey("content-range", value), 1);
        EXPECT_EQ(value, "bytes 0-3/10");
        EXPECT_EQ(download.GetHeaderKey("ETag", value), 0);
        EXPECT_EQ(download.GetResponseStatus(), 206);
    }
    // Idle updates report nothing more; a start the transport refuses ends
    // as a network error, in the next update.
    download.Update();
    EXPECT_EQ(observer.events.size(), 1u);
    shared.refuseStart = true;
    observer.events.clear();
    ASSERT_EQ(download.DownloadFile("gopher://127.0.0.1/f"), 1);
    EXPECT_TRUE(observer.events.empty());
    ASSERT_TRUE(UpdateUntil(download, observer, 1));
    EXPECT_EQ(observer.events[0].slot, "network");
    std::string value;
    EXPECT_EQ(download.GetHeaderKey("Content-Range", value), 0) << "no response after a failure";
    EXPECT_EQ(download.GetResponseStatus(), 0);
}

class VonderLoopbackTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.start()) << server.lastError();
        ASSERT_TRUE(server.putFile("pack", "0123456789abcdefghij")) << server.lastError();
    }
    void TearDown() override {
        OVVonderFileDownloadMgr::ResetInstance();
        server.release();
        EXPECT_TRUE(server.stop()) << server.lastError();
    }
    VonderDownloadSettings Trusting(int timeoutMs = 180000) const {
        VonderDownloadSettings settings;
        settings.caFile = server.caFile();
        settings.timeoutMs = timeoutMs;
        return settings;
    }
    std::string Url(const std::string& path) const { return server.servicesUrl() + path; }

    larkserver_test::ServerFixture server;
};

TEST_F(VonderLoopbackTest, EachEndReachesItsSlotWithTheRequestTheServerSaw) {
    ASSERT_GT(server.addScript(R"({"path": "/files/empty204", "status": 204})"), 0);
    ASSERT_GT(server.addScript(R"({"path": "/files/empty500", "status": 500})"), 0);
    ASSERT_GT(server.addScript(R"({"path": "/files/held", "hold": true})"), 0);
    ASSERT_GT(server.addScript(R"({"path": "/files/cut", "cut_after": 7})"), 0);
    ASSERT_TRUE(server.putFile("cut", "0123456789abcdefghij")) << server.lastError();
    const std::string closedPort = "https://127.0.0.1:" + std::to_string(ClosedPort()) + "/files/pack";
    VonderDownloadSettings untrusted = Trusting();
    untrusted.caFile = server.otherCaFile();
    const struct {
        const char* name;
        std::string url;
        int first, last;
        VonderDownloadSettings settings;
        Event expected;
        const char* loggedPath;  // null: the server sees no request
        const char* loggedRange;
    } cases[] = {
        {"200 whole",
         Url("/files/pack"),
         -1,
         -1,
         Trusting(),
         {"data", 200, 20, "0123456789abcdefghij"},
         "/files/pack",
         ""},
        {"206 inside",
         Url("/files/pack"),
         2,
         5,
         Trusting(),
         {"data", 206, 4, "2345"},
         "/files/pack",
         "bytes=2-5"},
        {"206 open end",
         Url("/files/pack"),
         14,
         3,
         Trusting(),
         {"data", 206, 6, "efghij"},
         "/files/pack",
         "bytes=14-"},
        {"404 with a body",
         Url("/files/none"),
         0,
         3,
         Trusting(),
         {"data", 404, 10, "not stored"},
         "/files/none",
         "bytes=0-3"},
        {"204", Url("/files/empty204"), -1, -1, Trusting(), {"failure", -100, 12}, "/files/empty204", ""},
        {"empty 500",
         Url("/files/empty500"),
         -1,
         -1,
         Trusting(),
         {"failure", -100, 12},
         "/files/empty500",
         ""},
        {"closed port", closedPort, -1, -1, Trusting(), {"network"}, nullptr, nullptr},
        {"untrusted certificate", Url("/files/pack"), -1, -1, untrusted, {"network"}, nullptr, nullptr},
        {"refused URL", "ftp://127.0.0.1/files/pack", -1, -1, Trusting(), {"network"}, nullptr, nullptr},
        // Plain HTTP: no handshake to take the short time-out's share.
        {"held past the time-out",
         server.bootstrapUrl() + "/files/held",
         0,
         9,
         Trusting(1000),
         {"timeout"},
         "/files/held",
         "bytes=0-9"},
        {"cut after 7 bytes", Url("/files/cut"), -1, -1, Trusting(), {"download error", 7}, "/files/cut", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const uint64_t before = server.lastSeq();
        OVVonderFileDownload download(c.settings);
        RecordingObserver observer;
        download.SetObserver(&observer);
        ASSERT_EQ(download.DownloadFile(c.url.c_str(), c.first, c.last), 1);
        ASSERT_TRUE(UpdateUntil(download, observer, 1));
        ASSERT_EQ(observer.events.size(), 1u);
        const Event& got = observer.events[0];
        EXPECT_EQ(got.slot, c.expected.slot);
        EXPECT_EQ(got.a, c.expected.a);
        EXPECT_EQ(got.b, c.expected.b);
        EXPECT_EQ(got.body, c.expected.body);
        const auto logged = server.requests(before);
        if (c.loggedPath == nullptr) {
            EXPECT_TRUE(logged.empty()) << logged.size() << " requests reached the server";
            continue;
        }
        ASSERT_EQ(logged.size(), 1u);
        EXPECT_EQ(logged[0].method, "GET");
        EXPECT_EQ(logged[0].path, c.loggedPath);
        EXPECT_EQ(logged[0].header("Range"), c.loggedRange);
    }
}

// Follows a redirect as the content packs' download does: the same range
// from "Location".
class RedirectFollower : public RecordingObserver {
public:
    void OnRedirect(int status) override {
        RecordingObserver::OnRedirect(status);
        std::string location;
        ASSERT_EQ(manager->GetHeaderKey("Location", location), 1);
        ASSERT_EQ(manager->StartDownload(location.c_str(), first, last), 1);
    }
    OVVonderFileDownloadMgr* manager = nullptr;
    int first = 0, last = 0;
};

TEST_F(VonderLoopbackTest, TheManagerFollowsARedirectWithTheSameRangeOnItsUpdateThread) {
    Json::Value moved;
    moved["path"] = "/files/moved";
    moved["status"] = 301;
    moved["headers"]["Location"] = Url("/files/pack");
    ASSERT_GT(server.addScript(moved), 0) << server.lastError();
    OVVonderFileDownloadMgr* manager = OVVonderFileDownloadMgr::GetInstance();
    EXPECT_EQ(manager, OVVonderFileDownloadMgr::GetInstance());
    RedirectFollower observer;
    observer.manager = manager;
    observer.first = 3;
    observer.last = 6;
    manager->SetObserver(&observer);
    EXPECT_EQ(manager->StartDownload(nullptr, 0, 1), 0);
    manager->SetDownload(nullptr);
    EXPECT_EQ(manager->StartDownload(Url("/files/pack").c_str(), 0, 1), 0) << "no component";
    std::string value;
    EXPECT_EQ(manager->GetHeaderKey("Location", value), 0);
    manager->SetDownload(std::make_shared<OVVonderFileDownload>(Trusting()));

    const uint64_t before = server.lastSeq();
    ASSERT_EQ(manager->StartDownload(Url("/files/moved").c_str(), 3, 6), 1);
    // The updates run on a worker of their own, as the content packs' do.
    std::thread::id worker;
    bool done = false;
    std::thread updates([&] {
        worker = std::this_thread::get_id();
        done = UpdateUntil(*manager, observer, 2);
    });
    updates.join();
    ASSERT_TRUE(done);
    ASSERT_EQ(observer.events.size(), 2u);
    EXPECT_EQ(observer.events[0].slot, "redirect");
    EXPECT_EQ(observer.events[0].a, 301);
    EXPECT_EQ(observer.events[1].slot, "data");
    EXPECT_EQ(observer.events[1].a, 206);
    EXPECT_EQ(observer.events[1].body, "3456");
    for (const Event& event : observer.events) {
        EXPECT_EQ(event.thread, worker);
        EXPECT_TRUE(event.inUpdate);
    }
    EXPECT_EQ(manager->GetHeaderKey("content-range", value), 1);
    EXPECT_EQ(value, "bytes 3-6/20");
    const auto logged = server.requests(before);
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_EQ(logged[0].path, "/files/moved");
    EXPECT_EQ(logged[1].path, "/files/pack");
    for (const auto& request : logged) EXPECT_EQ(request.header("Range"), "bytes=3-6");

    OVVonderFileDownloadMgr::ResetInstance();
    EXPECT_NE(OVVonderFileDownloadMgr::GetInstance()->GetDownload(), nullptr) << "a fresh manager";
    EXPECT_EQ(OVVonderFileDownloadMgr::GetInstance()->GetObserver(), nullptr);
}

TEST_F(VonderLoopbackTest, DownloadsFromOneServerShareTheirConnection) {
    OVVonderFileDownload download(Trusting());
    RecordingObserver observer;
    download.SetObserver(&observer);
    const uint64_t before = server.lastSeq();
    const std::string byAddress = server.servicesUrl() + "/files/pack";
    const std::string byName = "https://localhost:" + std::to_string(server.httpsPort()) + "/files/pack";
    for (const std::string& url : {byAddress, byAddress, byName, byName}) {
        ASSERT_EQ(download.DownloadFile(url.c_str(), 0, 1), 1);
        ASSERT_TRUE(UpdateUntil(download, observer, observer.events.size() + 1));
        EXPECT_EQ(observer.events.back().body, "01");
    }
    const auto logged = server.requests(before);
    ASSERT_EQ(logged.size(), 4u);
    EXPECT_EQ(logged[0].connection, logged[1].connection) << "the same server: one connection";
    EXPECT_NE(logged[1].connection, logged[2].connection) << "another host: another connection";
    EXPECT_EQ(logged[2].connection, logged[3].connection);
}

}  // namespace
}  // namespace webtools_test
