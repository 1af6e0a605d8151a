// The configuration service's purchase content list in this process: served
// to a token of the client it was seeded for, byte for byte, and what the
// service and control routes refuse.
#include <gtest/gtest.h>

#include <string>

#include "server/routes/Auth.h"
#include "server/routes/Routes.h"
#include "server/tests/RouteTestSupport.h"

namespace {

using namespace larkserver;

class ConfigRoutes : public larkserver_test::RouteTest {
protected:
    void SetUp() override {
        std::vector<SchemaStep> steps = AuthSchema();
        const std::vector<SchemaStep> own = ConfigSchema();
        steps.insert(steps.end(), own.begin(), own.end());
        Open(steps, {AddAuthRoutes, AddConfigRoutes});
    }
};

TEST_F(ConfigRoutes, TheTokensClientGetsItsListAsSeeded) {
    const std::string list = "{\"items\": [{\"item\": \"gems\"}],\n \"promotion\": null}\n";
    ASSERT_EQ(Send("PUT", "/configs/game/iap", list, Listener::Control).status, 200);
    ASSERT_EQ(Send("PUT", "/configs/other/iap", R"({"items":[]})", Listener::Control).status, 200);
    // RouteTest's tokens are issued for the client "game"; no scope is needed.
    const std::string token = Token("iphone:dev", "device secret", "storage");
    ASSERT_FALSE(token.empty());
    const Answer answer = Send("GET", "/configs/users/me/iap?access_token=" + token);
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, list);
    EXPECT_EQ(*answer.Header("Content-Type"), "application/json");

    EXPECT_EQ(Send("GET", "/configs/users/me/iap").status, 401);
    EXPECT_EQ(Send("GET", "/configs/users/me/iap?access_token=nope").status, 401);
    EXPECT_EQ(Send("GET", "/configs/users/me/iap?access_token=" + token, "", Listener::Http).status, -1)
        << "https only";
    ASSERT_EQ(Send("PUT", "/configs/game/iap", R"({"items":[1]})", Listener::Control).status, 200);
    EXPECT_EQ(Send("GET", "/configs/users/me/iap?access_token=" + token).body, R"({"items":[1]})")
        << "replaced";
}

TEST_F(ConfigRoutes, AClientWithoutAListAndBodiesThatAreNoList) {
    const std::string token = Token("iphone:dev", "device secret", "");
    ASSERT_FALSE(token.empty());
    EXPECT_EQ(Send("GET", "/configs/users/me/iap?access_token=" + token).status, 404);
    for (const char* body : {"", "[]", R"({"items":{}})", R"({"list":[]})", "{\"items\":[]"}) {
        SCOPED_TRACE(body);
        EXPECT_EQ(Send("PUT", "/configs/game/iap", body, Listener::Control).status, 400);
    }
    EXPECT_EQ(SqlText(Rows("SELECT COUNT(*) FROM config_content_lists")[0][0]), "0");
}

}  // namespace
