// The storage service's profile routes in this process, over a data file of
// the test's own: one profile object per account written whole, merged and
// by selector, who may write and read it, its visibility, and the matchers
// with what their matches and the profile list answer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/core/Codec.h"
#include "server/routes/Auth.h"
#include "server/routes/Routes.h"
#include "server/tests/RouteTestSupport.h"

namespace {

using namespace larkserver;

class ProfileRoutes : public larkserver_test::RouteTest {
protected:
    void SetUp() override {
        std::vector<SchemaStep> steps = AuthSchema();
        const std::vector<SchemaStep> profiles = ProfileSchema();
        steps.insert(steps.end(), profiles.begin(), profiles.end());
        Open(steps, {AddAuthRoutes, AddProfileRoutes});
        for (const char* credential : {"corvale:ann", "corvale:bob", "corvale:cid", "corvale:dan"})
            ASSERT_EQ(
                Send("PUT", std::string("/accounts/") + credential, R"({"password":"pw"})", Listener::Control)
                    .status,
                200);
    }
    std::string TokenOf(const std::string& user, const std::string& scope = "storage") {
        const std::string token = Token("corvale:" + user, "pw", scope);
        EXPECT_EQ(token.size(), 64u) << user;
        return token;
    }
    // The stored profile of the user's account and its visibility, or "(none)".
    std::string Stored(const std::string& user) {
        std::vector<SqlRow> rows;
        std::string error;
        EXPECT_TRUE(
            store.Run("SELECT profile, visibility FROM storage_profiles JOIN auth_credentials USING "
                      "(account) WHERE credential = ?1",
                      {"corvale:" + user}, &rows, error))
            << error;
        return rows.empty() ? "(none)" : SqlText(rows[0][0]) + " " + SqlText(rows[0][1]);
    }
    static std::string Form(const std::string& token, const std::string& object,
                            const std::string& more = "") {
        return "access_token=" + token + "&object=" + UrlEncode(object) + more;
    }
};

TEST_F(ProfileRoutes, OneObjectPerAccountWrittenWholeMergedAndByMember) {
    const std::string ann = TokenOf("ann");
    const std::string bob = TokenOf("bob");
    const std::string visibility = UrlEncode(R"({"visibility":"public_write"})");
    struct Case {
        const char* name;
        std::string method, target, form;
        int status;
        std::string stored;  // ann's afterwards
    };
    const Case cases[] = {
        {"a new profile, private unless told", "POST", "/profiles/me/myprofile",
         Form(ann, "{\n\t\"level\" : 1,\n\t\"xp\" : 5\n}\n"), 200, R"({"level":1,"xp":5} private)"},
        {"a merge", "POST", "/profiles/me/myprofile", Form(ann, R"({"xp":7,"_x":"y"})", "&operation=merge"),
         200, R"({"_x":"y","level":1,"xp":7} private)"},
        {"a replacement", "POST", "/profiles/me/myprofile", Form(ann, R"({"level":2})"), 200,
         R"({"level":2} private)"},
        {"a member", "POST", "/profiles/me/myprofile/level", Form(ann, "5\n"), 200, R"({"level":5} private)"},
        {"a member merged", "POST", "/profiles/me/myprofile/inventory",
         Form(ann, R"({"cash":3})", "&operation=merge"), 200,
         R"({"inventory":{"cash":3},"level":5} private)"},
        {"and merged again", "POST", "/profiles/me/myprofile/inventory",
         Form(ann, R"({"coins":4})", "&operation=merge"), 200,
         R"({"inventory":{"cash":3,"coins":4},"level":5} private)"},
        {"another account, private", "POST", "/profiles/corvale:ann/myprofile", Form(bob, R"({"xp":1})"), 403,
         R"({"inventory":{"cash":3,"coins":4},"level":5} private)"},
        {"made writable", "POST", "/profiles/me/myprofile/visibility",
         "access_token=" + ann + "&visibility=" + visibility, 200,
         R"({"inventory":{"cash":3,"coins":4},"level":5} public_write)"},
        {"another account merges", "POST", "/profiles/corvale%3Aann/myprofile",
         Form(bob, R"({"xp":1})", "&operation=merge"), 200,
         R"({"inventory":{"cash":3,"coins":4},"level":5,"xp":1} public_write)"},
        {"a merge goes into a nested object", "POST", "/profiles/me/myprofile",
         Form(ann, R"({"inventory":{"coins":6,"bench":0}})", "&operation=merge"), 200,
         R"({"inventory":{"bench":0,"cash":3,"coins":6},"level":5,"xp":1} public_write)"},
        {"and a whole write replaces it", "POST", "/profiles/me/myprofile/inventory",
         Form(ann, R"({"cash":3,"coins":4})"), 200,
         R"({"inventory":{"cash":3,"coins":4},"level":5,"xp":1} public_write)"},
        {"but keeps its visibility", "POST", "/profiles/corvale:ann/myprofile",
         Form(bob, R"({"xp":2})", "&visibility=private"), 403,
         R"({"inventory":{"cash":3,"coins":4},"level":5,"xp":1} public_write)"},
        {"a whole profile that is no object", "POST", "/profiles/me/myprofile", Form(ann, "[1]"), 400,
         R"({"inventory":{"cash":3,"coins":4},"level":5,"xp":1} public_write)"},
        {"a member that is no JSON", "POST", "/profiles/me/myprofile/level", Form(ann, "five"), 400,
         R"({"inventory":{"cash":3,"coins":4},"level":5,"xp":1} public_write)"},
        {"an unknown operation", "POST", "/profiles/me/myprofile", Form(ann, "{}", "&operation=add"), 400,
         R"({"inventory":{"cash":3,"coins":4},"level":5,"xp":1} public_write)"},
        {"an unknown visibility", "POST", "/profiles/me/myprofile", Form(ann, "{}", "&visibility=secret"),
         400, R"({"inventory":{"cash":3,"coins":4},"level":5,"xp":1} public_write)"},
        {"a visibility document that is no document", "POST", "/profiles/me/myprofile/visibility",
         "access_token=" + ann + "&visibility=public", 400,
         R"({"inventory":{"cash":3,"coins":4},"level":5,"xp":1} public_write)"},
        {"no such owner", "POST", "/profiles/corvale:eve/myprofile", Form(ann, "{}"), 404,
         R"({"inventory":{"cash":3,"coins":4},"level":5,"xp":1} public_write)"},
        {"no token", "POST", "/profiles/me/myprofile", Form("", "{}"), 401,
         R"({"inventory":{"cash":3,"coins":4},"level":5,"xp":1} public_write)"},
        {"a token without the scope", "POST", "/profiles/me/myprofile", Form(TokenOf("ann", "social"), "{}"),
         403, R"({"inventory":{"cash":3,"coins":4},"level":5,"xp":1} public_write)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Answer answer = Send(c.method, c.target, c.form);
        EXPECT_EQ(answer.status, c.status) << answer.body;
        EXPECT_EQ(Stored("ann"), c.stored);
    }

    // Reads: fields picked, one member, the visibility, what is missing.
    EXPECT_EQ(
        Send("GET", "/profiles/corvale:ann/myprofile?access_token=" + bob + "&include_fields=level,xp").body,
        R"({"level":5,"xp":1})");
    EXPECT_EQ(Send("GET", "/profiles/me/myprofile/level?access_token=" + ann).body, R"({"level":5})");
    EXPECT_EQ(Send("GET", "/profiles/me/myprofile/none?access_token=" + ann).status, 404);
    EXPECT_EQ(Send("GET", "/profiles/me/myprofile/visibility?access_token=" + ann).body,
              R"({"visibility":"public_write"})");
    EXPECT_EQ(Send("GET", "/profiles/me/myprofile?access_token=" + bob).status, 404) << "bob has none";
    // Deletion is the caller's own profile only.
    EXPECT_EQ(Send("POST", "/profiles/me/myprofile/delete", "access_token=" + bob).status, 404);
    EXPECT_EQ(Send("POST", "/profiles/me/myprofile/delete", "access_token=" + ann).status, 200);
    EXPECT_EQ(Stored("ann"), "(none)");
    EXPECT_EQ(Send("POST", "/profiles/me/myprofile/delete", "access_token=" + ann).status, 404);
    EXPECT_EQ(Send("GET", "/profiles/me/myprofile/visibility?access_token=" + ann).status, 404);
    EXPECT_EQ(Send("GET", "/profiles/me/myprofile?access_token=" + ann).status, 404);
}

TEST_F(ProfileRoutes, MatchersFindOtherPlayersReadableProfiles) {
    const struct {
        const char* user;
        const char* profile;
        const char* visibility;
    } players[] = {
        {"ann", R"({"level":3,"country":"FR"})", "public"},
        {"bob", R"({"level":3,"country":"DE","tag":1})", "public"},
        {"cid", R"({"level":3})", "private"},
        {"dan", R"({"level":4})", "public_write"},
    };
    for (const auto& player : players)
        ASSERT_EQ(
            Send("POST", "/profiles/me/myprofile",
                 Form(TokenOf(player.user), player.profile, std::string("&visibility=") + player.visibility))
                .status,
            200)
            << player.user;
    SeedScopes("corvale:cid", "storage_admin");
    const std::string admin = "access_token=" + TokenOf("cid", "storage_admin");
    const std::string dan = "access_token=" + TokenOf("dan");
    const std::string level3 = "&condition=" + UrlEncode(R"({"level":3})");
    struct Case {
        const char* name;
        std::string method, target, form;
        int status;
        std::string body;  // compared when not empty
    };
    const Case cases[] = {
        {"a matcher without the admin scope", "POST", "/profiles/matchers/m", dan + level3, 403, ""},
        {"a condition that is no object", "POST", "/profiles/matchers/m", admin + "&condition=level%3E3", 400,
         ""},
        {"a matcher", "POST", "/profiles/matchers/m", admin + level3, 200, "{}"},
        {"the list", "GET", "/profiles/matchers?" + admin, "", 200,
         R"([{"condition":{"level":3},"name":"m"}])"},
        {"the list without the admin scope", "GET", "/profiles/matchers?" + dan, "", 403, ""},
        {"others, readable, by account", "GET", "/profiles/matchers/m/matches?" + dan, "", 200,
         R"([{"country":"FR","credential":"corvale:ann","level":3},)"
         R"({"country":"DE","credential":"corvale:bob","level":3,"tag":1}])"},
        {"never the caller", "GET", "/profiles/matchers/m/matches?access_token=" + TokenOf("ann"), "", 200,
         R"([{"country":"DE","credential":"corvale:bob","level":3,"tag":1}])"},
        {"a limit and fields", "GET",
         "/profiles/matchers/m/matches?" + dan + "&limit=1&include_fields=country", "", 200,
         R"([{"country":"FR","credential":"corvale:ann"}])"},
        {"an extra field with a value", "GET", "/profiles/matchers/m/matches?" + dan + "&country=DE", "", 200,
         R"([{"country":"DE","credential":"corvale:bob","level":3,"tag":1}])"},
        {"an extra field without one", "GET", "/profiles/matchers/m/matches?" + dan + "&tag", "", 200,
         R"([{"country":"DE","credential":"corvale:bob","level":3,"tag":1}])"},
        {"a number compared as its text", "GET", "/profiles/matchers/m/matches?" + dan + "&tag=2", "", 200,
         "[]"},
        {"a limit that is no count", "GET", "/profiles/matchers/m/matches?" + dan + "&limit=-1", "", 400, ""},
        {"an unknown matcher", "GET", "/profiles/matchers/n/matches?" + dan, "", 404, ""},
        {"profiles in the order asked, the unreadable left out", "GET",
         "/profiles?" + dan +
             "&credentials=corvale:bob,corvale:cid,corvale:eve,corvale:ann&include_fields=level",
         "", 200, R"([{"credential":"corvale:bob","level":3},{"credential":"corvale:ann","level":3}])"},
        {"no credentials", "GET", "/profiles?" + dan, "", 200, "[]"},
        {"a deletion without the admin scope", "POST", "/profiles/matcher/m/delete", dan, 403, ""},
        {"the deletion", "POST", "/profiles/matcher/m/delete", admin, 200, "{}"},
        {"and again", "POST", "/profiles/matcher/m/delete", admin, 404, ""},
        {"the list, empty", "GET", "/profiles/matchers?" + admin, "", 200, "[]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Answer answer = Send(c.method, c.target, c.form);
        EXPECT_EQ(answer.status, c.status) << answer.body;
        if (!c.body.empty()) {
            EXPECT_EQ(answer.body, c.body);
        }
    }
}

}  // namespace
