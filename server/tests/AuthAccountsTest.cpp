// The authentication service's account routes in this process, over a data
// file of the test's own: accounts made, changed, linked, moved and
// unlinked, the refresh grant, the token encryption, and what each route
// keeps per account.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <string>
#include <vector>

#include "server/core/Codec.h"
#include "server/routes/Auth.h"
#include "server/routes/Routes.h"
#include "server/tests/RouteTestSupport.h"

namespace {

using namespace larkserver;

// Acts as a game client towards the account routes and compares each answer's status with the rows
// that the routes left in the data file. Accounts are seeded through a control PUT or come with
// the first Token call, and the access token then goes along as a form or query field. The case
// tables run top to bottom on one data file, so a row may rely on what earlier rows made, and
// moving one can change the status of another. The checks after a table read the tables by SQL,
// which also shows that refused requests changed nothing.
class AuthAccountRoutes : public larkserver_test::RouteTest {
protected:
    void SetUp() override { Open(AuthSchema(), {AddAuthRoutes}); }

    // The password is pasted into the JSON unescaped, so it must hold no double quote or
    // backslash. The ASSERT leaves only this helper: the calling test goes on after a failure.
    void Seed(const std::string& credential, const std::string& password) {
        ASSERT_EQ(
            Send("PUT", "/accounts/" + credential, R"({"password":")" + password + R"("})", Listener::Control)
                .status,
            200);
    }
    // The credential is pasted into the SQL, so it must hold no single quote. An empty result
    // means that there is no such credential, which the tests use to see that one was unlinked.
    std::string AccountOf(const std::string& credential) {
        const auto rows =
            Rows("SELECT account FROM auth_credentials WHERE credential = '" + credential + "'");
        return rows.empty() ? std::string() : SqlText(rows[0][0]);
    }
    // The JSON answer of a password grant.
    Json::Value Grant(const std::string& credential, const std::string& password, const std::string& scope) {
        // Name, password and scope are percent-encoded because they hold colons, quotes and
        // spaces.
        const Answer answer =
            Send("POST", "/authorize",
                 "client_id=game&username=" + UrlEncode(credential) + "&password=" + UrlEncode(password) +
                     "&grant_type=password&scope=" + UrlEncode(scope));
        Json::Value body;
        std::string error;
        // The body is parsed only when the status is 200; otherwise the failure is reported and
        // the caller gets a null value.
        EXPECT_TRUE(answer.status == 200 && ReadJson(answer.body, body, error)) << answer.body;
        return body;
    }
    int Status(const std::string& method, const std::string& target, const std::string& form) {
        return Send(method, target, form).status;
    }
};

TEST_F(AuthAccountRoutes, AccountsAndCredentialsChangeOnlyForTheirAccount) {
    // Lower bound for the time of the password reset checked further down.
    const int64_t start = clock.NowMillis();
    Seed("corvale:ann", "ann's secret");
    Seed("gree:bob", "bob's secret");
    const std::string ann = Token("corvale:ann", "ann's secret", "auth auth_credentials");
    // The same account without the auth_credentials scope, for the case that must be refused with
    // 403 although the credential is the caller's own.
    const std::string annStorage = Token("corvale:ann", "ann's secret", "storage");
    ASSERT_FALSE(ann.empty());
    // Kept from before the refused link attempts, to compare with afterwards.
    const std::string bobAccount = AccountOf("gree:bob");

    struct Case {
        const char* name;
        std::string method, target, form;
        int status;
    };
    const std::string t = "access_token=" + ann;
    // The order matters: google:cy must be made before it can exist already or be reset, and
    // facebook:123 must be linked before it is unlinked. The last case gives 409 only because that
    // unlink leaves corvale:ann as the account's sole credential. Linking one's own credential
    // again is no conflict and gives 200, while another account's needs its right password even
    // with if_exists=merge.
    const Case cases[] = {
        {"a new account", "POST", "/google:cy", "password=cy%20pw&contact_address=cy%40x&language=fr", 200},
        {"it exists", "POST", "/google:cy", "password=other", 409},
        {"no password", "POST", "/google:dee", "contact_address=d", 400},
        {"not TYPE:USER", "POST", "/google", "password=p", 404},
        {"a reset", "POST", "/google:cy/password", "", 200},
        {"an unknown one's reset", "POST", "/google:nobody/password", "", 404},
        {"own password", "POST", "/me/credentials/corvale:ann", t + "&password=ann%27s%20new", 200},
        {"another's credential", "POST", "/me/credentials/gree:bob", t + "&password=mine", 404},
        {"nothing to change", "POST", "/me/credentials/corvale:ann", t, 400},
        {"without the scope", "POST", "/me/credentials/corvale:ann",
         "access_token=" + annStorage + "&password=x", 403},
        {"link a new one", "POST", "/users/me/credentials",
         t + "&credential=facebook%3A123&password=fb&if_exists=fail", 200},
        {"linked already", "POST", "/users/me/credentials", t + "&credential=facebook%3A123&password=fb",
         200},
        {"another's, wrong password", "POST", "/users/me/credentials",
         t + "&credential=gree%3Abob&password=guess&if_exists=merge", 401},
        {"another's, fail", "POST", "/users/me/credentials",
         t + "&credential=gree%3Abob&password=bob%27s%20secret&if_exists=fail", 409},
        {"an unknown if_exists", "POST", "/users/me/credentials",
         t + "&credential=gree%3Abob&password=bob%27s%20secret&if_exists=steal", 400},
        {"unlink another's", "POST", "/users/me/credentials/google:cy/unlink", t, 404},
        {"unlink, names differ", "POST", "/users/me/credentials/facebook:123/unlink", t + "&credential=x%3Ay",
         400},
        {"unlink", "POST", "/users/me/credentials/facebook:123/unlink", t + "&credential=facebook%3A123",
         200},
        {"unlink the last", "POST", "/users/me/credentials/corvale:ann/unlink", t, 409},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Answer answer = Send(c.method, c.target, c.form);
        EXPECT_EQ(answer.status, c.status) << answer.body;
    }
    // Both fields are stored decoded, "cy%40x" as "cy@x"; joining them lets one comparison check
    // the two.
    EXPECT_EQ(
        SqlText(Rows("SELECT contact_address || '/' || language FROM auth_credentials WHERE credential = "
                     "'google:cy'")[0][0]),
        "cy@x/fr");
    // The new password works and the old one no longer does, yet the token in `t`, granted under
    // the old password, went on working through the cases after the change.
    EXPECT_EQ(Status("GET", "/corvale:ann/authenticate?password=ann%27s%20new", ""), 200);
    EXPECT_EQ(Status("GET", "/corvale:ann/authenticate?password=ann%27s%20secret", ""), 401);
    EXPECT_EQ(Status("GET", "/gree:bob/authenticate?password=bob%27s%20secret", ""), 200)
        << "bob's untouched";
    // The wrong password, if_exists=fail and the unknown if_exists all left bob where he was.
    EXPECT_EQ(AccountOf("gree:bob"), bobAccount);
    EXPECT_TRUE(AccountOf("facebook:123").empty()) << "unlinked";

    // The reset requests, as the control interface shows them.
    const Answer resets = Send("GET", "/password_resets", "", Listener::Control);
    Json::Value shown;
    std::string error;
    ASSERT_TRUE(ReadJson(resets.body, shown, error)) << resets.body;
    // Two resets were asked for, but the one for the unknown google:nobody left no entry.
    ASSERT_EQ(shown["requests"].size(), 1u);
    EXPECT_EQ(shown["requests"][0]["credential"].asString(), "google:cy");
    EXPECT_GE(shown["requests"][0]["requested_ms"].asInt64(), start);
    EXPECT_LE(shown["requests"][0]["requested_ms"].asInt64(), clock.NowMillis());

    // Merged: bob's credential moves here and its tokens end.
    const std::string bob = Token("gree:bob", "bob's secret", "auth");
    // The token is seen working before the merge, so the 401 after it can only come from the
    // merge.
    EXPECT_EQ(Status("GET", "/users/me?access_token=" + bob, ""), 200);
    EXPECT_EQ(Status("POST", "/users/me/credentials",
                     t + "&credential=gree%3Abob&password=bob%27s%20secret&if_exists=merge"),
              200);
    EXPECT_EQ(AccountOf("gree:bob"), AccountOf("corvale:ann"));
    EXPECT_EQ(Status("GET", "/users/me?access_token=" + bob, ""), 401);
    const Answer record = Send("GET", "/users/me?access_token=" + ann);
    // The exact text also shows that facebook:123 is gone, that bob's credential now belongs to
    // this account, and that ann's own token outlived the merge.
    EXPECT_EQ(record.body, R"({"credentials":["corvale:ann","gree:bob"]})");
    // Now unlinkable, and its tokens end again.
    const std::string bobAgain = Token("gree:bob", "bob's secret", "auth");
    // Refused for the last credential above, unlinking works here because corvale:ann remains.
    // Bob's password moved with his credential, which is how the token just before could be
    // granted.
    EXPECT_EQ(Status("POST", "/users/me/credentials/gree:bob/unlink", t), 200);
    EXPECT_EQ(Status("GET", "/users/me?access_token=" + bobAgain, ""), 401);
}

TEST_F(AuthAccountRoutes, ARefreshTokenWorksOnceForItsScopes) {
    Seed("corvale:ann", "ann's secret");
    const Json::Value first = Grant("corvale:ann", "ann's secret", "storage social");
    const std::string refresh = first["refresh_token"].asString();
    ASSERT_EQ(refresh.size(), 64u);
    // The request names neither client nor user, so the server has to take both from the refresh
    // token. An empty scope asks for the same scopes as before.
    const auto refreshWith = [&](const std::string& token, const std::string& scope) {
        return Send("POST", "/authorize",
                    "grant_type=refresh_token&refresh_token=" + token + "&scope=" + UrlEncode(scope));
    };
    // "asset" was not in the first grant. The refusal must not use up the token, since the next
    // call renews with it.
    EXPECT_EQ(refreshWith(refresh, "storage asset").status, 400) << "one scope more";
    const Answer renewed = refreshWith(refresh, "");
    ASSERT_EQ(renewed.status, 200) << "a refused widening leaves it usable";
    Json::Value second;
    std::string error;
    ASSERT_TRUE(ReadJson(renewed.body, second, error));
    EXPECT_NE(second["access_token"].asString(), first["access_token"].asString());
    EXPECT_NE(second["refresh_token"].asString(), refresh);
    EXPECT_EQ(refreshWith(refresh, "").status, 401) << "used";
    // A made-up token of the right length is answered like a used one.
    EXPECT_EQ(refreshWith(std::string(64, 'a'), "").status, 401);

    // The new token: the same account and credential, the same client, the scopes asked for.
    const Answer narrowed = refreshWith(second["refresh_token"].asString(), "social");
    ASSERT_EQ(narrowed.status, 200);
    // Ordered by rowid, the rows are the first grant, the renewal and the narrowed renewal. The
    // refused calls issued no token, so there are exactly three.
    const auto rows = Rows("SELECT account, credential, client_id, scopes FROM auth_tokens ORDER BY rowid");
    ASSERT_EQ(rows.size(), 3u);
    for (std::size_t i = 1; i < rows.size(); ++i) {
        EXPECT_EQ(SqlText(rows[i][0]), SqlText(rows[0][0]));
        EXPECT_EQ(SqlText(rows[i][1]), "corvale:ann");
        EXPECT_EQ(SqlText(rows[i][2]), "game");
    }
    // Asked for as "storage social" and kept in the other order, so a comparison must not expect
    // the request's own order.
    EXPECT_EQ(SqlText(rows[1][3]), "social storage");
    EXPECT_EQ(SqlText(rows[2][3]), "social");
}

TEST_F(AuthAccountRoutes, TheEncryptedTokenIsAnHmacUnderTheDataFoldersKey) {
    const std::string token = Token("iphone:dev", "device secret", "storage");
    ASSERT_FALSE(token.empty());
    const Answer sealed = Send("POST", "/encrypt_token", "access_token=" + token + "&nonce=n1");
    ASSERT_EQ(sealed.status, 200) << sealed.body;
    ASSERT_EQ(sealed.body.size(), 32u);
    EXPECT_EQ(*sealed.Header("Content-Type"), "application/octet-stream");

    const auto keys = Rows("SELECT key_hex FROM auth_keys");
    ASSERT_EQ(keys.size(), 1u);
    // The hex text itself is the HMAC key, byte for byte; it is not decoded to binary first.
    const std::string key = SqlText(keys[0][0]);
    // The zero byte marks where the token ends and the nonce begins. It is built as a
    // one-character string because appending the literal "\0" would add nothing.
    const std::string message = token + std::string(1, '\0') + "n1";
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    ASSERT_NE(HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
                   reinterpret_cast<const unsigned char*>(message.data()), message.size(), mac, &length),
              nullptr);
    // The answer is the raw digest, which may hold zero bytes, so the expected string is built
    // with its length.
    EXPECT_EQ(sealed.body, std::string(reinterpret_cast<const char*>(mac), length));

    EXPECT_EQ(Send("POST", "/encrypt_token", "access_token=" + token + "&nonce=n1").body, sealed.body)
        << "the key is kept";
    EXPECT_NE(Send("POST", "/encrypt_token", "access_token=" + token + "&nonce=n2").body, sealed.body);
    EXPECT_EQ(Send("POST", "/encrypt_token", "nonce=n1").status, 401);
    // Four requests, one of them refused, and still one key: it is made once and then reused.
    EXPECT_EQ(SqlText(Rows("SELECT COUNT(*) FROM auth_keys")[0][0]), "1");
}

TEST_F(AuthAccountRoutes, DevicesGrantsAliasesAndApprovalsAreKeptPerAccount) {
    // Only this token may set and request approvals; `other` has plain auth, for the two 403
    // cases.
    const std::string dev = Token("iphone:dev", "device secret", "auth approval_grant approval_mail");
    const std::string other = Token("iphone:other", "device secret", "auth");
    const std::string t = "access_token=" + dev;
    struct Case {
        const char* name;
        std::string method, target, form;
        int status;
    };
    // Repeated posts replace the row they made before, and the alias is asked for before one is
    // made, to see that a GET answers 404 and does not create it.
    const Case cases[] = {
        {"a device", "POST", "/devices/mydevice", t + "&model=m1&carrier=N%2FA&country=FR&language=fr", 200},
        {"replaced", "POST", "/devices/mydevice", t + "&model=m2", 200},
        {"a grant", "POST", "/me/permissions", t + "&username=123&credential_type=facebook&scope=social",
         200},
        {"replaced grant", "POST", "/me/permissions",
         t + "&username=123&credential_type=facebook&scope=social%20storage", 200},
        {"a grant without scope", "POST", "/me/permissions", t + "&username=123&credential_type=facebook",
         400},
        {"no alias yet", "GET", "/games/mygame/alias?" + t, "", 404},
        {"granted False", "GET", "/users/me/approvals/mail/set?" + t + "&granted=False", "", 200},
        {"granted maybe", "GET", "/users/me/approvals/mail/set?" + t + "&granted=maybe", "", 400},
        {"set without its scope", "GET",
         "/users/me/approvals/mail/set?access_token=" + other + "&granted=True", "", 403},
        {"a request", "POST", "/users/me/approvals/mail/request", t + "&recipient=ann%40x", 200},
        {"a request without recipient", "POST", "/users/me/approvals/mail/request", t, 400},
        {"request without its scope", "POST", "/users/me/approvals/mail/request",
         "access_token=" + other + "&recipient=r", 403},
        {"no token", "POST", "/devices/mydevice", "model=m", 401},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Answer answer = Send(c.method, c.target, c.form);
        EXPECT_EQ(answer.status, c.status) << answer.body;
    }
    const std::string account = AccountOf("iphone:dev");
    // Strings all columns of all rows together, so a surplus row makes the list longer and fails
    // the comparison; no separate row count is needed.
    const auto row = [&](const std::string& sql) {
        std::vector<std::string> texts;
        for (const SqlRow& r : Rows(sql))
            for (const SqlValue& v : r) texts.push_back(SqlText(v));
        return texts;
    };
    // The second post sent only the model, and carrier, country and language are empty now: a
    // device is replaced whole, not merged field by field.
    EXPECT_EQ(row("SELECT account, model, carrier, country, language FROM auth_devices"),
              (std::vector<std::string>{account, "m2", "", "", ""}));
    // The credential is put together as type, colon and username, and the scopes are those of the
    // second grant alone.
    EXPECT_EQ(row("SELECT account, credential, scope FROM auth_grants"),
              (std::vector<std::string>{account, "facebook:123", "social storage"}));
    // The refused granted=maybe did not overwrite the earlier "False".
    EXPECT_EQ(row("SELECT account, type, granted FROM auth_approvals"),
              (std::vector<std::string>{account, "mail", "False"}));
    EXPECT_EQ(row("SELECT account, type, recipient FROM auth_approval_requests"),
              (std::vector<std::string>{account, "mail", "ann@x"}));

    // The alias: made once per account, read back, and naming its account.
    const Answer made = Send("POST", "/games/mygame/alias", t);
    ASSERT_EQ(made.status, 200);
    EXPECT_EQ(made.body.size(), 12u);
    EXPECT_EQ(Send("POST", "/games/mygame/alias", t).body, made.body);
    EXPECT_EQ(Send("GET", "/games/mygame/alias?" + t).body, made.body);
    const Answer otherAlias = Send("POST", "/games/mygame/alias", "access_token=" + other);
    EXPECT_NE(otherAlias.body, made.body);
    // Any account's token may look up an alias: here `other` asks for dev's and gets dev's
    // credential, not an account id.
    EXPECT_EQ(Send("GET", "/games/mygame/alias/" + made.body + "?access_token=" + other).body, "iphone:dev");
    EXPECT_EQ(Send("GET", "/games/mygame/alias/nothing?" + t).status, 404);
}

}  // namespace
