// The community routes of larkserver: the request-text codec, the
// configuration route's checks and answer, the per-function scripts of the
// community route, the kept texts and the log file, both masked.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "master_libs/Kesto/testing/TempDir.h"
#include "server/core/Codec.h"
#include "server/routes/Community.h"
#include "server/testing/ServerFixture.h"

namespace {

using larkserver_test::ServerFixture;
using namespace larkserver;

TEST(CommunityText, DecodesOnlyWhatTheEncoderWrites) {
    for (const std::string& text : {std::string(), std::string("f"), std::string("f|"), std::string("f|1|"),
                                    std::string("f|1|i|41527|v|1.0.0a|"), std::string("\0\xff\x80", 3)}) {
        std::string back;
        const std::string encoded = EncodeCommunityText(text);
        EXPECT_TRUE(DecodeCommunityText(encoded, back)) << encoded;
        EXPECT_EQ(back, text);
    }
    EXPECT_EQ(EncodeCommunityText("f|1|i|41527|v|1.0.0a|"), "cnNCyb6Vq4JDoS3VsnNCk0ZBm46V0");
    std::string ignored;
    // 4k symbols, too short, a stray symbol, fill bits set, a wrong closing symbol.
    for (const char* bad : {"cnNC", "c", "0", "cn!", "0z", "00001", "0000-"})
        EXPECT_FALSE(DecodeCommunityText(bad, ignored)) << bad;

    std::vector<std::string> fields;
    EXPECT_TRUE(SplitCommunityText("f|15|i|7|u|ann|p|s3cret|", fields));
    EXPECT_EQ(MaskCommunityText(fields), "f|15|i|7|u|ann|p|***|");
    EXPECT_TRUE(SplitCommunityText("f|111|i|7|u|ann|p|10|", fields));
    EXPECT_EQ(MaskCommunityText(fields), "f|111|i|7|u|ann|p|10|") << "a rank list's \"p\" is its last row";
    for (const char* bad : {"f|15|i|7|u|", "f|15|i|7", "g|15|", "f|x|", "f||", ""})
        EXPECT_FALSE(SplitCommunityText(bad, fields)) << bad;
}

class CommunityRoutes : public ::testing::Test {
protected:
    void SetUp() override {
        larkserver_test::StartOptions options;
        options.logFile = true;
        ASSERT_TRUE(server.start(options)) << server.lastError();
        client = std::make_unique<httplib::Client>(server.servicesUrl());
        client->set_ca_cert_path(server.caFile());
        client->enable_server_certificate_verification(true);
        client->set_read_timeout(10, 0);
    }
    void TearDown() override { EXPECT_TRUE(server.stop()) << server.errorOutput(); }

    httplib::Result Get(const std::string& path, const std::string& text, const std::string& version = "") {
        std::string target = path + "?b=" + EncodeCommunityText(text);
        if (!version.empty()) target += "&v=" + version;
        return client->Get(target);
    }
    bool Script(const std::string& json) {
        Json::Value body;
        std::string error;
        return ReadJson(json, body, error) && server.control("POST", "/community/scripts", body);
    }

    ServerFixture server;
    std::unique_ptr<httplib::Client> client;
};

TEST_F(CommunityRoutes, TheConfigurationAnswersItsTableToItsOwnText) {
    auto answer = Get("/ope/ServerConfig.php", "f|1|i|41527|v|1.0.0a|");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(answer->body, "f|1|r|s|VonderURL|" + server.servicesUrl() +
                                "/ope/community|type|1|VonderPHPVerNo|1|latest|1.0.0|min|1.0.0|");
    Json::Value entries(Json::objectValue);
    entries["min"] = Json::Value();
    entries["latest"] = "2.0.0";
    entries["extra"] = "x";
    entries["VonderURL"] = "https://127.0.0.1:1/elsewhere";
    Json::Value body(Json::objectValue);
    body["entries"] = entries;
    ASSERT_TRUE(server.control("PUT", "/community/config", body)) << server.lastError();
    answer = Get("/ope/ServerConfig.php", "f|1|i|7|v|2.0.0|");
    ASSERT_TRUE(answer);
    EXPECT_EQ(
        answer->body,
        "f|1|r|s|VonderURL|https://127.0.0.1:1/elsewhere|type|1|VonderPHPVerNo|1|latest|2.0.0|extra|x|");

    for (const char* other : {"f|2|i|7|v|1.0.0|", "f|1|i|x|v|1.0.0|", "f|1|i|7|", "f|1|i|7|v||"}) {
        answer = Get("/ope/ServerConfig.php", other);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 400) << other;
    }
    answer = client->Get("/ope/ServerConfig.php?b=not!encoded");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 400);
}

TEST_F(CommunityRoutes, TheCommunityRouteAnswersFromEachFunctionsScripts) {
    auto answer = Get("/ope/community", "f|19|i|7|u|ann|", "3");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 404) << "no script and no function for 19";
    answer = Get("/ope/community", "f|16|i|7|u|ann|", "3");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->body, "f|16|r|e|49|")
        << "without a script, the keep-alive function: ann has no session";
    ASSERT_TRUE(Script(R"({"function": 16, "reply": "f|16|r|s|t|1|", "times": 1})")) << server.lastError();
    ASSERT_TRUE(Script(R"({"function": 16, "reply": "f|16|r|s|t|2|", "delay_ms": 300})"));
    answer = Get("/ope/community", "f|16|i|7|u|ann|", "3");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->body, "f|16|r|s|t|1|");
    const auto start = std::chrono::steady_clock::now();
    answer = Get("/ope/community", "f|16|i|7|", "3");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->body, "f|16|r|s|t|2|") << "the first script is used up";
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300)) << "after its delay";

    ASSERT_TRUE(Script(R"({"function": 17, "close": true})"));
    httplib::Client fresh(server.servicesUrl());
    fresh.set_ca_cert_path(server.caFile());
    EXPECT_FALSE(fresh.Get("/ope/community?b=" + EncodeCommunityText("f|17|i|7|"))) << "closed unanswered";
    ASSERT_TRUE(Script(R"({"function": 18, "no_answer": true})"));
    auto held = std::async(std::launch::async, [this] {
        httplib::Client other(server.servicesUrl());
        other.set_ca_cert_path(server.caFile());
        other.set_read_timeout(10, 0);
        return other.Get("/ope/community?b=" + EncodeCommunityText("f|18|i|7|"));
    });
    ASSERT_TRUE(server.waitHeld(1)) << server.lastError();
    EXPECT_EQ(server.release(), 1);
    EXPECT_EQ(held.get()->body, "");

    for (const char* bad : {R"({"function": 1, "reply": "x", "sleep": 1})", R"({"reply": "x"})",
                            R"({"function": 1})", R"({"function": 1, "reply": 2})"})
        EXPECT_FALSE(Script(bad)) << bad;
}

TEST_F(CommunityRoutes, TextsAreKeptAndLoggedWithoutTheirPassword) {
    ASSERT_TRUE(Script(R"({"function": 15, "reply": "f|15|r|s|u|ann|t|1|"})"));
    ASSERT_TRUE(Get("/ope/community", "f|15|i|7|u|ann|p|hunter2|", "3"));
    ASSERT_TRUE(Get("/ope/ServerConfig.php", "f|1|i|7|v|1.0.0|"));
    Json::Value reply;
    ASSERT_TRUE(server.control("GET", "/community/requests", Json::Value(), &reply));
    ASSERT_EQ(reply["requests"].size(), 2u);
    EXPECT_EQ(reply["requests"][0]["route"].asString(), "community");
    EXPECT_EQ(reply["requests"][0]["function"].asInt(), 15);
    EXPECT_EQ(reply["requests"][0]["text"].asString(), "f|15|i|7|u|ann|p|***|");
    EXPECT_EQ(reply["requests"][0]["v"].asString(), "3");
    EXPECT_EQ(reply["requests"][1]["route"].asString(), "config");
    EXPECT_TRUE(reply["requests"][1]["v"].isNull());
    EXPECT_EQ(server.sql("SELECT count(*) FROM community_requests WHERE text LIKE ?1", {"%hunter2%"}),
              (std::vector<std::vector<std::string>>{{"0"}}));
    ASSERT_TRUE(server.stop());
    const std::string log = kesto_test::TempDir::Slurp(server.logFile());
    EXPECT_EQ(log.find(EncodeCommunityText("f|15|i|7|u|ann|p|hunter2|")), std::string::npos);
    EXPECT_NE(log.find("b=***"), std::string::npos);
    ASSERT_TRUE(server.start()) << server.lastError();
}

}  // namespace
