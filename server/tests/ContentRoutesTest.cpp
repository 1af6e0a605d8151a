// The assets and feeds routes in this process, over a data file of the
// test's own: the scope each token route wants, and what the service and
// control routes refuse.
#include <gtest/gtest.h>

#include <string>

#include "server/routes/Auth.h"
#include "server/routes/Routes.h"
#include "server/tests/RouteTestSupport.h"

namespace {

using namespace larkserver;

class ContentRoutes : public larkserver_test::RouteTest {
protected:
    void SetUp() override {
        std::vector<SchemaStep> steps = AuthSchema();
        for (const auto& part : {AssetSchema(), FeedSchema()})
            steps.insert(steps.end(), part.begin(), part.end());
        Open(steps, {AddAuthRoutes, AddAssetRoutes, AddFeedRoutes});
        ASSERT_EQ(Send("PUT", "/feeds/2013/05/17?lang=en", "<feed/>", Listener::Control).status, 200);
        ASSERT_EQ(Send("PUT", "/promos/game", R"({"promotions": [{"id": "a"}]})", Listener::Control).status,
                  200);
    }
};

TEST_F(ContentRoutes, EachTokenRouteWantsItsScope) {
    SeedScopes("iphone:dev", "asset_upload");
    const std::string none = Token("iphone:dev", "device secret", "storage social");
    const std::string all = Token("iphone:dev", "device secret", "asset_upload feeds promos");
    ASSERT_FALSE(none.empty());
    ASSERT_FALSE(all.empty());
    struct Case {
        const char* method;
        std::string target;  // the token follows
        std::string form;    // a POST's; the token follows
        int status;          // with the right scope
    };
    const Case cases[] = {
        {"POST", "/assets/game/a", "data=x&access_token=", 200},
        {"POST", "/coupons/game", "num=2&access_token=", 200},
        {"GET", "/feeds?access_token=", "", 200},
        {"GET", "/feeds/2013/05/17?lang=fr&access_token=", "", 404},
        {"GET", "/promos?client_id=game&access_token=", "", 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method + (" " + c.target));
        const auto send = [&](const std::string& token) {
            return c.form.empty() ? Send(c.method, c.target + token)
                                  : Send(c.method, c.target, c.form + token);
        };
        EXPECT_EQ(send("").status, 401);
        EXPECT_EQ(send("not-a-token").status, 401);
        EXPECT_EQ(send(none).status, 403);
        const Answer allowed = send(all);
        EXPECT_EQ(allowed.status, c.status) << allowed.body;
    }
    // Only the allowed ones stored: one asset, two coupons of one use each.
    EXPECT_EQ(SqlText(Rows("SELECT COUNT(*) FROM assets")[0][0]), "1");
    const auto coupons = Rows("SELECT COUNT(*), SUM(uses_left) FROM coupons");
    EXPECT_EQ(SqlText(coupons[0][0]) + " " + SqlText(coupons[0][1]), "2 2");
}

TEST_F(ContentRoutes, WhatTheRoutesRefuse) {
    SeedScopes("iphone:dev", "asset_upload");
    const std::string token = Token("iphone:dev", "device secret", "asset_upload feeds promos");
    ASSERT_EQ(Send("POST", "/assets/game/song", "data=la&access_token=" + token).status, 200);
    struct Case {
        const char* name;
        const char* method;
        std::string target;
        std::string body;
        Listener listener;
        int status;
    };
    const std::string coupons = "/coupons/game";
    const std::string withToken = "&access_token=" + token;
    const Case cases[] = {
        {"no coupons", "POST", coupons, "num=0" + withToken, Listener::Https, 400},
        {"too many coupons", "POST", coupons, "num=1001" + withToken, Listener::Https, 400},
        {"a count not in decimal", "POST", coupons, "num=1e3" + withToken, Listener::Https, 400},
        {"codes too short", "POST", coupons, "length=3" + withToken, Listener::Https, 400},
        {"codes too long", "POST", coupons, "length=33" + withToken, Listener::Https, 400},
        {"no uses", "POST", coupons, "uses=0" + withToken, Listener::Https, 400},
        {"the longest codes", "POST", coupons, "length=32&num=1000" + withToken, Listener::Https, 200},
        {"an asset again", "POST", "/assets/game/song", "data=x" + withToken, Listener::Https, 409},
        {"not overriding", "POST", "/assets/game/song", "data=x&override=1" + withToken, Listener::Https,
         409},
        {"overriding", "POST", "/assets/game/song", "data=x&override=true" + withToken, Listener::Https, 200},
        {"another metadata key", "GET", "/assets/game/song/metadata/md5", "", Listener::Https, 404},
        {"the metadata of no asset", "GET", "/assets/game/none/metadata/hash", "", Listener::Https, 404},
        {"the address of no asset", "GET", "/assets/game/none/url", "", Listener::Https, 404},
        {"no asset", "HEAD", "/assets/game/none", "", Listener::Https, 404},
        {"an asset over plain http", "GET", "/assets/game/song", "", Listener::Http, -1},
        {"promotions without a client", "GET", "/promos?access_token=" + token, "", Listener::Https, 400},
        {"a limit not in decimal", "GET", "/promos?client_id=game&limit=-1" + withToken, "", Listener::Https,
         400},
        {"a feed of no date", "GET", "/feeds/2013/05?access_token=" + token, "", Listener::Https, -1},
        {"seeding on the services' listener", "PUT", "/feeds/2013/05/17?lang=en", "<feed/>", Listener::Https,
         -1},
        {"a date of another shape", "PUT", "/feeds/2013/5/17?lang=en", "<feed/>", Listener::Control, 400},
        {"a feed without a language", "PUT", "/feeds/2013/05/17", "<feed/>", Listener::Control, 400},
        {"promotions not a list", "PUT", "/promos/game", R"({"promotions": {}})", Listener::Control, 400},
        {"a promotion not an object", "PUT", "/promos/game", R"({"promotions": [1]})", Listener::Control,
         400},
        {"a body not JSON", "PUT", "/promos/game", "promotions", Listener::Control, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Answer answer = Send(c.method, c.target, c.body, c.listener);
        EXPECT_EQ(answer.status, c.status) << answer.body;
    }
    // The refused seeds changed nothing.
    EXPECT_EQ(SqlText(Rows("SELECT COUNT(*) FROM feed_documents")[0][0]), "1");
    EXPECT_EQ(SqlText(Rows("SELECT promotion FROM promotions")[0][0]), R"({"id":"a"})");
    const auto codes = Rows("SELECT COUNT(*), MIN(length(code)), MAX(length(code)) FROM coupons");
    EXPECT_EQ(SqlText(codes[0][0]) + " " + SqlText(codes[0][1]) + " " + SqlText(codes[0][2]), "1000 32 32");
    EXPECT_EQ(SqlText(Rows("SELECT bytes FROM assets WHERE name = 'song'")[0][0]), "x");
}

}  // namespace
