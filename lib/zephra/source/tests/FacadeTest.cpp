// What every facade does, shown on the authentication facade, and the
// locator's facade, against larkservers of the test's own: parameter
// checks before anything is sent, the two call styles, the start step,
// cancel-all, the token steps.

#include <gtest/gtest.h>
#include <json/value.h>

#include <future>
#include <memory>
#include <string>

#include "lib/zephra/source/Corvale.h"
#include "lib/zephra/source/Quorrel.h"
#include "lib/zephra/source/Zephra.h"
#include "lib/zephra/source/ZephraImplementation/Zephra_Corvale.h"
#include "lib/zephra/source/ZephraImplementation/Zephra_Quorrel.h"
#include "lib/zephra/source/ZephraRequest.h"
#include "lib/zephra/source/tests/FacadeTestSupport.h"

namespace {

using zephra::Zephra;
using zephra::ZephraRequest;
using zephra_test::Callbacks;

class FacadeConventions : public zephra_test::InitializedFacadeTest {
protected:
    zephra::Zephra_Corvale& Corvale() { return client->GetZephraCorvale(); }
    zephra::Zephra_Quorrel& Locator() { return client->GetZephraQuorrel(); }
};

TEST_F(FacadeConventions, RequestParametersAreCheckedBeforeAnythingIsSent) {
    enum Operation { kLogin, kAuthorize, kAuthenticate, kLocate };
    using Parameters = std::vector<std::pair<const char*, Json::Value>>;
    const Json::Value null;
    struct Case {
        const char* name;
        Operation operation;
        Parameters parameters;
        int result;
        bool sends;
    };
    const Case cases[] = {
        {"login without a password", kLogin, {{"accountType", 7}, {"username", "ann"}}, -22, false},
        {"login with a null user",
         kLogin,
         {{"accountType", 7}, {"username", null}, {"password", "p"}},
         -22,
         false},
        {"login with an unsigned type",
         kLogin,
         {{"accountType", 7u}, {"username", "a"}, {"password", "p"}},
         -22,
         false},
        {"authorize without a scope", kAuthorize, {{"accountType", 16}}, -22, false},
        {"authorize with a number for a scope", kAuthorize, {{"accountType", 16}, {"scope", 3}}, -22, false},
        {"authorize, for-user of another type",
         kAuthorize,
         {{"accountType", 16}, {"scope", "storage"}, {"for_username", 5}},
         -22,
         false},
        {"authorize, for-type of another type",
         kAuthorize,
         {{"accountType", 16}, {"scope", "storage"}, {"for_credential_type", "corvale"}},
         -22,
         false},
        {"authorize, null optional ones",
         kAuthorize,
         {{"accountType", 16}, {"scope", "storage"}, {"for_username", null}, {"for_credential_type", null}},
         0,
         true},
        {"authenticate with a real type",
         kAuthenticate,
         {{"username", "u"}, {"password", "p"}, {"credential_type", 16.0}},
         -22,
         false},
        {"locate without a name", kLocate, {{"accountType", 16}}, -22, false},
        {"locate with an unsigned type",
         kLocate,
         {{"serviceName", "social"}, {"accountType", 16u}},
         -22,
         false},
        {"locate with a signed type", kLocate, {{"serviceName", "social"}, {"accountType", 16}}, 0, true},
    };
    for (bool async : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (async ? ", queued" : ""));
            ZephraRequest request;
            for (const auto& [name, value] : c.parameters) request[name] = value;
            // The queued pass asks for another scope, so it is not served from the cache.
            if (async && request["scope"].isString())
                request["scope"] = request["scope"].asString() + " feeds";
            std::promise<int> done;
            if (async)
                request.SetRunAsynchronous([&done](ZephraRequest r) { done.set_value(r.GetResponseCode()); },
                                           nullptr);
            const uint64_t since = server.lastSeq();
            int result = 0;
            switch (c.operation) {
                case kLogin:
                    result = Corvale().Login(&request);
                    break;
                case kAuthorize:
                    result = Corvale().Authorize(&request);
                    break;
                case kAuthenticate:
                    result = Corvale().Authenticate(&request);
                    break;
                case kLocate:
                    result = Locator().GetServiceUrl(&request);
                    break;
            }
            if (c.result == -22) {
                EXPECT_EQ(result, -22);
                EXPECT_EQ(request.GetResponseCode(), -22);
                EXPECT_FALSE(request.IsValid());
            } else if (async) {
                EXPECT_EQ(result, 0) << "queued";
                EXPECT_EQ(done.get_future().get(), c.result);
            } else {
                EXPECT_EQ(result, c.result);
            }
            EXPECT_EQ(!server.requests(since).empty(), c.sends);
        }
    }
}

TEST_F(FacadeConventions, QueuedArgumentStyleCallsBackWithAnEmptyText) {
    struct Seen {
        std::promise<std::pair<int, int>> codes;
    } seen;
    const auto done = [](int code, const std::string& response, int result, void* data) {
        EXPECT_TRUE(response.empty());
        static_cast<Seen*>(data)->codes.set_value({code, result});
    };
    EXPECT_EQ(client->Authorize("storage", 16, true, done, &seen), 0);
    EXPECT_EQ(seen.codes.get_future().get(), std::make_pair(2502, 0));
    EXPECT_NE(Corvale().GetCorvaleToken(16), "Token NOT Available");

    // The locator's queued operations call back with the locate code of their key.
    struct Case {
        const char* key;
        int type;
        int code;
        int result;
        bool located;
    };
    const Case cases[] = {
        {"asset", 16, 3012, 0, true},
        {"nowhere", 16, 0, 404, false},
        {"asset", 0, 3012, -4, false},  // type 0 has no login to locate for
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.type));
        std::string address = "untouched";
        const std::size_t before = calls.Count();
        ASSERT_EQ(
            Locator().GetServiceUrlForAccount(c.type, c.key, &address, true, &Callbacks::Record, &calls), 0);
        ASSERT_TRUE(zephra_test::WaitFor([&] { return calls.Count() == before + 1; }));
        const Callbacks::Call call = calls.Calls().back();
        EXPECT_EQ(call.operationCode, c.code);
        EXPECT_EQ(call.result, c.result);
        EXPECT_TRUE(call.response.empty());
        EXPECT_EQ(address, c.located ? server.servicesAddress() : "untouched");
    }
}

TEST_F(FacadeConventions, AQueuedOperationCancelledBeforeItStartsAnswers606) {
    ASSERT_GT(server.addScript(R"({"path": "/authorize", "hold": true, "times": 1})"), 0);
    ASSERT_EQ(client->Authorize("storage", 16, true, &Callbacks::Record, &calls), 0);
    ASSERT_TRUE(server.waitHeld(1));
    ASSERT_EQ(client->Authorize("social", 16, true, &Callbacks::Record, &calls), 0);
    EXPECT_EQ(Corvale().CancelAllRequests(1), 0);
    ASSERT_TRUE(zephra_test::WaitFor([&] { return calls.Count() == 2; }));
    for (const Callbacks::Call& call : calls.Calls()) {
        EXPECT_EQ(call.operationCode, 2502);
        EXPECT_EQ(call.result, 606);
    }
    server.release();
    EXPECT_EQ(RequestsTo("/authorize", 0).size(), 1u) << "the queued one never ran";
}

TEST_F(FacadeConventions, TheFirstOperationLocatesLaterOnesReuseTheManager) {
    EXPECT_EQ(Corvale().GetCorvale(), nullptr);
    EXPECT_EQ(Corvale().GetCorvaleToken(16), "Token NOT Available");
    std::string token;
    EXPECT_EQ(Corvale().GetCachedToken(16, token), -303);

    // The locator fails: -1, and no manager.
    ASSERT_GT(server.addScript(R"({"path": "/locate", "status": 503, "times": 1})"), 0);
    EXPECT_EQ(client->Authorize("storage", 16, false, nullptr, nullptr), -1);
    EXPECT_EQ(Corvale().GetCorvale(), nullptr);

    uint64_t since = server.lastSeq();
    ASSERT_EQ(client->Authorize("storage", 16, false, nullptr, nullptr), 0);
    EXPECT_EQ(RequestsTo("/locate", since).size(), 1u);
    zephra::Corvale* manager = Corvale().GetCorvale();
    ASSERT_NE(manager, nullptr);
    // Moved elsewhere: the manager stays until the client re-locates it.
    ASSERT_TRUE(server.moveService("auth", "127.0.0.1:1"));
    since = server.lastSeq();
    EXPECT_EQ(client->Authorize("social", 16, false, nullptr, nullptr), 0);
    EXPECT_EQ(RequestsTo("/locate", since).size(), 0u);
    EXPECT_EQ(RequestsTo("/authorize", since).size(), 1u);
    EXPECT_EQ(Corvale().GetCorvale(), manager);
}

TEST_F(FacadeConventions, CancelAllBeforeTheManagerCancelsOnlyThePendingLocate) {
    EXPECT_EQ(Corvale().CancelAllRequests(1), 0) << "nothing to cancel";
    ASSERT_GT(server.addScript(R"({"path": "/locate", "hold": true, "times": 1})"), 0);
    // The first locates and is held; the second waits in the pool behind it.
    ASSERT_EQ(client->Authorize("storage", 16, true, &Callbacks::Record, &calls), 0);
    ASSERT_TRUE(server.waitHeld(1));
    ASSERT_EQ(client->Authorize("social", 16, true, &Callbacks::Record, &calls), 0);
    EXPECT_EQ(Corvale().CancelAllRequests(1), 0);
    ASSERT_TRUE(zephra_test::WaitFor([&] { return calls.Count() == 2; }));
    EXPECT_EQ(calls.Calls()[0].result, -1) << "its locate was cancelled";
    EXPECT_EQ(calls.Calls()[1].result, 0) << "the pool's queue was left alone";
    EXPECT_NE(Corvale().GetCorvale(), nullptr);
    EXPECT_EQ(RequestsTo("/authorize", 0).size(), 1u);
}

TEST_F(FacadeConventions, TokenStepsUseTheRequestsTokenOrAuthorize) {
    std::string token = "untouched";
    // A caller's own token is used as it is: nothing located, nothing authorized.
    ZephraRequest carrying;
    carrying.SetAccessToken("the caller's token");
    const uint64_t before = server.lastSeq();
    EXPECT_EQ(Corvale().GetRequestToken(&carrying, "storage", token), 0);
    EXPECT_EQ(token, "the caller's token");
    EXPECT_TRUE(server.requests(before).empty());
    EXPECT_EQ(Corvale().GetCorvale(), nullptr) << "not even started";

    struct Case {
        const char* name;
        Json::Value accountType;
        int result;
        bool sends;
    };
    const Case cases[] = {
        {"no account type", Json::Value(), -22, false},
        {"an unsigned one", Json::Value(16u), -22, false},
        {"a type not logged in", 0, -19, false},
        {"the device", 16, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZephraRequest request;
        if (!c.accountType.isNull()) request["accountType"] = c.accountType;
        token = "untouched";
        const uint64_t since = server.lastSeq();
        EXPECT_EQ(Corvale().GetRequestToken(&request, "storage", token), c.result);
        EXPECT_EQ(!server.requests(since).empty(), c.sends);
        if (c.result == 0) {
            EXPECT_EQ(token, Corvale().GetCorvaleToken(16));
            EXPECT_EQ(request.GetParameter("scope").asString(), "storage");
        } else {
            EXPECT_EQ(token, "") << "the request's own, empty";
            EXPECT_EQ(request.GetResponseCode(), c.result);
        }
    }
    // The argument style likewise.
    uint64_t since = server.lastSeq();
    EXPECT_EQ(Corvale().AuthorizeScope(0, "storage"), -19);
    EXPECT_EQ(Corvale().GetAuthorizedToken(0, token), -19);
    EXPECT_TRUE(server.requests(since).empty());
    EXPECT_EQ(Corvale().AuthorizeScope(16, "social"), 0);
    EXPECT_EQ(Corvale().GetAuthorizedToken(16, token), 0);
    EXPECT_EQ(token, Corvale().GetCorvaleToken(16));
}

class LocatorFacade : public zephra_test::FacadeTest {};

TEST_F(LocatorFacade, ServerTimeAndLocationsThroughTheFacade) {
    Zephra client(Settings());
    zephra::Zephra_Quorrel& locator = client.GetZephraQuorrel();
    std::int32_t time = 12345;
    EXPECT_EQ(locator.GetServerTime(&time, false, nullptr, nullptr), -21);
    EXPECT_EQ(locator.CancelAllRequests(1), -21);
    // The authentication facade's accessors likewise.
    std::string token = "untouched";
    EXPECT_EQ(client.GetCorvaleToken(16), "Zephra not Initialized");
    EXPECT_EQ(client.GetZephraCorvale().GetCachedToken(16, token), -21);
    EXPECT_EQ(client.GetZephraCorvale().CancelAllRequests(1), -21);
    EXPECT_EQ(client.Authorize("storage", 16, true, nullptr, nullptr), -21);
    EXPECT_EQ(token, "untouched");
    EXPECT_TRUE(server.requests().empty());
    ASSERT_EQ(client.Init("larkhollow"), 0);

    // Located with and without a credential type.
    ZephraRequest plain;
    plain["serviceName"] = "social";
    EXPECT_EQ(locator.GetServiceUrl(&plain), 0);
    std::string text;
    EXPECT_EQ(plain.GetResponseText(text), 0);
    EXPECT_EQ(text, server.servicesAddress());
    ZephraRequest forDevice;
    forDevice["serviceName"] = "social";
    forDevice["accountType"] = 16;
    uint64_t since = server.lastSeq();
    EXPECT_EQ(locator.GetServiceUrl(&forDevice), 0);
    ASSERT_EQ(server.requests(since).size(), 1u);
    EXPECT_EQ(server.requests(since)[0].queryField("credential"), std::string("iphone:") + kDeviceUser);

    // A failed request: the time is -1.
    ASSERT_GT(server.addScript(R"({"path": "/locate", "status": 503, "times": 1})"), 0);
    EXPECT_EQ(locator.GetServerTime(&time, false, nullptr, nullptr), 503);
    EXPECT_EQ(time, -1);

    // Before a bootstrap answer: -4, the time untouched, 0 as the request's integer.
    client.SetServiceManager(
        11, std::make_unique<zephra::Quorrel>("larkhollow", server.bootstrapUrl(), client.GetEnvironment()));
    time = 12345;
    since = server.lastSeq();
    EXPECT_EQ(locator.GetServerTime(&time, false, nullptr, nullptr), -4);
    EXPECT_EQ(time, 12345);
    ZephraRequest asked;
    EXPECT_EQ(locator.GetServerTime(&asked), -4);
    EXPECT_EQ(asked.GetResponseCode(), -4);
    EXPECT_EQ(asked.GetResponseState(), ZephraRequest::kResponseInteger);
    EXPECT_EQ(asked.GetIntegerResponse(), 0);
    EXPECT_TRUE(server.requests(since).empty());
}

TEST_F(LocatorFacade, CancelAllWhileInitialisingProceeds) {
    Zephra client(Settings());
    ASSERT_GT(server.addScript(R"({"path": "/config/*", "hold": true, "times": 1})"), 0);
    auto init = std::async(std::launch::async, [&] { return client.Init("larkhollow"); });
    ASSERT_TRUE(server.waitHeld(1));
    EXPECT_EQ(client.GetZephraQuorrel().CancelAllRequests(1), 0);
    EXPECT_EQ(init.get(), 606);
    EXPECT_FALSE(client.IsInitialized());
    server.release();
    EXPECT_EQ(client.Init("larkhollow"), 0) << "a later attempt succeeds";
}

}  // namespace
