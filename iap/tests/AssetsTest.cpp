// The assets service against a larkserver the test starts: an icon's bytes
// arrive percent-encoded and decode to what the server holds, an asset's
// hash, request ids and unknown names, the cached locator address, names
// refused before anything is sent, cancelling while waiting; and the
// service driven by the controller through its factory.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "iap/AssetsCRMService.h"
#include "iap/Controller.h"
#include "iap/Rule.h"
#include "iap/tests/PartnerSupport.h"
#include "iap/tests/TestSupport.h"
#include "webtools/Codecs.h"
#include "webtools/JsonReader.h"

namespace {

using iap_test::Await;
using iap_test::kClient;
using iap_test::Paths;

// Every kind of byte: letters, the four unreserved marks, a zero byte, a
// space, a "%", high bytes.
const std::string kIcon = std::string("PNG-._~ %\0\x7f\x80\xff", 13) + "end";

std::string Member(const std::string& json, const char* name) {
    std::string value = "(none)";
    ovwebtools::JsonReader(json).read(name, value);
    return value;
}

struct Assets : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(rig.started) << rig.server.lastError();
        ASSERT_TRUE(rig.server.putAsset(kClient, "gems.png", kIcon)) << rig.server.lastError();
    }
    std::unique_ptr<iap::AssetsCRMService> Make(const std::string& settings) {
        auto service =
            std::make_unique<iap::AssetsCRMService>(iap::PartnerSetup{rig.server.servicesUrl(), {}});
        EXPECT_EQ(service->Initialize("AssetsCRMService", settings.c_str()), iap::kOk);
        return service;
    }
    std::uint32_t Run(iap::Service& service, const char* request, const char* name,
                      std::uint32_t requester = 9) {
        std::uint32_t id = 0;
        EXPECT_EQ(service.RunRequest(request, name, requester, id), iap::kOk);
        return id;
    }

    iap_test::PartnerRig rig;
};

TEST_F(Assets, AnIconArrivesEncodedAndDecodesToTheServersBytes) {
    larkserver_test::ServerFixture& server = rig.server;
    auto service = Make(R"({"client_id":"larkhollow","save_path":"/cache/icons/"})");
    EXPECT_EQ(Run(*service, "download_icons", "gems.png"), 1u);
    const iap_test::Outcome outcome = Await(*service);
    EXPECT_EQ(outcome.code, 0);
    EXPECT_EQ(outcome.resultText, "{\"iap_error\":0}\n") << "no assets_error members";
    EXPECT_EQ(outcome.serviceName, "AssetsCRMService");
    EXPECT_EQ(Member(outcome.data, "icon_name"), "/cache/icons/gems.png");
    const std::string encoded = Member(outcome.data, "icon_data");
    EXPECT_EQ(encoded, "PNG-._~%20%25%00%7F%80%FFend");
    std::string decoded;
    ovwebtools::UrlDecode(encoded, decoded);
    EXPECT_EQ(decoded, kIcon);
    EXPECT_EQ(Paths(server), (std::vector<std::string>{"/config/larkhollow", "/locate/asset",
                                                       "/assets/larkhollow/gems.png"}));

    // The hash of the same bytes; the second request starts at the locator.
    const std::uint64_t since = server.lastSeq();
    EXPECT_EQ(Run(*service, "check_metadata", "gems.png"), 2u);
    const iap_test::Outcome hash = Await(*service);
    char digest[33];
    ASSERT_EQ(ovwebtools::Md5HexDigest(kIcon.data(), kIcon.size(), digest), 1);
    EXPECT_EQ(Member(hash.data, "icon_hash"), digest);
    EXPECT_EQ(Member(hash.data, "asset_name"), "gems.png");
    EXPECT_EQ(Paths(server, since),
              (std::vector<std::string>{"/locate/asset", "/assets/larkhollow/gems.png/metadata/hash"}));

    // A new client id goes through the bootstrap again, encoded in both paths.
    ASSERT_TRUE(server.putAsset("lark hollow", "gems.png", "other"));
    service->UpdateSettings({"client_id", "lark hollow"});
    service->UpdateSettings({"save_path", "ignored"});
    const std::uint64_t renamed = server.lastSeq();
    Run(*service, "download_icons", "gems.png");
    const iap_test::Outcome other = Await(*service);
    EXPECT_EQ(Member(other.data, "icon_data"), "other");
    const auto seen = server.requests(renamed);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].target, "/config/lark%20hollow");
    EXPECT_EQ(seen[2].target, "/assets/lark%20hollow/gems.png");
}

TEST_F(Assets, TheEmptySavePathAndAReplyWithoutHash) {
    larkserver_test::ServerFixture& server = rig.server;
    ASSERT_GT(server.addScript(R"({"path":"/assets/*/metadata/hash","status":200,"body":"{\"size\":3}"})"),
              0);
    auto service = Make(R"({"client_id":"larkhollow"})");
    Run(*service, "download_icons", "gems.png");
    EXPECT_EQ(Member(Await(*service).data, "icon_name"), "gems.png");
    Run(*service, "check_metadata", "gems.png");
    const iap_test::Outcome outcome = Await(*service);
    EXPECT_EQ(outcome.code, 0);
    EXPECT_EQ(outcome.data, R"({"asset_name":"gems.png","icon_hash":""})");
}

TEST_F(Assets, NamesThatAreNotPlainFailBeforeAnyTransfer) {
    larkserver_test::ServerFixture& server = rig.server;
    auto service = Make(R"({"client_id":"larkhollow"})");
    struct Row {
        const char* request;
        const char* name;
        const char* message;
    };
    const Row rows[] = {
        {"download_icons", "../x.png", "[download_icons] Invalid icon name"},
        {"download_icons", "a/b.png", "[download_icons] Invalid icon name"},
        {"download_icons", "a%2Fb.png", "[download_icons] Invalid icon name"},
        {"download_icons", "", "[download_icons] Invalid icon name"},
        {"check_metadata", "x?y", "[check_metadata] Invalid asset name"},
        {"check_metadata", nullptr, "[check_metadata] Invalid asset name"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name != nullptr ? row.name : "(null)");
        iap_test::LogCapture log;
        Run(*service, row.request, row.name);
        service->Update();
        ASSERT_TRUE(service->HasEvent()) << "in its first update";
        const iap_test::Outcome outcome = iap_test::Pop(*service);
        EXPECT_EQ(outcome.code, static_cast<int>(iap::kBadArgument));
        EXPECT_EQ(outcome.message, row.message);
        EXPECT_EQ(outcome.data, "");
        EXPECT_TRUE(log.Has(row.message));
    }
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(Assets, IdsUnknownNamesCancellingAndAnEmptyQueue) {
    larkserver_test::ServerFixture& server = rig.server;
    auto service = Make(R"({"client_id":"larkhollow"})");
    iap::EventHandle none;
    EXPECT_EQ(service->PopEvent(none), iap::kWrongState);
    EXPECT_TRUE(service->IsRequestSupported("download_icons"));
    EXPECT_TRUE(service->IsRequestSupported("check_metadata"));
    EXPECT_FALSE(service->IsRequestSupported("get_metadata"));

    std::uint32_t id = 41;
    EXPECT_EQ(service->RunRequest("get_metadata", "gems.png", 3, id), iap::kBadArgument);
    ASSERT_TRUE(service->HasEvent());
    iap::EventHandle event;
    ASSERT_EQ(service->PopEvent(event), iap::kOk);
    const auto* refused = event.As<iap::ResultEvent>();
    ASSERT_NE(refused, nullptr);
    EXPECT_EQ(refused->m_requestId, 41u);
    EXPECT_EQ(refused->m_result,
              "{\"iap_error\":-2147483646,\"iap_error_string\":\"Invalid request name\"}\n");
    EXPECT_EQ(refused->m_data, "");
    EXPECT_EQ(service->PopEvent(none), iap::kWrongState);

    // Waiting for its reply, a request is cancelled: no event, the transfer ends.
    ASSERT_GT(server.addScript(R"({"path":"/assets/larkhollow/gems.png","hold":true})"), 0);
    const std::uint32_t held = Run(*service, "download_icons", "gems.png");
    EXPECT_EQ(held, 1u) << "a refused name takes no id";
    ASSERT_TRUE(iap_test::DriveUntil(*service, [&server] { return server.held() == 1; }));
    EXPECT_EQ(service->CancelRequest(held), iap::kOk);
    EXPECT_EQ(service->CancelRequest(77), iap::kBadArgument);
    // The server sees the connection close before the service has wound the
    // transfer down, so the request may outlive the server's hold by an update.
    EXPECT_TRUE(iap_test::DriveUntil(
        *service, [&server, &service, held] { return server.held() == 0 && !service->HasRequest(held); }));
    EXPECT_FALSE(service->HasEvent());
    EXPECT_EQ(Run(*service, "check_metadata", "gems.png"), 2u);
    EXPECT_EQ(Await(*service).requestId, 2u);
}

TEST_F(Assets, TheControllerRunsItThroughItsFactory) {
    iap::Controller controller;
    ASSERT_EQ(controller.RegisterServiceFactory(
                  "AssetsCRMService",
                  new iap::PartnerServiceFactory<iap::AssetsCRMService>({rig.server.servicesUrl(), {}})),
              iap::kOk);
    iap::RuleSet rules;
    ASSERT_EQ(rules.read(ovwebtools::JsonReader(
                  R"({"name":"icons","rules":[{"name":"hash","actions":[
                      {"service":"AssetsCRMService","request":"check_metadata"}]}]})")),
              iap::kOk);
    ASSERT_EQ(controller.AddRuleSet(rules), iap::kOk);
    // The store's creation settings, as every service gets them.
    ASSERT_EQ(
        controller.Initialize(R"({"client_id":"larkhollow","access_token":"t","default_ruleset":"ios_ios",
                                        "device_uuid":"","orvelle_id":"md5mac= idfa= idfv="})"),
        iap::kOk);
    ASSERT_TRUE(controller.IsRuleSetAvailable("icons"));
    std::uint32_t id = 0;
    ASSERT_EQ(controller.ExecuteCommand("icons", "hash", "gems.png", id), iap::kOk);
    ASSERT_TRUE(iap_test::StepUntil([&controller] { controller.Update(); },
                                    [&controller] { return controller.HasEvents(); }));
    iap::EventHandle event;
    ASSERT_EQ(controller.PopEvent(event), iap::kOk);
    const auto* finished = event.As<iap::CommandResultEvent>();
    ASSERT_NE(finished, nullptr);
    EXPECT_EQ(finished->m_commandId, id);
    EXPECT_EQ(Member(finished->m_data, "asset_name"), "gems.png");
    char digest[33];
    ASSERT_EQ(ovwebtools::Md5HexDigest(kIcon.data(), kIcon.size(), digest), 1);
    EXPECT_EQ(Member(finished->m_data, "icon_hash"), digest);
}

}  // namespace
