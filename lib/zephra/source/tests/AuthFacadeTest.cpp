// The authentication facade against larkservers of the test's own: the
// device login and its account, the scope cache on the test's clock, the
// logins of both styles, the token requests without the cache, and logins,
// logouts and token reads from four threads at once.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "lib/zephra/source/Corvale.h"
#include "lib/zephra/source/OrvelleID.h"
#include "lib/zephra/source/Zephra.h"
#include "lib/zephra/source/ZephraImplementation/Zephra_Corvale.h"
#include "lib/zephra/source/ZephraRequest.h"
#include "lib/zephra/source/tests/DeviceTestSupport.h"
#include "lib/zephra/source/tests/FacadeTestSupport.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "webtools/Codecs.h"

namespace {

using zephra::Zephra;
using zephra_test::Callbacks;

class AuthFacadeTest : public zephra_test::FacadeTest {};

bool IsToken(const std::string& text) {
    return text.size() == 64 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

std::vector<std::string> Names(const larkserver_test::Fields& fields) {
    std::vector<std::string> names;
    for (const auto& field : fields) names.push_back(field.first);
    return names;
}

TEST_F(AuthFacadeTest, TheDeviceLoginGetsItsAccountAtTheFirstAuthorization) {
    kesto_test::TempDir folder;
    ASSERT_FALSE(folder.Path().empty());
    zephra_test::ScopedDeviceStores stores(folder.Path());
    zephra::ClientSettings settings = Settings();
    settings.identity = std::make_shared<zephra::StoredDeviceIdentity>();

    std::string user, password, token;
    {
        Zephra client(settings);
        ASSERT_EQ(client.Init("larkhollow"), 0);
        EXPECT_EQ(client.IsLoggedIn(16), 0);
        EXPECT_TRUE(client.HasLoginCredentials(16));
        ASSERT_EQ(client.GetCredentialDetails(16, 0, user), 0);
        ASSERT_EQ(client.GetCredentialDetails(16, 1, password), 0);
        const std::string description = client.GetDeviceTexts()[zephra::kDeviceDescription];
        ASSERT_FALSE(description.empty());

        const uint64_t since = server.lastSeq();
        ASSERT_EQ(client.Authorize("storage", 16, false, nullptr, nullptr), 0);
        const auto seen = server.requests(since);
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[0].target, "/locate?service=auth");
        EXPECT_EQ(seen[1].method, "POST");
        EXPECT_EQ(seen[1].path, "/authorize");
        EXPECT_EQ(Names(seen[1].formFields), (std::vector<std::string>{"client_id", "username", "password",
                                                                       "grant_type", "scope", "device_id"}));
        const larkserver_test::Fields expected = {{"client_id", "larkhollow"}, {"username", "iphone:" + user},
                                                  {"password", password},      {"grant_type", "password"},
                                                  {"scope", "storage"},        {"device_id", description}};
        EXPECT_EQ(seen[1].formFields, expected);
        token = client.GetCorvaleToken(16);
        EXPECT_TRUE(IsToken(token)) << token;
    }
    const auto credentials = server.sql("SELECT credential, password_hash FROM auth_credentials");
    ASSERT_EQ(credentials.size(), 1u);
    EXPECT_EQ(credentials[0][0], "iphone:" + user);
    // Nothing stored holds the password or the token as they are.
    EXPECT_EQ(credentials[0][1].rfind("pbkdf2-sha256$", 0), 0u) << credentials[0][1];
    for (const char* table : {"auth_accounts", "auth_credentials", "auth_tokens"}) {
        for (const auto& row : server.sql(std::string("SELECT * FROM ") + table)) {
            for (const std::string& value : row) {
                EXPECT_EQ(value.find(password), std::string::npos) << table;
                EXPECT_EQ(value.find(token), std::string::npos) << table;
            }
        }
    }

    // A second process with the same stored identity: a token of the same account.
    const std::optional<std::string> second = zephra_test::TextFromChild([&] {
        OrvelleID::ResetDeviceOVUIDCache();
        Zephra client(settings);
        if (client.Init("larkhollow") != 0 || client.Authorize("storage", 16, false, nullptr, nullptr) != 0)
            return std::string();
        return client.GetCorvaleToken(16);
    });
    ASSERT_TRUE(second.has_value());
    EXPECT_TRUE(IsToken(*second)) << *second;
    EXPECT_NE(*second, token);
    EXPECT_EQ(server.sql("SELECT COUNT(*) FROM auth_accounts"),
              (std::vector<std::vector<std::string>>{{"1"}}));
    EXPECT_EQ(server.sql("SELECT COUNT(*), COUNT(DISTINCT account) FROM auth_tokens"),
              (std::vector<std::vector<std::string>>{{"2", "1"}}));

    // The same identifier with another password: 401, and no token.
    const std::vector<std::uint8_t> bytes = ovwebtools::Base64DecodeBytes(user, 0);
    ASSERT_EQ(bytes.size(), 16u);
    auto impostor = std::make_shared<zephra::SettableDeviceIdentity>();
    zephra::DeviceIdBytes id{};
    std::copy(bytes.begin(), bytes.end(), id.begin());
    impostor->Set(id, "not the device's");
    settings.identity = impostor;
    Zephra other(settings);
    ASSERT_EQ(other.Init("larkhollow"), 0);
    const uint64_t since = server.lastSeq();
    EXPECT_EQ(other.Authorize("storage", 16, false, nullptr, nullptr), 401);
    EXPECT_EQ(RequestsTo("/authorize", since).size(), 1u);
    EXPECT_EQ(other.GetCorvaleToken(16), "Token NOT Available");
    std::string untouched = "untouched";
    EXPECT_EQ(other.GetZephraCorvale().GetCachedToken(16, untouched), 404);
    EXPECT_EQ(untouched, "untouched");
    EXPECT_EQ(server.sql("SELECT COUNT(*) FROM auth_tokens"), (std::vector<std::vector<std::string>>{{"2"}}));
}

TEST_F(AuthFacadeTest, TheScopeCacheAsksOnlyForScopesNotActive) {
    Zephra client(Settings());
    ASSERT_EQ(client.Init("larkhollow"), 0);
    zephra::Zephra_Corvale& facade = client.GetZephraCorvale();
    enum Action { kAuthorize, kLogout };
    struct Step {
        const char* name;
        Action action;
        std::int64_t wait;  // seconds on the client's clock before the step
        const char* scope;
        const char* script;  // answers the next authorization
        int result;
        const char* sent;  // the scope text sent; null: nothing sent
        bool record;       // a token record afterwards
    };
    const Step steps[] = {
        {"first", kAuthorize, 0, "storage", nullptr, 0, "storage", true},
        {"again within 7200 s", kAuthorize, 7200, "storage", nullptr, 0, nullptr, true},
        {"another scope", kAuthorize, 0, "social", nullptr, 0, "social storage", true},
        {"held scopes, spaces doubled", kAuthorize, 0, "storage  social ", nullptr, 0, nullptr, true},
        {"logout drops the token", kLogout, 0, nullptr, nullptr, 0, nullptr, false},
        {"storage anew", kAuthorize, 0, "storage", nullptr, 0, "storage", true},
        {"a held one asked again", kAuthorize, 0, "social storage", nullptr, 0, "social storage storage",
         true},
        {"after 7200 s", kAuthorize, 7201, "storage", nullptr, 0, "storage social", true},
        {"the expired one comes back", kAuthorize, 0, "social", nullptr, 0, nullptr, true},
        {"credential scopes", kAuthorize, 0, "auth_credential auth_credentials", nullptr, 0,
         "auth_credential auth_credentials social storage", true},
        {"auth_credential at 720 s", kAuthorize, 720, "auth_credential", nullptr, 0, nullptr, true},
        {"auth_credentials at 721 s", kAuthorize, 1, "auth_credentials", nullptr, 0, nullptr, true},
        {"auth_credential at 721 s", kAuthorize, 0, "auth_credential", nullptr, 0,
         "auth_credential auth_credentials social storage", true},
        {"a refusal keeps the record", kAuthorize, 0, "feeds",
         R"({"path": "/authorize", "status": 503, "times": 1})", 503,
         "feeds auth_credential auth_credentials social storage", true},
        {"logout again", kLogout, 0, nullptr, nullptr, 0, nullptr, false},
        {"an answer that is not JSON", kAuthorize, 0, "storage",
         R"({"path": "/authorize", "status": 200, "body": "<html>", "times": 1})", -12, "storage", false},
        {"then a JSON one", kAuthorize, 0, "storage", nullptr, 0, "storage", true},
    };
    std::string lastToken;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        clock += step.wait;
        if (step.script != nullptr) {
            ASSERT_GT(server.addScript(step.script), 0);
        }
        const uint64_t since = server.lastSeq();
        if (step.action == kLogout) {
            client.Logout(16);
        } else {
            EXPECT_EQ(client.Authorize(step.scope, 16, false, nullptr, nullptr), step.result);
        }
        const auto sent = RequestsTo("/authorize", since);
        if (step.sent == nullptr) {
            EXPECT_TRUE(sent.empty());
        } else {
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent[0].formField("scope"), step.sent);
        }
        std::string token;
        EXPECT_EQ(facade.GetCachedToken(16, token), step.record ? 0 : 404);
        EXPECT_EQ(client.GetCorvaleToken(16), step.record ? token : "Token NOT Available");
        // A refused renewal leaves the earlier token.
        if (step.result != 0 && step.record) {
            EXPECT_EQ(token, lastToken);
        }
        if (step.record) lastToken = token;
    }
    // The device credential outlived both logouts.
    EXPECT_EQ(client.IsLoggedIn(16), 0);
    std::string user;
    EXPECT_EQ(client.GetCredentialDetails(16, 0, user), 0);
    EXPECT_EQ(user, kDeviceUser);
}

TEST_F(AuthFacadeTest, LoginsOfBothStyles) {
    ASSERT_TRUE(SeedAccount("corvale:ann", "ann's secret"));
    Callbacks calls;  // outlives the client, which may still call back when the test stops early
    Zephra client(Settings());
    zephra_test::LogCapture log;
    ASSERT_EQ(client.Init("larkhollow"), 0);
    zephra::Zephra_Corvale& facade = client.GetZephraCorvale();
    const auto requestLogin = [&](int type, const std::string& user, const std::string& password) {
        zephra::ZephraRequest request;
        request["accountType"] = type;
        request["username"] = user;
        request["password"] = password;
        const int result = facade.Login(&request);
        EXPECT_EQ(request.GetResponseCode(), result);
        return result;
    };
    std::string token;

    // The request style replaces a login once the service accepted it.
    EXPECT_FALSE(client.HasLoginCredentials(7));
    EXPECT_EQ(client.IsLoggedIn(7), -19);
    uint64_t since = server.lastSeq();
    EXPECT_EQ(requestLogin(7, "ann", "ann's secret"), 0);
    const auto checks = RequestsTo("/corvale:ann/authenticate", since);
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_EQ(checks[0].query, "password=ann%27s%20secret&client_id=larkhollow");
    EXPECT_TRUE(client.HasLoginCredentials(7));
    since = server.lastSeq();
    ASSERT_EQ(client.Authorize("social", 7, false, nullptr, nullptr), 0);
    ASSERT_EQ(RequestsTo("/authorize", since).size(), 1u);
    EXPECT_EQ(RequestsTo("/authorize", since)[0].formField("username"), "corvale:ann");
    ASSERT_EQ(facade.GetCachedToken(7, token), 0);
    const std::string annToken = token;
    EXPECT_EQ(requestLogin(7, "ann", "ann's old secret"), 401);
    EXPECT_TRUE(client.HasLoginCredentials(7)) << "the earlier login stays";
    EXPECT_EQ(facade.GetCachedToken(7, token), 0);
    EXPECT_EQ(token, annToken);
    EXPECT_EQ(client.Authorize("feeds", 7, false, nullptr, nullptr), 0)
        << "renewed with the earlier password";

    // The argument style logs the type out before it asks.
    EXPECT_EQ(facade.Login(7, "ann", "ann's old secret", false, nullptr, nullptr), 401);
    EXPECT_FALSE(client.HasLoginCredentials(7));
    EXPECT_EQ(facade.GetCachedToken(7, token), 404);
    EXPECT_EQ(facade.Login(7, "ann", "ann's secret", false, nullptr, nullptr), 0);
    EXPECT_TRUE(client.HasLoginCredentials(7));
    ASSERT_EQ(client.Authorize("social", 7, false, nullptr, nullptr), 0);

    // Queued: the argument style refuses a type not logged in at once, the
    // request style through the request.
    EXPECT_EQ(client.Authorize("social", 0, true, &Callbacks::Record, &calls), -19);
    std::promise<int> reported;
    zephra::ZephraRequest queued;
    queued["accountType"] = 0;
    queued["scope"] = "social";
    queued.SetRunAsynchronous(
        [&reported](zephra::ZephraRequest done) { reported.set_value(done.GetResponseCode()); }, nullptr);
    since = server.lastSeq();
    EXPECT_EQ(facade.Authorize(&queued), 0);
    EXPECT_EQ(reported.get_future().get(), -19);
    EXPECT_EQ(client.Authorize("storage", 16, true, &Callbacks::Record, &calls), 0);
    ASSERT_TRUE(zephra_test::WaitFor([&] { return calls.Count() == 1; }));
    EXPECT_EQ(calls.Calls()[0].operationCode, 2502) << "only the device's authorization called back";
    EXPECT_EQ(calls.Calls()[0].result, 0);
    EXPECT_EQ(RequestsTo("/authorize", since).size(), 1u);

    // Type 16: the argument style drops the device token first, the request
    // style leaves it; Logout(16) drops only the device token.
    ASSERT_EQ(facade.GetCachedToken(16, token), 0);
    const std::string deviceToken = token;
    EXPECT_EQ(requestLogin(16, kDeviceUser, kDevicePassword), 0);
    EXPECT_EQ(facade.GetCachedToken(16, token), 0);
    EXPECT_EQ(token, deviceToken);
    EXPECT_EQ(facade.Login(16, kDeviceUser, kDevicePassword, false, nullptr, nullptr), 0);
    EXPECT_EQ(facade.GetCachedToken(16, token), 404);
    ASSERT_EQ(client.Authorize("storage", 16, false, nullptr, nullptr), 0);
    client.Logout(16);
    EXPECT_EQ(facade.GetCachedToken(16, token), 404);
    EXPECT_TRUE(client.HasLoginCredentials(16));
    EXPECT_EQ(facade.GetCachedToken(7, token), 0) << "other types keep theirs";
    EXPECT_EQ(client.Authorize("storage", 16, false, nullptr, nullptr), 0) << "the device credential stayed";

    // A queued login answers through its callback.
    client.Logout(7);
    EXPECT_EQ(facade.Login(7, "ann", "ann's secret", true, &Callbacks::Record, &calls), 0);
    EXPECT_FALSE(client.HasLoginCredentials(7)) << "not before it ran";
    ASSERT_TRUE(zephra_test::WaitFor([&] { return calls.Count() == 2; }));
    EXPECT_EQ(calls.Calls()[1].operationCode, 2501);
    EXPECT_EQ(calls.Calls()[1].result, 0);
    EXPECT_TRUE(calls.Calls()[1].response.empty());
    EXPECT_TRUE(client.HasLoginCredentials(7));

    // However much was logged, no password and no token.
    ASSERT_EQ(facade.GetCachedToken(16, token), 0);
    const std::vector<std::string> lines = log.Lines();
    EXPECT_FALSE(lines.empty());
    for (const std::string& line : lines) {
        for (const std::string& secret : {std::string("ann's secret"), std::string("old secret"),
                                          std::string(kDevicePassword), annToken, deviceToken, token})
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
    }
}

TEST_F(AuthFacadeTest, TokenRequestsWithoutTheCache) {
    Zephra client(Settings());
    ASSERT_EQ(client.Init("larkhollow"), 0);
    zephra::Zephra_Corvale& facade = client.GetZephraCorvale();
    ASSERT_EQ(facade.StartService(), 0);
    zephra::Corvale* manager = facade.GetCorvale();
    ASSERT_NE(manager, nullptr);
    const std::string description = client.GetDeviceTexts()[zephra::kDeviceDescription];

    // The bare token becomes the record's token.
    uint64_t since = server.lastSeq();
    ASSERT_EQ(manager->Authorize(kDeviceUser, kDevicePassword, 16, "feeds", description, true, "", 16), 0);
    auto sent = RequestsTo("/authorize", since);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].body.substr(sent[0].body.size() - 20), "&access_token_only=1");
    zephra::Corvale::CorvaleToken record;
    ASSERT_TRUE(manager->GetRecord(16, record));
    EXPECT_TRUE(IsToken(record.accessToken)) << record.accessToken;
    EXPECT_TRUE(record.tokenType.empty());
    EXPECT_FALSE(record.approvals.has_value());
    EXPECT_EQ(record.activeScopes.count("feeds"), 1u);

    // Another user's token: sent for that user, the cache untouched.
    since = server.lastSeq();
    std::string answer;
    EXPECT_EQ(manager->RequestAccessToken(answer, kDeviceUser, kDevicePassword, 16, "social  feeds",
                                          description, true, "ann", 7),
              0);
    EXPECT_TRUE(IsToken(answer)) << answer;
    EXPECT_NE(answer, record.accessToken);
    sent = RequestsTo("/authorize", since);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(
        Names(sent[0].formFields),
        (std::vector<std::string>{"client_id", "username", "password", "grant_type", "scope", "device_id",
                                  "for_username", "for_credential_type", "access_token_only"}));
    EXPECT_EQ(sent[0].formField("scope"), "social  feeds") << "the scope text as it is";
    EXPECT_EQ(sent[0].formField("for_credential_type"), "corvale");
    EXPECT_EQ(facade.GetCorvaleToken(16), record.accessToken);

    // A refused one: the status in decimal.
    EXPECT_EQ(
        manager->RequestAccessToken(answer, kDeviceUser, "wrong", 16, "feeds", description, false, "", 16),
        401);
    EXPECT_EQ(answer, "401");
}

TEST_F(AuthFacadeTest, LoginsLogoutsAndTokenReadsFromFourThreads) {
    ASSERT_TRUE(SeedAccount("corvale:ann", "ann's secret"));
    ASSERT_TRUE(SeedAccount("gree:bob", "bob's secret"));
    Zephra client(Settings());
    ASSERT_EQ(client.Init("larkhollow"), 0);
    zephra::Zephra_Corvale& facade = client.GetZephraCorvale();
    ASSERT_EQ(facade.StartService(), 0);
    zephra::Corvale* manager = facade.GetCorvale();
    std::atomic<int> failures{0};
    std::atomic<int> running{3};  // the threads that log in, out and authorize
    const auto expect = [&](bool good) {
        if (!good) ++failures;
    };
    // A token text is one of the server's or the accessor's "no token".
    const auto plausible = [](const std::string& text) {
        return IsToken(text) || text == "Token NOT Available";
    };
    const auto loginLoop = [&](int type, const std::string& user, const std::string& password) {
        for (int i = 0; i < 6; ++i) {
            expect(facade.Login(type, user, password, false, nullptr, nullptr) == 0);
            const int authorized =
                client.Authorize(i % 2 == 0 ? "social" : "storage social", type, false, nullptr, nullptr);
            // Another thread may not have logged this type out: only this one does.
            expect(authorized == 0);
            expect(IsToken(client.GetCorvaleToken(type)));
            client.Logout(type);
            expect(!client.HasLoginCredentials(type));
        }
        --running;
    };
    std::vector<std::thread> threads;
    threads.emplace_back(loginLoop, 7, "ann", "ann's secret");
    threads.emplace_back(loginLoop, 8, "bob", "bob's secret");
    threads.emplace_back([&] {
        for (int i = 0; i < 6; ++i) {
            expect(client.Authorize(i % 2 == 0 ? "storage" : "feeds", 16, false, nullptr, nullptr) == 0);
            if (i % 3 == 2) client.Logout(16);
            // Logins and token texts as the game reads them.
            std::string user;
            for (int type : {7, 8}) {
                expect(plausible(client.GetCorvaleToken(type)));
                const int details = client.GetCredentialDetails(type, 2, user);
                expect(details == 0 || details == -19);
            }
        }
        --running;
    });
    // Token reads straight from the manager's records, taking no other lock
    // between them, for as long as the others run.
    threads.emplace_back([&] {
        std::string token;
        zephra::Corvale::CorvaleToken record;
        while (running.load() > 0) {
            for (int type : {7, 8, 16}) {
                expect(plausible(manager->GetToken(type)));
                const int cached = manager->GetCachedToken(type, token);
                expect(cached == 0 || cached == 404);
                if (manager->GetRecord(type, record))
                    expect(record.credentialType == type && IsToken(record.accessToken));
            }
            std::this_thread::yield();
        }
    });
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_FALSE(client.HasLoginCredentials(7));
    EXPECT_FALSE(client.HasLoginCredentials(8));
    EXPECT_TRUE(client.HasLoginCredentials(16));
    std::string token;
    EXPECT_EQ(facade.GetCachedToken(7, token), 404);
    EXPECT_EQ(facade.GetCachedToken(8, token), 404);
}

}  // namespace
