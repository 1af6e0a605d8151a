// The authentication routes in this process, over a data file of the test's
// own: accounts, the password grant, the credential check, the token check
// the other services' routes use, and the stored password hashes.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "server/core/Codec.h"
#include "server/routes/Auth.h"
#include "server/routes/Routes.h"
#include "server/routes/SimNet.h"
#include "server/tests/RouteTestSupport.h"

namespace {

using namespace larkserver;

class AuthRoutes : public larkserver_test::RouteTest {
protected:
    void SetUp() override { Open(AuthSchema(), {AddAuthRoutes}); }

    // The status CheckAccessToken gives (200 for a pass) and the owner.
    int Check(const std::string& target, const std::string& form, const std::string& scope,
              TokenOwner& owner) {
        const LoggedRequest logged = Request(form.empty() ? "GET" : "POST", target, form);
        const RouteRequest request{logged, {}, "127.0.0.1"};
        Answer answer;
        return CheckAccessToken(context, request, scope, owner, answer) ? 200 : answer.status;
    }
};

TEST_F(AuthRoutes, PasswordGrantMakesDeviceAccountsAndRefusesWrongPasswords) {
    // Other credential types exist only once seeded.
    EXPECT_EQ(Send("PUT", "/accounts/corvale:ann", R"({"password":"ann's secret"})").status, -1)
        << "not a service route";
    const Answer seeded =
        Send("PUT", "/accounts/corvale:ann", R"({"password":"ann's secret"})", Listener::Control);
    ASSERT_EQ(seeded.status, 200) << seeded.body;
    EXPECT_EQ(Send("PUT", "/accounts/ann", R"({"password":"x"})", Listener::Control).status, 400);
    EXPECT_EQ(Send("PUT", "/accounts/corvale:bob", R"({"password":""})", Listener::Control).status, 400);

    struct Case {
        const char* name;
        std::string form;
        int status;
    };
    const std::string grant = "&grant_type=password&scope=storage";
    const Case cases[] = {
        {"seeded credential", "username=corvale%3Aann&password=ann%27s%20secret" + grant, 200},
        {"wrong password", "username=corvale%3Aann&password=ann" + grant, 401},
        {"no password", "username=corvale%3Aann" + grant, 401},
        {"unknown credential", "username=corvale%3Abob&password=b" + grant, 401},
        {"new device", "username=iphone%3AAB%2Fc%3D%3D&password=device%20secret" + grant, 200},
        {"known device", "username=iphone%3AAB%2Fc%3D%3D&password=device%20secret" + grant, 200},
        {"device, wrong password", "username=iphone%3AAB%2Fc%3D%3D&password=other" + grant, 401},
        {"not TYPE:USER", "username=iphone&password=p" + grant, 400},
        {"another grant", "username=corvale%3Aann&password=ann%27s%20secret&grant_type=code", 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Answer answer = Send("POST", "/authorize", c.form);
        EXPECT_EQ(answer.status, c.status) << answer.body;
        if (c.status != 200) continue;
        Json::Value body;
        std::string error;
        ASSERT_TRUE(ReadJson(answer.body, body, error)) << error;
        EXPECT_EQ(body["access_token"].asString().size(), 64u);
        EXPECT_EQ(body["refresh_token"].asString().size(), 64u);
        EXPECT_EQ(body["token_type"].asString(), "bearer");
        EXPECT_EQ(body["expires_in"].asInt(), 8 * 3600);
    }
    // Two accounts, three tokens; the device's account holds its one credential.
    EXPECT_EQ(SqlText(Rows("SELECT COUNT(*) FROM auth_accounts")[0][0]), "2");
    EXPECT_EQ(SqlText(Rows("SELECT COUNT(*) FROM auth_tokens")[0][0]), "3");
    EXPECT_EQ(SqlText(Rows("SELECT COUNT(DISTINCT account) FROM auth_tokens WHERE credential = "
                           "'iphone:AB/c=='")[0][0]),
              "1");

    // The credential check of the path, an encoded "/" inside the user name.
    EXPECT_EQ(Send("GET", "/iphone:AB%2Fc%3D%3D/authenticate?password=device%20secret&client_id=g").status,
              200);
    EXPECT_EQ(Send("GET", "/iphone:AB%2Fc%3D%3D/authenticate?password=other&client_id=g").status, 401);
    EXPECT_EQ(Send("GET", "/iphone:unknown/authenticate?password=device%20secret").status, 401)
        << "checking makes no account";
    EXPECT_EQ(Send("GET", "/corvale:ann/authenticate?password=ann%27s%20secret").status, 200);
    EXPECT_EQ(SqlText(Rows("SELECT COUNT(*) FROM auth_accounts")[0][0]), "2");
}

TEST_F(AuthRoutes, TokenCheckWantsAKnownLiveTokenWithTheScope) {
    const int64_t beforeGrant = clock.NowMillis();
    const std::string token = Token("iphone:dev", "device secret", "storage social storage");
    const int64_t afterGrant = clock.NowMillis();
    ASSERT_EQ(token.size(), 64u) << "the bare token";
    const std::string other = Token("iphone:dev2", "device secret", "");
    ASSERT_EQ(other.size(), 64u);
    struct Case {
        const char* name;
        std::string target, form, scope;
        int status;
    };
    const Case cases[] = {
        {"in the query", "/x?access_token=" + token, "", "storage", 200},
        {"in the form", "/x", "a=1&access_token=" + token, "social", 200},
        {"any scope", "/x?access_token=" + token, "", "", 200},
        {"scope not granted", "/x?access_token=" + token, "", "asset_upload", 403},
        {"token without scopes", "/x?access_token=" + other, "", "storage", 403},
        {"unknown token", "/x?access_token=" + std::string(64, 'a'), "", "storage", 401},
        {"no token", "/x?token=" + token, "", "storage", 401},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TokenOwner owner;
        EXPECT_EQ(Check(c.target, c.form, c.scope, owner), c.status);
        if (c.status == 200) {
            EXPECT_GT(owner.account, 0);
            EXPECT_EQ(owner.credential, "iphone:dev");
            EXPECT_EQ(owner.scopes, (std::vector<std::string>{"social", "storage"}));
        }
    }
    // Tokens live 8 hours of the server's clock from their grant. The clock
    // runs on with the wall clock, and the grant and the checks above take
    // seconds on a busy machine, so it is set from the readings around the
    // grant: a while before the earliest end, then at the latest.
    constexpr int64_t kLifetime = 8 * 3600 * 1000LL;
    TokenOwner owner;
    clock.Set(beforeGrant + kLifetime - 10 * 1000);
    EXPECT_EQ(Check("/x?access_token=" + token, "", "storage", owner), 200);
    clock.Set(afterGrant + kLifetime);
    EXPECT_EQ(Check("/x?access_token=" + token, "", "storage", owner), 401);

    // The server keeps hashes only.
    for (const SqlRow& row : Rows("SELECT token_hash, refresh_hash FROM auth_tokens")) {
        EXPECT_NE(SqlText(row[0]), token);
        EXPECT_NE(SqlText(row[0]), other);
        EXPECT_EQ(SqlText(row[0]).size(), 64u);
    }
}

TEST(AuthPasswords, SaltedHashesVerifyOnlyTheirPassword) {
    const std::string first = HashPassword("device secret");
    const std::string second = HashPassword("device secret");
    ASSERT_FALSE(first.empty());
    EXPECT_NE(first, second) << "a fresh salt each time";
    EXPECT_EQ(first.find("device secret"), std::string::npos);
    EXPECT_EQ(first.rfind("pbkdf2-sha256$20000$", 0), 0u) << first;
    EXPECT_TRUE(VerifyPassword("device secret", first));
    EXPECT_TRUE(VerifyPassword("device secret", second));
    EXPECT_FALSE(VerifyPassword("device secreT", first));
    EXPECT_FALSE(VerifyPassword("", first));
    // Anything not in the stored form verifies nothing.
    const std::string cut = first.substr(0, first.size() - 2);
    const std::string plain = "device secret";
    const std::string scheme = "md5" + first.substr(first.find('$'));
    for (const std::string& stored : {cut, plain, scheme, std::string()})
        EXPECT_FALSE(VerifyPassword("device secret", stored)) << stored;
}

class SocialLogins : public larkserver_test::RouteTest {
protected:
    void SetUp() override {
        std::vector<SchemaStep> steps = AuthSchema();
        for (SchemaStep& step : SimNetSchema()) steps.push_back(std::move(step));
        for (SchemaStep& step : CommunitySchema()) steps.push_back(std::move(step));
        Open(steps, {AddAuthRoutes, AddCommunityRoutes});
    }
    std::string Issue(const char* network, const std::string& account, int64_t expiresMillis = 0) {
        return simnet::Store(store, network).IssueToken(account, "app", clock.NowMillis(), expiresMillis);
    }
    int Grant(const std::string& credential, const std::string& password) {
        return Send("POST", "/authorize",
                    "client_id=game&username=" + UrlEncode(credential) + "&password=" + UrlEncode(password) +
                        "&grant_type=password&scope=storage")
            .status;
    }
    int Check(const std::string& credential, const std::string& password) {
        return Send("GET", "/" + UrlEncode(credential) + "/authenticate?password=" + UrlEncode(password) +
                               "&client_id=game")
            .status;
    }
};

// The social credentials carry the network's token as their password: a
// live token of that network for that user admits the credential, which
// gets its account at the first login; anything else is refused.
TEST_F(SocialLogins, ANetworksLiveTokenForTheUserAdmitsItsCredential) {
    const std::string facebook = Issue("facebook", "1001");
    const std::string gamecenter = Issue("gamecenter", "77");
    const std::string weibo = Issue("sinaweibo", "500", clock.NowMillis() + 60000);
    const std::string expired = Issue("sinaweibo", "501", clock.NowMillis() + 1000);
    const Answer seeded =
        Send("POST", "/community/seed",
             R"({"users":[{"name":"Maxi","password":"max secret","email":"m@x"}]})", Listener::Control);
    ASSERT_EQ(seeded.status, 200) << seeded.body;
    clock.Set(clock.NowMillis() + 2000);
    struct Case {
        const char* name;
        std::string credential;
        std::string password;
        int status;
    };
    const Case cases[] = {
        {"facebook token", "facebook:1001", facebook, 200},
        {"facebook token again", "facebook:1001", facebook, 200},
        {"another user's token", "facebook:1002", facebook, 401},
        {"another network's token", "facebook:77", gamecenter, 401},
        {"unknown token", "facebook:1001", "0123abcd", 401},
        {"no token", "facebook:1001", "", 401},
        {"game center token", "gamecenter:77", gamecenter, 200},
        {"game center id with its prefix", "gamecenter:G:77", gamecenter, 200},
        {"weibo token", "weibo:500", weibo, 200},
        {"expired weibo token", "weibo:501", expired, 401},
        {"community password", "ovlive:maxi", "max secret", 200},
        {"wrong community password", "ovlive:maxi", "max", 401},
        {"unknown community user", "ovlive:bob", "max secret", 401},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Check(c.credential, c.password), c.status);
        EXPECT_EQ(Grant(c.credential, c.password), c.status);
    }
    // One account per admitted credential, made at its first login.
    EXPECT_EQ(Rows("SELECT credential FROM auth_credentials ORDER BY credential").size(), 5u);
    // No token or password is stored as a credential's secret.
    for (const SqlRow& row : Rows("SELECT password_hash FROM auth_credentials")) {
        EXPECT_EQ(SqlText(row[0]).find(facebook), std::string::npos);
        EXPECT_EQ(SqlText(row[0]), "outside");
    }
}

}  // namespace
