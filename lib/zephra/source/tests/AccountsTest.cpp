// The authentication facade's accounts, devices, permissions, aliases,
// approvals and token requests against a larkserver of the test's own: what
// each call sends and how its request is tagged (both styles, queued, so the
// dispatchers' rows run too), the distinct-accounts and conflicts reports
// over the server's records, a changed password in later renewals, a cancel
// by operation code, and the edge cases of each operation.

#include <gtest/gtest.h>
#include <json/reader.h>
#include <json/value.h>
#include <json/writer.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "lib/zephra/source/Corvale.h"
#include "lib/zephra/source/ServiceRequest.h"
#include "lib/zephra/source/Zephra.h"
#include "lib/zephra/source/ZephraImplementation/Zephra_Corvale.h"
#include "lib/zephra/source/ZephraRequest.h"
#include "lib/zephra/source/tests/FacadeTestSupport.h"

namespace {

using zephra::OperationCallback;
using zephra::ResponseList;
using zephra::ZephraRequest;
using zephra_test::Callbacks;

// Records the operation code and URL of every completed request.
class RecordingCorvale : public zephra::Corvale {
public:
    using Corvale::Corvale;
    void OnResponse(int status, const std::string& body, const zephra::ServiceRequest& request) override {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_seen.emplace_back(request.operationCode, request.url);
        }
        Corvale::OnResponse(status, body, request);
    }
    std::vector<std::pair<int, std::string>> Seen() {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_seen;
    }

private:
    std::mutex m_lock;
    std::vector<std::pair<int, std::string>> m_seen;
};

std::string Compact(const Json::Value& value) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    return Json::writeString(builder, value);
}

Json::Value Parse(const std::string& text) {
    Json::Value value;
    Json::CharReaderBuilder builder;
    std::string error;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    EXPECT_TRUE(reader->parse(text.data(), text.data() + text.size(), &value, &error)) << text;
    return value;
}

std::vector<std::string> Items(const ResponseList& list) {
    std::vector<std::string> items;
    for (const auto& item : list) {
        EXPECT_EQ(item.GetType(), 8);
        items.push_back(Compact(item.GetJSONMessage()));
    }
    return items;
}

class AccountsTest : public zephra_test::InitializedFacadeTest {
protected:
    void SetUp() override {
        InitializedFacadeTest::SetUp();
        if (HasFatalFailure()) return;
        auto manager = std::make_unique<RecordingCorvale>(
            server.servicesAddress(), "larkhollow", client->GetEnvironment(), &client->GetCredentialLock());
        recorder = manager.get();
        client->SetServiceManager(10, std::move(manager));
    }

    zephra::Zephra_Corvale& Facade() { return client->GetZephraCorvale(); }
    std::string Token(int type) { return client->GetCorvaleToken(type); }

    // A queued request-style operation's result.
    int Queued(ZephraRequest& request, int (zephra::Zephra_Corvale::*operation)(ZephraRequest*)) {
        return zephra_test::RunQueued(request, [&](ZephraRequest* r) { return (Facade().*operation)(r); });
    }
    // A queued argument-style operation's result, from its callback (which
    // must name `code` and give an empty text); -9999 when none came.
    int Queued(int code, const std::function<int(OperationCallback, void*)>& start) {
        const std::size_t before = calls.Count();
        const int queued = start(&Callbacks::Record, &calls);
        if (queued != 0) return queued;
        if (!zephra_test::WaitFor([&] { return calls.Count() > before; })) return -9999;
        const Callbacks::Call call = calls.Calls()[before];
        EXPECT_EQ(call.operationCode, code);
        EXPECT_TRUE(call.response.empty());
        return call.result;
    }
    std::size_t UsersMe(uint64_t since) { return RequestsTo("/users/me", since).size(); }

    const std::string deviceCredential = std::string("iphone:") + kDeviceUser;
    RecordingCorvale* recorder = nullptr;
};

TEST_F(AccountsTest, EveryCallSendsItsFieldsInOrderUnderItsTag) {
    zephra_test::LogCapture log;
    const std::string description = client->GetDeviceTexts()[zephra::kDeviceDescription];
    ASSERT_FALSE(description.empty());
    zephra::Zephra_Corvale& facade = Facade();
    std::map<std::string, std::string> vars;  // what later rows send: "$alias", "$refresh"
    std::vector<std::string> secrets = {kDevicePassword, "cy first pw", "cy second pw", "cy third pw",
                                        "dee first pw",  "fb first pw", "fb second pw"};
    using Fields = larkserver_test::Fields;
    struct Row {
        const char* name;
        std::function<int()> run;
        const char* method;
        std::string path;  // as sent; "$alias" stands for the alias made
        Fields fields;     // "$token": the cached token of `tokenType`; "$refresh", "$alias"
        int tokenType;
        int tag;
    };
    const auto request = [&](std::initializer_list<std::pair<const char*, Json::Value>> parameters) {
        ZephraRequest made;
        for (const auto& [name, value] : parameters) made[name] = value;
        return made;
    };
    std::string text;
    char* bytes = nullptr;
    int length = 0;
    ResponseList list;
    const std::string deviceUser = deviceCredential;
    const Row rows[] = {
        {"RegisterDevice, request",
         [&] {
             ZephraRequest r = request({{"accountType", 16},
                                        {"model", "m1"},
                                        {"carrier", "N/A"},
                                        {"country", "FR"},
                                        {"language", "fr"}});
             return Queued(r, &zephra::Zephra_Corvale::RegisterDevice);
         },
         "POST",
         "/devices/mydevice",
         {{"access_token", "$token"},
          {"model", "m1"},
          {"carrier", "N/A"},
          {"country", "FR"},
          {"language", "fr"}},
         16,
         2509},
        {"RegisterDevice, arguments",
         [&] {
             return Queued(2509, [&](OperationCallback cb, void* data) {
                 return facade.RegisterDevice(16, "m2", "", "DE", "de", true, cb, data);
             });
         },
         "POST",
         "/devices/mydevice",
         {{"access_token", "$token"}, {"model", "m2"}, {"country", "DE"}, {"language", "de"}},
         16,
         2509},
        {"CreateAccount, request",
         [&] {
             ZephraRequest r = request({{"username", "cy"},
                                        {"password", "cy first pw"},
                                        {"contact_address", "cy@x"},
                                        {"language", "fr"},
                                        {"credential_type", 1}});
             return Queued(r, &zephra::Zephra_Corvale::CreateAccount);
         },
         "POST",
         "/google:cy",
         {{"password", "cy first pw"}, {"contact_address", "cy@x"}, {"language", "fr"}},
         -1,
         2511},
        {"CreateAccount, arguments",
         [&] {
             return Queued(2511, [&](OperationCallback cb, void* data) {
                 return facade.CreateAccount("dee/e", 1, "dee first pw", "", "en", true, cb, data);
             });
         },
         "POST",
         "/google:dee%2Fe",
         {{"password", "dee first pw"}, {"language", "en"}},
         -1,
         2511},
        {"ResetPassword, request",
         [&] {
             ZephraRequest r = request({{"username", "cy"}, {"accountType", 1}});
             return Queued(r, &zephra::Zephra_Corvale::ResetPassword);
         },
         "POST",
         "/google:cy/password",
         {},
         -1,
         2514},
        {"ResetPassword, arguments",
         [&] {
             return Queued(2514, [&](OperationCallback cb, void* data) {
                 return facade.ResetPassword("dee/e", 1, true, cb, data);
             });
         },
         "POST",
         "/google:dee%2Fe/password",
         {},
         -1,
         2514},
        {"ChangePassword, request",
         [&] {
             EXPECT_EQ(facade.Login(1, "cy", "cy first pw", false, nullptr, nullptr), 0);
             ZephraRequest r = request({{"accountType", 1}, {"new_password", "cy second pw"}});
             return Queued(r, &zephra::Zephra_Corvale::ChangePassword);
         },
         "POST",
         "/me/credentials/google:cy",
         {{"access_token", "$token"}, {"password", "cy second pw"}},
         1,
         2512},
        {"ChangePassword, arguments",
         [&] {
             return Queued(2512, [&](OperationCallback cb, void* data) {
                 return facade.ChangePassword(1, "cy third pw", true, cb, data);
             });
         },
         "POST",
         "/me/credentials/google:cy",
         {{"access_token", "$token"}, {"password", "cy third pw"}},
         1,
         2512},
        {"ChangeContactAddress, request",
         [&] {
             ZephraRequest r = request(
                 {{"accountType", 1}, {"new_contact_address", "cy@y"}, {"new_contact_address_type", "mail"}});
             return Queued(r, &zephra::Zephra_Corvale::ChangeContactAddress);
         },
         "POST",
         "/me/credentials/google:cy",
         {{"access_token", "$token"}, {"contact_address", "cy@y"}},
         1,
         2513},
        {"ChangeContactAddress, arguments",
         [&] {
             return Queued(2513, [&](OperationCallback cb, void* data) {
                 return facade.ChangeContactAddress(1, "cy@z", "mail", true, cb, data);
             });
         },
         "POST",
         "/me/credentials/google:cy",
         {{"access_token", "$token"}, {"contact_address", "cy@z"}},
         1,
         2513},
        {"LinkCredential, request",
         [&] {
             ZephraRequest r = request({{"username", "123"},
                                        {"password", "fb first pw"},
                                        {"credential_type", 0},
                                        {"credentialsToLinkTo", 16},
                                        {"if_exists", "fail"}});
             return Queued(r, &zephra::Zephra_Corvale::LinkCredential);
         },
         "POST",
         "/users/me/credentials",
         {{"credential", "facebook:123"},
          {"password", "fb first pw"},
          {"access_token", "$token"},
          {"if_exists", "fail"}},
         16,
         2515},
        {"LinkCredential, arguments",
         [&] {
             return Queued(2515, [&](OperationCallback cb, void* data) {
                 return facade.LinkCredential("45/6", "fb second pw", 0, 16, "merge", true, cb, data);
             });
         },
         "POST",
         "/users/me/credentials",
         {{"credential", "facebook:45/6"},
          {"password", "fb second pw"},
          {"access_token", "$token"},
          {"if_exists", "merge"}},
         16,
         2515},
        {"UnlinkCredential, request",
         [&] {
             ZephraRequest r =
                 request({{"account_type", 16}, {"credential_type", 0}, {"credential_username", "123"}});
             return Queued(r, &zephra::Zephra_Corvale::UnlinkCredential);
         },
         "POST",
         "/users/me/credentials/facebook:123/unlink",
         {{"credential", "facebook:123"}, {"access_token", "$token"}},
         16,
         2516},
        {"UnlinkCredential, arguments: the user name stays in its segment",
         [&] {
             return Queued(2516, [&](OperationCallback cb, void* data) {
                 return facade.UnlinkCredential(16, 0, "45/6", true, cb, data);
             });
         },
         "POST",
         "/users/me/credentials/facebook:45%2F6/unlink",
         {{"credential", "facebook:45/6"}, {"access_token", "$token"}},
         16,
         2516},
        {"SetPermissions, request",
         [&] {
             ZephraRequest r = request({{"username", "cy"},
                                        {"scope", "social"},
                                        {"credential_type", 1},
                                        {"credentialsToLinkTo", 16}});
             return Queued(r, &zephra::Zephra_Corvale::SetPermissions);
         },
         "POST",
         "/me/permissions",
         {{"username", "cy"}, {"access_token", "$token"}, {"credential_type", "google"}, {"scope", "social"}},
         16,
         2517},
        {"SetPermissions, arguments",
         [&] {
             return Queued(2517, [&](OperationCallback cb, void* data) {
                 return facade.SetPermissions("cy", 1, 16, "storage social", true, cb, data);
             });
         },
         "POST",
         "/me/permissions",
         {{"username", "cy"},
          {"access_token", "$token"},
          {"credential_type", "google"},
          {"scope", "storage social"}},
         16,
         2517},
        {"EncryptToken, request",
         [&] {
             ZephraRequest r = request({{"access_token", Token(16)}, {"nonce", "n1"}});
             const int result = Queued(r, &zephra::Zephra_Corvale::EncryptToken);
             const char* answer = nullptr;
             std::int32_t size = 0;
             EXPECT_EQ(r.GetResponseBytes(answer, size), 0);
             EXPECT_EQ(size, 32);
             if (size > 0) secrets.emplace_back(answer, static_cast<std::size_t>(size));
             return result;
         },
         "POST",
         "/encrypt_token",
         {{"access_token", "$token"}, {"nonce", "n1"}},
         16,
         2518},
        {"EncryptToken, arguments: queued as \"token\"",
         [&] {
             const int result = Queued(2518, [&](OperationCallback cb, void* data) {
                 return facade.EncryptToken(Token(16), "n2", &bytes, &length, true, cb, data);
             });
             EXPECT_EQ(length, 32);
             if (bytes != nullptr) secrets.emplace_back(bytes, static_cast<std::size_t>(length));
             return result;
         },
         "POST",
         "/encrypt_token",
         {{"access_token", "$token"}, {"nonce", "n2"}},
         16,
         2518},
        {"RefreshAccessToken, request",
         [&] {
             zephra::Corvale::CorvaleToken record;
             EXPECT_TRUE(facade.GetCorvale()->GetRecord(16, record));
             vars["$refresh"] = record.refreshToken;
             ZephraRequest r = request({{"refresh_token", record.refreshToken}, {"scope", "auth"}});
             const int result = Queued(r, &zephra::Zephra_Corvale::RefreshAccessToken);
             std::string answer;
             EXPECT_EQ(r.GetResponseText(answer), 0);
             const Json::Value read = Parse(answer);
             secrets.push_back(read["access_token"].asString());
             vars["$next"] = read["refresh_token"].asString();
             return result;
         },
         "POST",
         "/authorize",
         {{"grant_type", "refresh_token"}, {"refresh_token", "$refresh"}, {"scope", "auth"}},
         -1,
         2520},
        {"RefreshAccessToken, arguments: the grant sent is always refresh_token",
         [&] {
             vars["$refresh"] = vars["$next"];
             return Queued(2520, [&](OperationCallback cb, void* data) {
                 return facade.RefreshAccessToken(&text, "password", vars["$next"], "", true, cb, data);
             });
         },
         "POST",
         "/authorize",
         {{"grant_type", "refresh_token"}, {"refresh_token", "$refresh"}},
         -1,
         2520},
        {"CreateAlias, request",
         [&] {
             ZephraRequest r = request({{"accountType", 16}, {"alias", "never sent"}});
             const int result = Queued(r, &zephra::Zephra_Corvale::CreateAlias);
             EXPECT_EQ(r.GetResponseText(vars["$alias"]), 0);
             EXPECT_EQ(vars["$alias"].size(), 12u);
             return result;
         },
         "POST",
         "/games/mygame/alias",
         {{"access_token", "$token"}},
         16,
         2521},
        {"CreateAlias, arguments",
         [&] {
             const int result = Queued(2521, [&](OperationCallback cb, void* data) {
                 return facade.CreateAlias(16, &text, true, cb, data);
             });
             EXPECT_EQ(text, vars["$alias"]);
             return result;
         },
         "POST",
         "/games/mygame/alias",
         {{"access_token", "$token"}},
         16,
         2521},
        {"GetAlias, request",
         [&] {
             ZephraRequest r = request({{"accountType", 16}, {"alias", vars["$alias"]}});
             const int result = Queued(r, &zephra::Zephra_Corvale::GetAlias);
             std::string answer;
             EXPECT_EQ(r.GetResponseText(answer), 0);
             EXPECT_EQ(answer, deviceUser);
             return result;
         },
         "GET",
         "/games/mygame/alias/$alias",
         {{"access_token", "$token"}},
         16,
         2522},
        {"GetAlias, arguments: an empty alias reads the account's own",
         [&] {
             const int result = Queued(2522, [&](OperationCallback cb, void* data) {
                 return facade.GetAlias(16, &text, "", true, cb, data);
             });
             EXPECT_EQ(text, vars["$alias"]);
             return result;
         },
         "GET",
         "/games/mygame/alias",
         {{"access_token", "$token"}},
         16,
         2522},
        {"SetApproval, request",
         [&] {
             ZephraRequest r = request({{"accountType", 16}, {"type", "mail"}});
             return Queued(r, &zephra::Zephra_Corvale::SetApproval);
         },
         "GET",
         "/users/me/approvals/mail/set",
         {{"access_token", "$token"}, {"granted", "False"}},
         16,
         2523},
        {"RequestApproval, request",
         [&] {
             ZephraRequest r = request({{"accountType", 16}, {"recipient", "ann@x"}, {"type", "mail"}});
             return Queued(r, &zephra::Zephra_Corvale::RequestApproval);
         },
         "POST",
         "/users/me/approvals/mail/request",
         {{"access_token", "$token"}, {"recipient", "ann@x"}},
         16,
         2524},
        {"RequestAccessToken, request: the scope text as it is",
         [&] {
             ZephraRequest r = request({{"accountType", 16}, {"scope", "social  feeds"}});
             const int result = Queued(r, &zephra::Zephra_Corvale::RequestAccessToken);
             std::string answer;
             EXPECT_EQ(r.GetResponseText(answer), 0);
             EXPECT_EQ(answer.size(), 64u);
             secrets.push_back(answer);
             return result;
         },
         "POST",
         "/authorize",
         {{"client_id", "larkhollow"},
          {"username", deviceUser},
          {"password", kDevicePassword},
          {"grant_type", "password"},
          {"scope", "social  feeds"},
          {"device_id", description},
          {"access_token_only", "1"}},
         -1,
         2503},
        {"RequestAccessToken, arguments",
         [&] {
             const int result = Queued(2503, [&](OperationCallback cb, void* data) {
                 return facade.RequestAccessToken(&text, "feeds", 16, true, cb, data);
             });
             secrets.push_back(text);
             return result;
         },
         "POST",
         "/authorize",
         {{"client_id", "larkhollow"},
          {"username", deviceUser},
          {"password", kDevicePassword},
          {"grant_type", "password"},
          {"scope", "feeds"},
          {"device_id", description},
          {"access_token_only", "1"}},
         -1,
         2503},
        {"RequestAccessTokenForCredentials, arguments",
         [&] {
             return Queued(2504, [&](OperationCallback cb, void* data) {
                 return facade.RequestAccessTokenForCredentials(&text, "auth", 1, "dee/e", "dee first pw",
                                                                true, cb, data);
             });
         },
         "POST",
         "/authorize",
         {{"client_id", "larkhollow"},
          {"username", "google:dee/e"},
          {"password", "dee first pw"},
          {"grant_type", "password"},
          {"scope", "auth"},
          {"device_id", description},
          {"access_token_only", "1"}},
         -1,
         2503},
        {"GetUserInfo, arguments",
         [&] {
             const int result = Queued(2507, [&](OperationCallback cb, void* data) {
                 return facade.GetUserInfo(16, kDeviceUser, kDevicePassword, &list, true, cb, data);
             });
             EXPECT_EQ(Items(list),
                       (std::vector<std::string>{R"({"credentials":[")" + deviceUser + R"("]})"}));
             return result;
         },
         "GET",
         "/users/me",
         {{"access_token", "$token"}},
         16,
         2507},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const uint64_t since = server.lastSeq();
        const std::size_t seen = recorder->Seen().size();
        ASSERT_EQ(row.run(), 0);
        std::string path = row.path;
        if (const std::size_t at = path.find("$alias"); at != std::string::npos)
            path.replace(at, 6, vars["$alias"]);
        std::vector<larkserver_test::LoggedRequest> sent;
        for (auto& logged : server.requests(since))
            if (logged.target.substr(0, logged.target.find('?')) == path) sent.push_back(std::move(logged));
        ASSERT_EQ(sent.size(), 1u) << path;
        EXPECT_EQ(sent[0].method, row.method);
        Fields expected = row.fields;
        for (auto& [name, value] : expected) {
            if (value == "$token") value = Token(row.tokenType);
            if (vars.count(value) != 0) value = vars[value];
        }
        EXPECT_EQ(std::string(row.method) == "GET" ? sent[0].queryFields : sent[0].formFields, expected);
        // The tag of the request made for this path.
        const auto tags = recorder->Seen();
        std::vector<int> tagged;
        for (std::size_t i = seen; i < tags.size(); ++i)
            if (tags[i].second == "https://" + server.servicesAddress() + path)
                tagged.push_back(tags[i].first);
        EXPECT_EQ(tagged, std::vector<int>{row.tag});
    }
    std::free(bytes);

    // The server kept what was sent.
    EXPECT_EQ(server.sql("SELECT model, country FROM auth_devices"),
              (std::vector<std::vector<std::string>>{{"m2", "DE"}}));
    EXPECT_EQ(server.sql(
                  "SELECT credential, contact_address FROM auth_credentials WHERE credential LIKE 'google:%' "
                  "ORDER BY credential"),
              (std::vector<std::vector<std::string>>{{"google:cy", "cy@z"}, {"google:dee/e", ""}}));
    EXPECT_EQ(server.sql("SELECT credential, scope FROM auth_grants"),
              (std::vector<std::vector<std::string>>{{"google:cy", "storage social"}}));
    EXPECT_EQ(server.sql("SELECT type, recipient FROM auth_approval_requests"),
              (std::vector<std::vector<std::string>>{{"mail", "ann@x"}}));
    Json::Value resets;
    ASSERT_TRUE(server.control("GET", "/password_resets", Json::Value(), &resets));
    ASSERT_EQ(resets["requests"].size(), 2u);
    EXPECT_EQ(resets["requests"][1]["credential"].asString(), "google:dee/e");

    // However much was logged: no password, no token, no encrypted token.
    for (int type : {1, 16}) secrets.push_back(Token(type));
    secrets.push_back(vars["$refresh"]);
    const std::vector<std::string> lines = log.Lines();
    EXPECT_FALSE(lines.empty());
    for (const std::string& line : lines)
        for (const std::string& secret : secrets) {
            ASSERT_FALSE(secret.empty());
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
        }
}

TEST_F(AccountsTest, DistinctAccountsAndConflictsOverTheServersRecords) {
    zephra::Zephra_Corvale& facade = Facade();
    ASSERT_TRUE(SeedAccount("facebook:456", "other fb pw"));
    ASSERT_TRUE(SeedAccount("google:cy", "cy pw"));
    ResponseList list;
    std::string cachedFacebook;
    struct Row {
        const char* name;
        std::function<int()> run;
        int result;
        int usersMe;  // GET /users/me requests; -1: any
        int sent;     // requests in all; -1: any
        std::vector<std::string> items;
    };
    const std::string device = deviceCredential;
    const Row rows[] = {
        {"only the device credential: nothing asked",
         [&] { return facade.GetDistinctAccounts(&list, false, nullptr, nullptr); },
         0,
         0,
         0,
         {R"({")" + device + R"(":16})"}},
        {"the device and facebook on one account: one record, facebook's",
         [&] {
             EXPECT_EQ(facade.LinkCredential("123", "fb pw", 0, 16, "fail", false, nullptr, nullptr), 0);
             EXPECT_EQ(facade.Login(0, "123", "fb pw", false, nullptr, nullptr), 0);
             const uint64_t since = server.lastSeq();
             const int result = Queued(2505, [&](OperationCallback cb, void* data) {
                 return facade.GetDistinctAccounts(&list, true, cb, data);
             });
             const auto records = RequestsTo("/users/me", since);
             EXPECT_EQ(records.size(), 1u);
             if (!records.empty()) {
                 EXPECT_EQ(records[0].queryField("access_token"), Token(0));
             }
             return result;
         },
         0,
         1,
         -1,
         {R"({"facebook:123":0})"}},
        {"both accounts hold a facebook credential",
         [&] {
             return Queued(2506, [&](OperationCallback cb, void* data) {
                 return facade.GetCredentialConflicts(16, 0, "456", "other fb pw", &list, true, cb, data);
             });
         },
         -235,
         2,
         -1,
         {R"({"facebook":{"1":"facebook:123","2":"facebook:456"}})"}},
        {"no type in common",
         [&] { return facade.GetCredentialConflicts(16, 1, "cy", "cy pw", &list, false, nullptr, nullptr); },
         0,
         2,
         -1,
         {}},
        {"an empty record list",
         [&] {
             EXPECT_GT(server.addScript(R"({"path": "/users/me", "status": 200, "body": "[]", "times": 1})"),
                       0);
             return facade.GetCredentialConflicts(16, 0, "456", "other fb pw", &list, false, nullptr,
                                                  nullptr);
         },
         -234,
         2,
         -1,
         {}},
        {"a record without credentials",
         [&] {
             EXPECT_GT(server.addScript(
                           R"({"path": "/users/me", "status": 200, "body": "{\"c\":[]}", "times": 1})"),
                       0);
             return facade.GetCredentialConflicts(16, 0, "456", "other fb pw", &list, false, nullptr,
                                                  nullptr);
         },
         -233,
         2,
         -1,
         {}},
        {"a distinct-accounts record that does not read",
         [&] {
             EXPECT_GT(
                 server.addScript(
                     R"({"path": "/users/me", "status": 200, "body": "{\"credentials\":[7]}", "times": 1})"),
                 0);
             return facade.GetDistinctAccounts(&list, false, nullptr, nullptr);
         },
         -12,
         1,
         -1,
         {}},
        {"the first type not logged in",
         [&] {
             return facade.GetCredentialConflicts(2, 0, "456", "other fb pw", &list, false, nullptr, nullptr);
         },
         -19,
         0,
         0,
         {}},
        {"the first type not logged in, queued: at once, no callback",
         [&] {
             return facade.GetCredentialConflicts(2, 0, "456", "other fb pw", &list, true, &Callbacks::Record,
                                                  &calls);
         },
         -19,
         0,
         0,
         {}},
        {"ChangePassword not logged in: before queueing",
         [&] { return facade.ChangePassword(2, "new", true, &Callbacks::Record, &calls); },
         -19,
         0,
         0,
         {}},
        {"\"account_type\" as a text",
         [&] {
             ZephraRequest request;
             request["account_type"] = "16";
             request["credential_type"] = 0;
             request["credential_username"] = "123";
             EXPECT_EQ(facade.UnlinkCredential(&request), -22);
             return Queued(request, &zephra::Zephra_Corvale::UnlinkCredential);
         },
         -22,
         0,
         0,
         {}},
        {"GetUserInfo, the logged-in user: the cached token",
         [&] {
             cachedFacebook = Token(0);
             const uint64_t since = server.lastSeq();
             const int result = facade.GetUserInfo(0, "123", "fb pw", &list, false, nullptr, nullptr);
             EXPECT_TRUE(RequestsTo("/authorize", since).empty());
             const auto records = RequestsTo("/users/me", since);
             if (!records.empty()) {
                 EXPECT_EQ(records[0].queryField("access_token"), cachedFacebook);
             }
             return result;
         },
         0,
         1,
         1,
         {R"({"credentials":["facebook:123",")" + device + R"("]})"}},
        {"GetUserInfo, another user: a bare token for that user",
         [&] {
             const uint64_t since = server.lastSeq();
             const int result = facade.GetUserInfo(0, "456", "other fb pw", &list, false, nullptr, nullptr);
             const auto asked = RequestsTo("/authorize", since);
             const auto records = RequestsTo("/users/me", since);
             EXPECT_EQ(asked.size(), 1u);
             if (!asked.empty() && !records.empty()) {
                 EXPECT_EQ(asked[0].formField("username"), "facebook:456");
                 EXPECT_EQ(asked[0].formField("access_token_only"), "1");
                 EXPECT_NE(records[0].queryField("access_token"), cachedFacebook);
             }
             EXPECT_EQ(Token(0), cachedFacebook) << "nothing cached";
             return result;
         },
         0,
         1,
         2,
         {R"({"credentials":["facebook:456"]})"}},
        {"records naming credentials as objects: an incomplete one pairs with nothing",
         [&] {
             EXPECT_GT(server.addScript(R"({"path": "/users/me", "status": 200, "times": 2,
                 "body": "{\"credentials\":[{\"type\":\"facebook\",\"username\":\"9\"},{\"x\":1}]}"})"),
                       0);
             return facade.GetCredentialConflicts(16, 0, "456", "other fb pw", &list, false, nullptr,
                                                  nullptr);
         },
         -235,
         2,
         -1,
         {R"({"facebook":{"1":"facebook:9","2":"facebook:9"}})"}},
        {"distinct accounts over a record naming the device as an object",
         [&] {
             Json::Value element(Json::objectValue);
             element["type"] = "iphone";
             element["username"] = kDeviceUser;
             Json::Value record(Json::objectValue);
             record["credentials"].append(element);
             Json::Value script = Parse(R"({"path": "/users/me", "status": 200, "times": 1})");
             script["body"] = Compact(record);
             EXPECT_GT(server.addScript(script), 0);
             return facade.GetDistinctAccounts(&list, false, nullptr, nullptr);
         },
         0,
         1,
         -1,
         {R"({"facebook:123":0})"}},
        {"two accounts: a record each",
         [&] {
             EXPECT_EQ(facade.Login(1, "cy", "cy pw", false, nullptr, nullptr), 0);
             return facade.GetDistinctAccounts(&list, false, nullptr, nullptr);
         },
         0,
         2,
         -1,
         {R"({"facebook:123":0,"google:cy":1})"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        list.clear();
        const std::size_t callbacks = calls.Count();
        const uint64_t since = server.lastSeq();
        EXPECT_EQ(row.run(), row.result);
        if (row.usersMe >= 0) {
            EXPECT_EQ(UsersMe(since), static_cast<std::size_t>(row.usersMe));
        }
        if (row.sent >= 0) {
            EXPECT_EQ(server.requests(since).size(), static_cast<std::size_t>(row.sent));
        }
        EXPECT_EQ(Items(list), row.items);
        if (row.result == -19) {
            EXPECT_EQ(calls.Count(), callbacks);
        }
    }
}

TEST_F(AccountsTest, AChangedPasswordServesLaterRenewals) {
    zephra::Zephra_Corvale& facade = Facade();
    ASSERT_TRUE(SeedAccount("corvale:ann", "ann first pw"));
    ASSERT_EQ(facade.Login(7, "ann", "ann first pw", false, nullptr, nullptr), 0);
    // Each style in turn: changed, then a renewal 7201 s later on the client's clock.
    const std::function<int()> changes[] = {
        [&] { return facade.ChangePassword(7, "ann second pw", false, nullptr, nullptr); },
        [&] {
            ZephraRequest request;
            request["accountType"] = 7;
            request["new_password"] = "ann third pw";
            return facade.ChangePassword(&request);
        },
    };
    const char* passwords[] = {"ann second pw", "ann third pw"};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(passwords[i]);
        ASSERT_EQ(changes[i](), 0);
        clock += 7201;
        const uint64_t since = server.lastSeq();
        EXPECT_EQ(client->Authorize("auth_credentials", 7, false, nullptr, nullptr), 0);
        const auto renewals = RequestsTo("/authorize", since);
        ASSERT_EQ(renewals.size(), 1u);
        EXPECT_EQ(renewals[0].formField("password"), passwords[i]);
        std::string stored;
        EXPECT_EQ(client->GetCredentialDetails(7, 1, stored), 0);
        EXPECT_EQ(stored, passwords[i]);
    }
}

TEST_F(AccountsTest, CancellingEncryptTokenByItsCodeAnswers606) {
    zephra::Zephra_Corvale& facade = Facade();
    ASSERT_EQ(client->Authorize("auth", 16, false, nullptr, nullptr), 0);
    const std::string token = Token(16);
    struct Attempt {
        int cancelled;  // the code cancelled while the server holds the request
        int result;
        int length;
    };
    for (const Attempt& attempt : {Attempt{2517, 0, 32}, Attempt{2518, 606, 3}}) {
        SCOPED_TRACE(attempt.cancelled);
        ASSERT_GT(server.addScript(R"({"path": "/encrypt_token", "hold": true, "times": 1})"), 0);
        char* bytes = nullptr;
        int length = 0;
        const std::size_t before = calls.Count();
        ASSERT_EQ(facade.EncryptToken(token, "n", &bytes, &length, true, &Callbacks::Record, &calls), 0);
        ASSERT_TRUE(server.waitHeld(1));
        EXPECT_EQ(facade.GetCorvale()->CancelRequest(attempt.cancelled), 0);
        server.release();
        ASSERT_TRUE(zephra_test::WaitFor([&] { return calls.Count() > before; }));
        EXPECT_EQ(calls.Calls()[before].operationCode, 2518);
        EXPECT_EQ(calls.Calls()[before].result, attempt.result);
        EXPECT_EQ(length, attempt.length);
        std::free(bytes);
    }
}

TEST_F(AccountsTest, DevicesPermissionsAliasesApprovalsAndTokenRequestsAtTheirEdges) {
    zephra::Zephra_Corvale& facade = Facade();
    ASSERT_TRUE(SeedAccount("google:cy", "cy pw"));
    ASSERT_EQ(client->Authorize("auth", 16, false, nullptr, nullptr), 0);
    zephra::Corvale::CorvaleToken record;
    ASSERT_TRUE(facade.GetCorvale()->GetRecord(16, record));
    std::string text;
    struct Row {
        const char* name;
        std::function<int()> run;
        int result;
        const char* path;  // the last request sent; null: nothing sent
        std::vector<std::string> fields;
        std::size_t callbacks = 0;
    };
    const Row rows[] = {
        {"RegisterDevice without texts sends only the token",
         [&] {
             ZephraRequest request;
             request["accountType"] = 16;
             request["model"] = Json::Value();
             return facade.RegisterDevice(&request);
         },
         0,
         "/devices/mydevice",
         {"access_token"}},
        {"RegisterDevice, arguments, not logged in: queued, the body answers -19",
         [&] {
             return Queued(2509, [&](OperationCallback cb, void* data) {
                 return facade.RegisterDevice(1, "m", "", "", "", true, cb, data);
             });
         },
         -19,
         nullptr,
         {},
         1},
        {"SetPermissions, arguments, the granted type not logged in: before queueing",
         [&] { return facade.SetPermissions("cy", 1, 16, "social", true, &Callbacks::Record, &calls); },
         -19,
         nullptr,
         {}},
        {"SetPermissions, request, the same: sent",
         [&] {
             ZephraRequest request;
             request["username"] = "cy";
             request["scope"] = "social";
             request["credential_type"] = 1;
             request["credentialsToLinkTo"] = 16;
             return facade.SetPermissions(&request);
         },
         0,
         "/me/permissions",
         {"username", "access_token", "credential_type", "scope"}},
        {"CreateAlias, request, without alias",
         [&] {
             ZephraRequest request;
             request["accountType"] = 16;
             return Queued(request, &zephra::Zephra_Corvale::CreateAlias);
         },
         -22,
         nullptr,
         {}},
        {"GetAlias of an empty alias before one was made",
         [&] {
             ZephraRequest request;
             request["accountType"] = 16;
             request["alias"] = "";
             const int result = facade.GetAlias(&request);
             EXPECT_EQ(request.GetResponseText(text), 0);
             EXPECT_EQ(text, "404") << "the status as the text";
             return result;
         },
         404,
         "/games/mygame/alias",
         {"access_token"}},
        {"SetApproval, synchronous: its result on the request",
         [&] {
             ZephraRequest request;
             request["accountType"] = 16;
             request["type"] = "mail";
             const int result = facade.SetApproval(&request);
             EXPECT_EQ(request.GetResponseCode(), result);
             return result;
         },
         0,
         "/users/me/approvals/mail/set",
         {"access_token", "granted"}},
        {"RequestApproval, synchronous, refused: its result on the request",
         [&] {
             ZephraRequest request;
             request["accountType"] = 16;
             request["recipient"] = "ann@x";
             request["type"] = "mail";
             EXPECT_GT(server.addScript(R"({"path": "/users/me/approvals/*", "status": 503, "times": 1})"),
                       0);
             const int result = facade.RequestApproval(&request);
             EXPECT_EQ(request.GetResponseCode(), result);
             return result;
         },
         503,
         "/users/me/approvals/mail/request",
         {"access_token", "recipient"}},
        {"RequestAccessToken leaves the cached token",
         [&] {
             const std::string cached = Token(16);
             const int result = facade.RequestAccessToken(&text, "storage", 16, false, nullptr, nullptr);
             EXPECT_EQ(text.size(), 64u);
             EXPECT_NE(text, cached);
             EXPECT_EQ(Token(16), cached);
             return result;
         },
         0,
         "/authorize",
         {"client_id", "username", "password", "grant_type", "scope", "device_id", "access_token_only"}},
        {"RequestAccessToken for a type not logged in",
         [&] { return facade.RequestAccessToken(&text, "storage", 1, false, nullptr, nullptr); },
         -19,
         nullptr,
         {}},
        {"RequestAccessTokenForCredentials with an empty password",
         [&] {
             return facade.RequestAccessTokenForCredentials(&text, "auth", 1, "cy", "", false, nullptr,
                                                            nullptr);
         },
         -22,
         nullptr,
         {}},
        {"RequestAccessTokenForCredentials for a type not logged in",
         [&] {
             const int result = facade.RequestAccessTokenForCredentials(&text, "auth", 1, "cy", "cy pw",
                                                                        false, nullptr, nullptr);
             EXPECT_EQ(text.size(), 64u);
             EXPECT_EQ(Token(1), "Token NOT Available");
             return result;
         },
         0,
         "/authorize",
         {"client_id", "username", "password", "grant_type", "scope", "device_id", "access_token_only"}},
        {"RefreshAccessToken with an earlier authorization's refresh token",
         [&] {
             const int result = facade.RefreshAccessToken(&text, "refresh_token", record.refreshToken, "",
                                                          false, nullptr, nullptr);
             const Json::Value answer = Parse(text);
             EXPECT_EQ(answer["access_token"].asString().size(), 64u);
             EXPECT_NE(answer["access_token"].asString(), Token(16));
             return result;
         },
         0,
         "/authorize",
         {"grant_type", "refresh_token"}},
        {"the same refresh token again",
         [&] {
             ZephraRequest request;
             request["refresh_token"] = record.refreshToken;
             request["scope"] = Json::Value();
             const int result = facade.RefreshAccessToken(&request);
             EXPECT_EQ(request.GetResponseText(text), 0);
             EXPECT_EQ(text, "401");
             return result;
         },
         401,
         "/authorize",
         {"grant_type", "refresh_token"}},
        {"EncryptToken without outputs",
         [&] {
             return facade.EncryptToken(Token(16), "n", nullptr, nullptr, true, &Callbacks::Record, &calls);
         },
         -22,
         nullptr,
         {}},
        {"EncryptToken of a token the service does not know",
         [&] {
             ZephraRequest request;
             request["access_token"] = std::string(64, 'a');
             return facade.EncryptToken(&request);
         },
         401,
         "/encrypt_token",
         {"access_token"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::size_t callbacks = calls.Count();
        const uint64_t since = server.lastSeq();
        EXPECT_EQ(row.run(), row.result);
        const auto sent = server.requests(since);
        if (row.path == nullptr) {
            EXPECT_TRUE(sent.empty());
        } else {
            ASSERT_FALSE(sent.empty());
            const auto& last = sent.back();
            EXPECT_EQ(last.path, row.path);
            std::vector<std::string> names;
            for (const auto& field : last.method == "GET" ? last.queryFields : last.formFields)
                names.push_back(field.first);
            EXPECT_EQ(names, row.fields);
        }
        EXPECT_EQ(calls.Count(), callbacks + row.callbacks) << "refused before queueing: no callback";
    }
}

}  // namespace
