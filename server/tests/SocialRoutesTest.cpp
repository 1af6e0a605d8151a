// The social-graph routes in process: the scope each kind of change wants,
// who may change what, and what the routes refuse to store.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/routes/Routes.h"
#include "server/tests/RouteTestSupport.h"

namespace {

using namespace larkserver;

class SocialRoutes : public larkserver_test::RouteTest {
protected:
    void SetUp() override {
        std::vector<SchemaStep> steps = AuthSchema();
        const std::vector<SchemaStep> social = SocialSchema();
        steps.insert(steps.end(), social.begin(), social.end());
        Open(steps, {AddSocialRoutes, AddAuthRoutes});  // the server's order
        for (const char* credential : {"corvale:ann", "corvale:bob"})
            ASSERT_EQ(
                Send("PUT", std::string("/accounts/") + credential, R"({"password":"pw"})", Listener::Control)
                    .status,
                200);
        ASSERT_FALSE(Token("corvale:ann", "pw", "social social_group social_event social_trophies").empty());
    }
    int Post(const std::string& path, const std::string& token, const std::string& form = "") {
        return Send("POST", path, "access_token=" + token + form).status;
    }
};

TEST_F(SocialRoutes, ChangesWantTheirScopesAndTheirOwners) {
    const std::string all = Token("corvale:ann", "pw", "social social_group social_event social_trophies");
    const std::string social = Token("corvale:ann", "pw", "social");
    const std::string none = Token("corvale:ann", "pw", "");
    const std::string bob = Token("corvale:bob", "pw", "social social_group");
    ASSERT_EQ(Post("/groups", all, "&name=K&group_id=k1&membership=private"), 200);
    ASSERT_EQ(Post("/events", all, "&name=Race"), 200);
    ASSERT_EQ(Post("/events/e1/awards", social, "&start_rank=1&end_rank=3&gifts=gold"), 200);
    ASSERT_EQ(Post("/accounts/me/connections/friend", all, "&target_credential=corvale%3Abob"), 200);
    struct Case {
        const char* name;
        std::string path;
        std::string token;
        std::string form;
        int status;
    };
    const Case cases[] = {
        {"no token", "/accounts/me/status_line", "", "&status_line=x", 401},
        {"a group with social alone", "/groups", social, "&name=N", 403},
        {"a group update by another account", "/groups/k1", bob, "&name=N", 403},
        {"a member of a private group from another than its owner", "/groups/k1/members", bob,
         "&credential=corvale%3Abob", 403},
        {"a group deletion by another account", "/groups/k1/delete", bob, "", 403},
        {"an event with social alone", "/events", social, "&name=N", 403},
        {"a trophy with social alone", "/accounts/me/trophies", social, "&trophy_id=t", 403},
        {"a trophy to another account", "/accounts/corvale:bob/trophies", all, "&trophy_id=t", 403},
        {"a connection with any scope", "/accounts/me/connections/friend", none,
         "&target_credential=corvale%3Abob", 403},
        {"a request of another account answered", "/accounts/me/requests/1/accept", all, "", 404},
        {"a sent request cancelled with any token", "/accounts/me/requests/sent/1/cancel", none, "", 200},
        {"an award deleted with any token", "/events/e1/awards/1/delete", none, "", 200},
        {"an award from rank 0", "/events/e1/awards", social, "&start_rank=0&end_rank=3", 400},
        {"an unknown membership kind", "/groups", all, "&name=N&membership=secret", 400},
        {"a connection to oneself", "/accounts/me/connections/friend", all,
         "&target_credential=corvale%3Aann", 400},
        {"an unknown connection type", "/accounts/me/connections/enemy", all,
         "&target_credential=corvale%3Abob", 404},
        {"a wall of an unknown kind", "/planets/p1/wall", all, "&text=hi", 404},
        {"a wall of a missing group", "/groups/none/wall", all, "&text=hi", 404},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Post(c.path, c.token, c.form), c.status);
    }
    EXPECT_TRUE(Rows("SELECT * FROM social_trophies").empty());
    EXPECT_EQ(Rows("SELECT * FROM social_groups").size(), 1u);
    EXPECT_EQ(SqlText(Rows("SELECT status FROM social_requests WHERE id = 1")[0][0]), "cancelled");
}

TEST_F(SocialRoutes, ImportsNeedTheDeclaredSecret) {
    EXPECT_EQ(
        Send("PUT", "/social/imports/facebook:7", R"({"friends":["corvale:bob"]})", Listener::Control).status,
        400);
    ASSERT_EQ(Send("PUT", "/social/imports/facebook:7", R"({"secret":"s3","friends":["corvale:bob","x:y"]})",
                   Listener::Control)
                  .status,
              200);
    EXPECT_EQ(SqlText(Rows("SELECT secret_hash FROM social_imports")[0][0]).size(), 64u)
        << "kept as its hash";
    const std::string token = Token("corvale:ann", "pw", "social");
    EXPECT_EQ(Post("/accounts/me/import", token, "&from_credential=facebook%3A7&secret=s4"), 401);
    EXPECT_EQ(Post("/accounts/me/import", token, "&from_credential=facebook%3A8&secret=s3"), 404);
    const Answer imported = Send("POST", "/accounts/me/import",
                                 "access_token=" + token + "&from_credential=facebook%3A7&secret=s3");
    EXPECT_EQ(imported.status, 200);
    EXPECT_EQ(imported.body, R"([{"credential":"corvale:bob","type":"friend"}])");
    EXPECT_EQ(Rows("SELECT * FROM social_connections").size(), 2u) << "both ways";
}

}  // namespace
