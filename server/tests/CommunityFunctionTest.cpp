// larkserver's community functions: a seeded community answering one
// session's request texts in order (accounts, sessions, users, avatars,
// friends, scores, messages and the rest, with their error codes), the
// passwords kept only as salted hashes, and the seeds' checks.
#include <gtest/gtest.h>
#include <httplib.h>

#include <memory>
#include <string>
#include <vector>

#include "server/core/Codec.h"
#include "server/routes/Community.h"
#include "server/testing/ServerFixture.h"

namespace {

using larkserver_test::ServerFixture;

const char* const kSeed = R"({
  "users": [
    {"name": "ann", "password": "pw-ann", "email": "ann@example.org", "country": "DE", "first_name": "Ann",
     "last_name": "Lee", "female": true, "birthday": "1990-01-02", "reputation": 42, "trophies": 10,
     "avatar_id": "av-ann", "image_time": "1700", "language": "en", "current_game": "7"},
    {"name": "bob", "password": "pw-bob", "country": "FR", "current_game": "7", "language": "fr"},
    {"name": "cat", "password": "pw-cat", "blocked": ["Banned", "Until May"]}
  ],
  "friends": [["ann", "bob"], ["ann", "cat"]],
  "scores": [{"user": "bob", "leaderboard": 1, "t": 1, "score": 1100},
             {"user": "cat", "leaderboard": 1, "t": 1, "score": 1200},
             {"user": "ann", "leaderboard": 1, "t": 1, "score": 900}],
  "avatars": [{"id": "av-ann", "picture": "iVBORw0KGgo="}]
})";

class CommunityFunctions : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.start()) << server.lastError();
        client = std::make_unique<httplib::Client>(server.servicesUrl());
        client->set_ca_cert_path(server.caFile());
        client->enable_server_certificate_verification(true);
    }
    void TearDown() override { EXPECT_TRUE(server.stop()) << server.errorOutput(); }

    bool Seed(const std::string& json) {
        Json::Value body;
        std::string error;
        return larkserver::ReadJson(json, body, error) && server.control("POST", "/community/seed", body);
    }
    std::string Ask(const std::string& text) {
        const auto answer = client->Get("/ope/community?b=" + larkserver::EncodeCommunityText(text) + "&v=1");
        return answer ? answer->body : "(no answer)";
    }

    ServerFixture server;
    std::unique_ptr<httplib::Client> client;
};

TEST_F(CommunityFunctions, ASeededCommunityAnswersASession) {
    ASSERT_TRUE(Seed(kSeed)) << server.lastError();
    const std::string avatars = server.servicesUrl() + "/community_avatars/";
    const std::string bob = "100002^bob^FR^0,0,0^0^0^7^0^fr^^^1";
    const std::string cat = "100003^cat^^0,0,0^0^0^^0^^^^0";
    const struct {
        std::string text;
        std::string reply;  // "*" stands for any run of bytes
    } steps[] = {
        {"f|15|i|7|u|ann|p|wrong|", "f|15|r|e|49|"},
        {"f|15|i|7|u||p|x|", "f|15|r|e|46|"},
        {"f|15|i|7|u|ann|p||", "f|15|r|e|47|"},
        {"f|15|i|7|u|cat|p|pw-cat|", "f|15|r|e|206|Banned|Until May|"},
        {"f|16|i|7|u|ann|", "f|16|r|e|49|"},
        {"f|81|i|7|u|ann", "f|81|r|e|49|"},
        {"f|15|i|7|u|ann|p|pw-ann|un|1|n|1|l|EN|ovlive|1|",
         "f|15|r|s|u|ann|t|*|un|100001|n|Ann|tk|*|tke|60|sid|*|"},
        {"f|16|i|7|u|ann|", "f|16|r|s|t|*|"},
        {"f|16|i|7|u|bob|", "f|16|r|e|49|"},
        // Accounts: a taken name suggests a free one; every piece is needed.
        {"f|11|i|7|u|ann|p|x|e|a@b|c|DE|ef|0|o|0|ovlive|1|", "f|11|r|e|48|u|ann1|"},
        {"f|11|i|7|u|dan|p|pw-dan|e|dan@example.org|c|US|ef|0|o|0|ovlive|1|", "f|11|r|s|u|dan|un|100004|"},
        {"f|11|i|7|u|eve|p|x|e|e@x|ef|0|o|0|ovlive|1|", "f|11|r|e|98|"},
        {"f|11|i|7|u|nameofeighteenchar|p|x|e|e@x|c|DE|ef|0|o|0|ovlive|1|", "f|11|r|e|98|"},
        // Users: the text without its closing pipe; e-mail and birthday only for their own user.
        {"f|81|i|7|u|ann",
         "f|81|r|s|un|100001|u|ann|e|ann@example.org|s|0|c|DE|d|av-ann|t|"
         "1700|"
         "r|42|fn|Ann|ln|Lee|g|1|b|1990-01-02|l|EN|tt|10|"},
        {"f|81|i|7|u|ann|n|bob|",
         "f|81|r|s|n|bob|un|100002|u|bob|e||s|0|c|FR|d||t||r|0|"
         "fn||"
         "ln||g|0|b||l|fr|tt|0|"},
        {"f|81|i|7", "f|81|r|e|98|"},
        {"f|81|i|7|un|999|", "f|81|r|e|67|"},
        {"f|53|i|7|u|ann|n|bob|nf|0|", "f|53|r|s|c|FR|"},
        {"f|52|i|7|u|nobody|", "f|52|r|s|"},
        // Avatars: the record with its address, the picture as "P" and Base64.
        {"f|70|i|7|u|ann|", "f|70|r|s|d|av-ann|t|1700|url|" + avatars + "av-ann|"},
        {"f|70|i|7|u|ann|un|100002|", "f|70|r|s|n|bob|d||t||url||"},
        {"f|101|i|7|u|ann|d|av-ann|", "f|101|r|s|PiVBORw0KGgo=|"},
        {"f|101|i|7|d|none|", "f|101|r|e|67|"},
        // Friends: records of twelve subfields, the flag set for those playing game 7.
        {"f|61|i|7|u|ann|s|0|c|10|hp|0|avt|1|", "f|61|r|s|l|2|2|" + bob + "|" + cat + "|"},
        {"f|61|i|7|u|ann|s|0|c|10|hp|1|avt|0|", "f|61|r|s|l|1|1|" + bob + "|"},
        {"f|61|i|7|u|ann|s|1|c|1|hp|0|avt|0|", "f|61|r|s|l|1|2|" + cat + "|"},
        {"f|59|i|7|u|ann|n|zed|", "f|59|r|e|67|"},
        {"f|59|i|7|u|ann|n|dan|m|hi|", "f|59|r|s|"},
        {"f|61|i|7|u|ann|s|0|c|0|hp|0|avt|0|", "f|61|r|s|l|3|3|" + bob + "|" + cat + "|100004^dan^US^*"},
        // Scores: the best one counts; rank lists with and without the extra column.
        {"f|110|i|7|u|ann|l|1|t|1|s|1500|", "f|110|r|s|s|1500|r|1|"},
        {"f|110|i|7|u|ann|l|1|t|1|s|10|", "f|110|r|s|s|1500|r|1|"},
        {"f|111|i|7|u|ann|p|10|t|1|x|0|c|1|l|1|",
         "f|111|r|s|y|1|ann|DE|1500|1|ann|DE|1500|2|cat||1200|3|bob|"
         "FR|1100|"},
        {"f|111|i|7|u|ann|p|3|t|1|x|2|c|0|l|1|", "f|111|r|s|y|1|ann|1500|3|bob|1100|"},
        {"f|12|i|7|u|ann|p|10|t|2|x|0|c|0|l|1|", "f|12|r|s|n|"},
        {"f|0|i|7|u|ann|t|1|s|5|", "f|0|r|s|s|5|r|1|"},
        // Messages, trophies, presence, device report, wall, push information.
        {"f|77|i|7|u|ann|t|2|l|Hi|o|Hello|n|bob|", "f|77|r|s|"},
        {"f|77|i|7|u|ann|t|2|l|Hi|o|Hello|n|zed|", "f|77|r|e|67|"},
        {"f|85|i|7|u|ann|t|3,4|", "f|85|r|s|"},
        {"f|85|i|7|u|ann|t|3,x|", "f|85|r|e|98|"},
        {"f|81|i|7|u|ann|un|100001|", "*|tt|12|"},
        {"f|97|i|7|u|ann|a|1|", "f|97|r|e|98|"},
        {"f|97|i|7|u|ann|a|3|", "f|97|r|s|"},
        {"f|115|i|7|u|Orvelle|d|Phone|mac|m1|s|free|l|EN|", "f|115|r|s|"},
        {"f|128|i|7|u|ann|m|Hello wall|", "f|128|r|s|"},
        {"f|83|i|7|u|ann|t|0|",
         "f|83|r|s|127.0.0.1|" + std::to_string(server.httpsPort()) + "|sandbox|0|ann|100001||"},
        {"f|17|i|7|u|ann|", "f|17|r|s|"},
        {"f|16|i|7|u|ann|", "f|16|r|e|49|"},
        {"f|15|u|ann|", "f|15|r|e|98|"},
    };
    for (const auto& step : steps) {
        const std::string reply = Ask(step.text);
        EXPECT_TRUE(larkserver::GlobMatch(step.reply, reply)) << step.text << "\n  answered " << reply;
    }
    EXPECT_EQ(
        server.sql("SELECT s.name, r.name, m.kind, m.subject, m.body FROM community_messages m"
                   " JOIN community_users s ON s.id = m.sender JOIN community_users r ON r.id = m.recipient"),
        (std::vector<std::vector<std::string>>{{"ann", "bob", "2", "Hi", "Hello"}}));
    EXPECT_EQ(server.sql("SELECT state FROM community_users WHERE name = 'ann'"),
              (std::vector<std::vector<std::string>>{{"3"}}));
    EXPECT_EQ(server.sql("SELECT device, mac, edition, language FROM community_devices"),
              (std::vector<std::vector<std::string>>{{"Phone", "m1", "free", "EN"}}));
    EXPECT_EQ(server.sql("SELECT message FROM community_wall"),
              (std::vector<std::vector<std::string>>{{"Hello wall"}}));
    // The avatar's address serves its bytes.
    const auto picture = client->Get("/community_avatars/av-ann");
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->body, std::string("\x89PNG\r\n\x1a\n", 8));
}

TEST_F(CommunityFunctions, PasswordsAreKeptAsSaltedHashes) {
    ASSERT_TRUE(
        Seed(R"({"users": [{"name": "ann", "password": "same"}, {"name": "bob", "password": "same"}]})"));
    const auto rows = server.sql("SELECT password FROM community_users ORDER BY name");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_NE(rows[0][0], rows[1][0]) << "each account its own salt, so the same password hashes apart";
    EXPECT_TRUE(larkserver::GlobMatch("pbkdf2-sha256$*$*$*", rows[0][0])) << rows[0][0];
    EXPECT_EQ(rows[0][0].size(), std::string("pbkdf2-sha256$20000$").size() + 32 + 1 + 64) << rows[0][0];
    EXPECT_EQ(server.sql("SELECT count(*) FROM community_users WHERE password LIKE '%same%'"),
              (std::vector<std::vector<std::string>>{{"0"}}));
    EXPECT_TRUE(larkserver::GlobMatch("f|15|r|s|*", Ask("f|15|i|7|u|bob|p|same|")));
    EXPECT_EQ(Ask("f|15|i|7|u|bob|p|Same|"), "f|15|r|e|49|");
}

TEST_F(CommunityFunctions, SeedsAreChecked) {
    for (const char* bad : {
             R"({"people": []})",
             R"({"users": [{"name": "ann"}]})",
             R"({"users": [{"name": "a|b", "password": "x"}]})",
             R"({"users": [{"name": "nameofeighteenchar", "password": "x"}]})",
             R"({"users": [{"name": "ann", "password": "x", "reputation": "high"}]})",
             R"({"users": [{"name": "ann", "password": "x", "blocked": ["one"]}]})",
             R"({"users": [{"name": "ann", "password": "x"}, {"name": "ann", "password": "y"}]})",
             R"({"friends": [["ann", "bob"]]})",
             R"({"scores": [{"user": "nobody", "score": 1}]})",
             R"({"avatars": [{"id": "a", "picture": "not base64!"}]})",
             R"({"users": {}})",
         })
        EXPECT_FALSE(Seed(bad)) << bad;
    EXPECT_EQ(server.sql("SELECT count(*) FROM community_users"),
              (std::vector<std::vector<std::string>>{{"0"}}))
        << "a refused seed stores nothing";
}

}  // namespace
