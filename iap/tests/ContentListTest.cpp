// The content-list service against a larkserver the test starts: the
// request frame's failure at each of its three steps, with the code, the
// message and the requests the server saw; discovery with and without the
// cached locator address; cancelling and shutting down mid-transfer; the
// content list handed on as received; what is never logged.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "iap/SyndraCRMService.h"
#include "iap/tests/PartnerSupport.h"
#include "iap/tests/TestSupport.h"
#include "webtools/ErrorCodes.h"
#include "webtools/JsonReader.h"

namespace {

using iap_test::Await;
using iap_test::kClient;
using iap_test::Paths;

constexpr const char* kContentList = R"({"items":[{"item":"gems","name":"Gems","description":"a bag"}]})"
                                     "\n";
const std::vector<std::string> kChain = {"/config/larkhollow", "/locate/config", "/configs/users/me/iap"};

struct ContentList : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(rig.started) << rig.server.lastError();
        ASSERT_FALSE(rig.token.empty());
        ASSERT_TRUE(rig.server.putContentList(kClient, kContentList)) << rig.server.lastError();
    }
    // A fresh, initialised service; `serverUrl` empty: the rig's server.
    std::unique_ptr<iap::SyndraCRMService> Make(const std::string& settings, std::string serverUrl = {}) {
        auto service = std::make_unique<iap::SyndraCRMService>(
            iap::PartnerSetup{serverUrl.empty() ? rig.server.servicesUrl() : serverUrl, {}});
        EXPECT_EQ(service->Initialize("SyndraCRMService", settings.c_str()), iap::kOk);
        return service;
    }
    std::unique_ptr<iap::SyndraCRMService> Make() {
        return Make(R"({"client_id":"larkhollow","access_token":")" + rig.token + R"("})");
    }
    std::uint32_t Run(iap::Service& service, std::uint32_t requester = 7) {
        std::uint32_t id = 0;
        EXPECT_EQ(service.RunRequest("get_contentlist", "{}", requester, id), iap::kOk);
        return id;
    }

    iap_test::PartnerRig rig;
};

TEST_F(ContentList, EachFailureOfTheFrameAtItsStep) {
    larkserver_test::ServerFixture& server = rig.server;
    const std::string closed = "127.0.0.1:" + std::to_string(larkserver_test::ServerFixture::closedPort());
    struct Setup {
        std::string serverUrl;  // empty: the rig's
        bool withToken = true;
    };
    struct Row {
        const char* what;
        std::function<void(Setup&)> arrange;
        iap::Code code;
        const char* message;
        std::vector<std::string> seen;
    };
    const std::vector<std::string> bootstrap = {kChain[0]};
    const std::vector<std::string> located = {kChain[0], kChain[1]};
    const auto script = [&server](const std::string& json) { ASSERT_GT(server.addScript(json), 0) << json; };
    const Row rows[] = {
        {"bootstrap: no connection",
         [&](Setup& setup) { setup.serverUrl = "https://" + closed; },
         ovwebtools::kErrorConnectFailed,
         "Nimbrel connection failed",
         {}},
        {"bootstrap: cut", [&](Setup&) { script(R"({"path":"/config/*","close":true})"); },
         ovwebtools::kErrorConnectionClosed, "Nimbrel connection failed", bootstrap},
        {"bootstrap: 404",
         [&](Setup&) { script(R"({"path":"/config/*","status":404,"body":"secret404body"})"); }, iap::kFailed,
         "Nimbrel request failed", bootstrap},
        {"bootstrap: empty body", [&](Setup&) { script(R"({"path":"/config/*","status":200,"body":""})"); },
         iap::kFailed, "Nimbrel request didn't returned any data", bootstrap},
        {"bootstrap: not JSON",
         [&](Setup&) { script(R"({"path":"/config/*","status":200,"body":"quorrel="})"); }, iap::kBadArgument,
         "Nimbrel request failed to parse", bootstrap},
        {"bootstrap: no quorrel",
         [&](Setup&) { script(R"({"path":"/config/*","status":200,"body":"{\"x\":1}"})"); },
         iap::kBadArgument, "Nimbrel request didn't return quorrel address", bootstrap},
        {"bootstrap: quorrel not a text",
         [&](Setup&) { script(R"({"path":"/config/*","status":200,"body":"{\"quorrel\":7}"})"); },
         iap::kBadArgument, "Nimbrel request didn't return quorrel address", bootstrap},
        {"bootstrap: empty quorrel",
         [&](Setup&) {
             Json::Value members;
             members["quorrel"] = "";
             ASSERT_TRUE(server.setBootstrap(members));
         },
         iap::kPartnerFailure, "Nimbrel request didn't return quorrel address", bootstrap},
        {"bootstrap: plain http to a host that is not loopback",
         [&](Setup&) {
             Json::Value members;
             members["quorrel"] = "http://192.0.2.7:8080";
             ASSERT_TRUE(server.setBootstrap(members));
         },
         iap::kPartnerFailure, "Nimbrel request returned a quorrel address without https", bootstrap},
        {"locate: no connection",
         [&](Setup&) {
             Json::Value members;
             members["quorrel"] = "https://" + closed;
             ASSERT_TRUE(server.setBootstrap(members));
         },
         ovwebtools::kErrorConnectFailed, "Quorrel connection failed", bootstrap},
        {"locate: cut", [&](Setup&) { script(R"({"path":"/locate/config","close":true})"); },
         ovwebtools::kErrorConnectionClosed, "Quorrel connection failed", located},
        {"locate: 404", [&](Setup&) { ASSERT_TRUE(server.moveService("config", "")); }, iap::kFailed,
         "Quorrel request failed", located},
        {"locate: empty body", [&](Setup&) { script(R"({"path":"/locate/config","status":200,"body":""})"); },
         iap::kFailed, "Quorrel request didn't returned any data", located},
        {"target: no connection", [&](Setup&) { ASSERT_TRUE(server.moveService("config", closed)); },
         ovwebtools::kErrorConnectFailed, "[get_contentlist] Connection failed", located},
        {"target: cut", [&](Setup&) { script(R"({"path":"/configs/users/me/iap","close":true})"); },
         ovwebtools::kErrorConnectionClosed, "[get_contentlist] Connection failed", kChain},
        {"target: no access token", [](Setup& setup) { setup.withToken = false; }, iap::kNoAccessToken,
         "[get_contentlist] Cannot start request wihtout access token", located},
        {"target: 200 with an empty body",
         [&](Setup&) { script(R"({"path":"/configs/users/me/iap","status":200,"body":""})"); },
         iap::kNoTransfer, "[get_contentlist] Could not get request data", kChain},
        {"target: 500",
         [&](Setup&) { script(R"({"path":"/configs/users/me/iap","status":500,"body":"secret500body"})"); },
         iap::kNoTransfer, "[get_contentlist] Http request failed", kChain},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_TRUE(server.clearScripts() && server.resetLocator() &&
                    server.setBootstrap(Json::Value(Json::objectValue)) && server.clearLog());
        Setup setup;
        row.arrange(setup);
        const std::string settings =
            setup.withToken ? R"({"client_id":"larkhollow","access_token":")" + rig.token + R"("})"
                            : R"({"client_id":"larkhollow"})";
        auto service = Make(settings, setup.serverUrl);
        iap_test::LogCapture log;
        const std::uint32_t id = Run(*service, 12);
        const iap_test::Outcome outcome = Await(*service);
        EXPECT_EQ(outcome.requestId, id);
        EXPECT_EQ(outcome.requesterId, 12u);
        EXPECT_EQ(static_cast<iap::Code>(outcome.code), row.code);
        EXPECT_EQ(outcome.message, row.message);
        EXPECT_EQ(outcome.data, "");
        EXPECT_EQ(Paths(server), row.seen);
        EXPECT_FALSE(service->HasRequest(id));
        // Every failure is logged at level 2; no reply body or token ever is.
        bool major = false;
        for (const auto& [level, text] : log.Lines()) {
            major = major || level == ovwebtools::kLogMajor;
            for (const char* secret : {"secret404body", "secret500body"})
                EXPECT_EQ(text.find(secret), std::string::npos) << text;
            EXPECT_EQ(text.find(rig.token), std::string::npos) << text;
        }
        EXPECT_TRUE(major);
    }
}

TEST_F(ContentList, FailuresAreLoggedWithTheirCodesAndReasonsByLength) {
    larkserver_test::ServerFixture& server = rig.server;
    ASSERT_GT(
        server.addScript(R"({"path":"/locate/config","status":404,"body":"unknown service","times":1})"), 0);
    auto service = Make();
    iap_test::LogCapture log;
    Run(*service);
    EXPECT_EQ(Await(*service).code, static_cast<int>(iap::kFailed));
    EXPECT_TRUE(log.Has("Quorrel request failed with code : 404, reason : 15 bytes"));
    ASSERT_GT(server.addScript(R"({"path":"/configs/users/me/iap","status":503,"body":"busy"})"), 0);
    log.Clear();
    Run(*service);
    EXPECT_EQ(Await(*service).code, static_cast<int>(iap::kNoTransfer));
    EXPECT_TRUE(log.Has("[get_contentlist] request failed with code : 503, reason: 4 bytes"));
}

TEST_F(ContentList, TheBodyIsHandedOnAsReceivedAndTheLocatorAddressIsKept) {
    larkserver_test::ServerFixture& server = rig.server;
    auto service = Make();
    iap_test::LogCapture log;
    // Two in one frame: both bootstrap, since the address is kept only when one finishes.
    const std::uint32_t first = Run(*service, 3);
    const std::uint32_t second = Run(*service, 4);
    EXPECT_EQ(first, 1u);
    EXPECT_EQ(second, 2u);
    const iap_test::Outcome a = Await(*service);
    const iap_test::Outcome b = Await(*service);
    for (const iap_test::Outcome* outcome : {&a, &b}) {
        EXPECT_EQ(outcome->data, kContentList) << "byte for byte, the last newline too";
        EXPECT_EQ(outcome->code, 0);
        EXPECT_EQ(outcome->resultText, "{\"iap_error\":0}\n") << "no syndra_error members";
        EXPECT_EQ(outcome->serviceName, "SyndraCRMService");
    }
    EXPECT_EQ(a.requesterId + b.requesterId, 7u);
    std::vector<std::string> twice;
    for (const std::string& path : Paths(server))
        if (path == kChain[0]) twice.push_back(path);
    EXPECT_EQ(twice.size(), 2u);
    EXPECT_EQ(service->GetQuorrelAddress(), server.servicesUrl());

    // The third starts at the locator; the token went in the query, encoded.
    const std::uint64_t since = server.lastSeq();
    Run(*service);
    EXPECT_EQ(Await(*service).data, kContentList);
    const auto seen = server.requests(since);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].path, kChain[1]);
    EXPECT_EQ(seen[1].path, kChain[2]);
    EXPECT_TRUE(seen[1].tls);
    EXPECT_EQ(seen[1].query, "access_token=" + rig.token);
    for (const std::string& text : log.Texts()) EXPECT_EQ(text.find(rig.token), std::string::npos) << text;

    // A new client id bootstraps again, under that id, with a space and "&" encoded.
    service->UpdateSettings({"client_id", "lark hollow&co-._~"});
    EXPECT_EQ(service->GetQuorrelAddress(), "");
    const std::uint64_t renamed = server.lastSeq();
    Run(*service);
    EXPECT_EQ(Await(*service).data, kContentList) << "the token's client's list";
    const auto again = server.requests(renamed);
    ASSERT_FALSE(again.empty());
    EXPECT_EQ(again[0].target, "/config/lark%20hollow%26co-._~");
}

TEST_F(ContentList, UnknownNamesAndWhatComesBeforeInitialize) {
    iap::SyndraCRMService idle({rig.server.servicesUrl(), {}});
    std::uint32_t id = 99;
    EXPECT_EQ(idle.RunRequest("get_contentlist", "", 1, id), iap::kWrongState);
    EXPECT_EQ(idle.CancelRequest(1), iap::kWrongState);
    EXPECT_FALSE(idle.HasEvent());
    iap::EventHandle none;
    EXPECT_EQ(idle.PopEvent(none), iap::kWrongState);
    EXPECT_TRUE(idle.IsRequestSupported("get_contentlist"));
    EXPECT_FALSE(idle.IsRequestSupported("download_icons"));
    EXPECT_FALSE(idle.IsRequestSupported(nullptr));

    auto service = Make();
    iap_test::LogCapture log;
    EXPECT_EQ(service->RunRequest("get_contentlists", "{}", 5, id), iap::kBadArgument);
    EXPECT_TRUE(log.Has("Request get_contentlists not found"));
    ASSERT_TRUE(service->HasEvent()) << "at once";
    const iap_test::Outcome outcome = iap_test::Pop(*service);
    EXPECT_EQ(outcome.requestId, 99u) << "the caller's id as it was";
    EXPECT_EQ(outcome.requesterId, 5u);
    EXPECT_EQ(outcome.code, static_cast<int>(iap::kBadArgument));
    EXPECT_EQ(outcome.message, "Invalid request name");
    EXPECT_EQ(Run(*service), 1u) << "a refused name takes no id";
    EXPECT_EQ(service->RunRequest(nullptr, "", 5, id), iap::kBadArgument);
    EXPECT_EQ(service->CancelRequest(42), iap::kBadArgument);
}

TEST_F(ContentList, CancellingWhileLocatingAbortsTheTransferWithoutEvent) {
    larkserver_test::ServerFixture& server = rig.server;
    ASSERT_GT(server.addScript(R"({"path":"/locate/config","hold":true})"), 0);
    auto service = Make();
    const std::uint32_t id = Run(*service);
    ASSERT_TRUE(iap_test::DriveUntil(*service, [&server] { return server.held() == 1; }));
    EXPECT_TRUE(service->HasRequest(id));
    EXPECT_EQ(service->CancelRequest(id), iap::kOk);
    service->Update();
    EXPECT_FALSE(service->HasRequest(id));
    // The server sees the client go: the held answer ends without a release.
    EXPECT_TRUE(iap_test::DriveUntil(*service, [&server] { return server.held() == 0; }));
    EXPECT_FALSE(service->HasEvent());
    EXPECT_EQ(Paths(server), (std::vector<std::string>{kChain[0], kChain[1]}));
}

TEST_F(ContentList, ShutdownWithARequestInFlightGivesNoEvent) {
    larkserver_test::ServerFixture& server = rig.server;
    ASSERT_GT(server.addScript(R"({"path":"/configs/users/me/iap","hold":true})"), 0);
    auto service = Make();
    Run(*service);
    ASSERT_TRUE(iap_test::DriveUntil(*service, [&server] { return server.held() == 1; }));
    EXPECT_EQ(service->Shutdown(), iap::kOk);
    EXPECT_FALSE(service->IsInitialized());
    EXPECT_FALSE(service->HasEvent());
    iap::EventHandle none;
    EXPECT_EQ(service->PopEvent(none), iap::kWrongState);
    EXPECT_TRUE(iap_test::StepUntil([] {}, [&server] { return server.held() == 0; }));
    // It starts again, and the next request goes through.
    ASSERT_TRUE(server.clearScripts());
    EXPECT_EQ(service->Initialize("SyndraCRMService", R"({"client_id":"larkhollow","access_token":"x"})"),
              iap::kOk);
    service->UpdateSettings({"access_token", rig.token});
    Run(*service);
    EXPECT_EQ(Await(*service).data, kContentList);
}

}  // namespace
