// The configuration chain's routes in this process: the chain answered by
// "now", the ETag and its 304, the selector, the scope, and what seeding
// refuses.
#include <gtest/gtest.h>

#include <string>

#include "server/core/Codec.h"
#include "server/routes/Auth.h"
#include "server/routes/Routes.h"
#include "server/tests/RouteTestSupport.h"

namespace {

using namespace larkserver;

class ConfigChainRoutes : public larkserver_test::RouteTest {
protected:
    void SetUp() override {
        std::vector<SchemaStep> steps = AuthSchema();
        const auto configs = ConfigSchema();
        steps.insert(steps.end(), configs.begin(), configs.end());
        Open(steps, {AddAuthRoutes, AddConfigRoutes});
        // Seeded out of order: the chain is by expiry.
        ASSERT_EQ(Send("PUT", "/configs",
                       R"({"configs": [{"expiry": "", "n": 3},
                                       {"expiry": "2030-01-01 00:00:00Z", "n": 2, "tags": {"en": 1}},
                                       {"expiry": "2020-01-01 00:00:00Z", "n": 1}]})",
                       Listener::Control)
                      .status,
                  200);
        token = Token("iphone:dev", "device secret", "config");
        ASSERT_FALSE(token.empty());
        // 2025-06-01 on the server's clock.
        clock.Set(1748736000000);
    }
    // The member "n" of the answer, -1 when it has none.
    static int Number(const Answer& answer) {
        Json::Value value;
        std::string error;
        return ReadJson(answer.body, value, error) && value["n"].isInt() ? value["n"].asInt() : -1;
    }
    std::string token;
};

TEST_F(ConfigChainRoutes, TheChainByNowWithItsETag) {
    struct Case {
        const char* now;  // the query's, empty: none
        int number;
    };
    const Case cases[] = {
        {"", 2},
        {"2019-12-31 23:59:59Z", 1},
        // An expiry is the first second the next one holds.
        {"2020-01-01 00:00:00Z", 2},
        {"2029-12-31 23:59:59Z", 2},
        {"2030-01-01 00:02:30Z", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.now);
        const Answer answer = Send(
            "GET", "/configs/users/me?profile_name=myprofile&clusters_space=default&now=" + UrlEncode(c.now) +
                       "&access_token=" + token);
        ASSERT_EQ(answer.status, 200) << answer.body;
        EXPECT_EQ(Number(answer), c.number);
        const std::string* etag = answer.Header("ETag");
        ASSERT_NE(etag, nullptr);
        const Answer again =
            Send("GET", "/configs/users/me?now=" + UrlEncode(c.now) + "&access_token=" + token, "",
                 Listener::Https, {{"If-None-Match", *etag}});
        EXPECT_EQ(again.status, 304);
        EXPECT_TRUE(again.body.empty());
    }
    const Answer member = Send("GET", "/configs/users/me/tags?access_token=" + token);
    EXPECT_EQ(member.status, 200);
    EXPECT_EQ(member.body, R"({"en":1})");
}

TEST_F(ConfigChainRoutes, WhatTheRoutesRefuse) {
    const std::string other = Token("iphone:dev", "device secret", "storage");
    struct Case {
        const char* name;
        const char* method;
        std::string target;
        std::string body;
        Listener listener;
        int status;
    };
    const Case cases[] = {
        {"no token", "GET", "/configs/users/me", "", Listener::Https, 401},
        {"another scope", "GET", "/configs/users/me?access_token=" + other, "", Listener::Https, 403},
        {"a now of another form", "GET", "/configs/users/me?now=2020-01-01&access_token=" + token, "",
         Listener::Https, 400},
        {"a member it lacks", "GET", "/configs/users/me/offline_store?access_token=" + token, "",
         Listener::Https, 404},
        {"seeding on the services' listener", "PUT", "/configs", R"({"configs": []})", Listener::Https, -1},
        {"configs not a list", "PUT", "/configs", R"({"configs": {}})", Listener::Control, 400},
        {"a config not an object", "PUT", "/configs", R"({"configs": [1]})", Listener::Control, 400},
        {"an expiry of another form", "PUT", "/configs", R"({"configs": [{"expiry": "2020-01-01"}]})",
         Listener::Control, 400},
        {"an expiry not a text", "PUT", "/configs", R"({"configs": [{"expiry": 5}]})", Listener::Control,
         400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Answer answer = Send(c.method, c.target, c.body, c.listener);
        EXPECT_EQ(answer.status, c.status) << answer.body;
    }
    // The refused seeds left the chain; an empty one answers nothing.
    EXPECT_EQ(SqlText(Rows("SELECT COUNT(*) FROM configs")[0][0]), "3");
    ASSERT_EQ(Send("PUT", "/configs", R"({"configs": []})", Listener::Control).status, 200);
    EXPECT_EQ(Send("GET", "/configs/users/me?access_token=" + token).status, 404);
}

}  // namespace
