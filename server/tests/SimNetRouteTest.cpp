// The simulated social networks of larkserver: its schema steps apart from
// the other routes files', the store seeded and read through the control
// interface, and the simulated Facebook's own checks
// (the session it opens, its FQL forms and nothing else, the token and the
// publish permission it asks for).
#include <gtest/gtest.h>
#include <httplib.h>

#include <map>
#include <memory>
#include <string>

#include "server/core/Codec.h"
#include "server/routes/Routes.h"
#include "server/testing/ServerFixture.h"

namespace {

using larkserver_test::ServerFixture;
using namespace larkserver;

// A parse error is recorded as a failure but does not end the test, so the caller goes on with
// whatever value is left. The message carries the text that could not be read.
Json::Value Parse(const std::string& text) {
    Json::Value value;
    std::string error;
    EXPECT_TRUE(ReadJson(text, value, error)) << text;
    return value;
}

// A step whose number another routes file took would never run: the data
// file records it as done.
TEST(SchemaSteps, EveryRoutesFileNumbersItsStepsApart) {
    std::map<int, std::string> seen;
    for (const SchemaStep& step : SchemaSteps()) {
        // emplace does not overwrite. For a number already taken, `at` points to the earlier step
        // and `fresh` is false, so the message can name both steps.
        const auto [at, fresh] = seen.emplace(step.number, step.name);
        EXPECT_TRUE(fresh) << step.number << ": \"" << step.name << "\" and \"" << at->second << "\"";
    }
    // The loop above would also pass on an empty list; this line shows that the steps of the
    // simulated networks are really in it.
    EXPECT_TRUE(seen.count(5500)) << "the simulated networks' first step";
}

// Each test gets a new server with the same small seed, so sessions and accounts made by one test
// are not seen by the next.
class SimNetRoutes : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.start()) << server.lastError();
        client = std::make_unique<httplib::Client>(server.servicesUrl());
        client->set_ca_cert_path(server.caFile());
        client->enable_server_certificate_verification(true);
        // Ann is a friend of Ben and of Cy, once written from her side and once from his. Cy has
        // no handle and does not use the application. Ben's id is the highest and lies above 2^53,
        // so it would be changed if it passed through a double anywhere.
        ASSERT_TRUE(server.control("POST", "/simnet/facebook/seed", Parse(R"({
            "accounts": [{"id": "100000000000001", "handle": "ann", "name": "Ann", "uses_app": true},
                         {"id": "12345678901234567", "handle": "ben", "name": "Ben", "uses_app": true},
                         {"id": "100000000000003", "name": "Cy"}],
            "friendships": [["100000000000001", "12345678901234567"], ["100000000000003", "100000000000001"]],
            "applications": [{"id": "77", "name": "Larkhollow", "fields": {"namespace": "lark"}}]})")))
            << server.lastError();
    }
    void TearDown() override { EXPECT_TRUE(server.stop()) << server.errorOutput(); }

    // A session of `account` in application 77 with `permissions`; its token.
    std::string Open(const std::string& account, const std::string& permissions) {
        // The list of permissions is encoded because of its commas. An account that does not exist
        // yet is made by this request, which the first test relies on. A failed request returns an
        // empty token.
        const auto answer =
            client->Post("/simnet/facebook/session",
                         "account=" + account + "&app_id=77&permissions=" + UrlEncode(permissions),
                         "application/x-www-form-urlencoded");
        if (!answer || answer->status != 200) return {};
        return Parse(answer->body)["access_token"].asString();
    }
    // The query is encoded since it has spaces, commas and parentheses. The token goes in a
    // header, so `query` is the only field in the address.
    httplib::Result Fql(const std::string& token, const std::string& query) {
        return client->Get("/simnet/facebook/method/fql.query?query=" + UrlEncode(query),
                           {{"Authorization", "Bearer " + token}});
    }

    ServerFixture server;
    std::unique_ptr<httplib::Client> client;
};

TEST_F(SimNetRoutes, TheStoreIsSeededAndReadPerNetwork) {
    // "dora" is not in the seed, so opening the session has to create the account first.
    const std::string token = Open("dora", "email,publish_actions");
    // The length check also catches the empty string that Open returns on failure.
    ASSERT_EQ(token.size(), 32u);
    ASSERT_TRUE(server.putPicture("facebook", "100000000000001", "PNG"));
    Json::Value store;
    ASSERT_TRUE(server.control("GET", "/simnet/facebook/store", Json::Value(), &store));
    // Three seeded accounts and Dora. They are listed by id as numbers, so Ben with his longer id
    // comes third and Dora fourth.
    ASSERT_EQ(store["accounts"].size(), 4u);
    // The picture "PNG" is three bytes long; the store shows its size and not its content.
    EXPECT_EQ(store["accounts"][0]["picture_bytes"].asInt(), 3);
    EXPECT_EQ(store["accounts"][2]["id"].asString(), "12345678901234567");
    EXPECT_EQ(store["accounts"][3]["handle"].asString(), "dora") << "made on first sign-in";
    EXPECT_EQ(store["accounts"][3]["id"].asString(), "12345678901234568") << "the next id after the highest";
    EXPECT_TRUE(store["accounts"][3]["uses_app"].asBool());
    EXPECT_EQ(store["friendships"].size(), 2u) << "kept both ways, shown once";
    EXPECT_EQ(store["applications"][0]["fields"]["namespace"].asString(), "lark");
    EXPECT_EQ(store["permissions"][0]["permissions"].size(), 2u);
    ASSERT_EQ(store["sessions"].size(), 1u);
    EXPECT_FALSE(store["sessions"][0].isMember("token")) << "no token is shown";
    Json::Value other;
    ASSERT_TRUE(server.control("GET", "/simnet/gamecenter/store", Json::Value(), &other));
    EXPECT_EQ(other["accounts"].size(), 0u) << "another network's part is its own";

    // An unknown member, an id that is not a number, a friendship with one end and an object in
    // place of a list must each be refused.
    for (const char* bad : {R"({"people": []})", R"({"accounts": [{"id": "12a"}]})",
                            R"({"friendships": [["1"]]})", R"({"accounts": {}})"})
        EXPECT_FALSE(server.control("POST", "/simnet/facebook/seed", Parse(bad))) << bad;
    // The name of the network is checked as well: this one has a capital letter and a hyphen.
    EXPECT_FALSE(server.control("GET", "/simnet/Face-book/store", Json::Value()));
}

TEST_F(SimNetRoutes, FqlAnswersItsFormsAndRefusesAnyOtherText) {
    const std::string token = Open("ann", "email");
    // These three texts are stems; the cases add the endings. `friends` with only an ORDER BY is
    // refused, as its form needs the is_app_user condition.
    const std::string friends =
        "SELECT uid FROM user WHERE uid IN (SELECT uid2 FROM friend WHERE uid1 = me())";
    const std::string byIds =
        "SELECT uid,name FROM user WHERE uid IN (SELECT uid2 FROM friend WHERE uid1 = me() AND uid2 IN (";
    const std::string data =
        "SELECT uid,name,sex,profile_update_time,pic FROM user WHERE uid IN (SELECT uid2 FROM "
        "friend WHERE uid1 = me())";
    // Every uid is followed by a comma, so "" means a valid answer without rows. ORDER BY name
    // puts Ben before Cy, even where the query lists Cy first. Without it the rows come by id, Cy
    // before Ben, and LIMIT 1 OFFSET 1 leaves Ben. A second space is enough for a refusal, because
    // the text must match a form exactly.
    const struct {
        std::string query;
        std::string uids;  // the answer's uids; "refused" for an error object
    } cases[] = {
        {friends + " AND is_app_user = 1 ORDER BY name", "12345678901234567,"},
        {friends + " AND is_app_user = 0 ORDER BY name", "100000000000003,"},
        {byIds + "100000000000003,12345678901234567)) ORDER BY name", "12345678901234567,100000000000003,"},
        {byIds + "100000000000003)) AND is_app_user = 1 ORDER BY name", ""},
        {data, "100000000000003,12345678901234567,"},
        {data + " LIMIT 1 OFFSET 1", "12345678901234567,"},
        {friends + " ORDER BY name", "refused"},
        {friends + "  AND is_app_user = 1 ORDER BY name", "refused"},
        {byIds + "1 OR 1=1)) ORDER BY name", "refused"},
        {data + " LIMIT 1", "refused"},
        {data + "; DROP TABLE simnet_accounts", "refused"},
        {"SELECT name FROM user WHERE uid = me()", "refused"},
    };
    for (const auto& c : cases) {
        const auto answer = Fql(token, c.query);
        ASSERT_TRUE(answer) << c.query;
        const Json::Value body = Parse(answer->body);
        if (c.uids == "refused") {
            EXPECT_EQ(answer->status, 400) << c.query;
            EXPECT_EQ(body["error_code"].asInt(), 601) << c.query;
            continue;
        }
        EXPECT_EQ(answer->status, 200) << c.query;
        std::string uids;
        // The ids are read as 64-bit integers. 12345678901234567 has no exact double, so reading
        // it as one would give another id.
        for (const Json::Value& row : body) uids += std::to_string(row["uid"].asUInt64()) + ",";
        EXPECT_EQ(uids, c.uids) << c.query;
    }
    const auto rows = Parse(Fql(token, data)->body);
    // Rows of this form come by id, so index 1 is Ben.
    EXPECT_EQ(rows[1]["pic"].asString(), server.servicesUrl() + "/simnet/facebook/picture/12345678901234567");
    EXPECT_EQ(Fql("not a token", data)->status, 400);
}

TEST_F(SimNetRoutes, TheGraphAsksForATokenAndForPublishing) {
    auto answer = client->Get("/simnet/facebook/graph/me");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 400);
    // The code in the body is separate from the HTTP status: here 190 comes with a 400, and
    // further down 200 comes with a 403.
    EXPECT_EQ(Parse(answer->body)["error"]["code"].asInt(), 190);
    answer = client->Get("/simnet/facebook/graph/77");
    ASSERT_TRUE(answer);
    EXPECT_EQ(Parse(answer->body)["name"].asString(), "Larkhollow") << "the application is public";

    // This session may read but not publish, so the score is refused although its token is valid.
    const std::string reader = Open("ann", "email");
    answer = client->Post("/simnet/facebook/graph/me/scores", "score=5&access_token=" + reader,
                          "application/x-www-form-urlencoded");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 403);
    EXPECT_EQ(Parse(answer->body)["error"]["code"].asInt(), 200);
    // A second session of the same account, now with the permission; the same request then
    // succeeds. The token is sent as a form field here and as a header below, and both ways are
    // accepted.
    const std::string publisher = Open("ann", "publish_actions");
    answer = client->Post("/simnet/facebook/graph/me/scores", "score=5&access_token=" + publisher,
                          "application/x-www-form-urlencoded");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->body, "true");
    const httplib::Headers bearer{{"Authorization", "Bearer " + publisher}};
    // This id is not among Ann's friends, so the request is refused before anything is sent.
    answer = client->Post("/simnet/facebook/dialog/apprequests", bearer, "to=100000000000099",
                          "application/x-www-form-urlencoded");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 400) << "a request goes to friends only";
    answer =
        client->Post("/simnet/facebook/dialog/apprequests", bearer,
                     "message=hi&to=12345678901234567,100000000000003", "application/x-www-form-urlencoded");
    ASSERT_TRUE(answer);
    const std::string url = Parse(answer->body)["url"].asString();
    // The part before "request=" must be exactly this prefix, which makes the request id the first
    // parameter without fixing its value.
    EXPECT_EQ(url.substr(0, url.find("request=")), "fbconnect://success?");
    // %5B and %5D are the encoded brackets of to[0] and to[1]. The receivers keep the order in
    // which they were given, not the order of their ids.
    EXPECT_NE(url.find("&to%5B0%5D=12345678901234567&to%5B1%5D=100000000000003"), std::string::npos) << url;
}

}  // namespace
