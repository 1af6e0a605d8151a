// The simulated VK of larkserver: the profiles getProfiles answers (fields,
// order, pictures at their addresses), its errors (a uid that is no number,
// an unknown or expired token, no uids), and the OAuth pages: the sign-in
// page, the redirect with a live token for a signed-in browser, the checks of
// the authorize parameters, and the logout that signs the browser out.
#include <gtest/gtest.h>
#include <httplib.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "server/core/Codec.h"
#include "server/testing/ServerFixture.h"

namespace {

using larkserver_test::ServerFixture;

Json::Value VkRouteParse(const std::string& text) {
    Json::Value value;
    std::string error;
    EXPECT_TRUE(larkserver::ReadJson(text, value, error)) << text;
    return value;
}

// The value of `key` in a "k=v&k=v" fragment; empty when absent.
std::string FragmentValue(const std::string& fragment, const std::string& key) {
    const std::string prefix = key + "=";
    std::size_t at = 0;
    while (at <= fragment.size()) {
        std::size_t end = fragment.find('&', at);
        if (end == std::string::npos) end = fragment.size();
        if (fragment.compare(at, prefix.size(), prefix) == 0)
            return fragment.substr(at + prefix.size(), end - at - prefix.size());
        at = end + 1;
    }
    return {};
}

class VkRoutes : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.start()) << server.lastError();
        client = std::make_unique<httplib::Client>(server.servicesUrl());
        client->set_ca_cert_path(server.caFile());
        client->enable_server_certificate_verification(true);
        ASSERT_TRUE(server.control("POST", "/simnet/vk/seed", VkRouteParse(R"({
            "accounts": [{"id": "11", "handle": "ann", "name": "Ann Lee", "gender": "female",
                          "birthday": "2.1.1990", "country": 1},
                         {"id": "12", "handle": "ben", "name": "Terror Ann", "gender": "male"},
                         {"id": "13", "name": "Cy"}],
            "sign_ins": [{"app": "77", "account": "11"}]})")))
            << server.lastError();
        ASSERT_TRUE(server.putPicture("vk", "11", "JPEG ann"));
    }
    void TearDown() override { EXPECT_TRUE(server.stop()) << server.errorOutput(); }

    std::string Blank() const { return server.servicesUrl() + "/vk/blank.html"; }
    httplib::Result Authorize(const std::string& app, const std::string& redirect,
                              const std::string& type = "token") {
        return client->Get("/vk/oauth/authorize?client_id=" + larkserver::UrlEncode(app) +
                           "&scope=friends,wall&redirect_uri=" + larkserver::UrlEncode(redirect) +
                           "&display=touch&response_type=" + type);
    }
    // A token from the signed-in browser's redirect for application 77.
    std::string SignedInToken() {
        const auto answer = Authorize("77", Blank());
        if (!answer || answer->status != 302) return {};
        return FragmentValue(answer->body.substr(answer->body.find('#') + 1), "access_token");
    }
    Json::Value Profiles(const std::string& query) {
        const auto answer = client->Get("/vk/method/getProfiles?" + query);
        EXPECT_TRUE(answer && answer->status == 200) << query;
        return answer ? VkRouteParse(answer->body) : Json::Value();
    }

    ServerFixture server;
    std::unique_ptr<httplib::Client> client;
};

TEST_F(VkRoutes, ProfilesCarryTheFieldsAskedInTheOrderAsked) {
    const Json::Value all =
        Profiles("uids=13%2C99%2C12%2C11&fields=uid,first_name,last_name,sex,bdate,country,photo,photo_big");
    ASSERT_EQ(all["response"].size(), 3u) << "the unknown 99 is left out";
    const Json::Value& cy = all["response"][0];
    EXPECT_EQ(cy["uid"].asInt(), 13);
    EXPECT_EQ(cy["first_name"].asString(), "Cy");
    EXPECT_EQ(cy["last_name"].asString(), "");
    EXPECT_EQ(cy["sex"].asInt(), 0);
    EXPECT_FALSE(cy.isMember("photo")) << "no picture, no photo members";
    EXPECT_FALSE(cy.isMember("country"));
    const Json::Value& ben = all["response"][1];
    EXPECT_EQ(ben["first_name"].asString(), "Terror");
    EXPECT_EQ(ben["last_name"].asString(), "Ann");
    EXPECT_EQ(ben["sex"].asInt(), 2);
    const Json::Value& ann = all["response"][2];
    EXPECT_EQ(ann["sex"].asInt(), 1);
    EXPECT_EQ(ann["bdate"].asString(), "2.1.1990");
    EXPECT_EQ(ann["country"].asInt(), 1);
    EXPECT_FALSE(ann.isMember("photo_medium")) << "not asked";
    EXPECT_EQ(ann["photo_big"].asString(), server.servicesUrl() + "/vk/photos/11/200");

    const Json::Value names = Profiles("uids=11&fields=first_name,last_name");
    EXPECT_EQ(names["response"][0].getMemberNames(),
              (std::vector<std::string>{"first_name", "last_name", "uid"}));

    const std::string photo = ann["photo"].asString();
    ASSERT_EQ(photo.rfind(server.servicesUrl(), 0), 0u) << photo;
    const auto picture = client->Get(photo.substr(server.servicesUrl().size()));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->status, 200);
    EXPECT_EQ(picture->body, "JPEG ann");
    EXPECT_EQ(client->Get("/vk/photos/11/75")->status, 404) << "no such size";
    EXPECT_EQ(client->Get("/vk/photos/12/50")->status, 404) << "no picture";
}

TEST_F(VkRoutes, MethodErrorsAreVkErrorObjects) {
    struct Case {
        std::string query;
        int code;
    };
    const Case cases[] = {
        {"uids=11,a%26b%3Dc&fields=sex", 113},
        {"uids=11&access_token=0123456789abcdef0123456789abcdef", 5},
        {"fields=sex", 100},
        {"uids=&fields=sex", 100},
    };
    for (const Case& c : cases) {
        const Json::Value answer = Profiles(c.query);
        EXPECT_EQ(answer["error"]["error_code"].asInt(), c.code) << c.query;
        EXPECT_TRUE(answer["error"]["error_msg"].isString()) << c.query;
        EXPECT_FALSE(answer.isMember("response")) << c.query;
    }

    const std::string token = SignedInToken();
    ASSERT_EQ(token.size(), 32u);
    const Json::Value own = Profiles("fields=sex&access_token=" + token);
    ASSERT_EQ(own["response"].size(), 1u) << "no uids: the token's own account";
    EXPECT_EQ(own["response"][0]["uid"].asInt(), 11);
    ASSERT_TRUE(server.shiftClock(86400 * 1000LL - 1000));
    EXPECT_TRUE(Profiles("uids=12&access_token=" + token).isMember("response")) << "still live";
    ASSERT_TRUE(server.shiftClock(1000));
    EXPECT_EQ(Profiles("uids=12&access_token=" + token)["error"]["error_code"].asInt(), 5) << "expired";
}

TEST_F(VkRoutes, AuthorizeRedirectsASignedInBrowserWithALiveToken) {
    const int64_t before = server.clockNow();
    const auto answer = Authorize("77", Blank());
    const int64_t after = server.clockNow();
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer->status, 302);
    EXPECT_EQ(answer->get_header_value("Location"), answer->body);
    ASSERT_EQ(answer->body.rfind(Blank() + "#", 0), 0u) << answer->body;
    const std::string fragment = answer->body.substr(Blank().size() + 1);
    EXPECT_EQ(FragmentValue(fragment, "access_token").size(), 32u);
    EXPECT_EQ(FragmentValue(fragment, "expires_in"), "86400");
    EXPECT_EQ(FragmentValue(fragment, "user_id"), "11");

    Json::Value store;
    ASSERT_TRUE(server.control("GET", "/simnet/vk/store", Json::Value(), &store));
    ASSERT_EQ(store["sessions"].size(), 1u);
    EXPECT_EQ(store["sessions"][0]["account"].asString(), "11");
    EXPECT_EQ(store["sessions"][0]["app"].asString(), "77");
    EXPECT_GE(store["sessions"][0]["expires_ms"].asInt64(), before + 86400 * 1000LL);
    EXPECT_LE(store["sessions"][0]["expires_ms"].asInt64(), after + 86400 * 1000LL);
    EXPECT_TRUE(store["accounts"][0]["uses_app"].asBool()) << "the account now uses the application";
    EXPECT_EQ(store["accounts"][0]["country"].asInt(), 1);
    EXPECT_EQ(store["permissions"][0]["permissions"], VkRouteParse(R"(["friends", "wall"])"));
    EXPECT_EQ(store["sign_ins"], VkRouteParse(R"([{"app": "77", "account": "11"}])"));

    // Nobody signed in for another application: the sign-in page, which names no token key.
    const auto page = Authorize("78", Blank());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_NE(page->body.find("<form"), std::string::npos);
    EXPECT_EQ(page->body.find("access_token"), std::string::npos);
    EXPECT_NE(page->body.find("value=\"" + Blank() + "\""), std::string::npos) << "the redirect goes along";
    EXPECT_NE(Authorize("<\"78\">", Blank())->body.find("&lt;&quot;78&quot;&gt;"), std::string::npos)
        << "values are escaped in the page";

    for (const auto& [app, redirect, type] :
         {std::tuple<std::string, std::string, std::string>{"", Blank(), "token"},
          {"77", Blank(), "code"},
          {"77", "https://elsewhere.example/blank.html", "token"},
          {"77", Blank() + "#x", "token"}}) {
        const auto refused = Authorize(app, redirect, type);
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->status, 400) << app << " " << redirect << " " << type;
        EXPECT_TRUE(VkRouteParse(refused->body)["error"].isString());
    }
    EXPECT_EQ(client->Get("/vk/blank.html")->status, 200);
}

TEST_F(VkRoutes, LogoutSignsTheBrowserOutOfTheApplication) {
    const auto out = client->Get("/vk/oauth/logout?client_id=77");
    ASSERT_TRUE(out);
    EXPECT_EQ(out->status, 200);
    const auto page = Authorize("77", Blank());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200) << "signed out: the sign-in page";
    EXPECT_EQ(client->Get("/vk/oauth/logout?client_id=")->status, 200)
        << "no application: nothing to sign out";
}

}  // namespace
