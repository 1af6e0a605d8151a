// The client object against larkservers of the test's own: initialisation,
// logins, the tick's re-location of services, shutdown.

#include <gtest/gtest.h>
#include <json/value.h>

#include <atomic>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "lib/zephra/source/DeviceStores.h"
#include "lib/zephra/source/OrvelleID.h"
#include "lib/zephra/source/Quorrel.h"
#include "lib/zephra/source/Zephra.h"
#include "lib/zephra/source/ZephraRequest.h"
#include "lib/zephra/source/tests/DeviceTestSupport.h"
#include "lib/zephra/source/tests/ServiceTestSupport.h"
#include "lib/zephra/source/tests/ThreadCount.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "platform/keystore/PreferenceStore.h"
#include "server/testing/ServerFixture.h"
#include "webtools/Codecs.h"
#include "webtools/ErrorCodes.h"

namespace {

using zephra::Zephra;

std::shared_ptr<zephra::SettableDeviceIdentity> TestIdentity() {
    auto identity = std::make_shared<zephra::SettableDeviceIdentity>();
    zephra::DeviceIdBytes id{};
    for (std::size_t i = 0; i < id.size(); ++i) id[i] = static_cast<std::uint8_t>(i * 17);
    identity->Set(id, "device secret");
    return identity;
}

class ClientTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.start()) << server.lastError(); }

    zephra::ClientSettings Settings(bool ownTickThread) {
        zephra::ClientSettings settings;
        settings.serverAddress = server.bootstrapUrl();
        settings.caFile = caFile.empty() ? server.caFile() : caFile;
        settings.ownTickThread = ownTickThread;
        settings.tickMs = 5;
        settings.identity = TestIdentity();
        settings.clockSeconds = [this] { return clock.load(); };
        return settings;
    }
    // Ticks by hand until `call` is done; its result.
    template <typename T>
    T TickUntil(Zephra& client, std::future<T>& call) {
        for (int i = 0; i < 5000 && call.wait_for(std::chrono::milliseconds(2)) != std::future_status::ready;
             ++i) {
            client.Update();
        }
        return call.get();
    }

    larkserver_test::ServerFixture server;
    std::string caFile;  // empty: the server's
    std::atomic<std::int64_t> clock{1000000};
};

TEST_F(ClientTest, InitBootstrapsAndLogsTheDeviceIn) {
    Zephra client(Settings(true));
    std::string out = "untouched";
    EXPECT_FALSE(client.IsInitialized());
    EXPECT_EQ(client.IsLoggedIn(16), -21);
    EXPECT_EQ(client.GetCredentialDetails(16, 0, out), -21);
    EXPECT_EQ(client.GetServiceUrl("storage", &out, false, nullptr, nullptr), -21);

    EXPECT_EQ(client.Init("larkhollow"), 0);
    EXPECT_TRUE(client.IsInitialized());
    const auto seen = server.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].listener, "http");
    EXPECT_EQ(seen[0].method, "GET");
    EXPECT_EQ(seen[0].target, "/config/larkhollow");

    // The device login: Base64 of the identifier bytes (0, 17, 34, ...).
    const std::string user = "ABEiM0RVZneImaq7zN3u/w==";
    const std::pair<int, std::string> modes[] = {
        {0, user}, {1, "device secret"}, {2, "iphone:" + user}, {3, "iphone"}, {4, "ERROR"}, {-1, "ERROR"},
    };
    for (const auto& [mode, text] : modes) {
        EXPECT_EQ(client.GetCredentialDetails(16, mode, out), 0);
        EXPECT_EQ(out, text) << mode;
    }
    out = "untouched";
    EXPECT_EQ(client.GetCredentialDetails(0, 2, out), -19);
    EXPECT_EQ(out, "untouched");
    EXPECT_EQ(client.IsLoggedIn(16), 0);
    EXPECT_EQ(client.IsLoggedIn(0), -19);

    // Located through the client, sent to the locator the bootstrap named.
    EXPECT_EQ(client.GetServiceUrl("social", &out, false, nullptr, nullptr), 0);
    EXPECT_EQ(out, server.servicesAddress());
    std::int32_t time = 0;
    // The server's clock read on both sides of the call bounds its date.
    const std::int64_t asked = server.clockNow() / 1000;
    EXPECT_EQ(client.GetServerTime(&time, false, nullptr, nullptr), 0);
    const std::int64_t answered = server.clockNow() / 1000;
    EXPECT_GE(time, asked);
    EXPECT_LE(time, answered);
    EXPECT_EQ(server.requests().size(), 3u);
}

TEST_F(ClientTest, InitLogsInWithTheStoredDeviceIdentity) {
    kesto_test::TempDir folder;
    ASSERT_FALSE(folder.Path().empty());
    zephra_test::ScopedDeviceStores stores(folder.Path());
    zephra::ClientSettings settings = Settings(true);
    settings.identity = std::make_shared<zephra::StoredDeviceIdentity>();

    zephra::DeviceProvider provider;
    provider.installId = [](std::string& id) {
        id = "00112233445566778899aabbccddeeff";
        return true;
    };
    zephra::SetDeviceProvider(provider);
    std::string login;
    std::string password;
    {
        Zephra client(settings);
        EXPECT_EQ(client.GetDeviceTexts(), zephra::DeviceTexts{});
        ASSERT_EQ(client.Init("larkhollow"), 0);
        // Kept by the initialisation: the device id is the MD5 of "02:11:22:33:44:55".
        const zephra::DeviceTexts texts = client.GetDeviceTexts();
        EXPECT_EQ(texts[zephra::kDeviceId], "5e7e452561acd4ade4111d4ee8f4ec56");
        EXPECT_EQ(texts[zephra::kDeviceDescription],
                  "md5mac=5e7e452561acd4ade4111d4ee8f4ec56 idfv=00112233-4455-6677-8899-AABBCCDDEEFF ");
        EXPECT_EQ(texts[zephra::kDeviceCarrier], "N/A");
        ASSERT_EQ(client.GetCredentialDetails(16, 2, login), 0);
        ASSERT_EQ(client.GetCredentialDetails(16, 1, password), 0);
    }
    // "iphone:" and the Base64 text of the 16 identifier bytes kept in the stores.
    ASSERT_EQ(login.size(), 7u + 24u) << login;
    EXPECT_EQ(login.substr(0, 7), "iphone:");
    const std::optional<std::string> kept =
        OrvelleID::DecodeAndDecrypt(platform::PreferenceStore(folder / "preferences").GetText("OV_OVUN"));
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(ovwebtools::Base64EncodeText(*kept), login.substr(7));
    EXPECT_EQ(password.size(), 16u);

    // The next run reads the same identity back.
    OrvelleID::ResetDeviceOVUIDCache();
    Zephra again(settings);
    ASSERT_EQ(again.Init("larkhollow"), 0);
    std::string next;
    ASSERT_EQ(again.GetCredentialDetails(16, 2, next), 0);
    EXPECT_EQ(next, login);
    ASSERT_EQ(again.GetCredentialDetails(16, 1, next), 0);
    EXPECT_EQ(next, password);
}

TEST_F(ClientTest, FailedBootstrapLeavesTheClientUninitialised) {
    struct Case {
        const char* name;
        const char* script;
        bool identity;
        int result;
        std::size_t requests;
    };
    const Case cases[] = {
        {"no identity", nullptr, false, -21, 0},
        {"server error", R"({"path": "/config/*", "status": 500, "times": 1})", true, 500, 1},
        {"not JSON", R"({"path": "/config/*", "status": 200, "body": "nope", "times": 1})", true, -4, 1},
        // Ended at the locator's cap, never parsed whole.
        {"a JSON array of a megabyte", nullptr, true, static_cast<int>(ovwebtools::kErrorBodyTooLarge), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const uint64_t since = server.lastSeq();
        if (c.script != nullptr) {
            ASSERT_GT(server.addScript(c.script), 0);
        } else if (c.identity) {
            Json::Value script;
            script["path"] = "/config/*";
            script["times"] = 1;
            script["status"] = 200;
            script["body"] = "[" + std::string(1u << 20, '1') + "]";
            ASSERT_GT(server.addScript(script), 0);
        }
        zephra::ClientSettings settings = Settings(true);
        if (!c.identity) settings.identity.reset();
        Zephra client(settings);
        EXPECT_EQ(client.Init("larkhollow"), c.result);
        EXPECT_FALSE(client.IsInitialized());
        EXPECT_EQ(client.GetQuorrel(), nullptr);
        EXPECT_EQ(server.requests(since).size(), c.requests);
        // A later attempt succeeds.
        if (c.identity) {
            EXPECT_EQ(client.Init("larkhollow"), 0);
        }
    }
}

TEST_F(ClientTest, QueuedInitializationRefusesASecond) {
    Zephra client(Settings(false));
    struct Outcome {
        std::promise<int> result;
    } outcome;
    const auto done = [](int operationCode, const std::string&, int result, void* data) {
        EXPECT_EQ(operationCode, 501);
        static_cast<Outcome*>(data)->result.set_value(result);
    };
    EXPECT_EQ(client.Initialize("larkhollow", 1, done, &outcome), 0);
    EXPECT_EQ(client.Initialize("larkhollow", 1, done, &outcome), -23);
    EXPECT_EQ(client.Init("larkhollow"), -23);
    std::future<int> result = outcome.result.get_future();
    EXPECT_EQ(TickUntil(client, result), 0);
    EXPECT_TRUE(client.IsInitialized());
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(ClientTest, QueuedLocatorOperationsAnswerThroughTheirCallbacks) {
    Zephra client(Settings(true));
    ASSERT_EQ(client.Init("larkhollow"), 0);
    struct Answer {
        std::promise<std::pair<int, int>> codes;  // operation code, result
    };

    // The callback style: the callback learns the service by its locate code.
    struct TaskCase {
        const char* key;
        int code;
        int result;
        std::string address;
    };
    const TaskCase tasks[] = {
        {"asset", 3012, 0, server.servicesAddress()},
        {"lobby", 3013, 0, server.servicesAddress()},
        {"nowhere", 0, 404, "untouched"},
    };
    for (const TaskCase& c : tasks) {
        SCOPED_TRACE(c.key);
        Answer answer;
        std::string address = "untouched";
        const auto done = [](int operationCode, const std::string& response, int result, void* data) {
            EXPECT_TRUE(response.empty());
            static_cast<Answer*>(data)->codes.set_value({operationCode, result});
        };
        ASSERT_EQ(client.GetServiceUrl(c.key, &address, true, done, &answer), 0);
        EXPECT_EQ(answer.codes.get_future().get(), std::make_pair(c.code, c.result));
        EXPECT_EQ(address, c.address);
    }

    // The request style: results stored on the request.
    struct RequestCase {
        const char* name;
        int operationCode;
        Json::Value serviceName;
        Json::Value accountType;
        int result;
    };
    const RequestCase requests[] = {
        {"locate", 3002, "social", Json::Value(), 0},
        {"locate for the device login", 3002, "social", 16, 0},
        {"locate for a type without a login", 3002, "social", 0, -4},
        {"locate with an unsigned type", 3002, "social", Json::Value(16u), -22},
        {"locate without a name", 3002, Json::Value(), Json::Value(), -22},
        {"locate with a number for a name", 3002, 7, Json::Value(), -22},
        {"server time", 3001, Json::Value(), Json::Value(), 0},
        {"no such operation", 7777, Json::Value(), Json::Value(), -100000},
    };
    for (const RequestCase& c : requests) {
        SCOPED_TRACE(c.name);
        zephra::ZephraRequest request;
        request.SetOperationCode(c.operationCode);
        if (!c.serviceName.isNull()) request["serviceName"] = c.serviceName;
        if (!c.accountType.isNull()) request["accountType"] = c.accountType;
        std::promise<zephra::ZephraRequest> finished;
        request.SetRunAsynchronous([&finished](zephra::ZephraRequest done) { finished.set_value(done); },
                                   nullptr);
        const uint64_t since = server.lastSeq();
        ASSERT_EQ(client.QueueRequest(request), 0);
        zephra::ZephraRequest done = finished.get_future().get();
        EXPECT_EQ(done.GetResponseCode(), c.result);
        EXPECT_EQ(server.requests(since).size(), c.result == 0 ? 1u : 0u);
        if (c.result == 0 && c.operationCode == 3002) {
            std::string text;
            EXPECT_EQ(done.GetResponseText(text), 0);
            EXPECT_EQ(text, server.servicesAddress());
        }
        if (c.result == 0 && c.operationCode == 3001) {
            EXPECT_NEAR(static_cast<double>(done.GetIntegerResponse()),
                        static_cast<double>(server.clockNow() / 1000), 2.0);
        }
    }
}

TEST_F(ClientTest, ShutdownDuringAHeldRequestReturnsAndLeavesNoThread) {
    // A thread made and joined first: a sanitizer's runtime starts a helper
    // thread of its own with the process's first thread.
    std::thread([] {}).join();
    const int threadsBefore = zephra_test::SettledThreadCount();
    {
        Zephra client(Settings(true));
        ASSERT_EQ(client.Init("larkhollow"), 0);
        ASSERT_GT(server.addScript(R"({"path": "/locate", "hold": true})"), 0);
        std::string address;
        std::promise<int> located;
        const auto done = [](int, const std::string&, int result, void* data) {
            static_cast<std::promise<int>*>(data)->set_value(result);
        };
        ASSERT_EQ(client.GetServiceUrl("storage", &address, true, done, &located), 0);
        std::string direct;
        auto call = std::async(std::launch::async, [&] {
            return client.GetServiceUrl("feeds", &direct, false, nullptr, nullptr);
        });
        ASSERT_TRUE(server.waitHeld(1));
        client.Shutdown();
        EXPECT_EQ(located.get_future().get(), 606);
        EXPECT_EQ(call.get(), 606);
        EXPECT_FALSE(client.IsInitialized());
        EXPECT_EQ(client.GetServiceUrl("storage", &address, false, nullptr, nullptr), -21);
        server.release();
    }
    EXPECT_EQ(zephra_test::ThreadsOnceAtMost(threadsBefore), threadsBefore);
}

TEST_F(ClientTest, ManagersAreRelocatedAfterFifteenRequestsOrSixteenSeconds) {
    larkserver_test::ServerFixture second;
    ASSERT_TRUE(second.start()) << second.lastError();
    // Each server made its own certificate: trust both.
    caFile = second.dataDir() + "/both-ca.pem";
    {
        std::ofstream both(caFile);
        both << std::ifstream(server.caFile()).rdbuf() << std::ifstream(second.caFile()).rdbuf();
    }
    ASSERT_TRUE(second.addScript(R"({"path": "/work", "status": 200, "body": "second"})") > 0);
    ASSERT_TRUE(server.addScript(R"({"path": "/work", "status": 200, "body": "first"})") > 0);
    Zephra client(Settings(false));
    std::future<int> init = std::async(std::launch::async, [&] { return client.Init("larkhollow"); });
    ASSERT_EQ(TickUntil(client, init), 0);
    auto owned = std::make_unique<zephra::BaseServiceManager>("larkhollow", 1, client.GetEnvironment());
    zephra::BaseServiceManager* storage = owned.get();
    storage->SetServiceUrl(server.servicesAddress());
    client.SetServiceManager(1, std::move(owned));
    zephra::Quorrel* quorrel = client.GetQuorrel();
    ASSERT_NE(quorrel, nullptr);

    const auto work = [&](std::string& answer) {
        auto call = std::async(std::launch::async, [&] {
            auto* request = new zephra::ServiceRequest(nullptr);
            request->url = "https://" + storage->GetHost() + "/work";
            return storage->SendRequestText(request, answer);
        });
        return TickUntil(client, call);
    };
    const auto locates = [&](larkserver_test::ServerFixture& where, uint64_t since) {
        std::size_t count = 0;
        for (const auto& request : where.requests(since)) count += request.path == "/locate";
        return count;
    };
    // Runs ticks until the manager's address changed, for 10 s at least.
    const auto tickUntilMoved = [&](const std::string& from) {
        for (int i = 0; i < 5000 && storage->GetHost() == from; ++i) {
            client.Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return storage->GetHost() != from;
    };

    std::string answer;
    uint64_t since = server.lastSeq();
    for (int i = 0; i < 14; ++i) ASSERT_EQ(work(answer), 0);
    EXPECT_EQ(answer, "first");
    for (int i = 0; i < 3; ++i) client.Update();
    EXPECT_EQ(locates(server, since), 0u);
    EXPECT_FALSE(storage->NeedsLinkRefreshing());

    // The fifteenth request makes the next ticks locate "storage" again.
    ASSERT_TRUE(server.moveService("storage", second.servicesAddress()));
    ASSERT_EQ(work(answer), 0);
    ASSERT_TRUE(tickUntilMoved(server.servicesAddress()));
    EXPECT_EQ(storage->GetHost(), second.servicesAddress());
    const auto seen = server.requests(since);
    ASSERT_EQ(locates(server, since), 1u);
    EXPECT_EQ(seen.back().query, "service=storage");
    const uint64_t secondSince = second.lastSeq();
    ASSERT_EQ(work(answer), 0);
    EXPECT_EQ(answer, "second");
    EXPECT_EQ(second.requests(secondSince).size(), 1u);

    // Sixteen seconds after the last location, once a request was started.
    ASSERT_TRUE(server.moveService("storage", server.servicesAddress()));
    since = server.lastSeq();
    clock += 15;
    for (int i = 0; i < 3; ++i) client.Update();
    EXPECT_EQ(locates(server, since), 0u);
    clock += 1;
    ASSERT_TRUE(tickUntilMoved(second.servicesAddress()));
    EXPECT_EQ(storage->GetHost(), server.servicesAddress());
    EXPECT_EQ(locates(server, since), 1u);

    // The locator is never re-located, however many requests it started.
    std::string address;
    for (int i = 0; i < 16; ++i) {
        auto call = std::async(std::launch::async, [&] { return quorrel->GetServiceUrl("social", address); });
        ASSERT_EQ(TickUntil(client, call), 0);
    }
    clock += 100;
    client.Update();
    EXPECT_GE(quorrel->GetStartedRequestCount(), 15);
    EXPECT_FALSE(quorrel->NeedsLinkRefreshing());
    since = server.lastSeq();
    for (int i = 0; i < 3; ++i) client.Update();
    EXPECT_TRUE(server.requests(since).empty());
    EXPECT_TRUE(second.stop());
}

}  // namespace
